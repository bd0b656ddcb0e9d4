#include "Elements.h"

Extended SolveKepler(Extended M, Extended) { return M; }
TVector ElementsToPosition(const TOrbitalElements&, Extended) { return {}; }
void ElementsToSpherical(const TOrbitalElements&, Extended, TVector& V, TSpherical& S) { V = {}; S = {}; }
TVector ElementsToVelocity(const TOrbitalElements&, Extended) { return {}; }
TOrbitalElements PlanetMeanElements(int32_t, int32_t, Extended) { return {}; }
TMoonMeanElements MoonMeanElements(Extended) { return {}; }
TVector PoleDirection(int32_t, Extended) { return {0, 0, 1}; }
TVector PoleDirectionOfDate(int32_t, Extended) { return {0, 0, 1}; }
Extended NextAphelion(int32_t, Extended) { return -1; }
Extended NextPerihelion(int32_t, Extended) { return -1; }
