// The VSOP87A series against their published check values, the turn to the FK5 equator, the
// velocities, and ERFA's Plan94 as an independent oracle for frame and sign.

#include "Plan404.h"
#include "Vsop87Tables.h"
#include "plan404_core.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace plan404;
using B = TVsopBody;

namespace {

// One published check row: a date, a body and the heliocentric ecliptic rectangular coordinates it
// must give, in au. The rows step back 36525 days (one Julian century) from J2000, ten dates for
// each body.
struct TCheck {
    double JD;
    TVsopBody Body;
    double X, Y, Z;
};

// The official check values of VSOP87 version A (vsop87.chk): dynamical ecliptic J2000, au, TDB.
const TCheck Checks[] = {
    {2451545.0, B::Mercury, -0.1300934115, -0.4472876716, -0.0245983802},
    {2415020.0, B::Mercury, -0.3897246931, -0.1502242199, 0.0236199373},
    {2378495.0, B::Mercury, -0.1683565237, 0.2735108157, 0.0378103630},
    {2341970.0, B::Mercury, 0.3256720360, 0.0880865802, -0.0229819912},
    {2305445.0, B::Mercury, 0.2314047967, -0.3620120986, -0.0508588210},
    {2268920.0, B::Mercury, -0.1495554398, -0.4409710104, -0.0218126659},
    {2232395.0, B::Mercury, -0.3938651887, -0.1288399755, 0.0263344445},
    {2195870.0, B::Mercury, -0.1454241100, 0.2837569447, 0.0365258870},
    {2159345.0, B::Mercury, 0.3340760581, 0.0655125084, -0.0260662236},
    {2122820.0, B::Mercury, 0.2146329139, -0.3752296250, -0.0503982597},
    {2451545.0, B::Venus, -0.7183022797, -0.0326546017, 0.0410142975},
    {2415020.0, B::Venus, 0.6971428331, -0.2033631151, -0.0430201136},
    {2378495.0, B::Venus, -0.5983535208, 0.3958502156, 0.0398238141},
    {2341970.0, B::Venus, 0.4531193265, -0.5692420969, -0.0335643217},
    {2305445.0, B::Venus, -0.2501974249, 0.6732855399, 0.0229714783},
    {2268920.0, B::Venus, 0.0428334458, -0.7259844930, -0.0114025161},
    {2232395.0, B::Venus, 0.1935421816, 0.6940567996, -0.0029302736},
    {2195870.0, B::Venus, -0.3830059585, -0.6150875570, 0.0150920021},
    {2159345.0, B::Venus, 0.5643550617, 0.4519394442, -0.0277243709},
    {2122820.0, B::Venus, -0.6660158465, -0.2753592311, 0.0357874175},
    {2451545.0, B::Earth, -0.1771354586, 0.9672416237, -0.0000039000},
    {2415020.0, B::Earth, -0.1883079649, 0.9650688844, 0.0002150325},
    {2378495.0, B::Earth, -0.1993918002, 0.9627974368, 0.0004307602},
    {2341970.0, B::Earth, -0.2104654652, 0.9603579954, 0.0006472929},
    {2305445.0, B::Earth, -0.2214982928, 0.9578483181, 0.0008568250},
    {2268920.0, B::Earth, -0.2324780153, 0.9551975793, 0.0010692878},
    {2232395.0, B::Earth, -0.2435134343, 0.9524373311, 0.0012871020},
    {2195870.0, B::Earth, -0.2544603371, 0.9495904257, 0.0014962103},
    {2159345.0, B::Earth, -0.2654547156, 0.9465233602, 0.0017037737},
    {2122820.0, B::Earth, -0.2763146784, 0.9433985307, 0.0019115387},
    {2451545.0, B::Mars, 1.3907159264, -0.0134157043, -0.0344677967},
    {2415020.0, B::Mars, 0.4284332474, -1.3552354250, -0.0389650205},
    {2378495.0, B::Mars, -1.1119219621, -1.0963263014, 0.0049208507},
    {2341970.0, B::Mars, -1.6387489524, 0.2507105242, 0.0465605913},
    {2305445.0, B::Mars, -0.8307668241, 1.4098595097, 0.0504536061},
    {2268920.0, B::Mars, 0.6495258850, 1.3657302245, 0.0116922368},
    {2232395.0, B::Mars, 1.3910394546, -0.0543839267, -0.0371012758},
    {2195870.0, B::Mars, 0.3890073909, -1.3660431023, -0.0383808949},
    {2159345.0, B::Mars, -1.1440917096, -1.0595533316, 0.0082180884},
    {2122820.0, B::Mars, -1.6278485157, 0.3060194814, 0.0494215740},
    {2451545.0, B::Jupiter, 4.0011740268, 2.9385810077, -0.1017837501},
    {2415020.0, B::Jupiter, -3.0191224350, -4.4582563705, 0.0858641900},
    {2378495.0, B::Jupiter, -0.0180390004, 5.1317748839, -0.0200448490},
    {2341970.0, B::Jupiter, 1.2817318353, -5.0280079874, -0.0091251590},
    {2305445.0, B::Jupiter, -4.0547959775, 3.4799857072, 0.0779960099},
    {2268920.0, B::Jupiter, 4.5891471727, -1.9870837931, -0.0961092251},
    {2232395.0, B::Jupiter, -5.4239396005, -0.5085487291, 0.1247760378},
    {2195870.0, B::Jupiter, 4.2423286340, 2.5898433579, -0.1060307357},
    {2159345.0, B::Jupiter, -3.3554806095, -4.2166702224, 0.0919417675},
    {2122820.0, B::Jupiter, 0.4207861894, 5.1019591310, -0.0280087663},
    {2451545.0, B::Saturn, 6.4064068573, 6.5699929449, -0.3690768029},
    {2415020.0, B::Saturn, -0.3695973750, -10.0582398188, 0.1916854382},
    {2378495.0, B::Saturn, -5.6790910870, 7.1152478120, 0.0978521367},
    {2341970.0, B::Saturn, 8.9934758992, -3.7883225437, -0.2866389234},
    {2305445.0, B::Saturn, -8.6570276346, -4.4809792498, 0.4216252073},
    {2268920.0, B::Saturn, 5.0378574919, 7.5310625790, -0.3348880611},
    {2232395.0, B::Saturn, 1.2601620699, -10.0267935693, 0.1347052714},
    {2195870.0, B::Saturn, -7.1628125747, 5.7482646991, 0.1724961738},
    {2159345.0, B::Saturn, 9.3511669242, -2.1145906249, -0.3231241535},
    {2122820.0, B::Saturn, -7.9395559173, -5.8435867016, 0.4165601597},
    {2451545.0, B::Uranus, 14.4318934159, -13.7343162527, -0.2381421963},
    {2415020.0, B::Uranus, -6.4810833337, -17.8526893406, 0.0177935238},
    {2378495.0, B::Uranus, -18.2708335178, 0.9877655715, 0.2420344280},
    {2341970.0, B::Uranus, -4.2214391936, 18.3160266384, 0.1247592568},
    {2305445.0, B::Uranus, 16.1020987626, 11.4900726864, -0.1664618891},
    {2268920.0, B::Uranus, 17.7683247787, -9.2421595876, -0.2680482375},
    {2232395.0, B::Uranus, -0.7868164612, -19.2532559478, -0.0636424080},
    {2195870.0, B::Uranus, -17.6539243375, -5.1636568776, 0.2124669126},
    {2159345.0, B::Uranus, -9.8287104597, 15.7711888605, 0.1914817351},
    {2122820.0, B::Uranus, 11.8546461039, 15.5595370553, -0.0950189343},
    {2451545.0, B::Neptune, 16.8121116576, -24.9916630908, 0.1272190171},
    {2415020.0, B::Neptune, 1.5164557467, 29.8254538901, -0.6491400216},
    {2378495.0, B::Neptune, -20.3138943578, -22.4908255796, 0.9309151535},
    {2341970.0, B::Neptune, 29.5022811950, 4.5987701114, -0.7740507255},
    {2305445.0, B::Neptune, -26.5823264272, 14.1935610229, 0.3196842255},
    {2268920.0, B::Neptune, 11.1160686193, -28.0548309589, 0.3216732257},
    {2232395.0, B::Neptune, 8.0214324006, 28.7234916080, -0.7759058527},
    {2195870.0, B::Neptune, -24.6234347578, -17.6514428046, 0.9297244003},
    {2159345.0, B::Neptune, 29.8303563036, -2.0338910503, -0.6441246887},
    {2122820.0, B::Neptune, -22.7985170870, 19.5994768858, 0.1206374034},
    {2451545.0, B::EarthMoonBarycentre, -0.1771591440, 0.9672192891, -0.0000009536},
    {2415020.0, B::EarthMoonBarycentre, -0.1883097013, 0.9650388428, 0.0002152687},
    {2378495.0, B::EarthMoonBarycentre, -0.1993643284, 0.9627828195, 0.0004282504},
    {2341970.0, B::EarthMoonBarycentre, -0.2104343221, 0.9603642782, 0.0006462945},
    {2305445.0, B::EarthMoonBarycentre, -0.2214911209, 0.9578778167, 0.0008589738},
    {2268920.0, B::EarthMoonBarycentre, -0.2324953837, 0.9552252051, 0.0010711791},
    {2232395.0, B::EarthMoonBarycentre, -0.2435434218, 0.9524355203, 0.0012855339},
    {2195870.0, B::EarthMoonBarycentre, -0.2544800656, 0.9495642257, 0.0014936626},
    {2159345.0, B::EarthMoonBarycentre, -0.2654471686, 0.9464953236, 0.0017047755},
    {2122820.0, B::EarthMoonBarycentre, -0.2762837551, 0.9433889919, 0.0019144183},
};

// Indexes by the body's underlying integer, so the array must follow the order of TVsopBody, the
// same order the tables array below relies on. It holds only nine names, so it serves only the
// nine real bodies.
const char* Name(TVsopBody b) {
    static const char* names[] = {"Mercury", "Venus",  "Earth",  "EMB",    "Mars",
                                  "Jupiter", "Saturn", "Uranus", "Neptune"};
    return names[static_cast<int>(b)];
}

Extended Dot(TVector a, TVector b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Angle between two directions, arc-seconds.
Extended SeparationArcsec(TVector a, TVector b) {
    // c is the cross product a × b. atan2(|a × b|, a · b) keeps full precision for nearly parallel
    // directions, where acos of a normalised dot product would not, and needs neither vector to be
    // of unit length. The constant converts radians to arc-seconds (180 · 3600 / π).
    const TVector c{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b)) * 206264.80624709636L;
}

} // namespace

