// Draw and Redraw of the view component: background and grid, orbits with perpendiculars, apsides
// and lines of nodes, the bodies with their satellites, the Sun, and the direction lines.
#include "SolarSystem.h"

#include "Canvas.h"
#include "DatesAndTimes.h"
#include "Elements.h"
#include "KeplerOrbit.h"
#include "NumberFormat.h"
#include "Obliquity.h"
#include "precess404.h"

#include "Threads.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include <thread>
#include <vector>

namespace {

constexpr int DotRadius[3] = {2, 4, 8};
constexpr int SunMinRadius[3] = {3, 6, 12};
constexpr Extended SunDiameterAU = 0.0093049372L;
constexpr Extended InnerRingKm = 74400, OuterRingKm = 136600;
constexpr int NoOrbitSatellites[] = {159, 160,
                                     162}; // Telesto, Calypso, Helene: tabulated orbits of Tethys and Dione

// Rounding to nearest with halves to even (the current rounding mode is never changed).
int RoundEven(Extended X) {
    return int(std::llrint(X));
}

// How finely an orbit of semi-major axis A is drawn at half-width Dim: 1 (every point) for the
// large orbits, up to 4 for the small ones, 0 for orbits too small for apsides and nodes.
int OrbitLevel(Extended A, Extended Dim) {
    if (A > Dim / 2) return 1;
    if (A > Dim / 3) return 2;
    if (A > Dim / 4) return 3;
    if (A > Dim / 5) return 4;
    return 0;
}

// Orbit points visited with a step: point 1, then every multiple of Step up to 359.
template <class F> void WalkOrbit(int Step, F&& Visit) {
    Visit(1);
    for (int k = Step; k <= 359; k += Step)
        if (k != 1) Visit(k);
}

struct TNodes {
    bool Found = false;
    TVector N1, N2;
};

// Where the orbit crosses Z = 0, by linear interpolation between the
// two points around the first and the second change of sign.
TNodes FindNodes(const TOrbitPoints& Points) {
    auto z = [&](int i) { return Points[i - 1].Z; }; // point i
    auto crossing = [&](int i) {
        const TVector a = Points[i - 1], b = Points[i];
        if (a.Z == b.Z) return a;
        const Extended f = std::fabs(a.Z) / std::fabs(b.Z - a.Z);
        return VecAdd(a, VecScale(VecSub(b, a), f));
    };
    TNodes n;
    int i = 1;
    while (i <= 359 && Sign(z(i)) == Sign(z(i + 1)))
        ++i;
    if (i > 359) return n;
    n.Found = true;
    n.N1 = n.N2 = crossing(i);
    int j = i + 1;
    while (j <= 359 && Sign(z(j)) == Sign(z(j + 1)))
        ++j;
    if (j <= 359) n.N2 = crossing(j);
    return n;
}

} // namespace

// IsDrawable and WorldToScreen of the component in doubles, for the dots of the all-objects list:
// a dot moves by a pixel only where the extended and the double results fall on either side of a
// pixel's edge.
TDotProjection TSolarSystem::DotProjection() const {
    const TSolarSystem& S = *this;
    TDotProjection p;
    const TVector c = S.CenterPos();
    p.Cx = double(c.X), p.Cy = double(c.Y), p.Cz = double(c.Z);
    const double dim = double(S.Dim());
    p.Near2 = (5 * dim) * (5 * dim);
    p.Sun2 = double(0.03L * S.Dim()) * double(0.03L * S.Dim());
    const TMatrix& m = S.ViewMatrix();
    const double axes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const double *u = axes[0], *v = axes[1];
    double rows[2][4];
    switch (S.Plane) {
    case TPlane::XY:
        break;
    case TPlane::XZ:
        v = axes[2];
        break;
    case TPlane::ZY:
        u = axes[2];
        break;
    default:
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k)
                rows[r][k] = double(m[r][k]);
        u = rows[0], v = rows[1];
    }
    std::copy(u, u + 4, p.U);
    std::copy(v, v + 4, p.V);
    p.XMin = double(S.XMin()), p.XRange = double(S.XMax() - S.XMin());
    p.YMin = double(S.YMin()), p.YRange = double(S.YMax() - S.YMin());
    p.W = S.Width(), p.H = S.Height();
    p.Left = S.Left(), p.Right = S.Left() + S.Width();
    p.Top = S.Top(), p.Bottom = S.Top() + S.Height();
    return p;
}

// One Draw call: the canvas with the mark sizes and colour rule of its medium. Orbit dots are
// collected and handed to the canvas in batches of one colour; every other operation first
// flushes the batch, so the painting order stays that of the drawing rules.
namespace {

// IsDrawable and WorldToScreen for the orbit points of chosen bodies, in doubles, on the same
// projection as the dots of the all-objects list.
struct TPointProjection {
    TDotProjection P;

    explicit TPointProjection(const TSolarSystem& S) : P(S.DotProjection()) {}

