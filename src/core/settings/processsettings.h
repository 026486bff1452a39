#pragma once

#include <QByteArray>
#include <QString>

/// The main window as the settings file sees it: what a read applies and
/// what a write stores. The window puts the values into its own controls.
class SettingsWindow
{
public:
    virtual ~SettingsWindow() = default;

    /// Appends the separator after "E&xit" in the File menu.
    virtual void appendHistorySeparator() = 0;
    /// Appends a history item for directory (native bytes) with its slot
    /// number (1 to 3) as its tag.
    virtual void appendHistoryItem(const QByteArray& directory, int slot) = 0;
    virtual bool showHint() const = 0;
    virtual void setShowHint(bool on) = 0;
    /// Speed 1, 2 or 3: the speed label's caption, then the speed bar's
    /// position, then the pause's interval.
    virtual void setSpeed(int speed) = 0;
    /// The speed bar's position.
    virtual int speedPosition() const = 0;
    /// The number of items of the File menu, "E&xit" included.
    virtual int fileMenuCount() const = 0;
    /// What the File menu's item at index stands for: a history item's
    /// directory, byte-exact.
    virtual QByteArray fileMenuDirectory(int index) const = 0;
    /// The directory of the Stamp page's file list.
    virtual QByteArray stampDirectory() const = 0;
};

/// Reads ("Read", at the main window's first activation) or writes ("Write",
/// when it closes) the settings file "Zelto_i1.Ini" in the Windows
/// directory: hints, speed and the last three directories. A missing file
/// is first written with the defaults; any other mode does only that. True
/// when every step succeeded. Shows an error itself, without a beep, only
/// when there is no Windows directory, the file cannot be taken up or its
/// defaults cannot be written; every other failure ends the call with False
/// and no message, and the steps done before it stand.
bool ProcessSettings(const QString& mode, SettingsWindow& window);
