#include "AllObjectsKernel.h"

#include <algorithm>
#include <cmath>

namespace {

// pi/2 in two parts, the first with 33 significant bits: k * HalfPiHigh is exact for every
// quarter-turn count below 2^20, more than a century of the fastest orbits.
constexpr double HalfPiHigh = 1.5707963267341256141662597656250;
constexpr double HalfPiLow = 6.0771005065061922e-11;
constexpr double TwoOverPi = 0.63661977236758134308;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer (ties to even).
constexpr double RoundingShift = 6755399441055744.0;

// sin and cos of |R| <= pi/4 (truncation below 3e-8, under the rounding of a float).
inline void SinCosQuarter(float R, float& S, float& C) {
    const float r2 = R * R;
    S = R + R * r2 * (-1.f / 6 + r2 * (1.f / 120 + r2 * (-1.f / 5040 + r2 * (1.f / 362880))));
    C = 1 + r2 * (-0.5f + r2 * (1.f / 24 + r2 * (-1.f / 720 + r2 * (1.f / 40320))));
}

// sin and cos of |D| < 1 (truncation below 2e-9).
inline void SinCosSmall(float D, float& S, float& C) {
    const float d2 = D * D;
    S = D +
        D * d2 *
            (-1.f / 6 + d2 * (1.f / 120 + d2 * (-1.f / 5040 + d2 * (1.f / 362880 + d2 * (-1.f / 39916800)))));
    C = 1 + d2 * (-0.5f + d2 * (1.f / 24 +
                                d2 * (-1.f / 720 +
                                      d2 * (1.f / 40320 + d2 * (-1.f / 3628800 + d2 * (1.f / 479001600))))));
}

// Kepler's equation E - e sin E = M for E = M + D, so that the sine and cosine of E follow from
// those of M and D by the addition theorem: one reduction of M per body, and only polynomials in
// the Newton steps. The root has |D| <= e, so the steps are held to that bracket; after the first
// step of Newton from E = M, Steps more reach the rounding of a float (two below e = 0.3, three
// below 0.7; the tests check the whole range of M).
// Restrict-qualified parameters (not locals, which GCC does not trust) let the loop be
// vectorized without run-time checks for overlapping columns.
template <int Steps>
[[gnu::always_inline]] inline void
SolveColumns(size_t Count, const double* __restrict M0, const double* __restrict N,
             const float* __restrict Ecc, const float* __restrict Px, const float* __restrict Py,
             const float* __restrict Pz, const float* __restrict Qx, const float* __restrict Qy,
             const float* __restrict Qz, float* __restrict Ox, float* __restrict Oy, float* __restrict Oz,
             double Dt, const TFloatRotation F) {
    for (size_t i = 0; i < Count; ++i) {
        // M in quarter turns k and a remainder |rest| <= pi/4, in doubles.
        const double m = M0[i] + N[i] * Dt;
        const double k = (m * TwoOverPi + RoundingShift) - RoundingShift;
        const float rest = float((m - k * HalfPiHigh) - k * HalfPiLow);
        const int quarter = int32_t(k) & 3;
        float s0, c0;
        SinCosQuarter(rest, s0, c0);
        float sM = (quarter & 1) ? c0 : s0;
        float cM = (quarter & 1) ? s0 : c0;
        sM = (quarter & 2) ? -sM : sM;
        cM = ((quarter + 1) & 2) ? -cM : cM;

        const float e = Ecc[i];
        float d = std::clamp(e * sM / (1 - e * cM), -e, e);
        float sd, cd;
        SinCosSmall(d, sd, cd);
        float s = sM * cd + cM * sd, c = cM * cd - sM * sd;
        for (int step = 0; step < Steps; ++step) {
            d = std::clamp(d - (d - e * s) / (1 - e * c), -e, e);
            SinCosSmall(d, sd, cd);
            s = sM * cd + cM * sd;
            c = cM * cd - sM * sd;
        }
        // r cos v = A (cos E - e), r sin v = B sin E.
        const float x = c - e;
        const float X = Px[i] * x + Qx[i] * s, Y = Py[i] * x + Qy[i] * s, Z = Pz[i] * x + Qz[i] * s;
        Ox[i] = F.R[0] * X + F.R[1] * Y + F.R[2] * Z;
        Oy[i] = F.R[3] * X + F.R[4] * Y + F.R[5] * Z;
        Oz[i] = F.R[6] * X + F.R[7] * Y + F.R[8] * Z;
    }
}

// Each loop is built twice, for any x86-64 and for those with AVX2 and FMA (twice the lanes); the
// processor picks one when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SOLVISTA_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define SOLVISTA_VECTOR_CLONES
#endif

SOLVISTA_VECTOR_CLONES void SolveLowColumns(size_t Count, const double* M0, const double* N, const float* Ecc,
                                            const float* Px, const float* Py, const float* Pz,
                                            const float* Qx, const float* Qy, const float* Qz, float* Ox,
                                            float* Oy, float* Oz, double Dt, const TFloatRotation F) {
    SolveColumns<2>(Count, M0, N, Ecc, Px, Py, Pz, Qx, Qy, Qz, Ox, Oy, Oz, Dt, F);
}

SOLVISTA_VECTOR_CLONES void SolveMidColumns(size_t Count, const double* M0, const double* N, const float* Ecc,
                                            const float* Px, const float* Py, const float* Pz,
                                            const float* Qx, const float* Qy, const float* Qz, float* Ox,
                                            float* Oy, float* Oz, double Dt, const TFloatRotation F) {
    SolveColumns<3>(Count, M0, N, Ecc, Px, Py, Pz, Qx, Qy, Qz, Ox, Oy, Oz, Dt, F);
}

template <int Steps>
void SolveKepler(TAllObjectsList::TBand& B, size_t From, size_t To, double Dt, const TFloatRotation& F) {
    const size_t f = From;
    (Steps == 2 ? SolveLowColumns : SolveMidColumns)(
        To - From, B.M0.data() + f, B.N.data() + f, B.Ecc.data() + f, B.Px.data() + f, B.Py.data() + f,
        B.Pz.data() + f, B.Qx.data() + f, B.Qy.data() + f, B.Qz.data() + f, B.X.data() + f, B.Y.data() + f,
        B.Z.data() + f, Dt, F);
}

} // namespace