    // False when the point is not drawable (too far from the centre, hidden by the Sun's mark, or
    // without a position).
    bool Project(const TCompactVector& P, int& X, int& Y) const {
        const TVector e = P;
        return Project(double(e.X), double(e.Y), double(e.Z), X, Y);
    }
    bool Project(const TOrbitPoint& P, int& X, int& Y) const { return Project(P.X, P.Y, P.Z, X, Y); }
    bool Project(double px, double py, double pz, int& X, int& Y) const {
        const double rx = px - P.Cx, ry = py - P.Cy, rz = pz - P.Cz;
        const double d2 = rx * rx + ry * ry + rz * rz, r2 = px * px + py * py + pz * pz;
        if (!(d2 <= P.Near2)) return false;
        if (d2 != 0 && r2 != 0 && !(r2 >= P.Sun2)) return false;
        const double u = P.U[0] * rx + P.U[1] * ry + P.U[2] * rz + P.U[3];
        const double v = P.V[0] * rx + P.V[1] * ry + P.V[2] * rz + P.V[3];
        X = P.Left + int32_t(P.W * (u - P.XMin) / P.XRange);
        Y = P.Bottom - int32_t(P.H * (v - P.YMin) / P.YRange);
        return true;
    }
};

} // namespace

class TSolarSystem::TScenePainter {
  public:
    TScenePainter(TSolarSystem& S, TCanvas& C) : S(S), C(C) {
        const int mode = std::min<int>(S.FMarkSizeMode, 2);
        M = DotRadius[mode];
        SunMin = SunMinRadius[mode];
        Pattern = mode;
        Scheme = S.FColorScheme <= 3 ? S.FColorScheme : 2;
        JD = CalendarToJulianDay(S.FDate);
    }

    void Run() {
        C.SetClipRect(S.FLeft, S.FTop, S.FLeft + S.FWidth, S.FTop + S.FHeight);
        H = C.TextHeight("0");
        BackgroundAndGrid();
        if (S.ShowOrbits) OrbitPhase();
        Bodies();
        if (S.ShowDirections) Directions();
        Flush();
    }

  private:
    // ---- colours, marks and primitives ----

    TColor Rule(TColor Natural) const {
        switch (Scheme) {
        case 0:
            return 0x000000;
        case 1:
            return 0xFFFFFF;
        default:
            return Natural;
        }
    }
    TColor Background() const {
        switch (Scheme) {
        case 1:
            return 0x000000;
        case 2:
            return S.BgColor;
        default:
            return 0xFFFFFF;
        }
    }

    bool Inside(int X, int Y) const {
        return X >= S.FLeft && X <= S.FLeft + S.FWidth && Y >= S.FTop && Y <= S.FTop + S.FHeight;
    }
    void ToScreen(const TVector& P, int& X, int& Y) const {
        int32_t x, y;
        S.WorldToScreen(P, x, y);
        X = x;
        Y = y;
    }

    void OrbitDot(int X, int Y, TColor Color) {
        if (Color != FBatchColor) Flush();
        FBatchColor = Color;
        FBatch.push_back({X, Y});
        if (Pattern >= 1) {
            FBatch.push_back({X - 1, Y});
            FBatch.push_back({X + 1, Y});
            FBatch.push_back({X, Y - 1});
            FBatch.push_back({X, Y + 1});
        }
        if (Pattern == 2) {
            FBatch.push_back({X - 1, Y - 1});
            FBatch.push_back({X + 1, Y - 1});
            FBatch.push_back({X - 1, Y + 1});
            FBatch.push_back({X + 1, Y + 1});
        }
    }
    // A body's dots, in order; a long batch is handed over at the end of a body, so the batch
    // stays small whatever the number of bodies.
    void OrbitDots(const TPixel* Dots, size_t Count, TColor Color) {
        if (Pattern == 0 && Count > 0) {
            if (Color != FBatchColor) Flush();
            FBatchColor = Color;
            FBatch.insert(FBatch.end(), Dots, Dots + Count);
        } else {
            for (size_t i = 0; i < Count; ++i)
                OrbitDot(Dots[i].X, Dots[i].Y, Color);
        }
        if (FBatch.size() >= 65536) Flush();
    }
    void Flush() {
        if (!FBatch.empty()) C.SetPixels(FBatch.data(), FBatch.size(), FBatchColor);
        FBatch.clear();
    }

    // A filled disc of radius R about (X, Y): the box x - r .. x + r + 1, no outline.
    void Dot(int X, int Y, int R, TColor Color) {
        Flush();
        C.SetPenStyle(TPenStyle::Clear);
        C.SetBrushStyle(TBrushStyle::Solid);
        C.SetBrushColor(Color);
        C.Ellipse(X - R, Y - R, X + R + 1, Y + R + 1);
    }
    void Text(int X, int Y, const std::string& T, TColor Color) {
        Flush();
        C.SetFontColor(Color);
        C.TextOut(X, Y, T);
    }
    // A label beside a mark of radius R.
    void Label(int X, int Y, int R, const std::string& T, TColor Color) {
        Text(X + R + 2, Y - H / 2, T, Color);
    }

