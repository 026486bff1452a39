/*
 * Walks the file system by rebuilding the whole list at each move. open() takes the path stored
 * with an entry, setDirectory() reads the new directory and moves the linked file list, and fill()
 * then replaces the entries. Paths stay native bytes and are decoded for display alone, so opening
 * an entry does not depend on how its name reads on screen.
 */
#include "gui/controls/directorylistbox.h"

#include <vector>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStyle>

#include "core/platform/dispatch.h"
#include "core/platform/errors.h"
#include "core/platform/paths.h"
#include "gui/controls/appearance.h"
#include "gui/controls/filelistbox.h"

namespace {

constexpr int PathRole = Qt::UserRole + 1;

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(small, small));
    // The current entry is highlighted, so its own focus mark does not show.
    appearance::showFocusFrame(this);
    m_directory = paths::currentDirectory();
    if (m_directory.isEmpty())
        m_directory = QByteArrayLiteral("/");
    try {
        fill(m_directory, paths::readNames(m_directory, paths::EntryKind::Directory));
    } catch (const Error&) {
        // An unreadable start directory still shows its path, so a parent can be opened from here.
        fill(m_directory, {});
    }
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { dispatch::run([&] { open(row(item)); }); });
}

DirectoryListBox::~DirectoryListBox() = default;

void DirectoryListBox::setFileList(FileListBox* list)
{
    m_fileList = list;
    // Moves the new list at once so that both show the same directory; null just ends the link.
    if (m_fileList)
        m_fileList->setDirectory(m_directory);
}

void DirectoryListBox::setDirectory(const QByteArray& directory)
{
    const QByteArray clean = paths::cleanDirectory(directory, m_directory);
    // Moving to the directory already shown neither reads it again nor emits Change().
    if (clean == m_directory)
        return;
    // Read before the file list moves: if this throws, neither list has changed.
    const std::vector<QByteArray> subs = paths::readNames(clean, paths::EntryKind::Directory);
    if (m_fileList)
        m_fileList->setDirectory(clean); // may fail; this list is untouched then
    fill(clean, subs);
    Q_EMIT Change();
}

QByteArray DirectoryListBox::entryDirectory(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(PathRole).toByteArray() : QByteArray();
}

void DirectoryListBox::open(int row)
{
    if (row < 0 || row >= count())
        return;
    // The path is held by value for the whole call, because fill() deletes the entry it came from.
    setDirectory(entryDirectory(row));
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int row = currentRow();
        // Enter does not reach the base class, which could activate the entry and open it a second
        // time.
        event->accept();
        dispatch::run([&] { open(row); });
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::fill(const QByteArray& directory, const std::vector<QByteArray>& subs)
{
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    m_directory = directory;

    // The path from the root down, one entry per level, each indented by its depth.
    QList<QByteArray> parts = directory.split('/');
    // "/usr/lib" splits into an empty part, "usr" and "lib", and "/" into two empty parts; left
    // in, they would become entries.
    parts.removeAll(QByteArray());
    QByteArray path = "/";
    auto add = [this](const QByteArray& entryPath, const QString& text, int depth,
                      const QIcon& icon) {
        auto* entry = new QListWidgetItem(icon, QString(depth * 2, u' ') + text, this);
        entry->setData(PathRole, entryPath);
        entry->setToolTip(QFile::decodeName(entryPath));
    };
    add(path, QStringLiteral("/"), 0, open);
    // For "/usr/lib" the root has depth 0, "usr" 1 and "lib" 2, and the subdirectories get 3,
    // which is six spaces.
    int depth = 0;
    for (const QByteArray& part : parts) {
        path = paths::join(path, part);
        add(path, QFile::decodeName(part), ++depth, open);
    }
    // Taken before the subdirectories follow, while the last entry is still the directory itself:
    // row 2 for "/usr/lib".
    const int currentRowIndex = count() - 1;
    for (const QByteArray& name : subs)
        add(paths::join(directory, name), QFile::decodeName(name), depth + 1, closed);
    setCurrentRow(currentRowIndex);
}
