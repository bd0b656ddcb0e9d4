#include "KeplerOrbit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SOLVISTA_X87_SINCOS 1
#endif

const Extended TKeplerOrbit::TwoPiHigh = std::ldexp(std::trunc(std::ldexp(TwoPi, 37)), -37);
const Extended TKeplerOrbit::TwoPiLow = TwoPi - TKeplerOrbit::TwoPiHigh;

// M reduced to about [-pi, pi]; Kepler's equation and its Newton steps are the same for M and
// M - 2 pi k, and the reduced angle keeps the sine instruction in its accurate range.
Extended TKeplerOrbit::ReduceTurns(Extended M) {
    const double k = std::round(static_cast<double>(M / TwoPi));
    if (k == 0) return M;
    const Extended kk = k;
    return (M - kk * TwoPiHigh) - kk * TwoPiLow;
}

void TKeplerOrbit::SinCosDouble(double X, double& S, double& C) {
    ::sincos(X, &S, &C);
}

void SinCosExtended(Extended X, Extended& S, Extended& C) {
#ifdef SOLVISTA_X87_SINCOS
    // fsincos reduces with a 66-bit pi, which costs |X| * 1e-20 of absolute accuracy: right to
    // the last bits within a few turns, so larger angles go to the library.
    if (std::fabs(X) <= 16) {
        Extended s, c;
        __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(X));
        S = s;
        C = c;
        return;
    }
#endif
    S = std::sin(X);
    C = std::cos(X);
}

TKeplerOrbit::TKeplerOrbit(const TOrbitalElements& E) {
    // Degrees to radians exactly as ElementsToPosition converts them.
    const Extended incl = DegToRad(E.Incl);
    const Extended node = DegToRad(E.Node);
    const Extended peri = DegToRad(E.Peri);
    FEpoch = E.Epoch;
    FMeanMotion = DegToRad(E.N);
    FMeanAnomalyAtEpoch = DegToRad(E.L) - peri;
    FEcc = E.Ecc;
    Extended sw, cw, sO, cO, si, ci;
    SinCosExtended(peri - node, sw, cw); // argument of perihelion
    SinCosExtended(node, sO, cO);
    SinCosExtended(incl, si, ci);
    const Extended a = E.A;
    const Extended b = E.A * std::sqrt(1 - E.Ecc * E.Ecc);
    FP = {a * (cw * cO - sw * sO * ci), a * (cw * sO + sw * cO * ci), a * sw * si};
    FQ = {b * (-sw * cO - cw * sO * ci), b * (-sw * sO + cw * cO * ci), b * cw * si};
}

TVector TKeplerOrbit::PositionAt(Extended JD) const {
    // Same expression as ElementsToPosition: M = n (JD - Epoch) + L - peri.
    const Extended M = ReduceTurns(FMeanMotion * (JD - FEpoch) + FMeanAnomalyAtEpoch);
    const Extended e = FEcc;
    Extended E = M, s, c;
    SinCosExtended(E, s, c);
    for (int i = 0; i < 4; ++i) {
        const Extended d = (M + e * s - E) / (1 - e * c);
        E += d;
        if (std::fabs(d) < 0.01L) {
            // Small steps (all but the first one or two) move the sine and cosine by the addition
            // theorem with short series for sin d and cos d - 1 (truncation below 1e-23).
            const Extended d2 = d * d;
            const Extended sd = d + d * d2 * (-1.0L / 6 + d2 * (1.0L / 120 + d2 * (-1.0L / 5040)));
            const Extended cm1 =
                d2 * (-1.0L / 2 + d2 * (1.0L / 24 + d2 * (-1.0L / 720 + d2 * (1.0L / 40320))));
            const Extended sNew = s + (s * cm1 + c * sd);
            c = c + (c * cm1 - s * sd);
            s = sNew;
        } else {
            SinCosExtended(E, s, c);
        }
    }
    // r cos v = A (cos E - e), r sin v = B sin E.
    const Extended x = c - e;
    return {FP.X * x + FQ.X * s, FP.Y * x + FQ.Y * s, FP.Z * x + FQ.Z * s};
}

void TKeplerOrbit::SolveAlone(double M, double& E, double& S, double& C) const {
    const double e = double(FEcc);
    const double m = M - 6.283185307179586476925 * std::round(M / 6.283185307179586476925);
    E = M + 0.85 * e * (std::sin(m) < 0 ? -1 : 1);
    SinCosDouble(E, S, C);
    for (int i = 0; i < 60; ++i) {
        const double D = 1 - e * C;
        const double d = (M + e * S - E) / D;
        E += d;
        // Small steps move the sine and cosine along; the last one is taken afresh.
        if (std::fabs(d) <= 0.1 && i < 8)
            Turn(d, S, C);
        else
            SinCosDouble(E, S, C);
        // What Newton's step leaves is below e d^2 / (2 D): 1e-15 radians at most.
        if (e * d * d < 2e-15 * D) break;
    }
    SinCosDouble(E, S, C);
}

namespace {

// (S, C) turned on by D, |D| <= 1e-4 (truncation below 1e-22).
inline void TurnSmall(double D, double& S, double& C) {
    const double d2 = D * D;
    const double sd = D * (1 - d2 * (1.0 / 6));
    const double cm1 = d2 * (-0.5 + d2 * (1.0 / 24));
    const double s = S + (S * cm1 + C * sd);
    C = C + (C * cm1 - S * sd);
    S = s;
}

} // namespace

