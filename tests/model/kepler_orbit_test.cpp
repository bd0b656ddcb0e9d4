// The fast orbit evaluation must give ElementsToPosition's results to 1e-15 relative.
#include "KeplerOrbit.h"
#include "SSClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

Extended RelativeDifference(TVector Fast, TVector Reference) {
    return VecLength(VecSub(Fast, Reference)) / VecLength(Reference);
}

Extended Dot(const TVector& A, const TVector& B) {
    return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

TOrbitalElements Elements(Extended Epoch, Extended Incl, Extended Node, Extended Peri, Extended A,
                          Extended Ecc, Extended L) {
    TOrbitalElements e;
    e.Epoch = Epoch, e.Incl = Incl, e.Node = Node, e.Peri = Peri, e.A = A, e.Ecc = Ecc, e.L = L;
    e.N = 0.9856076686L / (A * std::sqrt(A));
    return e;
}

} // namespace

TEST(KeplerOrbit, SinCosMatchesTheLibraryInExtendedPrecision) {
    for (Extended x = -16; x <= 16; x += 0.0137L) {
        Extended s, c;
        SinCosExtended(x, s, c);
        EXPECT_LT(std::fabs(s - std::sin(x)), 2e-19L) << static_cast<double>(x);
        EXPECT_LT(std::fabs(c - std::cos(x)), 2e-19L) << static_cast<double>(x);
    }
    // Beyond the fast range the library's exact reduction keeps full accuracy.
    for (Extended x : {1e6L + 0.3L, -3.5e7L, 1e30L}) {
        Extended s, c;
        SinCosExtended(x, s, c);
        EXPECT_EQ(s, std::sin(x));
        EXPECT_EQ(c, std::cos(x));
    }
}

TEST(KeplerOrbit, AgreesWithElementsToPositionAcrossShapesAndDates) {
    struct TCase {
        const char* What;
        TOrbitalElements E;
    };
    const TCase cases[] = {
        {"Ceres-like", Elements(2460000.5L, 10.59L, 80.3L, 153.9L, 2.767L, 0.0785L, 291.4L)},
        {"circular in the ecliptic", Elements(2451545, 0, 0, 0, 1, 0, 90)},
        {"polar, e 0.6", Elements(2455000.5L, 90, 200, 10, 3, 0.6L, 0)},
        {"retrograde, e 0.9", Elements(2440000.5L, 160, 310, 95, 17.8L, 0.9L, 350)},
        {"comet, e 0.97 (four steps do not converge near perihelion)",
         Elements(2450000.5L, 45, 12, 300, 20, 0.97L, 301)},
        {"in the ecliptic backwards", Elements(2451545, 180, 30, 60, 0.7L, 0.2L, 10)},
    };
    for (const TCase& c : cases) {
        const TKeplerOrbit orbit(c.E);
        // From the epoch out to the ends of the program's date range, and densely over one period
        // (perihelion and aphelion included).
        std::vector<Extended> dates = {c.E.Epoch, c.E.Epoch + 0.5L, c.E.Epoch - 3000.25L, 990924.5L,
                                       3912515.5L};
        const Extended period = 360 / c.E.N;
        for (int k = 0; k <= 720; ++k)
            dates.push_back(c.E.Epoch + period * k / 720);
        Extended worst = 0;
        for (Extended jd : dates)
            worst = std::max(worst, RelativeDifference(orbit.PositionAt(jd), ElementsToPosition(c.E, jd)));
        EXPECT_LT(worst, 1e-15L) << c.What;
    }
}

TEST(KeplerOrbit, AgreesForABeltOfRandomMainBeltOrbits) {
    std::mt19937_64 rng(1801);
    std::uniform_real_distribution<double> a(2.1, 3.3), ecc(0, 0.35), incl(0, 30), angle(0, 360),
        epoch(2450000, 2461000);
    Extended worst = 0;
    for (int i = 0; i < 3000; ++i) {
        const TOrbitalElements e =
            Elements(epoch(rng), incl(rng), angle(rng), angle(rng), a(rng), ecc(rng), angle(rng));
        const TKeplerOrbit orbit(e);
        for (Extended jd : {2451545.0L, 2460310.5L, 2469807.25L})
            worst = std::max(worst, RelativeDifference(orbit.PositionAt(jd), ElementsToPosition(e, jd)));
    }
    EXPECT_LT(worst, 1e-15L);
}

TEST(KeplerOrbit, BodiesWithoutAnEllipticOrbitHaveNoPositionAndDoNotThrow) {
    TOrbitalElements hyperbolic = Elements(2451545, 5, 5, 5, 2, 0, 0);
    hyperbolic.Ecc = 1.2L;
    TOEObject dot("", hyperbolic, 0, MinorBodyNumber);
    EXPECT_NO_THROW(dot.Update(2451545));
    EXPECT_TRUE(std::isnan(TVector(dot.Position).X));

    TOrbitalElements standing = Elements(2451545, 5, 5, 5, 2, 0.1L, 0);
    standing.N = 0; // a position but no period
    TAsteroid body("Standing", standing, 0);
    body.Update(2451545);
    EXPECT_LT(RelativeDifference(body.Position, ElementsToPosition(standing, 2451545)), 1e-15L);
    EXPECT_TRUE(std::isnan(body.GetOrbitPoint(1).X));
}

