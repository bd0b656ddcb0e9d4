// What Draw paints, checked on a recording canvas: colour schemes and mark sizes, grids, orbit
// steps, perpendiculars, apsides and nodes, satellites, Saturn's rings, rotation axes and arcs, the
// Sun and direction lines.
#include "Elements.h"
#include "Obliquity.h"
#include "RecordingCanvas.h"
#include "SceneCaption.h"
#include "SolarSystem.h"
#include "precess404.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

constexpr TCalendarDate Jan2000{1, 1, 2000, 12, 0, 0, 0}; // JD 2451545

class Draw : public ::testing::Test {
  protected:
    void SetUp() override {
        Sys.SetUpdateThreads(1);
        Sys.SetDate(Jan2000);
    }
    // A square of Size pixels at (Left, Top).
    void Paint(int Size = 500, uint8_t Marks = 0, uint8_t Scheme = 2, int Left = 0, int Top = 0) {
        Canvas.Clear();
        Sys.Draw(&Canvas, Top, Left, Size, Size, Marks, Scheme);
    }
    TAsteroid& AddAsteroid(Extended A, Extended Ecc, TColor Color, Extended Incl = 0, Extended Node = 0) {
        TOrbitalElements e;
        e.Epoch = 2451545;
        e.A = A;
        e.Ecc = Ecc;
        e.Incl = Incl;
        e.Node = Node;
        e.Peri = Node + 30;
        e.L = 10;
        e.N = 0.9856076686L / (A * std::sqrt(A));
        auto* body = Sys.AsteroidsList().Add(std::make_unique<TAsteroid>("Test", e, Color));
        Sys.Recompute();
        return *body;
    }
    // Everything off but what a test switches on.
    void Bare() {
        Sys.ShowNames = Sys.ShowSun = Sys.ShowSatellites = Sys.ShowDirections = false;
        Sys.GridMode = 0;
        for (int i = 0; i < 9; ++i)
            Sys.Planet(i).Visible = false;
    }
    size_t PixelsOf(TColor C) const {
        return Canvas
            .Where([C](const TCanvasOp& o) { return o.Kind == TCanvasOp::Pixel && o.PixelColor == C; })
            .size();
    }
    size_t LinesOf(TColor C) const {
        return Canvas.Where([C](const TCanvasOp& o) { return o.Kind == TCanvasOp::Line && o.PenColor == C; })
            .size();
    }

    TSolarSystem Sys;
    TRecordingCanvas Canvas;
};

TEST_F(Draw, ColourSchemesRecolourEverythingButDirectionLines) {
    Sys.Plane = TPlane::XY;
    Sys.GridColor = 0x0000FF; // red
    Sys.BgColor = 0x203040;
    Sys.DirectionList().Add(std::make_unique<TDirection>(9, 3, 0x00FF00));
    struct {
        uint8_t Scheme;
        TColor Background, Grid, Earth, Sun;
    } cases[] = {
        {0, 0xFFFFFF, 0x000000, 0x000000, 0x000000},
        {1, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {2, 0x203040, 0x0000FF, 0xFF0000, 0x00FFFF},
        {3, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FFFF},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.Scheme));
        Paint(500, 0, c.Scheme);
        auto fills = Canvas.OfKind(TCanvasOp::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].BrushColor, c.Background);
        // The v = 0 grid line and its labels.
        auto axis = Canvas.Where(
            [](const TCanvasOp& o) { return o.Kind == TCanvasOp::Line && o.X1 == 250 && o.X2 == 250; });
        ASSERT_FALSE(axis.empty());
        EXPECT_EQ(axis[0].PenColor, c.Grid);
        EXPECT_EQ(Canvas.Texts("0")[0].FontColor, c.Grid);
        EXPECT_EQ(Canvas.Texts("Earth").at(0).FontColor, c.Earth);
        EXPECT_EQ(Canvas.Texts("Sun").at(0).FontColor, c.Sun);
        EXPECT_EQ(LinesOf(0x00FF00), 1u) << "direction line in its own colour";
    }
}

TEST_F(Draw, MarkSizeModesSetFrameDotsAndOrbitPattern) {
    Sys.Plane = TPlane::XY;
    Sys.GridMode = 0;
    struct {
        uint8_t Mode;
        bool Frame;
        int Dot, SunRadius;
        size_t PatternPixels;
    } cases[] = {{0, false, 2, 3, 1}, {1, true, 4, 6, 5}, {2, true, 8, 12, 9}};
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        Paint(500, c.Mode);
        auto frames = Canvas.OfKind(TCanvasOp::FrameRect);
        ASSERT_EQ(frames.size(), c.Frame ? 1u : 0u);
        if (c.Frame) {
            EXPECT_EQ(frames[0].PenWidth, 2);
            EXPECT_EQ(frames[0].PenColor, 0x000000u);
            EXPECT_EQ(std::vector<int>({frames[0].X1, frames[0].Y1, frames[0].X2, frames[0].Y2}),
                      std::vector<int>({0, 0, 500, 500}));
        }
        // Mars is far below a pixel at this scale: its disc gets the smallest mark.
        int32_t x, y;
        Sys.WorldToScreen(Sys.Planet(3).Position, x, y);
        auto mars = Canvas.Where([&](const TCanvasOp& o) {
            return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0x0000FF && o.DotX() == x && o.DotY() == y;
        });
        ASSERT_EQ(mars.size(), 1u);
        EXPECT_EQ(mars[0].X2 - mars[0].X1, 2 * c.Dot + 1);
        EXPECT_EQ(mars[0].PenStyle, TPenStyle::Clear);
        // The Sun's disc box has no extra pixel.
        auto sun = Canvas.Where(
            [](const TCanvasOp& o) { return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0x00FFFF; });
        ASSERT_EQ(sun.size(), 1u);
        EXPECT_EQ(
            std::vector<int>({sun[0].X1, sun[0].Y1, sun[0].X2, sun[0].Y2}),
            std::vector<int>({250 - c.SunRadius, 250 - c.SunRadius, 250 + c.SunRadius, 250 + c.SunRadius}));
        EXPECT_EQ(PixelsOf(0x0000FF) % c.PatternPixels, 0u);
        EXPECT_EQ(PixelsOf(0x0000FF) / c.PatternPixels, 359u) << "Mars's orbit: every point";
    }
    // Up close the disc has the planet's true size: Jupiter's 0.000956 AU at Dim 0.01 and
    // 500 pixels is Round(11.95) = 12 pixels in radius.
    Sys.SetCenterObject(4);
    Sys.SetDim(0.01L);
    Paint();
    auto jupiter = Canvas.Where(
        [](const TCanvasOp& o) { return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0x808000; });
    ASSERT_EQ(jupiter.size(), 1u);
    EXPECT_EQ(jupiter[0].X1, 250 - 12);
    EXPECT_EQ(jupiter[0].X2, 250 + 13);
}

