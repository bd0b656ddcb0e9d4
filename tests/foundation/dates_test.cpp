/*
 * Tests the calendar layer: conversion between calendar records and Julian days, leap-year and
 * month rules, range clamping, date and time parsing, and formatting. Conversions are checked
 * against known instants, against a brute-force search over CalendarToJulianDay, against ERFA for
 * Gregorian dates, and day by day for continuity across the whole range. The calendar is Julian up
 * to 4 October 1582 and Gregorian from 15 October 1582. A stored year 0 and a stored year -1 both
 * count as 1 BC. Parsing tests start from a filled record to show which fields a parse keeps.
 */
#include "DatesAndTimes.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

namespace {

// Fields are filled in the order day, month, year, hour, minute, second, zone in minutes.
TCalendarDate Date(int d, int m, int y, int h = 0, int mi = 0, int s = 0, int zone = 0) {
    return {d, m, y, h, mi, s, zone};
}

// The stepping search over CalendarToJulianDay, as the calendar is defined: the reference that the
// direct conversion must match.
TCalendarDate SteppingSearch(Extended M) {
    // The search raises the year in steps of 1000, 100, 10 and 1. At each size it steps past M and
    // then backs off one step, so the final year is the last whose 1 January falls at or before M.
    // Months and then days are narrowed the same way.
    TCalendarDate c = Date(1, 1, -4800);
    auto jd = [&] { return CalendarToJulianDay(c); };
    for (int step : {1000, 100, 10, 1}) {
        while (jd() < M)
            c.Year += step;
        if (jd() > M) c.Year -= step;
    }
    // A stored year 0 means the same days as -1, and the direct conversion reports -1, so the
    // search does too.
    if (c.Year == 0) c.Year = -1;
    while (jd() < M)
        ++c.Month;
    if (jd() > M) --c.Month;
    while (jd() < M)
        c.Day += 10;
    if (jd() > M) c.Day -= 10;
    // The last day loop does not back off, so it stops on the first day at or after M; every M
    // used in the checks falls on a midnight.
    while (jd() < M)
        ++c.Day;
    // A day from 5 to 14 October 1582 found here is the Julian reading of the JD, which the direct
    // conversion names ten days later. For example, Date(10, 10, 1582) gives 2299165.5, which is
    // 20 October.
    if (c.Year == 1582 && c.Month == 10 && c.Day >= 5 && c.Day <= 14) c.Day += 10;
    return c;
}

void ExpectDate(const TCalendarDate& got, const TCalendarDate& want) {
    EXPECT_EQ(got, want) << got.Day << "." << got.Month << "." << got.Year << " " << got.Hour << ":"
                         << got.Minute << ":" << got.Second << " zone " << got.ZoneMinutes;
}

// The parse runs on a filled record and must throw E with exactly the given message. Only when E
// is EConvertError must the record stay unchanged; any other exception type fails the check.
template <class E>
void ExpectError(void (*parse)(std::string_view, TCalendarDate&), const std::string& text,
                 const std::string& message) {
    TCalendarDate d = Date(7, 8, 1999, 10, 11, 12, 30);
    const TCalendarDate before = d;
    try {
        parse(text, d);
        ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message) << text;
        if (std::is_same_v<E, EConvertError>) {
            EXPECT_EQ(d, before) << "record changed by a failed parse of " << text;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong error kind for '" << text << "': " << e.what();
    }
}

} // namespace

