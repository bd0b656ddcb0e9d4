#include "DatesAndTimes.h"
#include "ImportEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

Extended Read(const char* Text) {
    Extended v = 0;
    EXPECT_TRUE(TryReadReal(Text, v)) << Text;
    return v;
}

} // namespace

TEST(FieldText, CutsColumnsAndTrimsBlanksAndControlCharacters) {
    const std::string line = "ab  cd\x01 \tef";
    struct {
        int Start, Length;
        const char* Text;
    } cases[] = {{1, 2, "ab"}, {3, 6, "cd"}, {10, 8, "ef"},
                 {12, 3, ""},  {3, 2, ""},   {1, 64, "ab  cd\x01 \tef"}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldText(line, {"", c.Start, c.Length}), c.Text) << c.Start << "/" << c.Length;
}

TEST(FieldNumber, AcceptsOnlySignDigitsPointAndExponent) {
    for (const char* ok : {"1", "+1.5", "-2.25e-3", "1E5", ".5", "5.", "0.0790274", "007", "1e-400"}) {
        Extended v = 0;
        double d = 0;
        EXPECT_TRUE(TryReadReal(ok, v)) << ok;
        EXPECT_TRUE(TryReadDouble(ok, d)) << ok;
        EXPECT_EQ(d, std::strtod(ok, nullptr)) << ok;
    }
    for (const char* bad :
         {"", "+", ".", "1,5", "1e", "1e+", "0x10", "inf", "nan", "1 2", "--1", "+-1", "-+1", "1.2.3", "+.",
          "-inf", "1e99999", "-1e400"}) { // beyond a double: no number
        Extended v = 0;
        double d = 0;
        EXPECT_FALSE(TryReadReal(bad, v)) << bad;
        EXPECT_FALSE(TryReadDouble(bad, d)) << bad;
    }
    EXPECT_EQ(FieldNumber("x  -12.5e1 y", {"", 2, 9}), -125.0L);
    EXPECT_THROW(FieldNumber("  1,5   ", {"", 1, 8}), EConvertError);
    EXPECT_THROW(FieldNumber("        ", {"", 1, 8}), EConvertError);
}

// The reader must give exactly what strtold gives, also for long mantissas and large exponents.
TEST(FieldNumber, ReadsTheCorrectlyRoundedExtendedValue) {
    std::mt19937_64 rng(42);
    for (int n = 0; n < 20000; ++n) {
        std::string text = (rng() % 2) ? "-" : "";
        const int intDigits = static_cast<int>(rng() % 12), fracDigits = static_cast<int>(rng() % 16);
        for (int i = 0; i < intDigits; ++i)
            text += static_cast<char>('0' + rng() % 10);
        if (fracDigits || intDigits == 0) text += '.';
        for (int i = 0; i < fracDigits || (intDigits == 0 && i == 0); ++i)
            text += static_cast<char>('0' + rng() % 10);
        if (rng() % 4 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(rng() % 80) - 40);
        }
        Extended v = 0;
        ASSERT_TRUE(TryReadReal(text, v)) << text;
        const Extended expected = std::strtold(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&v, &expected, 10), 0) << text;
    }
}

// Fields stored as they are read round once, to the double nearest to the text: through the
// extended format 3 to 12 values in 100 000 would round twice and land one unit off.
TEST(FieldNumber, StoredFieldsReadTheNearestDouble) {
    double d = 0;
    ASSERT_TRUE(TryReadDouble("0.666526254077975", d));
    EXPECT_EQ(d, 0.666526254077975);
    Extended twice = 0;
    ASSERT_TRUE(TryReadReal("0.666526254077975", twice));
    EXPECT_NE(static_cast<double>(twice), 0.666526254077975) << "the fault this guards against";
    std::mt19937_64 rng(7);
    for (int n = 0; n < 100000; ++n) {
        std::string text = "0.";
        for (int i = 0; i < 15; ++i)
            text += static_cast<char>('0' + rng() % 10);
        if (n % 3 == 0) text = std::to_string(rng() % 360) + text.substr(1);
        ASSERT_TRUE(TryReadDouble(text, d)) << text;
        ASSERT_EQ(d, std::strtod(text.c_str(), nullptr)) << text;
    }
    EXPECT_EQ(ParseEpochJD("2451544.50000000001"), Extended(2451544.5));
}

