/*
 * Computes and stores the state of the model's bodies at an instant. Plain TOEObjects take their
 * position straight from ElementsToPosition. TOrbitalObject also samples 360 orbit points through
 * TKeplerOrbit, keeps them keyed by instant and elements, and turns J2000 minor bodies through a
 * per-thread frame of date. TPlanet first replaces its elements with those of the date, then
 * overwrites the Keplerian position with the planetary theory and updates its satellites.
 * Satellites evaluate their theories and keep old orbit points while the estimated drift stays
 * within OrbitTolerance. The lists update items, possibly over threads, and write and read records
 * by format version.
 */
#include "SSClasses.h"

#include "KeplerOrbit.h"
#include "Obliquity.h"
#include "moon404.h"
#include "plt404.h"
#include "precess404.h"
#include "satellites.h"

#include "Threads.h"
#include <algorithm>
#include <limits>
#include <string>

#include <thread>

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
// Every comparison with NaN is false, so a NaN position fails every range test downstream instead
// of landing at the Sun.
const TVector NoPosition{NaN, NaN, NaN};

// Distance from P to the path through the points (segments between neighbours).
Extended DistanceToPath(const TVector& P, const TOrbitPoints& Points) {
    const double px = double(P.X), py = double(P.Y), pz = double(P.Z);
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < Points.size(); ++k) {
        const TOrbitPoint &a = Points[k], &b = Points[k + 1];
        const double dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
        const double wx = px - a.X, wy = py - a.Y, wz = pz - a.Z;
        const double len2 = dx * dx + dy * dy + dz * dz;
        // f is where the foot of the perpendicular from P falls along the segment, clamped to its
        // ends; a zero-length segment from duplicate points measures to a. Example: a=(0,0,0),
        // b=(2,0,0), P=(3,1,0) gives f=6/4=1.5, clamped to 1, so the offset is (1,1,0) and the
        // squared distance is 2.
        const double f = len2 > 0 ? std::clamp((wx * dx + wy * dy + wz * dz) / len2, 0.0, 1.0) : 0.0;
        const double ex = wx - f * dx, ey = wy - f * dy, ez = wz - f * dz;
        best = std::min(best, ex * ex + ey * ey + ez * ez);
    }
    return std::sqrt(best); // NaN points never come closer: infinity, and the orbit is computed
}

// The turn from the J2000 ecliptic to that of JD, kept for the last JD asked on each thread: every
// chosen body of a step needs the same one, and it costs nine extended sines and cosines.
const TMatrix& FrameOfDate(Extended JD) {
    // Starting at NaN means the first call on each thread always computes, because JD == NaN is
    // false; written as !(JD == last), a NaN JD is recomputed on every call.
    thread_local Extended last = NaN;
    thread_local TMatrix frame{};
    if (!(JD == last)) {
        frame = EclipticJ2000ToDate(JD);
        last = JD;
    }
    return frame;
}

