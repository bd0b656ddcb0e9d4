#pragma once
// Three-component vectors in rectangular and spherical form and 4x4 homogeneous matrices.
// Records are passed by value, so a result may be stored over one of its inputs.

#include "Mathematics.h"

#include <array>

struct TVector {
    Extended X = 0, Y = 0, Z = 0;
};

struct TSpherical {
    Extended Lon = 0, Lat = 0, Dist = 0;
};

// Row-major, element [Row][Col]; rotation in the upper-left 3x3, translation in column 3.
using TMatrix = std::array<std::array<Extended, 4>, 4>;

Extended VecLength(TVector V);
TVector VecAdd(TVector A, TVector B);
TVector VecSub(TVector A, TVector B);
TVector VecScale(TVector V, Extended S);
TSpherical RectToSpherical(TVector V);
TVector SphericalToRect(TSpherical S);

void MatZero(TMatrix& M);
TMatrix MatMul(const TMatrix& A, const TMatrix& B);
// Turns a vector by +Angle about the axis (0 = X, 1 = Y, 2 = Z), counter-clockwise seen from its positive
// end.
TMatrix MatRotation(int Axis, Extended Angle);
TVector MatTransform(TVector V, const TMatrix& M);
TVector RotateVector(int Axis, TVector V, Extended Angle);