    void DrawLine(const TVector& A, const TVector& B, TColor Color, bool MarkA, bool MarkB) {
        Flush();
        C.SetPenColor(Color);
        C.SetBrushColor(Color);
        C.SetBrushStyle(TBrushStyle::Solid);
        int x, y;
        ToScreen(A, x, y);
        C.MoveTo(x, y);
        if (MarkA) C.Ellipse(x - M, y - M, x + M, y + M);
        ToScreen(B, x, y);
        C.LineTo(x, y);
        if (MarkB) C.Ellipse(x - M, y - M, x + M, y + M);
    }

    // A polyline of the circle of Radius about Center in the plane perpendicular to Axis, from
    // StartAngle to EndAngle (whole degrees), counter-clockwise seen from the tip of Axis.
    void DrawCircle(const TVector& Center, const TVector& Axis, Extended Radius, int StartAngle, int EndAngle,
                    TColor Color, bool MarkStart, bool MarkEnd) {
        Flush();
        C.SetPenStyle(TPenStyle::Solid);
        C.SetPenColor(Color);
        C.SetBrushStyle(TBrushStyle::Solid);
        C.SetBrushColor(Color);
        if (StartAngle >= EndAngle) return;
        const TSpherical s = RectToSpherical(Axis);
        if (std::fabs(s.Dist) < 1e-8L) return;
        const TMatrix turn = MatMul(MatRotation(2, s.Lon), MatRotation(1, HalfPi - s.Lat));
        int x = 0, y = 0;
        for (int a = StartAngle; a <= EndAngle; ++a) {
            Extended sn, cs;
            SinCos(DegToRad(a), sn, cs);
            ToScreen(VecAdd(MatTransform(TVector{Radius * cs, Radius * sn, 0}, turn), Center), x, y);
            if (a == StartAngle) {
                C.MoveTo(x, y);
                if (MarkStart) C.Ellipse(x - M, y - M, x + M, y + M);
            } else {
                C.LineTo(x, y);
            }
        }
        if (MarkEnd) C.Ellipse(x - M, y - M, x + M, y + M);
    }

    // ---- phase 1 ----

    void BackgroundAndGrid() {
        const int L = S.FLeft, T = S.FTop, W = S.FWidth, Hh = S.FHeight;
        C.SetBrushStyle(TBrushStyle::Solid);
        C.SetBrushColor(Background());
        C.FillRect(L, T, L + W, T + Hh);
        if (S.FMarkSizeMode == 1 || S.FMarkSizeMode == 2) {
            C.SetPenWidth(2);
            C.SetPenStyle(TPenStyle::Solid);
            C.SetPenColor(0x000000);
            C.FrameRect(L, T, L + W, T + Hh);
        }
        C.SetPenWidth(1);
        C.SetPenStyle(TPenStyle::Solid);
        C.SetBrushStyle(TBrushStyle::Clear);
        const TColor grid = Rule(S.GridColor);
        C.SetPenColor(grid);
        C.SetFontColor(grid);
        const char sep = LocaleDecimalSeparator();
        const Extended s = S.FGridSpacing;
        const Extended spanX = S.FXMax - S.FXMin, spanY = S.FYMax - S.FYMin;

        if (S.Plane != TPlane::D3) {
            const int cx = L + W / 2, cy = T + Hh / 2;
            if (S.GridMode == 1) {
                const long last = long(Int(S.FXMax / s)) + 1;
                for (long l = 1; l <= last; ++l) {
                    const int rx = int(Int(l * s * W / spanX)), ry = int(Int(l * s * Hh / spanY));
                    C.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
                    const std::string t = FormatGeneral(l * s, sep);
                    C.TextOut(cx + 2, cy - ry + 2, t);
                    C.TextOut(cx + rx + 2, cy + 2, t);
                }
                C.MoveTo(L, cy);
                C.LineTo(L + W, cy);
                C.MoveTo(cx, T);
                C.LineTo(cx, T + Hh);
            } else if (S.GridMode == 2) {
                const long n = long(Int(S.FXMax / s));
                for (long k = -n - 1; k <= n; ++k) {
                    const Extended v = k * s;
                    const int px = int(Int((v - S.FXMin) * W / spanX));
                    const int py = Hh - int(Int((v - S.FYMin) * Hh / spanY));
                    C.MoveTo(L, T + py);
                    C.LineTo(L + W, T + py);
                    C.MoveTo(L + px, T);
                    C.LineTo(L + px, T + Hh);
                    const std::string t = FormatGeneral(v, sep);
                    C.TextOut(L + px + 2, T + 2, t);
                    C.TextOut(L + 2, T + py + 2, t);
                }
            }
        } else if (S.GridMode == 2) {
            const TVector c = S.FCenterPos;
            for (int i = -5; i <= 5; ++i) {
                const Extended v = 2 * i * S.FDim / 5;
                DrawLine({c.X + v, c.Y + 2 * S.FYMin, c.Z}, {c.X + v, c.Y + 2 * S.FYMax, c.Z}, grid, false,
                         false);
                DrawLine({c.X + 2 * S.FXMin, c.Y + v, c.Z}, {c.X + 2 * S.FXMax, c.Y + v, c.Z}, grid, false,
                         false);
            }
        }
    }

