// VHDL and JSON styling of the whole document into an offscreen editor, as after every edit.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/JsonHighlighter.h"
#include "Editor/Sci.h"
#include "Editor/VhdlHighlighter.h"

#include <benchmark/benchmark.h>

namespace {

// Each pass styles a document that is all style 0, as when it was just opened.
void Run(benchmark::State& state, const std::string& text, void (*highlight)(Sci*)) {
    Sci sci;
    sci.resize(800, 600);
    sci.EnsureHandle();
    sci.SetText(QString::fromStdString(text));
    for (auto _ : state) {
        state.PauseTiming();
        sci.DF(Sci::SCI_STARTSTYLING, 0, 0xFF);
        sci.DF(Sci::SCI_SETSTYLING, uintptr_t(sci.TextLength()), 0);
        state.ResumeTiming();
        highlight(&sci);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Limit: 40 ms.
void BM_VhdlHighlight20000Lines(benchmark::State& state) {
    static const std::string text = BenchGen::VhdlFile(20000);
    Run(state, text, VhdlHighlighter::Highlight);
}
BENCHMARK(BM_VhdlHighlight20000Lines)->Unit(benchmark::kMillisecond);

// Limit: 400 ms.
void BM_JsonHighlight5MB(benchmark::State& state) {
    static const std::string text = BenchGen::JsonDocument(5u << 20);
    Run(state, text, JsonHighlighter::Highlight);
}
BENCHMARK(BM_JsonHighlight5MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
