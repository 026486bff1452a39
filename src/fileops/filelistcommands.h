#pragma once

#include <QObject>

struct MainState;
class StampPage;
class AttributesPage;

/// Select all, de-select all and refresh on the two file lists.
class FileListCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListCommands)

public:
    FileListCommands(MainState& state, StampPage* stamp, AttributesPage* attributes,
                     QObject* parent = nullptr);

    // For the page in front (Stamp page's buttons and the Edit menu).
    void btnStampSelectClick();
    void btnStampDeSelectClick();
    void btnStampRefreshClick();
    // Always on the Attributes page's list.
    void btnAttributesSelectClick();
    void btnAttributesDeSelectClick();
    void btnAttributesRefreshClick();

private:
    MainState& m_state;
    StampPage* m_stamp;
    AttributesPage* m_attributes;
};
