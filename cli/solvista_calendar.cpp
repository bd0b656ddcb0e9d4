// Converts between calendar dates and Julian Days with the program's own parsers:
//   solvista-calendar                      the present instant
//   solvista-calendar DATE [TIME]          a date (and UT time) to its Julian Day
//   solvista-calendar --jd JD              a Julian Day to its date in UT
#include "DatesAndTimes.h"
#include "NumberFormat.h"
#include "ProgramInfo.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const Program = "solvista-calendar";

const char* const Usage = R"(usage: solvista-calendar [DATE [TIME] | --jd JD]

Without arguments prints the present instant; with a date (and a UT time) its Julian Day; with
--jd a Julian Day as its date in UT.
  --jd JD     the Julian Day (0 to 4000000) to show as a date
  -h, --help  print this help and exit
  --version   print the version and exit
)";

void Show(const TCalendarDate& d) {
    std::printf("%s %s UT  JD %s\n", FormatDateWithEra(d).c_str(), FormatTime(d, tfHourMinuteSecond).c_str(),
                FormatGeneral(CalendarToJulianDay(d)).c_str());
}

int UsageError(const std::string& Message) {
    std::fprintf(stderr, "%s: %s\n%s", Program, Message.c_str(), Usage);
    return 2;
}

// An option, as opposed to a date: dates start with a digit or a word ("15 March 44 BC").
bool IsOption(const std::string& Arg) {
    return Arg.size() > 1 && Arg[0] == '-' && !(Arg[1] >= '0' && Arg[1] <= '9');
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            std::fputs(Usage, stdout);
            return FinishOutput(Program, 0);
        }
        if (a == "--version") return PrintVersion(Program);
    }
    try {
        if (args.empty()) {
            Show(CurrentUT());
        } else if (args[0] == "--jd") {
            if (args.size() != 2) return UsageError("--jd takes one Julian Day and nothing else");
            auto jd = TryStrToFloat(args[1]);
            if (!jd || *jd < MinJulianDay || *jd > MaxJulianDay) {
                std::fprintf(stderr, "%s: not a Julian Day from 0 to 4000000: %s\n", Program,
                             args[1].c_str());
                return 2;
            }
            Show(JulianDayToCalendar(*jd, 0));
        } else {
            for (const std::string& a : args)
                if (IsOption(a)) return UsageError("unknown option " + a);
            if (args.size() > 2) return UsageError("a date and a time at most");
            TCalendarDate d{1, 1, 2000, 0, 0, 0, 0};
            ParseDateString(args[0], d);
            if (args.size() > 1) ParseTimeString(args[1], d);
            Show(d);
        }
    } catch (const EDateError& e) {
        std::fprintf(stderr, "%s: %s\n", Program, e.what());
        return 1;
    }
    return FinishOutput(Program, 0);
}