void SolveKeplerLow(TAllObjectsList::TBand& Band, size_t From, size_t To, double Dt,
                    const TFloatRotation& F) {
    SolveKepler<2>(Band, From, To, Dt, F);
}

void SolveKeplerMid(TAllObjectsList::TBand& Band, size_t From, size_t To, double Dt,
                    const TFloatRotation& F) {
    SolveKepler<3>(Band, From, To, Dt, F);
}

namespace {

inline double Limit(double V) {
    V = V > -1e9 ? V : -1e9;
    return V < 1e9 ? V : 1e9;
}

SOLVISTA_VECTOR_CLONES void ProjectColumns(size_t Count, const float* __restrict X, const float* __restrict Y,
                                           const float* __restrict Z, TPixel* __restrict Out,
                                           const TDotProjection p) {
    for (size_t i = 0; i < Count; ++i) {
        const double px = X[i], py = Y[i], pz = Z[i];
        const double rx = px - p.Cx, ry = py - p.Cy, rz = pz - p.Cz;
        const double d2 = rx * rx + ry * ry + rz * rz, r2 = px * px + py * py + pz * pz;
        // Within 5 Dim of the centre, and not hidden behind the Sun's mark unless it is the centre.
        const bool near = d2 <= p.Near2;
        const bool hidden = (d2 != 0) & (r2 != 0) & !(r2 >= p.Sun2);
        const double u = p.U[0] * rx + p.U[1] * ry + p.U[2] * rz + p.U[3];
        const double v = p.V[0] * rx + p.V[1] * ry + p.V[2] * rz + p.V[3];
        // Far and missing (NaN) positions are held in range for the truncation; they are not drawn.
        const double fx = Limit(p.W * (u - p.XMin) / p.XRange), fy = Limit(p.H * (v - p.YMin) / p.YRange);
        const int32_t x = p.Left + int32_t(fx);
        const int32_t y = p.Bottom - int32_t(fy);
        const bool inside = (x >= p.Left) & (x <= p.Right) & (y >= p.Top) & (y <= p.Bottom);
        Out[i].X = (near & !hidden & inside) ? x : NoDot;
        Out[i].Y = y;
    }
}

} // namespace

void ProjectDots(const TDotProjection& P, const TAllObjectsList::TBand& B, size_t From, size_t To,
                 TPixel* Out) {
    ProjectColumns(To - From, B.X.data() + From, B.Y.data() + From, B.Z.data() + From, Out, P);
}
