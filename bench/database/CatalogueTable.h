#pragma once
// A table of 1 500 000 records shaped like MPCORB (unique names, long runs of equal CLASS, ISNEA and
// ISPHA), built once (a few seconds) and kept in the build folder for every later run.
#include "MinorBodyTable.h"
#include "TableStore.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace bench {

inline constexpr int64_t Rows = 1500000;
inline const char* const TableName = "mpc1500k";

inline std::string Location() {
    return std::string(SOLVISTA_BENCH_DATA);
}

// Builds the table unless it is there with all its records; returns its location.
inline std::string CatalogueTable() {
    std::filesystem::create_directories(Location());
    TTable t;
    t.SetLocation(Location());
    t.SetTableName(TableName);
    if (t.Exists()) {
        t.Open();
        if (t.RecordCount() == Rows) return Location();
        t.Close();
    }
    std::fprintf(stderr, "Building the %lld-record table in %s ...\n", static_cast<long long>(Rows),
                 Location().c_str());
    t.CreateReplacement(MinorBodyFields(), MinorBodyIndexes());
    t.BeginBulkAppend(true);
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* classes[] = {"Aten",           "Apollo",  "Amor",    "Hilda",
                             "Jupiter Trojan", "Centaur", "Plutino", "Cubewano"};
    for (int64_t no = 1; no <= Rows; ++no) {
        const double a = 1.0 + 4.0 * unit(rng);
        const double u = unit(rng);
        t.Append();
        t.SetField("NO", no);
        // Numbered bodies carry a name, the rest a provisional designation.
        const std::string name = no <= 600000
                                     ? "(" + std::to_string(no) + ") N" + std::to_string(rng() % 1000000)
                                     : std::to_string(1990 + rng() % 35) + " " + char('A' + rng() % 24) +
                                           char('A' + rng() % 25) + std::to_string(rng() % 400);
        t.SetField("NAME", name);
        t.SetField("M", 360 * unit(rng));
        t.SetField("NW", 360 * unit(rng));
        t.SetField("OHM", 360 * unit(rng));
        t.SetField("I", 40 * unit(rng));
        t.SetField("E", 0.4 * unit(rng));
        t.SetField("A", a);
        t.SetField("DATE", 2460600.5);
        t.SetField("CLASS", u < 0.9 ? std::string("none") : std::string(classes[rng() % 8]));
        t.SetField("ISNEA", u < 0.02 ? std::string("X") : std::string());
        t.SetField("ISPHA", u < 0.002 ? std::string("X") : std::string());
        t.SetField("Reference", std::string("MPO123456"));
        t.SetField("Computer", std::string("MPCLINUX"));
        t.Post();
    }
    t.EndBulkAppend();
    t.CommitReplacement();
    t.Close();
    return Location();
}

} // namespace bench
