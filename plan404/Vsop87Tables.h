#pragma once
// Layout of the generated VSOP87 version A coefficient tables (generated/vsop87a_*.cpp).

#include <cstdint>

namespace plan404 {

// One run of terms that share a coordinate and a power of time.
struct TVsopSeries {
    int8_t Coord;  // 1 X, 2 Y, 3 Z
    int8_t Alpha;  // power of T
    int32_t First; // index of its first term
    int32_t Count;
};

struct TVsopTable {
    const char* Name;
    const long double (*Terms)[3]; // A, B, C per term; A cos(B + C T)
    int32_t TermCount;
    const TVsopSeries* Series;
    int32_t SeriesCount;
};

extern const TVsopTable Vsop87aMercury, Vsop87aVenus, Vsop87aEarth, Vsop87aEmb, Vsop87aMars, Vsop87aJupiter,
    Vsop87aSaturn, Vsop87aUranus, Vsop87aNeptune;

} // namespace plan404
