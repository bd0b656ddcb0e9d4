// Converts between calendar dates and Julian Days with the program's own parsers:
//   solvista-calendar                      the present instant
//   solvista-calendar DATE [TIME]          a date (and UT time) to its Julian Day
//   solvista-calendar --jd JD              a Julian Day to its date in UT
#include "DatesAndTimes.h"
#include "NumberFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

static void Show(const TCalendarDate& d) {
    std::printf("%s %s UT  JD %s\n", FormatDateWithEra(d).c_str(), FormatTime(d, tfHourMinuteSecond).c_str(),
                FormatGeneral(CalendarToJulianDay(d)).c_str());
}

int main(int argc, char** argv) {
    try {
        if (argc == 1) {
            Show(CurrentUT());
        } else if (std::strcmp(argv[1], "--help") == 0) {
            std::puts("usage: solvista-calendar [DATE [TIME] | --jd JD]");
        } else if (std::strcmp(argv[1], "--jd") == 0 && argc == 3) {
            auto jd = TryStrToFloat(argv[2]);
            if (!jd || *jd < MinJulianDay || *jd > MaxJulianDay) {
                std::fprintf(stderr, "not a Julian Day from 0 to 4000000: %s\n", argv[2]);
                return 2;
            }
            Show(JulianDayToCalendar(*jd, 0));
        } else {
            TCalendarDate d{1, 1, 2000, 0, 0, 0, 0};
            ParseDateString(argv[1], d);
            if (argc > 2) ParseTimeString(argv[2], d);
            Show(d);
        }
    } catch (const EDateError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
