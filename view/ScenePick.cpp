#include "ScenePick.h"

#include "AllObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int DotRadiusOnScreen = 2; // the mark of a satellite or minor body on the screen
constexpr int SunMinRadiusOnScreen = 3;
constexpr Extended SunDiameterAU = 0.0093049372L;

int RoundEven(Extended X) {
    return static_cast<int>(std::nearbyint(X));
}

int64_t Square(int64_t V) {
    return V * V;
}

} // namespace

std::string PickToolTip(const TPickHit& Hit) {
    if (Hit.Kind == TPickKind::Sun) return Hit.Name;
    const double d = static_cast<double>(VecLength(Hit.Position));
    char text[64];
    std::snprintf(text, sizeof text, "%.6f AU from the Sun", d);
    // A dot whose row could not be read goes without its name.
    return (Hit.Name.empty() ? std::string("Minor body") : Hit.Name) + "\n" + text;
}

void TDotGrid::Build(const std::vector<TDrawnDot>& Dots, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height) {
    FDots = &Dots;
    FLeft = Left;
    FTop = Top;
    FColumns = std::max(1, Width / CellSize + 1);
    FRows = std::max(1, Height / CellSize + 1);
    const size_t cells = size_t(FColumns) * size_t(FRows);
    // A counting sort by cell: two passes over the dots, no per-cell allocations.
    FCellStart.assign(cells + 1, 0);
    auto cellOf = [&](const TDrawnDot& d) {
        const int c = std::clamp((d.X - Left) / CellSize, 0, FColumns - 1);
        const int r = std::clamp((d.Y - Top) / CellSize, 0, FRows - 1);
        return size_t(r) * size_t(FColumns) + size_t(c);
    };
    for (const TDrawnDot& d : Dots)
        ++FCellStart[cellOf(d) + 1];
    for (size_t k = 0; k < cells; ++k)
        FCellStart[k + 1] += FCellStart[k];
    FOrder.resize(Dots.size());
    std::vector<uint32_t> next(FCellStart.begin(), FCellStart.end() - 1);
    for (size_t i = 0; i < Dots.size(); ++i)
        FOrder[next[cellOf(Dots[i])]++] = static_cast<uint32_t>(i);
}

int64_t TDotGrid::Nearest(int32_t X, int32_t Y, int32_t Radius) const {
    if (!FDots || FDots->empty()) return -1;
    const int c0 = std::max(0, (X - Radius - FLeft) / CellSize),
              c1 = std::min(FColumns - 1, (X + Radius - FLeft) / CellSize);
    const int r0 = std::max(0, (Y - Radius - FTop) / CellSize),
              r1 = std::min(FRows - 1, (Y + Radius - FTop) / CellSize);
    int64_t best = -1, bestDistance = Square(Radius) + 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r) * size_t(FColumns) + size_t(c);
            for (uint32_t k = FCellStart[cell]; k < FCellStart[cell + 1]; ++k) {
                const uint32_t i = FOrder[k];
                const TDrawnDot& d = (*FDots)[i];
                const int64_t distance = Square(d.X - X) + Square(d.Y - Y);
                // Cells hold their dots in drawing order: a later dot of equal distance lies on top.
                if (distance < bestDistance ||
                    (distance == bestDistance && best >= 0 && i > uint32_t(best))) {
                    best = i;
                    bestDistance = distance;
                }
            }
        }
    return best;
}

std::optional<TPickHit> TScenePicker::Pick(const TSolarSystem& S, int32_t X, int32_t Y, int32_t Radius) {
    std::optional<TPickHit> best;
    int64_t bestDistance = 0;
    auto inside = [&](int x, int y) {
        return x >= S.Left() && x <= S.Left() + S.Width() && y >= S.Top() && y <= S.Top() + S.Height();
    };
    // A body counts when the pointer lies within Radius of its mark's edge.
    auto consider = [&](TPickKind Kind, const TAstronomialObject& Body, const TVector& P, int MarkRadius) {
        int32_t x, y;
        S.WorldToScreen(P, x, y);
        if (!inside(x, y)) return;
        const int64_t distance = Square(int64_t(x) - X) + Square(int64_t(y) - Y);
        if (distance > Square(Radius + MarkRadius)) return;
        if (best && distance >= bestDistance) return;
        best = TPickHit{Kind, Body.BodyNumber, -1, Body.Name, P, x, y};
        bestDistance = distance;
    };

    const TOEObjectList& planets = S.PlanetsList();
    for (int i = 0; i < planets.Count(); ++i) {
        const auto& p = static_cast<const TPlanet&>(*planets.Items(i));
        if (!p.Visible) continue;
        const TVector pp = p.Position;
        if (!S.IsDrawable(pp)) continue;
        if (S.ShowSatellites)
            for (int k = 0; k < p.Satellites.Count(); ++k) {
                const TSatellite& sat = *p.Satellites.Items(k);
                const TVector rel = sat.Position;
                if (!sat.Visible || VecLength(rel) < S.Dim() / 200) continue;
                consider(TPickKind::Satellite, sat, VecAdd(rel, pp), DotRadiusOnScreen);
            }
        const int e = std::max(DotRadiusOnScreen, RoundEven(p.Diameter * S.Width() / (S.Dim() * 4)));
        consider(TPickKind::Planet, p, pp, e);
    }
    if (S.CanShowObjects()) {
        const TOEObjectList& chosen = S.AsteroidsList();
        for (int i = 0; i < chosen.Count(); ++i) {
            const TOEObject& b = *chosen.Items(i);
            const TVector bp = b.Position;
            if (b.Visible && S.IsDrawable(bp)) consider(TPickKind::MinorBody, b, bp, DotRadiusOnScreen);
        }
    }
    const TVector origin{};
    if (S.ShowSun && S.IsDrawable(origin)) {
        int32_t x, y;
        S.WorldToScreen(origin, x, y);
        const int b = std::max(SunMinRadiusOnScreen, RoundEven(S.Width() * SunDiameterAU / (S.Dim() * 4)));
        const int64_t distance = Square(int64_t(x) - X) + Square(int64_t(y) - Y);
        if (inside(x, y) && distance <= Square(Radius + b) && (!best || distance < bestDistance)) {
            best = TPickHit{TPickKind::Sun, SunBodyNumber, -1, "Sun", origin, x, y};
            bestDistance = distance;
        }
    }
    if (best) return best;

    if (!S.CanShowObjects() || S.DrawnDots().empty()) return std::nullopt;
    if (!FGridBuilt || FGridSerial != S.DrawSerial()) {
        FGrid.Build(S.DrawnDots(), S.Left(), S.Top(), S.Width(), S.Height());
        FGridSerial = S.DrawSerial();
        FGridBuilt = true;
    }
    const int64_t k = FGrid.Nearest(X, Y, Radius);
    if (k < 0) return std::nullopt;
    const TDrawnDot& d = S.DrawnDots()[size_t(k)];
    const TAllObjectsList& all = S.AsteroidsFullList();
    if (d.Index < 0 || d.Index >= all.Count()) return std::nullopt;
    // Read from the table only now: a name kept per dot would cost more than the dot itself.
    return TPickHit{
        TPickKind::Dot, MinorBodyNumber, d.Index, all.Name(d.Index), all.Position(d.Index), d.X, d.Y};
}
