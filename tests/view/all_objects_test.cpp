// Show all objects in the core: a table read in key order across batches, rows that are no
// ellipse skipped and counted, progress and Cancel, and the [LOCATION:]TABLE argument.
#include "AllObjects.h"
#include "CatalogueBody.h"
#include "RecordingCanvas.h"
#include "SolarSystem.h"

#include "../common/ElementTable.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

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

    TBodyVector bodies;
    const TAllObjectsReport r = ReadAllObjects(dir.Path.string(), "belt", 0x123456, bodies);
    EXPECT_EQ(r.Rows, 9);
    EXPECT_EQ(r.Skipped, 6);
    EXPECT_FALSE(r.Cancelled);
    ASSERT_EQ(bodies.size(), 3u);
    const Extended axes[] = {1.0L, 4.0L, 3.0L}; // NO 1, 2, 3
    for (size_t k = 0; k < 3; ++k) {
        const TOrbitalElements e = bodies[k]->Elements;
        EXPECT_EQ(e.A, axes[k]);
        EXPECT_EQ(bodies[k]->Name, "");
        EXPECT_EQ(bodies[k]->BodyNumber, MinorBodyNumber);
        EXPECT_EQ(bodies[k]->Color, 0x123456u);
    }
    // NO 3: L = M + NW without reduction, N from A with 0.9856262.
    const TOrbitalElements e = bodies[2]->Elements;
    EXPECT_EQ(e.L, 500.0L);
    EXPECT_EQ(e.Epoch, 2460000.5L);
    EXPECT_EQ(e.Incl, 5.0L);
    EXPECT_EQ(e.Node, 10.0L);
    EXPECT_EQ(e.Peri, 200.0L);
    EXPECT_EQ(e.Ecc, Extended(0.2));
    EXPECT_NEAR(double(e.N), 0.9856262 / (3.0 * std::sqrt(3.0)), 1e-15);
    // Every kept body has a position.
    for (auto& b : bodies) {
        b->Update(2451545.0L);
        EXPECT_TRUE(std::isfinite(TVector(b->Position).X));
    }
}

TEST(AllObjects, BatchesKeepEveryRowReportProgressAndCancel) {
    TTempDir dir;
    const int count = 70000; // three batches, the last one short
    WriteElementTable(dir.Path.string(), "many", BeltRows(count));

    TBodyVector bodies;
    std::vector<int64_t> done;
    const auto r = ReadAllObjects(dir.Path.string(), "many.db", 0, bodies, [&](int64_t Done, int64_t Total) {
        EXPECT_EQ(Total, count);
        done.push_back(Done);
        return true;
    });
    EXPECT_EQ(r.Rows, count);
    EXPECT_EQ(r.Skipped, 0);
    ASSERT_EQ(bodies.size(), size_t(count));
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), count);
    // Key order across the batch borders: NO k has the axis of BeltRows' row k.
    const auto rows = BeltRows(count);
    for (size_t k : {size_t(0), size_t(32767), size_t(32768), size_t(65536), size_t(count - 1)})
        EXPECT_EQ(double(TOrbitalElements(bodies[k]->Elements).A), rows[k].A) << k;

    TBodyVector cancelled;
    const auto c =
        ReadAllObjects(dir.Path.string(), "many", 0, cancelled, [](int64_t, int64_t) { return false; });
    EXPECT_TRUE(c.Cancelled);
    EXPECT_TRUE(cancelled.empty());
}

TEST(AllObjects, MissingTableOrFieldsAreTableErrors) {
    TTempDir dir;
    TBodyVector bodies;
    EXPECT_THROW(ReadAllObjects(dir.Path.string(), "absent", 0, bodies), ETableError);
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("other");
    t.CreateTable({{"NO", TFieldType::Integer, 0}, {"NAME", TFieldType::String, 10}}, {{"", {"NO"}}});
    EXPECT_THROW(ReadAllObjects(dir.Path.string(), "other", 0, bodies), ETableError);
    EXPECT_TRUE(bodies.empty());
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
        s.AsteroidsFullList().Add(std::make_unique<TCatalogueBody>(e, 0x00AA00));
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
        for (const auto& b : s.AsteroidsFullList()) {
            const TVector p = b->Position;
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

} // namespace