TOrbitalElements MeanElementsAtJ2000(int32_t Body) {
    // 2451545.0 is J2000.0, so the elements are those of that instant, whatever the date of the
    // scene.
    return PlanetMeanElements(Body, MeanElementsOfDate, 2451545.0L);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Bodies

TAstronomialObject::TAstronomialObject(std::string Name, TColor Color, int32_t BodyNumber)
    : Name(std::move(Name)), BodyNumber(BodyNumber), Color(Color) {}

TAstronomialObject::~TAstronomialObject() = default;

TSpherical TAstronomialObject::SphericalPos() const {
    const TVector p = Position;
    // The zero vector has no direction, so it maps to the default spherical value rather than into
    // RectToSpherical.
    if (p.X == 0 && p.Y == 0 && p.Z == 0) return {};
    return RectToSpherical(p);
}

TOEObject::TOEObject(std::string Name, const TOrbitalElements& Elements, TColor Color, int32_t BodyNumber)
    : TAstronomialObject(std::move(Name), Color, BodyNumber), Elements(Elements) {}

void TOEObject::Update(Extended JD) {
    // One instant per body: the orbit's orientation would be used once, so ElementsToPosition
    // itself is as fast as preparing a TKeplerOrbit.
    const TOrbitalElements e = Elements;
    Position = IsEllipticOrbit(e) ? ElementsToPosition(e, JD) : NoPosition;
}

void TOrbitalObject::Update(Extended JD) {
    const TOrbitalElements e = Elements;
    // Non-elliptic elements give NaN for both the position and all 360 points; fill also clears
    // the store's key, so no stale instant is kept.
    if (!IsEllipticOrbit(e)) {
        Position = NoPosition;
        OrbitPoints.fill(NoPosition);
        return;
    }
    // Minor bodies' positions come out in the J2000 ecliptic and are turned by the shared frame of
    // the date; the other bodies are already in the frame of the date.
    Position = ElementsInJ2000() ? MatTransform(TKeplerOrbit(e).PositionAt(JD), FrameOfDate(JD))
                                 : TKeplerOrbit(e).PositionAt(JD);
    // A scene is often recomputed more than once for the same instant (loading, then the window
    // showing its date): the points of the same instant and elements stay.
    if (e.N > 0 && OrbitPoints.HeldFor(JD, e)) return;
    // Computed aside and copied before SetKey: writing through begin() clears the key, so the key
    // is set only once the set is complete.
    TOrbitPoints::TArray points;
    ComputeOrbitPoints(JD, points);
    std::copy(points.begin(), points.end(), OrbitPoints.begin());
    if (e.N > 0) OrbitPoints.SetKey(JD, e);
}

void TOrbitalObject::ComputeOrbitPoints(Extended JD, TOrbitPoints::TArray& Points,
                                        const TPointWindow* Window) const {
    const TOrbitalElements e = Elements;
    // With a Window, Sample never hands over the points it skips, so they must already read NaN;
    // without one, only unusable elements are filled.
    if (!IsEllipticOrbit(e) || !(e.N > 0) || Window) Points.fill(NoPosition);
    if (!IsEllipticOrbit(e) || !(e.N > 0)) return;
    const TKeplerOrbit orbit(e);
    // Elements of the J2000 ecliptic: one matrix for the date turns every point.
    const bool turn = ElementsInJ2000();
    // The identity leaves points untouched when the elements are already in the frame of the date.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (turn) {
        const TMatrix& frame = FrameOfDate(JD);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = static_cast<double>(frame[size_t(r)][size_t(c)]);
    }
    // The window's four edges as cuts of the orbit's plane: its point at E is
    // P (cos E - e) + Q sin E, turned by m.
    TOrbitCut cuts[4];
    if (Window) {
        const TVector P = orbit.P(), Q = orbit.Q();
        double p[3], q[3];
        for (int r = 0; r < 3; ++r) {
            p[r] = m[r][0] * double(P.X) + m[r][1] * double(P.Y) + m[r][2] * double(P.Z);
            q[r] = m[r][0] * double(Q.X) + m[r][1] * double(Q.Y) + m[r][2] * double(Q.Z);
        }
        const double ecc = double(e.Ecc);
        // Along the window axis W, the point at E lies at centre + wp cos E + wq sin E. Cut[0]
        // keeps that value >= Low and Cut[1] keeps it <= High, in the form A + B cos E + C sin E
        // >= 0 of TOrbitCut.
        auto edges = [&](const double* W, double Low, double High, TOrbitCut* Cut) {
            const double wp = W[0] * p[0] + W[1] * p[1] + W[2] * p[2];
            const double wq = W[0] * q[0] + W[1] * q[1] + W[2] * q[2];
            const double centre = W[3] - ecc * wp;
            Cut[0] = {centre - Low, wp, wq};
            Cut[1] = {High - centre, -wp, -wq};
        };
        edges(Window->U, Window->X1, Window->X2, cuts);
        edges(Window->V, Window->Y1, Window->Y2, cuts + 2);
    }
    orbit.Sample(
        JD, (360 / e.N) / 359, OrbitPointCount,
        [&Points, &m, turn](int k, double x, double y, double z) {
            // Put receives the orbit's own frame in doubles; the same matrix m that built the cuts
            // turns each point, so the cuts and the stored points agree.
            if (turn)
                Points[size_t(k - 1)] = {m[0][0] * x + m[0][1] * y + m[0][2] * z,
                                         m[1][0] * x + m[1][1] * y + m[1][2] * z,
                                         m[2][0] * x + m[2][1] * y + m[2][2] * z};
            else
                Points[size_t(k - 1)] = {x, y, z};
        },
        Window ? cuts : nullptr, Window ? 4 : 0);
}

