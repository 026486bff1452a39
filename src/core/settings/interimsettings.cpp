/*
 * Reports success for every mode and leaves all settings untouched.
 */
#include "core/settings/interimsettings.h"

bool ProcessSettings(const QString& mode)
{
    Q_UNUSED(mode);
    return true;
}