// Every check row is evaluated; ASSERT_TRUE ends the test at the first body the evaluator refuses.
// The 1e-9 au bound is ten units of the last decimal given in the check values.
TEST(Vsop87a, ReproducesTheOfficialCheckValues) {
    for (const TCheck& c : Checks) {
        TVector p;
        ASSERT_TRUE(Vsop87aEcliptic(c.Body, c.JD, p));
        // Placed after the ASSERT, so the body and date are attached only to the coordinate
        // comparisons that follow.
        SCOPED_TRACE(testing::Message() << Name(c.Body) << " JD " << c.JD);
        EXPECT_NEAR(static_cast<double>(p.X), c.X, 1e-9);
        EXPECT_NEAR(static_cast<double>(p.Y), c.Y, 1e-9);
        EXPECT_NEAR(static_cast<double>(p.Z), c.Z, 1e-9);
    }
}

// The fast evaluation (shared frequencies, split terms, own reduction and sine) against the plain
// sum of A cos(B + C T) over the same tables, out to the ends of the program's dates, where the
// arguments reach millions of radians and the check values above do not go.
TEST(Vsop87a, FastEvaluationEqualsTheTermByTermSum) {
    // Listed in TVsopBody order, so the loop index b below is both the table's position here and
    // the body passed to Vsop87aEcliptic.
    const TVsopTable* tables[9] = {&Vsop87aMercury, &Vsop87aVenus,  &Vsop87aEarth,
                                   &Vsop87aEmb,     &Vsop87aMars,   &Vsop87aJupiter,
                                   &Vsop87aSaturn,  &Vsop87aUranus, &Vsop87aNeptune};
    // JD 0 and 4 000 000 are the ends of the program's range, far outside the check values' two
    // millennia.
    for (Extended jd : {0.0L, 1721423.5L, 2460000.5L, 4000000.0L}) {
        // T is counted in Julian millennia from J2000: JD 0 gives T = -2451545 / 365250 ≈ -6.712,
        // and JD 4 000 000 gives about +4.24.
        const Extended T = (jd - J2000) / 365250.0L;
        for (int b = 0; b < 9; ++b) {
            const TVsopTable& table = *tables[b];
            Extended coord[3] = {};
            // Each series is a run of Count terms starting at First in the table's shared Terms
            // array. Its sum goes to coordinate Coord (1 to 3, hence the -1), multiplied by T to
            // the power Alpha.
            for (int s = 0; s < table.SeriesCount; ++s) {
                const TVsopSeries& series = table.Series[s];
                Extended sum = 0;
                for (int t = series.First; t < series.First + series.Count; ++t)
                    sum += table.Terms[t][0] * std::cos(table.Terms[t][1] + table.Terms[t][2] * T);
                coord[series.Coord - 1] += sum * std::pow(T, series.Alpha);
            }
            TVector p;
            ASSERT_TRUE(Vsop87aEcliptic(static_cast<TVsopBody>(b), jd, p));
            // The bound grows with the size of X and Y. For Neptune near J2000, |X| + |Y| ≈ 16.8 +
            // 25.0 = 41.8 au, which gives about 4.2e-11 au. Below 1 au the floor of 1e-12 au
            // holds. Z uses the same bound.
            const double tol =
                1e-12 * std::max(1.0, static_cast<double>(std::fabs(coord[0]) + std::fabs(coord[1])));
            SCOPED_TRACE(testing::Message() << table.Name << " JD " << static_cast<double>(jd));
            EXPECT_NEAR(static_cast<double>(p.X), static_cast<double>(coord[0]), tol);
            EXPECT_NEAR(static_cast<double>(p.Y), static_cast<double>(coord[1]), tol);
            EXPECT_NEAR(static_cast<double>(p.Z), static_cast<double>(coord[2]), tol);
        }
    }
}

