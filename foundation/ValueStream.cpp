/*
 * Turns the typed values of scene files into bytes and back, together with the UTF-8 and
 * Windows-1252 helpers the strings need. TValueWriter appends a tag byte and its payload to a
 * growing vector. TValueReader walks a borrowed span with one position, and every payload passes
 * through Take, which checks the length before any byte is touched. A wrong tag restores the
 * position to the tag so the caller can try another read, while a stream that ends inside a value
 * leaves the position at the end.
 */
#include "ValueStream.h"

#include <cmath>
#include <cstring>

// NaN gets an all-ones exponent with the top two significand bits set, and infinity the integer
// bit alone. Zero leaves both fields 0, and signbit keeps the sign of -0. For 1.0, frexp gives m =
// 0.5 and e = 1, so biased = 16383 and mantissa = 0.5 * 2^64 = 0x8000000000000000.
void EncodeExtended80(Extended Value, uint8_t Out[10]) {
    uint64_t mantissa = 0;
    uint16_t exponent = 0;
    const bool negative = std::signbit(Value);
    Extended a = std::fabs(Value);
    if (std::isnan(Value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(Value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (a != 0) {
        int e = 0;
        const Extended m = std::frexp(a, &e); // a = m * 2^e, m in [0.5, 1)
        int biased = e - 1 + 16383;
        // Values below 2^-16382 keep exponent field 0. The decoder scales those by 2^(1-16383-63),
        // so shifting by 63 + biased puts m * 2^e back exactly on that scale.
        if (biased <= 0) { // subnormal: the significand is shifted right, exponent field 0
            mantissa = static_cast<uint64_t>(std::ldexp(m, 63 + biased));
            biased = 0;
        } else {
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64)); // exact: m has at most 64 significant bits
        }
        exponent = static_cast<uint16_t>(biased);
    }
    for (int i = 0; i < 8; ++i)
        Out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    const uint16_t se = static_cast<uint16_t>(exponent | (negative ? 0x8000 : 0));
    Out[8] = static_cast<uint8_t>(se);
    Out[9] = static_cast<uint8_t>(se >> 8);
}

// For 1.0 the significand is 2^63 with exponent 16383, so ldexp(2^63, 16383 - 16383 - 63) gives 1.
Extended DecodeExtended80(const uint8_t In[10]) {
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= static_cast<uint64_t>(In[i]) << (8 * i);
    const uint16_t se = static_cast<uint16_t>(In[8] | (In[9] << 8));
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    Extended v;
    if (exponent == 0x7FFF) {
        // Shifting left drops the integer bit, so any set fraction bit reads as NaN and an empty
        // fraction as infinity.
        v = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
    } else if (exponent == 0) {
        v = std::ldexp(static_cast<Extended>(mantissa), 1 - 16383 - 63);
    } else {
        v = std::ldexp(static_cast<Extended>(mantissa), exponent - 16383 - 63);
    }
    return negative ? -v : v;
}

namespace {

// Picks one to four bytes by the range of cp; U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 0x80..0x9F; 0 where the code page leaves a hole (read as the C1 control of that byte).
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string Windows1252ToUtf8(std::string_view Text) {
    std::string out;
    out.reserve(Text.size() * 2);
    for (unsigned char c : Text) {
        uint32_t cp = c;
        // Bytes below 0x80 and from 0xA0 up are the same code point in Windows-1252. In the
        // 0x80..0x9F row, 0x80 becomes U+20AC, and a hole such as 0x81 stays U+0081.
        if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80]) cp = kCp1252High[c - 0x80];
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsValidUtf8(std::string_view Text) {
    size_t i = 0;
    while (i < Text.size()) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte promises more continuation bytes than are left in the text.
        if (i + extra >= Text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(Text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), values past
        // U+10FFFF and surrogate halves.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// 300 takes tag 3 and the payload 2C 01. -1 fits in Int8 and is written as FF, the low byte of its
// two's-complement form.
void TValueWriter::WriteInteger(int32_t Value) {
    int bytes;
    if (Value >= -128 && Value <= 127) {
        FBytes.push_back(ValueTag::Int8), bytes = 1;
    } else if (Value >= -32768 && Value <= 32767) {
        FBytes.push_back(ValueTag::Int16), bytes = 2;
    } else {
        FBytes.push_back(ValueTag::Int32), bytes = 4;
    }
    const uint32_t u = static_cast<uint32_t>(Value);
    for (int i = 0; i < bytes; ++i)
        FBytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void TValueWriter::WriteReal(Extended Value) {
    uint8_t b[10];
    EncodeExtended80(Value, b);
    FBytes.push_back(ValueTag::Real);
    FBytes.insert(FBytes.end(), b, b + 10);
}

void TValueWriter::WriteBoolean(bool Value) {
    FBytes.push_back(Value ? ValueTag::True : ValueTag::False);
}

// ASCII of up to 255 bytes gets tag 6 with a one-byte length. Longer ASCII gets tag 12, and any
// byte of 0x80 or more gets tag 20, both with a four-byte length.
void TValueWriter::WriteString(std::string_view Utf8) {
    bool ascii = true;
    for (unsigned char c : Utf8)
        ascii = ascii && c < 0x80;
    const uint32_t n = static_cast<uint32_t>(Utf8.size());
    if (ascii && n <= 255) {
        FBytes.push_back(ValueTag::ShortString);
        FBytes.push_back(static_cast<uint8_t>(n));
    } else {
        FBytes.push_back(ascii ? ValueTag::LongString : ValueTag::Utf8String);
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    FBytes.insert(FBytes.end(), Utf8.begin(), Utf8.end());
}

uint8_t TValueReader::ReadByte() {
    return *Take(1);
}

const uint8_t* TValueReader::Take(size_t Count) {
    // Written as a subtraction so that FPos + Count cannot wrap; FPos never exceeds the size,
    // since Seek clamps it. On failure the position moves to the end, so AtEnd becomes true.
    if (Count > FBytes.size() - FPos) {
        FPos = FBytes.size();
        throw EStreamEnd("unexpected end of the stream");
    }
    const uint8_t* p = FBytes.data() + FPos;
    FPos += Count;
    return p;
}

int64_t TValueReader::ReadLittleEndian(int Bytes) {
    const uint8_t* p = Take(static_cast<size_t>(Bytes));
    uint64_t u = 0;
    for (int i = 0; i < Bytes; ++i)
        u |= static_cast<uint64_t>(p[i]) << (8 * i);
    // Sign-extend from the payload's width.
    const int shift = 64 - 8 * Bytes;
    // Moves the payload's top bit to bit 63 and shifts back arithmetically. With two bytes FE FF,
    // u = 0xFFFE, shift = 48, and the result is -2.
    return static_cast<int64_t>(u << shift) >> shift;
}

int32_t TValueReader::ReadInteger() {
    const size_t start = FPos;
    switch (const uint8_t tag = ReadByte()) {
    case ValueTag::Int8:
        return static_cast<int32_t>(ReadLittleEndian(1));
    case ValueTag::Int16:
        return static_cast<int32_t>(ReadLittleEndian(2));
    case ValueTag::Int32:
        return static_cast<int32_t>(ReadLittleEndian(4));
    default:
        // Rewinds to the tag so the caller may try another read at the same place.
        FPos = start;
        throw EMalformedValue("integer expected, found tag " + std::to_string(tag));
    }
}

Extended TValueReader::ReadReal() {
    const size_t start = FPos;
    const uint8_t tag = ReadByte();
    if (tag == ValueTag::Real) return DecodeExtended80(Take(10));
    // Integer tags are accepted as reals. The position goes back to the tag so that ReadInteger
    // reads it again.
    if (tag == ValueTag::Int8 || tag == ValueTag::Int16 || tag == ValueTag::Int32) {
        FPos = start;
        return ReadInteger();
    }
    FPos = start;
    throw EMalformedValue("real expected, found tag " + std::to_string(tag));
}

bool TValueReader::ReadBoolean() {
    // Consumes one byte and gives true only for tag 9; any other byte reads as false.
    return ReadByte() == ValueTag::True;
}

std::string TValueReader::ReadString() {
    const size_t start = FPos;
    const uint8_t tag = ReadByte();
    switch (tag) {
    case ValueTag::ShortString:
    case ValueTag::LongString: {
        const size_t n =
            tag == ValueTag::ShortString ? ReadByte() : static_cast<uint32_t>(ReadLittleEndian(4));
        const char* p = reinterpret_cast<const char*>(Take(n));
        std::string_view s(p, n);
        // Eight-bit text that is not valid UTF-8 is taken as Windows-1252. A lone E9, for example,
        // becomes C3 A9.
        return IsValidUtf8(s) ? std::string(s) : Windows1252ToUtf8(s);
    }
    case ValueTag::Utf8String: {
        const size_t n = static_cast<uint32_t>(ReadLittleEndian(4));
        const char* p = reinterpret_cast<const char*>(Take(n));
        std::string_view s(p, n);
        if (!IsValidUtf8(s)) throw EMalformedValue("string of invalid UTF-8");
        return std::string(s);
    }
    case ValueTag::WideString: {
        const size_t units = static_cast<uint32_t>(ReadLittleEndian(4));
        // Compares against half of what remains, so units * 2 is formed only for a count that fits
        // the stream.
        if (units > (FBytes.size() - FPos) / 2) {
            FPos = FBytes.size();
            throw EStreamEnd("unexpected end of the stream");
        }
        const uint8_t* p = Take(units * 2);
        std::string out;
        for (size_t i = 0; i < units; ++i) {
            uint32_t u = p[2 * i] | (p[2 * i + 1] << 8);
            // A high surrogate followed by a low one forms one code point. D83D then DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
                const uint32_t lo = p[2 * i + 2] | (p[2 * i + 3] << 8);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
            if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD; // a lone surrogate
            AppendUtf8(out, u);
        }
        return out;
    }
    default:
        FPos = start;
        throw EMalformedValue("string expected, found tag " + std::to_string(tag));
    }
}
