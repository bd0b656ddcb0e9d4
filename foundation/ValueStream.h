#pragma once
// The typed-value stream of scene files: every value is one tag byte and its little-endian
// payload. Integers take the smallest tag that holds them, reals are 80-bit extended numbers
// written byte by byte (so the format is the same on every platform), strings are 7-bit ASCII
// (tags 6, 12) or UTF-8 (tag 20); UTF-16 strings (tag 18) are read too.
//
// Program text is UTF-8. Tag 6/12 strings that are not valid UTF-8 come from the earlier Windows
// program's 8-bit text and are read as Windows-1252.

#include "Mathematics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A value with an unexpected tag, or one that claims more bytes than the stream holds.
class EMalformedValue : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The stream ended inside a value.
class EStreamEnd : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace ValueTag {
constexpr uint8_t Int8 = 2, Int16 = 3, Int32 = 4, Real = 5, ShortString = 6, False = 8, True = 9,
                  LongString = 12, WideString = 18, Utf8String = 20;
}

// 80-bit extended layout: 64-bit significand with explicit integer bit, then 15-bit exponent
// (bias 16383) and the sign, little-endian.
void EncodeExtended80(Extended Value, uint8_t Out[10]);
Extended DecodeExtended80(const uint8_t In[10]);

std::string Windows1252ToUtf8(std::string_view Text);
bool IsValidUtf8(std::string_view Text);

class TValueWriter {
  public:
    void WriteInteger(int32_t Value);
    void WriteReal(Extended Value);
    void WriteBoolean(bool Value);
    void WriteString(std::string_view Utf8);

    const std::vector<uint8_t>& Bytes() const { return FBytes; }

  private:
    std::vector<uint8_t> FBytes;
};

class TValueReader {
  public:
    explicit TValueReader(std::span<const uint8_t> Bytes) : FBytes(Bytes) {}

    int32_t ReadInteger();
    Extended ReadReal();
    bool ReadBoolean();
    std::string ReadString();

    size_t Position() const { return FPos; }
    void Seek(size_t Pos) { FPos = Pos < FBytes.size() ? Pos : FBytes.size(); }
    bool AtEnd() const { return FPos >= FBytes.size(); }

  private:
    uint8_t ReadByte();
    const uint8_t* Take(size_t Count);
    int64_t ReadLittleEndian(int Bytes);

    std::span<const uint8_t> FBytes;
    size_t FPos = 0;
};