// 9 is one past the nine bodies. Position and velocity are seeded with non-zero values so that the
// check of p.X and v.Z shows a refusal clears both.
TEST(Vsop87a, RejectsAnUnknownBody) {
    TVector p{1, 2, 3}, v{4, 5, 6};
    EXPECT_FALSE(Vsop87aEcliptic(static_cast<TVsopBody>(9), 2451545.0L, p, &v));
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(v.Z, 0);
}

// Each pair of rows is dotted together: 1 on the diagonal and 0 elsewhere, within 1e-11, means the
// matrix is a pure rotation.
TEST(Vsop87ToFk5, IsOrthonormalAndTurnsTheEclipticPoleToEighteenHours) {
    const auto& m = Vsop87ToFk5;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Extended row = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
            EXPECT_NEAR(static_cast<double>(row), i == j ? 1.0 : 0.0, 1e-11) << i << "," << j;
        }
    // The north ecliptic pole lies at RA 18h, Dec +66.56 deg (90 deg minus the obliquity).
    const TVector pole = Vsop87ToEquator({0, 0, 1});
    // The ecliptic pole turned to the equator has Y = -sin(obliquity); a negative Y with X near
    // zero puts its right ascension at 18h. Z is cos(obliquity), and its arc-cosine in arc-seconds
    // must give 84381.41". X is only held below 1e-6, not to zero.
    EXPECT_NEAR(static_cast<double>(pole.Y), -0.397776982902, 1e-12);
    EXPECT_NEAR(static_cast<double>(std::acos(pole.Z) * 206264.80624709636L), 84381.41, 0.01);
    EXPECT_LT(std::fabs(static_cast<double>(pole.X)), 1e-6);
}

