// A gate-level netlist of 2 000, 200 000 and 1 000 000 lines with a small always block in its
// middle, opened in the real window: the caret coming to rest on "module" (its partner is the
// last line) and on the block's "begin", and the first three letters of a new word typed with
// the completion list shown. CPU time of the process, all threads.
#include "common/Generators.h"
#include "common/Netlist.h"
#include "common/NetlistWindow.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/CompletionWords.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <string>

namespace {

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;

// The netlist with an always block of begin/end pairs after its middle line, written once per size.
const QString& BlockNetlistFile(int lines) {
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString& path = paths[lines];
    if (path.isEmpty()) {
        std::string text = BenchGen::Netlist(lines);
        std::size_t middle = 0;
        for (int n = 0; n < lines / 2; ++n) middle = text.find('\n', middle) + 1;
        text.insert(middle,
                    "  always @(posedge clk) begin\n    if (rst) begin\n      r <= 0;\n    end else begin\n"
                    "      r <= d; // end\n    end\n  end\n");
        path = dir.filePath(QStringLiteral("blocks_%1.v").arg(lines));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    }
    return path;
}

using BenchNetlist::Session;

Session Open(int lines) {
    Session s = BenchNetlist::OpenInWindow(BlockNetlistFile(lines));
    Settle(200);
    return s;
}

// The caret put inside the first `word` from two lines below, and left to rest there until the
// caret word's handling has run.
void RestOn(benchmark::State& state, const QByteArray& word) {
    Session s = Open(int(state.range(0)));
    const int at = int(s.ed->TextBytes().indexOf(word));
    if (at < 0) {
        state.SkipWithError("word not found");
        return;
    }
    const int away = s.ed->PositionFromLine(s.ed->LineFromPosition(at) + 2) + 3;
    double total = 0;
    for (auto _ : state) {
        s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(away));
        Settle(2 * MainForm::kTrackDelayMs + 50);
        const double t = CpuMs();
        s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(at + 2));
        Settle(2 * MainForm::kTrackDelayMs + 50);
        total += CpuMs() - t;
    }
    state.counters["cpu_ms_rest"] = total / double(state.iterations());
    state.counters["marked"] = s.ed->DF(SB::SCI_INDICATORVALUEAT, 3, at) != 0;
}

void BM_RestOnModule(benchmark::State& state) { RestOn(state, "module "); }
BENCHMARK(BM_RestOnModule)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestOnBegin(benchmark::State& state) { RestOn(state, "begin\n"); }
BENCHMARK(BM_RestOnBegin)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Three letters of a word whose beginning has not been asked for yet, typed on a new line of the
// middle; the list is shown from the second letter. Each round begins a word of other letters.
void BM_FirstLettersOfNewWord(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    const int middle = s.ed->PositionFromLine(s.ed->LinesCount() / 2);
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(middle));
    TypeChar(s.ed, u'\n');
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(middle));
    Settle(200);
    const QStringList words = {QStringLiteral("LUx"), QStringLiteral("FDx"), QStringLiteral("CAx"), QStringLiteral("MUx"),
                               QStringLiteral("INx")};
    double keys = 0;
    int typed = 0, shown = 0, round = 0;
    for (auto _ : state) {
        const QString& w = words[round++ % words.size()];
        for (QChar c : w) {
            const double t = CpuMs();
            TypeChar(s.ed, c);
            keys += CpuMs() - t;
            ++typed;
        }
        shown += s.ed->DF(SB::SCI_AUTOCACTIVE) != 0;
        state.PauseTiming();
        s.ed->DF(SB::SCI_AUTOCCANCEL);
        for (int k = 0; k < w.size(); ++k) s.ed->DF(SB::SCI_DELETEBACK);
        Settle(100);
        state.ResumeTiming();
    }
    state.counters["cpu_ms_key"] = keys / typed;
    state.counters["list_shown"] = double(shown) / double(state.iterations());
}
BENCHMARK(BM_FirstLettersOfNewWord)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
