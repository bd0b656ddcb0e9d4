#pragma once
// The "general number format": the shortest decimal form with up to 15 significant digits,
// trailing zeros dropped, scientific notation only for very large or very small values.

#include "Mathematics.h"

#include <optional>
#include <string>
#include <string_view>

// Decimal separator of the user's locale (LC_NUMERIC as set by the program at start).
char LocaleDecimalSeparator();

std::string FormatGeneral(Extended Value, char DecimalSeparator = '.', int Digits = 15);

// Whole-text conversions; no blanks allowed. StrToInt takes an optional sign and decimal digits
// and fails on values outside the 32-bit range.
std::optional<int32_t> TryStrToInt(std::string_view Text);
// Optional sign, digits with the given separator, optional exponent.
std::optional<Extended> TryStrToFloat(std::string_view Text, char DecimalSeparator = '.');
