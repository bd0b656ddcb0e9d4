/*
 * Checks the tagged value stream. TValueWriter appends each value to a byte vector as a one-byte
 * tag followed by its payload, and TValueReader reads such a vector front to back. A tag that does
 * not fit the requested type raises EMalformedValue, and a payload longer than what remains raises
 * EStreamEnd. The tests pin exact layouts for integers, booleans, short strings and ten-byte
 * reals, round trips through both classes, older 8-bit and UTF-16 strings, and failures on
 * truncated or oversized input.
 */
#include "ValueStream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
using Bytes = std::vector<uint8_t>;

// Runs the callback on a fresh writer and returns its bytes. Lambdas without captures convert to
// this function pointer.
Bytes Written(void (*write)(TValueWriter&)) {
    TValueWriter w;
    write(w);
    return w.Bytes();
}
} // namespace

TEST(ValueStream, IntegersTakeTheSmallestTag) {
    // 100 fits a signed byte, so it takes tag 0x02 and one payload byte.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(100); }), (Bytes{0x02, 0x64}));
    // 1000 is 0x03E8, so it needs two bytes, written little-endian as E8 03.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(1000); }), (Bytes{0x03, 0xE8, 0x03}));
    // 100000 is 0x0186A0, which takes the four-byte form: A0 86 01 00.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(100000); }),
              (Bytes{0x04, 0xA0, 0x86, 0x01, 0x00}));
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(-128); }), (Bytes{0x02, 0x80}));
    // -129 is just below the one-byte range, and as 16 bits it is 0xFF7F, written 7F FF.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(-129); }), (Bytes{0x03, 0x7F, 0xFF}));
    // 32768 exceeds the signed 16-bit maximum, so it goes to four bytes.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteInteger(32768); }), (Bytes{0x04, 0x00, 0x80, 0x00, 0x00}));
    // Booleans are a bare tag with no payload: 0x09 for true, 0x08 for false.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteBoolean(true); }), (Bytes{0x09}));
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteBoolean(false); }), (Bytes{0x08}));
    // A short string is tag 0x06, one length byte (7 here), then its bytes.
    EXPECT_EQ(Written([](TValueWriter& w) { w.WriteString("sv v1.6"); }),
              (Bytes{0x06, 0x07, 's', 'v', ' ', 'v', '1', '.', '6'}));

    TValueWriter w;
    for (int32_t v : {0, 127, -128, 128, -32768, 32767, 65535, INT32_MIN, INT32_MAX, 0x00FFFFFF})
        w.WriteInteger(v);
    // Each range boundary must read back as written, and the reader must stop exactly at the end.
    TValueReader r(w.Bytes());
    for (int32_t v : {0, 127, -128, 128, -32768, 32767, 65535, INT32_MIN, INT32_MAX, 0x00FFFFFF})
        EXPECT_EQ(r.ReadInteger(), v);
    EXPECT_TRUE(r.AtEnd());
}

TEST(ValueStream, RealsAreTenBytesOfExtendedPrecision) {
    uint8_t one[10];
    // This is the 80-bit extended layout. A 64-bit mantissa is stored little-endian with its
    // integer bit set (0x80 in byte 7), followed by a 15-bit exponent biased by 16383 with the
    // sign in the top bit. For 1.0 that exponent is 0x3FFF, written FF 3F.
    EncodeExtended80(1.0L, one);
    EXPECT_EQ(Bytes(one, one + 10), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    uint8_t minusTwo[10];
    // -2.0 has exponent 0x4000 plus the sign bit, written 00 C0.
    EncodeExtended80(-2.0L, minusTwo);
    EXPECT_EQ(Bytes(minusTwo, minusTwo + 10), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));

    const Extended values[] = {0.0L,
                               -0.0L,
                               2451545.0L,
                               0.1L,
                               -1e-300L,
                               1e4000L,
                               std::numeric_limits<Extended>::min(),
                               std::numeric_limits<Extended>::denorm_min(),
                               std::numeric_limits<Extended>::max(),
                               Pi,
                               HUGE_VALL,
                               -HUGE_VALL};
    for (Extended v : values) {
        uint8_t b[10];
        EncodeExtended80(v, b);
        const Extended back = DecodeExtended80(b);
        EXPECT_EQ(back, v) << static_cast<double>(v);
        // -0.0 equals 0.0, so only signbit shows whether the sign survived.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        // A 64-bit mantissa means long double is the x87 format, whose first ten bytes in memory
        // must match the encoding.
        if (LDBL_MANT_DIG == 64) { // on x86 the portable encoding must equal the machine's own bytes
            uint8_t native[sizeof(Extended)] = {};
            std::memcpy(native, &v, sizeof v < 10 ? sizeof v : 10);
            EXPECT_EQ(0, std::memcmp(native, b, 10)) << static_cast<double>(v);
        }
    }
    uint8_t nan[10];
    EncodeExtended80(NAN, nan);
    // NaN never compares equal to itself, so only its NaN-ness is checked.
    EXPECT_TRUE(std::isnan(DecodeExtended80(nan)));

    TValueWriter w;
    w.WriteReal(Pi);
    w.WriteInteger(-7);
    TValueReader r(w.Bytes());
    // The real takes a tag plus 10 bytes, 11 in all. -7 takes tag 0x02 plus one byte.
    EXPECT_EQ(w.Bytes().size(), 11u + 2u);
    EXPECT_EQ(r.ReadReal(), Pi);
    EXPECT_EQ(r.ReadReal(), -7.0L); // an integer of any tag reads as a real
}

