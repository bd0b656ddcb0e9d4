#include "SolarSystem.h"

#include "Obliquity.h"
#include "precess404.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr std::array<TColor, ObjectColorCount> DefaultObjectColors = {
    0xFF0000, // Earth
    0x0080FF, // Mercury
    0xFFFFFF, // Venus
    0x0000FF, // Mars
    0x808000, // Jupiter
    0xC0C0C0, // Saturn
    0xFFFF00, // Uranus
    0xFFA0A0, // Neptune
    0xA0A0A0, // Pluto
    0x00FFFF, // kept, unused
    0xC0C0C0, // kept, unused
    0x008080, // minor bodies
    0x008080, // satellites
};

// Grid spacings in AU, smallest first: the largest one that fits four times into Dim wins.
constexpr Extended GridSpacings[18] = {0.001L, 0.002L, 0.0025L, 0.005L, 0.01L, 0.02L, 0.025L, 0.05L, 0.1L,
                                       0.2L,   0.25L,  0.5L,    1,      2,     2.5L,  5,      10,    20};

void CheckColorIndex(int Index) {
    if (Index < 0 || Index >= ObjectColorCount)
        throw std::out_of_range("Colour index " + std::to_string(Index) + " is not 0..12");
}

// Truncation toward zero to a 64-bit integer, of which the low 32 bits are kept. Values beyond
// the 64-bit range (and NaN) give the x87 "integer indefinite" 0x8000000000000000, whose low
// bits are 0, instead of undefined behaviour.
int32_t TruncLow32(Extended V) {
    constexpr Extended Limit = 9223372036854775808.0L; // 2^63
    if (!(V > -Limit && V < Limit)) return 0;
    const auto wide = static_cast<int64_t>(V);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

// 32-bit sums wrap around like the platform's integer arithmetic.
int32_t WrapAdd(int32_t A, int32_t B) {
    return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}

} // namespace

TSolarSystem::TSolarSystem() {
    FDate = CurrentUT();
    FUpdateThreads = std::max(1u, std::thread::hardware_concurrency());

    // List order fixes body numbers: PlanetsList item i is planet i.
    FPlanetsList = std::make_unique<TOEObjectList>();
    FObjectColors = DefaultObjectColors;
    for (int32_t body = 0; body < PlanetCount; ++body)
        FPlanetsList->Add(std::make_unique<TPlanet>(body, FObjectColors[static_cast<size_t>(body)]));

    const TColor satelliteColor = FObjectColors[SatelliteColorIndex];
    TPlanet& earth = Planet(0);
    earth.Satellites.Add(std::make_unique<TEarthMoon>(satelliteColor, &earth));
    TPlanet& jupiter = Planet(4);
    for (int32_t n = 140; n <= 143; ++n)
        jupiter.Satellites.Add(std::make_unique<TJupiterMoon>(n, satelliteColor, &jupiter));
    TPlanet& saturn = Planet(5);
    for (int32_t n = 156; n <= 167; ++n)
        saturn.Satellites.Add(std::make_unique<TSaturnMoon>(n, satelliteColor, &saturn));
    TPlanet& uranus = Planet(6);
    for (int32_t n = 170; n <= 174; ++n)
        uranus.Satellites.Add(std::make_unique<TUranusMoon>(n, satelliteColor, &uranus));

    FAsteroidsList = std::make_unique<TOEObjectList>();
    FAsteroidsFullList = std::make_unique<TAllObjectsList>();
    FAsteroidsFullList->Color = FObjectColors[MinorBodyColorIndex];
    FDirectionList = std::make_unique<TDirectionList>();

    SetDim(2.0L);
    FCenterObject = SunBodyNumber;
    SetRotX(45);
    SetRotY(0);
    SetRotZ(45);
    Plane = TPlane::D3;
    Recompute();
}

TSolarSystem::~TSolarSystem() {
    FPlanetsList.reset();
    FAsteroidsList.reset();
    FAsteroidsFullList.reset();
    FDirectionList.reset();
}

TPlanet& TSolarSystem::Planet(int32_t Body) const {
    return static_cast<TPlanet&>(*FPlanetsList->Items(Body));
}

void TSolarSystem::SetDate(const TCalendarDate& Date) {
    FDate = Date;
    FCanShowObjects = Date.Year >= 1950 && Date.Year <= 2050;
    Recompute();
}

