#include "Matrices.h"
#include <gtest/gtest.h>
TEST(Numeric, Normalize) { EXPECT_NEAR((double)NormalizeRadians(2.5L * Pi), (double)HalfPi, 1e-15); }
