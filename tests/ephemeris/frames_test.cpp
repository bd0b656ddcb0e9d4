// Obliquity state, ecliptic/equator rotations, precession and nutation.
#include "Obliquity.h"
#include "nutate404.h"
#include "precess404.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr Extended J2000 = 2451545.0L;

Extended AngleBetween(const TVector& A, const TVector& B) {
    // atan2 of cross and dot keeps precision for tiny angles.
    TVector c{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
    return std::atan2(VecLength(c), A.X * B.X + A.Y * B.Y + A.Z * B.Z);
}

Extended RelativeError(const TVector& A, const TVector& B) {
    return VecLength(VecSub(A, B)) / VecLength(B);
}

void ExpectStateFor(Extended JD) {
    EXPECT_EQ(Obliquity.JD, JD);
    EXPECT_EQ(Obliquity.Eps, MeanObliquity(JD));
    EXPECT_EQ(Obliquity.CosEps, std::cos(MeanObliquity(JD)));
    EXPECT_EQ(Obliquity.SinEps, std::sin(MeanObliquity(JD)));
}

const TVector Sample{0.3L, -1.2L, 0.45L};

} // namespace

TEST(Obliquity, StartsValidForTheDayBeforeJ2000) {
    // The test programs run each test in a fresh process, so nothing has moved the state yet.
    if (Obliquity.JD != 2451544.5L) GTEST_SKIP() << "state already moved by an earlier test in this process";
    ExpectStateFor(2451544.5L);
}

TEST(Obliquity, J2000ValueAndAgreementWithIau1976) {
    UpdateObliquity(J2000);
    EXPECT_NEAR(Obliquity.Eps / ArcSecond, 84381.448L, 1e-9L);
    EXPECT_NEAR(Obliquity.Eps * RadFactor, 23.4392911L, 1e-7L);
    // Laskar's and Lieske's expressions part by under 0.07" within five centuries of J2000.
    for (int i = -50; i <= 50; ++i) {
        double jd = 2451545.0 + i * 365.25 * 10;
        EXPECT_NEAR(MeanObliquity(jd) / ArcSecond, eraObl80(jd, 0) / 4.848136811095359935899141e-6, 0.08)
            << jd;
    }
}

TEST(Obliquity, UpdateIsCachedOnExactDay) {
    UpdateObliquity(2460000.5L);
    Obliquity.Eps = 42; // sentinel: survives only if the second call does nothing
    UpdateObliquity(2460000.5L);
    EXPECT_EQ(Obliquity.Eps, 42);
    UpdateObliquity(2460000.25L);
    ExpectStateFor(2460000.25L);
}

