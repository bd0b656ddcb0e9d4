#pragma once
// Keplerian machinery: positions and velocities from orbital elements, the planets' and the
// Moon's mean elements, rotation poles, and perihelion/aphelion passages.

#include "Matrices.h"

#include <cstdint>

struct TOrbitalElements {
    Extended Epoch = 0; // JD at which L holds
    Extended Incl = 0;  // degrees
    Extended Node = 0;  // degrees, longitude of the ascending node
    Extended Peri = 0;  // degrees, longitude of perihelion
    Extended A = 0;     // AU
    Extended N = 0;     // degrees per day
    Extended Ecc = 0;   // 0 <= Ecc < 1
    Extended L = 0;     // degrees, mean longitude at Epoch
};

// Eccentric anomaly (radians) from mean anomaly M: four Newton steps from E = M, no convergence test.
Extended SolveKepler(Extended M, Extended Ecc);

// Positions and velocities are in the frame of the elements (AU, AU per day). Elements outside
// 0 <= Ecc < 1 throw std::domain_error.
TVector ElementsToPosition(const TOrbitalElements& E, Extended JD);
void ElementsToSpherical(const TOrbitalElements& E, Extended JD, TVector& V, TSpherical& S);
TVector ElementsToVelocity(const TOrbitalElements& E, Extended JD);

enum : int32_t {
    MeanElementsOfDate = 0, // mean ecliptic and equinox of the date
    MeanElementsJ2000 = 1,  // ecliptic and equinox of J2000.0
};
// Body 0..8, Set 0 or 1; anything else throws std::out_of_range.
TOrbitalElements PlanetMeanElements(int32_t Body, int32_t Set, Extended JD);

struct TMoonMeanElements {
    Extended A = 0; // AU
    Extended Ecc = 0;
    Extended Incl = 0; // radians, as the angles below
    Extended Node = 0;
    Extended Peri = 0;
    Extended L = 0;
};
TMoonMeanElements MoonMeanElements(Extended JD);

constexpr int32_t PoleIndexSun = 9;
// Unit vector of the north pole of body Index (0..8, 9 the Sun), equatorial J2000.0;
// other indexes throw std::out_of_range.
TVector PoleDirection(int32_t Index, Extended JD);
// The same, precessed to the mean equator and equinox of JD; leaves the obliquity state at JD.
TVector PoleDirectionOfDate(int32_t Index, Extended JD);

// Julian Day of an aphelion / perihelion passage of body 0..7 near JD; -1 when there is none.
Extended NextAphelion(int32_t Body, Extended JD);
Extended NextPerihelion(int32_t Body, Extended JD);
