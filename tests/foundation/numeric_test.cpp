/*
 * Checks the numeric helpers against fixed inputs and expected values. The inputs cover angle
 * reduction into fixed ranges, scalar helpers at their edge cases, and splitting radians into
 * degrees, minutes and seconds. They also cover how that text carries and rounds, spherical and
 * rectangular vectors, rotation matrices and their products, general number formatting, and strict
 * text-to-number parsing. Most results come from transcendental functions, so most checks allow a
 * tolerance instead of testing for exact equality.
 */
#include "Angles.h"
#include "Matrices.h"
#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// 1e-17 is far below the spacing of doubles near 1 (about 2.2e-16), so the checks that use it
// expect Extended to carry more precision than double.
constexpr double kTight = 1e-17;
}

TEST(Mathematics, AngleReduction) {
    struct Case {
        Extended x, want;
    } normalize[] = {
        {5 * Pi / 2, Pi / 2}, {-5 * Pi / 2, -Pi / 2}, {7 * Pi / 4, -Pi / 4}, {Pi, Pi}, {-Pi, -Pi}, {0, 0}};
    // NormalizeRadians keeps both ends of [-pi, pi]: pi stays pi and -pi stays -pi. 7pi/4 goes to
    // -pi/4 because that is its nearest equivalent to zero.
    for (const auto& c : normalize)
        EXPECT_NEAR(NormalizeRadians(c.x), c.want, 1e-15) << static_cast<double>(c.x);
    // Large arguments lose only what the division by 2 pi costs.
    EXPECT_NEAR(NormalizeRadians(1e6L), std::remainder(1e6L, TwoPi), 1e-12);
    // NormalizeRadians2Pi maps into the range from 0 to 2pi instead: -pi/2 + 2pi = 3pi/2.
    EXPECT_NEAR(NormalizeRadians2Pi(-Pi / 2), 3 * Pi / 2, kTight);
    // Adding 2pi to -1e-30 rounds to 2pi itself, so the upper check allows a small margin over
    // TwoPi instead of demanding a strict bound.
    EXPECT_GE(NormalizeRadians2Pi(-1e-30L), 0);
    EXPECT_LT(NormalizeRadians2Pi(-1e-30L), TwoPi + 1e-15L);
    // A full turn is 360 * 3600 = 1296000 arcseconds. The result keeps the input's sign: -1296001
    // reduces to -1, not to 1295999.
    EXPECT_EQ(ReduceArcSeconds(-1296001), -1);
    EXPECT_EQ(ReduceArcSeconds(1296001), 1);
    // 2592000.5 is two full turns plus 0.5, and the fraction survives the reduction.
    EXPECT_EQ(ReduceArcSeconds(2592000.5L), 0.5L);
}

TEST(Mathematics, ScalarHelpers) {
    EXPECT_EQ(Sign(0.0L), 0);
    // Sign gives 0 for negative zero as well, even though the sign bit is set.
    EXPECT_EQ(Sign(-0.0L), 0);
    EXPECT_EQ(Sign(-3.0L), -1);
    EXPECT_EQ(Sign(1e-300L), 1);
    // ArcTan2(0, 0) is defined to give 0 instead of failing.
    EXPECT_EQ(ArcTan2(0, 0), 0);
    EXPECT_EQ(ArcTan2(-0.0L, -1), Pi); // the range is (-pi, pi]
    EXPECT_NEAR(ArcTan2(-1, 0), -Pi / 2, kTight);
    EXPECT_NEAR(ArcSin(1), Pi / 2, kTight);
    EXPECT_NEAR(ArcCos(-1), Pi, kTight);
    EXPECT_NEAR(ArcCos(0.5L), Pi / 3, kTight);
    EXPECT_NEAR(Power(2, 10), 1024, 1e-15);
    EXPECT_NEAR(DegToRad(180), Pi, kTight);
    EXPECT_NEAR(RadToDeg(Pi), 180, 1e-15);
    // Poly4 takes five coefficients, lowest power first, and then x. At x = 2 this is 1 + 4 + 12 +
    // 32 + 80 = 129.
    EXPECT_EQ(Poly4(1, 2, 3, 4, 5, 2), 1 + 2 * 2 + 3 * 4 + 4 * 8 + 5 * 16);
    // Poly3 at x = -1 alternates the signs: 1 - 2 + 3 - 4 = -2.
    EXPECT_EQ(Poly3(1, 2, 3, 4, -1), 1 - 2 + 3 - 4);
    Extended s, c;
    SinCos(Pi / 6, s, c);
    EXPECT_NEAR(s, 0.5L, kTight);
    EXPECT_NEAR(c, std::sqrt(3.0L) / 2, kTight);
}