// Which day the shared state holds after each operation: every rotation between ecliptic and
// equator elsewhere depends on it.
TEST(Obliquity, StateAfterEachOperation) {
    struct Case {
        std::string Name;
        std::function<void()> Run;
        Extended Expected;
    };
    const Extended Previous = 2400000.5L;
    TVector r;
    TSpherical s;
    const std::vector<Case> cases = {
        {"UpdateObliquity", [] { UpdateObliquity(2460000.5L); }, 2460000.5L},
        {"Precess to J2000", [&] { Precess(Sample, PrecessToJ2000, 2460000.5L, r, s); }, J2000},
        {"Precess from J2000", [&] { Precess(Sample, PrecessFromJ2000, 2460000.5L, r, s); }, 2460000.5L},
        {"Precess, other direction value", [&] { Precess(Sample, 7, 2430000.5L, r, s); }, 2430000.5L},
        {"Precess at J2000 leaves it alone", [&] { Precess(Sample, PrecessFromJ2000, J2000, r, s); },
         Previous},
        {"PrecessVector from J2000", [&] { PrecessVector(Sample, PrecessFromJ2000, 1000000.5L, r, s); },
         1000000.5L},
        {"PrecessBetween", [&] { PrecessBetween(Sample, 2440000.5L, 2460000.5L, r, s); }, 2460000.5L},
        {"PrecessBetween to J2000", [&] { PrecessBetween(Sample, 2440000.5L, J2000, r, s); }, J2000},
        {"PrecessBetween J2000 to J2000", [&] { PrecessBetween(Sample, J2000, J2000, r, s); }, J2000},
        {"Nutate",
         [&] {
             r = Sample;
             Nutate(r, 2470000.5L);
         },
         2470000.5L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UpdateObliquity(Previous);
        c.Run();
        ExpectStateFor(c.Expected);
    }
}

TEST(Obliquity, RotationsUseWhateverTheStateHolds) {
    TVector r;
    TSpherical s;
    Precess(Sample, PrecessToJ2000, 2200000.5L, r, s);
    // The ecliptic's y axis seen from the J2000 equator, not from the equator of 2200000.5.
    TVector y = EclipticToEquatorial({0, 1, 0});
    EXPECT_NEAR(y.Z, std::sin(84381.448L * ArcSecond), 1e-18L);
    TVector back = EquatorialToEcliptic(EclipticToEquatorial(Sample));
    EXPECT_LT(RelativeError(back, Sample), 1e-18L);

    UpdateObliquity(J2000);
    // Summer solstice point: RA 90, Dec = obliquity lies on the ecliptic at longitude 90.
    TSpherical ecl = EquatorialSphToEcliptic({HalfPi, Obliquity.Eps, 2.5L});
    EXPECT_NEAR(ecl.Lon, HalfPi, 1e-17L);
    EXPECT_NEAR(ecl.Lat, 0, 1e-17L);
    EXPECT_NEAR(ecl.Dist, 2.5L, 1e-17L);
    // The equator's north pole sits at ecliptic longitude 90, latitude 90 - obliquity.
    ecl = EquatorialSphToEcliptic({1.0L, HalfPi, 1});
    EXPECT_NEAR(ecl.Lon, HalfPi, 1e-15L);
    EXPECT_NEAR(ecl.Lat, HalfPi - Obliquity.Eps, 1e-17L);
}

TEST(Precess, J2000IsIdentityInBothDirections) {
    for (int direction : {PrecessToJ2000, PrecessFromJ2000}) {
        TVector out{9, 9, 9};
        TSpherical s;
        PrecessVector(Sample, direction, J2000, out, s);
        EXPECT_EQ(out.X, Sample.X);
        EXPECT_EQ(out.Y, Sample.Y);
        EXPECT_EQ(out.Z, Sample.Z);
        EXPECT_NEAR(s.Dist, VecLength(Sample), 1e-18L);
        EXPECT_NEAR(s.Lon, std::atan2(Sample.Y, Sample.X), 1e-18L);
        EXPECT_NEAR(s.Lat, std::asin(Sample.Z / VecLength(Sample)), 1e-17L);
    }
    TVector same = Sample;
    TSpherical s;
    PrecessBetween(same, 2455000.5L, 2455000.5L, same, s);
    EXPECT_LT(RelativeError(same, Sample), 1e-18L);
}

TEST(Precess, ZeroVectorHasFiniteSphericalForm) {
    TVector out;
    TSpherical s;
    Precess({0, 0, 0}, PrecessToJ2000, 2460000.5L, out, s);
    EXPECT_EQ(s.Dist, 0);
    EXPECT_EQ(s.Lat, 0);
    EXPECT_EQ(s.Lon, 0);
}

TEST(Precess, RoundTripAndAliasing) {
    for (Extended jd : {0.0L, 990924.5L, 2415020.0L, 2460000.5L, 3912515.5L, 4000000.0L}) {
        SCOPED_TRACE(static_cast<double>(jd));
        TVector v = Sample;
        TSpherical s;
        PrecessVector(v, PrecessToJ2000, jd, v, s); // output over input
        EXPECT_GT(AngleBetween(v, Sample), 1e-6L);
        PrecessVector(v, PrecessFromJ2000, jd, v, s);
        EXPECT_LT(RelativeError(v, Sample), 1e-17L);
        // Spherical form belongs to the result.
        EXPECT_LT(RelativeError(SphericalToRect(s), v), 1e-17L);
    }
    // Between two dates equals going through J2000 by hand.
    TVector a, b, c;
    TSpherical s;
    PrecessBetween(Sample, 2400000.5L, 2500000.5L, a, s);
    Precess(Sample, PrecessToJ2000, 2400000.5L, b, s);
    Precess(b, PrecessFromJ2000, 2500000.5L, c, s);
    EXPECT_LT(RelativeError(a, c), 1e-18L);
}

// ERFA's IAU 2006 precession is an independent model: Laskar's expansions agree with it to under
// 0.1" within two centuries (the J2000 obliquities alone differ by 0.04") and to a few
// arc-seconds over the program's six thousand years. A sign or direction fault shows as tens of arc-minutes.
TEST(Precess, AgreesWithIau2006Matrix) {
    struct Case {
        double JD;
        double ToleranceArcSec;
    };
    for (Case c : {Case{2378496.5, 0.1}, Case{2415020.0, 0.1}, Case{2460000.5, 0.1}, Case{2524594.5, 0.1},
                   Case{990924.5, 5.0}, Case{1721423.5, 1.0}, Case{3182000.5, 1.0}, Case{3912515.5, 5.0}}) {
        SCOPED_TRACE(c.JD);
        double rb[3][3], rp[3][3], rbp[3][3];
        eraBp06(c.JD, 0, rb, rp, rbp); // rp: precession alone, without the frame bias
        for (int col = 0; col < 3; ++col) {
            TVector unit;
            (col == 0 ? unit.X : col == 1 ? unit.Y : unit.Z) = 1;
            TVector ofDate, back;
            TSpherical s;
            Precess(unit, PrecessFromJ2000, c.JD, ofDate, s);
            TVector erfa{rp[0][col], rp[1][col], rp[2][col]};
            EXPECT_LT(AngleBetween(ofDate, erfa) / ArcSecond, c.ToleranceArcSec);
            Precess(erfa, PrecessToJ2000, c.JD, back, s);
            EXPECT_LT(AngleBetween(back, unit) / ArcSecond, c.ToleranceArcSec);
        }
    }
}

TEST(Nutation, J2000AndPublishedCheckValues) {
    ComputeNutation(J2000);
    EXPECT_NEAR(Nutation.NutL / ArcSecond, -13.923L, 0.0005L);
    EXPECT_NEAR(Nutation.NutO / ArcSecond, -5.774L, 0.0005L);

    struct Check {
        Extended JD, DPsi, DEps; // arc-seconds
    };
    const Check checks[] = {
        {2451545.0L, -13.923385170L, -5.773808264L},  {2451544.5L, -13.923179359L, -5.763996505L},
        {2415020.0L, 17.339403853L, -2.295139118L},   {2433282.5L, -3.305539023L, 8.316122939L},
        {2444239.5L, -7.845821514L, -8.791977463L},   {2446895.5L, -3.787824354L, 9.442465382L},
        {2448908.5L, 15.907866912L, -0.307967429L},   {2455197.5L, 16.441479244L, 2.819778816L},
        {2460000.5L, -9.274907465L, 7.736184491L},    {2469807.5L, 15.166744198L, -5.331858028L},
        {2488069.5L, 3.284570111L, 8.557380626L},     {2305447.5L, 15.093834424L, 4.206115721L},
        {2159358.5L, -14.417077935L, -4.752798225L},  {1721423.5L, 17.640310562L, -0.704509776L},
        {1356000.5L, 0.409453912L, -9.746928401L},    {625000.5L, -2.103594430L, 8.928650032L},
        {2816787.5L, 12.902151597L, -7.130951129L},   {3182000.5L, 8.479588790L, 7.208741554L},
        {2432403.316L, -13.285875595L, 4.879578512L}, {2454775.9449L, 10.891337210L, 6.412325922L},
    };
    for (const Check& c : checks) {
        ComputeNutation(c.JD);
        EXPECT_NEAR(Nutation.NutL / ArcSecond, c.DPsi, 1e-6L) << static_cast<double>(c.JD);
        EXPECT_NEAR(Nutation.NutO / ArcSecond, c.DEps, 1e-6L) << static_cast<double>(c.JD);
    }
}

// The same series and fundamental arguments as ERFA's NUT80: the sweep over the whole range of
// Julian Days agrees to double rounding (about 3e-11"), far inside a micro-arc-second.
TEST(Nutation, AgreesWithErfaNut80OverTheWholeRange) {
    for (int i = 0; i <= 400; ++i) {
        double jd = i * 10000.0 + 0.37 * i;
        double dpsi, deps;
        eraNut80(jd, 0, &dpsi, &deps);
        ComputeNutation(jd);
        EXPECT_NEAR(Nutation.NutL / ArcSecond, dpsi / 4.848136811095359935899141e-6, 1e-6) << jd;
        EXPECT_NEAR(Nutation.NutO / ArcSecond, deps / 4.848136811095359935899141e-6, 1e-6) << jd;
    }
}

TEST(Nutation, ComputesOncePerExactDay) {
    ComputeNutation(2460000.5L);
    const Extended nutL = Nutation.NutL;
    Nutation.NutL = 42; // sentinel
    ComputeNutation(2460000.5L);
    EXPECT_EQ(Nutation.NutL, 42);
    ComputeNutation(2460000.5L + 1e-9L);
    EXPECT_NEAR(Nutation.NutL, nutL, 1e-15L);
}

TEST(Nutation, SinCosMultiplesFillsTheRow) {
    const Extended a = 2.3456789L;
    SinCosMultiples(3, a, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(Nutation.SinTable[3][i], std::sin((i + 1) * a), 1e-17L) << i;
        EXPECT_NEAR(Nutation.CosTable[3][i], std::cos((i + 1) * a), 1e-17L) << i;
    }
}

// Nutate must be the rotation R1(-(eps + deps)) R3(-dpsi) R1(eps) that ERFA builds.
TEST(Nutation, NutateMatchesErfaNutationMatrix) {
    for (double jd : {2451545.0, 2305447.5, 2460000.5, 3182000.5}) {
        SCOPED_TRACE(jd);
        ComputeNutation(jd);
        double rn[3][3];
        eraNumat(static_cast<double>(MeanObliquity(jd)), static_cast<double>(Nutation.NutL),
                 static_cast<double>(Nutation.NutO), rn);
        TVector v = Sample;
        Nutate(v, jd);
        TVector expected{rn[0][0] * Sample.X + rn[0][1] * Sample.Y + rn[0][2] * Sample.Z,
                         rn[1][0] * Sample.X + rn[1][1] * Sample.Y + rn[1][2] * Sample.Z,
                         rn[2][0] * Sample.X + rn[2][1] * Sample.Y + rn[2][2] * Sample.Z};
        EXPECT_LT(RelativeError(v, expected), 1e-15L);
        EXPECT_GT(AngleBetween(v, Sample), 1e-5L); // it did rotate (~20")
    }
}

// The one rotation that brings minor bodies (J2000.0 ecliptic elements) to the frame of the
// planets, against ERFA's IAU 2006 ecliptic matrices: ecliptic of date times the transpose of the
// J2000.0 one (the frame bias cancels).
TEST(EclipticFrame, J2000ToDateAgreesWithIau2006) {
    auto ecm = [](double JD) {
        std::array<std::array<double, 3>, 3> m;
        double r[3][3];
        eraEcm06(JD, 0, r);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[size_t(i)][size_t(j)] = r[i][j];
        return m;
    };
    const auto atJ2000 = ecm(2451545.0);
    struct Case {
        double JD;
        double ToleranceArcSec;
    };
    for (Case c : {Case{2415020.5, 0.1}, Case{2460000.5, 0.1}, Case{2488069.5, 0.1}, Case{1721423.5, 1.0},
                   Case{990924.5, 5.0}, Case{3912515.5, 5.0}}) {
        SCOPED_TRACE(c.JD);
        const TMatrix m = EclipticJ2000ToDate(c.JD);
        const auto ofDate = ecm(c.JD);
        for (int col = 0; col < 3; ++col) {
            TVector unit;
            (col == 0 ? unit.X : col == 1 ? unit.Y : unit.Z) = 1;
            // Column col of ofDate * atJ2000^T.
            double e[3];
            for (int i = 0; i < 3; ++i) {
                e[i] = 0;
                for (int k = 0; k < 3; ++k)
                    e[i] += ofDate[size_t(i)][size_t(k)] * atJ2000[size_t(col)][size_t(k)];
            }
            EXPECT_LT(AngleBetween(MatTransform(unit, m), TVector{e[0], e[1], e[2]}) / ArcSecond,
                      c.ToleranceArcSec);
        }
    }
    // About 1.4 degrees a century: the size of the fault when the frames are mixed up.
    const TVector x = MatTransform(TVector{1, 0, 0}, EclipticJ2000ToDate(2488069.5));
    EXPECT_NEAR(std::atan2(x.Y, x.X) * RadFactor, 1.397, 0.01);
    // Pure: the shared obliquity state stays where it was.
    UpdateObliquity(2400000.5L);
    EclipticJ2000ToDate(2470000.5L);
    ExpectStateFor(2400000.5L);
    const TMatrix identity = EclipticJ2000ToDate(2451545.0L);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(identity[size_t(i)][size_t(j)], i == j ? 1 : 0);
}
