// Picking on the last drawing: the nearest dot is what a search of every dot finds, the planets,
// the Sun and the chosen bodies win over dots, nothing is picked where nothing was drawn, and a
// dot read from a table is named by its row, or plainly "Minor body" once the row cannot be read.
#include "AllObjects.h"
#include "RecordingCanvas.h"
#include "ScenePick.h"
#include "SolarSystem.h"

#include "../common/ElementTable.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

// Of the dots within the radius the nearest, of equal distances the one drawn last.
TEST(ScenePick, TheNearestDotIsTheOneASearchOfEveryDotFinds) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coordinate(0, 300);
    std::vector<TDrawnDot> dots;
    for (int i = 0; i < 20000; ++i)
        dots.push_back({int16_t(coordinate(rng) + 7), int16_t(coordinate(rng) + 11), i});
    for (int probe = 0; probe < 2000; ++probe) {
        const int x = coordinate(rng) + 7, y = coordinate(rng) + 11, radius = probe % 7;
        int64_t want = -1, wantDistance = int64_t(radius) * radius + 1;
        for (size_t i = 0; i < dots.size(); ++i) {
            const int64_t dx = dots[i].X - x, dy = dots[i].Y - y, d = dx * dx + dy * dy;
            if (d < wantDistance || (d == wantDistance && want >= 0)) want = int64_t(i), wantDistance = d;
        }
        ASSERT_EQ(NearestDot(dots, x, y, radius), want) << "at " << x << ", " << y << " within " << radius;
    }
    EXPECT_EQ(NearestDot({}, 10, 10, 5), -1);
}

class PickOnDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        S.SetUpdateThreads(2);
        S.KeepDrawnDots = true;
        std::mt19937_64 rng(3);
        std::uniform_real_distribution<double> a(1.5, 4), ecc(0, 0.3), angle(0, 360);
        for (int i = 0; i < 50000; ++i) {
            TOrbitalElements e;
            e.Epoch = 2451545, e.A = a(rng), e.Ecc = ecc(rng), e.Incl = angle(rng) / 20, e.Node = angle(rng);
            e.Peri = angle(rng), e.L = angle(rng);
            e.N = 0.9856262L / (e.A * std::sqrt(e.A));
            S.AsteroidsFullList().Add(e);
        }
        S.SetDim(6);
        S.SetDate(TCalendarDate{1, 1, 2000, 12, 0, 0, 0});
        S.Draw(&Canvas, 0, 0, 600, 600, 0, 2);
    }
    TSolarSystem S;
    TRecordingCanvas Canvas;
    TScenePicker Picker;
};

TEST_F(PickOnDrawing, ADotAmongManyIsPickedByItsPixel) {
    ASSERT_GT(S.DrawnDots().size(), 10000u);
    // A dot far from every planet: the one picked lies at most the radius away and no drawn dot
    // is nearer.
    int tried = 0;
    for (const TDrawnDot& d : S.DrawnDots()) {
        if (++tried > 200) break;
        const auto hit = Picker.Pick(S, d.X, d.Y, 3);
        ASSERT_TRUE(hit);
        if (hit->Kind != TPickKind::Dot) continue; // a planet or the Sun lies on top here
        EXPECT_EQ(hit->X, d.X);
        EXPECT_EQ(hit->Y, d.Y);
        EXPECT_EQ(TVector(hit->Position).X, S.AsteroidsFullList().Position(hit->Index).X);
        EXPECT_EQ(PickToolTip(*hit).rfind("Minor body\n", 0), 0u);
        EXPECT_NE(PickToolTip(*hit).find(" AU from the Sun"), std::string::npos);
    }
    // Nothing was drawn in the far corner.
    EXPECT_FALSE(Picker.Pick(S, 1, 1, 3));
}

TEST_F(PickOnDrawing, PlanetsAndTheSunWinOverTheDotsAroundThem) {
    for (int body : {3, 4, 9}) {
        const TVector p = body == 9 ? TVector{} : TVector(S.Planet(body).Position);
        int32_t x, y;
        S.WorldToScreen(p, x, y);
        const auto hit = Picker.Pick(S, x + 1, y, 5);
        ASSERT_TRUE(hit) << body;
        EXPECT_EQ(hit->BodyNumber, body);
        EXPECT_EQ(hit->Kind, body == 9 ? TPickKind::Sun : TPickKind::Planet);
    }
    // A hidden planet is not picked; a dot or nothing is found in its place.
    int32_t x, y;
    S.WorldToScreen(S.Planet(4).Position, x, y);
    S.Planet(4).Visible = false;
    const auto hit = Picker.Pick(S, x, y, 2);
    EXPECT_TRUE(!hit || hit->Kind == TPickKind::Dot);
}

TEST_F(PickOnDrawing, PicksFollowEachNewDrawing) {
    const TDrawnDot first = S.DrawnDots().front();
    ASSERT_TRUE(Picker.Pick(S, first.X, first.Y, 0));
    S.SetDim(60); // everything moves towards the centre
    S.Draw(&Canvas, 0, 0, 600, 600, 0, 2);
    const TDrawnDot moved = S.DrawnDots().front();
    const auto hit = Picker.Pick(S, moved.X, moved.Y, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->X, moved.X);
    EXPECT_EQ(hit->Y, moved.Y);
    // Without keeping the dots (printing, images) the drawing records none.
    S.KeepDrawnDots = false;
    S.Draw(&Canvas, 0, 0, 600, 600, 0, 2);
    EXPECT_TRUE(S.DrawnDots().empty());
}

