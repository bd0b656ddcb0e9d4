/*
 * Converts between calendar dates and Julian days, and reads and writes both as text. Dates before
 * day number 2299161 (15 October 1582) use the Julian calendar, later ones the Gregorian. Stored
 * years skip 0, so -1 is 1 BC and an astronomical year y <= 0 is stored as y - 1. A parsed date
 * goes through CheckCalendarDate, has its day adjusted, and then passes CheckDateRange, which uses
 * CalendarToJulianDay and clamps to MinJulianDay..MaxJulianDay.
 */
#include "DatesAndTimes.h"

#include "NumberFormat.h"

#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

const std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

// Offset of local time east of UT in minutes, taken once when LocalZoneMinutes is initialised, so
// a later daylight-saving change is not seen.
int32_t ReadLocalZoneMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int32_t>(local.tm_gmtoff / 60); // includes daylight saving when in force
}

// Only the first "%s" is replaced; a pattern without one makes std::string::replace throw
// std::out_of_range.
std::string Format(const char* pattern, const std::string& a) {
    std::string s = pattern;
    s.replace(s.find("%s"), 2, a);
    return s;
}
std::string Format(const char* pattern, long long d) {
    return Format(pattern, std::to_string(d));
}

std::string ToUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

int32_t StrToInt(std::string_view item) {
    if (auto v = TryStrToInt(item)) return *v;
    throw EConvertError("'" + std::string(item) + "' is not a valid integer value");
}

// Trims, drops blanks next to delimiters and doubled blanks, and cuts at the remaining separators.
std::vector<std::string> SplitItems(std::string_view text, std::string_view delimiters) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    auto isDelim = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
    std::string s;
    for (size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (c == ' ') {
            // A blank survives only between two non-separators.
            if (!s.empty() && (s.back() == ' ' || isDelim(s.back()))) continue;
            size_t j = i + 1;
            while (j < e && text[j] == ' ')
                ++j;
            if (j < e && isDelim(text[j])) continue;
        }
        s += c;
    }
    std::vector<std::string> items(1);
    for (char c : s) {
        if (c == ' ' || isDelim(c))
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

// Day number of the date in its calendar (stored year 0 counts like 1 BC).
TCalendarDate CalendarFromDayNumber(int64_t n) {
    // Example: n = 2451545 gives b = 67, c = 36465, d = 99, e = 306 and m = 10, so 1 January 2000.
    // The Julian branch has no century step, so b stays 0.
    int64_t a, b = 0, c;
    if (n >= 2299161) { // 15 October 1582 and later: Gregorian
        a = n + 32044;
        b = (4 * a + 3) / 146097;
        c = a - 146097 * b / 4;
    } else {
        b = 0;
        c = n + 32082;
    }
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;
    TCalendarDate r{};
    r.Day = static_cast<int32_t>(e - (153 * m + 2) / 5 + 1);
    r.Month = static_cast<int32_t>(m + 3 - 12 * (m / 10));
    int64_t y = 100 * b + d - 4800 + m / 10;
    r.Year = static_cast<int32_t>(y <= 0 ? y - 1 : y);
    return r;
}

} // namespace

const int32_t LocalZoneMinutes = ReadLocalZoneMinutes();

std::string MonthName(int32_t Month) {
    return (Month >= 1 && Month <= 12) ? kMonthNames[Month - 1] : "";
}

// Case-insensitive match of a full name or its first three letters, e.g. "mar" gives 3; 0 when
// nothing matches.
int32_t MonthIndex(std::string_view Text) {
    const std::string t = ToUpper(Text);
    for (int i = 0; i < 12; ++i) {
        const std::string name = ToUpper(kMonthNames[i]);
        if (t == name || t == name.substr(0, 3)) return i + 1;
    }
    return 0;
}

// Years from 1 BC back are shifted by one, so 1 BC and 5 BC (stored -1 and -5) are leap years.
bool IsLeapYear(int32_t Year) {
    if (Year > 1582) return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    if (Year >= 1) return Year % 4 == 0;
    return (Year + 1) % 4 == 0;
}

// An invalid month gives 0 days, which CheckCalendarDate relies on.
int32_t DaysInMonth(int32_t Month, int32_t Year) {
    switch (Month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsLeapYear(Year) ? 29 : 28;
    default:
        return 0;
    }
}

// Later checks override earlier ones. A bad month makes DaysInMonth 0, so any positive day then
// reports dcBadDay.
TDateCheck CheckCalendarDate(const TCalendarDate& Date) {
    TDateCheck r = dcValid;
    if (Date.Year == 0) r = dcYearZero;
    if (Date.Month < 1 || Date.Month > 12) r = dcBadMonth;
    if (Date.Day < 0 || Date.Day > DaysInMonth(Date.Month, Date.Year)) r = dcBadDay;
    if (Date.Year == 1582 && Date.Month == 10 && Date.Day >= 5 && Date.Day <= 14) r = dcInGregorianGap;
    return r;
}