TEST_F(Draw, PlaneGridsAtThe500PixelExample) {
    Sys.Plane = TPlane::XY;
    Sys.GridMode = 2; // Dim 2: spacing 0.5, n = 4, lines at -2.5 .. 2
    Paint();
    std::set<int> vertical, horizontal;
    for (auto& o : Canvas.OfKind(TCanvasOp::Line)) {
        if (o.PenColor != 0x505050) continue;
        if (o.X1 == o.X2 && o.Y1 == 0 && o.Y2 == 500) vertical.insert(o.X1);
        if (o.Y1 == o.Y2 && o.X1 == 0 && o.X2 == 500) horizontal.insert(o.Y1);
    }
    EXPECT_EQ(vertical, (std::set<int>{-62, 0, 62, 125, 187, 250, 312, 375, 437, 500}));
    EXPECT_EQ(horizontal, (std::set<int>{562, 500, 438, 375, 313, 250, 188, 125, 63, 0}));
    // "2" labels the top line (at the left edge) and the right column (at the top edge).
    auto two = Canvas.Texts("2");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].X1, 502);
    EXPECT_EQ(two[0].Y1, 2);
    EXPECT_EQ(two[1].X1, 2);
    EXPECT_EQ(two[1].Y1, 2);
    EXPECT_EQ(Canvas.Texts("-2.5").size(), 2u);
    EXPECT_EQ(Canvas.Texts("1.5").size(), 2u);

    // Radial: rings of 0.5 .. 2.5 AU, both axes through the centre.
    Sys.GridMode = 1;
    Paint();
    std::vector<int> radii;
    for (auto& o : Canvas.OfKind(TCanvasOp::Ellipse))
        if (o.PenColor == 0x505050 && o.BrushStyle == TBrushStyle::Clear) radii.push_back(250 - o.X1);
    EXPECT_EQ(radii, (std::vector<int>{62, 125, 187, 250, 312}));
    EXPECT_EQ(Canvas.Texts("2.5").size(), 2u);
    auto axes = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Line && o.PenColor == 0x505050 && (o.X1 == 250 || o.Y1 == 250);
    });
    EXPECT_EQ(axes.size(), 2u);

    // 3D: eleven lines each way through the centre body, 4 Dim long, no labels; radial draws nothing.
    Sys.Plane = TPlane::D3;
    Sys.GridMode = 2;
    Sys.ShowNames = false;
    Paint();
    EXPECT_EQ(LinesOf(0x505050), 22u);
    EXPECT_TRUE(Canvas.OfKind(TCanvasOp::TextOp).empty());
    Sys.GridMode = 1;
    Paint();
    EXPECT_EQ(LinesOf(0x505050), 0u);
}

TEST_F(Draw, OrbitStepsFollowSizeAndEccentricity) {
    Bare();
    Sys.SetDim(3); // Dim/2 1.5, Dim/3 1, Dim/4 0.75, Dim/5 0.6
    struct {
        Extended A, Ecc;
        size_t Dots;
    } cases[] = {
        {2.0L, 0.2L, 359},  // level 1: points 1..359
        {0.9L, 0.85L, 359}, // level 3, two steps less for e > 0.7 and e > 0.8: step 1
        {0.9L, 0.5L, 120},  // level 3: points 1, 3, 6, .. 357
        {1.2L, 0.75L, 359}, // level 2 - 1
        {0.7L, 0.1L, 90},   // level 4: points 1, 4, .. 356
        {0.5L, 0.1L, 359},  // level 0: step 1
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "a " << double(c.A) << " e " << double(c.Ecc));
        Sys.AsteroidsList().Clear();
        AddAsteroid(c.A, c.Ecc, 0x123456);
        Paint();
        EXPECT_EQ(PixelsOf(0x123456), c.Dots);
    }
}

