// The Math Calc report of a whole document (most lines fail to evaluate) and its colouring.
#include "Calc/MathCalc.h"
#include "Calc/RadixConverter.h"
#include "Editor/Sci.h"
#include "common/Generators.h"
#include "common/QtBenchMain.h"

#include <benchmark/benchmark.h>

namespace {

// Measures the calculator on a generated Verilog module and on one long sum, and the colouring of
// the module's report in an editor. The module text is built on the first call and then shared by
// reference, so whichever benchmark asks first pays for it, outside its timed loop. Each benchmark
// is fixed at one iteration.
const QString& ModuleText() {
    static const QString text = QString::fromStdString(BenchGen::VerilogModule(100000));
    return text;
}

void BM_MathCalcOfVerilogModule(benchmark::State& state) {
    const QString& text = ModuleText();
    for (auto _ : state) {
        QString report = MathCalc::Calculate(text, 120);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_MathCalcOfVerilogModule)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ApplyColorsOnTheReport(benchmark::State& state) {
    const QString report = MathCalc::Calculate(ModuleText(), 120);
    Sci editor;
    editor.EnsureHandle();
    for (auto _ : state) {
        // Loading the report into the editor is kept out of the measured time.
        state.PauseTiming();
        editor.SetText(report);
        state.ResumeTiming();
        RadixConverter::ApplyColors(&editor);
    }
}
BENCHMARK(BM_ApplyColorsOnTheReport)->Unit(benchmark::kMillisecond)->Iterations(1);

// One Ctrl+Enter on a selected sum of 6000 terms (about 12000 characters).
void BM_MathCalcOfLongSum(benchmark::State& state) {
    QString sum;
    // Only the first term lacks a plus: 6000 digits and 5999 signs make 11999 characters.
    for (int i = 0; i < 6000; ++i) sum += (i == 0 ? QString() : QStringLiteral("+")) + QString::number(i % 10);
    for (auto _ : state) {
        QString report = MathCalc::Calculate(sum, 120);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_MathCalcOfLongSum)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
