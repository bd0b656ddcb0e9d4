#pragma once
// Fast evaluation of a fixed elliptic orbit at many instants, with the same results as
// ElementsToPosition (four Newton steps of Kepler's equation from E = M) to rounding of the
// extended format. The orientation of the orbit is worked out once, so each instant costs one
// solution of Kepler's equation; sines and cosines come from the processor's own extended
// instruction where there is one (glibc's sinl costs twenty times more).

#include "Elements.h"
#include "Matrices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Sine and cosine of X in extended precision; fast for |X| <= 16, the library's beyond.
void SinCosExtended(Extended X, Extended& S, Extended& C);

// True when ElementsToPosition accepts the elements (0 <= Ecc < 1).
inline bool IsEllipticOrbit(const TOrbitalElements& E) {
    return E.Ecc >= 0 && E.Ecc < 1;
}

// A half-plane of an orbit's plane: the points whose eccentric anomaly E gives
// A + B cos E + C sin E >= 0.
struct TOrbitCut {
    double A = 0, B = 0, C = 0;
};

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

    // The points at JD + k Step for k = 1..Count, handed to Put (k, x, y, z) in doubles and in
    // order. Kepler's equation is solved in double precision from one point to the next (SolveRun).
    // The result stays within about 1e-15 of an orbit's size of PositionAt: for drawing orbits.
    // With Cuts, points more than a step outside a cut are neither solved nor handed over: the
    // parts of an orbit outside a picture cost nothing.
    template <class F>
    void Sample(Extended JD, Extended Step, int Count, F&& Put, const TOrbitCut* Cuts = nullptr,
                int CutCount = 0) const;
    // The perihelion direction times A and the direction 90 degrees ahead times the semi-minor
    // axis: the point at E is P (cos E - e) + Q sin E.
    const TVector& P() const { return FP; }
    const TVector& Q() const { return FQ; }

  private:
    static Extended ReduceTurns(Extended M);
    // Cosine and sine of E for the mean anomalies M[0..Count) (steps of less than a tenth of a
    // turn): each from the one before it by the Taylor series of E(M) and a Newton step, four runs
    // of the points side by side, so the processor overlaps their chains of dependent operations.
    void SolveRun(const double* M, int Count, double* CosE, double* SinE) const;
    // Which of Count points from M0 on, Step apart in M, may lie inside every cut.
    static constexpr int OrbitCutBlock = 360;
    void Wanted(double M0, double Step, int Count, const TOrbitCut* Cuts, int CutCount, uint8_t* Want) const;
    // False when some cut leaves no point of the orbit.
    bool AnyWanted(const TOrbitCut* Cuts, int CutCount) const;
    template <int Lanes> void SolveLanes(const double* M, int Count, double* CosE, double* SinE) const;
    // E for one M from a start that converges for any e < 1, with its cosine and sine.
    void SolveAlone(double M, double& E, double& S, double& C) const;
    // Newton's steps on from E (the last step D added, not yet turned into S and C).
    void Polish(double M, double D, double& E, double& S, double& C) const;
    // 2 pi in two parts, the first with 40 significant bits: k * TwoPiHigh is exact for every
    // turn count below 2^24 (any date of the program).
    static const Extended TwoPiHigh, TwoPiLow;
    static void SinCosDouble(double X, double& S, double& C);
    // (S, C) turned on by the small angle D (|D| <= 0.1; truncation below 1e-18).
    static void Turn(double D, double& S, double& C) {
        const double d2 = D * D;
        const double sd =
            D * (1 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 + d2 * (-1.0 / 5040 + d2 * (1.0 / 362880)))));
        const double cm1 =
            d2 *
            (-1.0 / 2 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 * (1.0 / 40320 + d2 * (-1.0 / 3628800)))));
        const double s = S + (S * cm1 + C * sd);
        C = C + (C * cm1 - S * sd);
        S = s;
    }

    Extended FEpoch, FMeanMotion, FMeanAnomalyAtEpoch, FEcc; // radians, radians per day
    // Perihelion direction times A, and the direction 90 degrees ahead in the orbit times the
    // semi-minor axis.
    TVector FP, FQ;
};

template <class F>
void TKeplerOrbit::Sample(Extended JD, Extended Step, int Count, F&& Put, const TOrbitCut* Cuts,
                          int CutCount) const {
    if (!AnyWanted(Cuts, CutCount)) return;
    const double e = double(FEcc);
    const double px = double(FP.X), py = double(FP.Y), pz = double(FP.Z);
    const double qx = double(FQ.X), qy = double(FQ.Y), qz = double(FQ.Z);
    // The instants accumulate as PositionAt's callers step them; the mean anomaly is taken in
    // extended precision less the whole turns of the first point, which leaves a few turns at
    // most for the doubles.
    Extended t = JD + Step;
    const Extended first = FMeanMotion * (t - FEpoch) + FMeanAnomalyAtEpoch;
    const Extended turns = std::round(static_cast<double>(first / TwoPi));
    const Extended turnsHigh = turns * TwoPiHigh, turnsLow = turns * TwoPiLow;
    constexpr int Block = OrbitCutBlock;
    double M[Block], cosE[Block], sinE[Block];
    uint8_t want[Block];
    auto anomaly = [&](Extended T) {
        return double(((FMeanMotion * (T - FEpoch) + FMeanAnomalyAtEpoch) - turnsHigh) - turnsLow);
    };
    for (int from = 1; from <= Count; from += Block) {
        const int n = std::min(Block, Count - from + 1);
        if (from > 1) t += Step;
        const double M0 = anomaly(t);
        Wanted(M0, anomaly(t + Step) - M0, n, Cuts, CutCount, want);
        for (int i = 0; i < n; ++i) {
            if (i > 0) t += Step;
            if (want[i]) M[i] = anomaly(t);
        }
        for (int i = 0, end = 0; i < n; i = end) {
            if (!want[i]) {
                end = i + 1;
                continue;
            }
            for (end = i + 1; end < n && want[end]; ++end) {
            }
            SolveRun(M + i, end - i, cosE + i, sinE + i);
            for (int j = i; j < end; ++j) {
                const double x = cosE[j] - e, y = sinE[j];
                Put(from + j, px * x + qx * y, py * x + qy * y, pz * x + qz * y);
            }
        }
    }
}