TEST_F(Draw, AllObjectsAreDotsInTheirColourWhileTheYearAllows) {
    Bare();
    Sys.Plane = TPlane::XY;
    Sys.SetUpdateThreads(3); // long lists are projected in slices
    const int count = 30000;
    for (int i = 0; i < count; ++i) {
        TOrbitalElements e;
        e.Epoch = 2451545;
        e.A = 1 + i % 7 * 0.1L;
        e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
        e.L = 360.0L * i / count;
        Sys.AsteroidsFullList().Add(e);
    }
    Sys.AsteroidsFullList().Add(TOrbitalElements{2451545, 0, 0, 0, 50, 0.003L, 0, 0});
    Sys.SetObjectColor(MinorBodyColorIndex, 0x00AA00);
    Sys.Recompute();
    Paint();
    ASSERT_EQ(Canvas.OfKind(TCanvasOp::Pixel).size(), size_t(count)) << "all but the one beyond 5 Dim";
    EXPECT_EQ(PixelsOf(0x00AA00), size_t(count));
    Sys.SetDate(TCalendarDate{31, 12, 1949, 0, 0, 0, 0});
    Paint();
    EXPECT_TRUE(Canvas.OfKind(TCanvasOp::Pixel).empty());
}

TEST_F(Draw, ApsidesAndNodesBelongToTheOrbitPhase) {
    Bare();
    Sys.Plane = TPlane::XY;
    Sys.SetDim(3);
    Sys.ShowApsides = Sys.ShowLineOfNodes = true;
    // Node at 90 degrees: the line of nodes lies on the Y axis, through the Sun.
    AddAsteroid(2, 0.1L, 0x204080, 10, 90);
    Paint();
    EXPECT_EQ(Canvas.Texts("P").size(), 1u);
    EXPECT_EQ(Canvas.Texts("A").size(), 1u);
    auto nodes = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Line && o.PenColor == ScaleColor(0x204080, 50);
    });
    ASSERT_EQ(nodes.size(), 2u);
    for (auto& n : nodes) {
        EXPECT_EQ(n.X1, 250);
        EXPECT_EQ(n.Y1, 250);
        EXPECT_NEAR(n.X2, 250, 1);
    }
    EXPECT_GT(std::max(nodes[0].Y2, nodes[1].Y2), 250 + 40);
    EXPECT_LT(std::min(nodes[0].Y2, nodes[1].Y2), 250 - 40);
    // The apsis dots are visible discs in the apsides colour.
    auto dots = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Ellipse && o.BrushColor == ScaleColor(0x204080, 50);
    });
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].BrushStyle, TBrushStyle::Solid);

    // A small orbit (level 0) has neither; neither has any orbit with the orbits off.
    Sys.SetDim(12);
    Paint();
    EXPECT_TRUE(Canvas.Texts("P").empty());
    EXPECT_EQ(LinesOf(ScaleColor(0x204080, 50)), 0u);
    EXPECT_GT(PixelsOf(0x204080), 0u);
    Sys.SetDim(3);
    Sys.ShowOrbits = false;
    Paint();
    EXPECT_TRUE(Canvas.Texts("P").empty());
    EXPECT_EQ(LinesOf(ScaleColor(0x204080, 50)), 0u);
    EXPECT_EQ(PixelsOf(0x204080), 0u);
}

// Minor bodies' elements refer to the J2000.0 ecliptic: their apsides are drawn in the frame of the
// date like their orbit points, so in 2050 (0.7 degrees of precession) the perihelion mark sits
// where the turned perihelion lies, not some pixels beside it.
TEST_F(Draw, MinorBodyApsidesLieInTheFrameOfTheDate) {
    Bare();
    Sys.SetDate({1, 1, 2050, 0, 0, 0, 0});
    Sys.Plane = TPlane::XY;
    Sys.SetDim(2);
    Sys.ShowApsides = true;
    TAsteroid& body = AddAsteroid(2, 0.1L, 0x204080, 10, 90);
    Paint(2000);
    TOrbitalElements e = body.Elements;
    e.L = e.Peri;
    const TVector q = ElementsToPosition(e, e.Epoch);
    int wantX, wantY, oldX, oldY;
    Sys.WorldToScreen(MatTransform(q, EclipticJ2000ToDate(Sys.JulianDay())), wantX, wantY);
    Sys.WorldToScreen(q, oldX, oldY);
    ASSERT_GT(std::abs(wantX - oldX) + std::abs(wantY - oldY), 8); // the fault is visible
    auto dots = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Ellipse && o.BrushColor == ScaleColor(0x204080, 50);
    });
    ASSERT_EQ(dots.size(), 2u);
    const TCanvasOp& perihelion = dots[0];
    EXPECT_NEAR((perihelion.X1 + perihelion.X2 - 1) / 2, wantX, 1);
    EXPECT_NEAR((perihelion.Y1 + perihelion.Y2 - 1) / 2, wantY, 1);
}

// A foreign or crafted scene may hold orbits that are no ellipses: whatever cannot be drawn is
// skipped, and everything else is drawn as usual.
TEST_F(Draw, OrbitsThatAreNoEllipsesAreSkippedWithEverythingSwitchedOn) {
    Sys.Plane = TPlane::XY;
    Sys.SetDim(3);
    Sys.ShowApsides = Sys.ShowLineOfNodes = Sys.ShowPerpendiculars = Sys.ShowRotAxis = Sys.ShowRotation =
        true;
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct {
        Extended A, Ecc, N;
    } cases[] = {
        {2, 1.2L, 0.35L}, {2, 1, 0.35L},      {2, nan, 0.35L}, {2, -0.1L, 0.35L},
        {2, inf, 0.35L},  {nan, 0.2L, 0.35L}, {2, 0.2L, nan},  {inf, 0.5L, 0.35L},
    };
    for (auto& c : cases) {
        TOrbitalElements e;
        e.Epoch = 2451545;
        e.A = c.A;
        e.Ecc = c.Ecc;
        e.N = c.N;
        e.Incl = 10;
        e.Peri = 30;
        Sys.AsteroidsList().Add(std::make_unique<TAsteroid>("Odd", e, 0x102030));
    }
    Sys.Recompute();
    ASSERT_NO_THROW(Paint());
    // Nothing of the odd bodies, everything of the planets: the Earth's apsides with their dates.
    EXPECT_EQ(PixelsOf(0x102030), 0u);
    EXPECT_EQ(LinesOf(ScaleColor(0x102030, 50)), 0u);
    EXPECT_EQ(Canvas.Texts("P").size(), 0u);
    EXPECT_EQ(Canvas.Texts("P  (03.01.2000)").size(), 1u);
    EXPECT_GT(PixelsOf(Sys.Planet(0).Color), 0u);
}

