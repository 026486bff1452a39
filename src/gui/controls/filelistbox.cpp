/*
 * Shows the regular files of one directory that match a mask and lets the user select several.
 * Names and selection flags live in two parallel vectors, which the model reads for the view, the
 * delegate paints from and the accessible classes report. read() replaces both and makes the
 * directory the process's working directory. The mouse and key handlers change flags through
 * setSelected(), move the view's current entry apart from them, and end in userChanged(), which
 * emits the signals.
 */
#include "gui/controls/filelistbox.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/platform/errors.h"
#include "core/platform/paths.h"
#include "gui/controls/accessibility.h"
#include "gui/controls/appearance.h"

namespace {

constexpr int SelectedRole = Qt::UserRole + 1;

// Matches the whole name, ignoring case. After a mismatch the last "*" takes one more character
// and the rest is tried again: for "*.c" and "a.b.c" the star first takes "a", "c" then fails on
// "b", and the star grows to "a.b", after which ".c" fits to the end.
bool globMatch(const QChar* p, const QChar* pEnd, const QChar* s, const QChar* sEnd)
{
    // Iterative "*" backtracking: linear in practice, never exponential.
    const QChar* star = nullptr;
    const QChar* resume = nullptr;
    while (s != sEnd) {
        if (p != pEnd && *p == u'*') {
            // Only the latest star is kept. The pattern before it has matched as early as it
            // could, so an earlier star never needs to grow.
            star = ++p;
            resume = s;
        } else if (p != pEnd && (*p == u'?' || p->toCaseFolded() == s->toCaseFolded())) {
            ++p;
            ++s;
        } else if (star) {
            p = star;
            s = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over may stand for nothing, but any other character left
    // means no match.
    while (p != pEnd && *p == u'*')
        ++p;
    return p == pEnd;
}

bool patternMatches(QStringView pattern, const QString& name)
{
    // "*.*" takes names without a dot too, which globMatch() alone would refuse.
    if (pattern.isEmpty() || pattern == u"*.*" || pattern == u"*")
        return true;
    const QChar* n = name.constData();
    if (globMatch(pattern.begin(), pattern.end(), n, n + name.size()))
        return true;
    // As DOS read it, a pattern ending in "." also takes names without an extension.
    if (pattern.endsWith(u'.') && !name.contains(u'.')) {
        // "READ*." is tried again as "READ*" and so takes "README", but not "README.txt", which
        // has a dot.
        const QStringView stem = pattern.chopped(1);
        return globMatch(stem.begin(), stem.end(), n, n + name.size());
    }
    return false;
}

/// Paints an entry selected by our own flag, not by a selection model.
class FileListDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The option arrives with the view's idea of the state, so the bit is cleared as well as
        // set and the flag alone decides.
        if (index.data(SelectedRole).toBool())
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

/// The view's window on the list box's vectors.
class FileListModel final : public QAbstractListModel
{
public:
    explicit FileListModel(FileListBox* list) : QAbstractListModel(list), m_list(list)
    {
        m_icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_list->m_names.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, which becomes a huge number here; both tests below come
        // before the row is used.
        const auto row = std::size_t(index.row());
        if (!index.isValid() || row >= m_list->m_names.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QFile::decodeName(m_list->m_names[row]);
        case Qt::DecorationRole:
            return m_icon;
        case SelectedRole:
            return bool(m_list->m_selected[row]);
        default:
            return {};
        }
    }

    // The base class keeps its reset calls protected. read() swaps the vectors between these two,
    // so the view drops its old rows before it asks for new ones.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    FileListBox* m_list;
    QIcon m_icon;
};

namespace {

/// One entry for assistive tools: a list item with the standard selected
/// state, read from the list's own flags.
class FileListItemAccessible final : public AccessibleCell
{
public:
    FileListItemAccessible(FileListBox* list, int row) : AccessibleCell(list), m_row(row) {}

    FileListBox* list() const { return static_cast<FileListBox*>(view()); }
    // Rows can vanish at a reread while a tool still holds the item. The other functions test this
    // first, because itemText() and selected() throw on such a row.
    bool isValid() const override { return list() && m_row < list()->count(); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? list()->itemText(m_row) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = list()->visualRect(list()->model()->index(m_row, 0));
        return QRect(list()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = list()->selected(m_row);
        state.focused = list()->hasFocus() && list()->ItemIndex() == m_row;
        const QRect r = list()->visualRect(list()->model()->index(m_row, 0));
        // An entry scrolled out of sight is still a valid child and is only marked offscreen.
        state.offscreen = !r.intersects(list()->viewport()->rect());
        state.invisible = !list()->isVisible();
        return state;
    }

    bool isSelected() const override { return isValid() && list()->selected(m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }

private:
    int m_row;
};

/// The list for assistive tools, as a standard list view reports itself: a
/// list of one column whose items carry the selected state of our flags
/// (the view's own selection model holds none of them).
class FileListAccessible final : public AccessibleTable
{
public:
    explicit FileListAccessible(FileListBox* list) : AccessibleTable(list, QAccessible::List) {}

    FileListBox* list() const { return static_cast<FileListBox*>(widget()); }

    int childCount() const override { return list()->count(); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // With one column the row is also the child index. The cast is needed because
        // tableCellInterface() is not const, though nothing is changed through it.
        const QAccessibleTableCellInterface* cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        return cell && child->parent() == this ? cell->rowIndex() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(pos);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->ItemIndex()) : nullptr;
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        return column == 0 ? child(row) : nullptr;
    }
    int selectedCellCount() const override { return list()->selectedCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            cells << child(row);
        return cells;
    }
    QString columnDescription(int) const override { return QString(); }
    int selectedRowCount() const override { return list()->selectedCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return list()->count(); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Stops once as many rows are found as are selected, so a few near the top do not cost a
        // walk through a long list.
        for (qint32 i = 0, n = list()->count(); i < n && rows.size() < list()->selectedCount();
             ++i) {
            if (list()->selected(i))
                rows << i;
        }
        return rows;
    }
    bool isRowSelected(int row) const override
    {
        // The range is tested first because selected() throws for a row outside the list.
        return row >= 0 && row < list()->count() && list()->selected(row);
    }

protected:
    QAccessibleInterface* makeCell(int index) const override
    {
        return new FileListItemAccessible(list(), index);
    }
};

} // namespace

FileListBox::FileListBox(QWidget* parent) : QListView(parent), m_model(new FileListModel(this))
{
    installAccessible<FileListBox, FileListAccessible>();
    setUniformItemSizes(true);
    // Rows as tight as a name and its small picture: the list view would
    // take the file icon at its larger list size.
    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(small, small));
    // The selection lives in m_selected, so the view must make none itself; its current entry
    // still serves as the focus.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new FileListDelegate(this));
    // Must come before read(), which uses the selection model that setModel() creates.
    setModel(m_model);
    setFocusPolicy(Qt::StrongFocus);
    // An empty list, or a highlighted current entry, shows no focus of its own.
    appearance::showFocusFrame(this);

    m_directory = paths::currentDirectory();
    if (m_directory.isEmpty())
        m_directory = QByteArrayLiteral("/");
    try {
        read(m_directory, m_mask);
    } catch (const Error&) {
        // An unreadable start directory leaves the list empty until it moves.
    }
}

FileListBox::~FileListBox() = default;

qint32 FileListBox::count() const
{
    return qint32(m_names.size());
}

// Guards the vectors: item(), selected(), setSelected() and the like call it before indexing, so a
// bad index throws before anything changes. It refuses -1 too, which setItemIndex() handles
// beforehand.
void FileListBox::checkIndex(qint32 index) const
{
    if (index < 0 || index >= count())
        throw ListIndexError(index);
}

QByteArray FileListBox::item(qint32 index) const
{
    checkIndex(index);
    return m_names[std::size_t(index)];
}

QString FileListBox::itemText(qint32 index) const
{
    checkIndex(index);
    return QFile::decodeName(m_names[std::size_t(index)]);
}

bool FileListBox::selected(qint32 index) const
{
    checkIndex(index);
    return m_selected[std::size_t(index)] != 0;
}

void FileListBox::setSelected(qint32 index, bool on)
{
    checkIndex(index);
    quint8& flag = m_selected[std::size_t(index)];
    // Keeps m_selectedCount equal to the number of set flags, on which other loops rely to stop
    // early. It also saves a repaint and an event.
    if (bool(flag) == on)
        return;
    flag = on ? 1 : 0;
    m_selectedCount += on ? 1 : -1;
    repaintRow(index);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // In this event a set bit means that the state changed, not that it is now on; a tool
        // reads the new value from the item.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void FileListBox::repaintRow(qint32 row)
{
    const QRect r = visualRect(m_model->index(row, 0));
    // Rows out of sight need no paint, so selecting a long range costs little.
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void FileListBox::setDirectory(const QByteArray& directory)
{
    const QByteArray clean = paths::cleanDirectory(directory, m_directory);
    // The same directory is not read again here; Update() does that.
    if (clean == m_directory)
        return;
    read(clean, m_mask);
}

void FileListBox::setMask(const QString& mask)
{
    if (mask == m_mask)
        return;
    read(m_directory, mask);
}

// Reads again although nothing moved, to pick up files that came or went. The selection is lost
// and the first entry becomes current.
void FileListBox::Update()
{
    read(m_directory, m_mask);
}

void FileListBox::read(const QByteArray& directory, const QString& mask)
{
    // The directory becomes the current one only once it has been read: a
    // failure leaves the list and the working directory as they were.
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw InOutError(errno);
    // Closes the descriptor on each way out, exceptions included.
    const auto closeDirectory = qScopeGuard([fd] { ::close(fd); });
    const QList<QStringView> patterns = [&] {
        QList<QStringView> list;
        // "*.log; *.txt" gives the patterns "*.log" and "*.txt". Empty parts drop out, so " ; "
        // leaves none, which takes all files. The parts are views into mask and must not outlive
        // it.
        for (QStringView p : QStringView(mask).split(u';')) {
            p = p.trimmed();
            if (!p.isEmpty())
                list.append(p);
        }
        return list;
    }();
    // Settled before reading, so that an unfiltered list need not decode or match a single name.
    const bool all =
        patterns.isEmpty() || std::any_of(patterns.begin(), patterns.end(),
                                          [](QStringView p) { return p == u"*.*" || p == u"*"; });

    std::vector<QByteArray> names =
        paths::readNamesAt(fd, paths::EntryKind::RegularFile, [&](const QByteArray& raw) {
            if (all)
                return true;
            const QString shown = QFile::decodeName(raw);
            return std::any_of(patterns.begin(), patterns.end(),
                               [&](QStringView p) { return patternMatches(p, shown); });
        });
    // Going through the descriptor makes the directory just listed the working one, even if its
    // path was renamed meanwhile. No member has been touched when this fails.
    if (::fchdir(fd) != 0)
        throw InOutError(errno);

    m_model->beginReset();
    m_directory = directory;
    m_mask = mask;
    m_names = std::move(names);
    // Rows index both vectors, so they must have the same length. Old flags are dropped because a
    // row number may now mean another file.
    m_selected.assign(m_names.size(), 0);
    m_selectedCount = 0;
    m_model->endReset();

    const qint32 current = m_names.empty() ? -1 : 0;
    // The anchor starts on the first entry, so a Shift move has a starting point before any click.
    m_anchor = current;
    // The reset left no current entry. NoUpdate makes the first one current without selecting it.
    if (current >= 0)
        selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    // Noted so that a first click on entry 0 emits Click() but not Change() once more.
    m_changeIndex = current;
    Q_EMIT Change();
}

// Applies the rule of read() to a single name: one matching pattern is enough, and a mask without
// patterns, such as " ; ", matches any name.
bool FileListBox::matchesMask(const QString& name, const QString& mask)
{
    bool any = false;
    for (QStringView p : QStringView(mask).split(u';')) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        any = true;
        if (patternMatches(p, name))
            return true;
    }
    return !any;
}

qint32 FileListBox::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileListBox::setItemIndex(qint32 index)
{
    // The one value outside the list that is accepted: it leaves no current entry, while the flags
    // and the anchor stay.
    if (index == -1) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    checkIndex(index);
    selectionModel()->setCurrentIndex(m_model->index(index, 0), QItemSelectionModel::NoUpdate);
}

void FileListBox::moveFocus(qint32 row)
{
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

void FileListBox::selectOnly(qint32 row)
{
    if (m_selectedCount > 0) {
        for (qint32 i = 0, n = count(); i < n && m_selectedCount > 0; ++i) {
            // The row itself is skipped, so an entry already selected is not switched off and on
            // again with two repaints.
            if (m_selected[std::size_t(i)] && i != row)
                setSelected(i, false);
        }
    }
    setSelected(row, true);
}

// The ends may come in either order: from 7 to 3 covers rows 3 to 7. Both must be rows of the
// list, or setSelected() throws. Rows already in the right state are left alone, so extending a
// range repaints only what differs.
void FileListBox::selectRange(qint32 from, qint32 to, bool keepOthers)
{
    const qint32 lo = qMin(from, to);
    const qint32 hi = qMax(from, to);
    if (!keepOthers) {
        for (qint32 i = 0, n = count(); i < n && m_selectedCount > 0; ++i) {
            if ((i < lo || i > hi) && m_selected[std::size_t(i)])
                setSelected(i, false);
        }
    }
    for (qint32 i = lo; i <= hi; ++i)
        setSelected(i, true);
}

void FileListBox::userChanged()
{
    Q_EMIT Click();
    // Read after Click(), so a slot that moves the current entry is taken into account. Change()
    // follows only when the entry differs from the one at the last Change().
    const qint32 current = ItemIndex();
    if (current != m_changeIndex) {
        m_changeIndex = current;
        Q_EMIT Change();
    }
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are swallowed, so a right click changes neither the current entry nor the
    // selection.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on empty space takes the focus but keeps the selection.
    if (!index.isValid()) {
        event->accept();
        return;
    }
    const qint32 row = index.row();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) {
        if (m_anchor < 0 || m_anchor >= count())
            m_anchor = row;
        // Ctrl+Shift keeps a copy of the flags from before the press, so a drag that shrinks the
        // range can give the rows it leaves their old state back.
        if (mods & Qt::ControlModifier)
            m_dragBase = m_selected;
        else
            m_dragBase.clear();
        selectRange(m_anchor, row, mods & Qt::ControlModifier);
    } else if (mods & Qt::ControlModifier) {
        // Ctrl makes the entry the anchor even when it switches it off.
        m_anchor = row;
        setSelected(row, !selected(row));
        m_dragBase.clear();
    } else {
        m_anchor = row;
        selectOnly(row);
        m_dragBase.clear();
    }
    // Ctrl alone has toggled one entry and starts no drag; a plain, Shift or Ctrl+Shift press
    // does.
    m_dragging = !(mods & Qt::ControlModifier) || (mods & Qt::ShiftModifier);
    moveFocus(row);
    event->accept();
    // Comes last, so that slots see the finished selection and the current entry has already moved
    // when it is compared.
    userChanged();
}

void FileListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || count() == 0) {
        event->accept();
        return;
    }
    // Dragging extends the range from the anchor to the entry under the mouse.
    QPoint pos = event->position().toPoint();
    // With the mouse above or below the list, the entry at the nearer edge is meant.
    pos.setY(qBound(0, pos.y(), viewport()->height() - 1));
    QModelIndex index = indexAt(pos);
    // No entry lies there, as below a short list: the last one is taken, or the first when the
    // mouse is above the viewport.
    if (!index.isValid())
        index = m_model->index(event->position().y() < 0 ? 0 : count() - 1, 0);
    const qint32 row = index.row();
    // Moves within one entry change nothing, so Click() comes once for each entry reached and not
    // for each mouse event.
    if (row == ItemIndex() || m_anchor < 0) {
        event->accept();
        return;
    }
    // An empty copy means a drag without Ctrl. The sizes differ if the list was read again during
    // the drag, and the copy must not be indexed then.
    if (!m_dragBase.empty() && m_dragBase.size() == m_selected.size()) {
        const qint32 lo = qMin(m_anchor, row);
        const qint32 hi = qMax(m_anchor, row);
        // With the anchor on 2 and row 5 selected before the press, dragging to 6 selects 2 to 6,
        // and going back to 3 leaves 2, 3 and 5.
        for (qint32 i = 0, n = count(); i < n; ++i)
            setSelected(i, (i >= lo && i <= hi) || m_dragBase[std::size_t(i)]);
    } else {
        selectRange(m_anchor, row, false);
    }
    moveFocus(row);
    event->accept();
    userChanged();
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_dragBase.clear();
    event->accept();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click acts as a press of its own.
    mousePressEvent(event);
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    const qint32 n = count();
    const qint32 current = ItemIndex();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;

    if (event->key() == Qt::Key_Space) {
        if (current < 0) {
            event->accept();
            return;
        }
        // Plain Space only adds the entry, Ctrl toggles it, and Shift selects from the anchor and
        // clears the rest.
        if (ctrl)
            setSelected(current, !selected(current));
        else if (shift)
            selectRange(m_anchor < 0 ? current : m_anchor, current, false);
        else
            setSelected(current, true);
        // Shift leaves the anchor, so the same range can be extended further.
        if (!shift)
            m_anchor = current;
        event->accept();
        userChanged();
        return;
    }

    // One row less than fits, so an entry of the old page stays in sight: 200 pixels at 18 a row
    // give 11 - 1 = 10. sizeHintForRow() is -1 for an empty list, so the inner limit keeps the
    // divisor positive; the outer one makes a page at least one row.
    const int page = qMax(1, viewport()->height() / qMax(1, sizeHintForRow(0)) - 1);
    qint32 target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        target = current - 1;
        break;
    case Qt::Key_Down:
        target = current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - page;
        break;
    case Qt::Key_PageDown:
        target = current + page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = n - 1;
        break;
    default: {
        // Typing a name's first letters moves to it as the arrows do.
        QListView::keyPressEvent(event);
        const qint32 moved = ItemIndex();
        // The base class may already have moved the current entry; the selection follows only if
        // it did and Ctrl is not held.
        if (moved >= 0 && moved != current && !ctrl) {
            m_anchor = moved;
            selectOnly(moved);
            userChanged();
        }
        return;
    }
    }
    event->accept();
    if (n == 0)
        return;
    // Without a current entry each of these keys goes to the first one, End included.
    if (current < 0)
        target = 0;
    // Needs the empty list handled above. Up on row 0 stays there, and with 100 rows and a page of
    // 10, Page Down from 95 lands on 99.
    target = qBound(0, target, n - 1);
    moveFocus(target);
    if (ctrl && !shift)
        return; // the focus moves, the selection stays
    if (shift) {
        // Without a usable anchor the range begins at the entry just left, so that entry is
        // selected too.
        if (m_anchor < 0 || m_anchor >= n)
            m_anchor = current < 0 ? target : current;
        selectRange(m_anchor, target, ctrl);
    } else {
        // The anchor follows plain moves: Down to row 4, then Shift+Down twice, selects 4 to 6.
        m_anchor = target;
        selectOnly(target);
    }
    userChanged();
}
