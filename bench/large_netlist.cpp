// A gate-level netlist of 2 000, 200 000 and 1 000 000 lines opened in the real window: the focus
// going out of the window and back, ten keys typed inside a word with the caret word's tracking
// run to its end after each, replace-all of 1 % of the lines, Ctrl+End and Ctrl+S after a key.
// CPU time of the process, all threads.
#include "common/Generators.h"
#include "common/Netlist.h"
#include "common/NetlistWindow.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/FindReplaceForm.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/TabManager.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {
using BenchNetlist::NetlistFile;
using BenchNetlist::ResetPeak;
using BenchNetlist::StatusMb;

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;

using BenchNetlist::Session;

// The window with the netlist opened from disk, focused, the caret at the start of its middle line.
Session Open(int lines) {
    Session s = BenchNetlist::OpenInWindow(NetlistFile(lines));
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(s.ed->PositionFromLine(s.ed->LinesCount() / 2)));
    Settle(200);
    return s;
}

// Another window takes the focus, then the main window takes it back.
void BM_NetlistFocusOutAndBack(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    QWidget other;
    other.resize(300, 200);
    other.show();
    double out = 0, back = 0;
    int rounds = 0;
    for (auto _ : state) {
        double t = CpuMs();
        other.activateWindow();
        Settle(50);
        out += CpuMs() - t;
        t = CpuMs();
        s.w->activateWindow();
        Settle(50);
        back += CpuMs() - t;
        ++rounds;
    }
    state.counters["cpu_ms_focus_out"] = out / rounds;
    state.counters["cpu_ms_focus_back"] = back / rounds;
    state.counters["focus_back_in_editor"] = QApplication::focusWidget() == s.ed;
}
BENCHMARK(BM_NetlistFocusOutAndBack)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten letters typed inside an instance name of the middle line; after each key the loop runs
// until the caret word's marks and its tracking across files have finished.
void BM_NetlistTenKeysInWord(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    const int lineStart = s.ed->PositionFromLine(s.ed->LinesCount() / 2);
    const QByteArray middle = s.ed->GetTextRange(lineStart, 200).toUtf8();
    const int name = int(middle.indexOf(" u_"));
    if (name < 0) {
        state.SkipWithError("no instance name on the middle line");
        return;
    }
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(lineStart + name + 3));
    Settle(300);
    const QString typed = QStringLiteral("q7w3e9r1t5");
    double keys = 0, all = 0;
    for (auto _ : state) {
        for (QChar c : typed) {
            const double t = CpuMs();
            TypeChar(s.ed, c);
            keys += CpuMs() - t;
            Settle(2 * MainForm::kTrackDelayMs + 100);
            all += CpuMs() - t;
        }
    }
    const double n = double(typed.size()) * double(state.iterations());
    // The key's own handling, then with everything it starts once the caret rests.
    state.counters["cpu_ms_key"] = keys / n;
    state.counters["cpu_ms_per_char"] = all / n;
}
BENCHMARK(BM_NetlistTenKeysInWord)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The caret comes to rest inside a net name of the middle line, the first name tracked since the
// netlist was opened and a key typed on the line before: the marks, the declaration summary and
// the tracking across files, every thread until idle.
void BM_NetlistCaretRestInNetName(benchmark::State& state) {
    double cpu = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s = Open(int(state.range(0)));
        const int mid = s.ed->LinesCount() / 2;
        s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(s.ed->PositionFromLine(mid) - 1));
        TypeChar(s.ed, QChar(u'x'));
        BenchTyping::SettleUntilIdle();
        const int lineStart = s.ed->PositionFromLine(mid);
        const QByteArray line = s.ed->GetTextRange(lineStart, s.ed->PositionFromLine(mid + 1) - lineStart).toUtf8();
        const int net = int(line.lastIndexOf("(n_"));
        if (net < 0) {
            state.SkipWithError("no net on the middle line");
            return;
        }
        state.ResumeTiming();
        const double t = CpuMs();
        s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(lineStart + net + 3));
        BenchTyping::SettleUntilIdle();
        cpu += CpuMs() - t;
        ++rounds;
    }
    state.counters["cpu_ms_to_idle"] = cpu / rounds;
}
BENCHMARK(BM_NetlistCaretRestInNetName)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// "全部替换" in the find window: every instance whose number ends in 00, one line in a hundred.
void BM_NetlistReplaceAllOnePercent(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    s.w->ShowFind();
    FindReplaceForm* form = s.w->FindForm();
    if (!form) {
        state.SkipWithError("no find window");
        return;
    }
    form->FindBox()->setText(QStringLiteral("00 (."));
    form->ReplaceBox()->setText(QStringLiteral("00_r (."));
    Settle(100);
    for (auto _ : state) {
        malloc_trim(0);
        const double before = StatusMb("VmRSS:");
        ResetPeak();
        QElapsedTimer wall;
        wall.start();
        const double t = CpuMs();
        form->ReplaceAllButton()->click();
        // The replacement itself, then with the work it starts on the window's thread and beside it.
        state.counters["cpu_ms_click"] = CpuMs() - t;
        // Until the shading's analysis of a large text has come back, then a moment more.
        Settle(200);
        for (int waited = 0; s.ed->LinesCount() > PreprocShading::kSyncLineLimit &&
                             !PreprocShading::HasCachedAnalysis(s.ed) && waited < 20000;
             waited += 20)
            Settle(20);
        Settle(50);
        state.counters["cpu_ms"] = CpuMs() - t;
        state.counters["wall_ms"] = double(wall.elapsed());
        state.counters["peak_rss_per_rss_before"] = StatusMb("VmHWM:") / before;
        state.counters["rss_before_MB"] = before;
        // The undo of the whole replacement is a single step.
        state.PauseTiming();
        s.ed->DF(SB::SCI_UNDO);
        Settle(100);
        state.counters["undo_restores"] = s.ed->DF(SB::SCI_CANUNDO) == 0;
        state.ResumeTiming();
    }
    state.counters["matches"] = double(state.range(0)) / 100.0;
}
BENCHMARK(BM_NetlistReplaceAllOnePercent)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// From the netlist tab to a small tab and back through the tab manager, as a click on a label
// does. CPU per switch, and what the netlist holds in memory while another tab is shown beyond
// what it holds while shown.
void BM_NetlistSwitchToSmallTabAndBack(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    TabManager* tabs = s.w->LeftTabs();
    const int netlist = tabs->ActiveIndex();
    s.w->NewFile();
    Settle(100);
    const int small = tabs->ActiveIndex();
    tabs->SwitchTo(netlist, true, false);
    Settle(200);
    double away = 0, back = 0, held = 0;
    int rounds = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double shown = StatusMb("VmRSS:");
        double t = CpuMs();
        tabs->SwitchTo(small, true, false);
        Settle(50);
        away += CpuMs() - t;
        malloc_trim(0);
        held += StatusMb("VmRSS:") - shown;
        t = CpuMs();
        tabs->SwitchTo(netlist, true, false);
        Settle(50);
        back += CpuMs() - t;
        ++rounds;
    }
    state.counters["cpu_ms_switch_away"] = away / rounds;
    state.counters["cpu_ms_switch_back"] = back / rounds;
    state.counters["rss_held_hidden_MB"] = held / rounds;
    state.counters["file_MB"] = double(QFile(NetlistFile(int(state.range(0)))).size()) / (1024.0 * 1024.0);
    state.counters["netlist_shown"] = tabs->ActiveIndex() == netlist && s.ed->LinesCount() >= state.range(0);
}
BENCHMARK(BM_NetlistSwitchToSmallTabAndBack)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A key as the keyboard sends it, through the window's event queue and its filters.
void PostKey(QWidget* target, int key, Qt::KeyboardModifiers mods) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods));
}