TEST_F(Draw, PlanetApsidesCarryTheirPassageDatesWhileTheTablesLast) {
    Bare();
    Sys.ShowApsides = true;
    for (int i = 0; i < 9; ++i)
        Sys.Planet(i).Visible = true;
    // Dim 1.5: Mercury to Jupiter (Saturn's apsides lie beyond 5 Dim).
    Sys.SetDim(1.5L);
    Paint();
    EXPECT_EQ(Canvas.Texts("P  (03.01.2000)").size(), 1u); // the Earth's next perihelion
    EXPECT_EQ(Canvas.Texts("A  (03.07.2000)").size(), 1u); // and aphelion
    EXPECT_EQ(Canvas.Texts("P  (", true).size(), 5u);
    // Dim 30: Saturn to Pluto (the inner ones hide behind the Sun's mark, Jupiter's orbit is too
    // small); Pluto never has dates.
    Sys.SetDim(30);
    Paint();
    EXPECT_EQ(Canvas.Texts("P  (", true).size(), 3u);
    EXPECT_EQ(Canvas.Texts("P").size(), 1u);
    EXPECT_EQ(Canvas.Texts("A").size(), 1u);

    // AD 4000 lies after the last tabulated passages of Uranus and Neptune: the search ends and
    // their apsides say plain "P" and "A".
    Sys.SetDate(TCalendarDate{1, 1, 4000, 0, 0, 0, 0});
    Paint();
    EXPECT_EQ(Canvas.Texts("P  (", true).size(), 1u);
    EXPECT_EQ(Canvas.Texts("P").size(), 3u);
    EXPECT_EQ(Canvas.Texts("A").size(), 3u);
}

TEST_F(Draw, SaturnSatellitesRingsAndTheSatellitesWithoutOrbits) {
    Sys.Plane = TPlane::XY;
    Sys.SetCenterObject(5);
    Sys.SetDim(0.009L); // Tethys (0.00197 AU) just above Dim / 5, Telesto above Dim / 8
    TPlanet& saturn = Sys.Planet(5);
    std::map<int32_t, TColor> colours;
    for (int i = 0; i < saturn.Satellites.Count(); ++i) {
        TSatellite& s = *saturn.Satellites.Items(i);
        s.Color = 0x010000 * TColor(i + 1) + 0x11;
        colours[s.BodyNumber] = s.Color;
    }
    Paint();
    for (int32_t n : {159, 160, 162}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(PixelsOf(colours[n]), 0u) << "no orbit";
        EXPECT_EQ(Canvas
                      .Where([&](const TCanvasOp& o) {
                          return o.Kind == TCanvasOp::Ellipse && o.BrushColor == colours[n];
                      })
                      .size(),
                  1u);
    }
    EXPECT_EQ(Canvas.Texts("Telesto (", true).size(), 1u);
    EXPECT_GT(PixelsOf(colours[158]), 0u); // Tethys
    EXPECT_GT(PixelsOf(colours[164]), 0u); // Titan

    // Rings: 36 arcs of 5 degrees on each of the two radii, in half the planet's colour.
    Sys.SetDim(0.02L);
    Paint();
    EXPECT_EQ(LinesOf(ScaleColor(0xC0C0C0, 50)), 2u * 36 * 5);
    Paint(500, 0, 1);
    EXPECT_EQ(LinesOf(0x7F7F7F), 2u * 36 * 5);
    Sys.SetDim(0.0201L);
    Paint();
    EXPECT_EQ(LinesOf(ScaleColor(0xC0C0C0, 50)), 0u);

    // The satellites' orbits go with the orbits; hiding the planet hides its satellites.
    Sys.SetDim(0.02L);
    Sys.ShowOrbits = false;
    Paint();
    EXPECT_EQ(PixelsOf(colours[164]), 0u);
    EXPECT_EQ(Canvas.Texts("Titan", true).size(), 1u);
    saturn.Visible = false;
    Paint();
    EXPECT_TRUE(Canvas.Texts("Titan", true).empty());
}

