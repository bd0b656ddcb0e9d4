#include "Obliquity.h"
#include "SSClasses.h"
#include "moon404.h"
#include "plt404.h"
#include "precess404.h"
#include "satellites.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

Extended RelativeDifference(TVector A, TVector B) {
    return VecLength(VecSub(A, B)) / VecLength(B);
}

TOrbitalElements OneDegreePerDay() {
    TOrbitalElements e;
    e.Epoch = 2451545, e.Incl = 12, e.Node = 40, e.Peri = 100, e.A = 0.9L, e.N = 1, e.Ecc = 0.2L, e.L = 30;
    return e;
}

} // namespace

TEST(CompactStorage, RoundTripsEveryExtendedValueExactly) {
    for (Extended v : {0.0L, -0.0L, 1.0L / 3, -2451545.123456789012345L, 1e-4940L /* subnormal */, 1e4931L,
                       std::numeric_limits<Extended>::infinity()}) {
        const TCompactExtended c = v;
        EXPECT_EQ(Extended(c), v);
        EXPECT_EQ(std::signbit(Extended(c)), std::signbit(v));
    }
    EXPECT_TRUE(std::isnan(Extended(TCompactExtended(std::numeric_limits<Extended>::quiet_NaN()))));
    // An all-objects body: object plus its list slot and the allocator's 16 bytes stay below 200.
    EXPECT_LE(sizeof(TOEObject) + sizeof(void*) + 16, 200u);
}

TEST(Bodies, OrbitCacheSpansOnePeriodAfterTheInstant) {
    TAsteroid body("Test", OneDegreePerDay(), 0x123456);
    const Extended jd = 2460000.5L;
    body.Update(jd);
    const TMatrix frame = EclipticJ2000ToDate(jd);
    // Step 360/359 days, accumulated: point k at JD + k * Step; 360 lies 360 * 360/359 days on.
    const Extended step = (360.0L / 1) / 359;
    Extended t = jd;
    for (int k = 1; k <= 360; ++k) {
        t += step;
        // All points in the frame of the instant (the elements' J2000.0 ecliptic turned to the date),
        // doubles solved in doubles: a few units of their last place.
        EXPECT_LT(RelativeDifference(body.GetOrbitPoint(k),
                                     MatTransform(ElementsToPosition(body.Elements, t), frame)),
                  5e-15L)
            << k;
    }
    EXPECT_NEAR(t - jd, 360.0L * 360 / 359, 1e-9L);
    // Equal but for the rounding of 359 accumulated steps of the date (2e-13 days each).
    EXPECT_LT(RelativeDifference(body.GetOrbitPoint(360), body.GetOrbitPoint(1)), 1e-11L);
    EXPECT_LT(RelativeDifference(body.Position, MatTransform(ElementsToPosition(body.Elements, jd), frame)),
              1e-15L);
    EXPECT_THROW(body.GetOrbitPoint(0), std::out_of_range);
    EXPECT_THROW(body.GetOrbitPoint(361), std::out_of_range);
}

TEST(Bodies, NewMinorBodyIsVisibleNumberedElevenAndAtTheOrigin) {
    TAsteroid body("Vesta", OneDegreePerDay(), 7);
    EXPECT_TRUE(body.Visible);
    EXPECT_EQ(body.BodyNumber, MinorBodyNumber);
    EXPECT_EQ(body.Color, 7u);
    const TVector p = body.Position;
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.Z, 0);
    EXPECT_EQ(body.SphericalPos().Dist, 0);
    EXPECT_EQ(body.SphericalPos().Lat, 0);
}