Extended CalendarToJulianDay(const TCalendarDate& Date) {
    // Every quantity of the day count is a whole number, so integer division (which truncates toward
    // zero like the reckoning's "int") gives the same day number exactly, and quickly.
    const int64_t y = Date.Year < 0 ? Date.Year + 1 : Date.Year;
    const int64_t g = (y + 4800) * 12 + Date.Month - 3;
    // Example: 1 January 2000 12:00 UT gives g = 81598 and n = 2451558; the Gregorian correction
    // adds 16 - 67 + 38, so the result is 2451545.0.
    int64_t n = (2 * (g - g / 12 * 12) + 365 * g + 7) / 12 + Date.Day + g / 48 - 32083;
    // Day counts above 2299170 on the Julian reckoning are dates from 15 October 1582 on.
    if (n > 2299170) n = n + g / 4800 - g / 1200 + 38;
    return n + (Date.Hour + Date.Minute / 60.0L + Date.Second / 3600.0L) / 24 - 0.5L -
           Date.ZoneMinutes / 1440.0L;
}

// Example: JD 2451545.0 in zone 0 gives b = 2451545.5, so day 2451545 and 43200 seconds, which is
// 1 January 2000 12:00:00.
TCalendarDate JulianDayToCalendar(Extended JD, int32_t ZoneMinutes) {
    const Extended b = JD + ZoneMinutes / 1440.0L + 0.5L;
    const Extended f = b - Int(b);
    // M = int(b) - 0.5 is 00:00 of the local date; its day number is int(b).
    int64_t day = static_cast<int64_t>(b); // truncation toward zero
    int64_t secs = std::llrint(f * 86400); // to nearest, halves to even
    // A fraction that rounds up to a full day moves on to 00:00:00 of the next date.
    if (secs >= 86400) {
        secs -= 86400;
        ++day;
    }
    TCalendarDate r = CalendarFromDayNumber(day);
    r.Hour = static_cast<int32_t>(secs / 3600);
    r.Minute = static_cast<int32_t>(secs / 60 % 60);
    r.Second = static_cast<int32_t>(secs % 60);
    r.ZoneMinutes = ZoneMinutes;
    return r;
}

// Before throwing, Date is set to the bound it crossed, kept in its own zone, so a caller that
// catches the error still holds a usable date.
void CheckDateRange(TCalendarDate& Date) {
    const Extended j = CalendarToJulianDay(Date);
    auto message = [&](const char* what) {
        return "date " + FormatGeneral(j) + " " + what + " range (" + FormatGeneral(MinJulianDay) + " .. " +
               FormatGeneral(MaxJulianDay) + ")";
    };
    if (j < MinJulianDay) {
        Date = JulianDayToCalendar(MinJulianDay, Date.ZoneMinutes);
        throw EDateUnderflow(message("underflows"));
    }
    if (j > MaxJulianDay) {
        Date = JulianDayToCalendar(MaxJulianDay, Date.ZoneMinutes);
        throw EDateOverflow(message("overflows"));
    }
}

// Takes day.month.year with an optional AD or BC. A month given by name may stand first or second.
// In numeric form a month above 12 with a day of 1..12 is swapped, so "12/25/2000" reads as 25
// December.
void ParseDateString(std::string_view Text, TCalendarDate& Date) {
    const auto items = SplitItems(Text, "./");
    if (items.size() < 3 || items.size() > 4)
        throw EConvertError(
            Format("invalid number of arguments in date-string (%s)", static_cast<long long>(items.size())));

    const int32_t value = StrToInt(items[2]);
    int32_t year = value >= 1 ? value : value - 1; // 0 and below are astronomical years
    if (items.size() == 4) {
        const std::string era = ToUpper(items[3]);
        if (era == "BC") {
            // With BC a positive year is negated, e.g. "15.3.44 BC" gives year -44; a year that is
            // already negative is kept.
            if (year > 0) year = -year;
        } else if (era != "AD") {
            throw EConvertError(Format("invalid item in date-string (%s)", items[3]));
        }
    }
    if (std::abs(static_cast<int64_t>(year)) > 6000)
        throw EConvertError(Format("year out of range in date-string (%s)", items[2]));

    int32_t day, month;
    std::string first = items[0], second = items[1];
    // A month name in first place is swapped into second, so the other item is always read as the
    // day.
    if (MonthIndex(first) != 0 || MonthIndex(second) != 0) {
        if (MonthIndex(first) != 0) std::swap(first, second);
        month = MonthIndex(second);
        day = StrToInt(first);
    } else {
        month = StrToInt(second);
        day = StrToInt(first);
        if (month > 12 && day >= 1 && day <= 12) std::swap(month, day);
    }
    if (month < 1 || month > 12) throw EConvertError(Format("month out of range in date-string (%s)", month));
    if (day < 1) throw EConvertError(Format("day out of range in date-string (%s)", day));

    Date.Day = day;
    Date.Month = month;
    Date.Year = year;
    // A day past the month's end becomes its last day. Days 5..9 of the Gregorian gap move to 15
    // October and days 10..14 to 4 October.
    switch (CheckCalendarDate(Date)) {
    case dcBadDay:
        Date.Day = DaysInMonth(Date.Month, Date.Year);
        break;
    case dcInGregorianGap:
        Date.Day = Date.Day < 10 ? 15 : 4;
        break;
    default:
        break;
    }
    CheckDateRange(Date);
}