    // ---- phase 2 ----

    // Planets, then the chosen minor bodies while they can be shown.
    template <class F> void ForOrbitBodies(F&& Visit) {
        for (int i = 0; i < S.FPlanetsList->Count(); ++i)
            Visit(*static_cast<TOrbitalObject*>(S.FPlanetsList->Items(i)));
        if (S.FCanShowObjects) ForOrbitBodiesOf(*S.FAsteroidsList, Visit);
    }

    template <class F> void ForOrbitBodiesOf(const TOEObjectList& List, F&& Visit) {
        for (int i = 0; i < List.Count(); ++i)
            if (auto* body = dynamic_cast<TOrbitalObject*>(List.Items(i))) Visit(*body);
    }

    // A body's orbit points at the drawing's instant: a planet's are those of Recompute, a chosen
    // body's (which holds none) are computed into a scratch store.
    const TOrbitPoints& PointsOf(const TOrbitalObject& B) {
        if (B.BodyNumber != MinorBodyNumber) return B.OrbitPoints;
        TOrbitPoints::TArray points;
        B.ComputeOrbitPoints(JD, points);
        std::copy(points.begin(), points.end(), FScratch.begin());
        return FScratch;
    }

    void OrbitPhase() {
        if (S.ShowPerpendiculars) ForOrbitBodies([this](TOrbitalObject& b) { Perpendiculars(b); });
        for (int i = 0; i < S.FPlanetsList->Count(); ++i)
            Orbit(*static_cast<TOrbitalObject*>(S.FPlanetsList->Items(i)));
        if (S.FCanShowObjects) MinorOrbits();
    }

    // The chosen bodies' orbits, tens of thousands of them perhaps. Their points are computed and
    // projected in doubles, shared out over the update threads, then drawn body by body in list
    // order with each body's apsides and nodes, as Orbit draws a planet's. The bodies go a round
    // at a time, so the dots waiting to be drawn take a few megabytes whatever the list's length.
    void MinorOrbits() {
        std::vector<TOrbitalObject*> bodies;
        bodies.reserve(size_t(S.FAsteroidsList->Count()));
        ForOrbitBodiesOf(*S.FAsteroidsList, [&](TOrbitalObject& b) { bodies.push_back(&b); });
        const size_t n = bodies.size();
        const unsigned threads = n >= 256 ? std::max(1u, std::min(S.FUpdateThreads, 16u)) : 1u;
        constexpr size_t BodiesPerThreadAndRound = 256;
        struct TSlice {
            std::vector<TPixel> Dots;
            std::vector<size_t> Ends; // one past each body's last dot
        };
        std::vector<TSlice> slices(threads);
        const TPointProjection pr(S);
        // Points that cannot land in the picture (with a margin for the rounding) are not computed.
        TPointWindow window;
        {
            const TDotProjection& p = pr.P;
            const double sx = p.W / p.XRange, sy = p.H / p.YRange;
            for (int i = 0; i < 3; ++i)
                window.U[i] = p.U[i] * sx, window.V[i] = p.V[i] * sy;
            window.U[3] = (p.U[3] - p.U[0] * p.Cx - p.U[1] * p.Cy - p.U[2] * p.Cz - p.XMin) * sx;
            window.V[3] = (p.V[3] - p.V[0] * p.Cx - p.V[1] * p.Cy - p.V[2] * p.Cz - p.YMin) * sy;
            window.X1 = window.Y1 = -3;
            window.X2 = p.W + 3, window.Y2 = p.H + 3;
        }
        for (size_t first = 0; first < n; first += BodiesPerThreadAndRound * threads) {
            const size_t count = std::min(n - first, BodiesPerThreadAndRound * threads);
            auto from = [&](unsigned k) { return first + count * k / threads; };
            auto project = [&](unsigned k) {
                TSlice& out = slices[k];
                out.Dots.clear();
                out.Ends.clear();
                TOrbitPoints::TArray points;
                for (size_t i = from(k); i < from(k + 1); ++i) {
                    const TOrbitalObject& b = *bodies[i];
                    if (b.Visible) {
                        b.ComputeOrbitPoints(JD, points, &window);
                        WalkOrbit(OrbitStep(b), [&](int j) {
                            const TOrbitPoint& p = points[size_t(j - 1)];
                            int x, y;
                            if (!std::isnan(p.X) && pr.Project(p, x, y) && Inside(x, y))
                                out.Dots.push_back({x, y});
                        });
                    }
                    out.Ends.push_back(out.Dots.size());
                }
            };
            RunOnThreads(threads, project);
            for (unsigned k = 0; k < threads; ++k) {
                const TSlice& slice = slices[k];
                for (size_t i = from(k), j = 0; i < from(k + 1); ++i, ++j) {
                    TOrbitalObject& b = *bodies[i];
                    if (!b.Visible) continue;
                    OrbitMarks(b);
                    const size_t begin = j == 0 ? 0 : slice.Ends[j - 1];
                    OrbitDots(slice.Dots.data() + begin, slice.Ends[j] - begin, Rule(b.Color));
                }
            }
        }
    }