template <int Lanes>
void TKeplerOrbit::SolveLanes(const double* M, int Count, double* CosE, double* SinE) const {
    const double e = double(FEcc);
    int at[Lanes], steps = Count;
    double E[Lanes], s[Lanes], c[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        at[l] = Count * l / Lanes;
        steps = std::min(steps, Count * (l + 1) / Lanes - at[l] - 1);
        SolveAlone(M[at[l]], E[l], s[l], c[l]);
        CosE[at[l]] = c[l], SinE[at[l]] = s[l];
    }
    // Point i from point i - 1 of the same run.
    auto next = [&](int l, bool fresh) {
        const int i = ++at[l];
        double En = E[l], sn = s[l], cn = c[l];
        const double m = M[i];
        const double g = 1 / (1 - e * cn), u = (m - M[i - 1]) * g, w = e * sn * g;
        double d = u * (1 + u * (-0.5 * w + u * ((3 * w * w - e * cn * g) * (1.0 / 6))));
        En += d;
        if (std::fabs(d) <= 0.1 && !fresh)
            Turn(d, sn, cn);
        else
            SinCosDouble(En, sn, cn); // afresh now and then: the series' rounding adds up
        // The Taylor step leaves about 1e-7 on orbits up to e = 0.5: one Newton step ends it.
        const double D = 1 - e * cn;
        d = (m + e * sn - En) / D;
        En += d;
        if (std::fabs(d) <= 1e-4 && e * d * d < 2e-15 * D)
            TurnSmall(d, sn, cn);
        else
            Polish(m, d, En, sn, cn);
        E[l] = En, s[l] = sn, c[l] = cn;
        CosE[i] = cn, SinE[i] = sn;
    };
    for (int j = 1; j <= steps; ++j)
        for (int l = 0; l < Lanes; ++l)
            next(l, j % 8 == 0);
    for (int l = 0; l < Lanes; ++l)
        for (int j = steps + 1; at[l] + 1 < Count * (l + 1) / Lanes; ++j)
            next(l, j % 8 == 0);
}

void TKeplerOrbit::Polish(double M, double D, double& E, double& S, double& C) const {
    const double e = double(FEcc);
    bool solved = false;
    for (int i = 0; i < 9; ++i) {
        if (std::fabs(D) <= 1e-4)
            TurnSmall(D, S, C);
        else if (std::fabs(D) <= 0.1)
            Turn(D, S, C);
        else
            SinCosDouble(E, S, C);
        if (solved) return;
        const double f = 1 - e * C;
        D = (M + e * S - E) / f;
        E += D;
        solved = e * D * D < 2e-15 * f;
    }
    // A long ellipse near perihelion can throw the guess too far.
    SolveAlone(M, E, S, C);
}

void TKeplerOrbit::SolveRun(const double* M, int Count, double* CosE, double* SinE) const {
    if (Count >= 32)
        SolveLanes<4>(M, Count, CosE, SinE);
    else
        SolveLanes<1>(M, Count, CosE, SinE);
}

namespace {

// The arc of E where a cut holds, as its first E and its length (negative when it holds nowhere);
// false when it holds everywhere, or when its coefficients are no numbers (nothing is left out).
bool CutArc(const TOrbitCut& Cut, double& From, double& Length) {
    const double r = std::hypot(Cut.B, Cut.C);
    if (!std::isfinite(r) || !std::isfinite(Cut.A) || Cut.A - r >= 0) return false;
    if (Cut.A + r < 0) {
        Length = -1;
        return true;
    }
    const double half = std::acos(std::clamp(-Cut.A / r, -1.0, 1.0));
    From = std::atan2(Cut.C, Cut.B) - half;
    Length = 2 * half;
    return true;
}

} // namespace

bool TKeplerOrbit::AnyWanted(const TOrbitCut* Cuts, int CutCount) const {
    for (int c = 0; c < CutCount; ++c) {
        double from, length;
        if (CutArc(Cuts[c], from, length) && length < 0) return false;
    }
    return true;
}

void TKeplerOrbit::Wanted(double M0, double Step, int Count, const TOrbitCut* Cuts, int CutCount,
                          uint8_t* Want) const {
    std::fill(Want, Want + Count, uint8_t(1));
    if (!(Step > 0 && Step < 0.1)) return;
    const double e = double(FEcc);
    const double turn = 6.283185307179586476925 / Step; // points per turn
    uint8_t inside[OrbitCutBlock];
    for (int c = 0; c < CutCount; ++c) {
        double from, length;
        if (!CutArc(Cuts[c], from, length)) continue;
        if (length < 0) {
            std::fill(Want, Want + Count, uint8_t(0));
            return;
        }
        // The arc in M (M = E - e sin E grows with E), counted in points from M0, widened by a
        // point and a half on either side for the rounding of both; then once per turn.
        const double to = from + length;
        double start = (from - e * std::sin(from) - M0) / Step - 1.5;
        const double span = (length - e * (std::sin(to) - std::sin(from))) / Step + 3;
        if (span >= turn) continue;
        start -= turn * std::ceil((start + span) / turn); // the last arc that ends before point 0
        std::fill(inside, inside + Count, uint8_t(0));
        for (; start < Count; start += turn) {
            const int first = std::max(0, int(std::ceil(start)));
            const int last = std::min(Count - 1, int(std::floor(start + span)));
            if (first <= last) std::fill(inside + first, inside + last + 1, uint8_t(1));
        }
        for (int i = 0; i < Count; ++i)
            Want[i] &= inside[i];
    }
}
