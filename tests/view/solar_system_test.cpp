/*
 * Tests the solar-system view component: its default scene, the date, scale and centre setters,
 * elongation, which points are drawable, projection to pixels in each plane and in the turned 3D
 * view, object colours, and the recomputing of every body list. Most tests share one TSolarSystem
 * built once per suite, so a test sees the settings earlier tests left behind. Several tests
 * therefore set what they need first, through FlatView or the setters, and put centre, rotations,
 * visibility or lists back at the end. DateOfYear and Pixel are small helpers: a first-of-June
 * date, and a world point's screen pixel as one pair.
 */
#include "Obliquity.h"
#include "SolarSystem.h"
#include "precess404.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One component for the whole suite: building it computes every body and satellite.
class SolarSystemTest : public ::testing::Test {
  protected:
    // Built once before the suite's first test and reused by every TEST_F, because construction
    // computes every planet and satellite.
    static void SetUpTestSuite() { Shared = new TSolarSystem(); }
    // Runs after the suite's last test; the pointer is reset to null so it does not dangle.
    static void TearDownTestSuite() {
        delete Shared;
        Shared = nullptr;
    }
    static TSolarSystem* Shared;
};
TSolarSystem* SolarSystemTest::Shared = nullptr;

// Only Day, Month and Year are set; the time fields keep their default values.
TCalendarDate DateOfYear(int32_t Year) {
    TCalendarDate d;
    d.Day = 1, d.Month = 6, d.Year = Year;
    return d;
}

// Sun as centre, XY plane, Dim 1, 500 x 500 at (0, 0): one AU is 250 pixels.
void FlatView(TSolarSystem& S) {
    S.SetCenterObject(SunBodyNumber);
    // The XY plane drops Z, so each expected pixel follows from X and Y alone.
    S.Plane = TPlane::XY;
    S.SetDim(1);
    S.SetLeft(0);
    S.SetTop(0);
}

// Turns WorldToScreen's two out-parameters into a pair, so one EXPECT_EQ can compare both
// coordinates.
std::pair<int32_t, int32_t> Pixel(const TSolarSystem& S, TVector P) {
    int32_t x, y;
    S.WorldToScreen(P, x, y);
    return {x, y};
}

} // namespace

// Uses a fresh instance rather than the shared one, so the defaults are checked on an object no
// other test has changed.
TEST(SolarSystem, ConstructorBuildsTheDefaultScene) {
    TSolarSystem s;
    EXPECT_EQ(s.Width(), 500);
    EXPECT_EQ(s.Height(), 500);
    EXPECT_EQ(s.Left(), 0);
    EXPECT_EQ(s.Top(), 0);
    EXPECT_EQ(s.LastCanvas(), nullptr);
    EXPECT_EQ(s.ColorScheme(), 2);
    EXPECT_EQ(s.MarkSizeMode(), 0);
    EXPECT_FALSE(s.CanShowObjects());
    EXPECT_EQ(s.Dim(), 2);
    EXPECT_EQ(s.GridSpacing(), 0.5L);
    // The visible range is plus or minus Dim on each axis, so the default Dim of 2 gives XMin -2
    // and YMax 2.
    EXPECT_EQ(s.XMin(), -2);
    EXPECT_EQ(s.YMax(), 2);
    EXPECT_EQ(s.CenterObject(), 9);
    EXPECT_EQ(s.Plane, TPlane::D3);
    EXPECT_EQ(s.GridMode, 2);
    EXPECT_TRUE(s.ShowOrbits && s.ShowNames && s.ShowSun && s.ShowDirections && s.ShowSatellites);
    EXPECT_FALSE(s.ShowRotAxis || s.ShowRotation || s.ShowPerpendiculars || s.ShowApsides ||
                 s.ShowLineOfNodes);
    EXPECT_EQ(s.GridColor, 0x505050u);
    EXPECT_EQ(s.PerpendicularColor, 0x505050u);
    EXPECT_EQ(s.SunColor, 0x00FFFFu);
    EXPECT_EQ(s.BgColor, 0u);
    EXPECT_EQ(s.AxesColor, 0u);
    EXPECT_NEAR(static_cast<double>(s.RotX()), 45, 1e-15);
    EXPECT_NEAR(static_cast<double>(s.RotY()), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(s.RotZ()), 45, 1e-15);

    // Planets in body-number order with their colours; satellites in the order of their numbers.
    const std::vector<std::vector<int32_t>> satellites = {
        {13},
        {},
        {},
        {},
        {140, 141, 142, 143},
        {156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167},
        {170, 171, 172, 173, 174},
        {},
        {}};
    const TColor colors[9] = {0xFF0000, 0x0080FF, 0xFFFFFF, 0x0000FF, 0x808000,
                              0xC0C0C0, 0xFFFF00, 0xFFA0A0, 0xA0A0A0};
    ASSERT_EQ(s.PlanetsList().Count(), 9);
    // For each body number the planet must carry that number and colour and list the expected
    // satellites, and each satellite must point back to its planet as Parent.
    for (int32_t i = 0; i < 9; ++i) {
        const TPlanet& planet = s.Planet(i);
        EXPECT_EQ(planet.BodyNumber, i);
        EXPECT_EQ(planet.Color, colors[i]);
        EXPECT_EQ(s.GetObjectColor(i), colors[i]);
        std::vector<int32_t> numbers;
        for (const auto& satellite : planet.Satellites) {
            numbers.push_back(satellite->BodyNumber);
            EXPECT_EQ(satellite->Parent, &planet);
            EXPECT_EQ(satellite->Color, 0x008080u);
        }
        EXPECT_EQ(numbers, satellites[static_cast<size_t>(i)]) << i;
        // A distance over 0.3 AU shows that positions exist before any SetDate call.
        EXPECT_GT(VecLength(planet.Position), 0.3L) << "computed by the constructor";
    }
    EXPECT_EQ(s.AsteroidsList().Count(), 0);
    EXPECT_EQ(s.AsteroidsFullList().Count(), 0);
    EXPECT_EQ(s.DirectionList().Count(), 0);
}

