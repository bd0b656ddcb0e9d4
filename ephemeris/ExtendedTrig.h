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

// Sines and cosines of 1..N times an angle whose sine S and cosine C are known, by the
// angle-addition recurrence: the nutation and lunar series then need no further trigonometric calls.
inline void FillSinCosMultiples(Extended S, Extended C, Extended* SinRow, Extended* CosRow, int N) {
    SinRow[0] = S;
    CosRow[0] = C;
    Extended su = 2 * S * C, cu = C * C - S * S;
    for (int i = 1; i < N; ++i) {
        SinRow[i] = su;
        CosRow[i] = cu;
        const Extended sv = S * cu + C * su;
        cu = C * cu - S * su;
        su = sv;
    }
}
