// Keplerian positions and velocities, mean elements, poles and apsides.
#include "DatesAndTimes.h"
#include "Elements.h"
#include "Obliquity.h"
#include "precess404.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr Extended J2000 = 2451545.0L;

Extended AngleBetween(const TVector& A, const TVector& B) {
    TVector c{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
    return std::atan2(VecLength(c), A.X * B.X + A.Y * B.Y + A.Z * B.Z);
}

TOrbitalElements Orbit(Extended Incl, Extended Node, Extended Peri, Extended A, Extended Ecc, Extended L) {
    TOrbitalElements e;
    e.Epoch = 2450000.5L;
    e.Incl = Incl;
    e.Node = Node;
    e.Peri = Peri;
    e.A = A;
    e.Ecc = Ecc;
    e.N = 0.9856076686L / (A * std::sqrt(A));
    e.L = L;
    return e;
}

Extended Days(const TCalendarDate& D) {
    return CalendarToJulianDay(D);
}

} // namespace

TEST(Kepler, CircularOrbitAndExactSolution) {
    // e = 0: four Newton steps must leave M untouched.
    for (Extended M : {-7.0L, 0.0L, 1.0L, 3.14159L, 100.0L})
        EXPECT_EQ(SolveKepler(M, 0), M);
    // Planetary eccentricities: four steps from E = M reach the root to rounding.
    for (Extended e : {0.05L, 0.1L, 0.25L}) {
        for (Extended M : {0.1L, 1.0L, 2.5L, 4.0L, 6.0L}) {
            Extended E = SolveKepler(M, e);
            EXPECT_NEAR(E - e * std::sin(E), M, 1e-15L) << e << " " << M;
        }
    }
}

TEST(ElementsToPosition, CircularPlanarOrbitFollowsMeanLongitude) {
    struct Case {
        Extended Node, Peri, A, L, Days;
    };
    for (Case c : {Case{0, 0, 1, 0, 0}, Case{40, 75, 2.5L, 100, 0}, Case{200, 10, 0.4L, 350, 1234.5L},
                   Case{0, 0, 30, 10, -50000}}) {
        TOrbitalElements e = Orbit(0, c.Node, c.Peri, c.A, 0, c.L);
        TVector p = ElementsToPosition(e, e.Epoch + c.Days);
        Extended lon = DegToRad(c.L + e.N * c.Days);
        EXPECT_NEAR(VecLength(p), c.A, 1e-17L * c.A);
        EXPECT_NEAR(p.X, c.A * std::cos(lon), 1e-15L * c.A);
        EXPECT_NEAR(p.Y, c.A * std::sin(lon), 1e-15L * c.A);
        EXPECT_EQ(p.Z, 0);
    }
}

// Geometry of an inclined eccentric orbit: perihelion at distance a(1 - e) in the direction of
// the argument of perihelion, aphelion opposite at a(1 + e).
TEST(ElementsToPosition, ApsidesOfInclinedOrbit) {
    const Extended a = 3, e = 0.6L, i = 30, node = 80;
    // Argument of perihelion 90: perihelion is the orbit's northernmost point.
    TOrbitalElements el = Orbit(i, node, node + 90, a, e, node + 90); // mean anomaly 0 at Epoch
    TVector peri = ElementsToPosition(el, el.Epoch);
    const Extended sO = std::sin(DegToRad(node)), cO = std::cos(DegToRad(node));
    const Extended si = std::sin(DegToRad(i)), ci = std::cos(DegToRad(i));
    const Extended q = a * (1 - e);
    EXPECT_NEAR(peri.X, -q * sO * ci, 1e-15L);
    EXPECT_NEAR(peri.Y, q * cO * ci, 1e-15L);
    EXPECT_NEAR(peri.Z, q * si, 1e-15L);

    TVector aph = ElementsToPosition(el, el.Epoch + 180 / el.N);
    EXPECT_NEAR(VecLength(aph), a * (1 + e), 1e-14L);
    EXPECT_NEAR(aph.Z, -a * (1 + e) * si, 1e-14L);
}

