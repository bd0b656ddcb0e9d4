#include "Obliquity.h"
#include "moon404.h"
#include "nutate404.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr Extended KmPerAU = 149597870.66L;

// Arc-second difference folded into (-648000, 648000].
Extended ArcsecDiff(Extended A, Extended B) {
    Extended d = std::fmod(A - B, 1296000.0L);
    if (d > 648000) d -= 1296000;
    if (d <= -648000) d += 1296000;
    return d;
}

// Angle between two vectors, arc-seconds.
double SeparationArcsec(const double A[3], const double B[3]) {
    double a[3] = {A[0], A[1], A[2]}, b[3] = {B[0], B[1], B[2]};
    return eraSepp(a, b) * 206264.80624709636;
}

// Published step-8 output of the theory (mean ecliptic and equinox of date, before any
// frame change), 2000 BC .. AD 6000.
struct TReferencePoint {
    Extended JD, LonArcsec, LatArcsec, DistKm;
};
constexpr TReferencePoint ReferencePoints[] = {
    {990924.5L, 375622.940882361L, 9619.057240872L, 360372.824306210L},
    {1721423.5L, 472793.512979504L, -12844.991481592L, 361007.169449373L},
    {2299160.5L, 235156.078761427L, 8590.843938194L, 364212.852182406L},
    {2415020.0L, 955054.265356266L, 1661.930962238L, 370492.103729119L},
    {2448724.5L, 479385.884461002L, -11625.623242182L, 368405.665285851L},
    {2451545.0L, 803948.137602986L, 18615.379022419L, 402446.812090122L},
    {2460000.5L, 139103.854732602L, 891.866394711L, 381928.011680996L},
    {2816787.5L, 1129605.467190006L, 18299.890239005L, 402280.694493833L},
    {3400000.5L, 164690.090163149L, 17560.252610939L, 400883.206086446L},
    {3912515.5L, 952919.016257524L, 17828.555444763L, 405838.382948246L},
};

TEST(Moon, ReproducesPublishedPolarPositions) {
    for (const TReferencePoint& p : ReferencePoints) {
        SCOPED_TRACE(testing::Message() << "JD " << (double)p.JD);
        TMoonPolar m = MoonPolarOfDate(p.JD);
        EXPECT_NEAR((double)ArcsecDiff(m.LonArcsec, p.LonArcsec), 0.0, 1e-4);
        EXPECT_NEAR((double)m.LatArcsec, (double)p.LatArcsec, 1e-4);
        EXPECT_NEAR((double)m.DistKm, (double)p.DistKm, 1e-5);
    }
}

// Without precession or nutation the ecliptic result must give back the theory's own
// longitude, latitude and distance: checks the conversion to the equator and back.
TEST(Moon, MeanEclipticOfDateMatchesPolarResult) {
    for (Extended jd : {990924.5L, 2448724.5L, 2451545.0L, 3912515.5L}) {
        SCOPED_TRACE(testing::Message() << "JD " << (double)jd);
        TMoonPolar p = MoonPolarOfDate(jd);
        TVector rect;
        TSpherical sph;
        MoonPosition(jd, false, false, false, rect, sph);
        EXPECT_NEAR((double)ArcsecDiff(sph.Lon / ArcSecond, p.LonArcsec), 0.0, 1e-6);
        EXPECT_NEAR((double)(sph.Lat / ArcSecond), (double)p.LatArcsec, 1e-6);
        EXPECT_NEAR((double)(sph.Dist * KmPerAU), (double)p.DistKm, 1e-6);
        EXPECT_NEAR((double)(MoonState.Parallax), std::asin(6378.14 / (double)p.DistKm), 1e-15);

        // Kept on the equator, the same vector rotated by the obliquity of the date.
        TVector eq;
        MoonPosition(jd, false, false, true, eq, sph);
        UpdateObliquity(jd);
        TVector back = EquatorialToEcliptic(eq);
        EXPECT_NEAR((double)back.X, (double)rect.X, 1e-16);
        EXPECT_NEAR((double)back.Y, (double)rect.Y, 1e-16);
        EXPECT_NEAR((double)back.Z, (double)rect.Z, 1e-16);
        EXPECT_NEAR((double)(sph.Lat), std::asin((double)(eq.Z / VecLength(eq))), 1e-15);
    }
}

TEST(Moon, DistanceAtJ2000) {
    TVector rect;
    TSpherical sph;
    MoonEclipticOfDate(2451545.0L, rect, sph);
    EXPECT_GT(sph.Dist, 0.00238L);
    EXPECT_LT(sph.Dist, 0.00272L);
    EXPECT_NEAR((double)sph.Dist, 402446.812090122 / 149597870.66, 1e-12); // nutation keeps length
}

// Latitude and distance stay within the Moon's physical range, over a full nodal cycle at
// daily steps and over the whole date range of the program.
TEST(Moon, StaysWithinPhysicalBoundsOnSweeps) {
    auto check = [](Extended jd) {
        TVector rect;
        TSpherical sph;
        MoonEclipticOfDate(jd, rect, sph);
        Extended latDeg = std::fabs(sph.Lat) * RadFactor;
        Extended km = sph.Dist * KmPerAU;
        if (latDeg > 5.35L || km < 356000 || km > 407000)
            ADD_FAILURE() << "JD " << (double)jd << ": latitude " << (double)latDeg << " deg, distance "
                          << (double)km << " km";
        return latDeg;
    };
    Extended maxLat = 0;
    for (Extended jd = 2451545.0L; jd < 2451545.0L + 18.7L * 365.25L; jd += 1.0L)
        maxLat = std::max(maxLat, check(jd));
    EXPECT_GT(maxLat, 5.0L); // the sweep reached the largest latitudes
    for (Extended jd = 990924.5L; jd <= 3912515.5L; jd += 397.3L)
        check(jd);
}