TEST_F(Draw, JupiterSatellitesWithApsidesAndNodes) {
    Sys.Plane = TPlane::XY;
    Sys.SetCenterObject(4);
    Sys.SetDim(0.02L); // orbits for Europa (0.0045 AU), Ganymede and Callisto; Io's is too small
    Sys.ShowApsides = Sys.ShowLineOfNodes = true;
    Paint();
    for (const char* name : {"Io", "Europa", "Ganymede", "Callisto"})
        EXPECT_EQ(Canvas.Texts(std::string(name) + " (", true).size(), 1u) << name;
    // Passage dates; satellites with periods under five days (Europa, 3.6) add the time.
    auto withTime = [&] {
        return Canvas
            .Where([](const TCanvasOp& o) {
                return o.Kind == TCanvasOp::TextOp &&
                       o.Text.size() == std::string("P  (01.01.2000/12:00)").size() &&
                       o.Text.substr(0, 4) == "P  (" && o.Text[14] == '/';
            })
            .size();
    };
    auto peri = Canvas.Texts("P  (", true);
    EXPECT_EQ(peri.size(), 3u);
    EXPECT_EQ(withTime(), 1u);
    // Two node lines per orbit from Jupiter at the centre, in half the satellites' colour.
    auto nodes = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Line && o.PenColor == ScaleColor(0x008080, 50);
    });
    ASSERT_EQ(nodes.size(), 6u);
    for (auto& n : nodes)
        EXPECT_EQ(std::make_pair(n.X1, n.Y1), std::make_pair(250, 250));

    Sys.SetDim(0.006L); // Io (1.8 days) and Europa
    Paint();
    EXPECT_EQ(withTime(), 2u);
}

TEST_F(Draw, RotationAxesPointToTheEclipticPoles) {
    Bare();
    Sys.ShowSun = Sys.ShowRotAxis = true;
    Sys.Planet(0).Visible = true;
    Sys.Plane = TPlane::XY;
    Sys.SetDim(1);
    Paint(20000); // 10000 pixels per AU: the axes are tens of pixels long
    auto lines =
        Canvas.Where([](const TCanvasOp& o) { return o.Kind == TCanvasOp::Line && o.PenColor == 0; });
    ASSERT_EQ(lines.size(), 2u);
    // The Earth (drawn first) leans its north pole towards ecliptic longitude 90 degrees by the
    // obliquity (0.0667 AU * sin 23.44 = 265 pixels up), the Sun its pole towards 346 degrees
    // (the node of its equator lies at 76 degrees).
    int32_t ex, ey;
    Sys.WorldToScreen(Sys.Planet(0).Position, ex, ey);
    const TCanvasOp& earth = lines[0];
    EXPECT_NEAR(earth.X1, ex, 1);
    EXPECT_NEAR(earth.Y1, ey - 265, 2);
    EXPECT_NEAR(earth.Y1 + earth.Y2, 2 * ey, 1);
    const TCanvasOp& sun = lines[1];
    EXPECT_GT(sun.X1, 10000 + 60);
    EXPECT_GT(sun.Y1, 10000 + 10);
    EXPECT_NEAR(std::atan2(10000.0 - sun.Y1, sun.X1 - 10000.0) * 180 / M_PI, 345.76 - 360, 1.0);
    // The mark sits at the second end only.
    auto marks = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0 && o.PenStyle == TPenStyle::Solid;
    });
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ((marks[1].X1 + marks[1].X2) / 2, sun.X2);
    EXPECT_EQ((marks[1].Y1 + marks[1].Y2) / 2, sun.Y2);
}

TEST_F(Draw, RotationArcsTurnAboutTheNorthPoleWithTheDotMarkingTheSense) {
    Bare();
    Sys.ShowSun = Sys.ShowRotation = true;
    Sys.Planet(0).Visible = Sys.Planet(2).Visible = true; // the Earth prograde, Venus retrograde
    Sys.Plane = TPlane::XY;
    Sys.SetDim(1);
    Paint(20000);
    auto lines =
        Canvas.Where([](const TCanvasOp& o) { return o.Kind == TCanvasOp::Line && o.PenColor == 0; });
    ASSERT_EQ(lines.size(), 3u * 270) << "Earth, Venus, Sun: 0 .. 270 degrees in whole degrees";
    auto marks = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0 && o.PenStyle == TPenStyle::Solid;
    });
    ASSERT_EQ(marks.size(), 3u);
    const Extended jd = CalendarToJulianDay(Jan2000);
    struct {
        const char* Name;
        TVector Pole;
        bool DotAtEnd;
    } arcs[] = {{"Earth", EquatorialToEcliptic(PoleDirectionOfDate(0, jd)), false},
                {"Venus", EquatorialToEcliptic(PoleDirectionOfDate(2, jd)), true},
                {"Sun", EquatorialToEcliptic(PoleDirectionOfDate(PoleIndexSun, jd)), false}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(arcs[k].Name);
        const TCanvasOp* arc = &lines[size_t(k) * 270];
        // Counter-clockwise seen from the tip of the pole: the area swept on the screen (y up)
        // has the sign of the pole's Z.
        double area = 0;
        for (int i = 0; i < 270; ++i) {
            const TCanvasOp& to = i < 269 ? arc[i + 1] : arc[0]; // closed by the chord
            area += double(arc[i].X1) * -to.Y1 - double(to.X1) * -arc[i].Y1;
        }
        EXPECT_EQ(area > 0, arcs[k].Pole.Z > 0);
        const int x = arcs[k].DotAtEnd ? arc[269].X2 : arc[0].X1,
                  y = arcs[k].DotAtEnd ? arc[269].Y2 : arc[0].Y1;
        EXPECT_EQ(std::vector<int>({marks[k].X1, marks[k].Y1, marks[k].X2, marks[k].Y2}),
                  std::vector<int>({x - 2, y - 2, x + 2, y + 2}));
    }
}

