/*
 * Times the generation of a Verilog module of 25 000 requested lines and reports the throughput
 * from the bytes it really produced.
 */
#include "common/Generators.h"

#include <benchmark/benchmark.h>

static void BM_GenerateModule(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = BenchGen::VerilogModule(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(s);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(s.size()));
    }
}
BENCHMARK(BM_GenerateModule)->Arg(25000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