TEST(Planets, ConstructorTakesNameDataAndMeanElementsOfJ2000) {
    TPlanet mars(3, 0xFF);
    EXPECT_EQ(mars.Name, "Mars");
    EXPECT_EQ(mars.BodyNumber, 3);
    EXPECT_EQ(mars.Mass, BodyMasses[3]);
    EXPECT_EQ(mars.Diameter, BodyDiameters[3]);
    const TOrbitalElements e = PlanetMeanElements(3, 0, 2451545.0L);
    EXPECT_EQ(mars.SemiAxis, e.A);
    EXPECT_EQ(mars.Period, 360 / e.N);
    EXPECT_EQ(Extended(mars.Elements.Peri), e.Peri);
    EXPECT_EQ(mars.Satellites.Count(), 0);
    EXPECT_THROW(TPlanet(9, 0), std::out_of_range);
    EXPECT_THROW(TPlanet(-1, 0), std::out_of_range);
}

TEST(Planets, PlutoStaysOnItsEllipseTheOthersStandWhereTheTheoryPutsThem) {
    const Extended jd = 2460400.5L;
    for (int32_t body = 0; body < PlanetCount; ++body) {
        TPlanet planet(body, 0);
        planet.Update(jd);
        const TOrbitalElements e = planet.Elements;
        EXPECT_EQ(e.Epoch, body == 8 ? 2447920.5L : jd) << body;
        EXPECT_EQ(planet.Period, 360 / e.N) << body;
        EXPECT_EQ(planet.SemiAxis, e.A) << body;
        const Extended offEllipse = RelativeDifference(planet.Position, ElementsToPosition(e, jd));
        if (body == 8) {
            EXPECT_LT(offEllipse, 1e-15L);
        } else {
            TVector rect;
            TSpherical sph;
            PlanetEclipticOfDate(body, jd, rect, sph);
            EXPECT_EQ(RelativeDifference(planet.Position, rect), 0) << body;
            EXPECT_GT(offEllipse, 1e-7L) << body; // mean elements are not the theory
            EXPECT_LT(offEllipse, 0.05L) << body;
        }
    }
}

TEST(Planets, FindSatelliteAndSatelliteColours) {
    TPlanet earth(0, 0);
    auto* moon = earth.Satellites.Add(std::make_unique<TEarthMoon>(0x10, &earth));
    EXPECT_EQ(earth.FindSatellite(MoonBodyNumber), moon);
    EXPECT_EQ(earth.FindSatellite(140), nullptr);

    TPlanet jupiter(4, 0);
    auto* first = jupiter.Satellites.Add(std::make_unique<TJupiterMoon>(141, 1, &jupiter));
    auto* second = jupiter.Satellites.Add(std::make_unique<TJupiterMoon>(141, 2, &jupiter));
    EXPECT_EQ(jupiter.FindSatellite(141), second); // the last of equal numbers
    EXPECT_NE(first, second);
    jupiter.SetSatellitesColor(0xABCDEF);
    EXPECT_EQ(first->Color, 0xABCDEFu);
    EXPECT_EQ(second->Color, 0xABCDEFu);
}

TEST(Satellites, FixedDataComeFromTheTables) {
    TPlanet saturn(5, 0);
    TSaturnMoon titan(164, 3, &saturn);
    EXPECT_EQ(titan.Name, "Titan");
    EXPECT_EQ(titan.Designation, "S VI");
    EXPECT_EQ(titan.BodyNumber, 164);
    EXPECT_EQ(titan.Parent, &saturn);
    EXPECT_NEAR(static_cast<double>(titan.Mass), 1.352792e23, 1e9);
    EXPECT_EQ(titan.Period, 15.95L);
    EXPECT_EQ(titan.Diameter, 5150);
    EXPECT_EQ(titan.SemiAxis, 1221830);
    EXPECT_EQ(titan.Inclination, 0.33L);

    TPlanet uranus(6, 0);
    TUranusMoon oberon(174, 0, &uranus);
    EXPECT_EQ(oberon.Name, "Oberon");
    EXPECT_EQ(oberon.Designation, "U IV");

    TPlanet jupiter(4, 0);
    EXPECT_THROW(TJupiterMoon(144, 0, &jupiter), std::out_of_range);
    EXPECT_THROW(TSaturnMoon(140, 0, &saturn), std::out_of_range);
    EXPECT_THROW(TUranusMoon(175, 0, &uranus), std::out_of_range);

    TPlanet earth(0, 0);
    TEarthMoon moon(0, &earth);
    EXPECT_EQ(moon.Name, "Moon");
    EXPECT_EQ(moon.BodyNumber, MoonBodyNumber);
    EXPECT_EQ(moon.Designation, "");
    EXPECT_EQ(moon.Period, 27.3L);
    EXPECT_EQ(moon.SemiAxis, 384400);
}