// The textbook route: four Newton steps with fresh sines, the true anomaly by way of tan(E/2),
// r from the true anomaly. The library takes shortcuts (sines carried through the Newton steps,
// the orbit's orientation kept between calls); they must not change the answer, also when calls
// alternate between orbits that differ in a single angle.
TEST(ElementsToPosition, MatchesTheTrueAnomalyRoute) {
    auto textbook = [](const TOrbitalElements& el, Extended jd) {
        const Extended i = DegToRad(el.Incl), node = DegToRad(el.Node), peri = DegToRad(el.Peri);
        const Extended M = DegToRad(el.N) * (jd - el.Epoch) + DegToRad(el.L) - peri;
        Extended E = M;
        for (int k = 0; k < 4; ++k)
            E += (M + el.Ecc * std::sin(E) - E) / (1 - el.Ecc * std::cos(E));
        const Extended v = 2 * std::atan2(std::tan(E / 2) * std::sqrt((1 + el.Ecc) / (1 - el.Ecc)), 1.0L);
        const Extended r = el.A * (1 - el.Ecc * el.Ecc) / (1 + el.Ecc * std::cos(v));
        const Extended u = v + peri - node;
        return TVector{r * (std::cos(u) * std::cos(node) - std::sin(node) * std::sin(u) * std::cos(i)),
                       r * (std::cos(u) * std::sin(node) + std::cos(node) * std::sin(u) * std::cos(i)),
                       r * std::sin(i) * std::sin(u)};
    };
    const TOrbitalElements orbits[] = {
        Orbit(7, 48, 77, 0.387L, 0.2056L, 252),        Orbit(7, 48, 78, 0.387L, 0.2056L, 252),
        Orbit(7, 49, 77, 0.387L, 0.2056L, 252),        Orbit(8, 48, 77, 0.387L, 0.2056L, 252),
        Orbit(1.85L, 49.6L, 336, 1.52L, 0.0934L, 355), Orbit(163, 59, 112, 17.8L, 0.7L, 40),
    };
    for (Extended days : {-2.0e6L, -3210.7L, 0.0L, 0.3L, 45.6L, 9876.5L, 1.5e6L}) {
        for (const TOrbitalElements& e : orbits) {
            SCOPED_TRACE(::testing::Message()
                         << static_cast<double>(days) << " incl " << static_cast<double>(e.Incl) << " node "
                         << static_cast<double>(e.Node) << " peri " << static_cast<double>(e.Peri));
            const TVector expected = textbook(e, e.Epoch + days);
            // Far from the epoch the mean anomaly itself carries ~1e-14 of rounding.
            EXPECT_LT(VecLength(VecSub(ElementsToPosition(e, e.Epoch + days), expected)) /
                          VecLength(expected),
                      1e-13L);
        }
    }
}

TEST(ElementsToPosition, RejectsNonEllipticOrbits) {
    for (Extended ecc : {1.0L, 1.5L, -0.1L, std::numeric_limits<Extended>::quiet_NaN()}) {
        TOrbitalElements e = Orbit(5, 10, 20, 2, 0, 30);
        e.Ecc = ecc;
        EXPECT_THROW(ElementsToPosition(e, J2000), std::domain_error);
        EXPECT_THROW(ElementsToVelocity(e, J2000), std::domain_error);
    }
    TOrbitalElements e = Orbit(5, 10, 20, 2, 0.99L, 30);
    EXPECT_NO_THROW(ElementsToPosition(e, J2000));
}

TEST(ElementsToPosition, SphericalFormBelongsToTheVector) {
    TOrbitalElements e = Orbit(12, 100, 140, 2.7L, 0.08L, 10);
    TVector v;
    TSpherical s;
    ElementsToSpherical(e, J2000, v, s);
    TVector p = ElementsToPosition(e, J2000);
    EXPECT_EQ(v.X, p.X);
    EXPECT_EQ(v.Z, p.Z);
    EXPECT_NEAR(VecLength(VecSub(SphericalToRect(s), v)), 0, 1e-17L);
}

