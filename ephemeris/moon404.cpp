#include "moon404.h"

#include "ExtendedTrig.h"
#include "Obliquity.h"
#include "generated/moon_tables.h"
#include "nutate404.h"
#include "precess404.h"

#include <cmath>

using namespace MoonTables;

TMoonState MoonState;

namespace {

constexpr Extended MeanDistanceKm = 385000.52899L;
constexpr Extended KmPerAUMoon = 149597870.66L; // the theory's own AU, kept apart from the planets'
constexpr Extended ParallaxEarthRadiusKm = 6378.14L;

// One library call for both: the explicit terms' trigonometry is most of the theory's cost.
inline void SinCosBoth(Extended X, Extended& S, Extended& C) {
#if defined(__GLIBC__)
    sincosl(X, &S, &C);
#else
    S = std::sin(X);
    C = std::cos(X);
#endif
}

// Sine and cosine of an angle given in arc-seconds. The exact remainder modulo a quarter turn
// leaves at most 45 degrees for the library, which then skips its slow argument reduction (the
// largest share of the theory's time otherwise) and loses nothing to a large radian argument.
void SinCosArcsec(Extended Arcsec, Extended& S, Extended& C) {
    int quotient = 0;
    Extended r = std::remquo(Arcsec, 324000.0L, &quotient) * ArcSecond;
    Extended s, c;
    SinCosBoth(r, s, c);
    switch (quotient & 3) {
    case 0:
        S = s;
        C = c;
        break;
    case 1:
        S = c;
        C = -s;
        break;
    case 2:
        S = -s;
        C = -c;
        break;
    default:
        S = -c;
        C = s;
        break;
    }
}

// Highest multiple of D, l', l, F that any series row uses (5 l appears in one LR row).
constexpr int MultipleCount[4] = {6, 4, 5, 4};

// Row k of the sine/cosine tables for multiples 1..n of an angle in arc-seconds, by the
// angle-addition recurrence, so that the series need no trigonometric calls.
void FillMultiples(int k, Extended Arcsec, int n) {
    Extended s, c;
    SinCosArcsec(Arcsec, s, c);
    FillSinCosMultiples(s, c, MoonState.SinTable[k], MoonState.CosTable[k], n);
}

void MeanArgumentsAt(Extended T, Extended T2) {
    for (int a = 0; a < ArgumentCount; ++a) {
        const TMeanArgument& m = MeanArguments[a];
        Extended p = 0;
        for (int i = m.Count - 1; i >= 0; --i)
            p = p * T + m.Higher[i];
        MoonState.Args[a] = ReduceArcSeconds(m.C1 * T + m.C0) + T2 * p;
    }
}

Extended& TargetOf(TLunarTarget Target) {
    switch (Target) {
    case TLunarTarget::ExplicitLon:
        return MoonState.ExplicitLon;
    case TLunarTarget::A1:
        return MoonState.A1;
    case TLunarTarget::A2:
        return MoonState.A2;
    case TLunarTarget::A3:
        return MoonState.A3;
    case TLunarTarget::LatSum:
        return MoonState.Sums.Lat;
    case TLunarTarget::DistSum:
        return MoonState.Sums.Dist;
    case TLunarTarget::ExplicitLat:
        break;
    }
    return MoonState.ExplicitLat;
}

// The explicit (mostly planetary) terms of one step, in table order.
void AddExplicitTerms(int Step) {
    for (const TExplicitArgument& a : ExplicitArguments) {
        if (a.Step != Step) continue;
        Extended g = a.PhaseArcsec;
        for (int i = 0; i < ArgumentCount; ++i)
            if (a.Multipliers[i] != 0) g += a.Multipliers[i] * MoonState.Args[i];
        Extended sg, cg;
        SinCosArcsec(g, sg, cg);
        for (int t = a.FirstTerm; t < a.FirstTerm + a.TermCount; ++t) {
            const TExplicitTerm& e = ExplicitTerms[t];
            Extended v = e.Amplitude * (e.UseSin ? sg : cg);
            if (e.TimesT) v *= MoonState.T;
            TargetOf(e.Target) += v;
        }
    }
}

// Steps 1 to 8 of the theory: the polar result in arc-seconds and km in MoonState.Polar.
void ComputeLunarTheory(Extended JD) {
    TMoonState& s = MoonState;
    s.T = (JD - 2451545.0L) / 36525.0L;
    s.T2 = s.T * s.T;
    s.T4 = s.T2 * s.T2;
    // Every accumulator starts from zero, so no result depends on an earlier call.
    s.ExplicitLon = s.ExplicitLat = 0;
    s.A1 = s.A2 = s.A3 = s.A4 = 0;

    MeanArgumentsAt(s.T, s.T2);
    FillMultiples(0, s.Args[ArgD], MultipleCount[0]);
    FillMultiples(1, s.Args[ArgLp], MultipleCount[1]);
    FillMultiples(2, s.Args[ArgL], MultipleCount[2]);
    FillMultiples(3, s.Args[ArgF], MultipleCount[3]);

    // Second order in T.
    s.Sums = TLunarSums{};
    SumLunarSeries(LRT2, LRT2Rows, 2, s.Sums);
    SumLunarSeries(BT2, BT2Rows, 4, s.Sums);
    AddExplicitTerms(5);
    s.A2 += s.Sums.Lon;
    s.Sums.Lat *= s.T;
    s.Sums.Dist *= s.T;

    // First order in T.
    s.Sums.Lon = 0;
    SumLunarSeries(BT, BTRows, 4, s.Sums);
    SumLunarSeries(LRT, LRTRows, 1, s.Sums);
    AddExplicitTerms(6);
    s.A1 += s.Sums.Lon;
    s.Sums.Lat *= 0.1L * s.T;
    s.Sums.Dist *= 0.1L * s.T;

    // Planetary terms with fixed amplitudes.
    AddExplicitTerms(7);

    // The main series, on top of the latitude and distance left by the time-dependent terms.
    s.Sums.Lon = 0;
    SumLunarSeries(LR, LRRows, 1, s.Sums);
    SumLunarSeries(MB, MBRows, 3, s.Sums);
    s.ExplicitLon += 1e-5L * s.T * (s.A1 + s.T * (s.A2 + s.T * (s.A3 + s.T * s.A4)));
    s.Polar.Lon = 0.0001L * s.Sums.Lon + s.Args[ArgLMoon] + s.ExplicitLon;
    s.Polar.Lat = 0.0001L * s.Sums.Lat + s.ExplicitLat;
    s.Polar.Dist = 0.0001L * s.Sums.Dist + MeanDistanceKm;
}

} // namespace