TEST(Satellites, MoonTakesTheLunarTheoryAndItsMeanElements) {
    TPlanet earth(0, 0);
    TEarthMoon moon(0, &earth);
    for (Extended jd : {2451545.0L, 2299160.5L}) {
        moon.Update(jd);
        TVector rect, point;
        TSpherical sph;
        MoonEclipticOfDate(jd, rect, sph);
        EXPECT_EQ(RelativeDifference(moon.Position, rect), 0);
        MoonEclipticOfDate(jd + 27.3L / 359, point, sph);
        EXPECT_LT(RelativeDifference(moon.GetOrbitPoint(1), point), 1e-15L);
        EXPECT_NEAR(static_cast<double>(moon.SemiAxis), 384466.5259, 1e-4);
        EXPECT_NEAR(static_cast<double>(moon.Inclination), 5.145396, 1e-12);
        EXPECT_EQ(moon.Eccentricity, 0.0549L);
        EXPECT_GE(moon.NodeLongitude, 0);
        EXPECT_LT(moon.NodeLongitude, 360);
        EXPECT_NEAR(static_cast<double>(moon.PlanetDistance()), 0.00257, 0.00016);
    }
}

TEST(Satellites, TheoryVectorsAreTurnedToTheEclipticOfDateThroughTheSharedObliquity) {
    // Each rotation uses the state the step before left: the object must repeat that sequence.
    const Extended jd = 2455000.5L;
    TPlanet jupiter(4, 0);
    TJupiterMoon io(140, 0, &jupiter);
    UpdateObliquity(jd);
    auto expected = [](Extended t) {
        TVector p = EclipticToEquatorial(JupiterSatellitePosition(140, t));
        TSpherical sph;
        PrecessVector(p, -1, t, p, sph);
        return EquatorialToEcliptic(p);
    };
    const TVector position = expected(jd);
    const TVector first = expected(jd + io.Period / 359);
    UpdateObliquity(jd);
    io.Update(jd);
    EXPECT_EQ(RelativeDifference(io.Position, position), 0);
    EXPECT_EQ(RelativeDifference(io.GetOrbitPoint(1), TOrbitPoint(first)), 0); // stored as doubles
    // Planetocentric, near Io's semi-major axis; the orbit closes after one period.
    EXPECT_NEAR(static_cast<double>(io.PlanetDistance() * KmPerAU), 422000, 422000 * 0.03);
    EXPECT_LT(RelativeDifference(io.GetOrbitPoint(360), io.GetOrbitPoint(1)), 0.01L);

    // Each planet's satellites take their own planet's theory.
    TPlanet saturn(5, 0), uranus(6, 0);
    TSaturnMoon titan(164, 0, &saturn);
    TUranusMoon oberon(174, 0, &uranus);
    const struct {
        TSatellite* Satellite;
        TVector (*Theory)(int32_t, Extended);
    } others[] = {{&titan, SaturnSatellitePosition}, {&oberon, UranusSatellitePosition}};
    for (const auto& c : others) {
        UpdateObliquity(jd);
        TVector p = EclipticToEquatorial(c.Theory(c.Satellite->BodyNumber, jd));
        TSpherical sph;
        PrecessVector(p, -1, jd, p, sph);
        const TVector want = EquatorialToEcliptic(p);
        UpdateObliquity(jd);
        c.Satellite->Update(jd);
        EXPECT_EQ(RelativeDifference(c.Satellite->Position, want), 0) << c.Satellite->Name;
    }
}