TEST(ValueStream, StringsAsciiUtf8AndOlderEncodings) {
    const std::string name = "(1) C\u00E9r\u00E8s \u2013 \u706B\u661F";
    const std::string longAscii(300, 'x');
    TValueWriter w;
    w.WriteString(name);
    w.WriteString(longAscii);
    w.WriteString("");
    // The name holds non-ASCII characters, so it is written under the UTF-8 tag.
    EXPECT_EQ(w.Bytes()[0], ValueTag::Utf8String);
    TValueReader r(w.Bytes());
    EXPECT_EQ(r.ReadString(), name);
    EXPECT_EQ(r.ReadString(), longAscii);
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.AtEnd());
    // The byte after the name's tag, 4-byte length and payload is the 300-character string's tag.
    // Over 255 bytes, it uses the long form.
    EXPECT_EQ(w.Bytes()[1 + 4 + name.size()], ValueTag::LongString);

    // 8-bit text of the earlier program (Windows-1252) and UTF-16 strings.
    const Bytes old = {0x06, 0x05, 'C', 0xE9, 'r', 0xE8, 0x80,                          // "Cérè€"
                       0x12, 0x03, 0,   0,    0,   0x41, 0x00, 0x3D, 0xD8, 0x80, 0xDE}; // "A" + U+1F680
    // Tag 0x12 has a four-byte count of UTF-16 code units, 3 here for two characters, because
    // U+1F680 takes a surrogate pair.
    TValueReader o(old);
    EXPECT_EQ(o.ReadString(), "C\u00E9r\u00E8\u20AC");
    EXPECT_EQ(o.ReadString(), "A\U0001F680");
}

TEST(ValueStream, BooleansConsumeAnyTag) {
    const Bytes b = {0x09, 0x08, 0x02, 0x09};
    TValueReader r(b);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    // Only tag 0x09 reads as true, and any other tag still consumes its byte.
    EXPECT_FALSE(r.ReadBoolean()); // tag 2 is not True, and it is consumed
    EXPECT_TRUE(r.ReadBoolean());
}

TEST(ValueStream, MalformedAndTruncatedValuesFailCleanly) {
    {
        const Bytes b = {0x06, 0x02, 'a'};
        TValueReader r(b);
        // An integer read from a string tag throws and leaves the position at 0. The string read
        // after it then finds 2 bytes claimed and 1 present.
        EXPECT_THROW(r.ReadInteger(), EMalformedValue);
        EXPECT_EQ(r.Position(), 0u); // a failed first read leaves the stream where it was
        EXPECT_THROW(r.ReadString(), EStreamEnd);
    }
    {
        const Bytes b = {0x02, 0x05};
        TValueReader r(b);
        EXPECT_THROW(r.ReadString(), EMalformedValue);
        // A boolean tag is no real either.
        EXPECT_THROW(TValueReader(Bytes{0x08}).ReadReal(), EMalformedValue);
    }
    // Counts that claim far more than the stream holds are not allocations.
    for (const Bytes& b :
         {Bytes{0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, Bytes{0x14, 0xFF, 0xFF, 0xFF, 0x7F},
          Bytes{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x00}, Bytes{0x05, 1, 2, 3}, Bytes{0x04, 1}, Bytes{}}) {
        TValueReader r(b);
        // Only the 0x05 sample is read as a real. The others are short integers, oversized counts
        // or an empty stream, and each must throw instead of allocating.
        EXPECT_THROW(b.empty() || b[0] != 0x05 ? (void)r.ReadString() : (void)r.ReadReal(),
                     std::runtime_error);
    }
    // A count of one followed by a lone UTF-8 lead byte is not valid UTF-8.
    EXPECT_THROW(TValueReader(Bytes{0x14, 0x01, 0, 0, 0, 0xC3}).ReadString(),
                 EMalformedValue); // broken UTF-8
}
