#pragma once

#include <vector>

#include <QByteArray>
#include <QListView>
#include <QString>

class FileListModel;

/// The files of one directory that match a mask, bare names, a small picture
/// before each, with the extended multi-selection of the old list boxes: a
/// click selects one entry, Ctrl+click toggles one, Shift+click selects a
/// range; arrows move, Shift+arrows extend, Ctrl+arrows move the focus only,
/// Ctrl+Space toggles, Space selects.
///
/// Names are kept as the directory's raw bytes and shown decoded. The
/// selected flags live in a plain vector of our own, so selecting or testing
/// an entry is O(1) and repaints at most that entry's row, whatever the size
/// of the list.
class FileListBox final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListBox)

public:
    /// Starts on the current directory with the mask "*.*".
    explicit FileListBox(QWidget* parent = nullptr);
    ~FileListBox() override;

    qint32 count() const;
    /// The number of selected entries.
    qint32 selectedCount() const { return m_selectedCount; }
    /// The raw bytes of the entry's name. ListIndexError outside the list.
    QByteArray item(qint32 index) const;
    /// The entry's name as shown. ListIndexError outside the list.
    QString itemText(qint32 index) const;
    /// ListIndexError outside the list.
    bool selected(qint32 index) const;
    /// By program: raises neither Click nor Change. ListIndexError outside the list.
    void setSelected(qint32 index, bool on);

    /// Native bytes; ends in "/" only at "/".
    QByteArray directory() const { return m_directory; }
    /// A new directory re-reads the list; on failure (InOutError) the list
    /// and its directory stay as they were.
    void setDirectory(const QByteArray& directory);
    QString mask() const { return m_mask; }
    /// Patterns separated by ";", with "*" and "?", matched without regard
    /// to case; "*.*" matches every name. A new mask re-reads the list.
    void setMask(const QString& mask);

    /// Re-read: reads and sorts the directory's files, makes it the current
    /// directory (InOutError when either fails, and then neither the list nor
    /// the current directory has changed), drops the whole selection and then
    /// emits Change.
    void Update();

    /// The entry that has the focus; -1 when the list is empty.
    qint32 ItemIndex() const;
    /// By program: moves the focus only. -1 clears it; ListIndexError for any
    /// other index outside the list.
    void setItemIndex(qint32 index);

    /// True when a name matches a mask (exposed for the filter's users and tests).
    static bool matchesMask(const QString& name, const QString& mask);

Q_SIGNALS:
    /// Every change of the selection made by the user, mouse or keyboard.
    void Click();
    /// After every re-read, and right after Click when the focused entry is
    /// another than at the previous Change.
    void Change();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class FileListModel;

    void checkIndex(qint32 index) const;
    void read(const QByteArray& directory, const QString& mask);
    void repaintRow(qint32 row);
    void selectOnly(qint32 row);
    void selectRange(qint32 from, qint32 to, bool keepOthers);
    void moveFocus(qint32 row);
    void userChanged();

    FileListModel* m_model = nullptr;
    QByteArray m_directory;
    QString m_mask = QStringLiteral("*.*");
    std::vector<QByteArray> m_names;
    std::vector<quint8> m_selected;
    qint32 m_selectedCount = 0;
    qint32 m_anchor = -1;
    qint32 m_changeIndex = -1; ///< the focused entry at the last Change
    bool m_dragging = false;
    /// The selection as it was when a Ctrl+Shift drag started.
    std::vector<quint8> m_dragBase;
};