// A satellite with a tolerance keeps its orbit points while the orbit has moved by less than it,
// and computes them anew beyond it; without one (the default) every Update computes them.
TEST(Satellites, OrbitPointsAreKeptOnlyWithinTheTolerance) {
    const Extended jd = 2455000.5L;
    TPlanet jupiter(4, 0);
    TJupiterMoon io(140, 0, &jupiter);
    io.Update(jd);
    EXPECT_TRUE(io.OrbitCurrent());
    io.Update(jd + 1);
    EXPECT_TRUE(io.OrbitCurrent());
    EXPECT_EQ(io.OrbitError(), 0);

    // A quarter of a pixel of a view 4 AU wide at 4000 pixels: the orbit stays for a few days.
    io.OrbitTolerance = 2.0L / 8000;
    const TOrbitPoints kept = io.OrbitPoints;
    io.Update(jd + 3);
    EXPECT_FALSE(io.OrbitCurrent());
    EXPECT_GT(io.OrbitError(), 0);
    EXPECT_LE(io.OrbitError(), io.OrbitTolerance);
    EXPECT_EQ(RelativeDifference(io.GetOrbitPoint(7), kept[6]), 0);
    // The kept points lie within the error bound of the points of the new instant.
    TJupiterMoon fresh(140, 0, &jupiter);
    fresh.Update(jd + 3);
    for (int k = 1; k <= OrbitPointCount; ++k) {
        Extended nearest = 1;
        for (int j = 1; j <= OrbitPointCount; ++j)
            nearest = std::min(nearest, VecLength(VecSub(fresh.GetOrbitPoint(k), io.GetOrbitPoint(j))));
        // Up to half the distance between two neighbouring points (the dots fall elsewhere
        // along the same path) plus the drift.
        EXPECT_LT(nearest,
                  io.OrbitError() + 0.5L * VecLength(VecSub(io.GetOrbitPoint(2), io.GetOrbitPoint(1))))
            << k;
    }
    // RefreshOrbit brings the points of the instant, as an Update without tolerance would.
    io.RefreshOrbit();
    EXPECT_TRUE(io.OrbitCurrent());
    EXPECT_EQ(RelativeDifference(io.GetOrbitPoint(100), fresh.GetOrbitPoint(100)), 0);

    // A tolerance far below the orbit's drift per period, or an instant many periods away:
    // computed anew.
    io.OrbitTolerance = 1e-12L;
    io.Update(jd + 4);
    EXPECT_TRUE(io.OrbitCurrent());
    io.OrbitTolerance = 1;
    io.Update(jd + 400);
    EXPECT_TRUE(io.OrbitCurrent());
}

// An asteroid whose orbit is not drawn holds no points; updating it again for the same instant
// and elements keeps the points it holds, and new elements give new points.
TEST(Bodies, OrbitPointsOnlyWhileWantedAndOncePerInstant) {
    TAsteroid body("Test", OneDegreePerDay(), 0);
    const Extended jd = 2460000.5L;
    const TMatrix frame = EclipticJ2000ToDate(jd); // minor bodies stand in the ecliptic of the date
    body.UpdatePosition(jd);
    EXPECT_FALSE(body.OrbitPoints.Held());
    EXPECT_LT(RelativeDifference(body.Position, MatTransform(ElementsToPosition(body.Elements, jd), frame)),
              1e-15L);
    body.Update(jd);
    ASSERT_TRUE(body.OrbitPoints.Held());
    EXPECT_TRUE(body.OrbitPoints.HeldFor(jd, body.Elements));
    TOrbitalElements e = body.Elements;
    e.Ecc = 0.5L;
    body.Elements = e;
    EXPECT_FALSE(body.OrbitPoints.HeldFor(jd, body.Elements));
    body.Update(jd);
    EXPECT_LT(RelativeDifference(body.GetOrbitPoint(1),
                                 MatTransform(ElementsToPosition(e, jd + 360.0L / 359), frame)),
              5e-15L);
    body.OrbitPoints[0] = TVector{}; // a write through the store forgets its instant
    EXPECT_FALSE(body.OrbitPoints.HeldFor(jd, body.Elements));
    body.UpdatePosition(jd);
    EXPECT_FALSE(body.OrbitPoints.Held());
}

