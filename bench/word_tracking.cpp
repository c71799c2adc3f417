// Typing inside a net name of a gate-level netlist in the real window, the caret word's tracking
// (the in-editor marks and the tracking of the saved file) run to its end: the program's CPU time
// (all threads) per typed character. Then the caret word's search alone, after each key typed
// inside a name that a fifth of the lines hold.
#include "common/Generators.h"
#include "common/Netlist.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/CaretWordIndex.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace {
using BenchNetlist::NetlistFile;

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;

// Ten keys 300 ms apart at the start of a net name, as a user starts typing: the first key makes a
// new word, which is tracked through the saved file for the first time then; the caret rests in
// between so that each word is tracked, and the tracking after the last key is waited for. The
// first round is what a user meets after the open; the others find the saved file unchanged.
// Each round starts with the program idle.
// The same keys at the start of the first word of the middle line that holds `at`, which begins
// `skip` bytes after it.
void TypeAtWordStart(benchmark::State& state, const char* at, int skip) {
    const int lines = static_cast<int>(state.range(0));
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    Settle(100);
    w->OpenOrSwitchFile(NetlistFile(lines));
    Sci* ed = w->LeftEditor();
    Settle();
    ed->setFocus();
    const int line = ed->LinesCount() / 2;
    const int from = ed->PositionFromLine(line);
    const int found = static_cast<int>(ed->GetTextRange(from, 300).toUtf8().indexOf(at));
    if (found < 0) {
        state.SkipWithError("no such word on the middle line");
        return;
    }
    const int name = found + skip - 1;
    const QString typed = QStringLiteral("q7w3e9r1t5");
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        ed->DF(SB::SCI_UNDO);
        // At the start of the name: no word is tracked yet.
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(from + name + 1));
        // Until idle: what the undo started is not the typing's.
        BenchTyping::SettleUntilIdle();
        state.ResumeTiming();
        const double before = CpuMs();
        ed->DF(SB::SCI_BEGINUNDOACTION);
        for (QChar c : typed) {
            TypeChar(ed, c);
            QEventLoop pause;
            QTimer::singleShot(300, &pause, &QEventLoop::quit);
            pause.exec();
        }
        ed->DF(SB::SCI_ENDUNDOACTION);
        // A tracking that waited for the one before it starts when that one's end arrives.
        for (int step = 0; step < 3; ++step) Settle(0);
        const double perChar = (CpuMs() - before) / typed.size();
        state.counters["cpu_ms_per_char"] = perChar;
        if (std::exchange(first, false)) state.counters["first_cpu_ms_per_char"] = perChar;
    }
    w.reset();
    Settle(0);
}
void BM_TypeInsideNetName(benchmark::State& state) { TypeAtWordStart(state, "(n_", 1); }
BENCHMARK(BM_TypeInsideNetName)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Before a cell's name, which stands on every fifth line or so: the letters typed are the rare
// side of the caret.
void BM_TypeBeforeCellName(benchmark::State& state) { TypeAtWordStart(state, "  ", 2); }
BENCHMARK(BM_TypeBeforeCellName)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten keys typed inside the "clk" of a flip-flop's ".C(clk)" on the middle line, the search of
// the editor's caret word index after each: its part "lk" stands on every such line. Time per
// ten keys.
void BM_IndexTypeInsideCommonName(benchmark::State& state) {
    Sci ed;
    ed.SetTextBytes(QByteArray::fromStdString(BenchGen::Netlist(static_cast<int>(state.range(0)))));
    CaretWordIndex* index = CaretWordIndex::For(&ed);
    const QByteArray bytes = ed.TextBytes();
    const int name = static_cast<int>(bytes.indexOf("(clk)", bytes.size() / 2)) + 1;
    const auto find = [&](const QString& word, qsizetype caret) {
        const Sci::BytesInPlace in = ed.TextInPlace();
        return index->Find(DocBytes{in.before, in.after, in.gap, in.size}, word, true, 5000, caret);
    };
    find(QStringLiteral("clk"), 1);
    const QString typed = QStringLiteral("q7w3e9r1t5");
    size_t hits = 0;
    for (auto _ : state) {
        QString word = QStringLiteral("clk");
        for (int i = 0; i < typed.size(); ++i) {
            ed.InsertText(name + 1 + i, typed.mid(i, 1));
            word.insert(1 + i, typed[i]);
            hits += find(word, 2 + i).Hits.size();
        }
        state.PauseTiming();
        ed.DF(SB::SCI_DELETERANGE, static_cast<uintptr_t>(name + 1), typed.size());
        find(QStringLiteral("clk"), 1);
        state.ResumeTiming();
    }
    state.counters["hits_per_key"] = double(hits) / double(typed.size() * state.iterations());
}
BENCHMARK(BM_IndexTypeInsideCommonName)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
