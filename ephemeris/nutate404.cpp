/*
 * Computes nutation in longitude and obliquity for a Julian Day from the term table, keeps it in
 * the shared Nutation state and applies it to equatorial vectors. ComputeNutation fills the
 * sine/cosine rows through SinCosMultiples, then builds each term's argument by angle addition
 * from those rows. Nutate calls it, brings the obliquity state to the same day and rotates from
 * the mean to the true equator. Results stay until a different JD is asked for.
 */
#include "nutate404.h"

#include "ExtendedTrig.h"
#include "Obliquity.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

TNutationState Nutation;

void SinCosMultiples(int k, Extended A, int n) {
    if (k < 0 || k > 4 || n > 8)
        throw std::out_of_range("SinCosMultiples: row or multiple outside the tables");
    Extended s, c;
    FastSinCos(A, s, c);
    FillSinCosMultiples(s, c, Nutation.SinTable[k], Nutation.CosTable[k], n);
}

void ComputeNutation(Extended JD) {
    // Exact equality: a JD differing in any bit recomputes everything; the initial JD of -1 forces
    // the first computation.
    if (JD == Nutation.JD) return;
    Nutation.JD = JD;

    Extended T = (JD - 2451545.0L) / 36525.0L;
    Extended T2 = T * T;
    // Ten Julian centuries, the time unit of the table's rate columns.
    Extended T10 = T / 10;

    // The linear parts are reduced to one turn before the small quadratic and cubic parts are
    // added, so that the large rates lose no precision far from J2000.
    Extended Omega =
        (ReduceArcSeconds(-6962890.539L * T + 450160.280L) + (0.008L * T + 7.455L) * T2) * ArcSecond;
    Extended lp =
        (ReduceArcSeconds(129596581.224L * T + 1287099.804L) - (0.012L * T + 0.577L) * T2) * ArcSecond;
    Extended l =
        (ReduceArcSeconds(1717915922.633L * T + 485866.733L) + (0.064L * T + 31.310L) * T2) * ArcSecond;
    Extended F =
        (ReduceArcSeconds(1739527263.137L * T + 335778.877L) + (0.011L * T - 13.257L) * T2) * ArcSecond;
    Extended D =
        (ReduceArcSeconds(1602961601.328L * T + 1072261.307L) + (0.019L * T - 6.891L) * T2) * ArcSecond;

    // Terms read row k at column |multiplier| - 1, so each count here must cover the largest
    // multiplier the table uses for that argument.
    SinCosMultiples(0, l, 3);
    SinCosMultiples(1, lp, 2);
    SinCosMultiples(2, F, 4);
    SinCosMultiples(3, D, 4);
    SinCosMultiples(4, Omega, 2);

    Extended dpsi = 0, deps = 0;
    for (const auto& term : NutationTerms) {
        Extended sv = 0, cv = 1;
        // The first non-zero multiplier is taken as it stands; later ones are added with the
        // angle-addition formulas. For multipliers 2F and -2D the result is sin and cos of 2F -
        // 2D.
        bool first = true;
        for (int k = 0; k < 5; ++k) {
            int j = term[k];
            if (j == 0) continue;
            Extended su = Nutation.SinTable[k][std::abs(j) - 1];
            Extended cu = Nutation.CosTable[k][std::abs(j) - 1];
            if (j < 0) su = -su;
            if (first) {
                sv = su;
                cv = cu;
                first = false;
            } else {
                Extended sw = su * cv + cu * sv;
                cv = cu * cv - su * sv;
                sv = sw;
            }
        }
        Extended f = term[5];
        // The rate is in 0.0001" per ten centuries, so f = coefficient + T10 x rate, all in
        // 0.0001".
        if (term[6] != 0) f += T10 * term[6];
        Extended g = term[7];
        if (term[8] != 0) g += T10 * term[8];
        dpsi += f * sv;
        deps += g * cv;
    }

    const int32_t* first = NutationFirstTerm;
    // SinTable[4][0] and CosTable[4][0] are sin and cos of Omega alone.
    dpsi += (first[6] * T10 + first[5]) * Nutation.SinTable[4][0];
    deps += (first[8] * T10 + first[7]) * Nutation.CosTable[4][0];

    Nutation.NutL = 0.0001L * ArcSecond * dpsi;
    Nutation.NutO = 0.0001L * ArcSecond * deps;
}

void Nutate(TVector& R, Extended JD) {
    ComputeNutation(JD);
    UpdateObliquity(JD);
    // CosEps and SinEps belong to the mean obliquity, ce and se to the true one (mean plus NutO).
    // With both nutations zero (cl = 1, sl = sino = 0) the matrix reduces to the identity.
    const Extended CosEps = Obliquity.CosEps, SinEps = Obliquity.SinEps;
    Extended f = Obliquity.Eps + Nutation.NutO;
    Extended ce, se, sino, coso, cl, sl;
    FastSinCos(f, se, ce);
    FastSinCos(Nutation.NutO, sino, coso);
    FastSinCos(Nutation.NutL, sl, cl);
    TVector p = R;
    R.X = cl * p.X - sl * CosEps * p.Y - sl * SinEps * p.Z;
    R.Y = sl * ce * p.X + (cl * CosEps * ce + SinEps * se) * p.Y - (sino + (1 - cl) * SinEps * ce) * p.Z;
    R.Z = sl * se * p.X + (sino + (cl - 1) * se * CosEps) * p.Y + (cl * SinEps * se + CosEps * ce) * p.Z;
}
