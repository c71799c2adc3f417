// Completion candidates and replace-all on a 100 000-line Verilog file; completion lists in a
// 1 000 000-line netlist.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/CompletionWords.h"
#include "Editor/FindReplaceForm.h"
#include "Editor/Sci.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

const QString& Large() {
    static const QString t = QString::fromStdString(BenchGen::VerilogModule(100000));
    return t;
}

// The list for «al»: the editor's text is read and scanned on every typed character.
void BM_CompletionCandidatesAl(benchmark::State& state) {
    Sci ed;
    ed.SetText(Large());
    for (auto _ : state) benchmark::DoNotOptimize(CompletionWords::Candidates(ed.Text(), QStringLiteral("al"), false));
}
BENCHMARK(BM_CompletionCandidatesAl)->Unit(benchmark::kMillisecond);

const QString& Netlist1M() {
    static const QString t = QString::fromStdString(BenchGen::Netlist(1000000));
    return t;
}

// A 1 000 000-line netlist with the component's gap in the middle, where typing leaves it.
void LoadNetlist(Sci& ed) {
    ed.SetText(Netlist1M());
    const int mid = ed.PositionFromLine(ed.LinesCount() / 2);
    ed.InsertText(mid, QStringLiteral("a"));
    ed.DF(QsciScintillaBase::SCI_DELETERANGE, uintptr_t(mid), 1);
}

// The first list of an editor: «as» typed in a netlist just opened.
void BM_CompletionFirstListNetlist1M(benchmark::State& state) {
    Sci ed;
    LoadNetlist(ed);
    for (auto _ : state) {
        state.PauseTiming();
        delete CompletionIndex::For(&ed);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CompletionWords::Candidates(&ed, QStringLiteral("as"), false));
    }
}
BENCHMARK(BM_CompletionFirstListNetlist1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list for the next letters of the word: the kept list answers, whatever the document's size.
void BM_CompletionNextLettersNetlist1M(benchmark::State& state) {
    Sci ed;
    LoadNetlist(ed);
    CompletionWords::Candidates(&ed, QStringLiteral("as"), false);
    const QStringList typed = {QStringLiteral("ass"), QStringLiteral("assi"), QStringLiteral("assig")};
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CompletionWords::Candidates(&ed, typed[k++ % typed.size()], false));
}
BENCHMARK(BM_CompletionNextLettersNetlist1M)->Unit(benchmark::kMicrosecond);

// A word occurring 100 000 times, one line each.
void BM_ReplaceAll100k(benchmark::State& state) {
    QString text;
    text.reserve(100000 * 16);
    for (int i = 0; i < state.range(0); ++i) text += QStringLiteral("assign q = dat;\n");
    Sci ed;
    ed.resize(800, 600);
    ed.show();
    QCoreApplication::processEvents();
    FindReplaceForm form(&ed, {}, nullptr);
    form.FindBox()->setText(QStringLiteral("dat"));
    form.ReplaceBox()->setText(QStringLiteral("din"));
    for (auto _ : state) {
        state.PauseTiming();
        ed.SetText(text);
        ed.EmptyUndoBuffer();
        state.ResumeTiming();
        form.ReplaceAll();
    }
}
BENCHMARK(BM_ReplaceAll100k)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
