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

int64_t NearestDot(const std::vector<TDrawnDot>& Dots, int32_t X, int32_t Y, int32_t Radius) {
    int64_t best = -1, bestDistance = int64_t(Radius) * Radius + 1;
    for (size_t i = 0; i < Dots.size(); ++i) {
        const int64_t dx = Dots[i].X - X, dy = Dots[i].Y - Y, distance = dx * dx + dy * dy;
        if (distance <= bestDistance && (distance < bestDistance || best >= 0)) {
            best = int64_t(i);
            bestDistance = distance;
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
    // One pass over the drawn dots: picks come from a resting pointer or a double-click, and a
    // grid of the dots would cost more to build than a few passes.
    const int64_t k = NearestDot(S.DrawnDots(), X, Y, Radius);
    if (k < 0) return std::nullopt;
    const TDrawnDot& d = S.DrawnDots()[size_t(k)];
    const TAllObjectsList& all = S.AsteroidsFullList();
    if (d.Index < 0 || d.Index >= all.Count()) return std::nullopt;
    // Read from the table only now: a name kept per dot would cost more than the dot itself.
    return TPickHit{
        TPickKind::Dot, MinorBodyNumber, d.Index, all.Name(d.Index), all.Position(d.Index), d.X, d.Y};
}
