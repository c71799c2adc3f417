// Start-up: constructing the main window and its first show, offscreen.
#include "common/QtBenchMain.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_MainWindowConstructAndFirstShow(benchmark::State& state) {
    for (auto _ : state) {
        MainForm w;
        w.show();
        QElapsedTimer waited;
        waited.start();
        while (!w.FirstShowDone() && waited.elapsed() < 10000) QCoreApplication::processEvents();
        if (!w.FirstShowDone()) {
            state.SkipWithError("first show did not finish");
            break;
        }
        state.PauseTiming();
        w.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// The first window of the process also pays for fonts, styles and the platform: measured once,
// registered first so it runs first.
BENCHMARK(BM_MainWindowConstructAndFirstShow)->Name("BM_FirstWindowOfProcess")->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowConstructAndFirstShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
