/*
 * Lists the mounted volumes, each with its root path as item data, and moves a linked directory
 * list when one is chosen. The user's choice and setDrive() both end in choose(), which emits
 * Change() only when chooseRow() reports a change.
 */
#include "gui/controls/drivecombobox.h"

#include <QFile>

#include "core/platform/dispatch.h"
#include "core/platform/paths.h"
#include "core/platform/volumes.h"
#include "gui/controls/comboselect.h"
#include "gui/controls/directorylistbox.h"

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    const QByteArray here = volumes::rootOf(paths::currentDirectory());
    int start = -1;
    for (const volumes::Volume& volume : volumes::mounted()) {
        const QString root = QFile::decodeName(volume.root);
        addItem(volume.name.isEmpty() ? root : QStringLiteral("%1 [%2]").arg(root, volume.name),
                volume.root);
        if (volume.root == here)
            start = count() - 1;
    }
    // Without a volume for the current directory the first one is taken, or -1 when there are
    // none.
    m_current = start >= 0 ? start : (count() > 0 ? 0 : -1);
    setCurrentIndex(m_current);
    // activated() comes from the user alone, so setCurrentIndex() does not lead back into
    // choose().
    connect(this, &QComboBox::activated, this,
            [this](int row) { dispatch::run([&] { choose(row); }); });
}

DriveComboBox::~DriveComboBox() = default;

void DriveComboBox::setDirList(DirectoryListBox* list)
{
    m_dirList = list;
}

QByteArray DriveComboBox::drive() const
{
    return rootAt(m_current);
}

QByteArray DriveComboBox::rootAt(int row) const
{
    return row >= 0 && row < count() ? itemData(row).toByteArray() : QByteArray();
}

void DriveComboBox::setDrive(const QByteArray& root)
{
    const int row = findData(root);
    // A root not in the list is ignored, without an error.
    if (row < 0)
        return;
    choose(row);
}

void DriveComboBox::choose(int row)
{
    const bool changed = chooseRow(*this, m_current, row, [&] {
        if (m_dirList)
            m_dirList->setDirectory(rootAt(row));
    });
    if (changed)
        Q_EMIT Change();
}