TEST(EpochReaders, DecodeTheFourFormats) {
    struct {
        Extended (*Reader)(std::string_view);
        const char* Text;
        Extended JD;
    } cases[] = {
        {ParsePackedEpoch, "K107N", 2455400.5L}, // 23 July 2010
        {ParsePackedEpoch, "J9611", 2450083.5L}, // 1 January 1996
        {ParsePackedEpoch, "K243V", 2460400.5L}, // 31 March 2024
        {ParsePackedEpoch, "K194R", 2458600.5L},
        {ParsePackedEpoch, "I9911", 2414655.5L}, // 1 January 1899
        {ParsePackedEpoch, "K2410", 2460309.5L}, // day 0 runs back to 31 December 2023
        {ParsePackedEpoch, "K24D1", 2460279.5L}, // no month 13: month 0 is December 2023
        {ParsePackedEpoch, "K1", -1},
        {ParsePackedEpoch, "KX07N", -1},
        {ParseEpochCompact, "20000101", 2451544.5L},
        {ParseEpochCompact, "19860205.89532", 2446466.5L}, // the day fraction is not read
        {ParseEpochCompact, "2000011", -1},
        {ParseEpochCompact, "2000AB01", -1},
        {ParseEpochSpaced, "2000 01 01.5", 2451545.0L},
        {ParseEpochSpaced, "2025 08  5.9063", 2460893.4063L}, // days below 10 carry a blank
        {ParseEpochSpaced, "1986 02 13.6855", 2446475.1855L},
        {ParseEpochSpaced, "2000 01 0", -1},
        {ParseEpochSpaced, "2000 01 xx", -1},
        {ParseEpochSpaced, "2000 01 3e9", -1}, // no day number
        {ParseEpochJD, "2451544.5", 2451544.5L},
        {ParseEpochJD, "JD2451544", -1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(c.Reader(c.Text)), static_cast<double>(c.JD), 1e-7) << c.Text;
}

TEST(ClassificationCode, GivesOrbitTypeAndFlags) {
    struct {
        const char* Code;
        const char* Class;
        bool Nea, Pha;
    } cases[] = {
        {"0003", "Apollo", true, false},
        {"8003", "Apollo", true, true},
        {"0009", "Jupiter Trojan", false, false},
        {"000a", "none", false, false},
        {"003", "none", false, false},
        {"00003", "none", false, false},
        {"4000", "none", false, false},
        {"D803", "Apollo", true, true},
        {"1802", "Aten", true, false},
        {"1804", "Amor", true, false},
        {"0008", "Hilda", false, false},
        {"400A", "Centaur", false, false},
        {"000E", "Plutino", false, false},
        {"000F", "Other TNO", false, false},
        {"4010", "Cubewano", false, false},
        {"0011", "Scattered disk", false, false},
        {"0001", "none", false, false},
        {"0006", "none", false, false},
        {"FFFF", "none", false, true}, // type 63
    };
    for (const auto& c : cases) {
        const TOrbitType t = DecodeOrbitType(c.Code);
        EXPECT_STREQ(OrbitClassName(t.Type), c.Class) << c.Code;
        EXPECT_EQ(t.IsNEA, c.Nea) << c.Code;
        EXPECT_EQ(t.IsPHA, c.Pha) << c.Code;
    }
    EXPECT_EQ(ParseHexCode("8003"), 32771);
    EXPECT_EQ(ParseHexCode("0a0F"), 15); // lower-case letters count as 0
}

// Six decimals, at most ten significant digits; ties decided on the exact binary value.
TEST(SemiMajorAxis, IsRoundedLikeItsSixDecimalText) {
    struct {
        const char* Read;
        const char* Stored;
    } cases[] = {
        {"2.7670775", "2.767078"}, // (1) Ceres: the extended value lies above the tie
        {"3.9716305", "3.971631"}, // (153) Hilda: above the tie in extended (a double lies below)
        {"0.9669875", "0.966987"}, // (2062) Aten: below the tie
        {"1.5996195", "1.59962"},  // (2135) Aristaeus: above the tie in extended
        {"0.0078125", "0.007813"}, // an exact binary tie goes away from zero
        {"-0.0078125", "-0.007813"},
        {"177.6049652433", "177.604965"},
        {"12345.6789149", "12345.67891"},   // ten significant digits
        {"123456789012.7", "123456789000"}, // beyond ten integer digits
        {"3.125", "3.125"},
    };
    for (const auto& c : cases) // the double nearest to the six-decimal text, as the table stores it
        EXPECT_EQ(RoundSemiMajorAxis(Read(c.Read)), Extended(std::strtod(c.Stored, nullptr))) << c.Read;
}

TEST(AngleReduction, KeepsDegreesBelow360) {
    EXPECT_EQ(ReduceDegrees(360), 0.0);
    EXPECT_EQ(ReduceDegrees(720), 0.0);
    EXPECT_NEAR(ReduceDegrees(-10), 350.0, 1e-12);
    EXPECT_NEAR(ReduceDegrees(483.80198L), 123.80198, 1e-12);
    EXPECT_NEAR(ReduceDegrees(359.99999999L), 359.99999999, 1e-12);
    EXPECT_LT(ReduceDegrees(-1e-18L), 360.0);
}
