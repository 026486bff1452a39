/*
 * Turns a filter text into combo box rows with a parallel list of masks, and hands the chosen
 * row's mask to the linked file list. User picks and the first row of a new filter both go through
 * choose.
 */
#include "gui/controls/filtercombobox.h"

#include "core/platform/dispatch.h"
#include "gui/controls/comboselect.h"
#include "gui/controls/filelistbox.h"

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent)
{
    // activated comes only from the user's picks, so clear and addItem in setFilter don't reach
    // choose.
    connect(this, &QComboBox::activated, this,
            [this](int row) { dispatch::run([&] { choose(row); }); });
}

FilterComboBox::~FilterComboBox() = default;

void FilterComboBox::setFilter(const QString& filter)
{
    m_filter = filter;
    clear();
    m_masks.clear();
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 <= parts.size() && !(parts.size() == 1 && parts[0].isEmpty());
         i += 2) {
        // "a|*.c|b" gives row 0 the mask "*.c" and row 1 "*.*".
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        addItem(parts[i]);
        m_masks.append(pattern.trimmed().isEmpty() ? QStringLiteral("*.*") : pattern);
    }
    m_current = -1;
    if (count() > 0)
        choose(0);
}

void FilterComboBox::setFileList(FileListBox* list)
{
    m_fileList = list;
    if (m_fileList && m_current >= 0)
        m_fileList->setMask(mask());
}

QString FilterComboBox::maskAt(int row) const
{
    return row >= 0 && row < m_masks.size() ? m_masks[row] : QStringLiteral("*.*");
}

QString FilterComboBox::mask() const
{
    return maskAt(m_current);
}

void FilterComboBox::choose(int row)
{
    const bool changed = chooseRow(*this, m_current, row, [&] {
        if (m_fileList)
            m_fileList->setMask(maskAt(row));
    });
    if (changed)
        Q_EMIT Change();
}