void TOrbitalObject::UpdatePosition(Extended JD) {
    // The position comes from ElementsToPosition and is then turned like Update's. The points are
    // given back to free their storage, and with it the key, so the next Update computes them
    // again.
    TOEObject::Update(JD);
    if (ElementsInJ2000()) Position = MatTransform(Position, FrameOfDate(JD));
    OrbitPoints.Release();
}

TVector TOrbitalObject::GetOrbitPoint(int Index) const {
    // Indices are 1-based: point k is stored in element k - 1.
    if (Index < 1 || Index > OrbitPointCount) throw std::out_of_range("Orbit point " + std::to_string(Index));
    return OrbitPoints[static_cast<size_t>(Index - 1)];
}

TPlanet::TPlanet(int32_t BodyNumber, TColor Color)
    : TOrbitalObject(std::string(BodyNames[BodyNumber >= 0 && BodyNumber < PlanetCount ? BodyNumber : 0]),
                     MeanElementsAtJ2000(BodyNumber), Color, BodyNumber),
      Mass(BodyMasses[BodyNumber]), Diameter(BodyDiameters[BodyNumber]) {
    // MeanElementsAtJ2000 has rejected any number outside 0..8 before the tables are read.
    const TOrbitalElements e = Elements;
    // SemiAxis and Period are refreshed on each Update from the elements of the date.
    SemiAxis = e.A;
    Period = 360 / e.N;
}

TPlanet::~TPlanet() {
    Satellites.Clear();
}

void TPlanet::Update(Extended JD) {
    // The elements of the date are stored before TOrbitalObject::Update, which reads Elements for
    // the Keplerian position and the orbit points.
    const TOrbitalElements e = PlanetMeanElements(BodyNumber, MeanElementsOfDate, JD);
    Elements = e;
    SemiAxis = e.A;
    Period = 360 / e.N;
    TOrbitalObject::Update(JD);
    // Body 8 keeps the Keplerian position; every other planet's position is overwritten by the
    // theory, while its orbit points stay Keplerian.
    if (BodyNumber != 8) {
        TVector rect;
        TSpherical sph;
        PlanetEclipticOfDate(BodyNumber, JD, rect, sph);
        Position = rect;
    }
    // Satellites are updated after their planet, every time.
    for (const auto& satellite : Satellites)
        satellite->Update(JD);
}

void TPlanet::SetSatellitesColor(TColor Color) {
    for (const auto& satellite : Satellites)
        satellite->Color = Color;
}

TSatellite* TPlanet::FindSatellite(int32_t Number) const {
    TSatellite* found = nullptr;
    // The loop does not stop at a match, so the last satellite with that number wins.
    for (const auto& satellite : Satellites)
        if (satellite->BodyNumber == Number) found = satellite.get();
    return found;
}

TAsteroid::TAsteroid(std::string Name, const TOrbitalElements& Elements, TColor Color)
    : TOrbitalObject(std::move(Name), Elements, Color, MinorBodyNumber) {}

// ---------------------------------------------------------------------------------------------
// Satellites

TSatellite::TSatellite(std::string Name, TColor Color, TPlanet* Parent)
    : TAstronomialObject(std::move(Name), Color, NewSatelliteNumber), Parent(Parent) {}

Extended TSatellite::PlanetDistance() const {
    return VecLength(Position);
}

TVector TSatellite::GetOrbitPoint(int Index) const {
    if (Index < 1 || Index > OrbitPointCount) throw std::out_of_range("Orbit point " + std::to_string(Index));
    return OrbitPoints[static_cast<size_t>(Index - 1)];
}

