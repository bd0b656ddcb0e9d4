// Show all objects in the core: a table read in key order across batches, rows that are no
// ellipse skipped and counted, progress and Cancel, the [LOCATION:]TABLE argument, and dots that
// land where the extended path puts them.
#include "AllObjects.h"
#include "Elements.h"
#include "RecordingCanvas.h"
#include "SolarSystem.h"
#include "precess404.h"

#include "../common/ElementTable.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

TVector RowPosition(const TElementRow& R, Extended JD) {
    return ElementsToPosition(RowToElements(R.M, R.NW, R.OHM, R.I, R.E, R.A, R.Date), JD);
}

TEST(AllObjects, RowsBecomeElementsInKeyOrderAndNonEllipsesAreSkipped) {
    TTempDir dir;
    const double inf = std::numeric_limits<double>::infinity();
    // Written out of key order; the bad rows sit between good ones.
    std::vector<TElementRow> rows = {
        {3, 300, 200, 10, 5, 0.2, 3.0, 2460000.5}, {1, 10, 20, 30, 4, 0.0, 1.0, 2451545.0},
        {7, 0, 0, 0, 0, 1.0, 2.0, 2451545.0},   // parabola
        {8, 0, 0, 0, 0, 1.3, -2.0, 2451545.0},  // hyperbola
        {9, 0, 0, 0, 0, 0.1, 0.0, 2451545.0},   // no axis
        {10, 0, 0, 0, 0, -0.1, 2.0, 2451545.0}, // no eccentricity below zero
        {11, 0, 0, 0, 0, inf, 2.0, 2451545.0},     {12, inf, 0, 0, 0, 0.1, 2.0, 2451545.0},
        {2, 5, 6, 7, 8, 0.5, 4.0, 2455000.5},
    };
    WriteElementTable(dir.Path.string(), "belt", rows);

    TAllObjectsList bodies;
    const TAllObjectsReport r = ReadAllObjects(dir.Path.string(), "belt", bodies);
    EXPECT_EQ(r.Rows, 9);
    EXPECT_EQ(r.Skipped, 6);
    EXPECT_FALSE(r.Cancelled);
    ASSERT_EQ(bodies.Count(), 3);
    // NO 3: L = M + NW without reduction, N from A with 0.9856262.
    const TOrbitalElements e = RowToElements(300, 200, 10, 5, 0.2, 3.0, 2460000.5);
    EXPECT_EQ(e.L, 500.0L);
    EXPECT_EQ(e.Epoch, 2460000.5L);
    EXPECT_EQ(e.Incl, 5.0L);
    EXPECT_EQ(e.Node, 10.0L);
    EXPECT_EQ(e.Peri, 200.0L);
    EXPECT_EQ(e.Ecc, Extended(0.2));
    EXPECT_NEAR(double(e.N), 0.9856262 / (3.0 * std::sqrt(3.0)), 1e-15);
    // Key order within a group of eccentricities (NO 1 and 3; NO 2 has e = 0.5), each body where
    // its elements put it. No position before the first update.
    EXPECT_TRUE(std::isnan(double(bodies.Position(0).X)));
    bodies.Update(2451545.0L, MatRotation(0, 0), 1);
    const TElementRow* order[] = {&rows[1], &rows[0], &rows[8]};
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(VecLength(VecSub(bodies.Position(k), RowPosition(*order[k], 2451545.0L))), 2e-6L) << k;
    // A rotation of the frame turns every position.
    bodies.Update(2451545.0L, MatRotation(2, HalfPi), 1);
    const TVector turned = MatTransform(RowPosition(rows[1], 2451545.0L), MatRotation(2, HalfPi));
    EXPECT_LT(VecLength(VecSub(bodies.Position(0), turned)), 2e-6L);
}

