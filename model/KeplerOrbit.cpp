#include "KeplerOrbit.h"

#include <cmath>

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