TEST(CalendarToJulianDay, KnownInstants) {
    struct Case {
        TCalendarDate date;
        Extended jd;
    } cases[] = {
        {Date(4, 10, 1582), 2299159.5L},             // last Julian day
        {Date(15, 10, 1582), 2299160.5L},            // first Gregorian day
        {Date(10, 10, 1582), 2299165.5L},            // inside the gap: read in the Julian calendar
        {Date(1, 1, 2000, 12), 2451545.0L},          //
        {Date(1, 1, -4713, 12), 0.0L},               // JD 0
        {Date(12, 7, 6239, 12), 4000000.0L},         //
        {Date(31, 4, 2000), 2451665.5L},             // runs on into 1 May
        {Date(1, 1, 2000, 1, 0, 0, 60), 2451544.5L}, // one hour east of Greenwich
        {Date(1, 1, 0), Extended(1721057.5L)},       // stored year 0 counts like 1 BC
        {Date(1, 1, -1), Extended(1721057.5L)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarToJulianDay(c.date), c.jd) << FormatDateWithEra(c.date);
}

TEST(JulianDayToCalendar, KnownInstants) {
    ExpectDate(JulianDayToCalendar(2299160.5L, 0), Date(15, 10, 1582));
    ExpectDate(JulianDayToCalendar(2299159.5L, 0), Date(4, 10, 1582));
    ExpectDate(JulianDayToCalendar(4000000.0L, 0), Date(12, 7, 6239, 12));
    ExpectDate(JulianDayToCalendar(0.0L, 0), Date(1, 1, -4713, 12));
    ExpectDate(JulianDayToCalendar(2451544.5L, 60), Date(1, 1, 2000, 1, 0, 0, 60));
    ExpectDate(JulianDayToCalendar(1721057.5L, 0), Date(1, 1, -1));
    ExpectDate(JulianDayToCalendar(1721423.5L, 0), Date(1, 1, 1));
    // 0.3 s before midnight rounds to 00:00:00 of the next day, across a month and year end.
    ExpectDate(JulianDayToCalendar(2451544.5L - 0.3L / 86400, 0), Date(1, 1, 2000));
    ExpectDate(JulianDayToCalendar(2299160.5L - 0.3L / 86400, 0), Date(15, 10, 1582));
}

TEST(JulianDayToCalendar, AgreesWithSteppingSearchOverTheWholeRange) {
    auto check = [](Extended M) {
        const TCalendarDate want = SteppingSearch(M);
        const TCalendarDate got = JulianDayToCalendar(M, 0);
        ASSERT_EQ(got, want) << "JD " << static_cast<double>(M);
    };
    // A step of 11 days from -0.5 keeps every M on a midnight while shifting the weekday and month
    // position from sample to sample.
    for (Extended M = -0.5L; M <= MaxJulianDay; M += 11)
        check(M);
    // Every day around the Gregorian switch, the BC/AD boundary and both ends of the range.
    for (Extended M = 2299160.5L - 800; M < 2299160.5L + 800; ++M)
        check(M);
    for (Extended M = 1721423.5L - 800; M < 1721423.5L + 800; ++M)
        check(M);
    for (Extended M = -0.5L; M < 1500; ++M)
        check(M);
    for (Extended M = MaxJulianDay - 1500.5L; M <= MaxJulianDay; ++M)
        check(M);
}

TEST(JulianDayToCalendar, EveryDayOfTheRangeFollowsThePreviousOne) {
    TCalendarDate prev = JulianDayToCalendar(-0.5L, 0);
    // The expected next day comes from the previous record by adding a day, rolling over months
    // and years, skipping year 0 and jumping from 4 to 15 October 1582.
    for (Extended M = 0.5L; M <= MaxJulianDay; ++M) {
        const TCalendarDate c = JulianDayToCalendar(M, 0);
        TCalendarDate next = prev;
        if (++next.Day > DaysInMonth(next.Month, next.Year)) {
            next.Day = 1;
            if (++next.Month > 12) {
                next.Month = 1;
                next.Year = next.Year == -1 ? 1 : next.Year + 1;
            }
        }
        if (next.Year == 1582 && next.Month == 10 && next.Day == 5) next.Day = 15;
        if (c != next) {
            ASSERT_EQ(c, next) << "JD " << static_cast<double>(M);
        }
        prev = c;
    }
}

TEST(JulianDayToCalendar, RoundTripsWithTimeAndZone) {
    for (Extended jd = 0.25L; jd < MaxJulianDay; jd += 3331.123L) {
        for (int zone : {0, 60, -300, 330}) {
            const TCalendarDate c = JulianDayToCalendar(jd, zone);
            // Times are rounded to whole seconds, so the round trip may be off by up to half a
            // second; the bound is 0.51 s.
            EXPECT_NEAR(static_cast<double>(CalendarToJulianDay(c)), static_cast<double>(jd), 0.51 / 86400)
                << static_cast<double>(jd) << " zone " << zone;
            EXPECT_EQ(c.ZoneMinutes, zone);
        }
    }
}

TEST(CalendarConversions, AgreeWithErfaForGregorianDates) {
    int checked = 0;
    for (int y = 1583; y <= 6000; y += 1) {
        // A month step of (y % 7) + 1 and a day formula spread the samples over months and days
        // without testing every date.
        for (int m = 1; m <= 12; m += (y % 7) + 1) {
            const int d = 1 + (y * 7 + m * 3) % DaysInMonth(m, y);
            double djm0 = 0, djm = 0;
            ASSERT_EQ(eraCal2jd(y, m, d, &djm0, &djm), 0);
            const Extended jd = CalendarToJulianDay(Date(d, m, y));
            // eraCal2jd returns the JD as a zero point plus a modified Julian day, and the two
            // must add up to the exact value.
            ASSERT_EQ(jd, static_cast<Extended>(djm0) + djm) << d << "." << m << "." << y;

            int ey, em, ed;
            double fd;
            // Adding 0.75 to a midnight JD gives 18:00 of the same day.
            ASSERT_EQ(eraJd2cal(djm0, djm + 0.75, &ey, &em, &ed, &fd), 0);
            const TCalendarDate c = JulianDayToCalendar(jd + 0.75L, 0);
            ASSERT_EQ(c, Date(ed, em, ey, 18)) << d << "." << m << "." << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        bool leap;
    } cases[] = {{2000, true},  {1900, false}, {2024, true}, {1500, true}, {1582, false}, {1580, true},
                 {1700, false}, {4, true},     {1, false},   {-1, true},   {-5, true},    {-4, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInMonth(2, 1500), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(4, 2000), 30);
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
    EXPECT_EQ(DaysInMonth(0, 2000), 0);
}

TEST(Calendar, CheckCalendarDate) {
    EXPECT_EQ(CheckCalendarDate(Date(1, 1, 2000)), dcValid);
    EXPECT_EQ(CheckCalendarDate(Date(1, 1, 0)), dcYearZero);
    EXPECT_EQ(CheckCalendarDate(Date(0, 13, 2000)), dcBadMonth);
    // Month 13 has zero days, so day 1 is flagged as a bad day, replacing the year-zero and month
    // findings.
    EXPECT_EQ(CheckCalendarDate(Date(1, 13, 0)), dcBadDay); // a later finding replaces an earlier one
    EXPECT_EQ(CheckCalendarDate(Date(30, 2, 2000)), dcBadDay);
    EXPECT_EQ(CheckCalendarDate(Date(0, 2, 2000)), dcValid); // day 0 is not flagged
    EXPECT_EQ(CheckCalendarDate(Date(-1, 2, 2000)), dcBadDay);
    EXPECT_EQ(CheckCalendarDate(Date(5, 10, 1582)), dcInGregorianGap);
    EXPECT_EQ(CheckCalendarDate(Date(14, 10, 1582)), dcInGregorianGap);
    EXPECT_EQ(CheckCalendarDate(Date(15, 10, 1582)), dcValid);
}

TEST(Calendar, MonthNamesAndIndexes) {
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(0), "");
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(MonthIndex("may"), 5);
    EXPECT_EQ(MonthIndex("SEP"), 9);
    EXPECT_EQ(MonthIndex("September"), 9);
    // Only full month names and three-letter abbreviations match, in any case; everything else
    // gives 0.
    EXPECT_EQ(MonthIndex("Sept"), 0);
    EXPECT_EQ(MonthIndex(""), 0);
}

TEST(CheckDateRange, ClampsAndReportsWithGeneralNumbers) {
    TCalendarDate d = Date(1, 1, -4713, 11, 0, 0, 0);
    try {
        CheckDateRange(d);
        FAIL() << "no underflow";
    } catch (const EDateUnderflow& e) {
        // 11:00 on 1 January 4714 BC is an hour before JD 0, or -1/24 day. The message prints that
        // value in general number format.
        EXPECT_STREQ(e.what(), "date -0.0416666666666667 underflows range (0 .. 4000000)");
    }
    // After the exception the record holds the clamped lower limit, which is JD 0, noon of that
    // day.
    ExpectDate(d, Date(1, 1, -4713, 12));

    d = Date(13, 7, 6239, 0, 0, 0, 60);
    EXPECT_THROW(CheckDateRange(d), EDateOverflow);
    // The upper limit, JD 4000000, is noon UT on 12 July 6239, which is shown as 13:00 in the
    // record's +60 zone.
    ExpectDate(d, Date(12, 7, 6239, 13, 0, 0, 60)); // the limit in the record's own zone

    d = Date(1, 1, 2000);
    EXPECT_NO_THROW(CheckDateRange(d));
    ExpectDate(d, Date(1, 1, 2000));
}

TEST(ParseDateString, AcceptedForms) {
    struct Case {
        const char* text;
        TCalendarDate want;
    } cases[] = {
        {"1.1.2000", Date(1, 1, 2000, 10, 11, 12, 30)},
        {" 1 . 1 .  2000 ", Date(1, 1, 2000, 10, 11, 12, 30)},
        {"12/25/2000", Date(25, 12, 2000, 10, 11, 12, 30)},
        {"5/12/2000", Date(5, 12, 2000, 10, 11, 12, 30)},
        {"15 March 2000", Date(15, 3, 2000, 10, 11, 12, 30)},
        {"March 15 2000", Date(15, 3, 2000, 10, 11, 12, 30)},
        {"Mar 15 44 BC", Date(15, 3, -44, 10, 11, 12, 30)},
        {"15 march 44 bc", Date(15, 3, -44, 10, 11, 12, 30)},
        {"15.3.-43", Date(15, 3, -44, 10, 11, 12, 30)},
        {"1.1.0", Date(1, 1, -1, 10, 11, 12, 30)},
        {"1.1.2000 ad", Date(1, 1, 2000, 10, 11, 12, 30)},
        {"5 October 1582", Date(15, 10, 1582, 10, 11, 12, 30)},
        {"12.10.1582", Date(4, 10, 1582, 10, 11, 12, 30)},
        {"29.2.1500", Date(29, 2, 1500, 10, 11, 12, 30)},
        {"29.2.1900", Date(28, 2, 1900, 10, 11, 12, 30)},
        {"29.2.2000", Date(29, 2, 2000, 10, 11, 12, 30)},
        {"31.4.2000", Date(30, 4, 2000, 10, 11, 12, 30)},
    };
    for (const auto& c : cases) {
        TCalendarDate d = Date(7, 8, 1999, 10, 11, 12, 30);
        ParseDateString(c.text, d);
        ExpectDate(d, c.want);
    }
}

TEST(ParseDateString, ReadsBackEveryNumericText) {
    // The loop stays below 3912515.5 because the parser rejects years after 6000.
    for (Extended jd = 0.5L; jd < 3912515.5L; jd += 997) { // the parser takes years up to 6000
        TCalendarDate c = JulianDayToCalendar(jd, 0), d{};
        ParseDateString(FormatDateNumeric(c), d);
        EXPECT_EQ(d.Day, c.Day);
        EXPECT_EQ(d.Month, c.Month);
        EXPECT_EQ(d.Year, c.Year);
    }
}

TEST(ParseDateString, Errors) {
    ExpectError<EConvertError>(ParseDateString, "2000", "invalid number of arguments in date-string (1)");
    ExpectError<EConvertError>(ParseDateString, "1.1.1.1.2000",
                               "invalid number of arguments in date-string (5)");
    ExpectError<EConvertError>(ParseDateString, "13/25/2000", "month out of range in date-string (25)");
    ExpectError<EConvertError>(ParseDateString, "1.1.6001", "year out of range in date-string (6001)");
    // The year limit applies in both directions, so -6000 is rejected just as 6001 is.
    ExpectError<EConvertError>(ParseDateString, "1.1.-6000", "year out of range in date-string (-6000)");
    ExpectError<EConvertError>(ParseDateString, "1.1.2000 XY", "invalid item in date-string (XY)");
    ExpectError<EConvertError>(ParseDateString, "0.1.2000", "day out of range in date-string (0)");
    ExpectError<EConvertError>(ParseDateString, "1.x.2000", "'x' is not a valid integer value");
    ExpectError<EConvertError>(ParseDateString, "1..2000", "'' is not a valid integer value");
    ExpectError<EConvertError>(ParseDateString, "1.1.20o0", "'20o0' is not a valid integer value");
}

TEST(ParseDateString, RangeErrorLeavesTheClampedDate) {
    TCalendarDate d = Date(7, 8, 1999, 0, 0, 0, 0);
    try {
        // Numeric -4713 is stored year -4714, which is before JD 0, so the parse clamps the record
        // and then throws.
        ParseDateString("1.1.-4713", d); // 4714 BC
        FAIL() << "no underflow";
    } catch (const EDateUnderflow&) {
    }
    ExpectDate(d, Date(1, 1, -4713, 12));
}

TEST(ParseTimeString, AcceptedForms) {
    struct Case {
        const char* text;
        int h, m, s;
    } cases[] = {{"2:30 pm", 14, 30, 0}, {"12:00 AM", 12, 0, 0},   {"12:00 PM", 12, 0, 0},
                 {"13:00 PM", 13, 0, 0}, {"14 30 15", 14, 30, 15}, {"14.30", 14, 30, 0},
                 {"1:2:3 pm", 13, 2, 3}, {" 9 : 05 ", 9, 5, 0}};
    for (const auto& c : cases) {
        TCalendarDate d = Date(7, 8, 1999, 1, 1, 1, 30);
        ParseTimeString(c.text, d);
        ExpectDate(d, Date(7, 8, 1999, c.h, c.m, c.s, 30));
    }
}

TEST(ParseTimeString, Errors) {
    ExpectError<EConvertError>(ParseTimeString, "14", "invalid number of arguments in time-string (1)");
    ExpectError<EConvertError>(ParseTimeString, "1:2:3:4:5",
                               "invalid number of arguments in time-string (5)");
    ExpectError<EConvertError>(ParseTimeString, "24:00", "hour out of range in time-string (24)");
    ExpectError<EConvertError>(ParseTimeString, "10:60", "minutes out of range in time-string (60)");
    ExpectError<EConvertError>(ParseTimeString, "10:59:60", "seconds out of range in time-string (60)");
    // The parser upper-cases its tokens before reporting them, so the message shows XM.
    ExpectError<EConvertError>(ParseTimeString, "1:2:3 xm", "invalid item in time-string (XM)");
    ExpectError<EConvertError>(ParseTimeString, "1:2:xm", "'XM' is not a valid integer value");
}

TEST(Formatting, DatesAndTimes) {
    EXPECT_EQ(FormatDateNumeric(Date(5, 1, 2000)), "05.01.2000");
    // Numeric output uses astronomical years with two-digit day and month, so stored -44 prints as
    // -43 and -1 as 0.
    EXPECT_EQ(FormatDateNumeric(Date(15, 3, -44)), "15.03.-43");
    EXPECT_EQ(FormatDateNumeric(Date(1, 1, -1)), "01.01.0");
    // The era form pads the year to three digits and writes BC after years before 1.
    EXPECT_EQ(FormatDateWithEra(Date(15, 3, -44)), "15.3.044 BC");
    EXPECT_EQ(FormatDateWithEra(Date(7, 6, 12)), "7.6.012");
    EXPECT_EQ(FormatDateWithEra(Date(1, 1, 2000)), "1.1.2000");
    const TCalendarDate t = Date(1, 1, 2000, 14, 5, 9);
    EXPECT_EQ(FormatTime(t, tfHourMinuteSecond), "14:05:09");
    EXPECT_EQ(FormatTime(t, tfHourMinute), "14:05");
    EXPECT_EQ(FormatTime(Date(1, 1, 2000, 9, 5), tfShortHourMinute), "9:05");
}

TEST(SplitDays, CarriesRoundedSeconds) {
    // 1.9999999 days falls 0.00864 s short of 2 days; the seconds round to 60 and carry up into a
    // whole day.
    auto s = SplitDays(1.9999999L);
    EXPECT_EQ(s.Days, 2);
    EXPECT_EQ(s.Hours, 0);
    EXPECT_EQ(s.Minutes, 0);
    EXPECT_EQ(s.Seconds, 0);
    s = SplitDays(3.5L + 61.0L / 86400);
    EXPECT_EQ(s.Days, 3);
    EXPECT_EQ(s.Hours, 12);
    EXPECT_EQ(s.Minutes, 1);
    EXPECT_EQ(s.Seconds, 1);
}

TEST(DecimalYear, UsesTheProgramsYearLength) {
    // The year is taken as 365.248 days, and J2000 noon lies half a day after the start of 2000.
    EXPECT_EQ(JulianDayToDecimalYear(2451545.0L), 2000 + 0.5L / 365.248L);
    // 1 July of stored year -44 is day 181 of a common year, counted from the start of
    // astronomical year -43.
    EXPECT_NEAR(static_cast<double>(JulianDayToDecimalYear(CalendarToJulianDay(Date(1, 7, -44)))),
                -43 + 181 / 365.248, 1e-12);
}

TEST(CurrentUT, IsTheSystemClockInUT) {
    const TCalendarDate now = CurrentUT();
    EXPECT_EQ(now.ZoneMinutes, 0);
    // 2440587.5 is the Julian day of the Unix epoch, so the system clock gives UT directly, and
    // the check allows 5 s of slack.
    const Extended unixJD = std::time(nullptr) / 86400.0L + 2440587.5L;
    EXPECT_NEAR(static_cast<double>(CalendarToJulianDay(now)), static_cast<double>(unixJD), 5.0 / 86400);
    // Any real time zone offset lies within 14 hours of UT.
    EXPECT_GE(LocalZoneMinutes, -14 * 60);
    EXPECT_LE(LocalZoneMinutes, 14 * 60);
}
