/*
 * Converts between zoom bar positions and dimensions exponentially, each position step multiplying
 * the dimension by e^(1/15).
 */
#include "ZoomScale.h"

#include <cmath>

namespace {
constexpr Extended SmallestDim = 0.003L;
constexpr Extended PositionsPerE = 15;
} // namespace

Extended DimOfZoomPosition(Extended Position) {
    return SmallestDim * std::exp(Position / PositionsPerE);
}

Extended ZoomPositionOfDim(Extended Dim) {
    // Example: Dim 0.006 gives 15·ln 2 ≈ 10.4, truncated to 10.
    return std::trunc(PositionsPerE * std::log(Dim / SmallestDim));
}
