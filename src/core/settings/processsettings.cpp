#include "core/settings/processsettings.h"

#include <memory>
#include <new>

#include "core/platform/dosfiles.h"
#include "core/platform/messages.h"
#include "core/platform/profile.h"
#include "core/settings/windowsdir.h"

namespace {

const QByteArray kFileName = "Zelto_i1.Ini";
const QByteArray kHints = "Hints";
const QByteArray kActive = "Active";
const QByteArray kTimer = "Timer";
const QByteArray kSpeed = "Speed";
const QByteArray kHistory = "History";
/// What an empty history slot holds.
const QByteArray kPlaceholder = "History";
/// What reading a missing history key gives.
const QByteArray kMissing = "Error";

QByteArray accessKey(int slot)
{
    return "Access" + QByteArray::number(slot);
}

bool slotInUse(const QByteArray& value)
{
    return value != kMissing && value != kPlaceholder && !value.isEmpty();
}

void writeDefaults(TIniFile& ini)
{
    ini.WriteInteger(kHints, kActive, 1);
    ini.WriteInteger(kTimer, kSpeed, 2);
    for (int slot = 1; slot <= 3; ++slot)
        ini.WriteString(kHistory, accessKey(slot), kPlaceholder);
}

void read(const TIniFile& ini, SettingsWindow& window)
{
    for (int slot = 1; slot <= 3; ++slot) {
        const QByteArray directory = ini.ReadString(kHistory, accessKey(slot), kMissing);
        if (!slotInUse(directory))
            continue;
        if (slot == 1)
            window.appendHistorySeparator();
        window.appendHistoryItem(directory, slot);
    }

    if (ini.ReadInteger(kHints, kActive, -1) != -1 && ini.ReadInteger(kHints, kActive, 3) == 0)
        window.setShowHint(false);

    // A speed too large for the bar is ignored like any other unknown speed:
    // failing the read for it would close the program at every start.
    if (ini.ReadInteger(kTimer, kSpeed, -1) != -1) {
        const qint32 speed = ini.ReadInteger(kTimer, kSpeed, -1);
        if (speed >= 1 && speed <= 3)
            window.setSpeed(speed);
    }
}

void write(TIniFile& ini, const SettingsWindow& window)
{
    ini.WriteInteger(kHints, kActive, window.showHint() ? 1 : 0);
    const int position = window.speedPosition();
    if (position >= 1 && position <= 3)
        ini.WriteInteger(kTimer, kSpeed, position);

    // The File menu's items are the history as it was read: "E&xit", then a
    // separator when slot 1 was in use, then one item per slot in use.
    const int count = window.fileMenuCount();
    if (count == 4 || count == 5)
        ini.WriteString(kHistory, accessKey(3), window.fileMenuDirectory(3));
    if (count == 3 || count == 4 || count == 5)
        ini.WriteString(kHistory, accessKey(2), window.fileMenuDirectory(2));
    if (count == 1 || count == 3 || count == 4 || count == 5)
        ini.WriteString(kHistory, accessKey(1), window.stampDirectory());
}

} // namespace

bool ProcessSettings(const QString& mode, SettingsWindow& window)
{
    try {
        if (GetWindowsDir().isEmpty()) {
            msg::box(msg::Kind::Error, QStringLiteral("Path to the Windows\rDirectory not found."));
            return false;
        }
        const QByteArray directory = GetWindowsDir();

        std::unique_ptr<TIniFile> ini;
        try {
            ini = std::make_unique<TIniFile>(kFileName);
        } catch (const std::bad_alloc&) {
            msg::box(msg::Kind::Error, QStringLiteral("A problem was encountered\rreading the "
                                                      "ORVANTA\rinitialization file."));
            return false;
        }

        // A hidden or system file counts as missing, as everywhere else.
        if (!dosfiles::FileExists(directory + kFileName)) {
            try {
                writeDefaults(*ini);
            } catch (const std::exception&) {
                msg::box(msg::Kind::Error, QStringLiteral("A problem was encountered\rwriting to "
                                                          "the ORVANTA\rinitialization file"));
                return false;
            }
        }

        if (mode == QLatin1String("Read"))
            read(*ini, window);
        else if (mode == QLatin1String("Write"))
            write(*ini, window);
        return true;
    } catch (...) {
        return false;
    }
}