// 1950 and 2050 are the edges and both are included; 1949 and 2051 fall just outside.
TEST_F(SolarSystemTest, SetDateShowsMinorBodiesOnlyFrom1950To2050) {
    for (auto [year, canShow] : {std::pair{1949, false}, {1950, true}, {2050, true}, {2051, false}}) {
        // The year reads back even where minor bodies cannot be shown, so the date is taken either
        // way.
        Shared->SetDate(DateOfYear(year));
        EXPECT_EQ(Shared->CanShowObjects(), canShow) << year;
        EXPECT_EQ(Shared->Date().Year, year);
    }
    // Recompute leaves the obliquity state at the date, whatever the satellites' orbits did.
    EXPECT_EQ(Obliquity.JD, Shared->JulianDay());
}

TEST_F(SolarSystemTest, DimChoosesTheGridSpacingAndIgnoresValuesOutOfRange) {
    for (auto [dim, spacing] : {std::pair{2.0L, 0.5L},
                                {1.99L, 0.25L},
                                {100.0L, 20.0L},
                                {0.001L, 0.001L},
                                {0.0079L, 0.001L},
                                {0.008L, 0.002L},
                                {7.5L, 1.0L},
                                {10.0L, 2.5L}}) {
        Shared->SetDim(dim);
        EXPECT_EQ(Shared->Dim(), dim);
        EXPECT_EQ(Shared->GridSpacing(), spacing) << static_cast<double>(dim);
        EXPECT_EQ(Shared->XMin(), -dim);
        EXPECT_EQ(Shared->XMax(), dim);
        EXPECT_EQ(Shared->YMin(), -dim);
        EXPECT_EQ(Shared->YMax(), dim);
    }
    // A known start of Dim 3, with spacing 0.5, lets the loop check that each rejected value
    // leaves Dim, spacing and bounds unchanged.
    Shared->SetDim(3);
    // The rejected values are one below 0.001, one above 100, a negative one and NaN.
    for (Extended bad : {0.0009L, 100.5L, -1.0L, std::numeric_limits<Extended>::quiet_NaN()}) {
        Shared->SetDim(bad);
        EXPECT_EQ(Shared->Dim(), 3);
        EXPECT_EQ(Shared->GridSpacing(), 0.5L);
        EXPECT_EQ(Shared->XMax(), 3);
    }
}

