/*
 * Turns numbers into text and back with a decimal separator the caller passes in, so neither
 * direction follows the process locale except through LocaleDecimalSeparator, which reads it.
 * FormatGeneral chooses fixed or E notation from the exponent of the rounded value. The two
 * parsers accept only a whole string in plain form, with no spaces.
 */
#include "NumberFormat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

char LocaleDecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    // The first character of the current C locale's decimal point, or '.' when the locale gives
    // none.
    return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

std::string FormatGeneral(Extended Value, char DecimalSeparator, int Digits) {
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    if (Value == 0) return "0";
    // Round to the wanted significant digits first; the exponent of the rounded value decides the form.
    char buf[64];
    // Digits must be at least 1; the format yields Digits significant digits, so 1234.5 with 15
    // gives 1.23450000000000e+03.
    std::snprintf(buf, sizeof buf, "%.*Le", Digits - 1, Value);
    std::string s = buf;
    const auto e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    // Trailing zeros are dropped, so that example keeps the digits 12345 with exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    // Fixed form for exponents from -5 up to Digits - 1: 1234.5 becomes 1234 and 5 around the
    // separator, and 0.00012 gets three padding zeros. Otherwise one digit stands before the
    // separator and an E exponent follows, as in 1.5E-7.
    if (exponent >= -5 && exponent < Digits) {
        if (exponent < 0) {
            out = "0";
            out += DecimalSeparator;
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                // Fewer digits than the integer part needs, as with 1200 (digits 12, exponent 3),
                // are padded with zeros.
                out = digits + std::string(intLen - digits.size(), '0');
            } else {
                out = digits.substr(0, intLen) + DecimalSeparator + digits.substr(intLen);
            }
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += DecimalSeparator + digits.substr(1);
        out += 'E';
        out += std::to_string(exponent);
    }
    return negative ? "-" + out : out;
}

std::optional<int32_t> TryStrToInt(std::string_view Text) {
    size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
    // An empty text or a lone sign is not a number.
    if (i == Text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The magnitude stops at 2147483648, the size of INT32_MIN, so the 64-bit value never
        // overflows; -2147483648 still parses while 2147483648 fails below.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<Extended> TryStrToFloat(std::string_view Text, char DecimalSeparator) {
    std::string s;
    size_t i = 0;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) s += Text[i++];
    size_t mantissaDigits = 0;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
        s += Text[i++], ++mantissaDigits;
    if (i < Text.size() && Text[i] == DecimalSeparator) {
        s += '.';
        ++i;
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
            s += Text[i++], ++mantissaDigits;
    }
    // Digits may stand on one side of the separator only, as in .5 or 5., but at least one is
    // needed.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) s += Text[i++];
        size_t expDigits = 0;
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
            s += Text[i++], ++expDigits;
        // An e needs at least one digit after its optional sign.
        if (expDigits == 0) return std::nullopt;
    }
    // Any character left over, spaces included, rejects the whole text.
    if (i != Text.size()) return std::nullopt;
    // strtold reads "." regardless of locale only in the C locale; use a locale-free path.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes only the calling thread's locale, so other threads keep theirs during the
    // parse.
    locale_t old = uselocale(c);
    Extended v = std::strtold(s.c_str(), nullptr);
    uselocale(old);
    freelocale(c);
    return v;
}