TEST_F(Draw, PerpendicularsDropToTheEclipticOrToThePlanetsPlane) {
    Bare();
    Sys.ShowPerpendiculars = true;
    Sys.PerpendicularColor = 0x112233;
    Sys.Plane = TPlane::XZ; // the foot of a perpendicular lies on the row of Z = Z of the centre
    Sys.SetDim(3);
    // Level 3: every third point, although the eccentricity lets the orbit dots use every point.
    AddAsteroid(0.9L, 0.85L, 0x123456, 20);
    Paint();
    auto perps =
        Canvas.Where([](const TCanvasOp& o) { return o.Kind == TCanvasOp::Line && o.PenColor == 0x112233; });
    EXPECT_EQ(perps.size(), 120u);
    for (auto& p : perps) {
        EXPECT_EQ(p.X1, p.X2);
        EXPECT_EQ(p.Y2, 250);
    }
    EXPECT_EQ(PixelsOf(0x123456), 359u);

    // Satellites drop to the plane through Jupiter, one step finer than their orbit dots:
    // Ganymede (0.0072 AU, between Dim/5 and Dim/4) every third point, Callisto (0.0126 AU,
    // between Dim/3 and Dim/2) every point; Europa and Io have level 0.
    Sys.AsteroidsList().Clear();
    Sys.Planet(4).Visible = Sys.ShowSatellites = true;
    Sys.SetCenterObject(4);
    Sys.SetDim(0.032L);
    Paint();
    perps = Canvas.Where([](const TCanvasOp& o) {
        return o.Kind == TCanvasOp::Line && o.PenColor == 0x112233 && o.Y2 == 250;
    });
    EXPECT_EQ(perps.size(), 120u + 359u);
    Sys.ShowOrbits = false;
    Paint();
    EXPECT_EQ(LinesOf(0x112233), 0u);
}

TEST_F(Draw, DirectionLines) {
    Bare();
    Sys.ShowDirections = true;
    Sys.Plane = TPlane::XY;
    Sys.SetDim(0.1L); // the Earth lies 10 Dim away: the line stops 1.5 Dim from the Sun
    auto& lines = Sys.DirectionList();
    lines.Add(std::make_unique<TDirection>(9, 0, 0x00FF00));
    lines.Add(std::make_unique<TDirection>(0, 0, 0x00FF01));  // one body
    lines.Add(std::make_unique<TDirection>(9, 10, 0x00FF02)); // no such body
    lines.Add(std::make_unique<TDirection>(0, 9, 0x00FF03));  // starts outside the view
    lines.Add(std::make_unique<TDirection>(9, 1, 0x00FF04))->Visible = false;
    Paint(500, 0, 0);
    auto drawn = Canvas.OfKind(TCanvasOp::Line);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].PenColor, 0x00FF00u);
    EXPECT_EQ(std::make_pair(drawn[0].X1, drawn[0].Y1), std::make_pair(250, 250));
    const TVector earth = Sys.Planet(0).Position;
    const double len = std::hypot(drawn[0].X2 - 250.0, drawn[0].Y2 - 250.0);
    EXPECT_NEAR(
        len, 1.5 * 0.1 * 2500 * std::hypot(double(earth.X), double(earth.Y)) / double(VecLength(earth)), 1.5);
    EXPECT_NEAR(std::atan2(250.0 - drawn[0].Y2, drawn[0].X2 - 250.0),
                std::atan2(double(earth.Y), double(earth.X)), 0.01);

    // Earth to Mars, about 1.8 AU: drawn at Dim 10, too short (under Dim / 20) at Dim 100.
    lines.Clear();
    lines.Add(std::make_unique<TDirection>(0, 3, 0x00FF00));
    Sys.SetCenterObject(0);
    Sys.SetDim(10);
    Paint();
    EXPECT_EQ(LinesOf(0x00FF00), 1u);
    Sys.SetDim(100);
    Paint();
    EXPECT_EQ(LinesOf(0x00FF00), 0u);
    Sys.SetDim(10);
    Sys.ShowDirections = false;
    Paint();
    EXPECT_EQ(LinesOf(0x00FF00), 0u);
}

TEST_F(Draw, SunNameAlwaysAtTheCentreOtherwiseOnlyAwayFromIt) {
    Sys.Plane = TPlane::XY;
    Sys.SetDim(100);
    Paint();
    auto sun = Canvas.Texts("Sun");
    ASSERT_EQ(sun.size(), 1u);
    EXPECT_EQ(sun[0].X1, 250 + 3 + 2);
    EXPECT_EQ(sun[0].Y1, 250 - Canvas.FixedTextHeight / 2);
    Sys.SetCenterObject(0); // the Sun 0.98 AU away: named from Dim 5.9 on... not at Dim 6
    Sys.SetDim(6);
    Paint();
    EXPECT_TRUE(Canvas.Texts("Sun").empty());
    Sys.SetDim(5);
    Paint();
    EXPECT_EQ(Canvas.Texts("Sun").size(), 1u);
    Sys.ShowNames = false;
    Paint();
    EXPECT_TRUE(Canvas.Texts("Sun").empty());
}

