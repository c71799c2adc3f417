// Opening and saving a 100 000-line Verilog file through the main window's file commands; opening
// gate-level netlists of growing size until the window is idle; reloading one another program changed.
#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/FileService.h"
#include "Shell/MainForm.h"
#include "common/Generators.h"
#include "common/Netlist.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {
using BenchNetlist::NetlistFile;
using BenchNetlist::ResetPeak;
using BenchNetlist::StatusMb;
QString g_file;
QString g_home;

std::unique_ptr<MainForm> MakeWindow() {
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

bool CloseActive(MainForm& w) {
    TabManager* mgr = w.ActiveTabMgr();
    return mgr && mgr->ActiveIndex() >= 0 && mgr->RemoveTabSilent(mgr->ActiveIndex());
}
}  // namespace

static void BM_OpenOrSwitchFile_100kLines(benchmark::State& state) {
    auto w = MakeWindow();
    for (auto _ : state) {
        w->OpenOrSwitchFile(g_file);
        state.PauseTiming();
        TabManager* mgr = w->ActiveTabMgr();
        if (!mgr || mgr->ActiveFile() != g_file) {
            state.SkipWithError("the file did not open");
            break;
        }
        CloseActive(*w);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOrSwitchFile_100kLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_SaveFile_100kLines(benchmark::State& state) {
    auto w = MakeWindow();
    w->OpenOrSwitchFile(g_file);
    TabManager* mgr = w->ActiveTabMgr();
    if (!mgr || mgr->ActiveFile() != g_file) {
        state.SkipWithError("the file did not open");
        return;
    }
    const QByteArray edit = "// edit\n";
    for (auto _ : state) {
        state.PauseTiming();
        w->LeftEditor()->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(edit.size()),
                                       edit.constData());
        state.ResumeTiming();
        w->SaveFile();
    }
    if (!w->MainLabelText().startsWith(QStringLiteral("已保存: "))) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveFile_100kLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {
// What a step costs until the window is idle: the process's CPU time (all threads), the window
// thread's time in the call, the memory at its peak and what stays held, in ms and MB.
struct ToIdle {
    double cpu = 0, call = 0, peak = 0, held = 0;
};
ToIdle MeasureToIdle(const std::function<void()>& step) {
    ToIdle c;
    const double before = StatusMb("VmRSS:");
    ResetPeak();
    const double start = BenchTyping::CpuMs();
    QElapsedTimer clock;
    clock.start();
    step();
    c.call = double(clock.nsecsElapsed()) / 1e6;
    BenchTyping::Settle(1000);
    c.cpu = BenchTyping::CpuMs() - start;
    c.peak = StatusMb("VmHWM:") - before;
    c.held = StatusMb("VmRSS:") - before;
    return c;
}
}  // namespace

// A netlist opened at its middle line until the window is idle: the process's CPU time (all threads)
// with the work the opening leaves behind, the window thread's time in the opening call, and the memory it costs.
static void BM_OpenNetlist(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QString& path = NetlistFile(lines);
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    auto w = MakeWindow();
    BenchTyping::Settle(200);
    double cpu = 0, call = 0, peak = 0, held = 0;
    for (auto _ : state) {
        // As a file named on the command line with its middle line.
        const ToIdle cost = MeasureToIdle([&] {
            w->OpenOrSwitchFile(path);
            w->GoToLine(w->LeftEditor(), lines / 2, false);
        });
        cpu = cost.cpu, call = cost.call, peak = cost.peak, held = cost.held;
        state.SetIterationTime(cpu / 1e3);
        TabManager* mgr = w->ActiveTabMgr();
        if (!mgr || mgr->ActiveFile() != PathUtil::NormPath(path)) {
            state.SkipWithError("the file did not open");
            break;
        }
        CloseActive(*w);
        BenchTyping::Settle(200);
    }
    state.counters["file_MB"] = fileMb;
    state.counters["cpu_ms_to_idle"] = cpu;
    state.counters["open_call_ms"] = call;
    state.counters["peak_rss_delta_MB"] = peak;
    state.counters["rss_held_MB"] = held;
}
BENCHMARK(BM_OpenNetlist)
    ->Arg(2000)->Arg(200000)->Arg(1000000)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

namespace {
void WriteFile(const QString& path, const QByteArray& bytes, const QDateTime& time) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(bytes);
    f.setFileTime(time, QFileDevice::FileModificationTime);
}
}  // namespace

// An open netlist that another program changed, reloaded by Yes to the question: the process's CPU
// time until idle, the window thread's time in the check, the memory the reload costs at its peak
// and what it holds afterwards. The file alternates between two versions a few lines apart.
static void BM_ReloadChangedNetlist(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    QByteArray original;
    if (QFile in(NetlistFile(lines)); in.open(QIODevice::ReadOnly)) original = in.readAll();
    QByteArray changed = original;
    const qsizetype middle = changed.indexOf('\n', changed.size() / 2) + 1;
    changed.insert(middle, "  // changed by another program\n");
    const QString path = QDir(g_home).filePath(QStringLiteral("reload_netlist.v"));
    QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600);
    WriteFile(path, original, time);
    auto w = MakeWindow();
    w->OpenOrSwitchFile(path);
    BenchTyping::Settle(1000);
    TabManager* left = w->LeftTabs();
    if (left->ActiveFile() != PathUtil::NormPath(path)) {
        state.SkipWithError("the file did not open");
        return;
    }
    ScriptedPrompt prompt;
    prompt.Install();
    double cpu = 0, call = 0, peak = 0, held = 0;
    bool toChanged = true;
    for (auto _ : state) {
        const QByteArray& next = toChanged ? changed : original;
        time = time.addSecs(10);
        WriteFile(path, next, time);
        prompt.ExpectAnswer(Prompt::Answer::Yes);
        BenchTyping::Settle(200);
        const ToIdle cost = MeasureToIdle([&] { w->Files().CheckExternalChange(left); });
        cpu = cost.cpu, call = cost.call, peak = cost.peak, held = cost.held;
        state.SetIterationTime(cpu / 1e3);
        if (!prompt.Done() || w->LeftEditor()->TextLength() != next.size() || left->ActiveDirty()) {
            state.SkipWithError("the file was not reloaded");
            break;
        }
        toChanged = !toChanged;
    }
    state.counters["file_MB"] = double(original.size()) / (1024.0 * 1024.0);
    state.counters["cpu_ms_to_idle"] = cpu;
    state.counters["reload_call_ms"] = call;
    state.counters["peak_rss_delta_MB"] = peak;
    state.counters["rss_held_MB"] = held;
}
BENCHMARK(BM_ReloadChangedNetlist)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return BenchMain::RunQt(argc, argv, [](const QString& home) {
        g_home = home;
        g_file = QDir(home).filePath("big.v");
        QFile f(g_file);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        const std::string text = BenchGen::VerilogModule(100000);
        f.write(text.data(), static_cast<qint64>(text.size()));
        return 0;
    });
}
