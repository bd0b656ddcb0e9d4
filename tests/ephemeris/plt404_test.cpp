/*
 * Checks planet positions against each other and against fixed figures. Earth's offset from the
 * Earth–Moon barycentre is tied to the Moon's vector, and the ecliptic-of-date vector at JD
 * 2451545.0 must equal the raw CallPlan404 vector turned about the X axis by the mean obliquity.
 * Each PlanetEclipticOfDate call must leave the shared Obliquity record at the date it was given.
 * Unknown bodies must yield zero vectors, and four bodies must match rounded almanac longitudes
 * and distances.
 */
#include "Obliquity.h"
#include "moon404.h"
#include "plt404.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Plain dot product, used below to get the cosine of the angle between Earth's offset and the
// Moon's vector.
Extended Dot(TVector a, TVector b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
} // namespace

TEST(Plt404, EarthLiesOppositeTheMoonFromTheBarycentre) {
    for (Extended jd : {2451545.0L, 2460000.5L, 2299160.5L}) {
        TVector bary, earth, moon;
        TSpherical sph;
        PlanetPosition(0, jd, false, true, true, bary, sph);
        PlanetPosition(0, jd, true, true, true, earth, sph);
        MoonPosition(jd, true, true, true, moon, sph);
        const TVector shift = VecSub(earth, bary);
        // 149597870.691 km per AU turns the offset length from AU into km.
        const Extended km = VecLength(shift) * 149597870.691L;
        // The offset length must equal EarthMoonMassRatio times the Moon's distance to within a
        // metre.
        EXPECT_NEAR(static_cast<double>(km),
                    static_cast<double>(EarthMoonMassRatio * VecLength(moon) * 149597870.691L), 1e-3);
        EXPECT_GT(km, 4000);
        EXPECT_LT(km, 5000);
        // A cosine of -1 to within 1e-15 means the offset points straight away from the Moon.
        EXPECT_NEAR(static_cast<double>(Dot(shift, moon) / (VecLength(shift) * VecLength(moon))), -1.0,
                    1e-15);
    }
}

TEST(Plt404, AtJ2000TheEclipticVectorIsTheLibraryVectorTurnedByTheObliquity) {
    for (int32_t body = 1; body <= 8; ++body) {
        TVector lib, aux, rect;
        TSpherical sph;
        CallPlan404(body, 2451545.0L, lib, aux);
        PlanetEclipticOfDate(body, 2451545.0L, rect, sph);
        // Both terms use the obliquity of the same date the positions are computed for.
        const Extended c = std::cos(MeanObliquity(2451545.0L)), s = std::sin(MeanObliquity(2451545.0L));
        EXPECT_NEAR(rect.X, lib.X, 1e-15) << body;
        // Y and Z take the usual equator-to-ecliptic rotation about X: Y' = cY + sZ and Z' = -sY +
        // cZ, while X is unchanged.
        EXPECT_NEAR(rect.Y, c * lib.Y + s * lib.Z, 1e-14) << body;
        EXPECT_NEAR(rect.Z, -s * lib.Y + c * lib.Z, 1e-14) << body;
        // A rotation keeps length, so the spherical distance must equal the library vector's
        // length.
        EXPECT_NEAR(sph.Dist, VecLength(lib), 1e-14) << body;
        // Longitude comes back in the half-open range (-Pi, Pi].
        EXPECT_GT(sph.Lon, -Pi);
        EXPECT_LE(sph.Lon, Pi);
    }
}

TEST(Plt404, LeavesTheObliquityAtTheDateComputed) {
    TVector rect;
    TSpherical sph;
    for (Extended jd : {2400000.5L, 2451545.0L, 2500000.25L}) {
        PlanetEclipticOfDate(0, jd, rect, sph);
        // The record follows each call in turn, first to jd and then to jd + 1 from the next call.
        EXPECT_EQ(Obliquity.JD, jd);
        PlanetEclipticOfDate(4, jd + 1, rect, sph);
        EXPECT_EQ(Obliquity.JD, jd + 1);
    }
}

// Body 9 and body -1 both lie outside the handled range, so each output is cleared even though
// rect and aux start nonzero.
TEST(Plt404, UnknownBodyGivesZeroVectors) {
    TVector rect{1, 2, 3}, aux{4, 5, 6};
    CallPlan404(9, 2451545.0L, rect, aux);
    EXPECT_EQ(VecLength(rect), 0);
    EXPECT_EQ(VecLength(aux), 0);
    TSpherical sph;
    PlanetEclipticOfDate(-1, 2451545.0L, rect, sph);
    EXPECT_EQ(VecLength(rect), 0);
    EXPECT_EQ(sph.Dist, 0);
    EXPECT_EQ(sph.Lat, 0);
}

TEST(Plt404, PlanetsSitAtTheirKnownDistancesAndLongitudes) {
    // Heliocentric ecliptic longitudes of date at 2000-01-01 12:00 (rounded almanac figures).
    struct Case {
        int32_t body;
        double lonDeg, distAU;
    } cases[] = {{0, 100.38, 0.9833}, {3, 359.45, 1.3912}, {4, 36.29, 4.9654}, {5, 45.72, 9.1838}};
    for (const auto& c : cases) {
        TVector rect;
        TSpherical sph;
        PlanetEclipticOfDate(c.body, 2451545.0L, rect, sph);
        // Longitudes near 360 degrees, such as 359.45, would otherwise come back near -0.55, so
        // the value is normalised to [0, 2π) before it is converted to degrees.
        double lon = static_cast<double>(RadToDeg(NormalizeRadians2Pi(sph.Lon)));
        EXPECT_NEAR(lon, c.lonDeg, 0.01) << c.body;
        EXPECT_NEAR(static_cast<double>(sph.Dist), c.distAU, 1e-4) << c.body;
    }
}
