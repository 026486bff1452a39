#pragma once

#include <functional>

#include <QObject>

struct MainState;
class StampPage;
class AttributesPage;
class FileListBox;
class Gauge;

/// Select all, de-select all and refresh on the two file lists. Select all
/// and de-select all walk the list one entry at a time, moving the page's
/// gauge and letting events through per entry, so Cancel (CancelRequested)
/// stops them; the list they walk is disabled meanwhile.
class FileListCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListCommands)

public:
    FileListCommands(MainState& state, StampPage* stamp, AttributesPage* attributes,
                     QObject* parent = nullptr);

    // For the page in front (Stamp page's buttons and the Edit menu); on a
    // page without a file list they only beep.
    void btnStampSelectClick();
    void btnStampDeSelectClick();
    void btnStampRefreshClick();
    // Always on the Attributes page's list.
    void btnAttributesSelectClick();
    void btnAttributesDeSelectClick();
    void btnAttributesRefreshClick();

private:
    /// A file list and the gauge that shows a walk over it.
    struct Pair
    {
        FileListBox* list = nullptr;
        Gauge* gauge = nullptr;
    };

    /// The page in front's pair; none for a page without a file list.
    Pair pageInFront() const;
    /// pageInFront, with a beep when it has no list.
    Pair pageInFrontOrBeep() const;
    Pair attributesPair() const;
    /// Runs step on every entry with the gauge following; a cancel request
    /// re-reads the list and ends the walk.
    void walk(const Pair& pair, const std::function<void(qint32)>& step);
    void selectAll(const Pair& pair);
    void deSelectAll(const Pair& pair);
    void refresh(FileListBox* list);

    MainState& m_state;
    StampPage* m_stamp;
    AttributesPage* m_attributes;
};