TEST_F(SolarSystemTest, CenterObjectAcceptsOnlyPlanetsAndTheSun) {
    Shared->SetDate(DateOfYear(2001));
    // Centring on body 0 makes CenterPos equal that planet's position exactly.
    Shared->SetCenterObject(0);
    const TVector earth = Shared->Planet(0).Position;
    EXPECT_EQ(VecLength(VecSub(Shared->CenterPos(), earth)), 0);
    // 10, -1 and 13 are refused and the centre stays at 0; 13 is a satellite's number, so a
    // satellite cannot be the centre either.
    for (int32_t bad : {10, -1, 13}) {
        Shared->SetCenterObject(bad);
        EXPECT_EQ(Shared->CenterObject(), 0);
    }
    // The centre follows its body when the date changes.
    TCalendarDate later = DateOfYear(2001);
    // Three months later the Earth has moved more than 1 AU from its June place, and CenterPos has
    // moved with it.
    later.Month = 9;
    Shared->SetDate(later);
    EXPECT_EQ(VecLength(VecSub(Shared->CenterPos(), Shared->Planet(0).Position)), 0);
    EXPECT_GT(VecLength(VecSub(Shared->CenterPos(), earth)), 1);
    // Puts the Sun back as centre for the later tests on the shared instance.
    Shared->SetCenterObject(9);
    EXPECT_EQ(VecLength(Shared->CenterPos()), 0);
}

TEST_F(SolarSystemTest, ElongationIsTheAngleAtTheCentreOrMinus99) {
    Shared->SetCenterObject(9);
    // -99 means there is no angle to give: with the Sun at the centre, and for a point at the
    // centre itself.
    EXPECT_EQ(Shared->Elongation({1, 2, 3}), -99);
    Shared->SetCenterObject(0);
    const TVector earth = Shared->CenterPos();
    EXPECT_EQ(Shared->Elongation(earth), -99);
    // Beyond the Sun on the Earth-Sun line: 0, to the law of cosines' 1e-9 near a zero angle (and
    // never NaN, though rounding pushes the cosine past 1 for some points).
    for (Extended k : {-1.5L, -0.25L, -3.0L, -1e-3L})
        EXPECT_NEAR(static_cast<double>(Shared->Elongation(VecScale(earth, k))), 0, 1e-9);
    // At twice the Earth's vector the point lies straight away from the Sun as seen from the
    // Earth, so the angle is Pi; angles are in radians.
    EXPECT_NEAR(static_cast<double>(Shared->Elongation(VecScale(earth, 2))), static_cast<double>(Pi), 1e-9);
    // A point off the Earth perpendicular to the Sun's direction: 90 degrees.
    const TVector side = VecAdd(earth, {-earth.Y, earth.X, 0});
    EXPECT_NEAR(static_cast<double>(Shared->Elongation(side)), static_cast<double>(HalfPi), 1e-15);
    Shared->SetCenterObject(9);
}

TEST_F(SolarSystemTest, IsDrawableWithinFiveHalfWidthsAndOutsideTheSunsMark) {
    Shared->SetCenterObject(9);
    Shared->SetDim(2);
    // With Dim 2 the limit is 5 times Dim, 10 AU from the centre, and it is inclusive: 10 passes
    // and a point a little past it fails.
    EXPECT_TRUE(Shared->IsDrawable({10, 0, 0}));
    EXPECT_FALSE(Shared->IsDrawable({10.000001L, 0, 0}));
    EXPECT_TRUE(Shared->IsDrawable({0, 0, 0}));
    EXPECT_TRUE(Shared->IsDrawable({0, 0.06L, 0}));    // 0.03 * Dim from the Sun
    EXPECT_FALSE(Shared->IsDrawable({0, 0.0599L, 0})); // hidden behind the Sun's mark
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    EXPECT_FALSE(Shared->IsDrawable({nan, nan, nan}));

    Shared->SetCenterObject(7); // Neptune lies 30 AU out: the Sun is more than 5 Dim away
    EXPECT_FALSE(Shared->IsDrawable({0, 0, 0}));
    // The centre point passes because it lies at distance zero from the centre, away from the
    // Sun's mark.
    EXPECT_TRUE(Shared->IsDrawable(Shared->CenterPos()));
    Shared->SetCenterObject(9);
}