namespace {

// Osculating elements (Gauss's constant) of a heliocentric position and velocity, AU and AU/day.
TOrbitalElements OsculatingElements(TVector R, TVector V, Extended JD) {
    constexpr Extended k = 0.01720209895L, mu = k * k;
    auto dot = [](TVector a, TVector b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; };
    auto cross = [](TVector a, TVector b) {
        return TVector{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    };
    const TVector h = cross(R, V);
    const Extended r = VecLength(R);
    const TVector ev = VecSub(VecScale(cross(V, h), 1 / mu), VecScale(R, 1 / r));
    const Extended ecc = VecLength(ev);
    const Extended a = 1 / (2 / r - dot(V, V) / mu);
    const Extended node = std::atan2(h.X, -h.Y);
    const TVector n{std::cos(node), std::sin(node), 0};
    const TVector hn = VecScale(h, 1 / VecLength(h));
    const Extended peri = std::atan2(dot(ev, cross(hn, n)), dot(ev, n)); // argument of perihelion
    const TVector eu = VecScale(ev, 1 / ecc);
    const Extended nu = std::atan2(dot(R, cross(hn, eu)), dot(R, eu));
    const Extended E = 2 * std::atan(std::sqrt((1 - ecc) / (1 + ecc)) * std::tan(nu / 2));
    const Extended M = E - ecc * std::sin(E);
    TOrbitalElements e;
    e.Epoch = JD;
    e.Incl = RadToDeg(std::acos(hn.Z));
    e.Node = RadToDeg(node);
    e.Peri = RadToDeg(node + peri);
    e.A = a;
    e.N = RadToDeg(k / (a * std::sqrt(a)));
    e.Ecc = ecc;
    e.L = RadToDeg(node + peri + M);
    return e;
}

// ERFA's IAU 2006 rotation from the ecliptic of JD to the J2000.0 ecliptic.
TVector ToJ2000Ecliptic(TVector P, double JD) {
    double ofDate[3][3], atJ2000[3][3];
    eraEcm06(JD, 0, ofDate);
    eraEcm06(2451545.0, 0, atJ2000);
    double p[3] = {double(P.X), double(P.Y), double(P.Z)};
    double equ[3], r[3];
    eraTrxp(ofDate, p, equ);
    eraRxp(atJ2000, equ, r);
    return {r[0], r[1], r[2]};
}

TVector EarthOfDate(Extended JD) {
    TVector rect;
    TSpherical sph;
    PlanetEclipticOfDate(0, JD, rect, sph);
    return rect;
}

} // namespace

// A body given the Earth's own osculating elements on the J2000.0 ecliptic (as element tables give
// them) stands where the Earth stands at their epoch: the minor body is turned into the planets'
// frame of the date. Mixing the two frames puts it about 0.02 AU off in 1900 and 2100.
TEST(Bodies, MinorBodyMeetsThePlanetsInTheFrameOfTheDate) {
    for (Extended jd : {2415020.5L, 2488069.5L, 2460400.5L}) {
        SCOPED_TRACE(double(jd));
        constexpr Extended dt = 0.01L;
        const TVector r = ToJ2000Ecliptic(EarthOfDate(jd), double(jd));
        const TVector v = VecScale(VecSub(ToJ2000Ecliptic(EarthOfDate(jd + dt), double(jd + dt)),
                                          ToJ2000Ecliptic(EarthOfDate(jd - dt), double(jd - dt))),
                                   1 / (2 * dt));
        TAsteroid body("Earth's twin", OsculatingElements(r, v, jd), 0);
        body.Update(jd);
        const TVector earth = EarthOfDate(jd);
        EXPECT_LT(VecLength(VecSub(body.Position, earth)), 3e-4L);
        // Its orbit passes the Earth as well: point 359 lies one period on, where the ellipse closes.
        EXPECT_LT(VecLength(VecSub(body.GetOrbitPoint(359), earth)), 3e-4L);
    }
}
