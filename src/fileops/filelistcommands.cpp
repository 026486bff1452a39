/*
 * Keeps the shared state by reference and both pages as plain pointers that it doesn't delete,
 * while the QObject parent, if given, owns this object. The handlers leave all of them untouched.
 */
#include "fileops/filelistcommands.h"

#include "app/mainstate.h"

FileListCommands::FileListCommands(MainState& state, StampPage* stamp, AttributesPage* attributes,
                                   QObject* parent)
    : QObject(parent), m_state(state), m_stamp(stamp), m_attributes(attributes)
{
}

void FileListCommands::btnStampSelectClick() {}
void FileListCommands::btnStampDeSelectClick() {}
void FileListCommands::btnStampRefreshClick() {}
void FileListCommands::btnAttributesSelectClick() {}
void FileListCommands::btnAttributesDeSelectClick() {}
void FileListCommands::btnAttributesRefreshClick() {}
