// A scene file of many chosen minor bodies opened by the window (File > Open's path: the file read
// into the window's component, the controls and one painting of the scene) against what
// solvista-render does with the same file (a new component, the file, one picture of the same
// size), side by side in one run.
#include "BenchWindows.h"
#include "PanelControls.h"
#include "SSystemsForm.h"
#include "SceneFile.h"
#include "SceneGraphic.h"
#include "SolarSystem.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

// Main-belt-like chosen bodies, orbits shown, on 1 January 2024.
QString SceneWith(int Count) {
    static std::map<int, QString> files;
    QString& path = files[Count];
    if (path.isEmpty()) {
        path = Dir().filePath(QString("chosen%1.orb").arg(Count));
        TSolarSystem s;
        s.SetDate(TCalendarDate{1, 1, 2024, 0, 0, 0, 0});
        std::mt19937_64 rng(77);
        std::uniform_real_distribution<double> a(0.8, 5.0), ecc(0, 0.4), incl(0, 30), angle(0, 360);
        for (int i = 0; i < Count; ++i) {
            TOrbitalElements e;
            e.Epoch = 2460400.5L, e.Incl = incl(rng), e.Node = angle(rng), e.Peri = angle(rng);
            e.A = a(rng), e.Ecc = ecc(rng), e.L = angle(rng);
            e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
            s.AsteroidsList().Add(std::make_unique<TAsteroid>("Body " + std::to_string(i), e, 0x008080));
        }
        if (!SaveScene(path.toStdString(), s, TSceneRecord{}).empty()) std::abort();
    }
    return path;
}

TBenchDialogs Dialogs;

TSolarSystemForm& Window() {
    static TSolarSystemForm* form = [] {
        TFormOptions options;
        options.ProgramDir = QCoreApplication::applicationDirPath();
        options.UserDir = Dir().filePath("user");
        options.Dialogs = &Dialogs;
        auto* f = new TSolarSystemForm(options);
        f->resize(900, 700);
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

void BM_WindowOpensScene(benchmark::State& State) {
    const QString path = SceneWith(int(State.range(0)));
    TSolarSystemForm& f = Window();
    for (auto _ : State) {
        f.LoadScene(path);
        QApplication::processEvents(); // the paint the loading asked for, as the event loop runs it
    }
    State.counters["size"] = f.PaintBox()->width();
}

void BM_RenderOpensScene(benchmark::State& State) {
    const QString path = SceneWith(int(State.range(0)));
    const int size = Window().PaintBox()->width();
    for (auto _ : State) {
        TSolarSystem s;
        TSceneRecord record;
        LoadScene(path.toStdString(), s, record);
        benchmark::DoNotOptimize(MakeSceneGraphic(s, size));
    }
    State.counters["size"] = size;
}

BENCHMARK(BM_WindowOpensScene)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_RenderOpensScene)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
