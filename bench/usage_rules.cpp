// The signal usage scan and the usage rules over a generated 100 000-line module and over a file
// of 200 modules of 500 lines, as one lint runs them (goal: under 300 ms on one core).
#include "common/Generators.h"
#include "Tools/LintRuleEngine.h"
#include "Tools/SignalUsageCounter.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

const QString& Module() {
    static const QString t = QString::fromStdString(BenchGen::VerilogModule(100000));
    return t;
}

// One lint's scan and rules over `text`, each iteration from a fresh scanner.
void ScanAndCheck(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        SignalUsageCounter scanner;
        const LintRuleEngine rules;
        QList<LintResultItem> items;
        scanner.Analyze(text, [&](const ModuleUsage& m) { items << rules.CheckAll(m.Signals, &m.Assignments); });
        benchmark::DoNotOptimize(items);
    }
    state.counters["lines"] = 100000;
}

void BM_UsageScanAndRules(benchmark::State& state) { ScanAndCheck(state, Module()); }
BENCHMARK(BM_UsageScanAndRules)->Unit(benchmark::kMillisecond);

const QString& ManyModules() {
    static const QString t = [] {
        std::string all;
        for (int i = 0; i < 200; ++i) all += BenchGen::VerilogModule(500, 1000 + i);
        return QString::fromStdString(all);
    }();
    return t;
}

void BM_UsageScanAndRulesManyModules(benchmark::State& state) { ScanAndCheck(state, ManyModules()); }
BENCHMARK(BM_UsageScanAndRulesManyModules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