// A table whose rows are not in the list's order: every third body is of the middle group of
// eccentricities, every 40th of the last. The numbers run without gaps for the first 2000 rows,
// then far apart, so a list index is no row and the later rows are no number past the first.
class PickOnTable : public ::testing::Test {
  protected:
    void SetUp() override {
        Rows = BeltRows(3000);
        for (size_t k = 0; k < Rows.size(); ++k) {
            Rows[k].No = k < 2000 ? int64_t(k) + 1 : 100000 + 7 * int64_t(k);
            if (k % 3 == 1) Rows[k].E = 0.3 + Rows[k].E;
            if (k % 40 == 7) Rows[k].E = 0.75 + Rows[k].E / 2;
            ByName["(" + std::to_string(Rows[k].No) + ")"] = &Rows[k];
        }
        WriteElementTable(Dir.Path.string(), "named", Rows);
        S.KeepDrawnDots = true;
        ASSERT_EQ(ReadAllObjects(Dir.Path.string(), "named", S.AsteroidsFullList()).Rows, 3000);
        S.SetDim(5);
        S.SetDate(TCalendarDate{1, 1, 2024, 0, 0, 0, 0});
        S.Draw(&Canvas, 0, 0, 800, 800, 0, 2);
    }
    // The name and the distance of a hit's tool tip.
    std::pair<std::string, double> Tip(const TPickHit& Hit) {
        const std::string text = PickToolTip(Hit);
        const size_t line = text.find('\n');
        return {text.substr(0, line), std::atof(text.c_str() + line + 1)};
    }
    double RowDistance(const TElementRow& R) {
        const auto e = RowToElements(R.M, R.NW, R.OHM, R.I, R.E, R.A, R.Date);
        return double(VecLength(ElementsToPosition(e, S.JulianDay())));
    }

    TTempDir Dir;
    std::vector<TElementRow> Rows;
    std::map<std::string, const TElementRow*> ByName;
    TSolarSystem S;
    TRecordingCanvas Canvas;
    TScenePicker Picker;
};

TEST_F(PickOnTable, ADotPickedAmongManyShowsItsRowsNameAndDistance) {
    const auto& dots = S.DrawnDots();
    ASSERT_GT(dots.size(), 2000u);
    int named = 0;
    bool groups[3] = {}, pastGap[2] = {};
    // Every 13th dot in drawing order, which runs through the three groups of eccentricities.
    for (size_t k = 0; k < dots.size(); k += 13) {
        const auto hit = Picker.Pick(S, dots[k].X, dots[k].Y, 0);
        ASSERT_TRUE(hit);
        if (hit->Kind != TPickKind::Dot) continue;
        const auto [name, distance] = Tip(*hit);
        const auto row = ByName.find(name);
        ASSERT_NE(row, ByName.end()) << "picked dot " << hit->Index << " named '" << name << "'";
        // The row named is the body drawn there: its own orbit puts it at the distance shown.
        EXPECT_NEAR(distance, RowDistance(*row->second), 2e-5) << name;
        groups[row->second->E < 0.3 ? 0 : row->second->E < 0.7 ? 1 : 2] = true;
        pastGap[row->second->No > 2000] = true;
        ++named;
    }
    EXPECT_GT(named, 100);
    EXPECT_TRUE(groups[0] && groups[1] && groups[2]);
    EXPECT_TRUE(pastGap[0] && pastGap[1]);
}

TEST_F(PickOnTable, ADotWhoseRowCannotBeReadAtOnceIsAMinorBodyWithItsDistance) {
    const TDrawnDot dot = S.DrawnDots()[S.DrawnDots().size() / 2];
    const auto before = Picker.Pick(S, dot.X, dot.Y, 0);
    ASSERT_TRUE(before && before->Kind == TPickKind::Dot);
    const std::string name = Tip(*before).first;
    ASSERT_TRUE(ByName.count(name));
    const std::string location = Dir.Path.string();
    auto open = [&](TOpenMode Mode) {
        auto t = std::make_unique<TTable>();
        t->SetLocation(location);
        t->SetTableName("named");
        t->Open(Mode);
        return t;
    };
    std::vector<TElementRow> shifted = Rows;
    for (TElementRow& r : shifted)
        r.M += 1;
    auto write = [&](const std::vector<TElementRow>& R) {
        WriteElementTable(location, "named", R);
        return std::unique_ptr<TTable>();
    };
    // Each change made after the loading; what it returns holds the table until the next case.
    const struct {
        const char* What;
        std::function<std::unique_ptr<TTable>()> Change;
        bool Named;
    } cases[] = {
        {"the same rows written anew", [&] { return write(Rows); }, true},
        {"held by another reader", [&] { return open(TOpenMode::Shared); }, true},
        {"other orbits under the same numbers", [&] { return write(shifted); }, false},
        {"held exclusively",
         [&] {
             write(Rows);
             return open(TOpenMode::Exclusive);
         },
         false},
        {"being written by another connection",
         [&] {
             auto t = open(TOpenMode::Shared);
             t->Append();
             t->SetField("NAME", "new");
             t->Post(); // its connection keeps the file's write lock until it closes
             return t;
         },
         false},
        {"gone",
         [&] {
             TTable t;
             t.SetLocation(location);
             t.SetTableName("named");
             t.DeleteTable();
             return std::unique_ptr<TTable>();
         },
         false},
    };
    for (const auto& c : cases) {
        const auto holder = c.Change();
        const auto start = std::chrono::steady_clock::now();
        const auto hit = Picker.Pick(S, dot.X, dot.Y, 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(hit) << c.What;
        EXPECT_EQ(Tip(*hit).first, c.Named ? name : "Minor body") << c.What;
        EXPECT_EQ(Tip(*hit).second, Tip(*before).second) << c.What;
        EXPECT_LT(seconds, 1.0) << c.What << ": the pick waited";
    }
}

} // namespace
