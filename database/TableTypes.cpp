#include "TableTypes.h"

std::string SqlName(std::string_view Id) {
    std::string out = "\"";
    for (char c : Id) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}
