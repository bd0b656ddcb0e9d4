/*
 * Turns a field value into text or a real number, and wraps a name in double quotes so SQL reads
 * it as one identifier.
 */
#include "TableTypes.h"

#include <cstdio>
#include <cstdlib>

std::string SqlName(std::string_view Id) {
    std::string out = "\"";
    for (char c : Id) {
        // Each inner quote is written twice, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string ValueAsString(const TFieldValue& Value) {
    if (const auto* s = std::get_if<std::string>(&Value)) return *s;
    if (const auto* i = std::get_if<int64_t>(&Value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&Value)) {
        char buf[32];
        // For example, 1e20 prints as 1e+20.
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    // Only null reaches here, giving an empty string.
    return {};
}

double ValueAsFloat(const TFieldValue& Value) {
    if (const auto* d = std::get_if<double>(&Value)) return *d;
    if (const auto* i = std::get_if<int64_t>(&Value)) return static_cast<double>(*i);
    // Text with a numeric prefix keeps only that prefix, so "12x" gives 12.
    if (const auto* s = std::get_if<std::string>(&Value)) return std::atof(s->c_str());
    return 0;
}
