// Pluto: Meeus's worked example, the frame of the result, and the hand-over to the Keplerian
// elements at the ends of the series' years.

#include "Plan404.h"
#include "plan404_core.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plan404;

namespace {

constexpr Extended ArcsecPerRad = 206264.80624709636L;

Extended Length(TVector v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

Extended SeparationArcsec(TVector a, TVector b) {
    const TVector c{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    return std::atan2(Length(c), a.X * b.X + a.Y * b.Y + a.Z * b.Z) * ArcsecPerRad;
}

TVector EarthEquatorial(Extended jd) {
    TVector e;
    EXPECT_TRUE(Vsop87aEcliptic(TVsopBody::Earth, jd, e));
    return Vsop87ToEquator(e);
}

} // namespace

// Example 37.a: 1992 October 13.0 TD, l = 232.74071 deg, b = +14.58782 deg, r = 29.711111 au.
TEST(Pluto, ReproducesMeeusExample) {
    Extended l, b, r;
    PlutoMeeusEcliptic(2448908.5L, l, b, r);
    EXPECT_NEAR(static_cast<double>(l), 232.74071, 0.5e-5);
    EXPECT_NEAR(static_cast<double>(b), 14.58782, 0.5e-5);
    EXPECT_NEAR(static_cast<double>(r), 29.711111, 0.5e-6);
}

// The same example carried on to the astrometric place RA 15h31m43.8s, Dec -4d27m29s (J2000):
// Pluto's equatorial vector, light time and the VSOP87 Earth together have to give it.
TEST(Pluto, EquatorialVectorGivesMeeusAstrometricPlace) {
    const Extended jd = 2448908.5L;
    const TVector earth = EarthEquatorial(jd);
    TVector geo{};
    Extended tau = 0;
    for (int i = 0; i < 4; ++i) {
        TPlan404Data d{};
        d.JD = static_cast<double>(jd - tau);
        d.Planet = 9;
        ASSERT_EQ(Plan404(&d), Plan404Ok);
        geo = {d.X - earth.X, d.Y - earth.Y, d.Z - earth.Z};
        tau = 0.0057755183L * Length(geo);
    }
    Extended ra = std::atan2(geo.Y, geo.X) * 12 / 3.14159265358979323846L;
    if (ra < 0) ra += 24;
    const Extended dec = std::asin(geo.Z / Length(geo)) * 180 / 3.14159265358979323846L;
    EXPECT_NEAR(static_cast<double>(ra * 3600), 15 * 3600 + 31 * 60 + 43.8, 0.15); // seconds of time
    EXPECT_NEAR(static_cast<double>(dec * 3600), -(4 * 3600 + 27 * 60 + 29), 2.0); // arc-seconds
}

TEST(Pluto, SeriesHoldsFrom1885To2099AndElementsOutside) {
    struct {
        Extended JD;
        bool Series;
    } cases[] = {
        {PlutoSeriesFirstJD - 0.25L, false}, {PlutoSeriesFirstJD, true}, {PlutoSeriesEndJD - 0.25L, true},
        {PlutoSeriesEndJD, false},           {2451545.0L, true},         {625673.5L, false}, // 3000 BC
    };
    for (const auto& c : cases) {
        const TVector got = PlutoJ2000Equatorial(c.JD);
        const TVector want = c.Series ? PlutoMeeusEquatorial(c.JD) : PlutoKeplerEquatorial(c.JD);
        EXPECT_EQ(got.X, want.X) << static_cast<double>(c.JD);
        EXPECT_EQ(got.Y, want.Y) << static_cast<double>(c.JD);
        EXPECT_EQ(got.Z, want.Z) << static_cast<double>(c.JD);
        TPlan404Data d{};
        d.JD = static_cast<double>(c.JD);
        d.Planet = 9;
        ASSERT_EQ(Plan404(&d), Plan404Ok);
        EXPECT_DOUBLE_EQ(d.X, static_cast<double>(got.X));
        EXPECT_DOUBLE_EQ(d.Z, static_cast<double>(got.Z));
    }
}

// The mean elements are good to arc-minutes over the series' years, and the step between the two
// theories at the ends is of the order of 1.5'.
TEST(Pluto, ElementsFollowTheSeriesToArcMinutes) {
    Extended worst = 0;
    for (Extended jd = PlutoSeriesFirstJD; jd < PlutoSeriesEndJD; jd += 101.7L) {
        const TVector s = PlutoMeeusEquatorial(jd), k = PlutoKeplerEquatorial(jd);
        worst = std::max(worst, SeparationArcsec(s, k));
        EXPECT_LT(std::fabs(Length(s) / Length(k) - 1), 2e-3) << static_cast<double>(jd);
    }
    EXPECT_LT(worst, 300); // 228" at most
    for (Extended edge : {PlutoSeriesFirstJD, PlutoSeriesEndJD}) {
        const Extended step = SeparationArcsec(PlutoMeeusEquatorial(edge), PlutoKeplerEquatorial(edge));
        EXPECT_GT(step, 60) << static_cast<double>(edge); // 79" in 1885, 90" in 2100
        EXPECT_LT(step, 120) << static_cast<double>(edge);
    }
}

TEST(Pluto, ElementsStayOnTheOrbitAtTheEndsOfTheProgramRange) {
    // Perihelion a(1 - e) is about 29.7 au, aphelion about 49.3 au.
    for (Extended jd : {0.0L, 990924.5L, 3912515.5L, 4000000.0L}) {
        const Extended r = Length(PlutoJ2000Equatorial(jd));
        EXPECT_GT(r, 29.0L) << static_cast<double>(jd);
        EXPECT_LT(r, 50.0L) << static_cast<double>(jd);
    }
}