// Takes hour and minute, then seconds or AM/PM, or both. Only Hour, Minute and Second are written,
// and only after every check has passed, so a throw leaves Date unchanged.
void ParseTimeString(std::string_view Text, TCalendarDate& Date) {
    const auto typed = SplitItems(Text, ".:");
    if (typed.size() < 2 || typed.size() > 4)
        throw EConvertError(
            Format("invalid number of arguments in time-string (%s)", static_cast<long long>(typed.size())));
    std::vector<std::string> items;
    for (const auto& t : typed)
        items.push_back(ToUpper(t));

    bool pm = false, meridiem = false;
    // AM or PM is recognised only as a third or fourth item; with four items the last must be one
    // of them.
    if (items.size() >= 3) {
        const std::string& last = items.back();
        if (last == "PM") {
            pm = meridiem = true;
        } else if (last == "AM") {
            meridiem = true;
        } else if (items.size() == 4) {
            throw EConvertError(Format("invalid item in time-string (%s)", last));
        }
    }
    int32_t hour = StrToInt(items[0]);
    if (hour < 0 || hour > 23) throw EConvertError(Format("hour out of range in time-string (%s)", typed[0]));
    // The hour is checked as 0..23 before this step. PM adds 12 only to hours below 12, and AM
    // changes nothing.
    if (pm && hour < 12) hour += 12;
    const int32_t minute = StrToInt(items[1]);
    if (minute < 0 || minute > 59)
        throw EConvertError(Format("minutes out of range in time-string (%s)", minute));
    int32_t second = 0;
    if (items.size() == 4 || (items.size() == 3 && !meridiem)) second = StrToInt(items[2]);
    if (second < 0 || second > 59)
        throw EConvertError(Format("seconds out of range in time-string (%s)", second));

    Date.Hour = hour;
    Date.Minute = minute;
    Date.Second = second;
}

// The year is written in astronomical form, e.g. stored -44 gives "15.03.-43".
std::string FormatDateNumeric(const TCalendarDate& Date) {
    const int32_t astronomical = Date.Year < 0 ? Date.Year + 1 : Date.Year;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%d", Date.Day, Date.Month, astronomical);
    return buf;
}

// The year is unsigned and padded to three digits, followed by " BC" for negative years, e.g.
// "15.3.044 BC".
std::string FormatDateWithEra(const TCalendarDate& Date) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%d.%03d%s", Date.Day, Date.Month, std::abs(Date.Year),
                  Date.Year < 0 ? " BC" : "");
    return buf;
}

std::string FormatTime(const TCalendarDate& Date, TTimeFormat Pattern) {
    char buf[48];
    switch (Pattern) {
    case tfHourMinuteSecond:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", Date.Hour, Date.Minute, Date.Second);
        break;
    case tfHourMinute:
        std::snprintf(buf, sizeof buf, "%02d:%02d", Date.Hour, Date.Minute);
        break;
    default:
        // Any other pattern leaves the hour unpadded, e.g. "9:05".
        std::snprintf(buf, sizeof buf, "%d:%02d", Date.Hour, Date.Minute);
        break;
    }
    return buf;
}

// The current UT with zone 0. It may throw if the system clock lies outside the allowed range.
TCalendarDate CurrentUT() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    TCalendarDate r{utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec, 0};
    CheckDateRange(r);
    return r;
}

// Seconds are rounded and carried upward. Example: 0.9999999 days gives 23 h 59 m 59.99 s, which
// rounds to 60 s and carries through to 1 day 0:00:00.
TSplitDays SplitDays(Extended Days) {
    TSplitDays r;
    r.Days = static_cast<int32_t>(Int(Days));
    Extended rest = Frac(Days) * 24;
    r.Hours = static_cast<int32_t>(Int(rest));
    rest = Frac(rest) * 60;
    r.Minutes = static_cast<int32_t>(Int(rest));
    r.Seconds = static_cast<int32_t>(std::nearbyint(Frac(rest) * 60));
    if (r.Seconds == 60) r.Seconds = 0, ++r.Minutes;
    if (r.Minutes == 60) r.Minutes = 0, ++r.Hours;
    if (r.Hours == 24) r.Hours = 0, ++r.Days;
    return r;
}

// Days past 00:00 UT on 1 January of the date's year, over 365.248. Example: JD 2451545.0 gives
// 2000 + 0.5 / 365.248, about 2000.00137.
Extended JulianDayToDecimalYear(Extended JD) {
    const TCalendarDate c = JulianDayToCalendar(JD, 0);
    const int32_t y = c.Year < 0 ? c.Year + 1 : c.Year;
    const Extended j0 = CalendarToJulianDay({1, 1, c.Year, 0, 0, 0, 0});
    return y + (JD - j0) / 365.248L;
}
