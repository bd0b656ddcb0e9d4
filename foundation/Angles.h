#pragma once
// Sexagesimal form of an angle and its display text.

#include "Mathematics.h"

#include <cstdint>
#include <string>

struct TDMSAngle {
    int32_t Degrees = 0;  // magnitude
    int32_t Minutes = 0;  // magnitude
    Extended Seconds = 0; // magnitude
    int32_t Sgn = 1;      // +1 or -1
};

// 0: degrees and minutes; 1: degrees, minutes and whole seconds.
using TDMSFormat = uint8_t;
constexpr TDMSFormat dmsDegMin = 0;
constexpr TDMSFormat dmsDegMinSec = 1;

TDMSAngle RadToDMS(Extended X);
// UTF-8 text such as "28° 38' 52''".
std::string DMSToStr(TDMSAngle A, TDMSFormat Mode);
