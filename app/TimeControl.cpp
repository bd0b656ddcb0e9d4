#include "TimeControl.h"

#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

std::optional<Extended> TimeUnitDays(int32_t Code) {
    switch (Code) {
    case tuMinute:
        return 1.0L / 1440;
    case tuHour:
        return 1.0L / 24;
    case tuDay:
        return 1.0L;
    case tuSiderealYear:
        return 365.25636024L;
    case tuTropicalYear:
        return 365.24219879L;
    default:
        return std::nullopt;
    }
}

std::string TimeUnitWord(int32_t Code) {
    switch (Code) {
    case tuMinute:
        return "minute(s)";
    case tuHour:
        return "hour(s)";
    case tuDay:
        return "day(s)";
    case tuSiderealYear:
        return "sid. year(s)";
    case tuTropicalYear:
        return "trop. year(s)";
    default:
        return "";
    }
}

std::string TimeStepText(Extended Step, int32_t Code, char DecimalSeparator) {
    return FormatGeneral(Step, DecimalSeparator) + " " + TimeUnitWord(Code);
}

std::optional<Extended> SteppedJulianDay(Extended JD, Extended Step, int32_t UnitCode, bool Forward) {
    Extended j = JD;
    if (const auto days = TimeUnitDays(UnitCode)) j = Forward ? JD + Step * *days : JD - Step * *days;
    // A negative or huge step can carry the result out on the far side, even to infinity (a step
    // read from a scene file); such a result would only be dropped by ShowDate, and turning it
    // into a calendar date first is undefined, so it is refused here. NaN fails both tests.
    if (!IsShownJulianDay(j)) return std::nullopt;
    return j;
}

namespace {

std::string Trimmed(const std::string& Text) {
    const auto first = Text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = Text.find_last_not_of(" \t\r\n");
    return Text.substr(first, last - first + 1);
}

} // namespace

TStartArguments ParseStartArguments(const std::vector<std::string>& Parameters, char DecimalSeparator) {
    TStartArguments result;
    size_t first = 0;
    if (!Parameters.empty()) {
        const auto value = TryStrToFloat(Trimmed(Parameters[0]), DecimalSeparator);
        if (value && IsShownJulianDay(*value)) {
            result.JulianDay = *value;
            first = 1;
        }
    }
    std::string name;
    for (size_t i = first; i < Parameters.size(); ++i)
        name += " " + Parameters[i];
    result.SceneFileName = Trimmed(name);
    return result;
}

std::optional<TCalendarDate> StartDate(const TStartArguments& Args) {
    if (!Args.JulianDay) return std::nullopt;
    return JulianDayToCalendar(*Args.JulianDay, 0);
}

int TFramePacer::Advance(double NowMs) {
    const auto due = FStarted ? int64_t(std::floor((NowMs - FStartMs) / FrameMs)) - FShown : 0;
    if (!FStarted || due > FramesPerTick || due < 0) {
        // The first frame, or one after a stall: one frame's worth, and the clock starts here.
        FStarted = true;
        FStartMs = NowMs;
        FShown = 0;
        return 1;
    }
    if (due <= 0) return 0;
    FShown += due;
    return int(due);
}

int TFramePacer::MsToNextFrame(double NowMs) const {
    const double next = FStartMs + double(FShown + 1) * FrameMs;
    return std::max(1, int(std::ceil(next - NowMs)));
}
