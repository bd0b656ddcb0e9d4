#pragma once
// What every program says about itself on the command line: its version (the package's) and
// whether its output reached its destination.

#include <string>

// The version of the package the programs belong to, e.g. "1.6.1".
const char* SolvistaVersion();

// The one line that --version prints: "PROGRAM (Solvista) VERSION".
std::string VersionLine(const char* Program);

// Flushes and closes standard output. A write that failed on the way (a full disk, a closed pipe,
// /dev/full) is reported on standard error as "PROGRAM: cannot write the output: REASON" and gives
// false: a truncated result must not pass for a complete one.
bool CloseStandardOutput(const char* Program);

// The exit status of a program that is done: Status, or 1 when its output could not be written.
int FinishOutput(const char* Program, int Status);

// Prints the version line and finishes: the exit status for --version.
int PrintVersion(const char* Program);

// Whether a window can be opened: a display (X11 or Wayland), or a platform chosen through
// QT_QPA_PLATFORM (offscreen, for tests). Without one Qt would abort inside its start-up.
bool HaveDisplay();

// Says on standard error that PROGRAM's window needs a display; the exit status for that case.
int NoDisplay(const char* Program);
