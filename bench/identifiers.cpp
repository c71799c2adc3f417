// The identifier filter of a saved file built from a generated netlist of 1 000 000 lines
// (about 113 MB), from the file's bytes as the open reads them and from the decoded text; the
// share of netlist-like names absent from it that the filter takes for ones that may be there.
#include "common/Generators.h"
#include "Text/AsciiIdentifiers.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::string& Text() {
    static const std::string text = BenchGen::Netlist(1000000);
    return text;
}

// Names shaped like the netlist's own, none of them in it.
const std::vector<QString>& AbsentNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> v;
        for (int k = 0; k < 100000; ++k) {
            v.push_back(QStringLiteral("n_%1").arg(2000000 + k));
            v.push_back(QStringLiteral("u_lut4_%1").arg(2000000 + k));
            v.push_back(QStringLiteral("w%1").arg(k));
        }
        return v;
    }();
    return names;
}

void BM_IdentifiersFromBytes(benchmark::State& state) {
    const std::string& text = Text();
    int taken = 0;
    for (auto _ : state) {
        const AsciiIdentifiers ids{QByteArrayView(text.data(), qsizetype(text.size()))};
        state.PauseTiming();
        taken = 0;
        for (const QString& name : AbsentNames()) taken += !ids.Lacks(name);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
    state.counters["may_be_there_%"] = 100.0 * taken / double(AbsentNames().size());
}
BENCHMARK(BM_IdentifiersFromBytes)->Unit(benchmark::kMillisecond);

void BM_IdentifiersFromText(benchmark::State& state) {
    static const QString text = QString::fromUtf8(Text().data(), qsizetype(Text().size()));
    for (auto _ : state) {
        const AsciiIdentifiers ids{QStringView(text)};
        benchmark::DoNotOptimize(ids.Lacks(u"n_absent"));
    }
    state.SetBytesProcessed(state.iterations() * qint64(text.size()) * 2);
}
BENCHMARK(BM_IdentifiersFromText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
