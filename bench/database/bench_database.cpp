// The table store at catalogue size: every index of a 1 500 000-record table walked one record at a
// time in both directions, read in batches, and the browser's jumps (count, position, last record,
// search by name).
#include "CatalogueTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

using bench::Location;
using bench::Rows;
using bench::TableName;

TTable& Table() {
    static TTable* t = [] {
        bench::CatalogueTable();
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
        benchmark::RegisterBenchmark(("BM_SwitchIndexAndPlace/" + name).c_str(), BM_SwitchIndexAndPlace,
                                     index)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GotoMiddle/" + name).c_str(), BM_GotoPosition, index, Rows / 2,
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GotoLast/" + name).c_str(), BM_GotoPosition, index, 0, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_OpenAndFirstScreen", BM_OpenAndFirstScreen)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SearchName", BM_SearchName)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