    // The step of an orbit's dots: every point of a small orbit, fewer of a large one, more
    // again where a long ellipse runs fast.
    int OrbitStep(const TOrbitalObject& B) const {
        const Extended e = B.Elements.Ecc;
        const int level = OrbitLevel(B.Elements.A, S.FDim);
        return std::max(1, level - (e > 0.7L) - (e > 0.8L) - (e > 0.9L));
    }

    void OrbitMarks(TOrbitalObject& B) {
        const int level = OrbitLevel(B.Elements.A, S.FDim);
        // Elements from a foreign file may describe no ellipse: it has no apsides and no orbit.
        if (level > 0 && IsEllipticOrbit(B.Elements)) {
            if (S.ShowApsides) Apsides(B);
            if (S.ShowLineOfNodes) LineOfNodes(B);
        }
    }

    void Perpendiculars(TOrbitalObject& B) {
        const int level = OrbitLevel(B.Elements.A, S.FDim);
        if (!B.Visible || level == 0 || !IsEllipticOrbit(B.Elements)) return;
        C.SetPenStyle(TPenStyle::Solid);
        const TColor color = Rule(S.PerpendicularColor);
        const TOrbitPoints& points = PointsOf(B);
        WalkOrbit(level, [&](int k) {
            const TVector p = points[size_t(k - 1)];
            if (S.IsDrawable(p)) DrawLine(p, {p.X, p.Y, 0}, color, false, false);
        });
    }

    void Orbit(TOrbitalObject& B) {
        if (!B.Visible) return;
        OrbitMarks(B);
        const TColor color = Rule(B.Color);
        WalkOrbit(OrbitStep(B), [&](int k) {
            const TVector& p = B.OrbitPoints[k - 1];
            if (!S.IsDrawable(p)) return;
            int x, y;
            ToScreen(p, x, y);
            if (Inside(x, y)) OrbitDot(x, y, color);
        });
    }

    // The first passage at or after the drawing's instant; -1 when the tables end before it.
    Extended NextPassage(Extended (*Next)(int32_t, Extended), int32_t Body, Extended Period) const {
        for (int k = 0; k < 8; ++k) {
            const Extended t = Next(Body, JD + k * Period);
            if (t < 0) return -1;
            if (t >= JD) return t;
        }
        return -1;
    }

    void Apsides(TOrbitalObject& B) {
        TOrbitalElements e = B.Elements;
        e.L = e.Peri;
        TVector q = ElementsToPosition(e, e.Epoch);
        e.L = e.Peri + 180;
        TVector qa = ElementsToPosition(e, e.Epoch);
        if (B.BodyNumber == MinorBodyNumber) { // elements of J2000.0, drawn in the frame of the date
            const TMatrix frame = EclipticJ2000ToDate(JD);
            q = MatTransform(q, frame);
            qa = MatTransform(qa, frame);
        }
        if (!S.IsDrawable(q) || !S.IsDrawable(qa)) return;
        std::string p = "P", a = "A";
        const Extended period = 360 / B.Elements.N;
        if (B.BodyNumber >= 0 && B.BodyNumber <= 7 && std::isfinite(period) && period > 0) {
            const Extended tp = NextPassage(NextPerihelion, B.BodyNumber, period);
            const Extended ta = NextPassage(NextAphelion, B.BodyNumber, period);
            if (tp >= 0) p += "  (" + FormatDateNumeric(JulianDayToCalendar(tp, 0)) + ")";
            if (ta >= 0) a += "  (" + FormatDateNumeric(JulianDayToCalendar(ta, 0)) + ")";
        }
        const TColor color = Rule(ScaleColor(B.Color, 50));
        ApsisMark(q, p, color);
        ApsisMark(qa, a, color);
    }

    void ApsisMark(const TVector& P, const std::string& Label, TColor Color) {
        int x, y;
        ToScreen(P, x, y);
        Text(x + 4, y - H / 2, Label, Color);
        Dot(x, y, M, Color);
    }

    void LineOfNodes(TOrbitalObject& B) {
        const TNodes n = FindNodes(PointsOf(B));
        if (!n.Found || !S.IsDrawable(n.N1) || !S.IsDrawable(n.N2)) return;
        C.SetPenStyle(TPenStyle::Solid);
        const TColor color = Rule(ScaleColor(B.Color, 50));
        DrawLine({}, n.N1, color, false, false);
        DrawLine({}, n.N2, color, false, false);
    }

    // ---- phase 3 ----

    void Bodies() {
        if (S.FCanShowObjects) AllObjects();
        for (int i = 0; i < S.FPlanetsList->Count(); ++i)
            Planet(*static_cast<TPlanet*>(S.FPlanetsList->Items(i)));
        if (S.FCanShowObjects)
            for (int i = 0; i < S.FAsteroidsList->Count(); ++i)
                MinorBody(*S.FAsteroidsList->Items(i));
        if (S.ShowSun) Sun();
    }

