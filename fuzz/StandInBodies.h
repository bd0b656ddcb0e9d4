#pragma once
// Cheap stand-ins for the theories, for fuzzing the readers and the drawing, handed to a component
// through TSolarSystem::UpdateBody. They give values of the same kinds as the theories (NaN without
// an elliptic orbit, huge for huge elements): planets on their mean elements of the date, each
// position from one solution of Kepler's equation, orbit points evenly spaced in eccentric anomaly
// on the same ellipse, satellites on fixed circles of their mean distance. A hundredth of the cost
// of the real recomputation.
#include "SolarSystem.h"

// One body at the Julian Day; with Points false its orbit points are left as they are (for a
// component that is never drawn: the points are most of the stand-ins' cost).
void StandInUpdate(TOEObject& Body, Extended JD, bool Points);

// Makes S recompute with stand-in bodies from now on.
void UseStandInBodies(TSolarSystem& S, bool Points = true);
