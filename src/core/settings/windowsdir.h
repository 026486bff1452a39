#pragma once

#include <QByteArray>

/// The Windows directory, which is the user's configuration directory here,
/// ending in "/"; the empty text when there is none.
QByteArray GetWindowsDir();
