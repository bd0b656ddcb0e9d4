#pragma once
// What the table store and the bulk tree writer both speak: the store's error, a field's value and
// the quoting of names for SQL.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

class ETableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Null (std::monostate), integer, real or text.
using TFieldValue = std::variant<std::monostate, int64_t, double, std::string>;

// A value as text (numbers as SQLite prints them, %.15g for reals) and as a real (text read as a
// number, 0 where it is none; null is 0).
std::string ValueAsString(const TFieldValue& Value);
double ValueAsFloat(const TFieldValue& Value);

// A name for SQL: in double quotes, inner ones doubled.
std::string SqlName(std::string_view Name);
