#include "DatesAndTimes.h"
#include <gtest/gtest.h>
TEST(Dates, J2000) { EXPECT_EQ(CalendarToJulianDay({1, 1, 2000, 12, 0, 0, 0}), 2451545.0L); }
