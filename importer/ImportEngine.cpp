/*
 * Turns a fixed-column orbital-element catalogue, plain or gzip-compressed, into a minor-body
 * table. TImporter::Start checks the definition and the input, PrepareTable creates a replacement
 * table after any confirmation, and RunImport reads lines through TCatalogueReader, turns each
 * into a TElementRecord with ConvertLine and the field readers here, and appends the sane ones
 * with WriteRecord. The new table takes the old one's place only at CommitReplacement; a failure
 * or cancel before that closes it and leaves any earlier table. Progress goes to Events.Counters
 * at most once per CounterInterval except at stage changes, and FCancel is checked before each
 * line.
 */
#include "ImportEngine.h"

#include "DatesAndTimes.h"
#include "MinorBodyTable.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Every character up to and including the blank counts as space, so tabs, carriage returns and
// other control characters are trimmed too.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// Start counts from 1, and a Start below 1 counts as column 1; substr cuts Length at the line's
// end, so Start 9, Length 8 on a 12-character line gives characters 9 to 12, trimmed. A field
// starting past the end is empty, which the number readers refuse.
std::string_view FieldView(std::string_view Line, const TFieldSlot& Slot) {
    const size_t start = static_cast<size_t>(Slot.Start > 0 ? Slot.Start - 1 : 0);
    if (start >= Line.size() || Slot.Length <= 0) return {};
    return TrimView(Line.substr(start, static_cast<size_t>(Slot.Length)));
}

// Powers of ten that an 80-bit real holds exactly (5^27 < 2^64).
constexpr int ExactPowers = 27;
// Filled by repeated multiplication, which stays exact because each product up to 10^27 fits the
// 64-bit mantissa.
const std::array<Extended, ExactPowers + 1> PowersOfTen = [] {
    std::array<Extended, ExactPowers + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= ExactPowers; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// A C numeric locale made once keeps a ',' decimal locale of the process from changing how '.' is
// read; the std::string copy supplies the terminator strtold needs.
Extended SlowRead(std::string_view Text) {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string s(Text);
    return strtold_l(s.c_str(), nullptr, c);
}

// Blanks around the digits are allowed, so a " 5" field reads as 5.
std::optional<int32_t> ReadInt(std::string_view Text) {
    return TryStrToInt(TrimView(Text));
}

// Julian day of the date at 0h with no zone offset; ParseEpochSpaced adds the day's fraction to
// it.
Extended DateJD(int32_t Year, int32_t Month, int32_t Day) {
    TCalendarDate d;
    d.Year = Year;
    d.Month = Month;
    d.Day = Day;
    d.Hour = d.Minute = d.Second = d.ZoneMinutes = 0;
    return CalendarToJulianDay(d);
}

} // namespace

// Owning copy of the trimmed text that FieldView returns as a view into Line.
std::string FieldText(std::string_view Line, const TFieldSlot& Slot) {
    return std::string(FieldView(Line, Slot));
}

bool TryReadReal(std::string_view Text, Extended& Value) {
    // Checks the grammar and gathers up to 19 significant digits; a value of at most 19 digits
    // scaled by an exactly held power of ten needs one rounding, which gives the correctly rounded
    // result that strtold would. Anything longer goes to strtold.
    size_t i = 0;
    const size_t n = Text.size();
    bool negative = false;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
    uint64_t mantissa = 0;
    int significant = 0, digits = 0, scale = 0;
    bool exact = true;
    // Leading zeros never enter the mantissa, but those after the point still shift the scale:
    // "0.0012" gives mantissa 12 and scale -4. Trailing zeros do count: "12.50" gives 1250 and
    // scale -2.
    auto digit = [&](char c, bool fraction) {
        ++digits;
        if (mantissa == 0 && c == '0') {
            if (fraction) --scale;
            return;
        }
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++significant;
            if (fraction) --scale;
        } else {
            exact = false;
        }
    };
    while (i < n && Text[i] >= '0' && Text[i] <= '9')
        digit(Text[i++], false);
    if (i < n && Text[i] == '.') {
        ++i;
        while (i < n && Text[i] >= '0' && Text[i] <= '9')
            digit(Text[i++], true);
    }
    // A sign or point with no digit, such as "-" or ".", is no number; ".5" and "5." are.
    if (digits == 0) return false;
    if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (Text[i] == '+' || Text[i] == '-')) expNegative = Text[i++] == '-';
        int exponent = 0, expDigits = 0;
        while (i < n && Text[i] >= '0' && Text[i] <= '9') {
            // The exponent stops growing at 100000, far beyond any power that can be held, so a
            // long exponent cannot overflow the int and still takes the SlowRead path.
            if (exponent < 100000) exponent = exponent * 10 + (Text[i] - '0');
            ++i, ++expDigits;
        }
        if (expDigits == 0) return false;
        scale += expNegative ? -exponent : exponent;
    }
    // Any text left over, such as a unit or a second point, makes the whole field invalid.
    if (i != n) return false;
    if (mantissa == 0) {
        Value = negative ? -0.0L : 0.0L;
        return true;
    }
    if (!exact || scale > ExactPowers || scale < -ExactPowers) {
        // Beyond the table's reals the value could not be stored, and an infinity would turn into a
        // NaN in the angle reductions, which the table refuses: such text is no number.
        const Extended v = SlowRead(Text);
        // Values above the largest double, such as 1e400, are refused; an underflow comes back as
        // zero or a tiny value and is kept.
        if (!(std::fabs(v) <= std::numeric_limits<double>::max())) return false;
        Value = v;
        return true;
    }
    const Extended m = static_cast<Extended>(mantissa);
    // Example: "2.5e3" gives mantissa 25 and scale -1 + 3 = 2, so 25 * 100 = 2500.
    const Extended v = scale >= 0 ? m * PowersOfTen[scale] : m / PowersOfTen[-scale];
    Value = negative ? -v : v;
    return true;
}

