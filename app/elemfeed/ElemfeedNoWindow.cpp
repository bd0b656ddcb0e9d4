// elemfeed without Qt: batch mode only.
#include "ElemfeedWindow.h"

#include <cstdio>

int RunElemfeedWindow(int, char**, const std::string&) {
    std::fputs(
        "elemfeed: this build has no window; use --definition FILE.svi for a batch import (see --help)\n",
        stderr);
    return 2;
}