void TSolarSystem::Recompute() {
    const Extended jd = JulianDay();
    UpdateObliquity(jd);
    // All objects: the dots come in the frame of their elements (J2000.0 ecliptic); one matrix of
    // the date turns each of them to the frame of the planets. They touch nothing shared: with
    // more than one thread they are computed beside the planets.
    const TMatrix frame = EclipticJ2000ToDate(jd);
    auto updateDots = [this, jd, &frame] { FAsteroidsFullList->Update(jd, frame, FUpdateThreads); };
    std::jthread dots;
    if (FUpdateThreads > 1 && FAsteroidsFullList->Count() > 0) dots = std::jthread(updateDots);
    if (UpdateBody) {
        for (const TOEObjectList* list : {FPlanetsList.get(), FAsteroidsList.get()})
            for (const auto& body : *list)
                UpdateBody(*body, jd);
    } else {
        // Planets (each with its satellites) share the obliquity and lunar state, so they run here
        // in list order; the chosen minor bodies touch nothing shared. A satellite keeps its orbit
        // points while they stay within a quarter of a pixel of the present ones at 4000 pixels
        // across (Draw takes them anew for a finer picture).
        for (const auto& planet : *FPlanetsList)
            for (const auto& satellite : static_cast<TPlanet&>(*planet).Satellites)
                satellite->OrbitTolerance = FDim / 8000;
        FPlanetsList->UpdateAll(jd);
        // Chosen bodies carry no orbit points: the drawing takes them a body at a time, so ten
        // thousand orbits need not hold 8.6 KB each.
        FAsteroidsList->UpdateAll(jd, FUpdateThreads, false);
    }
    if (dots.joinable())
        dots.join();
    else
        updateDots();
    FCenterPos =
        FCenterObject == SunBodyNumber ? TVector{} : TVector(FPlanetsList->Items(FCenterObject)->Position);
    // The satellites' orbit points leave the state at a later instant; drawing (the Sun's axis)
    // expects that of the date.
    UpdateObliquity(jd);
}

void TSolarSystem::SetDim(Extended X) {
    if (!(X >= 0.001L && X <= 100)) return; // also rejects NaN
    FGridSpacing = 0.001L;
    for (Extended p : GridSpacings)
        if (std::trunc(X / p) > 3) FGridSpacing = p;
    FDim = X;
    FXMin = -X;
    FYMin = -X;
    FXMax = X;
    FYMax = X;
}

void TSolarSystem::SetCenterObject(int32_t N) {
    if (N < 0 || N > SunBodyNumber) return;
    FCenterObject = N;
    Recompute();
}

void TSolarSystem::SetRotX(Extended Degrees) {
    FRotX = DegToRad(Degrees);
    RebuildViewMatrix();
}
void TSolarSystem::SetRotY(Extended Degrees) {
    FRotY = DegToRad(Degrees);
    RebuildViewMatrix();
}
void TSolarSystem::SetRotZ(Extended Degrees) {
    FRotZ = DegToRad(Degrees);
    RebuildViewMatrix();
}

void TSolarSystem::RebuildViewMatrix() {
    // Rx * Ry * Rz: a vector turns about Z first, then Y, then X.
    FViewMatrix = MatMul(MatMul(MatRotation(0, FRotX), MatRotation(1, FRotY)), MatRotation(2, FRotZ));
}

TColor TSolarSystem::GetObjectColor(int Index) const {
    CheckColorIndex(Index);
    return FObjectColors[static_cast<size_t>(Index)];
}

void TSolarSystem::SetObjectColor(int Index, TColor Color) {
    CheckColorIndex(Index);
    FObjectColors[static_cast<size_t>(Index)] = Color;
    if (Index < PlanetCount) {
        FPlanetsList->Items(Index)->Color = Color;
    } else if (Index == MinorBodyColorIndex) {
        for (const auto& body : *FAsteroidsList)
            body->Color = Color;
        FAsteroidsFullList->Color = Color;
    } else if (Index == SatelliteColorIndex) {
        for (const auto& planet : *FPlanetsList)
            static_cast<TPlanet&>(*planet).SetSatellitesColor(Color);
    }
}

Extended TSolarSystem::DistanceFromCenter(const TVector& P) const {
    return VecLength(VecSub(P, FCenterPos));
}

Extended TSolarSystem::DistanceFromSun(const TVector& P) const {
    return VecLength(P);
}

Extended TSolarSystem::Elongation(const TVector& P) const {
    const Extended c = DistanceFromSun(P);
    const Extended b = DistanceFromCenter(P);
    const Extended a = VecLength(FCenterPos);
    if (!(b > 0 && a > 0)) return -99;
    // Law of cosines; rounding can push a collinear point's cosine just past +-1.
    const Extended cosine = std::clamp((c * c - b * b - a * a) / (-2 * b * a), Extended(-1), Extended(1));
    return ArcCos(cosine);
}

bool TSolarSystem::IsDrawable(const TVector& P) const {
    const Extended d = DistanceFromCenter(P);
    const Extended r = DistanceFromSun(P);
    if (!(d <= 5 * FDim)) return false; // also a point without a position
    if (d == 0 || r == 0) return true;
    return r >= 0.03L * FDim;
}

void TSolarSystem::WorldToScreen(const TVector& P, int32_t& X, int32_t& Y) const {
    const TVector r = VecSub(P, FCenterPos);
    Extended u, v;
    switch (Plane) {
    case TPlane::XY:
        u = r.X, v = r.Y;
        break;
    case TPlane::XZ:
        u = r.X, v = r.Z;
        break;
    case TPlane::ZY:
        u = r.Z, v = r.Y;
        break;
    default: {
        const TVector t = MatTransform(r, FViewMatrix);
        u = t.X, v = t.Y;
    }
    }
    const int32_t sx = TruncLow32(FWidth * (u - FXMin) / (FXMax - FXMin));
    const int32_t sy = TruncLow32(FHeight * (v - FYMin) / (FYMax - FYMin));
    X = WrapAdd(FLeft, sx);
    Y = WrapAdd(WrapAdd(FTop, FHeight), -sy);
}
