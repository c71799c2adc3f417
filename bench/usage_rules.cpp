// The signal usage scan and the usage rules over a generated 100 000-line module, over a file of
// 200 modules of 500 lines and over a 100 000-line module whose flops are macro uses, as one lint
// runs them (goal: under 300 ms on one core).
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

// Every other line a use of a flop macro, which the scan reads with its body put in.
const QString& MacroFlops() {
    static const QString t = [] {
        QString all = QStringLiteral("`define FLOP(q, d) always @(posedge clk) q <= d;\n"
                                     "module m(input clk, input [7:0] d, output [7:0] y);\n  reg [7:0] r0;\n"
                                     "  `FLOP(r0, d)\n");
        for (int i = 1; i < 50000; ++i)
            all += QStringLiteral("  reg [7:0] r%1;\n  `FLOP(r%1, r%2)\n").arg(i).arg(i - 1);
        return all + QStringLiteral("  assign y = r49999;\nendmodule\n");
    }();
    return t;
}

void BM_UsageScanAndRulesMacroFlops(benchmark::State& state) { ScanAndCheck(state, MacroFlops()); }
BENCHMARK(BM_UsageScanAndRulesMacroFlops)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
