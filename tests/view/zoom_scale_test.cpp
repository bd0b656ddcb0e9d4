// The zoom bar's scale and its inverse: the ends of the bar, every position back to itself, and a
// dimension between positions falling to the lower one.
#include "ZoomScale.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZoomScale, PositionsAndDimensionsMapBothWays) {
    EXPECT_NEAR(double(DimOfZoomPosition(0)), 0.003, 1e-15);
    EXPECT_NEAR(double(DimOfZoomPosition(15)), 0.003 * std::exp(1.0), 1e-15);
    EXPECT_NEAR(double(DimOfZoomPosition(150)), 0.003 * std::exp(10.0), 1e-9);
    // Each position's dimension lands at or just above it: nudged up, it reads back exactly.
    for (int p = 1; p <= 150; ++p)
        EXPECT_EQ(ZoomPositionOfDim(DimOfZoomPosition(p) * (1 + 1e-15L)), p) << p;
    EXPECT_EQ(ZoomPositionOfDim(DimOfZoomPosition(40.7L)), 40); // truncated, not rounded
    EXPECT_EQ(ZoomPositionOfDim(DimOfZoomPosition(-0.5L)), 0);  // toward zero below the bar
    EXPECT_TRUE(std::isnan(ZoomPositionOfDim(-1)));
}
