// F8 in the main window, as a user presses it: the key goes through the window's event queue, and
// the row lasts until the formatted text is up and the window is idle. Files of unclosed blocks
// against a balanced file of the same length: the time and the memory at its peak must stay
// within a small factor of the balanced file's.
#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Shell/MainForm.h"
#include "Base/CoreEngine.h"
#include "common/Netlist.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using BenchNetlist::ResetPeak;
using BenchNetlist::StatusMb;
QString g_home;

// `lines` lines inside one module: every one opens an `initial begin` that is never closed, or
// (balanced) they open and close such blocks in turn.
QString Write(int lines, bool balanced) {
    const QString path =
        QDir(g_home).filePath(QStringLiteral("%1_%2.v").arg(balanced ? "balanced" : "unclosed").arg(lines));
    if (QFileInfo::exists(path)) return path;
    std::string text = "module m;\n";
    for (int i = 0; i < lines; ++i) text += balanced && i % 2 ? "end // initial\n" : "initial begin\n";
    text += "endmodule\n";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    return path;
}

void PostKey(QWidget* target, int key) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void BM_F8InWindow(benchmark::State& state, bool balanced) {
    const int lines = static_cast<int>(state.range(0));
    const QString path = Write(lines, balanced);
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    w->OpenOrSwitchFile(path);
    BenchTyping::Settle(300);
    if (w->LeftTabs()->ActiveFile() != PathUtil::NormPath(path)) {
        state.SkipWithError("the file did not open");
        return;
    }
    double peak = 0;
    bool formatted = false;
    for (auto _ : state) {
        const double before = StatusMb("VmRSS:");
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        w->LeftEditor()->setFocus();
        PostKey(w->LeftEditor(), Qt::Key_F8);
        QCoreApplication::processEvents();
        while (w->FormatBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        peak = StatusMb("VmHWM:") - before;
        formatted = w->MainLabelText() == QStringLiteral("📐 格式化完成！");
    }
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["output_KB"] = double(w->RightEditor()->Text().toUtf8().size()) / 1024.0;
    state.counters["peak_rss_delta_MB"] = peak;
    state.counters["formatted"] = formatted ? 1 : 0;
    w.reset();
    CoreEngine::SetLibraryPath({});
}

}  // namespace

BENCHMARK_CAPTURE(BM_F8InWindow, unclosed_initial_begin, false)
    ->Arg(4000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_F8InWindow, balanced, true)
    ->Arg(4000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return BenchMain::RunQt(argc, argv, [](const QString& home) {
        g_home = home;
        return 0;
    });
}
