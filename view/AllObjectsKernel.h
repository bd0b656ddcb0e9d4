#pragma once
// The loops of "Show all objects" over whole columns, in their own file so that they can be built
// for vectorizing (see CMakeLists.txt). Plain loops without calls: sines and cosines are short
// polynomials, so the compiler turns each loop into vector code.
#include "AllObjects.h"

#include <cstddef>

// The rotation applied to every position, rows first.
struct TFloatRotation {
    float R[9];
};

// Positions of the bodies From..To-1 of Band, Dt days after J2000.0: eccentricities below 0.3
// (three Newton steps) and below 0.7 (four).
void SolveKeplerLow(TAllObjectsList::TBand& Band, size_t From, size_t To, double Dt, const TFloatRotation& F);
void SolveKeplerMid(TAllObjectsList::TBand& Band, size_t From, size_t To, double Dt, const TFloatRotation& F);

// Pixels of the positions From..To-1 of Band (see TAllObjectsList::Project).
void ProjectDots(const TDotProjection& P, const TAllObjectsList::TBand& Band, size_t From, size_t To,
                 TPixel* Out);