TEST_F(SolarSystemTest, WorldToScreenInEveryPlane) {
    FlatView(*Shared);
    struct TCase {
        TPlane Plane;
        TVector P;
        int32_t X, Y;
    };
    // At 250 pixels per AU about the middle pixel (250, 250), with screen Y growing downward: +1
    // AU in Y is row 0. XZ puts Z on the vertical axis, and ZY puts Z across and Y up.
    const TCase cases[] = {
        {TPlane::XY, {0, 0, 0}, 250, 250},       {TPlane::XY, {1, 0, 0}, 500, 250},
        {TPlane::XY, {0, 1, 0}, 250, 0},         {TPlane::XY, {-1, -1, 0}, 0, 500},
        {TPlane::XY, {0.0036L, 0, 5}, 250, 250}, // 250.9 drops to 250; Z is not shown
        {TPlane::XY, {-1.0028L, 0, 0}, 0, 250},  // -0.7 drops toward zero: the edge column
        {TPlane::XZ, {0, 0, 1}, 250, 0},         {TPlane::XZ, {1, 7, 0}, 500, 250},
        {TPlane::ZY, {1, 0, 0}, 250, 250},       {TPlane::ZY, {0, 1, -1}, 0, 0},
    };
    for (const TCase& c : cases) {
        Shared->Plane = c.Plane;
        EXPECT_EQ(Pixel(*Shared, c.P), std::pair(c.X, c.Y))
            << int(c.Plane) << " " << static_cast<double>(c.P.X);
        // Moving the view by Left 63 and Top 50 moves the pixel by exactly that much; the offset
        // is then reset for the next case.
        Shared->SetLeft(63);
        Shared->SetTop(50);
        EXPECT_EQ(Pixel(*Shared, c.P), std::pair(c.X + 63, c.Y + 50));
        Shared->SetLeft(0);
        Shared->SetTop(0);
    }
}

TEST_F(SolarSystemTest, ThreeDimensionalViewTurnsAboutZThenYThenX) {
    FlatView(*Shared);
    Shared->Plane = TPlane::D3;
    // With every rotation at zero, the 3D view must give the same pixels as the flat XY plane.
    Shared->SetRotX(0);
    Shared->SetRotY(0);
    Shared->SetRotZ(0);
    for (TVector p : {TVector{0.3L, -0.7L, 0.2L}, TVector{-0.9L, 0.45L, -1}}) {
        Shared->Plane = TPlane::D3;
        const auto d3 = Pixel(*Shared, p);
        Shared->Plane = TPlane::XY;
        EXPECT_EQ(d3, Pixel(*Shared, p));
    }
    Shared->Plane = TPlane::D3;
    Shared->SetRotZ(90);
    EXPECT_EQ(Pixel(*Shared, {1, 0, 0}), std::pair(250, 0)); // where (0, 1, 0) lies in XY
    // The matrix is Rx * Ry * Rz of the stored angles.
    Shared->SetRotX(30);
    Shared->SetRotY(-20);
    Shared->SetRotZ(75);
    // Going by the angles passed in, MatRotation's first argument picks the X, Y or Z axis; in
    // this product a point is turned by Rz first, then Ry, then Rx.
    const TMatrix expected = MatMul(MatMul(MatRotation(0, DegToRad(30)), MatRotation(1, DegToRad(-20))),
                                    MatRotation(2, DegToRad(75)));
    EXPECT_EQ(Shared->ViewMatrix(), expected);
    EXPECT_NEAR(static_cast<double>(Shared->RotY()), -20, 1e-15);
    // Puts back the 45, 0, 45 default so later tests on the shared instance see the default view.
    Shared->SetRotX(45);
    Shared->SetRotY(0);
    Shared->SetRotZ(45);
}

TEST_F(SolarSystemTest, WorldToScreenFollowsTheCentreAndSurvivesAbsurdPoints) {
    FlatView(*Shared);
    // The centre body's position always lands on the middle pixel.
    Shared->SetCenterObject(3);
    EXPECT_EQ(Pixel(*Shared, Shared->Planet(3).Position), std::pair(250, 250));
    Shared->SetCenterObject(9);
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    // Beyond the 64-bit range (and NaN) the truncation gives 0 instead of undefined behaviour.
    EXPECT_EQ(Pixel(*Shared, {nan, nan, nan}), std::pair(0, 500));
    EXPECT_EQ(Pixel(*Shared, {1e30L, 0, 0}), std::pair(0, 250));
    // Within 64 bits only the low 32 are kept: 2^32 AU / 250 pixels per AU, plus one AU.
    EXPECT_EQ(Pixel(*Shared, {4294967296.0L / 250, 0, 0}).first, 250);
}

