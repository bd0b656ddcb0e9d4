// Picking on the last drawing: the dot grid finds what a search of every dot finds, the planets,
// the Sun and the chosen bodies win over dots, and nothing is picked where nothing was drawn.
#include "AllObjects.h"
#include "RecordingCanvas.h"
#include "ScenePick.h"
#include "SolarSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(ScenePick, TheGridFindsTheNearestDotAsASearchOfEveryDotDoes) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coordinate(0, 300);
    std::vector<TDrawnDot> dots;
    for (int i = 0; i < 20000; ++i)
        dots.push_back({int16_t(coordinate(rng) + 7), int16_t(coordinate(rng) + 11), i});
    TDotGrid grid;
    grid.Build(dots, 7, 11, 300, 300);
    for (int probe = 0; probe < 2000; ++probe) {
        const int x = coordinate(rng) + 7, y = coordinate(rng) + 11, radius = probe % 7;
        int64_t want = -1, wantDistance = int64_t(radius) * radius + 1;
        for (size_t i = 0; i < dots.size(); ++i) {
            const int64_t dx = dots[i].X - x, dy = dots[i].Y - y, d = dx * dx + dy * dy;
            if (d < wantDistance || (d == wantDistance && want >= 0)) want = int64_t(i), wantDistance = d;
        }
        ASSERT_EQ(grid.Nearest(x, y, radius), want) << "at " << x << ", " << y << " within " << radius;
    }
    TDotGrid empty;
    EXPECT_EQ(empty.Nearest(10, 10, 5), -1);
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

TEST_F(PickOnDrawing, TheGridFollowsEachNewDrawing) {
    const TDrawnDot first = S.DrawnDots().front();
    ASSERT_TRUE(Picker.Pick(S, first.X, first.Y, 0));
    S.SetDim(60); // everything moves towards the centre
    S.Draw(&Canvas, 0, 0, 600, 600, 0, 2);
    const TDrawnDot moved = S.DrawnDots().front();
    const auto hit = Picker.Pick(S, moved.X, moved.Y, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->X, moved.X);
    // Without keeping the dots (printing, images) the drawing records none.
    S.KeepDrawnDots = false;
    S.Draw(&Canvas, 0, 0, 600, 600, 0, 2);
    EXPECT_TRUE(S.DrawnDots().empty());
}

} // namespace
