#ifndef SOLVISTA_PLAN404_H
#define SOLVISTA_PLAN404_H
/* Planetary theory library libplan404.so: heliocentric positions of the nine planets.
 *
 * Plan404 reads JD and Planet from the record and writes the heliocentric position (X, Y, Z, au)
 * and velocity (VX, VY, VZ, au per day) referred to the mean equator and equinox of J2000.0.
 * JD is taken as dynamical time (TDB) as it stands.
 * Planets 1..8 (Mercury, Venus, Earth-Moon barycentre, Mars, Jupiter, Saturn, Uranus, Neptune)
 * come from the complete VSOP87 version A series; 9 (Pluto) from Meeus's series for 1885-2099 and
 * Standish's mean Keplerian elements outside those years.
 * The record is shared with callers compiled elsewhere, so its layout is fixed to the byte. */

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PLAN404_API __attribute__((visibility("default")))
#else
#define PLAN404_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TPlan404Data {
    double JD;         /* 0: the instant, Julian Day (set by the caller) */
    double VX, VY, VZ; /* 8: heliocentric velocity, au per day, J2000 equator */
    double X, Y, Z;    /* 32: heliocentric position, au, J2000 equator */
    int32_t Planet;    /* 56: 1..9 (set by the caller) */
    int32_t Spare;     /* 60: neither read nor written */
} TPlan404Data;

/* Results of Plan404. On any failure the six outputs are zero (when the record exists). */
enum {
    Plan404Ok = 0,
    Plan404BadPlanet = 1, /* Planet outside 1..9 */
    Plan404BadDate = 2,   /* JD is not a finite number */
    Plan404NoData = 3     /* null pointer */
};

PLAN404_API int Plan404(TPlan404Data* Data);

#ifdef __cplusplus
}
static_assert(sizeof(TPlan404Data) == 64, "TPlan404Data must be 64 bytes");
static_assert(offsetof(TPlan404Data, JD) == 0, "JD at 0");
static_assert(offsetof(TPlan404Data, VX) == 8, "VX at 8");
static_assert(offsetof(TPlan404Data, VY) == 16, "VY at 16");
static_assert(offsetof(TPlan404Data, VZ) == 24, "VZ at 24");
static_assert(offsetof(TPlan404Data, X) == 32, "X at 32");
static_assert(offsetof(TPlan404Data, Y) == 40, "Y at 40");
static_assert(offsetof(TPlan404Data, Z) == 48, "Z at 48");
static_assert(offsetof(TPlan404Data, Planet) == 56, "Planet at 56");
static_assert(offsetof(TPlan404Data, Spare) == 60, "Spare at 60");
#else
_Static_assert(sizeof(TPlan404Data) == 64, "TPlan404Data must be 64 bytes");
_Static_assert(offsetof(TPlan404Data, JD) == 0, "JD at 0");
_Static_assert(offsetof(TPlan404Data, VX) == 8, "VX at 8");
_Static_assert(offsetof(TPlan404Data, X) == 32, "X at 32");
_Static_assert(offsetof(TPlan404Data, Y) == 40, "Y at 40");
_Static_assert(offsetof(TPlan404Data, Z) == 48, "Z at 48");
_Static_assert(offsetof(TPlan404Data, Planet) == 56, "Planet at 56");
_Static_assert(offsetof(TPlan404Data, Spare) == 60, "Spare at 60");
#endif

#endif