void TSatellite::TakePhysicalData(int32_t Planet) {
    // 4, 5 and anything else select the Jupiter, Saturn and Uranus tables respectively; BodyNumber
    // minus the first number of that planet gives the table row.
    const int32_t first = Planet == 4   ? JupiterFirstSatellite
                          : Planet == 5 ? SaturnFirstSatellite
                                        : UranusFirstSatellite;
    const auto names = SatelliteNames(Planet);
    const size_t row = static_cast<size_t>(BodyNumber - first);
    // A number below the first would wrap row around as a size_t, so it is also rejected
    // explicitly.
    if (BodyNumber < first || row >= names.size())
        throw std::out_of_range("Satellite " + std::to_string(BodyNumber) + " does not belong to planet " +
                                std::to_string(Planet));
    Name = std::string(names[row]);
    Designation = std::string(SatelliteDesignations(Planet)[row]);
    const TSatellitePhysicalData& d = SatellitePhysicalData(Planet)[row];
    Period = d.Period;
    // The table gives the mass as a ratio to the planet's mass.
    Mass = d.MassRatio * BodyMasses[Planet];
    Diameter = d.Size;
    Eccentricity = d.Ecc;
    SemiAxis = d.A;
    Inclination = d.Incl;
}

void TSatellite::UpdatePositionAndOrbit(Extended JD) {
    // FJD is set first: RefreshOrbit samples from FJD and records it as the points' instant.
    FJD = JD;
    Position = PositionAt(JD);
    if (!OrbitStillHolds(JD)) RefreshOrbit();
}

bool TSatellite::OrbitStillHolds(Extended JD) {
    // With no tolerance, no points held or no positive period, there is nothing to reuse, and the
    // orbit is computed again.
    if (!(OrbitTolerance > 0) || !OrbitPoints.Held() || !(Period > 0)) return false;
    // The drift per period, scaled by the periods since the points' instant (at least one: the
    // points held cover the period after FOrbitJD, the current ones that after JD).
    const Extended closure = VecLength(VecSub(GetOrbitPoint(OrbitPointCount), GetOrbitPoint(1)));
    // Example: a closure of 1e-6 AU with JD ten periods from the points' instant gives a drift of
    // 1e-5 AU, which passes a tolerance of 2e-5. Past 50 periods the orbit is always computed
    // again.
    const Extended periods = std::max<Extended>(1, std::fabs(JD - FOrbitJD) / Period);
    const Extended drift = closure * periods;
    if (!(drift <= OrbitTolerance) || periods > 50) return false;
    // The body at JD must also lie within tolerance of the old path; FOrbitError then keeps the
    // larger of the two bounds.
    const Extended off = DistanceToPath(Position, OrbitPoints);
    if (!(off <= OrbitTolerance)) return false;
    FOrbitError = std::max(drift, off);
    return true;
}

void TSatellite::RefreshOrbit() {
    // Point k lies at FJD + k * Period / 359, so points 1 and 360 are one period apart, matching
    // what OrbitStillHolds compares.
    const Extended step = Period / 359;
    Extended t = FJD;
    for (TOrbitPoint& point : OrbitPoints) {
        t += step;
        point = PositionAt(t);
    }
    // With FOrbitJD equal to FJD, OrbitCurrent reports true and the error bound is zero.
    FOrbitJD = FJD;
    FOrbitError = 0;
}

namespace {
// A theory on the B1950-to-J2000 reduced ecliptic, brought to the ecliptic of the instant. Each
// rotation uses the obliquity state as the step before left it; the order is the contract.
TVector FromTheory(TVector (*Theory)(int32_t, Extended), int32_t Number, Extended JD) {
    TVector p = EclipticToEquatorial(Theory(Number, JD));
    TSpherical sph;
    PrecessVector(p, PrecessFromJ2000, JD, p, sph);
    return EquatorialToEcliptic(p);
}
} // namespace

TEarthMoon::TEarthMoon(TColor Color, TPlanet* Parent) : TSatellite("Moon", Color, Parent) {
    // The base constructor set NewSatelliteNumber; this overwrites it with the Moon's own number.
    BodyNumber = MoonBodyNumber;
    Period = 27.3L;
    Diameter = 3475.996268172L;
    Mass = 7.35e22L;
    SemiAxis = 384400;
    Eccentricity = 0.0549L;
    Inclination = 5.15L;
}

TVector TEarthMoon::PositionAt(Extended JD) const {
    TVector rect;
    TSpherical sph;
    MoonEclipticOfDate(JD, rect, sph);
    return rect;
}

