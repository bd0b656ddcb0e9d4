#pragma once
// Geocentric Moon from S. L. Moshier's analytical lunar theory fitted to JPL DE404 (an
// adjustment of ELP2000-85). Every call recomputes the whole theory into the module state
// below; results stay valid until the next call. Not reentrant.

#include "Matrices.h"

#include <cstdint>

// Series accumulators: longitude, latitude (both 1e-4 arc-second units for the main tables)
// and distance (1e-4 km).
struct TLunarSums {
    Extended Lon = 0, Lat = 0, Dist = 0;
};

struct TMoonState {
    Extended T = 0, T2 = 0, T4 = 0; // Julian centuries from J2000.0 and its powers
    // Mean arguments, arc-seconds, in the order of MoonTables::TLunarArgument:
    // Venus, Earth, Mars, Jupiter, Saturn, D, l', l, F, L'.
    Extended Args[10] = {};
    Extended ExplicitLon = 0, ExplicitLat = 0; // arc-seconds
    Extended A1 = 0, A2 = 0, A3 = 0, A4 = 0;   // longitude x T..T^4, 1e-5 arc-second units
    TLunarSums Sums;
    // Longitude and latitude in arc-seconds and distance in km after the series; MoonPosition
    // turns them in place into radians and AU.
    TSpherical Polar;
    TVector Equatorial;    // AU, mean equator and equinox of date
    Extended Parallax = 0; // horizontal parallax, radians
    // Row 0 D (6 multiples), 1 l' (4), 2 l (5), 3 F (4); column i holds (i + 1) times the angle.
    Extended SinTable[4][6] = {};
    Extended CosTable[4][6] = {};
};

// Read only.
extern TMoonState MoonState;

// Moon at JD (geocentric, AU). The base result is on the mean equator and equinox of JD;
// ToJ2000 precesses it to J2000.0, ApplyNutation then moves it to the true equator of JD, and
// unless KeepEquatorial it is rotated to the ecliptic with the obliquity state as it then
// stands. Leaves the obliquity state at JD when ApplyNutation is set, at 2451545.0 after
// ToJ2000 without nutation (JD otherwise).
void MoonPosition(Extended JD, bool ApplyNutation, bool ToJ2000, bool KeepEquatorial, TVector& Rect,
                  TSpherical& Sph);

// The Moon on the ecliptic of JD, nutation of the equator applied before the turn to the ecliptic.
void MoonEclipticOfDate(Extended JD, TVector& Rect, TSpherical& Sph);

// Adds one series table to Sums, using the sine/cosine tables of the current computation.
// Kind 1: rows of 8 (lon hi/lo, dist hi/lo); 2: rows of 6 (lon, dist); 3: rows of 6 (lat hi/lo);
// 4: rows of 5 (lat).
void SumLunarSeries(const int32_t* Table, int Rows, int Kind, TLunarSums& Sums);

// The theory's own result before any frame change: longitude (not reduced to one turn) and
// latitude in arc-seconds, distance in km, on the mean ecliptic and equinox of JD. Does not
// touch the obliquity state.
struct TMoonPolar {
    Extended LonArcsec = 0, LatArcsec = 0, DistKm = 0;
};
TMoonPolar MoonPolarOfDate(Extended JD);
