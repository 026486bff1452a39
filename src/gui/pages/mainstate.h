#pragma once

#include <QtGlobal>

class QLabel;
class QTabWidget;
class TSleeper;
class ErrorLogDatabase;
class ErrorLogTable;

/// Notebook pages, by index.
enum PageIndex : int
{
    pgStamp = 0,
    pgCalendar = 1,
    pgErrorLog = 2,
    pgAttributes = 3
};

/// The stamping speeds, as the speed bar's positions.
enum TStampingSpeed : int
{
    speedSlow = 1,
    speedMedium = 2,
    speedFast = 3
};

/// What a speed shows in the speed label and how long Sleeper1 pauses for it.
struct SpeedLevel
{
    const char* caption;
    qint32 interval; ///< milliseconds
};
inline constexpr SpeedLevel kSpeedLevels[] = {{"Slow", 1000}, {"Medium", 500}, {"Fast", 1}};
constexpr const SpeedLevel& speedLevel(TStampingSpeed speed)
{
    return kSpeedLevels[speed - speedSlow];
}

/// What the main window's pages share. The main window owns every object
/// behind these pointers for its whole life; pages receive this by reference.
struct MainState
{
    /// Set to 1 by the Cancel buttons (and Esc on the Stamp page); tested,
    /// reset and obeyed once per entry or row by every long loop.
    quint8 CancelRequested = 0;
    /// Set just before the program closes itself after a start-up failure.
    quint8 Closing = 0;

    TSleeper* Sleeper1 = nullptr;
    QLabel* Label7 = nullptr; ///< the status line
    ErrorLogDatabase* Database1 = nullptr;
    ErrorLogTable* wwTable1 = nullptr;
    QTabWidget* TabbedNotebook1 = nullptr;
};
