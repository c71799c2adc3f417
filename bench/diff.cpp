// The two-pane comparison: the line difference alone and the whole command on the real window.
#include "Editor/TabManager.h"
#include "Shell/MainForm.h"
#include "Tools/DiffEngine.h"
#include "common/Generators.h"
#include "common/HeapPeak.h"
#include "common/QtBenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>


namespace {

// Splits on each newline, so text that ends in a newline gives an empty last entry.
QStringList ModuleLines(int lines, std::uint32_t seed) {
    return QString::fromStdString(BenchGen::VerilogModule(lines, seed)).split(QLatin1Char('\n'));
}

// The same text with `changes` lines edited at scattered places.
QStringList Edited(QStringList lines, int changes) {
    // The fixed seed picks the same lines in each run, which keeps the runs comparable.
    std::mt19937 rng(11);
    // Each change gets its own block of `stride` lines, so no line is edited twice. With 100 000
    // lines and 1000 changes the stride is 100, and k = 3 picks a line from 300 to 399. `changes`
    // must lie between 1 and the number of lines: zero would divide by zero, and more would give a
    // stride of 0 and an empty range to draw from.
    const int stride = static_cast<int>(lines.size()) / changes;
    for (int k = 0; k < changes; ++k) {
        const int at = k * stride + std::uniform_int_distribution<int>(0, stride - 1)(rng);
        lines[at] = lines[at] + QStringLiteral(" // changed ") + QString::number(k);
    }
    return lines;
}

const QStringList& Left100k() {
    static const QStringList l = ModuleLines(100000, 42);
    return l;
}
const QStringList& Right100k() {
    // Built from the left list by edits within lines, so both sides have the same number of lines.
    static const QStringList r = Edited(Left100k(), 1000);
    return r;
}

void ReportCounts(benchmark::State& state, const std::vector<DiffEngine::DiffLine>& steps) {
    const DiffEngine::Counts c = DiffEngine::CountSteps(steps);
    state.counters["changed"] = c.Changed;
    state.counters["inserted"] = c.Inserted;
    state.counters["deleted"] = c.Deleted;
}

}  // namespace

static void BM_ComputeDiff_100kLines_1000Changes(benchmark::State& state) {
    // Both lists are generated here on first use, before the loop, so their cost is not timed.
    const QStringList& l = Left100k();
    const QStringList& r = Right100k();
    std::vector<DiffEngine::DiffLine> steps;
    for (auto _ : state) {
        steps = DiffEngine::ComputeDiff(l, r);
        benchmark::DoNotOptimize(steps.data());
    }
    ReportCounts(state, steps);
}
BENCHMARK(BM_ComputeDiff_100kLines_1000Changes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Two unrelated modules: the longest search; the peak is what the difference itself holds.
static void BM_ComputeDiff_Unrelated_20kLines(benchmark::State& state) {
    const QStringList l = ModuleLines(20000, 1);
    const QStringList r = ModuleLines(20000, 2);
    std::vector<DiffEngine::DiffLine> steps;
    long long peak = 0;
    for (auto _ : state) {
        // The former result is given up before the heap mark is set, so it is not held while the
        // next one is built; `clear` alone would keep the capacity.
        steps.clear();
        steps.shrink_to_fit();
        HeapPeak::Reset();
        steps = DiffEngine::ComputeDiff(l, r);
        peak = std::max(peak, HeapPeak::Since());
    }
    ReportCounts(state, steps);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ComputeDiff_Unrelated_20kLines)->Unit(benchmark::kMillisecond)->Iterations(2);

// F10 on the real offscreen window: both texts aligned and put into the editors, rows marked.
static void BM_DiffCompare_100kLines_Window(benchmark::State& state) {
    auto w = std::make_unique<MainForm>();
    w->resize(1400, 800);
    w->show();
    QCoreApplication::processEvents();
    // The call toggles, so it is made only while the right panel is closed.
    if (!w->RightPanelOpen()) w->ToggleRightPanel();
    w->LeftTabs()->AddTab(QStringLiteral("a.v"), Left100k().join(QLatin1Char('\n')), QString(), false);
    w->RightTabs()->AddTab(QStringLiteral("b.v"), Right100k().join(QLatin1Char('\n')), QString(), false);
    // Handles what the two added tabs have posted, which would otherwise fall into the first timed
    // round.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w->DiffCompare();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!w->CompareMode()) {
            // `SkipWithError` only marks the run as failed; the `break` leaves the loop.
            state.SkipWithError("the comparison found no difference");
            break;
        }
        // This second call runs with the timer stopped, so only the first call of each round and
        // its events are measured.
        w->DiffCompare();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiffCompare_100kLines_Window)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
