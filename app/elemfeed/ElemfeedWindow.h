#pragma once
// elemfeed's window: runs the application's event loop until the window closes; the exit status.
// Built without Qt, it explains that the window is missing and fails.
#include <string>

int RunElemfeedWindow(int argc, char** argv, const std::string& Location);
