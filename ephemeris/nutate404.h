#pragma once
// Nutation in longitude and obliquity from the 1980 IAU series, and its application to
// equatorial vectors.

#include "Matrices.h"

#include <cstdint>

struct TNutationState {
    Extended NutL = 0; // nutation in longitude, radians
    Extended NutO = 0; // nutation in obliquity, radians
    Extended JD = -1;  // day of NutL/NutO; -1 until the first computation
    // Row k (l, l', F, D, Omega), column i: sin/cos of (i + 1) times argument k.
    Extended SinTable[5][8] = {};
    Extended CosTable[5][8] = {};
};

extern TNutationState Nutation;

// Columns: multipliers of l, l', F, D, Omega; longitude coefficient and rate; obliquity
// coefficient and rate. Units 0.0001" and 0.0001" per ten Julian centuries.
constexpr int NutationTermCount = 105;
extern const int32_t NutationTerms[NutationTermCount][9];
// The largest term (Omega alone), same layout, added apart from the table.
extern const int32_t NutationFirstTerm[9];

// Sets Nutation.NutL/NutO for JD; returns at once when JD equals the cached day exactly.
void ComputeNutation(Extended JD);
// R on the mean equator of JD to the true equator of JD, in place. Leaves the obliquity state at JD.
void Nutate(TVector& R, Extended JD);
// Fills row k (0..4) of Nutation.SinTable/CosTable with multiples 1..n (2 <= n <= 8) of A;
// a row or multiple outside the tables throws std::out_of_range.
void SinCosMultiples(int k, Extended A, int n);
