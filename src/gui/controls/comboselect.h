#pragma once

#include <QComboBox>
#include <QScopeGuard>

/// Makes row the box's chosen one once apply has passed it on to the linked
/// list; when apply throws, the box shows the row still in use. Returns
/// whether the chosen row changed; a row out of range does nothing.
template <class Apply> bool chooseRow(QComboBox& box, int& current, int row, Apply apply)
{
    if (row < 0 || row >= box.count())
        return false;
    auto showCurrent = qScopeGuard([&] { box.setCurrentIndex(current); });
    apply();
    showCurrent.dismiss();
    const bool changed = row != current;
    current = row;
    box.setCurrentIndex(row);
    return changed;
}
