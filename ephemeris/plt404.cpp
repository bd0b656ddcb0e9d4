/*
 * Loads the planetary theory library at run time and reduces its J2000 equatorial vectors to the
 * frame a caller asks for. BindPlan404 binds the entry point once, and CallPlan404 maps body
 * numbers and calls it, binding first if needed. PlanetPosition then optionally moves Earth off
 * the Earth–Moon barycentre, precesses to the date and turns to the ecliptic with the shared
 * obliquity state.
 */
#include "plt404.h"

#include "Files.h"
#include "Obliquity.h"
#include "Plan404.h"
#include "moon404.h"
#include "precess404.h"

#include <dlfcn.h>

#include <string>

namespace {

using TPlan404Function = int (*)(TPlan404Data*);
TPlan404Function Plan404Function = nullptr;

} // namespace

void BindPlan404() {
    if (Plan404Function) return;
    const char* name = "libplan404.so";
    void* handle = dlopen((ProgramLibraryDirectory() / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    // Kept now because the second dlopen would overwrite dlerror; the exception reports the first
    // failure.
    std::string firstError = handle ? "" : dlerror();
    if (!handle) handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EPlanetaryTheoryMissing("The planetary theory library " + std::string(name) +
                                      " could not be loaded: " + firstError);
    auto fn = reinterpret_cast<TPlan404Function>(dlsym(handle, "Plan404"));
    if (!fn)
        throw EPlanetaryTheoryMissing("The planetary theory library " + std::string(name) +
                                      " has no function Plan404.");
    Plan404Function = fn;
}

int32_t LibraryPlanetNumber(int32_t Body) {
    // Body 0 Earth becomes library planet 3, Mercury 1, Venus 2; from Mars on the numbers are one
    // higher.
    static constexpr int32_t numbers[9] = {3, 1, 2, 4, 5, 6, 7, 8, 9};
    return (Body >= 0 && Body <= 8) ? numbers[Body] : 0;
}

void CallPlan404(int32_t Body, Extended JD, TVector& Rect, TVector& Aux) {
    Rect = {};
    Aux = {};
    const int32_t planet = LibraryPlanetNumber(Body);
    if (planet == 0) return;
    BindPlan404();
    TPlan404Data data{};
    data.JD = static_cast<double>(JD);
    data.Planet = planet;
    Plan404Function(&data); // its status is not needed: a failure leaves zeros
    Rect = {data.X, data.Y, data.Z};
    Aux = {data.VX, data.VY, data.VZ};
}

void PlanetPosition(int32_t Body, Extended JD, bool EarthFromBarycentre, bool KeepJ2000, bool KeepEquatorial,
                    TVector& Rect, TSpherical& Sph) {
    TVector r, aux;
    CallPlan404(Body, JD, r, aux);
    // Earth = barycentre minus the ratio times the geocentric Moon, the Moon taken at J2000 and
    // equatorial to match the library's frame.
    if (EarthFromBarycentre && Body == 0) {
        TVector moon;
        TSpherical moonSph;
        MoonPosition(JD, true, true, true, moon, moonSph);
        r = VecSub(r, VecScale(moon, EarthMoonMassRatio));
    }
    UpdateObliquity(JD);
    if (!KeepJ2000) {
        TSpherical ignored;
        Precess(r, PrecessFromJ2000, JD, r, ignored);
    }
    Rect = r;
    // Precess returns early at J2000.0 and is skipped under KeepJ2000; this call makes the
    // ecliptic turn below use the obliquity of JD in every case.
    UpdateObliquity(JD);
    if (!KeepEquatorial) {
        // The equator-to-ecliptic rotation, the same as EquatorialToEcliptic.
        const Extended y = Obliquity.CosEps * Rect.Y + Obliquity.SinEps * Rect.Z;
        const Extended z = -Obliquity.SinEps * Rect.Y + Obliquity.CosEps * Rect.Z;
        Rect.Y = y;
        Rect.Z = z;
    }
    Sph.Dist = VecLength(Rect);
    Sph.Lon = ArcTan2(Rect.Y, Rect.X);
    Sph.Lat = Sph.Dist > 0 ? ArcSin(Rect.Z / Sph.Dist) : 0; // a body with no position stays at the origin
}

void PlanetEclipticOfDate(int32_t Body, Extended JD, TVector& Rect, TSpherical& Sph) {
    PlanetPosition(Body, JD, true, false, false, Rect, Sph);
}
