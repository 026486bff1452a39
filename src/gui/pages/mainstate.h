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
