/*
 * Vector arithmetic, conversion between rectangular and spherical form, and 4x4 matrix products.
 * MatRotation builds a turn, MatMul chains turns, and MatTransform applies a matrix to a vector;
 * RotateVector joins the first and last for a single turn.
 */
#include "Matrices.h"

#include <cmath>

Extended VecLength(TVector V) {
    return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
}
TVector VecAdd(TVector A, TVector B) {
    return {A.X + B.X, A.Y + B.Y, A.Z + B.Z};
}
TVector VecSub(TVector A, TVector B) {
    return {A.X - B.X, A.Y - B.Y, A.Z - B.Z};
}
TVector VecScale(TVector V, Extended S) {
    return {V.X * S, V.Y * S, V.Z * S};
}

TSpherical RectToSpherical(TVector V) {
    TSpherical s;
    s.Dist = VecLength(V);
    // Latitude is counted from the equator: the polar angle, ArcCos of Z over the length, is taken
    // from pi/2.
    s.Lat = HalfPi - ArcCos(V.Z / s.Dist);
    s.Lon = ArcTan2(V.Y, V.X);
    return s;
}

TVector SphericalToRect(TSpherical S) {
    // The inverse of RectToSpherical: the sine of the colatitude scales the equatorial part and
    // its cosine gives Z.
    Extended colat = HalfPi - S.Lat;
    Extended sc = std::sin(colat);
    return {S.Dist * sc * std::cos(S.Lon), S.Dist * sc * std::sin(S.Lon), S.Dist * std::cos(colat)};
}

void MatZero(TMatrix& M) {
    for (auto& row : M)
        row.fill(0);
}

TMatrix MatMul(const TMatrix& A, const TMatrix& B) {
    TMatrix c; // a fresh result, so A or B may be the caller's destination
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            Extended sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += A[i][k] * B[k][j];
            c[i][j] = sum;
        }
    return c;
}

TMatrix MatRotation(int Axis, Extended Angle) {
    TMatrix m;
    MatZero(m);
    m[3][3] = 1;
    Extended s, c;
    SinCos(Angle, s, c);
    // Any Axis other than 0 or 1 turns about Z; there, with Angle pi/2, the vector (1, 0, 0) goes
    // to (0, 1, 0).
    switch (Axis) {
    case 0:
        m[0][0] = 1;
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
        break;
    case 1:
        m[0][0] = c;
        m[0][2] = s;
        m[1][1] = 1;
        m[2][0] = -s;
        m[2][2] = c;
        break;
    default:
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        m[2][2] = 1;
        break;
    }
    return m;
}

// The vector is a column on the right of M: rows 0 to 2 give the result, column 3 adds the
// translation, and row 3 is not read.
TVector MatTransform(TVector V, const TMatrix& M) {
    const Extended v[3] = {V.X, V.Y, V.Z};
    Extended r[3];
    for (int i = 0; i < 3; ++i) {
        Extended sum = 0;
        for (int j = 0; j < 3; ++j)
            sum += M[i][j] * v[j];
        r[i] = sum + M[i][3];
    }
    return {r[0], r[1], r[2]};
}

TVector RotateVector(int Axis, TVector V, Extended Angle) {
    return MatTransform(V, MatRotation(Axis, Angle));
}
