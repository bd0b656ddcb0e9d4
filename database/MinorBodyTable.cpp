#include "MinorBodyTable.h"

std::vector<TFieldDef> MinorBodyFields(bool WithReferenceAndComputer) {
    std::vector<TFieldDef> fields = {
        {"NO", TFieldType::Integer, 0},    {"NAME", TFieldType::String, 32}, {"M", TFieldType::Float, 0},
        {"NW", TFieldType::Float, 0},      {"OHM", TFieldType::Float, 0},    {"I", TFieldType::Float, 0},
        {"E", TFieldType::Float, 0},       {"A", TFieldType::Float, 0},      {"DATE", TFieldType::Float, 0},
        {"CLASS", TFieldType::String, 20}, {"ISNEA", TFieldType::String, 1}, {"ISPHA", TFieldType::String, 1},
    };
    if (WithReferenceAndComputer) {
        fields.push_back({"Reference", TFieldType::String, 16});
        fields.push_back({"Computer", TFieldType::String, 16});
    }
    return fields;
}

std::vector<TIndexDef> MinorBodyIndexes() {
    return {
        {"", {"NO"}},
        {"IDXNAME", {"NAME", "A"}},
        {"IDXA", {"A", "NAME"}},
        {"IDXE", {"E", "NAME"}},
        {"IDXINCL", {"I", "NAME"}},
        {"IDXCL", {"CLASS", "NO"}},
        {"IDXNEA", {"ISNEA", "NO"}},
        {"IDXPHA", {"ISPHA", "NO"}},
    };
}
