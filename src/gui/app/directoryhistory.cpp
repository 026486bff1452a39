#include "gui/app/directoryhistory.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

#include "core/platform/dispatch.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"

namespace {

/// Where a history item keeps its directory's bytes.
constexpr char kDirectoryProperty[] = "historyDirectory";

} // namespace

DirectoryHistory::DirectoryHistory(MainState& state, QMenu* file1, StampPage* stamp,
                                   AttributesPage* attributes, QObject* parent)
    : QObject(parent), m_state(state), m_file1(file1), m_stamp(stamp), m_attributes(attributes)
{
}

void DirectoryHistory::appendSeparator()
{
    m_file1->addSeparator();
}

QAction* DirectoryHistory::appendItem(const QByteArray& directory, int slot)
{
    // The menu owns its items, so they live as long as the window's menu bar:
    // to the end of the program.
    auto* item = new QAction(m_file1);
    item->setText(QFile::decodeName(directory).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setProperty(kDirectoryProperty, directory);
    item->setProperty("Tag", slot);
    connect(item, &QAction::triggered, this,
            [this, item] { dispatch::run([&] { PathChange(item); }); });
    m_file1->addAction(item);
    return item;
}

int DirectoryHistory::count() const
{
    return int(m_file1->actions().size());
}

QByteArray DirectoryHistory::directoryAt(int index) const
{
    const QAction* item = m_file1->actions().value(index);
    if (!item)
        return {};
    const QVariant directory = item->property(kDirectoryProperty);
    if (directory.isValid())
        return directory.toByteArray();
    return item->isSeparator() ? QByteArray("-") : QFile::encodeName(item->text());
}

void DirectoryHistory::PathChange(QAction* sender)
{
    const QByteArray path = sender->property(kDirectoryProperty).toByteArray();
    const bool stampPage = m_state.TabbedNotebook1->currentIndex() == pgStamp;
    FileListBox* files = stampPage ? m_stamp->FileListBox1() : m_attributes->FileListBox2();
    DirectoryListBox* directories =
        stampPage ? m_stamp->DirectoryListBox1() : m_attributes->DirectoryListBox2();
    // The file list moves first: a directory it cannot read raises before
    // either list changes.
    if (!path.isEmpty())
        files->setDirectory(path);
    directories->setDirectory(files->directory());
}

void DirectoryHistory::File1Click()
{
    const int page = m_state.TabbedNotebook1->currentIndex();
    const bool enabled = page != pgCalendar && page != pgErrorLog;
    const QList<QAction*> items = m_file1->actions();
    // "E&xit" (index 0) and the item after it are left as they are.
    if (items.size() >= 3 && items.size() <= 5) {
        for (qsizetype i = 2; i < items.size(); ++i)
            items[i]->setEnabled(enabled);
    }
}
