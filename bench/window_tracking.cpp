// Caret tracking in the top file of a generated 1000-file project in the real window: the in-editor
// marks, the cross-file tracking and the design tree's marks.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/Sci.h"
#include "Hierarchy/HierarchyResult.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using SB = QsciScintillaBase;

// The project's directory is declared before the window, so members are destroyed in reverse
// order: the window goes first and the files it has open are still on disk until then. `top` stays
// empty when no hierarchy root was found.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<MainForm> w;
    QString top;

    Session() {
        const QString list = QString::fromStdString(BenchGen::Project(dir.path().toStdString(), 1000));
        w = std::make_unique<MainForm>();
        w->resize(1200, 800);
        w->show();
        QCoreApplication::processEvents();
        w->OnFilelistDropped({list});
        // Events are pumped until the refresher neither builds nor has a rerun pending, for at
        // most 120 s; after that the session goes on with whatever result there is.
        QElapsedTimer t;
        t.start();
        HierarchyRefresh* r = w->HierarchyRefresher();
        while ((r->Building() || r->RerunPending()) && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The result is looked up through one generated block's file, and its root names the top
        // file.
        const std::shared_ptr<const HierarchyResult> result = w->CurrentResultFor(dir.filePath("rtl/g0/blk_0.v"));
        if (result && result->Root()) top = result->Root()->File;
        if (!top.isEmpty()) w->OpenOrSwitchFile(top);
        QCoreApplication::processEvents();
    }
};

// Built on first use and shared by both benchmarks, outside their timed loops. The hook given to
// AtEnd destroys the window, so it does not wait for static destruction.
Session& TheSession() {
    static std::unique_ptr<Session> s;
    if (!s) {
        s = std::make_unique<Session>();
        BenchMain::AtEnd([] { s.reset(); });
    }
    return *s;
}

// Alternates the caret between the word and another one, so every round tracks anew.
void Track(benchmark::State& state, const char* word) {
    Session& s = TheSession();
    if (s.top.isEmpty()) {
        state.SkipWithError("no top");
        return;
    }
    Sci* ed = s.w->LeftEditor();
    const QByteArray bytes = ed->TextBytes();
    // The space before and the delimiter after keep longer names out: " clk," does not match "
    // clk_en,". Delimiters are tried in order over the whole text, so a match with "," wins over
    // an earlier one with ";".
    const QByteArray needle = QByteArray(" ") + word;
    qsizetype at = -1;
    for (const char* end : {",", ";", ")", " "})
        if (at < 0) at = bytes.indexOf(needle + end);
    const qsizetype other = bytes.indexOf("endmodule");
    if (at < 0 || other < 0) {
        state.SkipWithError("word not in the top file");
        return;
    }
    for (auto _ : state) {
        // Moving to "endmodule" and tracking there is untimed; only the second TrackSignal counts.
        // `at` is the space, so `at + 2` puts the caret after the word's first letter, between "c"
        // and "l" of "clk".
        state.PauseTiming();
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(other + 2));
        s.w->TrackSignal(ed);
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(at + 2));
        state.ResumeTiming();
        s.w->TrackSignal(ed);
    }
}

void BM_TrackClkAcrossTheDesign(benchmark::State& state) { Track(state, "clk"); }
BENCHMARK(BM_TrackClkAcrossTheDesign)->Unit(benchmark::kMillisecond);

// A register of the top file that no connection carries further.
void BM_TrackLocalWire(benchmark::State& state) { Track(state, "r3"); }
BENCHMARK(BM_TrackLocalWire)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