TEST_F(Draw, ClipsToItsRectangleAndRedrawRepeatsAtTheOrigin) {
    Sys.Plane = TPlane::XY;
    Sys.SetDim(1);
    Paint(300, 1, 3, 63, 50);
    ASSERT_GE(Canvas.Ops.size(), 2u);
    const TCanvasOp& clip = Canvas.Ops[0];
    EXPECT_EQ(clip.Kind, TCanvasOp::Clip);
    EXPECT_EQ(std::vector<int>({clip.X1, clip.Y1, clip.X2, clip.Y2}), std::vector<int>({63, 50, 363, 350}));
    auto sun = Canvas.Where(
        [](const TCanvasOp& o) { return o.Kind == TCanvasOp::Ellipse && o.BrushColor == 0x00FFFF; });
    ASSERT_EQ(sun.size(), 1u);
    EXPECT_EQ(sun[0].X1 + sun[0].X2, 2 * (63 + 150));
    EXPECT_EQ(sun[0].Y1 + sun[0].Y2, 2 * (50 + 150));
    // Nothing outside the rectangle is plotted (bounds inclusive, the clip cuts the last pixel).
    for (auto& p : Canvas.OfKind(TCanvasOp::Pixel)) {
        EXPECT_GE(p.X1, 63 - 1);
        EXPECT_LE(p.X1, 363 + 1);
    }

    Canvas.Clear();
    Sys.Redraw();
    ASSERT_FALSE(Canvas.Ops.empty());
    EXPECT_EQ(std::vector<int>({Canvas.Ops[0].X1, Canvas.Ops[0].Y1, Canvas.Ops[0].X2, Canvas.Ops[0].Y2}),
              std::vector<int>({0, 0, 300, 300}));
    EXPECT_EQ(Canvas.OfKind(TCanvasOp::FrameRect).size(), 1u) << "mark mode kept";
    EXPECT_EQ(Canvas.OfKind(TCanvasOp::FillRect)[0].BrushColor, 0xFFFFFFu) << "scheme kept";
    EXPECT_EQ(Sys.Left(), 0);

    Sys.ForgetCanvas(&Canvas);
    Canvas.Clear();
    Sys.Redraw(); // no canvas: nothing, no crash
    Sys.Draw(nullptr, 0, 0, 10, 10, 0, 2);
    EXPECT_TRUE(Canvas.Ops.empty());
    EXPECT_EQ(Sys.Width(), 300);
}

TEST_F(Draw, CaptionLinesNameTheInstantAndTheView) {
    EXPECT_EQ(SceneCaptionDateLine(Jan2000), "01.01.2000 - 12:00:00UT (JD 2451545.000)");
    EXPECT_EQ(SceneCaptionDateLine(TCalendarDate{15, 3, -44, 6, 5, 9, 0}),
              "15.03.-43 - 06:05:09UT (JD 1705425.754)");
    struct {
        TPlane Plane;
        int32_t Center;
        const char* Text;
    } cases[] = {{TPlane::XY, 9, "X-Y-plane, centered to Sun"},
                 {TPlane::XZ, 0, "X-Z-plane, centered to Earth"},
                 {TPlane::ZY, 8, "Z-Y-plane, centered to Pluto"},
                 {TPlane::D3, 4, "3D-plot, centered to Jupiter"}};
    for (auto& c : cases)
        EXPECT_EQ(SceneCaptionViewLine(c.Plane, c.Center), c.Text);

    Sys.Plane = TPlane::XY;
    Canvas.FixedTextHeight = 13;
    DrawSceneCaption(Canvas, Sys, 20, 15, 0xFFFFFF);
    auto texts = Canvas.OfKind(TCanvasOp::TextOp);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "01.01.2000 - 12:00:00UT (JD 2451545.000)");
    EXPECT_EQ(texts[1].Text, "X-Y-plane, centered to Sun");
    EXPECT_EQ(texts[1].Y1, 15 + 13);
    EXPECT_EQ(texts[1].FontColor, 0xFFFFFFu);
}

} // namespace

namespace {

// Each painting operation's kind, place, text and colour, in order.
std::vector<std::string> Trace(const TRecordingCanvas& Canvas) {
    std::vector<std::string> trace;
    for (const TCanvasOp& o : Canvas.Ops)
        if (o.Kind != TCanvasOp::Clip)
            trace.push_back(std::to_string(o.Kind) + " " + std::to_string(o.X1) + "," + std::to_string(o.Y1) +
                            " " + std::to_string(o.X2) + "," + std::to_string(o.Y2) + " " + o.Text + " " +
                            std::to_string(o.Color()));
    return trace;
}

} // namespace

// Many chosen bodies: their orbits are projected over the threads but drawn body by body, each
// with its apsides, exactly as on one thread. With orbits hidden they carry no points; orbits
// switched on afterwards are drawn without a new Recompute.
TEST_F(Draw, ManyChosenOrbitsDrawAsOnOneThreadAndPointsOnlyWhileShown) {
    Bare();
    Sys.ShowApsides = true;
    Sys.SetDim(4);
    for (int i = 0; i < 600; ++i) {
        TOrbitalElements e;
        e.Epoch = 2451545, e.A = 1 + i % 13 * 0.2L, e.Ecc = i % 10 * 0.09L, e.Incl = i % 17;
        e.Node = i * 7 % 360, e.Peri = i * 11 % 360, e.L = i * 3 % 360;
        e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
        Sys.AsteroidsList().Add(
            std::make_unique<TAsteroid>("B" + std::to_string(i), e, 0x000100 * (i % 200)));
    }
    Sys.AsteroidsList().Items(5)->Visible = false;
    Sys.Recompute();
    Paint(700);
    const std::vector<std::string> one = Trace(Canvas);
    ASSERT_GT(PixelsOf(0x000100 * 7), 100u);
    Sys.SetUpdateThreads(3);
    Sys.Recompute();
    Paint(700);
    EXPECT_EQ(Trace(Canvas), one);

    Sys.ShowOrbits = false;
    Sys.Recompute();
    for (const auto& body : Sys.AsteroidsList())
        ASSERT_FALSE(static_cast<const TOrbitalObject&>(*body).OrbitPoints.Held());
    Sys.ShowOrbits = true;
    Paint(700);
    EXPECT_EQ(Trace(Canvas), one);
}