bool TryReadDouble(std::string_view Text, double& Value) {
    // The grammar of TryReadReal; from_chars takes no '+' and would take "inf" and "nan".
    const size_t body = !Text.empty() && (Text[0] == '+' || Text[0] == '-') ? 1 : 0;
    // The first character after any sign must be a digit or a point, which keeps "inf", "nan" and
    // a doubled sign from reaching from_chars.
    if (body >= Text.size() || !((Text[body] >= '0' && Text[body] <= '9') || Text[body] == '.')) return false;
    // from_chars takes a leading '-' but not '+', so the plus is dropped here.
    if (Text[0] == '+') Text.remove_prefix(1);
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // Text after the number makes it invalid, as in TryReadReal.
    if (end != Text.data() + Text.size()) return false;
    if (error == std::errc::result_out_of_range) {
        // Beyond the largest double no number (as TryReadReal); below the smallest, zero or a
        // subnormal.
        Extended v = 0;
        if (!TryReadReal(Text, v)) return false;
        Value = static_cast<double>(v);
        return true;
    }
    return error == std::errc();
}

// Throwing counterpart of TryReadReal on a trimmed field; the message quotes the trimmed text.
Extended FieldNumber(std::string_view Line, const TFieldSlot& Slot) {
    const std::string_view text = FieldView(Line, Slot);
    Extended v = 0;
    if (!TryReadReal(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

// -1 marks text that is no number; ConvertLine refuses epochs not above 0, so such a line is
// ignored.
Extended ParseEpochJD(std::string_view Text) {
    double v = 0; // stored as it is read
    return TryReadDouble(TrimView(Text), v) ? v : -1;
}

// Fixed positions YYYYMMDD: "20250805" gives year 2025, month 8, day 5; characters after the
// eighth are ignored.
Extended ParseEpochCompact(std::string_view Text) {
    if (Text.size() < 8) return -1;
    const auto year = ReadInt(Text.substr(0, 4)), month = ReadInt(Text.substr(4, 2)),
               day = ReadInt(Text.substr(6, 2));
    if (!year || !month || !day) return -1;
    return DateJD(*year, *month, *day);
}

// Year in columns 1-4, month in 6-7 and the day with its fraction from column 9 on: "2025 08
// 5.9063" gives 5 August 2025 at 0h plus 0.9063 days. Columns 5 and 8 are not checked.
Extended ParseEpochSpaced(std::string_view Text) {
    if (Text.size() < 10) return -1;
    const auto year = ReadInt(Text.substr(0, 4)), month = ReadInt(Text.substr(5, 2));
    Extended day = 0;
    // Days below 10 come with a leading blank ("2025 08  5.9063").
    if (!year || !month || !TryReadReal(TrimView(Text.substr(8)), day)) return -1;
    const Extended whole = std::trunc(day);
    if (whole < INT32_MIN || whole > INT32_MAX) return -1; // no day number of the calendar
    return DateJD(*year, *month, static_cast<int32_t>(whole)) + (day - whole);
}

// Five characters: a century letter, two year digits, a month code and a day code. "K258F" gives
// 2000 + 25 = 2025, month 8 and, since F codes 15, day 15. Any other first letter adds no century,
// leaving the two-digit year as it is.
Extended ParsePackedEpoch(std::string_view Text) {
    if (Text.size() < 5) return -1;
    int32_t year = 0;
    switch (Text[0]) {
    case 'I':
        year = 1800;
        break;
    case 'J':
        year = 1900;
        break;
    case 'K':
        year = 2000;
        break;
    default:
        break;
    }
    const auto yy = ReadInt(Text.substr(1, 2));
    if (!yy) return -1;
    year += *yy;
    // Digits 1-9 stand for themselves and letters from A for 10 upward, no further than last: A-C
    // for months 10-12, A-V for days 10-31.
    auto code = [](char c, int32_t last) -> int32_t {
        if (c >= '1' && c <= '9') return c - '0';
        if (c >= 'A' && c < 'A' + (last - 9)) return c - 'A' + 10;
        return 0; // runs on: day 0 is the last day of the month before
    };
    return DateJD(year, code(Text[3], 12), code(Text[4], 31));
}

// Exactly four characters read as hexadecimal with upper-case letters; any other character counts
// as digit 0 and any other length gives 0. "800E" gives 32782.
int32_t ParseHexCode(std::string_view Text) {
    if (Text.size() != 4) return 0;
    int32_t v = 0;
    for (char c : Text) {
        int32_t d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        v = v * 16 + d;
    }
    return v;
}

// The low six bits are the orbit type and bit 15 the PHA flag; types 2 to 4 count as NEA. "800E"
// gives type 14 with PHA set and no NEA.
TOrbitType DecodeOrbitType(std::string_view Text) {
    const int32_t v = ParseHexCode(Text);
    TOrbitType t;
    t.Type = v & 63;
    t.IsNEA = t.Type >= 2 && t.Type <= 4;
    t.IsPHA = (v & 32768) != 0;
    return t;
}

// Types without a name here, including the 0 of an unreadable code, give "none".
const char* OrbitClassName(int32_t Type) {
    switch (Type) {
    case 2:
        return "Aten";
    case 3:
        return "Apollo";
    case 4:
        return "Amor";
    case 8:
        return "Hilda";
    case 9:
        return "Jupiter Trojan";
    case 10:
        return "Centaur";
    case 14:
        return "Plutino";
    case 15:
        return "Other TNO";
    case 16:
        return "Cubewano";
    case 17:
        return "Scattered disk";
    default:
        return "none";
    }
}

// Keeps ten significant digits but at most six decimals, and returns zero, infinity and NaN
// unchanged. Example: 2.7654321234 has one integer digit, so six decimals give 2.765432;
// 123456.78912 has six, so four decimals give 123456.7891.
Extended RoundSemiMajorAxis(Extended A) {
    if (!std::isfinite(A) || A == 0) return A;
    const bool negative = A < 0;
    const Extended x = negative ? -A : A;
    // Decimals kept: 6, fewer when more than 4 digits stand before the point (10 significant digits).
    int intDigits = 0;
    // A value below 1 counts no digits and keeps six decimals; 123456.7 passes p = 1 to 100000 and
    // counts 6.
    for (Extended p = 1; x >= p && intDigits <= 20; p *= 10)
        ++intDigits;
    const int decimals = std::min(6, 10 - intDigits);
    Extended whole;
    if (decimals >= 0) {
        // Exact: x = m * 2^e with a 64-bit m, so x * 10^d = m * 5^d / 2^-(e+d), an integer ratio
        // that 128 bits hold; the remainder decides the rounding, a half going away from zero.
        int e = 0;
        const Extended f = std::frexp(x, &e); // x = f * 2^e, 0.5 <= f < 1
        // f is below 1 and the extended mantissa holds 64 bits, so f * 2^64 becomes an integer
        // without loss. Example: 2.5 = 0.625 * 2^2, so with six decimals shift is 56 and n >> 56 =
        // 0.625 * 2^8 * 15625 = 2500000, that is 2.500000.
        const auto m = static_cast<uint64_t>(std::ldexp(f, 64));
        const int shift = 64 - e - decimals; // x * 10^d = m * 5^d / 2^shift
        unsigned __int128 n = m;
        for (int i = 0; i < decimals; ++i)
            n *= 5;
        // When e + d reaches 64, x * 10^d = m * 5^d * 2^(e+d-64) is already an integer, so nothing
        // is cut.
        if (shift <= 0) return A; // already a whole number of 10^-d
        // n stays below 2^78, so from here the quotient is 0 and the rest under half; returning at
        // once also keeps the shifts below the 128-bit width.
        if (shift >= 127) return negative ? -0.0L : 0.0L;
        const unsigned __int128 w = n >> shift;
        const unsigned __int128 rest = n - (w << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        whole = static_cast<Extended>(w + (rest >= half ? 1 : 0));
    } else {
        // Beyond ten integer digits (no such orbit in practice): ten significant digits.
        whole = std::round(x / PowersOfTen[-decimals]);
    }
    // Whole and the power of ten are exact doubles, so one division gives the double nearest to
    // the decimal text, as the table stores it (through the extended format it could round twice).
    const Extended v = decimals >= 0 ? static_cast<double>(whole) / static_cast<double>(PowersOfTen[decimals])
                                     : whole * PowersOfTen[-decimals];
    return negative ? -v : v;
}

// Used for all three stored angles, so sums ConvertLine forms unreduced, such as argument 300 plus
// node 100, are reduced only here.
double ReduceDegrees(Extended Degrees) {
    const double d = static_cast<double>(RadToDeg(NormalizeRadians2Pi(DegToRad(Degrees))));
    // 360 - tiny in extended becomes 360 in double; the field promises below 360.
    return d >= 360.0 ? 0.0 : d;
}

// Status texts in the order processed, ignored, imported.
std::array<std::string, 3> CounterTexts(const TImportCounters& C) {
    return {std::to_string(C.LinesProcessed) + " lines processed",
            std::to_string(C.LinesIgnored) + " lines ignored",
            std::to_string(C.RecordsImported) + " records imported"};
}

std::string RecordLimitText(int64_t Limit) {
    return "stopped at the record limit of " + std::to_string(Limit) + "; the rest of the input was not read";
}

// The \r\n splits the question into two lines for the Confirm handler.
std::string ReplaceTableQuestion(const std::string& TableName) {
    return "The table '" + TableName + "' already exists.\r\nReplace it?";
}

// ---- The run ----

void TImporter::Say(TImportMessage Kind, const std::string& Text) {
    // With no Message handler the text is dropped; Start and RunImport still report failure
    // through their return value.
    if (Events.Message) Events.Message(Kind, Text);
}

// Throttled to one call per CounterInterval unless Always is set, as at the start, at stage
// changes and at the end. FLastReport is also read by RunImport's own throttle.
void TImporter::ReportCounters(bool Always) {
    if (!Events.Counters) return;
    const auto now = std::chrono::steady_clock::now();
    if (!Always && now - FLastReport < CounterInterval) return;
    FLastReport = now;
    Events.Counters(FCounters);
}

// Order matters: the input is opened first, so a missing or unreadable file is reported before the
// table is touched or the user asked about replacing it, and the open reader passes to RunImport
// through FInput. Each later failure releases it again.
bool TImporter::Start() {
    FCounters = {};
    FCancelled = false;
    FInput.reset();
    const TImportDefinition& D = Definition;
    // Everything that can be checked is checked before any table is touched.
    if (D.InputFile.empty()) {
        Say(TImportMessage::InputFileMissing, MsgInputFileMissing);
        return false;
    }
    try {
        FInput = std::make_unique<TCatalogueReader>(D.InputFile);
    } catch (const std::system_error& e) {
        // ENOENT gives the missing-file message and every other system error the unreadable one;
        // both carry the system's text.
        const bool missing = e.code() == std::errc::no_such_file_or_directory;
        Say(missing ? TImportMessage::InputFileMissing : TImportMessage::InputFileUnreadable,
            std::string(missing ? MsgInputFileMissing : MsgInputFileUnreadable) + "\n" + e.what());
        return false;
    }
    if (D.EpochFormat == efFixed && !ValidFixedEpoch(D.FixedEpoch)) {
        Say(TImportMessage::InvalidEpoch, MsgInvalidEpoch);
        FInput.reset();
        return false;
    }
    // Overlapping columns among the slots the options read stop the run, naming the first such
    // pair.
    if (const std::string why = CheckSlots(D); !why.empty()) {
        Say(TImportMessage::InvalidDefinition, why);
        FInput.reset();
        return false;
    }
    if (!PrepareTable()) {
        FInput.reset();
        return false;
    }
    return RunImport();
}

// Blanks around the name are dropped. An existing table is replaced only when a Confirm handler
// exists and answers yes, so without one the run stops with no message. Field positions are looked
// up once and kept in FFieldIndex for WriteRecord.
bool TImporter::PrepareTable() {
    std::string_view name = TrimView(Definition.TableName);
    if (name.empty()) {
        Say(TImportMessage::NoTableName, MsgNoTableName);
        return false;
    }
    FTable.Close();
    FTable.SetLocation(Location);
    FTable.SetTableName(name); // ".db" is added unless the name has it already
    if (FTable.Exists() && (!Events.Confirm || !Events.Confirm(ReplaceTableQuestion(std::string(name)))))
        return false;
    // The replacement stays apart from any existing table until RunImport commits it.
    FTable.CreateReplacement(MinorBodyFields(true), MinorBodyIndexes());
    for (size_t i = 0; i < MinorBodyFieldNames.size(); ++i) {
        FFieldIndex[i] = FTable.FieldIndex(MinorBodyFieldNames[i]);
        if (FFieldIndex[i] < 0)
            throw ETableError("Table '" + FTable.TableName() + "': there is no field '" +
                              MinorBodyFieldNames[i] + "'.");
    }
    return true;
}

// Needs PrepareTable's FFieldIndex. The NEA and PHA fields get an "X" only when set and are
// otherwise left as Append leaves them. The counter rises after Post, which gives ConvertLine the
// next record number.
void TImporter::WriteRecord(const TElementRecord& R) {
    FTable.Append();
    FTable.SetField(FFieldIndex[mbNAME], R.Name);
    FTable.SetField(FFieldIndex[mbNO], int64_t{R.Number});
    FTable.SetField(FFieldIndex[mbA], static_cast<double>(R.A));
    FTable.SetField(FFieldIndex[mbE], static_cast<double>(R.E));
    FTable.SetField(FFieldIndex[mbI], static_cast<double>(R.I));
    FTable.SetField(FFieldIndex[mbNW], ReduceDegrees(R.LonPerihelion));
    FTable.SetField(FFieldIndex[mbOHM], ReduceDegrees(R.Node));
    FTable.SetField(FFieldIndex[mbM], ReduceDegrees(R.MeanAnomaly));
    FTable.SetField(FFieldIndex[mbDATE], static_cast<double>(R.Epoch));
    FTable.SetField(FFieldIndex[mbCLASS], std::string(OrbitClassName(R.Orbit.Type)));
    if (R.Orbit.IsNEA) FTable.SetField(FFieldIndex[mbISNEA], std::string("X"));
    if (R.Orbit.IsPHA) FTable.SetField(FFieldIndex[mbISPHA], std::string("X"));
    FTable.SetField(FFieldIndex[mbReference], R.Reference);
    FTable.SetField(FFieldIndex[mbComputer], R.Computer);
    FTable.Post();
    ++FCounters.RecordsImported;
}

namespace {

// Tested after conversion to double, the type the table is given, so an extended value beyond the
// double range counts as infinite.
bool Finite(Extended V) {
    return std::isfinite(static_cast<double>(V));
}

// What the table may hold: finite values of an elliptic orbit at an epoch of the program's range.
bool SaneRecord(const TElementRecord& R) {
    // The lower bound of the epoch is left to ConvertLine's test of Epoch > 0.
    return Finite(R.E) && Finite(R.I) && Finite(R.Node) && Finite(R.A) && Finite(R.LonPerihelion) &&
           Finite(R.MeanAnomaly) && Finite(R.Epoch) && R.A > 0 && R.E >= 0 && R.E < 1 &&
           R.Epoch <= MaxJulianDay;
}

} // namespace

// Reads the slots in a fixed order and stops at the first failure, leaving r partly filled. The
// record number is one more than the records written, so numbers run 1, 2, 3 without gaps when
// lines are ignored. True only for a named record with a positive epoch that passes SaneRecord.
bool TImporter::ConvertLine(std::string_view line, TElementRecord& r) const {
    const TImportDefinition& D = Definition;
    const auto& S = D.Slots;
    auto number = [](std::string_view line, const TFieldSlot& slot, Extended& v) {
        return TryReadReal(FieldView(line, slot), v);
    };
    // A field the table stores as it is read goes straight to the double nearest to its text.
    auto stored = [](std::string_view line, const TFieldSlot& slot, Extended& v) {
        double d = 0;
        if (!TryReadDouble(FieldView(line, slot), d)) return false;
        v = d;
        return true;
    };
    // Parses by the definition's format; efFixed ignores the slot and returns the fixed epoch, and
    // an unknown format gives -1, which the final check refuses.
    auto epochOf = [&](std::string_view line, const TFieldSlot& slot) -> Extended {
        const std::string_view t = FieldView(line, slot);
        switch (D.EpochFormat) {
        case efJulianDay:
            return ParseEpochJD(t);
        case efCompact:
            return ParseEpochCompact(t);
        case efSpaced:
            return ParseEpochSpaced(t);
        case efPacked:
            return ParsePackedEpoch(t);
        case efFixed:
            return D.FixedEpoch;
        default:
            return -1;
        }
    };
    r.Name = FieldView(line, S[siName]);
    r.Number = static_cast<int32_t>(FCounters.RecordsImported + 1);
    // Eccentricity and inclination go to the table as read and use the double reader; the node
    // enters sums and uses the extended one. An eccentricity outside 0 to below 1 ends the line
    // here.
    bool ok = stored(line, S[siEccentricity], r.E) && stored(line, S[siInclination], r.I) &&
              number(line, S[siLonAscNode], r.Node) && r.E >= 0 && r.E < 1;
    if (ok) {
        Extended v = 0;
        switch (D.SemiMajorAxisData) {
        case saFromPerihelionDistance: {
            Extended e = 0; // the eccentricity as the extended format reads it, to compute with
            ok = number(line, S[siEccentricity], e) && number(line, S[siDistPerihelion], v);
            // Example: q = 1.2 and e = 0.4 give a = 1.2 / 0.6 = 2.
            v = v / (1 - e);
            break;
        }
        case saFromDailyMotion:
            // A daily motion of 0 has no semi-major axis; such a line is ignored.
            if ((ok = number(line, S[siDailyMotion], v) && v != 0)) {
                // Example: 0.2 degrees a day gives 1800 days, about 4.93 years, and a =
                // (4.93^2)^(1/3), about 2.90 AU.
                const Extended period = 360 / v / 365.25636024L; // sidereal years
                v = Power(period * period, 1.0L / 3.0L);
            }
            break;
        default:
            ok = number(line, S[siSemiMajorAxis], v);
            break;
        }
        // Rounded once here for every source, so a derived axis is stored with at most ten
        // significant digits.
        r.A = RoundSemiMajorAxis(v);
    }
    if (ok) {
        if (D.LonPerihelionData == lpFromArgument) {
            Extended w = 0;
            ok = number(line, S[siArgPerihelion], w);
            // Left unreduced, so 300 + 100 gives 400; WriteRecord reduces it through
            // ReduceDegrees.
            r.LonPerihelion = w + r.Node;
        } else {
            ok = number(line, S[siLonPerihelion], r.LonPerihelion);
        }
    }
    if (ok) {
        if (D.MeanLongEpochData == maFromPerihelionPassage) {
            r.MeanAnomaly = 0; // at perihelion at that instant
            // An unreadable passage date gives -1, refused by the epoch check at the end.
            r.Epoch = epochOf(line, S[siPerihelionPass]);
        } else {
            ok = number(line, S[siMeanAnomaly], r.MeanAnomaly);
            r.Epoch = epochOf(line, S[siEpoch]);
        }
    }
    if (ok) {
        // A code of any length but four gives type 0 and no flags instead of dropping the line.
        if (D.MPCClassification) r.Orbit = DecodeOrbitType(FieldView(line, S[siMPCClassification]));
        if (D.HasReference) r.Reference = FieldView(line, S[siReference]);
        if (D.HasComputer) r.Computer = FieldView(line, S[siComputer]);
    }
    return ok && r.Epoch > 0 && !r.Name.empty() && SaneRecord(r);
}

// Uses the reader Start left in FInput, or opens the input itself when there is none, and needs a
// table opened by PrepareTable. True only after CommitReplacement; false on cancel, no records or
// an invalid fixed epoch; exceptions pass on after the table is closed.
bool TImporter::RunImport() {
    FCounters = {};
    FCancelled = false;
    const TImportDefinition& D = Definition;
    std::unique_ptr<TCatalogueReader> input = std::move(FInput);
    try {
        if (!FTable.Active()) throw ETableError("No output table is prepared.");
        if (!input) input = std::make_unique<TCatalogueReader>(D.InputFile);
        FCounters.BytesTotal = input->Size();
        ReportCounters(true);
        if (D.EpochFormat == efFixed && !ValidFixedEpoch(D.FixedEpoch)) {
            FTable.Close(); // the unfinished table goes; an old one stays
            Say(TImportMessage::InvalidEpoch, MsgInvalidEpoch);
            return false;
        }
    } catch (...) {
        FTable.Close();
        throw;
    }

    auto report = [&](bool always) {
        // The position in the input costs a system call: only when the counters go out.
        if (!Events.Counters || (!always && std::chrono::steady_clock::now() - FLastReport < CounterInterval))
            return;
        FCounters.BytesRead = input->BytesRead();
        ReportCounters(true);
    };

    TElementRecord r; // orbit type, flags, reference and computer keep their values unless their option is on
    std::string line;
    try {
        FTable.BeginBulkAppend(true); // numbers count up from 1
        // FCancel is read before each line, so a cancel stops the run after the current record.
        while (!FCancel && input->ReadLine(line)) {
            ++FCounters.LinesProcessed;
            if (ConvertLine(line, r))
                WriteRecord(r);
            else
                ++FCounters.LinesIgnored;
            if (FCounters.RecordsImported == D.MaxRecordCount) {
                // The position is taken before the probe read, so progress shows where the
                // imported lines ended.
                FCounters.BytesRead = input->BytesRead();
                FCounters.StoppedAtLimit =
                    input->ReadLine(line); // a limit met by the last line stops nothing
                break;
            }
            report(false);
        }
        // At a normal end or a cancel the position is taken after the loop.
        if (!FCounters.StoppedAtLimit) FCounters.BytesRead = input->BytesRead();
        // The input is closed before indexing, so the file is released while EndBulkAppend runs.
        input.reset();
        // A cancelled or empty run skips indexing, since its table is closed without a commit.
        if (!FCancel && FCounters.RecordsImported > 0) {
            FCounters.Stage = TImportStage::Indexing;
            ReportCounters(true);
            FTable.EndBulkAppend();
        }
        if (FCancel || FCounters.RecordsImported == 0) {
            FCancelled = FCancel;
            FTable.Close(); // the unfinished table goes; an old one stays
            FCounters.Stage = TImportStage::Done;
            ReportCounters(true);
            if (!FCancelled)
                Say(TImportMessage::NoRecords,
                    "No record was imported from '" + D.InputFile +
                        "': " + std::to_string(FCounters.LinesProcessed) + " lines processed, " +
                        std::to_string(FCounters.LinesIgnored) + " lines ignored.");
            return false;
        }
        FTable.CommitReplacement();
    } catch (...) {
        FTable.Close(); // the unfinished table goes; an old one stays
        // A throwing Counters handler is silenced here, so the caller sees the first exception or
        // the cancel.
        try {
            FCounters.Stage = TImportStage::Done;
            ReportCounters(true);
        } catch (...) {
        }
        if (FCancel) { // the interrupted index build, not a failure
            FCancelled = true;
            return false;
        }
        throw;
    }
    FCounters.Stage = TImportStage::Done;
    ReportCounters(true);
    return true;
}

// Lists the slots ConvertLine reads under these options, sorted by TSlotIndex so CheckSlots names
// the earlier slot of a pair first. A fixed epoch needs no epoch slot; slots not listed may
// overlap anything.
std::vector<TSlotIndex> UsedSlots(const TImportDefinition& D) {
    std::vector<TSlotIndex> used = {siName, siEccentricity, siInclination, siLonAscNode};
    used.push_back(D.SemiMajorAxisData == saFromPerihelionDistance ? siDistPerihelion
                   : D.SemiMajorAxisData == saFromDailyMotion      ? siDailyMotion
                                                                   : siSemiMajorAxis);
    used.push_back(D.LonPerihelionData == lpFromArgument ? siArgPerihelion : siLonPerihelion);
    if (D.MeanLongEpochData == maFromPerihelionPassage) {
        used.push_back(siPerihelionPass);
    } else {
        used.push_back(siMeanAnomaly);
        if (D.EpochFormat != efFixed) used.push_back(siEpoch);
    }
    if (D.MPCClassification) used.push_back(siMPCClassification);
    if (D.HasReference) used.push_back(siReference);
    if (D.HasComputer) used.push_back(siComputer);
    std::sort(used.begin(), used.end());
    return used;
}

// Two ranges overlap when each starts before the other ends: Start 1, Length 8 (columns 1-8) and
// Start 8, Length 5 (8-12) share column 8. Only the first overlapping pair is reported; an empty
// string means none.
std::string CheckSlots(const TImportDefinition& D) {
    const auto used = UsedSlots(D);
    for (size_t i = 0; i < used.size(); ++i)
        for (size_t j = i + 1; j < used.size(); ++j) {
            const TFieldSlot& a = D.Slots[used[i]];
            const TFieldSlot& b = D.Slots[used[j]];
            if (a.Start < b.Start + b.Length && b.Start < a.Start + a.Length) {
                auto cols = [](const TFieldSlot& s) {
                    return std::to_string(s.Start) + "-" + std::to_string(s.Start + s.Length - 1);
                };
                return "The columns of \"" + std::string(SlotLabels[used[i]]) + "\" (" + cols(a) +
                       ") and \"" + SlotLabels[used[j]] + "\" (" + cols(b) + ") overlap.";
            }
        }
    return {};
}

bool ValidFixedEpoch(Extended Epoch) {
    // isfinite excludes infinities and NaN before the range test.
    return std::isfinite(Epoch) && Epoch >= MinJulianDay && Epoch <= MaxJulianDay;
}

// ---- Reading catalogues ----

struct TCatalogueReader::TImpl {
    gzFile File = nullptr;
    std::string Name;
    // Holds 1 MiB of decompressed text per gzread; Pos and Len mark the unread part, and Eof is
    // set once a read returns 0.
    std::vector<char> Buffer = std::vector<char>(1 << 20);
    size_t Pos = 0, Len = 0;
    bool Eof = false;
};

// Opens and stats the file first, so only a regular file is taken and its size on disk is known,
// then hands the descriptor to zlib, which also reads uncompressed files as they are. FSize is the
// file's own size, compressed or not, matching the offsets BytesRead reports.
TCatalogueReader::TCatalogueReader(const std::string& FileName) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Name = FileName;
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "'" + FileName + "'");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory gives EISDIR; otherwise errno is used when set, else EINVAL.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
        ::close(fd);
        throw std::system_error(err, std::generic_category(), "'" + FileName + "'");
    }
    FSize = st.st_size;
    // On success the descriptor belongs to the gzFile and gzclose closes it; only on failure is it
    // closed here.
    FImpl->File = gzdopen(fd, "rb");
    if (!FImpl->File) {
        ::close(fd);
        throw std::system_error(ENOMEM, std::generic_category(), "'" + FileName + "'");
    }
    // A 256 KiB zlib buffer, set before the first read as zlib requires.
    gzbuffer(FImpl->File, 1 << 18);
}

TCatalogueReader::~TCatalogueReader() {
    if (FImpl->File) gzclose(FImpl->File);
}

// gzoffset is the position in the file itself, so for compressed input progress follows compressed
// bytes against FSize; it is held to FSize, and an error reads as 0.
int64_t TCatalogueReader::BytesRead() const {
    const auto offset = gzoffset(FImpl->File);
    return offset < 0 ? 0 : std::min<int64_t>(offset, FSize);
}

// False only at end of input with nothing read, so a last line without a newline still comes back
// once. Lines over MaxLineLength are cut, but the rest up to the newline is consumed, so the next
// call starts on the next line. Read and decompression errors throw.
bool TCatalogueReader::ReadLine(std::string& Line) {
    TImpl& m = *FImpl;
    Line.clear();
    bool any = false;
    for (;;) {
        if (m.Pos == m.Len) {
            if (m.Eof) return any;
            const int n = gzread(m.File, m.Buffer.data(), static_cast<unsigned>(m.Buffer.size()));
            if (n < 0) {
                int code = 0;
                const char* why = gzerror(m.File, &code);
                if (code == Z_ERRNO)
                    throw std::system_error(errno, std::generic_category(), "'" + m.Name + "'");
                throw std::runtime_error("'" + m.Name + "': damaged compressed data (" + (why ? why : "") +
                                         ")");
            }
            m.Pos = 0;
            m.Len = static_cast<size_t>(n);
            if (n == 0) {
                // A compressed stream cut short ends without its trailer: that is damage, not an end.
                int code = 0;
                gzerror(m.File, &code);
                if (code == Z_BUF_ERROR)
                    throw std::runtime_error("'" + m.Name + "': the compressed data end too early");
                m.Eof = true;
                return any;
            }
        }
        any = true;
        const char* start = m.Buffer.data() + m.Pos;
        const void* nl = std::memchr(start, '\n', m.Len - m.Pos);
        const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : m.Len - m.Pos;
        if (Line.size() < MaxLineLength) Line.append(start, std::min(len, MaxLineLength - Line.size()));
        m.Pos += len;
        if (nl) {
            ++m.Pos;
            // A CR before the newline is dropped, so CRLF line ends read like LF ones.
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            return true;
        }
    }
}