// The drawing's orbit points, solved in doubles from one point to the next, against the orbit
// at the same accumulated instants: round orbits to comets, slow and fast, across turns of M.
TEST(KeplerOrbit, SampledPointsAgreeWithPositionAtForEveryShape) {
    for (const Extended ecc : {0.0L, 0.3L, 0.7L, 0.95L, 0.995L})
        for (const Extended a : {0.4L, 2.7L, 40.0L})
            for (const Extended jd : {2451545.0L, 2460000.5L, 2305447.5L}) {
                const TOrbitalElements e = Elements(2451545, 12, 80, 150, a, ecc, 40);
                const TKeplerOrbit orbit(e);
                // Kepler's equation solved to the end (PositionAt's four Newton steps from E = M
                // leave 1e-13 on long ellipses).
                auto exact = [&e](Extended t) {
                    const Extended M = DegToRad(e.L + e.N * (t - e.Epoch) - e.Peri);
                    const Extended m = std::remainder(M, 2 * Pi);
                    Extended E = M + 0.85L * e.Ecc * (std::sin(m) < 0 ? -1 : 1);
                    for (int i = 0; i < 60; ++i)
                        E -= (E - e.Ecc * std::sin(E) - M) / (1 - e.Ecc * std::cos(E));
                    const Extended w = DegToRad(e.Peri - e.Node), O = DegToRad(e.Node), I = DegToRad(e.Incl);
                    const Extended x = e.A * (std::cos(E) - e.Ecc);
                    const Extended y = e.A * std::sqrt(1 - e.Ecc * e.Ecc) * std::sin(E);
                    const Extended cw = std::cos(w), sw = std::sin(w), cO = std::cos(O), sO = std::sin(O);
                    const Extended ci = std::cos(I), si = std::sin(I);
                    return TVector{x * (cw * cO - sw * sO * ci) + y * (-sw * cO - cw * sO * ci),
                                   x * (cw * sO + sw * cO * ci) + y * (-sw * sO + cw * cO * ci),
                                   x * sw * si + y * cw * si};
                };
                const Extended step = (360 / e.N) / 359;
                Extended t = jd;
                int calls = 0;
                orbit.Sample(jd, step, OrbitPointCount, [&](int k, double x, double y, double z) {
                    t += step;
                    ASSERT_EQ(k, ++calls);
                    const TVector want = exact(t);
                    // Relative to the orbit's size, what a drawing of it sees: near the
                    // perihelion of a long ellipse 1 - e cos E loses a few digits of the doubles,
                    // still ten million times below a pixel at the closest view.
                    EXPECT_LT(VecLength(VecSub(TVector{x, y, z}, want)) / e.A, 5e-14L)
                        << "e " << double(ecc) << " a " << double(a) << " k " << k;
                });
                EXPECT_EQ(calls, OrbitPointCount);
            }
}

// Points outside a picture are skipped: every point left out lies outside one of the cuts, the
// points handed over are those of the whole run, and an arc costs little more than its points.
// Arcs across E = 0 and E = pi, the start of the run inside and outside them, a long ellipse, and
// cuts that keep everything, nothing, or (no numbers) everything again.
TEST(KeplerOrbit, CutsLeaveOutOnlyPointsOutsideThem) {
    struct TCase {
        const char* What;
        std::vector<TOrbitCut> Cuts;
        int AtLeast, AtMost; // points handed over
    } cases[] = {
        {"half the plane", {{0, 1, 0}}, 1, 359},
        {"a narrow arc across E = 0", {{-0.95, 1, 0}}, 1, 359},
        {"across E = pi", {{-0.9, -1, 0}}, 1, 359},
        {"a window of two cuts", {{0.2, 1, 0.3}, {0.1, -0.2, 1}}, 1, 359},
        {"everything", {{2, 1, 0}}, 360, 360},
        {"nothing", {{-2, 1, 0}, {0, 1, 0}}, 0, 0},
        {"no numbers", {{NAN, 1, 0}, {0, INFINITY, 1}}, 360, 360},
    };
    for (const Extended ecc : {0.0L, 0.5L, 0.97L})
        for (const Extended jd : {2451545.0L, 2460000.5L}) {
            const TOrbitalElements e = Elements(2451545, 12, 80, 150, 2.7L, ecc, 40);
            const TKeplerOrbit orbit(e);
            const Extended step = (360 / e.N) / 359;
            std::vector<TVector> all;
            orbit.Sample(jd, step, OrbitPointCount, [&](int, double x, double y, double z) {
                all.push_back({x, y, z});
            });
            // cos E and sin E of a point from its position: P and Q are perpendicular.
            const TVector P = orbit.P(), Q = orbit.Q();
            auto cut = [&](const TOrbitCut& Cut, const TVector& X) {
                const Extended c = Dot(X, P) / Dot(P, P) + ecc, s = Dot(X, Q) / Dot(Q, Q);
                return Cut.A + Cut.B * c + Cut.C * s;
            };
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.What) + ", e " + std::to_string(double(ecc)) + ", JD " +
                             std::to_string(double(jd)));
                std::vector<bool> handed(OrbitPointCount, false);
                int count = 0;
                orbit.Sample(
                    jd, step, OrbitPointCount,
                    [&](int k, double x, double y, double z) {
                        handed[size_t(k - 1)] = true;
                        ++count;
                        EXPECT_LT(VecLength(VecSub(TVector{x, y, z}, all[size_t(k - 1)])), 1e-13L) << k;
                    },
                    c.Cuts.data(), int(c.Cuts.size()));
                int inside = 0;
                for (int k = 1; k <= OrbitPointCount; ++k) {
                    bool in = true;
                    for (const TOrbitCut& one : c.Cuts)
                        in = in && !(cut(one, all[size_t(k - 1)]) < 0);
                    inside += in;
                    if (in) EXPECT_TRUE(handed[size_t(k - 1)]) << k;
                }
                EXPECT_GE(count, c.AtLeast);
                EXPECT_LE(count, c.AtMost);
                if (c.AtMost < OrbitPointCount) // three points of margin at each end of an arc
                    EXPECT_LE(count, inside + 8);
            }
        }
}