namespace {

// A position on the elements' orbit with Kepler's equation solved to the end (ElementsToPosition's
// four steps stop short near the perihelion of a long ellipse).
TVector ConvergedPosition(const TOrbitalElements& e, Extended t) {
    const Extended M = DegToRad(e.L + e.N * (t - e.Epoch) - e.Peri);
    Extended E = M + 0.85L * e.Ecc * (std::sin(std::remainder(M, 2 * Pi)) < 0 ? -1 : 1);
    for (int i = 0; i < 60; ++i)
        E -= (E - e.Ecc * std::sin(E) - M) / (1 - e.Ecc * std::cos(E));
    const Extended w = DegToRad(e.Peri - e.Node), O = DegToRad(e.Node), I = DegToRad(e.Incl);
    const Extended x = e.A * (std::cos(E) - e.Ecc), y = e.A * std::sqrt(1 - e.Ecc * e.Ecc) * std::sin(E);
    const Extended cw = std::cos(w), sw = std::sin(w), cO = std::cos(O), sO = std::sin(O);
    const Extended ci = std::cos(I), si = std::sin(I);
    return {x * (cw * cO - sw * sO * ci) + y * (-sw * cO - cw * sO * ci),
            x * (cw * sO + sw * cO * ci) + y * (-sw * sO + cw * cO * ci), x * sw * si + y * cw * si};
}

} // namespace

// Chosen orbits against their exact dots (positions in extended precision at the same instants,
// projected by the component): every drawn pixel lies within a pixel of one of them and every one
// inside the picture is drawn, in views that show whole orbits, parts of them (points outside the
// picture are not computed), a long ellipse, an offset rectangle and a centre off the Sun.
TEST_F(Draw, ChosenOrbitsLieWithinAPixelOfTheExactOrbit) {
    Bare();
    struct TBody {
        Extended A, Ecc, Incl, Node;
    } bodies[] = {{1.3L, 0.1L, 5, 40}, {2.7L, 0.45L, 20, 100}, {3.1L, 0.93L, 12, 250}};
    for (size_t i = 0; i < std::size(bodies); ++i)
        AddAsteroid(bodies[i].A, bodies[i].Ecc, 0x000010 * TColor(i + 1), bodies[i].Incl, bodies[i].Node);
    struct {
        TPlane Plane;
        Extended Dim;
        int32_t Centre;
        int Size, Left, Top;
    } views[] = {
        {TPlane::D3, 4, 9, 500, 0, 0}, {TPlane::XY, 1.5L, 9, 700, 0, 0}, {TPlane::XZ, 0.8L, 3, 600, 20, 10},
        {TPlane::D3, 1, 0, 800, 0, 0}, {TPlane::ZY, 2, 9, 400, 5, 30},   {TPlane::XY, 0.3L, 9, 900, 0, 0},
    };
    const Extended jd = Sys.JulianDay();
    const TMatrix frame = EclipticJ2000ToDate(jd);
    size_t checked = 0;
    for (const auto& v : views) {
        Sys.Plane = v.Plane;
        Sys.SetDim(v.Dim);
        Sys.SetCenterObject(v.Centre);
        Paint(v.Size, 0, 2, v.Left, v.Top);
        for (size_t i = 0; i < std::size(bodies); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "plane " << int(v.Plane) << " dim " << double(v.Dim) << " body " << i);
            const TOrbitalElements e = Sys.AsteroidsList().Items(int32_t(i))->Elements;
            // The drawing's step through the points (OrbitStepsFollowSizeAndEccentricity).
            const int level = e.A > v.Dim / 2   ? 1
                              : e.A > v.Dim / 3 ? 2
                              : e.A > v.Dim / 4 ? 3
                              : e.A > v.Dim / 5 ? 4
                                                : 0;
            const int step = std::max(1, level - (e.Ecc > 0.7L) - (e.Ecc > 0.8L) - (e.Ecc > 0.9L));
            std::vector<TPixel> exact;
            Extended t = jd;
            for (int k = 1; k <= 359; ++k) {
                t += (360 / e.N) / 359;
                const TVector p = MatTransform(ConvergedPosition(e, t), frame);
                int32_t x, y;
                Sys.WorldToScreen(p, x, y);
                if ((k == 1 || k % step == 0) && Sys.IsDrawable(p)) exact.push_back({x, y});
            }
            auto near = [](TPixel A, TPixel B) {
                return std::abs(A.X - B.X) <= 1 && std::abs(A.Y - B.Y) <= 1;
            };
            const auto drawn = Canvas.Where([&](const TCanvasOp& o) {
                return o.Kind == TCanvasOp::Pixel && o.PixelColor == 0x000010 * TColor(i + 1);
            });
            for (const TCanvasOp& o : drawn)
                EXPECT_TRUE(std::any_of(exact.begin(), exact.end(),
                                        [&](TPixel p) {
                                            return near(p, {o.X1, o.Y1});
                                        }))
                    << o.X1 << ", " << o.Y1;
            for (const TPixel& p : exact) {
                if (p.X <= v.Left || p.X >= v.Left + v.Size || p.Y <= v.Top || p.Y >= v.Top + v.Size)
                    continue;
                ++checked;
                EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                        [&](const TCanvasOp& o) {
                                            return near(p, {o.X1, o.Y1});
                                        }))
                    << p.X << ", " << p.Y;
            }
        }
    }
    EXPECT_GT(checked, 2000u);
}
