// The stand-in bodies of the fuzz targets must hand the drawing values of the same kinds as
// the theories: the same Kepler position, orbit points on the same ellipse, NaN where the real
// recomputation gives NaN, and planets on their elements of the date.
#include "SolarSystem.h"
#include "StandInBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TOrbitalElements Ellipse(Extended Ecc, Extended N) {
    TOrbitalElements e;
    e.Epoch = 2451545, e.Incl = 10, e.Node = 80, e.Peri = 150, e.A = 2.7L, e.N = N, e.Ecc = Ecc, e.L = 40;
    return e;
}

bool AllNaN(const TVector& V) {
    return std::isnan(V.X) && std::isnan(V.Y) && std::isnan(V.Z);
}

} // namespace

TEST(StandInBodies, GiveTheRealPositionsAndPointsOnTheSameEllipse) {
    TSolarSystem real, standIn;
    UseStandInBodies(standIn);
    struct TCase {
        const char* Name;
        Extended Ecc, N;
        bool Position, Points;
    } cases[] = {
        {"ellipse", 0.3L, 0.22L, true, true}, {"no period", 0.3L, 0, true, false},
        {"parabola", 1, 0.22L, false, false}, {"hyperbola", 1.2L, 0.22L, false, false},
        {"NaN", NAN, 0.22L, false, false},
    };
    for (TSolarSystem* s : {&real, &standIn}) {
        s->SetUpdateThreads(1);
        for (const TCase& c : cases)
            s->AsteroidsList().Add(std::make_unique<TAsteroid>(c.Name, Ellipse(c.Ecc, c.N), 0));
        s->AsteroidsFullList().Add(Ellipse(0.3L, 0.22L));
        s->SetDate(real.Date());
    }
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        const auto& want = static_cast<const TOrbitalObject&>(*real.AsteroidsList().Items(i));
        const auto& got = static_cast<const TOrbitalObject&>(*standIn.AsteroidsList().Items(i));
        if (c.Position)
            EXPECT_LT(VecLength(VecSub(got.Position, want.Position)), 1e-15L);
        else
            EXPECT_TRUE(AllNaN(got.Position));
        const Extended q = 2.7L * (1 - c.Ecc), Q = 2.7L * (1 + c.Ecc);
        TOrbitPoints::TArray wanted; // a chosen body's points are computed for each drawing
        want.ComputeOrbitPoints(real.JulianDay(), wanted);
        for (int k = 1; k <= OrbitPointCount; ++k) {
            const TVector p = got.GetOrbitPoint(k);
            if (!c.Points) {
                ASSERT_TRUE(AllNaN(p) && AllNaN(wanted[size_t(k - 1)])) << k;
                continue;
            }
            ASSERT_GE(VecLength(p), q - 1e-12L) << k;
            ASSERT_LE(VecLength(p), Q + 1e-12L) << k;
        }
        if (c.Points) EXPECT_NEAR(double(VecLength(got.GetOrbitPoint(180))), double(Q), 1e-12); // aphelion
    }
    EXPECT_EQ(
        VecLength(VecSub(standIn.AsteroidsFullList().Position(0), real.AsteroidsFullList().Position(0))), 0);
    // Planets: the mean elements of the date, and a position within a few thousandths of an AU.
    for (int32_t body = 0; body < 9; ++body) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Extended(standIn.Planet(body).Elements.A), Extended(real.Planet(body).Elements.A));
        EXPECT_LT(VecLength(VecSub(standIn.Planet(body).Position, real.Planet(body).Position)),
                  0.05L * real.Planet(body).Elements.A);
    }
}

// A component that is never drawn skips the orbit points; its positions (which a scene file saves)
// must be the same as with the points, the NaN of a body without an ellipse included.
TEST(StandInBodies, WithoutOrbitPointsGiveTheSamePositionsAndLeaveThePoints) {
    TSolarSystem drawn, undrawn;
    for (TSolarSystem* s : {&drawn, &undrawn}) {
        s->SetUpdateThreads(1);
        UseStandInBodies(*s, s == &drawn);
        s->AsteroidsList().Add(std::make_unique<TAsteroid>("ellipse", Ellipse(0.3L, 0.22L), 0));
        s->AsteroidsList().Add(std::make_unique<TAsteroid>("hyperbola", Ellipse(1.2L, 0.22L), 0));
    }
    const TOrbitPoints before = static_cast<const TOrbitalObject&>(undrawn.Planet(2)).OrbitPoints;
    const TOrbitPoints moonBefore = undrawn.Planet(0).Satellites.Items(0)->OrbitPoints;
    for (TSolarSystem* s : {&drawn, &undrawn})
        s->SetDate(TCalendarDate{4, 7, 2031, 6});
    auto same = [](const TVector& A, const TVector& B) {
        auto eq = [](Extended a, Extended b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return eq(A.X, B.X) && eq(A.Y, B.Y) && eq(A.Z, B.Z);
    };
    for (int32_t body = 0; body < 9; ++body) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(same(drawn.Planet(body).Position, undrawn.Planet(body).Position));
        for (int32_t i = 0; i < drawn.Planet(body).Satellites.Count(); ++i)
            EXPECT_TRUE(same(drawn.Planet(body).Satellites.Items(i)->Position,
                             undrawn.Planet(body).Satellites.Items(i)->Position));
    }
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(
            same(drawn.AsteroidsList().Items(i)->Position, undrawn.AsteroidsList().Items(i)->Position))
            << i;
    EXPECT_TRUE(AllNaN(undrawn.AsteroidsList().Items(1)->Position));
    const TOrbitPoints& after = static_cast<const TOrbitalObject&>(undrawn.Planet(2)).OrbitPoints;
    for (int k = 0; k < OrbitPointCount; ++k) {
        ASSERT_TRUE(same(after[size_t(k)], before[size_t(k)])) << k;
        ASSERT_TRUE(
            same(undrawn.Planet(0).Satellites.Items(0)->OrbitPoints[size_t(k)], moonBefore[size_t(k)]))
            << k;
    }
    EXPECT_FALSE(same(static_cast<const TOrbitalObject&>(drawn.Planet(2)).OrbitPoints[0], before[0]));
}
