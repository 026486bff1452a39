#include "core/settings/windowsdir.h"

#include "core/platform/profile.h"

QByteArray GetWindowsDir()
{
    // Nothing here allocates from a fixed pool that could run short, so there
    // is no free-memory check to make before the lookup.
    QByteArray directory = profile::GetWindowsDirectory();
    if (directory.isEmpty())
        return {};
    if (!directory.endsWith('/'))
        directory += '/';
    return directory;
}
