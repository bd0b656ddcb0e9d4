#pragma once
// Coefficients of the DE404 lunar theory, generated into moon_tables.cpp by
// ephemeris/tools/generate_moon_tables.py. Private to moon404.

#include "Mathematics.h"

#include <cstdint>

namespace MoonTables {

// Periodic series: each row holds multipliers of D, l', l, F, then the coefficients of its kind
// (kind 1: lon hi, lon lo, dist hi, dist lo; kind 2: lon, dist; kind 3: lat hi, lat lo; kind 4: lat).
constexpr int LRRows = 118, MBRows = 77, LRTRows = 38, BTRows = 16, LRT2Rows = 25, BT2Rows = 12;
extern const int32_t LR[LRRows * 8];
extern const int32_t MB[MBRows * 6];
extern const int32_t LRT[LRTRows * 8];
extern const int32_t BT[BTRows * 5];
extern const int32_t LRT2[LRT2Rows * 6];
extern const int32_t BT2[BT2Rows * 5];

// The fitted corrections z[0..24]: T^2..T^4 coefficients of F, l, D, L', then explicit amplitudes.
extern const Extended FittedCorrections[25];

// Index of a mean argument, in the column order of the explicit terms.
enum TLunarArgument { Ve, Ea, Ma, Ju, Sa, ArgD, ArgLp, ArgL, ArgF, ArgLMoon, ArgumentCount };

struct TMeanArgument {
    Extended C0, C1;       // linear part, reduced to one turn before the rest is added
    int Count;             // number of used entries of Higher
    Extended Higher[9];    // coefficients of T^2, T^3, ... T^10
};
extern const TMeanArgument MeanArguments[ArgumentCount];

enum class TLunarTarget : uint8_t { ExplicitLon, A1, A2, A3, LatSum, DistSum, ExplicitLat };

struct TExplicitTerm {
    TLunarTarget Target;
    bool UseSin;   // sin g, else cos g
    bool TimesT;   // contribution multiplied by T when added
    Extended Amplitude;
};

struct TExplicitArgument {
    int Step;                          // 5, 6 or 7: where in the theory the terms are added
    int8_t Multipliers[ArgumentCount]; // of Ve, Ea, Ma, Ju, Sa, D, l', l, F, L'
    Extended PhaseArcsec;
    int FirstTerm, TermCount;          // its rows in ExplicitTerms
};

constexpr int ExplicitTermCount = 142, ExplicitArgumentCount = 68;
extern const TExplicitTerm ExplicitTerms[ExplicitTermCount];
extern const TExplicitArgument ExplicitArguments[ExplicitArgumentCount];

} // namespace MoonTables