void SumLunarSeries(const int32_t* Table, int Rows, int Kind, TLunarSums& Sums) {
    const int width = Kind == 1 ? 8 : (Kind == 4 ? 5 : 6);
    const TMoonState& s = MoonState;
    for (const int32_t* row = Table; row != Table + Rows * width; row += width) {
        // Start from the zero angle: 1 * x and 0 * y are exact, so the first multiplier's
        // entries pass through unchanged.
        Extended sv = 0, cv = 1;
        for (int k = 0; k < 4; ++k) {
            int j = row[k];
            if (j == 0) continue;
            Extended su = s.SinTable[k][std::abs(j) - 1];
            Extended cu = s.CosTable[k][std::abs(j) - 1];
            if (j < 0) su = -su;
            Extended sw = su * cv + cu * sv;
            cv = cu * cv - su * sv;
            sv = sw;
        }
        const int32_t* c = row + 4;
        switch (Kind) {
        case 1:
            Sums.Lon += (10000.0L * c[0] + c[1]) * sv;
            if (c[3] != 0) Sums.Dist += (10000.0L * c[2] + c[3]) * cv;
            break;
        case 2:
            Sums.Lon += c[0] * sv;
            Sums.Dist += c[1] * cv;
            break;
        case 3:
            Sums.Lat += (10000.0L * c[0] + c[1]) * sv;
            break;
        default:
            Sums.Lat += c[0] * sv;
            break;
        }
    }
}

TMoonPolar MoonPolarOfDate(Extended JD) {
    ComputeLunarTheory(JD);
    return {MoonState.Polar.Lon, MoonState.Polar.Lat, MoonState.Polar.Dist};
}

void MoonPosition(Extended JD, bool ApplyNutation, bool ToJ2000, bool KeepEquatorial, TVector& Rect,
                  TSpherical& Sph) {
    UpdateObliquity(JD);
    ComputeLunarTheory(JD);

    TMoonState& s = MoonState;
    s.Parallax = ArcSin(ParallaxEarthRadiusKm / s.Polar.Dist);
    s.Polar.Dist /= KmPerAUMoon;
    s.Polar.Lon = ReduceArcSeconds(s.Polar.Lon) * ArcSecond;
    s.Polar.Lat *= ArcSecond;

    Extended sl, cl, sb, cb;
    SinCosBoth(s.Polar.Lon, sl, cl);
    SinCosBoth(s.Polar.Lat, sb, cb);
    const Extended r = s.Polar.Dist;
    s.Equatorial.X = r * cb * cl;
    s.Equatorial.Y = r * (cb * sl * Obliquity.CosEps - sb * Obliquity.SinEps);
    s.Equatorial.Z = r * (cb * sl * Obliquity.SinEps + sb * Obliquity.CosEps);

    Rect = s.Equatorial;
    if (ToJ2000) {
        TSpherical unused;
        Precess(Rect, PrecessToJ2000, JD, Rect, unused);
    }
    if (ApplyNutation) Nutate(Rect, JD);
    if (!KeepEquatorial) Rect = EquatorialToEcliptic(Rect);

    Sph.Dist = VecLength(Rect);
    Sph.Lon = ArcTan2(Rect.Y, Rect.X);
    Sph.Lat = ArcSin(Rect.Z / Sph.Dist);
}

void MoonEclipticOfDate(Extended JD, TVector& Rect, TSpherical& Sph) {
    MoonPosition(JD, true, false, false, Rect, Sph);
}