    // Whole element tables as dots, all of one colour, so their order does not show. The list is
    // shared out over the component's update threads in contiguous slices; each slice projects
    // its bodies a block at a time and writes the dots straight into the canvas's pixels, or,
    // on a canvas without them, hands them over in list order.
    void AllObjects() {
        const TAllObjectsList& list = *S.FAsteroidsFullList;
        const int32_t count = list.Count();
        if (count == 0) return;
        Flush();
        const TDotProjection pr = S.DotProjection();
        const TColor color = Rule(list.Color);
        const int pattern = Pattern;
        TRaster raster;
        const bool direct = C.Raster(raster);
        const uint32_t value = TRaster::Value(color);
        const unsigned threads = count >= 20000 ? std::max(1u, std::min(S.FUpdateThreads, 16u)) : 1u;
        // Pixels beyond what a screen holds are not kept for picking (they would not fit the record).
        const bool keep = S.KeepDrawnDots && S.FLeft + S.FWidth < 32767 && S.FTop + S.FHeight < 32767 &&
                          S.FLeft >= -32768 && S.FTop >= -32768;
        if (keep && S.FDrawnSlices.size() < threads) S.FDrawnSlices.resize(threads);
        std::vector<std::vector<TPixel>> slices(direct ? 0 : threads);
        auto project = [&](unsigned k) {
            const int32_t from = int32_t(int64_t(count) * k / threads),
                          to = int32_t(int64_t(count) * (k + 1) / threads);
            constexpr int32_t Block = 4096;
            TPixel block[Block];
            for (int32_t at = from; at < to; at += Block) {
                const int32_t n = std::min(Block, to - at);
                list.Project(pr, at, at + n, block);
                for (int32_t i = 0; i < n; ++i) {
                    const TPixel d = block[i];
                    if (d.X == NoDot) continue;
                    if (direct)
                        PlotDot(raster, d.X, d.Y, pattern, value);
                    else
                        AddDot(slices[k], d.X, d.Y, pattern);
                    if (keep)
                        S.FDrawnSlices[k].push_back(
                            {static_cast<int16_t>(d.X), static_cast<int16_t>(d.Y), at + i});
                }
            }
        };
        RunOnThreads(threads, project);
        for (const auto& dots : slices)
            if (!dots.empty()) C.SetPixels(dots.data(), dots.size(), color);
    }

