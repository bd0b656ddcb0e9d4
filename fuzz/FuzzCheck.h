#pragma once
// A failed check of a fuzz target: what failed, under the program's name, then an abort that
// libFuzzer reports as a crash with its input.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void Fail(const char* What) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, What);
    std::abort();
}

inline void Check(bool Condition, const char* What) {
    if (!Condition) Fail(What);
}
