#pragma once
// Precession of equatorial vectors between the mean equator and equinox of J2000.0 and those of
// any date (Laskar's 1986 expansions, applied through the ecliptic).

#include "Matrices.h"

enum PrecessDirection : int {
    PrecessToJ2000 = 1,    // from the mean equator and equinox of JD to J2000.0
    PrecessFromJ2000 = -1, // from J2000.0 to JD (any value other than 1 does this)
};

// Equatorial R to R' and its spherical form. Leaves the obliquity state at J2000.0 for
// Direction 1 and at JD otherwise; at JD 2451545.0 exactly R comes back unchanged and the
// state is not touched. R and Result may be the same variable.
void Precess(const TVector& R, int Direction, Extended JD, TVector& Result, TSpherical& Sph);
void PrecessVector(const TVector& V, int Direction, Extended JD, TVector& Result, TSpherical& Sph);
// From the equinox of JDFrom to that of JDTo; leaves the obliquity state at JDTo.
void PrecessBetween(TVector V, Extended JDFrom, Extended JDTo, TVector& Result, TSpherical& Sph);

// Rotation from the ecliptic and equinox of J2000.0 to the mean ecliptic and equinox of JD, the
// frame everything is drawn in. Minor bodies' elements are given in the former, so their
// positions pass through this matrix wherever they meet the planets. Pure: the obliquity state
// is not touched, so it may run on any thread.
TMatrix EclipticJ2000ToDate(Extended JD);