// The velocity must be the time derivative of the position; checked by central differences on
// orbits from circular to eccentric, at perihelion, aphelion and in between. (Beyond e ~ 0.5 the
// four Newton steps leave the position itself inexact, so its derivative proves nothing there.)
TEST(ElementsToVelocity, IsTheDerivativeOfThePosition) {
    const TOrbitalElements orbits[] = {
        Orbit(0, 0, 0, 1, 0, 0),
        Orbit(7, 48, 77, 0.387L, 0.2056L, 252),
        Orbit(17, 110, 224, 39.5L, 0.249L, 224),
        Orbit(162, 58, 170, 3.1L, 0.45L, 175),
    };
    for (const TOrbitalElements& e : orbits) {
        const Extended period = 360 / e.N;
        for (Extended f : {0.0L, 0.1L, 0.37L, 0.5L, 0.81L}) {
            SCOPED_TRACE(::testing::Message()
                         << "a " << static_cast<double>(e.A) << " phase " << static_cast<double>(f));
            // Phase 0 is perihelion, 0.5 aphelion.
            const Extended jd = e.Epoch + (e.Peri - e.L) / e.N + f * period;
            const Extended h = period * 1e-6L;
            TVector d =
                VecScale(VecSub(ElementsToPosition(e, jd + h), ElementsToPosition(e, jd - h)), 1 / (2 * h));
            TVector v = ElementsToVelocity(e, jd);
            EXPECT_LT(VecLength(VecSub(v, d)) / VecLength(v), 1e-9L);
        }
    }
}

TEST(PlanetMeanElements, FixedFieldsAndBadArguments) {
    for (Extended jd : {1000000.5L, J2000, 3000000.5L}) {
        TOrbitalElements earth = PlanetMeanElements(0, MeanElementsOfDate, jd);
        EXPECT_EQ(earth.Incl, 0);
        EXPECT_EQ(earth.Node, 0);
        EXPECT_EQ(earth.Epoch, jd);
        for (int32_t set : {MeanElementsOfDate, MeanElementsJ2000}) {
            TOrbitalElements pluto = PlanetMeanElements(8, set, jd);
            EXPECT_EQ(pluto.Epoch, 2447920.5L);
            EXPECT_EQ(pluto.A, 39.543L);
        }
    }
    // Daily motion from Kepler's third law: the Earth's is the Gaussian constant.
    EXPECT_NEAR(PlanetMeanElements(0, MeanElementsJ2000, J2000).N,
                0.9856076686L / std::pow(1.000001018L, 1.5L), 1e-18L);
    EXPECT_THROW(PlanetMeanElements(9, 0, J2000), std::out_of_range);
    EXPECT_THROW(PlanetMeanElements(-1, 0, J2000), std::out_of_range);
    EXPECT_THROW(PlanetMeanElements(3, 2, J2000), std::out_of_range);
}

// The two sets describe the same orbits in two frames. Taking a position from the set of the
// date to J2000 must land on the position from the J2000 set; what is left is the 0.33" per
// century by which the tables' precession and Laskar's differ. A mistyped coefficient in either
// table shows as arc-seconds to degrees.
TEST(PlanetMeanElements, SetsOfDateAndJ2000Agree) {
    for (Extended T : {-1.0L, -0.3L, 0.5L, 1.0L}) {
        const Extended jd = J2000 + T * 36525;
        for (int32_t body = 0; body < 8; ++body) {
            SCOPED_TRACE(::testing::Message() << "T " << static_cast<double>(T) << " body " << body);
            TOrbitalElements ofDate = PlanetMeanElements(body, MeanElementsOfDate, jd);
            TOrbitalElements j2000 = PlanetMeanElements(body, MeanElementsJ2000, jd);
            EXPECT_NEAR(ofDate.A, j2000.A, 1e-15L);
            EXPECT_NEAR(ofDate.Ecc, j2000.Ecc, 1e-15L);

            UpdateObliquity(jd);
            TVector p = EclipticToEquatorial(ElementsToPosition(ofDate, jd));
            TSpherical s;
            Precess(p, PrecessToJ2000, jd, p, s);
            p = EquatorialToEcliptic(p); // the state is at J2000.0 after Precess towards it
            EXPECT_LT(AngleBetween(p, ElementsToPosition(j2000, jd)) / ArcSecond, 0.4L);
        }
    }
}