TEST(Angles, DMSTexts) {
    // 0.5 rad is 28.6479 degrees. The fraction 0.6479 * 60 = 38.873 minutes, and 0.873 * 60 =
    // 52.40 seconds.
    const TDMSAngle half = RadToDMS(0.5L);
    EXPECT_EQ(half.Degrees, 28);
    EXPECT_EQ(half.Minutes, 38);
    EXPECT_NEAR(half.Seconds, 52.40, 0.01);
    // The degree-minute form rounds the seconds into the minutes (38' 52.4" becomes 39') and ends
    // with a trailing space.
    EXPECT_EQ(DMSToStr(half, dmsDegMin), "28\u00B0 39' ");
    EXPECT_EQ(DMSToStr(half, dmsDegMinSec), "28\u00B0 38' 52''");
    EXPECT_EQ(DMSToStr(RadToDMS(-0.5L), dmsDegMinSec), "-28\u00B0 38' 52''");
    // -1e-9 rad rounds to zero seconds and is then printed without a sign.
    EXPECT_EQ(DMSToStr(RadToDMS(-1e-9L), dmsDegMinSec), "0\u00B0 00' 00''");

    // The fourth value of each angle is 1 or -1 and decides the minus sign. The text is rounded
    // before that sign is applied.
    struct Case {
        TDMSAngle a;
        TDMSFormat mode;
        const char* want;
    } cases[] = {
        {{359, 59, 59.64L, 1},
         dmsDegMinSec,
         "0\u00B0 00' 00''"}, // 60 s carries into minutes, degrees, wraps 360
        {{359, 59, 59.64L, 1}, dmsDegMin, "0\u00B0 00' "},
        {{12, 0, 0.36L, 1}, dmsDegMinSec, "12\u00B0 00' 00''"},
        {{12, 5, 30.0L, 1}, dmsDegMin, "12\u00B0 05' "},        // exactly 30 s does not round up
        {{12, 5, 30.5L, 1}, dmsDegMinSec, "12\u00B0 05' 30''"}, // halves to even
        {{12, 5, 31.5L, 1}, dmsDegMinSec, "12\u00B0 05' 32''"},
        {{3, 10, 9.6L, -1}, dmsDegMinSec, "-3\u00B0 10' 10''"},
        // A negative angle that rounds to zero has no sign.
        {{0, 0, 0.4L, -1}, dmsDegMinSec, "0\u00B0 00' 00''"},
        {{0, 0, 29.0L, -1}, dmsDegMin, "0\u00B0 00' "},
        {{0, 0, 0.6L, -1}, dmsDegMinSec, "-0\u00B0 00' 01''"},
        {{0, 0, 31.0L, -1}, dmsDegMin, "-0\u00B0 01' "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DMSToStr(c.a, c.mode), c.want);
}

TEST(Matrices, SphericalConversions) {
    // A vector along -Y gives longitude -pi/2, so longitude follows the (-pi, pi] convention of
    // ArcTan2.
    const TSpherical s = RectToSpherical({0, -1, 0});
    EXPECT_NEAR(s.Lon, -Pi / 2, kTight);
    EXPECT_NEAR(s.Lat, 0, kTight);
    EXPECT_NEAR(s.Dist, 1, kTight);
    const TVector v{1.5L, -2.25L, 0.75L};
    // Converting to spherical coordinates and back must return the same vector to within 1e-17 in
    // each coordinate.
    const TVector back = SphericalToRect(RectToSpherical(v));
    EXPECT_NEAR(back.X, v.X, 1e-17);
    EXPECT_NEAR(back.Y, v.Y, 1e-17);
    EXPECT_NEAR(back.Z, v.Z, 1e-17);
    EXPECT_NEAR(RectToSpherical({0, 0, -2}).Lat, -Pi / 2, kTight);
}

TEST(Matrices, RotationsTurnCounterClockwise) {
    // The first argument is the axis index 0, 1 or 2 for X, Y, Z. Each case turns the next axis in
    // cyclic order onto the one after it.
    const TVector y = RotateVector(0, {0, 1, 0}, Pi / 2); // about X: Y goes to Z
    EXPECT_NEAR(y.Z, 1, kTight);
    const TVector z = RotateVector(1, {0, 0, 1}, Pi / 2); // about Y: Z goes to X
    EXPECT_NEAR(z.X, 1, kTight);
    const TVector x = RotateVector(2, {1, 0, 0}, Pi / 2); // about Z: X goes to Y
    EXPECT_NEAR(x.Y, 1, kTight);
}

TEST(Matrices, ProductStoredOverItsFactorAndRowThreeIgnored) {
    const TMatrix a0 = MatMul(MatRotation(0, 0.3L), MatRotation(2, 1.1L));
    const TMatrix b = MatRotation(1, -0.7L);
    TMatrix a = a0;
    // The result is assigned over one of its own factors, and it must still equal the product
    // computed from an untouched copy.
    a = MatMul(a, b);
    EXPECT_EQ(a, MatMul(a0, b));
    // Applying the product applies b first, then a0.
    const TVector v{0.3L, -1.2L, 2.0L};
    // MatTransform multiplies the vector from the right, so the product a0 * b applies b first.
    const TVector viaProduct = MatTransform(v, a);
    const TVector stepwise = MatTransform(MatTransform(v, b), a0);
    EXPECT_NEAR(viaProduct.X, stepwise.X, 1e-17);
    EXPECT_NEAR(viaProduct.Y, stepwise.Y, 1e-17);
    EXPECT_NEAR(viaProduct.Z, stepwise.Z, 1e-17);

    TMatrix odd = a0;
    // Changing the fourth row must not change any output bit, so MatTransform never reads that
    // row.
    odd[3] = {5, -6, 7, 8};
    odd[0][3] = 1; // translation applies
    TMatrix plain = a0;
    plain[0][3] = 1;
    const TVector r1 = MatTransform(v, odd), r2 = MatTransform(v, plain);
    EXPECT_EQ(r1.X, r2.X);
    EXPECT_EQ(r1.Y, r2.Y);
    EXPECT_EQ(r1.Z, r2.Z);
    // The fourth column of row 0 adds to X: with a0's X result r, odd gives r + 1.
    EXPECT_NEAR(r1.X, MatTransform(v, a0).X + 1, 1e-17);
}

TEST(NumberFormat, GeneralFormat) {
    struct Case {
        Extended v;
        const char* want;
    } cases[] = {{1, "1"},
                 {0.5L, "0.5"},
                 {-0.5L, "-0.5"},
                 {0, "0"},
                 {4000000, "4000000"},
                 {1.0L / 3, "0.333333333333333"},
                 {2451545.25L, "2451545.25"},
                 {123456789012345.0L, "123456789012345"},
                 {1234567890123456.0L, "1.23456789012346E15"},
                 {1e20L, "1E20"},
                 {0.00001L, "0.00001"},
                 {1.5e-6L, "1.5E-6"},
                 {-2.5e-7L, "-2.5E-7"},
                 {0.1L + 0.2L, "0.3"},
                 {999999999999999.9L, "1E15"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.v), c.want) << static_cast<double>(c.v);
    // The second argument replaces the decimal point, also inside the E form.
    EXPECT_EQ(FormatGeneral(0.5L, ','), "0,5");
    EXPECT_EQ(FormatGeneral(1.5e-6L, ','), "1,5E-6");
}

TEST(NumberFormat, WholeTextConversions) {
    // The whole text must be an int32. A leading plus and INT32_MIN are accepted, and one past
    // INT32_MAX is refused. Blanks, a decimal point, trailing letters and values too large even
    // for 64 bits are rejected.
    EXPECT_EQ(TryStrToInt("+5"), 5);
    EXPECT_EQ(TryStrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
    for (const char* bad : {"", "-", "1a", " 1", "1.0", "99999999999999999999"})
        EXPECT_EQ(TryStrToInt(bad), std::nullopt) << bad;

    EXPECT_EQ(TryStrToFloat("2451545.5"), 2451545.5L);
    EXPECT_EQ(TryStrToFloat("-1.5e3"), -1500.0L);
    EXPECT_EQ(TryStrToFloat(".5"), 0.5L);
    // With the default separator a comma is rejected (see "1,5" below). A trailing blank or an
    // exponent without digits also fails.
    EXPECT_EQ(TryStrToFloat("0,25", ','), 0.25L);
    for (const char* bad : {"", ".", "1,5", "1e", "1.5.2", "abc", "1 "})
        EXPECT_EQ(TryStrToFloat(bad), std::nullopt) << bad;
}
