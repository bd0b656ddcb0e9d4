// The object browser on a table of 1 500 000 records, as a user meets it: each step ends with the
// grid painted (offscreen), so the rows it shows have been fetched through the model.
#include "AsterForm.h"
#include "BenchWindows.h"
#include "CatalogueTable.h"
#include "SSClasses.h"
#include "SearchDlg.h"
#include "TableGridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {

TBenchDialogs Dialogs;

TAsterForm& Browser() {
    static TAsterForm* form = [] {
        auto* f = new TAsterForm(Dialogs);
        f->resize(760, 700); // about 35 rows
        f->show();
        f->OpenTable(bench::CatalogueTable(), bench::TableName);
        return f;
    }();
    return *form;
}

void Paint(TAsterForm& F) {
    F.DBGrid->viewport()->repaint();
}

void BM_OpenTable(benchmark::State& State) {
    TAsterForm& f = Browser();
    for (auto _ : State) {
        f.OpenTable(bench::Location(), bench::TableName);
        Paint(f);
    }
}

// A title click from the middle of the primary order: the same record, found in the new order.
void BM_TitleClick(benchmark::State& State) {
    TAsterForm& f = Browser();
    const int column = static_cast<int>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        f.DBGridTitleClick(0);
        f.GotoRow(bench::Rows / 2);
        Paint(f);
        State.ResumeTiming();
        f.DBGridTitleClick(column);
        Paint(f);
    }
}

void BM_JumpToLast(benchmark::State& State) {
    TAsterForm& f = Browser();
    f.DBGridTitleClick(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        f.NavFirst->click();
        Paint(f);
        State.ResumeTiming();
        f.NavLast->click();
        Paint(f);
    }
}

void BM_SearchName(benchmark::State& State) {
    TAsterForm& f = Browser();
    const char* names[] = {"(1) N", "(750000", "2005 K", "2024 X"};
    int i = 0;
    for (auto _ : State) {
        Dialogs.SearchName = names[i++ % 4];
        f.BSearchClick();
        Paint(f);
    }
}

// Page Down in the grid, from the middle of an index.
void BM_ScrollPage(benchmark::State& State) {
    TAsterForm& f = Browser();
    f.DBGridTitleClick(static_cast<int>(State.range(0)));
    f.GotoRow(bench::Rows / 2);
    f.DBGrid->setFocus();
    for (auto _ : State) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(f.DBGrid, &down);
        Paint(f);
    }
}

// Shift-selecting a million rows (kept as one range), with the grid painted.
void BM_SelectMillionRows(benchmark::State& State) {
    TAsterForm& f = Browser();
    f.DBGridTitleClick(static_cast<int>(State.range(0)));
    f.GotoRow(1000099);
    Paint(f);
    for (auto _ : State) {
        f.Model->SelectRange(100, 1000099, false);
        Paint(f);
        benchmark::DoNotOptimize(f.SelectedCount());
    }
    f.Model->ClearSelection();
}

// A title click while a million rows are selected: the range becomes keys.
void BM_TitleClickWithMillionSelected(benchmark::State& State) {
    TAsterForm& f = Browser();
    for (auto _ : State) {
        State.PauseTiming();
        f.DBGridTitleClick(2);
        f.Model->SelectRange(100, 1000099, false);
        State.ResumeTiming();
        f.DBGridTitleClick(1);
        Paint(f);
    }
    f.Model->ClearSelection();
}

// The selected records read as bodies, as adding them to the scene reads them (per body).
void BM_SelectedRowsToBodies(benchmark::State& State) {
    TAsterForm& f = Browser();
    f.DBGridTitleClick(2);
    f.Model->SelectRange(5000, 5000 + State.range(0) - 1, false);
    for (auto _ : State) {
        const TChosenBodies chosen = f.SelectedObjects();
        for (int i = 0; i < chosen.Count; ++i)
            benchmark::DoNotOptimize(chosen.Make(i));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
    f.Model->ClearSelection();
}

BENCHMARK(BM_SelectMillionRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleClickWithMillionSelected)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SelectedRowsToBodies)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleClick)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLast)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
