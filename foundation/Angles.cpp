/*
 * Splits an angle in radians into a sign and unsigned degree, minute and second fields, and
 * formats such fields as text. The text is rounded to its last shown field, carrying into minutes
 * and then degrees, with 360 degrees wrapping to 0.
 */
#include "Angles.h"

#include <cmath>
#include <cstdio>

TDMSAngle RadToDMS(Extended X) {
    TDMSAngle r;
    Extended a = X * 180 / Pi;
    r.Sgn = a >= 0 ? 1 : -1;
    a = std::fabs(a);
    r.Degrees = static_cast<int32_t>(Int(a));
    r.Minutes = static_cast<int32_t>(Int(Frac(a) * 60));
    // Seconds come from the whole fraction less the whole minutes, e.g. 0.6478 degrees gives 38
    // minutes and 52.1 seconds.
    r.Seconds = (Frac(a) - static_cast<Extended>(r.Minutes) / 60) * 3600;
    return r;
}

namespace {
void CarryMinute(TDMSAngle& a) {
    if (++a.Minutes == 60) {
        a.Minutes = 0;
        if (++a.Degrees == 360) a.Degrees = 0;
    }
}
} // namespace

std::string DMSToStr(TDMSAngle A, TDMSFormat Mode) {
    if (Mode == dmsDegMin) {
        // Exactly 30 seconds rounds down to the lower minute.
        if (A.Seconds > 30) CarryMinute(A);
    } else {
        A.Seconds = std::nearbyint(A.Seconds); // default rounding: halves to even
        if (A.Seconds == 60) {
            A.Seconds = 0;
            CarryMinute(A);
        }
    }
    std::string s;
    // A sign before "0° 00' 00''" would only show which side of zero rounding came from.
    const bool zero = A.Degrees == 0 && A.Minutes == 0 && (Mode == dmsDegMin || A.Seconds == 0);
    if (A.Sgn == -1 && !zero) s += '-';
    s += std::to_string(A.Degrees);
    s += "\u00B0 ";
    if (A.Minutes <= 9) s += '0';
    s += std::to_string(A.Minutes);
    s += "' ";
    if (Mode != dmsDegMin) {
        if (A.Seconds < 10) s += '0';
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0Lf", A.Seconds);
        s += buf;
        s += "''";
    }
    return s;
}