void TEarthMoon::Update(Extended JD) {
    UpdatePositionAndOrbit(JD);
    const TMoonMeanElements m = MoonMeanElements(JD);
    // The mean elements arrive in radians. Node and perigee are normalised to one turn and turned
    // into degrees; A is in AU and is turned into km.
    Inclination = RadToDeg(NormalizeRadians(m.Incl));
    NodeLongitude = RadToDeg(NormalizeRadians2Pi(m.Node));
    PerigeeLongitude = RadToDeg(NormalizeRadians2Pi(m.Peri));
    Eccentricity = m.Ecc;
    SemiAxis = m.A * KmPerAU;
}

TJupiterMoon::TJupiterMoon(int32_t Number, TColor Color, TPlanet* Parent) : TSatellite("", Color, Parent) {
    // BodyNumber must be set before TakePhysicalData, which looks up its row by it and throws for
    // a number outside the Jupiter table.
    BodyNumber = Number;
    TakePhysicalData(4);
}
void TJupiterMoon::Update(Extended JD) {
    UpdatePositionAndOrbit(JD);
}
TVector TJupiterMoon::PositionAt(Extended JD) const {
    return FromTheory(JupiterSatellitePosition, BodyNumber, JD);
}

TSaturnMoon::TSaturnMoon(int32_t Number, TColor Color, TPlanet* Parent) : TSatellite("", Color, Parent) {
    BodyNumber = Number;
    TakePhysicalData(5);
}
void TSaturnMoon::Update(Extended JD) {
    UpdatePositionAndOrbit(JD);
}
TVector TSaturnMoon::PositionAt(Extended JD) const {
    return FromTheory(SaturnSatellitePosition, BodyNumber, JD);
}

TUranusMoon::TUranusMoon(int32_t Number, TColor Color, TPlanet* Parent) : TSatellite("", Color, Parent) {
    BodyNumber = Number;
    TakePhysicalData(6);
}
void TUranusMoon::Update(Extended JD) {
    UpdatePositionAndOrbit(JD);
}
TVector TUranusMoon::PositionAt(Extended JD) const {
    return FromTheory(UranusSatellitePosition, BodyNumber, JD);
}

// ---------------------------------------------------------------------------------------------
// Body lists

void TOEObjectList::RemoveByName(std::string_view Name) {
    // Freed from the last to the first, then the gaps closed in one pass.
    bool any = false;
    // Matching items are freed from last to first and left as null, then a single std::erase
    // removes all the nulls.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Name == Name) {
            it->reset();
            any = true;
        }
    if (any) std::erase(FItems, nullptr);
}

void TOEObjectList::UpdateAll(Extended JD, unsigned Threads, bool OrbitPoints) {
    // Below this a thread costs more than it saves.
    constexpr size_t MinItemsPerThread = 4096;
    const size_t n = FItems.size();
    // Zero threads is treated as one, and each thread must get at least 4096 items. Example: 10000
    // items with Threads = 8 gives min(8, 10000/4096 + 1) = 3.
    Threads = std::min<size_t>(std::max(Threads, 1u), n / MinItemsPerThread + 1);
    auto run = [this, JD, OrbitPoints](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (OrbitPoints)
                FItems[i]->Update(JD);
            else
                FItems[i]->UpdatePosition(JD);
    };
    // A single item that does not update independently, such as a planet that also moves its
    // satellites, keeps the whole list on this thread.
    if (Threads > 1 && std::all_of(FItems.begin(), FItems.end(),
                                   [](const auto& item) { return item->IndependentUpdate(); })) {
        RunSlices(n, unsigned(Threads), run);
        return;
    }
    run(0, n);
}

void TOEObjectList::WriteList(TValueWriter& W) const {
    // Each record holds the name, colour, visibility, body number, the eight elements and the
    // three position coordinates, in that order; ReadRecords reads them back in the same order.
    W.WriteInteger(Count());
    for (const auto& item : FItems) {
        W.WriteString(item->Name);
        W.WriteInteger(static_cast<int32_t>(item->Color));
        W.WriteBoolean(item->Visible);
        W.WriteInteger(item->BodyNumber);
        const TOrbitalElements e = item->Elements;
        for (Extended v : {e.Epoch, e.Incl, e.Node, e.Peri, e.A, e.N, e.Ecc, e.L})
            W.WriteReal(v);
        const TVector p = item->Position;
        W.WriteReal(p.X);
        W.WriteReal(p.Y);
        W.WriteReal(p.Z);
    }
}