// Mean orbits against ERFA's Simon et al. (1994) planetary theory: the mean elements leave out
// the periodic perturbations (up to about a degree for Uranus and Neptune), so this catches only
// gross faults, but it checks Set 1 against an outside source.
TEST(PlanetMeanElements, FollowErfaPlanetaryTheory) {
    const double tolerance[8] = {120, 120, 120, 300, 2000, 5000, 5000, 5000}; // arc-seconds
    for (double jd : {2415020.5, 2440000.5, 2460000.5, 2488069.5}) {
        for (int32_t body = 0; body < 8; ++body) {
            SCOPED_TRACE(::testing::Message() << jd << " body " << body);
            double pv[2][3];
            const int erfaPlanet = body == 0  ? 3
                                   : body < 3 ? body
                                              : body + 1; // 3 is the Earth-Moon barycentre
            ASSERT_EQ(eraPlan94(jd, 0, erfaPlanet, pv), 0);
            UpdateObliquity(J2000);
            TVector erfa = EquatorialToEcliptic({pv[0][0], pv[0][1], pv[0][2]});
            TVector mean = ElementsToPosition(PlanetMeanElements(body, MeanElementsJ2000, jd), jd);
            EXPECT_LT(AngleBetween(mean, erfa) / ArcSecond, tolerance[body]);
            EXPECT_NEAR(VecLength(mean) / VecLength(erfa), 1, 0.01);
        }
    }
}

// ERFA's fundamental arguments (IERS 2003): Omega is the node, F = L - Omega, l = L - perigee.
TEST(MoonMeanElements, AgreeWithIersFundamentalArguments) {
    for (double T : {-2.0, -0.7, 0.0, 0.24, 1.0, 2.0}) {
        SCOPED_TRACE(T);
        TMoonMeanElements m = MoonMeanElements(J2000 + T * 36525);
        const double node = eraFaom03(T), L = eraFaf03(T) + node, peri = L - eraFal03(T);
        auto arcsec = [](Extended a, double b) {
            return std::remainder(static_cast<double>(a) - b, 2 * M_PI) / 4.8481368110953599e-6;
        };
        EXPECT_NEAR(arcsec(m.Node, node), 0, 1);
        EXPECT_NEAR(arcsec(m.L, L), 0, 3);
        EXPECT_NEAR(arcsec(m.Peri, peri), 0, 1);
        for (Extended a : {m.Node, m.L, m.Peri}) {
            EXPECT_GE(a, 0);
            EXPECT_LT(a, TwoPi);
        }
        EXPECT_EQ(m.A, 0.00257L);
        EXPECT_EQ(m.Ecc, 0.0549L);
        EXPECT_NEAR(m.Incl * RadFactor, 5.145396L, 1e-15L);
    }
}

TEST(PoleDirection, EarthPoleAndBadIndex) {
    TVector p = PoleDirection(0, J2000);
    EXPECT_NEAR(p.X, 0, 1e-18L);
    EXPECT_NEAR(p.Y, 0, 1e-18L);
    EXPECT_NEAR(p.Z, 1, 1e-18L);
    for (int32_t index = 0; index <= PoleIndexSun; ++index)
        EXPECT_NEAR(VecLength(PoleDirection(index, 2460000.5L)), 1, 1e-18L) << index;
    EXPECT_THROW(PoleDirection(10, J2000), std::out_of_range);
    EXPECT_THROW(PoleDirection(-1, J2000), std::out_of_range);
}

