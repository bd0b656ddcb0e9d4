#pragma once
// Calendar dates with clock times and Julian Days (UT): conversion, checking, parsing and formatting.
// The Julian calendar runs up to 4 October 1582, the Gregorian from 15 October 1582; BC years are
// negative and there is no year 0.

#include "Mathematics.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct TCalendarDate {
    int32_t Day = 1;
    int32_t Month = 1;
    int32_t Year = 2000;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t ZoneMinutes = 0; // offset of this clock reading from UT, positive east
    friend bool operator==(const TCalendarDate&, const TCalendarDate&) = default;
};

enum TDateCheck { dcValid, dcYearZero, dcBadMonth, dcBadDay, dcInGregorianGap };

// The three kinds of date error; callers tell them apart by type.
class EDateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EConvertError : public EDateError {
  public:
    using EDateError::EDateError;
};
class EDateUnderflow : public EDateError {
  public:
    using EDateError::EDateError;
};
class EDateOverflow : public EDateError {
  public:
    using EDateError::EDateError;
};

constexpr Extended MinJulianDay = 0;
constexpr Extended MaxJulianDay = 4000000;

// Offset of the computer's local time from UT in minutes (positive east), fixed at program start.
extern const int32_t LocalZoneMinutes;

enum TTimeFormat {
    tfHourMinuteSecond, // 14:05:09
    tfHourMinute,       // 14:05
    tfShortHourMinute   // 9:05
};

struct TSplitDays {
    int32_t Days = 0, Hours = 0, Minutes = 0, Seconds = 0;
};

std::string MonthName(int32_t Month);
int32_t MonthIndex(std::string_view Text);
bool IsLeapYear(int32_t Year);
int32_t DaysInMonth(int32_t Month, int32_t Year);
TDateCheck CheckCalendarDate(const TCalendarDate& Date);
Extended CalendarToJulianDay(const TCalendarDate& Date);
TCalendarDate JulianDayToCalendar(Extended JD, int32_t ZoneMinutes);
void CheckDateRange(TCalendarDate& Date);
void ParseDateString(std::string_view Text, TCalendarDate& Date);
void ParseTimeString(std::string_view Text, TCalendarDate& Date);
std::string FormatDateNumeric(const TCalendarDate& Date);
std::string FormatDateWithEra(const TCalendarDate& Date);
std::string FormatTime(const TCalendarDate& Date, TTimeFormat Pattern);
TCalendarDate CurrentUT();
TSplitDays SplitDays(Extended Days);
Extended JulianDayToDecimalYear(Extended JD);
