// The table store at catalogue size: every index of a 1 500 000-record table walked one record at a
// time in both directions, read in batches, and the browser's jumps (count, position, last record,
// search by name). The table imitates MPCORB: unique names, long runs of equal CLASS, ISNEA and
// ISPHA values. It is built once (about half a minute) and kept in the build folder.
#include "MinorBodyTable.h"
#include "TableStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int64_t Rows = 1500000;
const char* const TableName = "mpc1500k";

std::string Location() { return std::string(SOLVISTA_BENCH_DATA); }

void BuildTable() {
    TTable t;
    t.SetLocation(Location());
    t.SetTableName(TableName);
    if (t.Exists()) {
        t.Open();
        if (t.RecordCount() == Rows) return;
        t.Close();
    }
    std::fprintf(stderr, "Building the %lld-record table in %s ...\n", static_cast<long long>(Rows), Location().c_str());
    t.CreateTable(MinorBodyFields(), MinorBodyIndexes());
    t.Open(TOpenMode::Exclusive);
    t.BeginBulkAppend();
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* classes[] = {"Aten", "Apollo", "Amor", "Hilda", "Jupiter Trojan", "Centaur", "Plutino", "Cubewano"};
    for (int64_t no = 1; no <= Rows; ++no) {
        const double a = 1.0 + 4.0 * unit(rng);
        const double u = unit(rng);
        t.Append();
        t.SetField("NO", no);
        // Numbered bodies carry a name, the rest a provisional designation.
        const std::string name = no <= 600000 ? "(" + std::to_string(no) + ") N" + std::to_string(rng() % 1000000)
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
    t.Close();
}

TTable& Table() {
    static TTable* t = [] {
        fs::create_directories(Location());
        BuildTable();
        auto* table = new TTable;
        table->SetLocation(Location());
        table->SetTableName(TableName);
        table->Open();
        return table;
    }();
    return *t;
}

const char* const Indexes[] = {"", "IDXNAME", "IDXA", "IDXE", "IDXINCL", "IDXCL", "IDXNEA", "IDXPHA"};

// One Next (or Prior) per iteration, starting in the middle of the index and wrapping at its ends.
void BM_Step(benchmark::State& State, const char* Index, bool Forward) {
    TTable& t = Table();
    t.SetIndexName(Index);
    t.GotoPosition(Rows / 2);
    for (auto _ : State) {
        if (!(Forward ? t.Next() : t.Prior())) Forward ? t.First() : t.Last();
        benchmark::DoNotOptimize(t.Bookmark());
    }
    State.SetItemsProcessed(State.iterations());
}

// 10 000 records a batch, per record.
void BM_ReadRows(benchmark::State& State, const char* Index) {
    TTable& t = Table();
    t.SetIndexName(Index);
    t.GotoPosition(Rows / 3);
    for (auto _ : State) {
        auto rows = t.ReadRows(10000);
        if (t.Eof()) t.First();
        benchmark::DoNotOptimize(rows.data());
    }
    State.SetItemsProcessed(State.iterations() * 10000);
}

// What the browser does on opening a table: count it and read the first screen.
void BM_OpenAndFirstScreen(benchmark::State& State) {
    for (auto _ : State) {
        TTable t;
        t.SetLocation(Location());
        t.SetTableName(TableName);
        t.Open();
        benchmark::DoNotOptimize(t.RecordCount());
        benchmark::DoNotOptimize(t.ReadRows(100).size());
    }
}

// A title click: another index, the current record's number in it, the screen around it.
void BM_SwitchIndexAndPlace(benchmark::State& State, const char* Index) {
    TTable& t = Table();
    t.SetIndexName("");
    t.GotoPosition(Rows / 2);
    const int64_t mark = t.Bookmark();
    for (auto _ : State) {
        t.SetIndexName("");
        t.GotoBookmark(mark);
        t.SetIndexName(Index);
        const int64_t p = t.Position();
        t.GotoPosition(p > 50 ? p - 50 : 0, false);
        benchmark::DoNotOptimize(t.ReadRows(100).size());
    }
}

// The record at a number in the middle of the index (a scroll bar dragged there), and the last one.
void BM_GotoPosition(benchmark::State& State, const char* Index, int64_t Position, bool FromEnd) {
    TTable& t = Table();
    t.SetIndexName(Index);
    for (auto _ : State) {
        t.GotoPosition(Position, FromEnd);
        benchmark::DoNotOptimize(t.ReadRows(100, !FromEnd).size());
    }
}

// Search by name: the nearest key on IDXNAME and its number (where the grid scrolls to).
void BM_SearchName(benchmark::State& State) {
    TTable& t = Table();
    t.SetIndexName("IDXNAME");
    const char* names[] = {"(1) N", "(3000", "2005 K", "2024 X"};
    int i = 0;
    for (auto _ : State) {
        t.FindNearest({std::string(names[i++ % 4])});
        benchmark::DoNotOptimize(t.Position());
    }
}

// One page of a grid (40 rows) read on from where the last page ended.
void BM_ScrollPage(benchmark::State& State, const char* Index) {
    TTable& t = Table();
    t.SetIndexName(Index);
    t.GotoPosition(Rows / 2);
    for (auto _ : State) {
        benchmark::DoNotOptimize(t.ReadRows(40).size());
        if (t.Eof()) t.First();
    }
}

const bool Registered = [] {
    for (const char* index : Indexes) {
        const std::string name = *index ? index : "primary";
        benchmark::RegisterBenchmark(("BM_Next/" + name).c_str(), BM_Step, index, true);
        benchmark::RegisterBenchmark(("BM_Prior/" + name).c_str(), BM_Step, index, false);
    }
    for (const char* index : Indexes) {
        const std::string name = *index ? index : "primary";
        benchmark::RegisterBenchmark(("BM_ReadRows/" + name).c_str(), BM_ReadRows, index);
        benchmark::RegisterBenchmark(("BM_ScrollPage/" + name).c_str(), BM_ScrollPage, index);
        benchmark::RegisterBenchmark(("BM_SwitchIndexAndPlace/" + name).c_str(), BM_SwitchIndexAndPlace, index)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GotoMiddle/" + name).c_str(), BM_GotoPosition, index, Rows / 2, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GotoLast/" + name).c_str(), BM_GotoPosition, index, 0, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_OpenAndFirstScreen", BM_OpenAndFirstScreen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SearchName", BM_SearchName)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