// The Earth's pole formula is the precession of the J2000 pole; brought to the equator of the
// date it must stand within arc-seconds of that equator's pole (a wrong direction of precession
// would miss by up to a degree). It also leaves the obliquity state at the date, J2000 included.
TEST(PoleDirection, EarthPoleOfDateIsTheCelestialPole) {
    for (Extended jd : {J2000 - 73050, J2000 - 20000, J2000, J2000 + 30000, J2000 + 73050}) {
        SCOPED_TRACE(static_cast<double>(jd));
        UpdateObliquity(2400000.5L);
        TVector p = PoleDirectionOfDate(0, jd);
        EXPECT_LT(AngleBetween(p, {0, 0, 1}) / ArcSecond, 5);
        EXPECT_EQ(Obliquity.JD, jd);
        EXPECT_EQ(Obliquity.Eps, MeanObliquity(jd));
    }
}

TEST(Apsides, UranusAndNeptuneTables) {
    struct Case {
        bool Aphelion;
        int32_t Body;
        Extended JD, Expected;
    };
    const Case cases[] = {
        {true, 6, J2000, 2454889},                             // the 2009 aphelion of Uranus
        {false, 7, J2000, 2467138},                            // Neptune's next perihelion
        {true, 6, 2454889, 2485474},                           // on a passage: the following one
        {true, 6, 2454888.9L, 2454889}, {false, 6, 0, 628254}, // before the table: its first entry
        {true, 7, 2982238.5L, 2982239},                        // last entry
        {true, 7, 2982239, -1},                                // at and after the last entry: none
        {false, 6, 2992620, -1},        {false, 7, 3000000, -1},
        {true, 8, J2000, -1}, // Pluto and unknown bodies have none
        {false, -1, J2000, -1},         {true, 9, J2000, -1},
    };
    for (const Case& c : cases) {
        Extended got = c.Aphelion ? NextAphelion(c.Body, c.JD) : NextPerihelion(c.Body, c.JD);
        EXPECT_EQ(got, c.Expected) << (c.Aphelion ? "aphelion" : "perihelion") << " body " << c.Body << " JD "
                                   << static_cast<double>(c.JD);
    }
}

// Observed passages of the Earth (UT); the series with its corrections lands within a few hours.
TEST(Apsides, EarthAndPlanetsFromSeries) {
    const Extended jan2024 = Days({1, 1, 2024, 0, 0, 0, 0});
    const Extended jan2025 = Days({1, 1, 2025, 0, 0, 0, 0});
    // Aphelion: the next half-integer K, early July of the same year.
    EXPECT_NEAR(NextAphelion(0, jan2024), Days({5, 7, 2024, 5, 6, 0, 0}), 0.25L);
    EXPECT_NEAR(NextAphelion(0, jan2025), Days({3, 7, 2025, 19, 55, 0, 0}), 0.25L);
    // Perihelion: K truncated, so after 2000 the passage at or before the date.
    EXPECT_NEAR(NextPerihelion(0, jan2024), Days({4, 1, 2023, 16, 17, 0, 0}), 0.25L);
    EXPECT_NEAR(NextPerihelion(0, jan2025), Days({3, 1, 2024, 0, 39, 0, 0}), 0.25L);
    EXPECT_NEAR(NextPerihelion(0, Days({1, 6, 2024, 0, 0, 0, 0})), Days({3, 1, 2024, 0, 39, 0, 0}), 0.25L);
    // Before 2000 truncation goes toward zero: the following passage.
    const Extended peri1990 = NextPerihelion(0, Days({1, 6, 1990, 0, 0, 0, 0}));
    EXPECT_GT(peri1990, Days({1, 6, 1990, 0, 0, 0, 0}));
    EXPECT_LT(peri1990, Days({10, 1, 1991, 0, 0, 0, 0}));
    // Aphelion K is strictly greater than k, also for negative k.
    for (Extended jd : {2400000.5L, 2440000.5L, 2460000.5L}) {
        for (int32_t body = 0; body <= 5; ++body) {
            Extended next = NextAphelion(body, jd);
            Extended period = 360 / PlanetMeanElements(body, MeanElementsJ2000, jd).N;
            EXPECT_GT(next, jd - 0.01L * period) << body;
            EXPECT_LT(next, jd + 1.01L * period) << body;
        }
    }
}