// Planet numbers 1 to 8 map to these bodies in turn, so planet 3 is the Earth-Moon barycentre, not
// the Earth. The expected vector is the ecliptic series multiplied here by Vsop87ToFk5; Plan404
// must reproduce it to 1e-14 au.
TEST(Plan404, GivesTheEclipticSeriesTurnedToTheEquator) {
    const B bodies[8] = {B::Mercury, B::Venus,  B::EarthMoonBarycentre, B::Mars, B::Jupiter, B::Saturn,
                         B::Uranus,  B::Neptune};
    for (double jd : {2451545.0, 2460000.5, 2305445.0}) {
        for (int planet = 1; planet <= 8; ++planet) {
            TVector ecl;
            ASSERT_TRUE(Vsop87aEcliptic(bodies[planet - 1], jd, ecl));
            const auto& m = Vsop87ToFk5;
            const double expected[3] = {
                static_cast<double>(m[0][0] * ecl.X + m[0][1] * ecl.Y + m[0][2] * ecl.Z),
                static_cast<double>(m[1][0] * ecl.X + m[1][1] * ecl.Y + m[1][2] * ecl.Z),
                static_cast<double>(m[2][0] * ecl.X + m[2][1] * ecl.Y + m[2][2] * ecl.Z)};
            TPlan404Data d{};
            d.JD = jd;
            d.Planet = planet;
            ASSERT_EQ(Plan404(&d), Plan404Ok);
            SCOPED_TRACE(testing::Message() << "planet " << planet << " JD " << jd);
            EXPECT_NEAR(d.X, expected[0], 1e-14);
            EXPECT_NEAR(d.Y, expected[1], 1e-14);
            EXPECT_NEAR(d.Z, expected[2], 1e-14);
        }
    }
}

