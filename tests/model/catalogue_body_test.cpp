// The dots of Show all objects: their double-precision Kepler path against ElementsToPosition.
#include "CatalogueBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Random elements across seven eccentricities up to 0.995, compared with ElementsToPosition; the
// error must stay below 1e-10 of the distance from the Sun.
TEST(CatalogueBody, PositionsAgreeWithElementsToPositionFarBelowAPixel) {
    std::mt19937_64 rng(7);
    // Dates reach 36525 days on each side of the epoch, and inclinations up to 170 degrees include
    // retrograde orbits.
    std::uniform_real_distribution<double> angle(0, 360), incl(0, 170), a(0.3, 60), days(-36525, 36525);
    for (double ecc : {0.0, 0.1, 0.3, 0.6, 0.9, 0.97, 0.995}) {
        for (int k = 0; k < 200; ++k) {
            TOrbitalElements e;
            e.Epoch = 2460000.5L, e.A = a(rng), e.Ecc = ecc, e.Incl = incl(rng), e.Node = angle(rng);
            // Adding 720 puts L two turns past 360, so the angle must be reduced.
            e.Peri = angle(rng), e.L = angle(rng) + 720;
            // N follows Kepler's third law in degrees per day: it scales as one over a to the
            // power 1.5.
            e.N = 0.9856262L / (e.A * std::sqrt(e.A));
            TCatalogueBody body(e, 0);
            const Extended jd = e.Epoch + days(rng);
            body.Update(jd);
            const TVector got = body.Position, want = ElementsToPosition(e, jd);
            const double r = double(std::sqrt(want.X * want.X + want.Y * want.Y + want.Z * want.Z));
            const double err =
                double(std::sqrt((got.X - want.X) * (got.X - want.X) + (got.Y - want.Y) * (got.Y - want.Y) +
                                 (got.Z - want.Z) * (got.Z - want.Z)));
            ASSERT_LT(err, 1e-10 * r) << "e " << ecc << " case " << k;
        }
    }
}

// An eccentricity of 1.2 gives no ellipse, so the position is NaN instead of a throw, and the body
// stays an unnamed minor body that updates on its own.
TEST(CatalogueBody, ElementsThatAreNoEllipseGiveNoPosition) {
    TOrbitalElements e;
    e.Epoch = 2451545, e.A = 2, e.N = 0.3L, e.Ecc = 1.2L;
    TCatalogueBody body(e, 0x00FF00);
    body.Update(2451545);
    EXPECT_TRUE(std::isnan(TVector(body.Position).X));
    EXPECT_EQ(body.Name, "");
    EXPECT_EQ(body.BodyNumber, MinorBodyNumber);
    EXPECT_TRUE(body.IndependentUpdate());
}

} // namespace