// Ctrl+End from the middle line, until every thread is idle; Ctrl+Home between the rounds.
void BM_NetlistCtrlEnd(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    double cpu = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double t = CpuMs();
        PostKey(s.ed, Qt::Key_End, Qt::ControlModifier);
        Settle(300);
        cpu += CpuMs() - t;
        ++rounds;
        state.PauseTiming();
        PostKey(s.ed, Qt::Key_Home, Qt::ControlModifier);
        Settle(300);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = cpu / rounds;
}
BENCHMARK(BM_NetlistCtrlEnd)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One letter typed at the start, then Ctrl+S: the time until the tab shows it saved, and the CPU
// of every thread until the work the save started has ended.
void BM_NetlistCtrlSAfterOneKey(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    s.ed->DF(SB::SCI_GOTOPOS, 0);
    Settle(200);
    double cpu = 0, saved = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TypeChar(s.ed, QChar(u'x'));
        Settle(300);
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        const double t = CpuMs();
        PostKey(s.ed, Qt::Key_S, Qt::ControlModifier);
        while (s.w->LeftTabs()->ActiveDirty() && wall.elapsed() < 120000) QCoreApplication::processEvents();
        saved += double(wall.elapsed());
        Settle(1000);
        cpu += CpuMs() - t;
        ++rounds;
    }
    state.counters["ms_until_saved"] = saved / rounds;
    state.counters["cpu_ms_to_idle"] = cpu / rounds;
    state.counters["saved"] = !s.w->LeftTabs()->ActiveDirty();
}
BENCHMARK(BM_NetlistCtrlSAfterOneKey)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