TEST(AllObjects, BatchesKeepEveryRowReportProgressAndCancel) {
    TTempDir dir;
    const int count = 70000; // three batches, the last one short
    WriteElementTable(dir.Path.string(), "many", BeltRows(count));

    TAllObjectsList bodies;
    std::vector<int64_t> done;
    const auto r = ReadAllObjects(dir.Path.string(), "many.db", bodies, [&](int64_t Done, int64_t Total) {
        EXPECT_EQ(Total, count);
        done.push_back(Done);
        return true;
    });
    EXPECT_EQ(r.Rows, count);
    EXPECT_EQ(r.Skipped, 0);
    ASSERT_EQ(bodies.Count(), count);
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), count);
    // Key order across the batch borders (BeltRows keeps every e below 0.3, in one group).
    const auto rows = BeltRows(count);
    bodies.Update(2460000.5L, MatRotation(0, 0), 2);
    for (int32_t k : {0, 32767, 32768, 65536, count - 1})
        EXPECT_LT(VecLength(VecSub(bodies.Position(k), RowPosition(rows[size_t(k)], 2460000.5L))), 2e-6L)
            << k;

    TAllObjectsList cancelled;
    const auto c =
        ReadAllObjects(dir.Path.string(), "many", cancelled, [](int64_t, int64_t) { return false; });
    EXPECT_TRUE(c.Cancelled);
    EXPECT_EQ(cancelled.Count(), 0);
}

TEST(AllObjects, MissingTableOrFieldsAreTableErrors) {
    TTempDir dir;
    TAllObjectsList bodies;
    EXPECT_THROW(ReadAllObjects(dir.Path.string(), "absent", bodies), ETableError);
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("other");
    t.CreateTable({{"NO", TFieldType::Integer, 0}, {"NAME", TFieldType::String, 10}}, {{"", {"NO"}}});
    EXPECT_THROW(ReadAllObjects(dir.Path.string(), "other", bodies), ETableError);
    EXPECT_EQ(bodies.Count(), 0);
}

TEST(AllObjects, TableArgumentSplitsAtItsLastColon) {
    struct Case {
        const char *Spec, *Location, *Table;
    } cases[] = {
        {"MPCORB", "MPC", "MPCORB"},
        {"/data/tables:MPCORB", "/data/tables", "MPCORB"},
        {"a:b:c", "a:b", "c"},
        {"MPC:numbered.db", "MPC", "numbered.db"},
    };
    for (const Case& c : cases) {
        std::string location, table;
        SplitTableSpec(c.Spec, "MPC", location, table);
        EXPECT_EQ(location, c.Location) << c.Spec;
        EXPECT_EQ(table, c.Table) << c.Spec;
    }
}

// The dots are projected in doubles: they must land where WorldToScreen puts their positions, in
// every plane and turned view, around any centre, in a rectangle anywhere on the canvas.
TEST(AllObjects, DotsLandWhereWorldToScreenPutsThem) {
    TSolarSystem s;
    s.ShowNames = s.ShowSun = s.ShowSatellites = s.ShowDirections = s.ShowOrbits = false;
    s.GridMode = 0;
    for (int i = 0; i < 9; ++i)
        s.Planet(i).Visible = false;
    s.SetUpdateThreads(2);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> a(0.2, 4), ecc(0, 0.5), incl(0, 60), angle(0, 360);
    for (int i = 0; i < 30000; ++i) {
        TOrbitalElements e;
        e.Epoch = 2460000.5L, e.A = a(rng), e.Ecc = ecc(rng), e.Incl = incl(rng), e.Node = angle(rng);
        e.Peri = angle(rng), e.L = angle(rng);
        e.N = 0.9856262L / (e.A * std::sqrt(e.A));
        s.AsteroidsFullList().Add(e);
    }
    s.SetDate(TCalendarDate{1, 3, 2024, 0, 0, 0, 0});
    struct Case {
        TPlane Plane;
        Extended RotX, RotZ;
        int32_t Center;
    } cases[] = {
        {TPlane::XY, 0, 0, 9},   {TPlane::XZ, 0, 0, 0},      {TPlane::ZY, 0, 0, 3},
        {TPlane::D3, 30, 70, 9}, {TPlane::D3, 100, -120, 0},
    };
    for (const Case& c : cases) {
        s.Plane = c.Plane;
        s.SetRotX(c.RotX);
        s.SetRotZ(c.RotZ);
        s.SetCenterObject(c.Center);
        TRecordingCanvas canvas;
        s.Draw(&canvas, 11, 7, 500, 500, 0, 2);
        std::vector<std::pair<int, int>> want;
        for (int32_t i = 0; i < s.AsteroidsFullList().Count(); ++i) {
            const TVector p = s.AsteroidsFullList().Position(i);
            if (!s.IsDrawable(p)) continue;
            int32_t x, y;
            s.WorldToScreen(p, x, y);
            if (x >= 7 && x <= 507 && y >= 11 && y <= 511) want.emplace_back(x, y);
        }
        const auto dots = canvas.OfKind(TCanvasOp::Pixel);
        ASSERT_EQ(dots.size(), want.size()) << int(c.Plane);
        ASSERT_GT(want.size(), 1000u);
        size_t exact = 0;
        for (size_t k = 0; k < dots.size(); ++k) {
            ASSERT_LE(std::abs(dots[k].X1 - want[k].first), 1) << k;
            ASSERT_LE(std::abs(dots[k].Y1 - want[k].second), 1) << k;
            exact += dots[k].X1 == want[k].first && dots[k].Y1 == want[k].second;
        }
        EXPECT_GE(exact, dots.size() - 2) << "only dots on a pixel's edge may move";
        s.ForgetCanvas(&canvas);
    }
}

