/*
 * Accepts any mode and reports success without acting on it.
 */
#include "settings/processsettings.h"

bool ProcessSettings(const QString& mode)
{
    Q_UNUSED(mode);
    return true;
}
