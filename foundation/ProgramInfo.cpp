/*
 * Prints the version line and checks that standard output really reached its destination.
 * CloseStandardOutput looks at both the stream's error flag and the result of fclose, which
 * flushes. FinishOutput turns a failure into exit status 1. HaveDisplay only reads environment
 * variables.
 */
#include "ProgramInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* SolvistaVersion() {
    return SOLVISTA_VERSION;
}

std::string VersionLine(const char* Program) {
    return std::string(Program) + " (Solvista) " + SolvistaVersion();
}

bool CloseStandardOutput(const char* Program) {
    // errno is cleared first so that a value left by earlier calls is not reported as the reason.
    // The value seen at the error-flag check is kept in case fclose leaves errno at 0.
    errno = 0;
    const bool failed = std::ferror(stdout) != 0;
    int error = errno;
    // fclose flushes: what is still buffered fails here on a full device.
    if (std::fclose(stdout) != 0 || failed) {
        if (errno != 0) error = errno;
        std::fprintf(stderr, "%s: cannot write the output: %s\n", Program,
                     error != 0 ? std::strerror(error) : "write error");
        return false;
    }
    return true;
}

int FinishOutput(const char* Program, int Status) {
    return CloseStandardOutput(Program) ? Status : 1;
}

int PrintVersion(const char* Program) {
    std::printf("%s\n", VersionLine(Program).c_str());
    return FinishOutput(Program, 0);
}

bool HaveDisplay() {
    // A variable that is set but empty counts as absent.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

int NoDisplay(const char* Program) {
    std::fprintf(stderr,
                 "%s: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                 Program);
    return 1;
}
