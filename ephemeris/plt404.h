#pragma once
// Heliocentric positions of the nine planets from the outside planetary theory (libplan404.so),
// reduced to the frame the program draws in: ecliptic and mean equinox of the date, AU.
// Body numbers: 0 Earth, 1 Mercury, 2 Venus, 3 Mars, 4 Jupiter, 5 Saturn, 6 Uranus, 7 Neptune, 8 Pluto.

#include "Matrices.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The planetary-theory library could not be loaded; the program cannot compute planets without it.
class EPlanetaryTheoryMissing : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Loads libplan404.so (from the program's library folder first, then the system's library path) and binds
// Plan404. Programs call it once at start and report the exception; later calls return at once.
void BindPlan404();

// Library planet number of a body (0..8), or 0 for any other number.
int32_t LibraryPlanetNumber(int32_t Body);

// Rect: the library's J2000 equatorial vector; Aux: its three further results. Zero vectors for a
// body outside 0..8, without calling the library.
void CallPlan404(int32_t Body, Extended JD, TVector& Rect, TVector& Aux);

void PlanetPosition(int32_t Body, Extended JD, bool EarthFromBarycentre, bool KeepJ2000, bool KeepEquatorial,
                    TVector& Rect, TSpherical& Sph);

// Heliocentric, ecliptic and mean equinox of JD; leaves the obliquity state at JD.
void PlanetEclipticOfDate(int32_t Body, Extended JD, TVector& Rect, TSpherical& Sph);
