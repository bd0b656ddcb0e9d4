#pragma once
// Mean obliquity of the ecliptic, the rotations between ecliptic and equator, and the fixed
// physical data of the planets (indexed by body number 0 Earth .. 8 Pluto).
//
// The obliquity state is one shared cache. The rotations below never look at a date: they use
// whatever the state holds, so a caller that needs a particular date runs UpdateObliquity first.
// Precession, nutation and the planet and Moon theories move the state as a side effect.

#include "Matrices.h"

#include <cstdint>
#include <string_view>

struct TObliquityState {
    Extended Eps = 0; // mean obliquity, radians
    Extended CosEps = 0;
    Extended SinEps = 0;
    Extended JD = 0; // the Julian Day Eps belongs to
};

// Read it, never write it; valid (JD 2451544.5) before main() runs.
extern TObliquityState Obliquity;

// Brings the state to JD; returns at once when JD equals the cached day exactly.
void UpdateObliquity(Extended JD);
// Mean obliquity (radians) of JD without touching the shared state.
Extended MeanObliquity(Extended JD);

TVector EclipticToEquatorial(TVector V);
TVector EquatorialToEcliptic(TVector V);
// S holds right ascension, declination, distance; the result ecliptic longitude, latitude, distance.
TSpherical EquatorialSphToEcliptic(TSpherical S);

constexpr int32_t PlanetCount = 9;
constexpr int32_t SunMassIndex = 9;
constexpr int32_t MoonMassIndex = 10;

extern const std::string_view BodyNames[PlanetCount];
extern const Extended BodyMasses[11];             // kg; 9 the Sun, 10 the Moon
extern const Extended BodyDiameters[PlanetCount]; // equatorial diameter, AU
extern const bool RetrogradeRotation[PlanetCount];

constexpr Extended EarthRadiusKm = 6378.14L;
constexpr Extended EarthMoonMassRatio = 0.012150581918706896L;
constexpr Extended KmPerAU = 149597870.0L;
