#pragma once

#include <QString>

/// Reads ("Read") or writes ("Write") the settings file and the directory
/// history. Settings are not kept yet: this always succeeds and does
/// nothing, so start-up and shut-down run their full sequence around it.
bool ProcessSettings(const QString& mode);