// The velocity in the record's spare doubles against a central difference of positions.
TEST(Plan404, VelocityIsTheRateOfThePosition) {
    // The dates run from JD 1 000 000.5 to 3 900 000.5, well outside the check values. With h =
    // 0.01 day the difference gives au per day, the unit the record's velocity is compared in.
    for (double jd : {2451545.0, 2378495.0, 2460310.5, 1000000.5, 3900000.5}) {
        for (int planet = 1; planet <= 9; ++planet) {
            const double h = 0.01;
            TPlan404Data a{}, b{}, d{};
            a.JD = jd - h, b.JD = jd + h, d.JD = jd;
            a.Planet = b.Planet = d.Planet = planet;
            // The OR of the three statuses is zero only when every call returns 0, which this
            // assertion takes as success.
            ASSERT_EQ(Plan404(&a) | Plan404(&b) | Plan404(&d), 0);
            const double fd[3] = {(b.X - a.X) / (2 * h), (b.Y - a.Y) / (2 * h), (b.Z - a.Z) / (2 * h)};
            const double speed = std::sqrt(d.VX * d.VX + d.VY * d.VY + d.VZ * d.VZ);
            SCOPED_TRACE(testing::Message() << "planet " << planet << " JD " << jd);
            // The bound is relative to the body's speed: for a speed near 0.0172 au/day it is
            // about 1.7e-8 au/day per component.
            EXPECT_NEAR(d.VX, fd[0], 1e-6 * speed);
            EXPECT_NEAR(d.VY, fd[1], 1e-6 * speed);
            EXPECT_NEAR(d.VZ, fd[2], 1e-6 * speed);
        }
    }
}

