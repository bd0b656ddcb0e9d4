#pragma once
// A dot of "Show all objects": a plain TOEObject whose orbit is prepared once, so that each
// recomputation costs one solution of Kepler's equation. Positions are worked in double
// precision, about 1e-13 AU from ElementsToPosition: far below a pixel, and three to four times
// faster than the extended path over a catalogue of 1.5 million bodies. The two orbit vectors add
// 48 bytes to the body.

#include "SSClasses.h"

class TCatalogueBody : public TOEObject {
  public:
    // Elements must be elliptic (0 <= Ecc < 1, A > 0); others get no position, as in TOEObject.
    // The orbit is prepared here: the elements are not to change afterwards.
    TCatalogueBody(const TOrbitalElements& Elements, TColor Color);
    void Update(Extended JD) override;

  private:
    // Perihelion direction times A, and the direction 90 degrees ahead times the semi-minor
    // axis, in the frame of the elements.
    double FP[3], FQ[3];
    double FEpoch, FMeanMotion, FMeanAnomaly; // days, radians per day, radians at the epoch
    double FEcc; // below 0: the extended path of TOEObject (a flag would cost 16 bytes of padding)
};
static_assert(TCompactExtended::Size != 10 || sizeof(TCatalogueBody) <= 248,
              "with 80-bit reals a body fits one 256-byte block of the allocator");