// The float path against the extended one (ElementsToPosition, IsDrawable, WorldToScreen): every
// dot within one pixel, at every zoom the view allows, around the Sun and planets, in the plane
// and turned views, over the years minor bodies are shown, for eccentricities from 0 to near 1 and
// for bodies close to the Earth that the deepest zoom still shows. Bodies that one path draws and
// the other not must lie on an edge: the rectangle's, 5 Dim from the centre or the Sun's mark.
TEST(AllObjects, EveryDotWithinOnePixelOfTheExtendedPathAtAnyZoom) {
    TSolarSystem s;
    s.SetUpdateThreads(2);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<TOrbitalElements> bodies;
    auto add = [&](Extended A, Extended Ecc, Extended Incl, Extended Node, Extended Peri, Extended L,
                   Extended Epoch) {
        TOrbitalElements e;
        e.Epoch = Epoch, e.A = A, e.Ecc = Ecc, e.Incl = Incl, e.Node = Node, e.Peri = Peri, e.L = L;
        e.N = 0.9856262L / (A * std::sqrt(A));
        bodies.push_back(e);
    };
    for (int i = 0; i < 6000; ++i) {
        const double kind = u(rng);
        const Extended a = kind < 0.6 ? 2 + 1.5 * u(rng) : kind < 0.9 ? 0.6 + 3 * u(rng) : 30 + 20 * u(rng);
        const Extended ecc = kind < 0.6   ? 0.3 * u(rng)
                             : kind < 0.8 ? 0.3 + 0.65 * u(rng)
                                          : 0.95 + 0.049 * u(rng);
        add(a, ecc, 40 * u(rng), 360 * u(rng), 360 * u(rng), 360 * u(rng), 2451000.5 + 10000 * u(rng));
    }
    // Near the Earth: its own orbit, a little ahead or behind and tilted (seen at Dim 0.001).
    const Extended jd2024 = CalendarToJulianDay(TCalendarDate{1, 3, 2024, 0, 0, 0, 0});
    const TOrbitalElements earth = PlanetMeanElements(0, MeanElementsOfDate, jd2024);
    for (int i = 0; i < 400; ++i)
        add(earth.A * (1 + 1e-4 * (u(rng) - 0.5)), earth.Ecc, earth.Incl + 0.1 * u(rng), earth.Node,
            earth.Peri, earth.L + 0.4 * (u(rng) - 0.5), earth.Epoch);
    // Kept in the order of the list's groups of eccentricity, so list index = index here.
    std::stable_sort(bodies.begin(), bodies.end(), [](const TOrbitalElements& A, const TOrbitalElements& B) {
        auto group = [](Extended E) { return E < 0.3L ? 0 : E < 0.7L ? 1 : 2; };
        return group(A.Ecc) < group(B.Ecc);
    });
    for (const TOrbitalElements& e : bodies)
        ASSERT_TRUE(s.AsteroidsFullList().Add(e));

    const int size = 700;
    TRecordingCanvas canvas;
    std::vector<TPixel> dots(bodies.size());
    size_t compared = 0, deepest = 0;
    for (const TCalendarDate& date :
         {TCalendarDate{1, 1, 1950, 0, 0, 0, 0}, TCalendarDate{1, 3, 2024, 0, 0, 0, 0},
          TCalendarDate{31, 12, 2050, 18, 30, 0, 0}}) {
        s.SetDate(date);
        const Extended jd = s.JulianDay();
        // The extended path turned to the ecliptic of the date, as every minor body is.
        const TMatrix frame = EclipticJ2000ToDate(jd);
        std::vector<TVector> exact;
        for (const TOrbitalElements& e : bodies)
            exact.push_back(MatTransform(ElementsToPosition(e, jd), frame));
        for (int32_t center : {9, 0, 4}) {
            s.SetCenterObject(center);
            for (TPlane plane : {TPlane::XY, TPlane::D3}) {
                s.Plane = plane;
                for (Extended dim : {100.0L, 10.0L, 1.0L, 0.1L, 0.01L, 0.001L}) {
                    s.SetDim(dim);
                    s.Draw(&canvas, 0, 0, size, size, 0, 2); // the rectangle of the projection
                    const TDotProjection p = s.DotProjection();
                    s.AsteroidsFullList().Project(p, 0, s.AsteroidsFullList().Count(), dots.data());
                    for (size_t i = 0; i < bodies.size(); ++i) {
                        const TVector q = exact[i];
                        int32_t x = NoDot, y = 0;
                        if (s.IsDrawable(q)) s.WorldToScreen(q, x, y);
                        const bool want = x != NoDot && x >= 0 && x <= size && y >= 0 && y <= size;
                        const bool got = dots[i].X != NoDot;
                        if (want && got) {
                            ++compared;
                            deepest += dim == 0.001L;
                            ASSERT_LE(std::abs(dots[i].X - x), 1) << i << " dim " << double(dim);
                            ASSERT_LE(std::abs(dots[i].Y - y), 1) << i << " dim " << double(dim);
                        } else if (want != got) {
                            const Extended d = s.DistanceFromCenter(q), r = s.DistanceFromSun(q);
                            const bool edge =
                                std::fabs(d / (5 * dim) - 1) < 1e-5L ||
                                std::fabs(r / (0.03L * dim) - 1) < 1e-4L ||
                                (x != NoDot && (x <= 1 || x >= size - 1 || y <= 1 || y >= size - 1));
                            ASSERT_TRUE(edge)
                                << i << " drawn by " << (got ? "the floats" : "the extended path")
                                << " alone, dim " << double(dim);
                        }
                    }
                }
            }
        }
    }
    s.ForgetCanvas(&canvas);
    EXPECT_GT(compared, 100000u);
    EXPECT_GT(deepest, 100u) << "bodies near the Earth at the deepest zoom";
}

