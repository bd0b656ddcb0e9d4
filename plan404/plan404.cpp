// The one exported entry point of libplan404.so.

#include "Plan404.h"
#include "plan404_core.h"

extern "C" PLAN404_API int Plan404(TPlan404Data* Data) {
    // A null record returns before any field is touched, so the header's zeroed outputs apply only
    // when the record exists.
    if (!Data) return Plan404NoData;
    TVector pos, vel;
    const int32_t status = plan404::Plan404Position(Data->Planet, Data->JD, pos, vel);
    // Written even on failure: Plan404Position zeroes both vectors first, so a bad planet or date
    // leaves zeros.
    Data->X = static_cast<double>(pos.X);
    Data->Y = static_cast<double>(pos.Y);
    Data->Z = static_cast<double>(pos.Z);
    Data->VX = static_cast<double>(vel.X);
    Data->VY = static_cast<double>(vel.Y);
    Data->VZ = static_cast<double>(vel.Z);
    return status;
}
