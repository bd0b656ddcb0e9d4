#pragma once
// Layout of the generated Pluto tables (generated/pluto_tables.cpp).

#include <cstdint>

namespace plan404 {

struct TPlutoTerm {
    int32_t I, J, K;    // multiples of the mean longitudes of Jupiter, Saturn and Pluto
    int32_t LonA, LonB; // 1e-6 degree
    int32_t LatA, LatB; // 1e-6 degree
    int32_t RadA, RadB; // 1e-7 au
};

struct TPlutoElement {
    long double Value, RatePerCentury;
};

struct TPlutoElements {
    TPlutoElement A, E, I, L, LongPeri, LongNode; // au, 1, degrees
    long double B, C, S, F; // mean-anomaly terms: b T^2 + c cos(f T) + s sin(f T), degrees
};

extern const TPlutoTerm PlutoMeeusTerms[43];
extern const TPlutoElements PlutoStandishElements;

} // namespace plan404
