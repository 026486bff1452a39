#pragma once

#include <QByteArray>
#include <QList>

class FileListBox;

/// The indexes of the list's selected entries, in order.
QList<qint32> selection(const FileListBox& list);

/// The process's working directory as native bytes; empty when it cannot be read.
QByteArray currentDirectory();
