#pragma once

/// The program: splash window, main window, the main loop. Returns the exit
/// code (1 when the forms cannot be created).
int ProgramMain(int argc, char* argv[]);