// ERFA's Plan94 (Simon et al. 1994) is an independent theory in the same J2000 equatorial frame;
// agreement within its accuracy rules out errors of frame, sign and units. The bounds are about
// 1.5 times the largest differences seen over 2000-2030: Plan94's truncated series are worth
// seconds of arc for the inner planets and a minute or more for Jupiter and Saturn, and its
// velocities are much rougher still for the outer planets. A fitted common rotation between the
// two is below 0.5" for Mercury to the barycentre, so the frames agree.
TEST(Plan404, AgreesWithErfaPlan94From2000To2030) {
    // The four limits match, in order, the four differences computed below: the angle between the
    // positions, the relative difference in distance, the angle between the velocities and the
    // relative difference in speed.
    struct TBound {
        double Arcsec, RelDist, VelArcsec, RelSpeed;
    };
    // Indexed by planet number. Entry 0 is never read, and entry 9 is never read either, since the
    // loop stops at planet 8.
    const TBound bounds[9] = {{},
                              {10, 2e-5, 30, 1e-4},
                              {10, 2e-5, 30, 1e-4},
                              {12, 2e-5, 30, 1e-4},
                              {30, 5e-5, 60, 2e-4},
                              {70, 1.5e-4, 400, 1e-3},
                              {120, 2e-4, 900, 5e-3},
                              {30, 2e-4, 1200, 6e-3},
                              {10, 6e-5, 1200, 6e-3}};
    for (int planet = 1; planet <= 8; ++planet) {
        const TBound& bound = bounds[planet];
        Extended worst[4] = {};
        // Steps of 37.3 days from J2000 to JD 2462502.5, 10957.5 days or 30 Julian years later,
        // about 294 samples for each planet.
        for (double jd = 2451545.0; jd <= 2462502.5; jd += 37.3) {
            double pv[2][3];
            // The date is passed as two parts whose sum is the Julian date, here jd + 0. Zero is
            // the status the test requires before comparing.
            ASSERT_EQ(eraPlan94(jd, 0.0, planet, pv), 0);
            TPlan404Data d{};
            d.JD = jd;
            d.Planet = planet;
            ASSERT_EQ(Plan404(&d), Plan404Ok);
            const TVector ours{d.X, d.Y, d.Z}, theirs{pv[0][0], pv[0][1], pv[0][2]};
            const TVector ourVel{d.VX, d.VY, d.VZ}, theirVel{pv[1][0], pv[1][1], pv[1][2]};
            // The distance ratio is the square root of the ratio of squared lengths, minus one.
            // For example, 5.001 au against 5.000 au gives 2e-4.
            const Extended diffs[4] = {
                SeparationArcsec(ours, theirs),
                std::fabs(std::sqrt(Dot(ours, ours) / Dot(theirs, theirs)) - 1),
                SeparationArcsec(ourVel, theirVel),
                std::fabs(std::sqrt(Dot(ourVel, ourVel) / Dot(theirVel, theirVel)) - 1)};
            // Only the largest difference over the whole 30 years is kept for each measure and
            // tested after the loop, so a failure reports the planet rather than the date.
            for (int i = 0; i < 4; ++i)
                worst[i] = std::max(worst[i], diffs[i]);
        }
        SCOPED_TRACE(testing::Message() << "planet " << planet);
        EXPECT_LT(worst[0], bound.Arcsec);
        EXPECT_LT(worst[1], bound.RelDist);
        EXPECT_LT(worst[2], bound.VelArcsec);
        EXPECT_LT(worst[3], bound.RelSpeed);
    }
}
