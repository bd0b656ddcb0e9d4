#pragma once
// A minor-body element table of the shared layout, written row by row through the store, for the
// tests and benchmarks of Show all objects.
#include "MinorBodyTable.h"
#include "TableStore.h"

#include <string>
#include <vector>

struct TElementRow {
    int64_t No = 0;
    double M = 0, NW = 0, OHM = 0, I = 0, E = 0.1, A = 2.5, Date = 2451545.0;
};

inline void WriteElementTable(const std::string& Location, const std::string& Name,
                              const std::vector<TElementRow>& Rows) {
    TTable t;
    t.SetLocation(Location);
    t.SetTableName(Name);
    t.CreateTable(MinorBodyFields(), MinorBodyIndexes());
    t.Open(TOpenMode::Exclusive);
    t.BeginBulkAppend();
    for (const TElementRow& r : Rows) {
        t.Append();
        t.SetField("NO", r.No);
        t.SetField("NAME", "(" + std::to_string(r.No) + ")");
        t.SetField("M", r.M);
        t.SetField("NW", r.NW);
        t.SetField("OHM", r.OHM);
        t.SetField("I", r.I);
        t.SetField("E", r.E);
        t.SetField("A", r.A);
        t.SetField("DATE", r.Date);
        t.Post();
    }
    t.EndBulkAppend();
    t.Close();
}

// Count rows of main-belt orbits numbered 1..Count, spread over the belt from the number.
inline std::vector<TElementRow> BeltRows(int Count) {
    std::vector<TElementRow> rows(static_cast<size_t>(Count));
    for (int k = 0; k < Count; ++k) {
        TElementRow& r = rows[static_cast<size_t>(k)];
        r.No = k + 1;
        const double f = (k * 0.6180339887) - int(k * 0.6180339887);
        r.A = 2.1 + 1.2 * f;
        r.E = 0.3 * ((k * 0.41421356) - int(k * 0.41421356));
        r.I = 25 * ((k * 0.7320508) - int(k * 0.7320508));
        r.OHM = (k * 137.5) - 360 * int(k * 137.5 / 360);
        r.NW = (k * 97.3) - 360 * int(k * 97.3 / 360);
        r.M = (k * 211.1) - 360 * int(k * 211.1 / 360);
        r.Date = 2460000.5;
    }
    return rows;
}
