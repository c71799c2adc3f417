// Typing inside a net name of a gate-level netlist in the real window, the caret word's tracking
// (the in-editor marks and the tracking of the saved file) run to its end: the program's CPU time
// (all threads) per typed character.
#include "common/Generators.h"
#include "common/Netlist.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {
using BenchNetlist::NetlistFile;

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;

// Ten keys 300 ms apart, the caret resting in between so that each word is tracked; the
// tracking after the last key is waited for.
void BM_TypeInsideNetName(benchmark::State& state) {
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
    const int name = static_cast<int>(ed->GetTextRange(from, 300).toUtf8().indexOf("(n_"));
    if (name < 0) {
        state.SkipWithError("no net on the middle line");
        return;
    }
    const QString typed = QStringLiteral("7q3w9e1r5t");
    for (auto _ : state) {
        state.PauseTiming();
        ed->DF(SB::SCI_UNDO);
        // Inside the name, behind "n_".
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(from + name + 3));
        Settle(200);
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
        state.counters["cpu_ms_per_char"] = (CpuMs() - before) / typed.size();
    }
    w.reset();
    Settle(0);
}
BENCHMARK(BM_TypeInsideNetName)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
