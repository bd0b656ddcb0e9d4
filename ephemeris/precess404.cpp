#include "precess404.h"

void Precess(const TVector& R, int, Extended, TVector& Result, TSpherical& Sph) {
    Result = R;
    Sph = RectToSpherical(R);
}
void PrecessVector(const TVector& V, int Direction, Extended JD, TVector& Result, TSpherical& Sph) {
    Precess(V, Direction, JD, Result, Sph);
}
void PrecessBetween(TVector V, Extended JDFrom, Extended JDTo, TVector& Result, TSpherical& Sph) {
    PrecessVector(V, 1, JDFrom, Result, Sph);
    PrecessVector(Result, -1, JDTo, Result, Sph);
}
