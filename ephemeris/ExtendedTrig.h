#pragma once
// Sine and cosine in one step for the hot loops of the ephemeris (nutation series, precession,
// Kepler's equation). The library's long double sin and cos reduce arguments exactly in software
// and cost several times the x87 FSINCOS instruction, which is accurate to the last bits for the
// arguments used here (a few turns at most; its 66-bit pi limits it only for huge arguments).

#include "Mathematics.h"

#include <cmath>

inline void FastSinCos(Extended X, Extended& S, Extended& C) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    if (!(std::fabs(X) < 1e15L)) { // out of FSINCOS's range (or NaN): exact software reduction
        S = std::sin(X);
        C = std::cos(X);
        return;
    }
    Extended s, c;
    asm("fsincos" : "=t"(c), "=u"(s) : "0"(X));
    S = s;
    C = c;
#else
    S = std::sin(X);
    C = std::cos(X);
#endif
}