    // The orbit dot pattern at (X, Y): the pixel, with its four neighbours (pattern 1) and the
    // corners of its 3 x 3 square (pattern 2).
    static constexpr TPixel PatternOffsets[9] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                                 {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static constexpr int PatternSize[3] = {1, 5, 9};

    static void AddDot(std::vector<TPixel>& Dots, int X, int Y, int Pattern) {
        for (int k = 0; k < PatternSize[Pattern]; ++k)
            Dots.push_back({X + PatternOffsets[k].X, Y + PatternOffsets[k].Y});
    }

    // Threads may write the same pixel at once, always with the same value: relaxed atomic stores
    // (plain moves on the processor) make that well-defined.
    static void PlotDot(const TRaster& R, int X, int Y, int Pattern, uint32_t Value) {
        for (int k = 0; k < PatternSize[Pattern]; ++k) {
            const int x = X + PatternOffsets[k].X, y = Y + PatternOffsets[k].Y;
            if (x < R.X1 || x > R.X2 || y < R.Y1 || y > R.Y2) continue;
            std::atomic_ref<uint32_t>(R.Bits[std::ptrdiff_t(y) * R.Stride + x])
                .store(Value, std::memory_order_relaxed);
        }
    }

    bool FarFromSun(const TVector& P) const {
        const Extended d = S.DistanceFromSun(P);
        return d >= S.FDim / 5 || d == 0;
    }

    void Planet(TPlanet& P) {
        if (!P.Visible || !S.IsDrawable(P.Position)) return;
        for (int i = 0; i < P.Satellites.Count(); ++i)
            Satellite(*P.Satellites.Items(i), P);
        const int e = std::max(M, RoundEven(P.Diameter * S.FWidth / (S.FDim * 4)));
        int x, y;
        ToScreen(P.Position, x, y);
        if (!Inside(x, y)) return;
        const bool far = FarFromSun(P.Position);
        const bool saturnRings = P.BodyNumber == 5 && S.FDim <= 0.02L;
        const bool rotation = S.ShowRotation && far, axis = S.ShowRotAxis && far;
        if (rotation || axis || saturnRings) {
            const TVector pole = EquatorialToEcliptic(PoleDirectionOfDate(P.BodyNumber, JD));
            const Extended len = std::max(S.FDim / 15, 0.75L * P.Diameter);
            const TColor axes = Rule(S.AxesColor);
            C.SetPenStyle(TPenStyle::Solid);
            if (rotation) {
                const bool retro = RetrogradeRotation[P.BodyNumber];
                DrawCircle(P.Position, pole, len, 0, 270, axes, !retro, retro);
            }
            if (axis)
                DrawLine(VecAdd(P.Position, VecScale(pole, len)), VecSub(P.Position, VecScale(pole, len)),
                         axes, false, true);
            if (saturnRings) {
                const TColor ring = ScaleColor(Rule(P.Color), 50);
                for (int i = 1; i <= 71; i += 2)
                    for (Extended km : {InnerRingKm, OuterRingKm})
                        DrawCircle(P.Position, pole, km / KmPerAU, 5 * i, 5 * i + 5, ring, false, false);
            }
        }
        Flush();
        C.SetPenStyle(TPenStyle::Clear);
        C.SetBrushStyle(TBrushStyle::Solid);
        C.SetBrushColor(Rule(P.Color));
        C.Ellipse(x - e, y - e, x + e + 1, y + e + 1);
        if (S.ShowNames && far) Label(x, y, e, P.Name, Rule(P.Color));
    }

    void Satellite(TSatellite& Sat, TPlanet& Parent) {
        if (!Sat.Visible || !S.ShowSatellites || !Parent.Visible) return;
        const TVector p = VecAdd(Sat.Position, Parent.Position);
        const Extended d = VecLength(Sat.Position);
        if (d < S.FDim / 200) return;
        SatelliteOrbit(Sat, Parent, d);
        int x, y;
        ToScreen(p, x, y);
        if (!Inside(x, y)) return;
        const TColor color = Rule(Sat.Color);
        Dot(x, y, M, color);
        if (S.ShowNames && d >= S.FDim / 8)
            Label(x, y, M, Sat.Designation.empty() ? Sat.Name : Sat.Name + " (" + Sat.Designation + ")",
                  color);
    }

    void SatelliteOrbit(TSatellite& Sat, TPlanet& Parent, Extended D) {
        if (!S.ShowOrbits ||
            std::count(std::begin(NoOrbitSatellites), std::end(NoOrbitSatellites), Sat.BodyNumber))
            return;
        const int level = OrbitLevel(D, S.FDim);
        if (level == 0) return;
        // Points kept from an earlier instant (Recompute) are taken anew where they may be off by
        // a quarter of a pixel here, and for the dates of the apsides, which count from now.
        const Extended pixel = 2 * S.FDim / std::max(1, std::max(S.FWidth, S.FHeight));
        if (!Sat.OrbitCurrent() && (S.ShowApsides || Sat.OrbitError() > pixel / 4)) {
            Sat.RefreshOrbit();
            UpdateObliquity(JD); // the theories leave the state at a later instant
        }
        const TVector base = Parent.Position;
        if (S.ShowPerpendiculars) {
            const int step = D <= S.FDim / 5 ? 4 : D <= S.FDim / 4 ? 3 : D <= S.FDim / 3 ? 2 : 1;
            const TColor color = Rule(S.PerpendicularColor);
            C.SetPenStyle(TPenStyle::Solid);
            WalkOrbit(step, [&](int k) {
                const TVector p = VecAdd(Sat.OrbitPoints[k - 1], base);
                DrawLine(p, {p.X, p.Y, base.Z}, color, false, false);
            });
        }
        if (S.ShowApsides) SatelliteApsides(Sat, Parent, D);
        if (S.ShowLineOfNodes) SatelliteNodes(Sat, Parent);
        if (D > S.FDim / 15) {
            const TColor color = Rule(Sat.Color);
            WalkOrbit(level, [&](int k) {
                int x, y;
                ToScreen(VecAdd(Sat.OrbitPoints[k - 1], base), x, y);
                if (Inside(x, y)) OrbitDot(x, y, color);
            });
        }
    }

    void SatelliteApsides(TSatellite& Sat, TPlanet& Parent, Extended D) {
        Extended dist[360];
        dist[0] = D;
        for (int k = 1; k <= 359; ++k)
            dist[k] = VecLength(Sat.OrbitPoints[k - 1]);
        int peri = 0, apo = 0;
        for (int k = 1; k <= 358 && (!peri || !apo); ++k) {
            if (!peri && dist[k] <= dist[k - 1] && dist[k] <= dist[k + 1]) peri = k;
            if (!apo && dist[k] >= dist[k - 1] && dist[k] >= dist[k + 1]) apo = k;
        }
        if (!peri || !apo || dist[peri] >= dist[apo]) return;
        const TVector pp = VecAdd(Sat.OrbitPoints[peri - 1], Parent.Position);
        const TVector pa = VecAdd(Sat.OrbitPoints[apo - 1], Parent.Position);
        if (!S.IsDrawable(pp) || !S.IsDrawable(pa)) return;
        auto label = [&](const char* Letter, int K) {
            const TCalendarDate c = JulianDayToCalendar(JD + K * Sat.Period / 359, 0);
            std::string when = FormatDateNumeric(c);
            if (Sat.Period <= 5) when += "/" + FormatTime(c, tfHourMinute);
            return std::string(Letter) + "  (" + when + ")";
        };
        const TColor color = Rule(Sat.Color);
        ApsisMark(pp, label("P", peri), color);
        ApsisMark(pa, label("A", apo), color);
    }

    void SatelliteNodes(TSatellite& Sat, TPlanet& Parent) {
        const TNodes n = FindNodes(Sat.OrbitPoints);
        if (!n.Found) return;
        const TVector base = Parent.Position;
        const TVector n1 = VecAdd(n.N1, base), n2 = VecAdd(n.N2, base);
        if (!S.IsDrawable(n1) || !S.IsDrawable(n2)) return;
        C.SetPenStyle(TPenStyle::Solid);
        const TColor color = Rule(ScaleColor(Sat.Color, 50));
        DrawLine(base, n1, color, false, false);
        DrawLine(base, n2, color, false, false);
    }

    void MinorBody(TOEObject& B) {
        if (!B.Visible || !S.IsDrawable(B.Position)) return;
        int x, y;
        ToScreen(B.Position, x, y);
        if (!Inside(x, y)) return;
        const TColor color = Rule(B.Color);
        Dot(x, y, M, color);
        if (S.ShowNames && FarFromSun(B.Position)) Label(x, y, M, B.Name, color);
    }

    void Sun() {
        const int b = std::max(SunMin, RoundEven(S.FWidth * SunDiameterAU / (S.FDim * 4)));
        const TVector origin{};
        if (!S.IsDrawable(origin)) return;
        int x, y;
        ToScreen(origin, x, y);
        if (!Inside(x, y)) return;
        if (S.ShowRotation || S.ShowRotAxis) {
            // The Sun's north pole in the ecliptic of the date, turned as the planets' poles are.
            const TVector axis = EquatorialToEcliptic(PoleDirectionOfDate(PoleIndexSun, JD));
            const Extended len = S.FDim / 15;
            const TColor axes = Rule(S.AxesColor);
            C.SetPenStyle(TPenStyle::Solid);
            if (S.ShowRotation) DrawCircle(origin, axis, len, 0, 270, axes, true, false);
            if (S.ShowRotAxis) DrawLine(VecScale(axis, len), VecScale(axis, -len), axes, false, true);
        }
        Flush();
        const TColor color = Rule(S.SunColor);
        C.SetPenStyle(TPenStyle::Clear);
        C.SetBrushStyle(TBrushStyle::Solid);
        C.SetBrushColor(color);
        C.Ellipse(x - b, y - b, x + b, y + b);
        const Extended dc = S.DistanceFromCenter(origin);
        if (S.ShowNames && (dc >= S.FDim / 6 || dc == 0)) Label(x, y, b, "Sun", color);
    }

    // ---- phase 4 ----

    TVector BodyPosition(int32_t Body) const {
        return Body == SunBodyNumber ? TVector{} : TVector(S.FPlanetsList->Items(Body)->Position);
    }

    void Directions() {
        for (int i = 0; i < S.FDirectionList->Count(); ++i) {
            const TDirection& d = *S.FDirectionList->Items(i);
            if (d.FromBody < 0 || d.FromBody > 9 || d.ToBody < 0 || d.ToBody > 9 || d.FromBody == d.ToBody ||
                !d.Visible)
                continue;
            const TVector from = BodyPosition(d.FromBody);
            TVector to = BodyPosition(d.ToBody);
            const TVector dir = VecSub(to, from);
            const Extended len = VecLength(dir);
            if (!S.IsDrawable(from) || len < S.FDim / 20) continue;
            if (!S.IsDrawable(to)) to = VecAdd(from, VecScale(dir, 1.5L * S.FDim / len));
            C.SetPenStyle(TPenStyle::Solid);
            DrawLine(from, to, d.Color, false, false);
        }
    }

    TSolarSystem& S;
    TCanvas& C;
    int M = 2, SunMin = 3, Pattern = 0, H = 0;
    uint8_t Scheme = 2;
    Extended JD = 0;
    std::vector<TPixel> FBatch;
    TColor FBatchColor = 0;
    TOrbitPoints FScratch; // a chosen body's points for its perpendiculars and nodes
};

void TSolarSystem::Draw(TCanvas* Canvas, int32_t Top, int32_t Left, int32_t Width, int32_t Height,
                        uint8_t MarkSizeMode, uint8_t ColorScheme) {
    if (!Canvas) return;
    FLastCanvas = Canvas;
    FMarkSizeMode = MarkSizeMode;
    FColorScheme = ColorScheme;
    FLeft = Left;
    FTop = Top;
    FWidth = Width;
    FHeight = Height;
    for (auto& slice : FDrawnSlices)
        slice.clear(); // the room stays for the next drawing
    ++FDrawSerial;
    TScenePainter(*this, *Canvas).Run();
}

const std::vector<TDrawnDot>& TSolarSystem::DrawnDots() const {
    if (FDrawnDotsSerial != FDrawSerial) {
        FDrawnDots.clear();
        for (const auto& slice : FDrawnSlices)
            FDrawnDots.insert(FDrawnDots.end(), slice.begin(), slice.end());
        FDrawnDotsSerial = FDrawSerial;
    }
    return FDrawnDots;
}

void TSolarSystem::Redraw() {
    Draw(FLastCanvas, 0, 0, FWidth, FHeight, FMarkSizeMode, FColorScheme);
}
