// The header parser over a 100 000-line module: F6, F9 and F12 run it on the user-interface thread.
// F7's testbench over a 1 000 000-line one.
#include "common/Generators.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

const QString& BigModule() {
    static const QString text = QString::fromStdString(BenchGen::VerilogModule(100000));
    return text;
}

void BM_GetPortList(benchmark::State& state) {
    const QString& text = BigModule();
    for (auto _ : state) {
        const QList<VerilogParser::PortInfo> ports = VerilogParser::GetPortList(text);
        benchmark::DoNotOptimize(ports.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_GetPortList)->Unit(benchmark::kMillisecond);

void BM_GenHdlInst(benchmark::State& state) {
    const QString& text = BigModule();
    for (auto _ : state) {
        const QString inst = VerilogParser::GenHdlInst(text);
        benchmark::DoNotOptimize(inst.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_GenHdlInst)->Unit(benchmark::kMillisecond);

// The ports' width parameter defaults to a macro the text does not define: the testbench looks
// the parameter up again to declare it.
void BM_TbGenerate(benchmark::State& state) {
    static const QString text =
        QString::fromStdString(BenchGen::VerilogModule(1000000)).replace("WIDTH = 8", "WIDTH = `W");
    for (auto _ : state) {
        const QString tb = TbGenerator::Generate(text);
        benchmark::DoNotOptimize(tb.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TbGenerate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
