#pragma once
// The planetary theory behind Plan404, in long double: the VSOP87 version A series, their rotation
// to the FK5 J2000 equator, and Pluto. Compiled into libplan404.so and linked directly by its tests.

#include "Matrices.h"

#include <cstdint>

namespace plan404 {

enum class TVsopBody : int32_t {
    Mercury,
    Venus,
    Earth,
    EarthMoonBarycentre,
    Mars,
    Jupiter,
    Saturn,
    Uranus,
    Neptune
};

constexpr Extended J2000 = 2451545.0L;

// Heliocentric position (au) and, if asked, velocity (au per day) from the complete VSOP87A series,
// in the frame of the series: dynamical ecliptic and equinox J2000. JD is TDB. False for an unknown body.
bool Vsop87aEcliptic(TVsopBody Body, Extended JD, TVector& Position, TVector* Velocity = nullptr);

// VSOP87 dynamical ecliptic J2000 to FK5 mean equator J2000, as published with the series.
extern const Extended Vsop87ToFk5[3][3];
TVector Vsop87ToEquator(TVector Ecliptic);

// Pluto. The series of Meeus (ch. 37) holds for JD in [PlutoSeriesFirstJD, PlutoSeriesEndJD).
constexpr Extended PlutoSeriesFirstJD = 2409542.5L; // 1885 January 1.0
constexpr Extended PlutoSeriesEndJD = 2488069.5L;   // 2100 January 1.0
bool PlutoSeriesCovers(Extended JD);

// Meeus's heliocentric ecliptic longitude and latitude (degrees) and radius (au), ecliptic and
// mean equinox J2000, at any JD (the caller decides whether the series is valid there).
void PlutoMeeusEcliptic(Extended JD, Extended& LonDeg, Extended& LatDeg, Extended& Radius);
// The two theories turned to the J2000 equator, each with its own obliquity (23.4392911 and 23.43928 deg).
TVector PlutoMeeusEquatorial(Extended JD);
TVector PlutoKeplerEquatorial(Extended JD);
// The series inside its years, the Keplerian elements outside.
TVector PlutoJ2000Equatorial(Extended JD);

// The whole of Plan404 for library planet 1..9: heliocentric, J2000 equator, au and au per day.
// Returns one of the Plan404 result codes; on failure both vectors are zero.
int32_t Plan404Position(int32_t Planet, Extended JD, TVector& Position, TVector& Velocity);

} // namespace plan404
