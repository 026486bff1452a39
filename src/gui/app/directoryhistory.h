#pragma once

#include <QByteArray>
#include <QObject>

class QAction;
class QMenu;
class AttributesPage;
class StampPage;
struct MainState;

/// The directory history at the end of the File menu: after "E&xit", the
/// separator and one item per history slot in use. An item shows its
/// directory as it stands (an "&" in it is no mnemonic) and stands for it
/// byte for byte; the items stay until the program ends.
class DirectoryHistory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryHistory)

public:
    DirectoryHistory(MainState& state, QMenu* file1, StampPage* stamp, AttributesPage* attributes,
                     QObject* parent = nullptr);

    void appendSeparator();
    /// The item for directory (native bytes), its Tag the slot number;
    /// choosing it runs PathChange.
    QAction* appendItem(const QByteArray& directory, int slot);
    /// The File menu's items, "E&xit" included.
    int count() const;
    /// What the File menu's item at index stands for: a history item's
    /// directory, else its caption ("-" for the separator).
    QByteArray directoryAt(int index) const;

    // Handlers, as bound to the File menu and its history items.
    /// Moves the lists of the page in front to the item's directory: the
    /// Stamp page's on the Stamp page, the Attributes page's on any other.
    /// A directory that cannot be reached leaves both lists where they were
    /// (InOutError).
    void PathChange(QAction* sender);
    /// The history items are enabled on the Stamp and Attributes pages and
    /// grey on the others, just before the File menu opens.
    void File1Click();

private:
    MainState& m_state;
    QMenu* m_file1;
    StampPage* m_stamp;
    AttributesPage* m_attributes;
};