void TOEObjectList::ReadList(TValueReader& R) {
    ReadRecords(R, 16);
}
void TOEObjectList::ReadListV15(TValueReader& R) {
    ReadRecords(R, 15);
}
void TOEObjectList::ReadListV10(TValueReader& R) {
    ReadRecords(R, 10);
}

void TOEObjectList::ReadRecords(TValueReader& R, int Version) {
    Clear();
    // The scratch object only holds one record's fields at a time; its starting elements are
    // placeholders that every record overwrites.
    TOEObject scratch("", PlanetMeanElements(0, MeanElementsJ2000, 2451544.5L), 0, 0);
    const int32_t count = R.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        scratch.Name = R.ReadString();
        scratch.Color = static_cast<TColor>(R.ReadInteger());
        scratch.Visible = R.ReadBoolean();
        // Records before version 1.5 carry no body number, so every one of them is read as a minor
        // body.
        scratch.BodyNumber = Version >= 15 ? R.ReadInteger() : MinorBodyNumber;
        TOrbitalElements e;
        for (Extended* field : {&e.Epoch, &e.Incl, &e.Node, &e.Peri, &e.A, &e.N, &e.Ecc, &e.L})
            *field = R.ReadReal();
        scratch.Elements = e;
        // Only version 1.6 records carry a position; it is read so the stream stays aligned.
        if (Version == 16) {
            TVector p;
            p.X = R.ReadReal();
            p.Y = R.ReadReal();
            p.Z = R.ReadReal();
            scratch.Position = p;
        }
        // The stored visibility and position stay behind: loaded bodies are visible and get their
        // position at the next recomputation.
        if (scratch.BodyNumber >= 0 && scratch.BodyNumber < PlanetCount)
            Add(std::make_unique<TPlanet>(scratch.BodyNumber, scratch.Color));
        else if (scratch.BodyNumber == MinorBodyNumber)
            Add(std::make_unique<TAsteroid>(scratch.Name, e, scratch.Color));
    }
}

// ---------------------------------------------------------------------------------------------
// Direction lines

TDirection::TDirection(int32_t FromBody, int32_t ToBody, TColor Color)
    : FromBody(FromBody), ToBody(ToBody), Color(Color) {}

void TDirection::Assign(const TDirection& Source) {
    FromBody = Source.FromBody;
    ToBody = Source.ToBody;
    Color = Source.Color;
    // Unlike TDirectionList::Assign, this copies Visible too.
    Visible = Source.Visible;
}

void TDirection::WriteTo(TValueWriter& W) const {
    W.WriteInteger(FromBody);
    W.WriteInteger(ToBody);
    W.WriteInteger(static_cast<int32_t>(Color));
    W.WriteBoolean(Visible);
}

void TDirection::ReadFrom(TValueReader& R) {
    FromBody = R.ReadInteger();
    ToBody = R.ReadInteger();
    Color = static_cast<TColor>(R.ReadInteger());
    Visible = R.ReadBoolean();
}

void TDirectionList::Assign(const TDirectionList& Source) {
    // The copies are made before the old lines go, so assigning a list to itself keeps its lines.
    std::vector<std::unique_ptr<TDirection>> copies;
    copies.reserve(Source.FItems.size());
    for (const auto& line : Source.FItems)
        copies.push_back(std::make_unique<TDirection>(line->FromBody, line->ToBody, line->Color));
    Clear();
    FItems = std::move(copies);
}

void TDirectionList::WriteList(TValueWriter& W) const {
    W.WriteInteger(Count());
    for (const auto& line : FItems)
        line->WriteTo(W);
}

void TDirectionList::ReadList(TValueReader& R) {
    Clear();
    const int32_t count = R.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        // The constructor arguments are placeholders; ReadFrom overwrites all four fields.
        auto line = std::make_unique<TDirection>(SunBodyNumber, 0, 0);
        line->ReadFrom(R);
        Add(std::move(line));
    }
}