// Kepler's equation over the whole range of the mean anomaly and of the eccentricity: positions
// within a few float roundings of the semi-major axis from ElementsToPosition, whose four Newton
// steps stop short of the root above e = 0.7.
TEST(AllObjects, KeplerStepsConvergeForEveryEccentricity) {
    TAllObjectsList list;
    std::vector<TOrbitalElements> bodies;
    for (int i = 0; i < 2000; ++i) {
        TOrbitalElements e;
        e.Epoch = 2451545, e.A = 1, e.N = 0.9856262L, e.Incl = 0, e.Node = 0, e.Peri = 0;
        e.Ecc = i < 1000   ? 0.3L * i / 1000
                : i < 1900 ? 0.3L + 0.65L * (i - 1000) / 900
                           : 0.95L + 0.0499L * (i - 1900) / 100;
        bodies.push_back(e);
        list.Add(e);
    }
    Extended worst = 0;
    for (int day = 0; day < 365; day += 1) {
        const Extended jd = 2451545.0L + day + 0.37L;
        list.Update(jd, MatRotation(0, 0), 1);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Extended err =
                VecLength(VecSub(list.Position(int32_t(i)), ElementsToPosition(bodies[i], jd)));
            worst = std::max(worst, err);
        }
    }
    EXPECT_LT(worst, 5e-7L);
}

} // namespace
