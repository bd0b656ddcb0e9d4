#pragma once
// Time steps of the main window: unit codes, their lengths and label words, the span of dates the
// window shows, and the command line of the program. No window here, so the rules can be checked
// on their own.
#include "DatesAndTimes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Unit codes as scene files store them.
enum : uint8_t { tuMinute = 0, tuHour = 1, tuDay = 3, tuSiderealYear = 9, tuTropicalYear = 10 };

// Length of one unit in days; empty for a code that is none of the five.
std::optional<Extended> TimeUnitDays(int32_t Code);
// "minute(s)", "hour(s)", "day(s)", "sid. year(s)", "trop. year(s)"; empty for other codes.
std::string TimeUnitWord(int32_t Code);
// FTimeStep in general number format, a blank and the unit's word.
std::string TimeStepText(Extended Step, int32_t Code, char DecimalSeparator);

// The window shows dates from 2 January 2000 BC to 2 January 6000, both 00:00 UT.
constexpr Extended FirstShownJulianDay = 990924.5L;
constexpr Extended LastShownJulianDay = 3912515.5L;
inline bool IsShownJulianDay(Extended JD) {
    return JD >= FirstShownJulianDay && JD <= LastShownJulianDay;
}

// JD moved by one step of Step units forward or backward. Empty when the result leaves the shown
// span (on either side: a negative step moves the other way); an unknown unit code moves nothing.
std::optional<Extended> SteppedJulianDay(Extended JD, Extended Step, int32_t UnitCode, bool Forward);

// The program's parameters: an optional Julian Day, then the words of a scene-file name.
struct TStartArguments {
    std::optional<Extended> JulianDay;
    std::string SceneFileName; // empty: the default scene "last.orb"
};
TStartArguments ParseStartArguments(const std::vector<std::string>& Parameters, char DecimalSeparator);

// The date the window starts on when the command line names a Julian Day, in UT as every time the
// window labels UT; empty without one. Such a date also ends the real-time mode a scene may bring.
std::optional<TCalendarDate> StartDate(const TStartArguments& Args);

// Smooth animation: the step of each 200 ms tick spread over the frames of that tick, 30 frames a
// second, so the date moves at the speed of the ticks. Frames a slow step has missed are dropped
// (the next frame shows the date of its own time, never one queued behind); after a stall longer
// than a tick (a pause, a dialog, a step slower than a tick) the clock starts again from the frame
// shown, so one frame never jumps by more than a few frames' worth.
class TFramePacer {
  public:
    static constexpr int TickMs = 200;
    static constexpr int FramesPerTick = 6;
    static constexpr double FrameMs = double(TickMs) / FramesPerTick;

    // Frames whose time has come at NowMs (a steady clock) since the last call: 0 when none yet,
    // more than 1 when frames were dropped.
    int Advance(double NowMs);
    // Milliseconds from NowMs to the next frame's time, at least 1.
    int MsToNextFrame(double NowMs) const;

  private:
    bool FStarted = false;
    double FStartMs = 0; // the time of frame 0
    int64_t FShown = 0;  // frames counted since then
};