// Nothing from an earlier call may leak into the next: the same JD gives bit-identical results
// whatever was computed in between.
TEST(Moon, SameDateGivesIdenticalResults) {
    const Extended jd = 2448724.5L;
    TVector r1, r2, other;
    TSpherical s1, s2, otherSph;
    MoonEclipticOfDate(jd, r1, s1);
    TMoonPolar p1 = MoonPolarOfDate(jd);
    for (Extended between : {990924.5L, 3912515.5L, 2451545.0L}) {
        MoonPosition(between, true, true, true, other, otherSph);
        MoonPosition(between, false, false, false, other, otherSph);
        MoonEclipticOfDate(jd, r2, s2);
        EXPECT_EQ(r1.X, r2.X);
        EXPECT_EQ(r1.Y, r2.Y);
        EXPECT_EQ(r1.Z, r2.Z);
        EXPECT_EQ(s1.Lon, s2.Lon);
        EXPECT_EQ(s1.Lat, s2.Lat);
        EXPECT_EQ(s1.Dist, s2.Dist);
        MoonPosition(between, false, true, false, other, otherSph);
        TMoonPolar p2 = MoonPolarOfDate(jd);
        EXPECT_EQ(p1.LonArcsec, p2.LonArcsec);
        EXPECT_EQ(p1.LatArcsec, p2.LatArcsec);
        EXPECT_EQ(p1.DistKm, p2.DistKm);
    }
}

// Callers rotate between equator and ecliptic after the Moon with whatever obliquity is left.
TEST(Moon, LeavesObliquityStateAtTheExpectedDate) {
    const Extended jd = 2460000.5L;
    struct Case {
        bool Nutation, ToJ2000, KeepEquatorial;
        Extended Expected;
    };
    for (const Case& c : {Case{true, false, false, jd}, Case{true, true, true, jd},
                          Case{true, true, false, jd}, Case{false, true, true, 2451545.0L},
                          Case{false, true, false, 2451545.0L}, Case{false, false, false, jd}}) {
        UpdateObliquity(2400000.5L);
        TVector rect;
        TSpherical sph;
        MoonPosition(jd, c.Nutation, c.ToJ2000, c.KeepEquatorial, rect, sph);
        EXPECT_EQ(Obliquity.JD, c.Expected) << c.Nutation << c.ToJ2000 << c.KeepEquatorial;
        EXPECT_EQ(Obliquity.Eps, MeanObliquity(c.Expected));
    }
    TVector rect;
    TSpherical sph;
    UpdateObliquity(2400000.5L);
    MoonEclipticOfDate(jd, rect, sph);
    EXPECT_EQ(Obliquity.JD, jd);
}

// The nutation of the equator, applied before the turn to the ecliptic, shifts the longitude by
// the nutation in longitude; the latitude moves by at most about the nutation in obliquity.
TEST(Moon, EclipticOfDateCarriesNutation) {
    for (Extended jd : {2415020.0L, 2451545.0L, 2460000.5L}) {
        SCOPED_TRACE(testing::Message() << "JD " << (double)jd);
        TVector mean, nut;
        TSpherical ms, ns;
        MoonPosition(jd, false, false, false, mean, ms);
        MoonEclipticOfDate(jd, nut, ns);
        ComputeNutation(jd);
        Extended dLon = NormalizeRadians(ns.Lon - ms.Lon) / ArcSecond;
        EXPECT_NEAR((double)dLon, (double)(Nutation.NutL / ArcSecond), 1.5);
        EXPECT_LT(std::fabs((double)((ns.Lat - ms.Lat) / ArcSecond)), 10.0);
    }
}

// Independent check against ERFA's Moon (a truncated ELP2000-82, GCRS): in the mean ecliptic of
// date (ERFA's IAU 2006 ecliptic) and, through the project's precession, on the J2000.0 equator.
// The theories differ by up to about 5 arc-seconds and 4 km over 1900..2100.
TEST(Moon, AgreesWithErfaMoon98) {
    for (double jd : {2415020.5, 2433282.5, 2444239.5, 2448724.5, 2451545.0, 2455197.5, 2460000.5, 2466154.5,
                      2473459.5, 2488069.5}) {
        SCOPED_TRACE(testing::Message() << "JD " << jd);
        double pv[2][3];
        eraMoon98(jd, 0.0, pv);
        double rm[3][3], ecl[3];
        eraEcm06(jd, 0.0, rm);
        eraRxp(rm, pv[0], ecl);

        TMoonPolar p = MoonPolarOfDate(jd);
        double lon = (double)(p.LonArcsec * ArcSecond), lat = (double)(p.LatArcsec * ArcSecond);
        double dist = (double)(p.DistKm / KmPerAU);
        double ours[3] = {dist * std::cos(lat) * std::cos(lon), dist * std::cos(lat) * std::sin(lon),
                          dist * std::sin(lat)};
        EXPECT_LT(SeparationArcsec(ours, ecl), 10.0);
        EXPECT_NEAR((double)p.DistKm, eraPm(pv[0]) * (double)KmPerAU, 8.0);

        TVector rect;
        TSpherical sph;
        MoonPosition(jd, false, true, true, rect, sph);
        double j2000[3] = {(double)rect.X, (double)rect.Y, (double)rect.Z};
        EXPECT_LT(SeparationArcsec(j2000, pv[0]), 10.0);
        // Same theory on both paths: only the two precession models differ here.
        double ourEcl[3];
        eraRxp(rm, j2000, ourEcl);
        EXPECT_LT(SeparationArcsec(ourEcl, ours), 0.2);
    }
}

} // namespace
