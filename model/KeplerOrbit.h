#pragma once
// Fast evaluation of a fixed elliptic orbit at many instants, with the same results as
// ElementsToPosition (four Newton steps of Kepler's equation from E = M) to rounding of the
// extended format. The orientation of the orbit is worked out once, so each instant costs one
// solution of Kepler's equation; sines and cosines come from the processor's own extended
// instruction where there is one (glibc's sinl costs twenty times more).

#include "Elements.h"
#include "Matrices.h"

// Sine and cosine of X in extended precision; fast for |X| <= 16, the library's beyond.
void SinCosExtended(Extended X, Extended& S, Extended& C);

// True when ElementsToPosition accepts the elements (0 <= Ecc < 1).
inline bool IsEllipticOrbit(const TOrbitalElements& E) {
    return E.Ecc >= 0 && E.Ecc < 1;
}

class TKeplerOrbit {
  public:
    // Elements must be elliptic (IsEllipticOrbit).
    explicit TKeplerOrbit(const TOrbitalElements& E);
    TVector PositionAt(Extended JD) const;
    // The point of the orbit at the eccentric anomaly whose cosine and sine are given.
    TVector PointAt(Extended CosE, Extended SinE) const {
        const Extended x = CosE - FEcc;
        return {FP.X * x + FQ.X * SinE, FP.Y * x + FQ.Y * SinE, FP.Z * x + FQ.Z * SinE};
    }

  private:
    Extended FEpoch, FMeanMotion, FMeanAnomalyAtEpoch, FEcc; // radians, radians per day
    // Perihelion direction times A, and the direction 90 degrees ahead in the orbit times the
    // semi-minor axis.
    TVector FP, FQ;
};