TEST_F(SolarSystemTest, ObjectColoursRecolourTheBodiesThatUseThem) {
    // Key 11 recolours the chosen asteroids and the full minor-body list together.
    auto* asteroid = Shared->AsteroidsList().Add(std::make_unique<TAsteroid>("Eros", TOrbitalElements{}, 1));
    Shared->SetObjectColor(3, 0x010203);
    EXPECT_EQ(Shared->Planet(3).Color, 0x010203u);
    Shared->SetObjectColor(11, 0x040506);
    EXPECT_EQ(asteroid->Color, 0x040506u);
    EXPECT_EQ(Shared->AsteroidsFullList().Color, 0x040506u);
    // Key 12 recolours every satellite: 22 of them, 1 + 4 + 12 + 5 from the constructor's lists.
    Shared->SetObjectColor(12, 0x070809);
    int recoloured = 0;
    for (int32_t i = 0; i < 9; ++i)
        for (const auto& satellite : Shared->Planet(i).Satellites)
            recoloured += satellite->Color == 0x070809u;
    EXPECT_EQ(recoloured, 22);
    // Key 9 is the Sun's alone; no planet takes that colour.
    Shared->SetObjectColor(9, 0x0A0B0C);
    EXPECT_EQ(Shared->GetObjectColor(9), 0x0A0B0Cu);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NE(Shared->Planet(i).Color, 0x0A0B0Cu);
    // Keys out of range throw out_of_range, both when reading and when setting.
    EXPECT_THROW(Shared->GetObjectColor(13), std::out_of_range);
    EXPECT_THROW(Shared->SetObjectColor(-1, 0), std::out_of_range);
    // Removes the added bodies so later tests start with empty lists.
    Shared->AsteroidsList().Clear();
    Shared->AsteroidsFullList().Clear();
}

TEST_F(SolarSystemTest, RecomputeUpdatesEveryListInvisibleBodiesToo) {
    // The chosen body and all 10000 dots share these elements, so one reference position checks
    // them all.
    TOrbitalElements e;
    e.Epoch = 2451545, e.Incl = 10, e.Node = 80, e.Peri = 150, e.A = 2.7L, e.N = 0.22L, e.Ecc = 0.08L,
    e.L = 40;
    auto* chosen = Shared->AsteroidsList().Add(std::make_unique<TAsteroid>("Ceres", e, 0));
    // Hidden on purpose: Recompute must update bodies that are not drawn.
    chosen->Visible = false;
    // With two update threads, the first and last dots are both checked whichever thread computed
    // them.
    Shared->SetUpdateThreads(2);
    for (int i = 0; i < 10000; ++i)
        Shared->AsteroidsFullList().Add(e);
    Shared->Planet(6).Visible = false;
    Shared->SetDate(DateOfYear(2010));
    const Extended jd = Shared->JulianDay();
    // Chosen bodies and dots alike in the frame of the date, whatever thread computed them.
    const TMatrix frame = EclipticJ2000ToDate(jd);
    EXPECT_LT(VecLength(VecSub(chosen->Position, MatTransform(ElementsToPosition(e, jd), frame))), 1e-15L);
    // Chosen bodies hold no orbit points: the drawing computes them a body at a time.
    EXPECT_FALSE(chosen->OrbitPoints.Held());
    TOrbitPoints::TArray points;
    // The first orbit point lies one step of 359 past the date, a step being the period of 360/N
    // days divided by 359.
    chosen->ComputeOrbitPoints(jd, points);
    EXPECT_LT(VecLength(VecSub(points[0], MatTransform(ElementsToPosition(e, jd + 360 / e.N / 359), frame))),
              1e-15L);
    const TVector first = Shared->AsteroidsFullList().Position(0);
    const TVector last = Shared->AsteroidsFullList().Position(9999);
    // Dots in floats, turned to the frame of the date as the chosen bodies are.
    EXPECT_LT(VecLength(VecSub(first, MatTransform(ElementsToPosition(e, jd), frame))), 2e-6L);
    EXPECT_LT(VecLength(VecSub(last, MatTransform(ElementsToPosition(e, jd), frame))), 2e-6L);
    const TOEObject& uranus = Shared->Planet(6);
    // The hidden planet was still recomputed: the epoch of its elements is now the date's Julian
    // day.
    EXPECT_EQ(Extended(uranus.Elements.Epoch), jd);
    // Makes the planet visible again for later tests.
    Shared->Planet(6).Visible = true;
    Shared->AsteroidsList().Clear();
    Shared->AsteroidsFullList().Clear();
}
