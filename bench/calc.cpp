// The calculator's worst cases that one keystroke can ask for.
#include "Calc/EvalError.h"
#include "Calc/MathExprParser.h"
#include "Calc/RadixConverter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times the expression evaluator and the radix writers on very large numbers. The first benchmark
// measures evaluation together with decimal conversion, the digit benchmarks prepare their operand
// before the loop and measure only the writer, and the real-valued ones accept either a number or
// an EvalError as the end of a round. Results go through DoNotOptimize, since the compiler could
// otherwise drop work whose outcome is unused.
void BM_EvaluateWidestValueWithDecimalText(benchmark::State& state) {
    for (auto _ : state) {
        const RadixValue r = MathExprParser::Evaluate(QStringLiteral("2**65535 - 1"));
        std::string text = r.Value.get_str(10);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EvaluateWidestValueWithDecimalText)->Unit(benchmark::kMillisecond);

template <QString (*Write)(const mpz_class&, int)>
void BM_DigitsAtWidestWidth(benchmark::State& state) {
    // 2**65535 - 1 is 65535 one bits, so its negation still fits 65536-bit two's complement, whose
    // lowest value is -2**65535.
    const mpz_class value = -MathExprParser::Evaluate(QStringLiteral("2**65535 - 1")).Value;
    for (auto _ : state) {
        QString text = Write(value, 65536);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DigitsAtWidestWidth<RadixConverter::ToBin>)->Name("BM_ToBin65536")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitsAtWidestWidth<RadixConverter::ToHex>)->Name("BM_ToHex65536")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitsAtWidestWidth<RadixConverter::ToOct>)->Name("BM_ToOct65536")->Unit(benchmark::kMillisecond);

// Both overflow to ∞, which the expression cannot take back: the time until the answer is what counts.
void BM_EvaluateRealHugeCombinatorics(benchmark::State& state, const char* expr) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(MathExprParser::EvaluateReal(QString::fromLatin1(expr)));
        } catch (const EvalError& e) {
            // Catching here keeps a failed evaluation a normal timed round, where an escaping
            // exception would end the whole run.
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK_CAPTURE(BM_EvaluateRealHugeCombinatorics, comb, "comb(2147483647, 1073741823)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateRealHugeCombinatorics, perm, "perm(2147483647, 2147483647)")
    ->Unit(benchmark::kMillisecond);

void BM_FactorialRawLargest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MathExprParser::FactorialRaw(2147483647));
}
BENCHMARK(BM_FactorialRawLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
