// The jumps on a gate-level netlist of 2 000, 200 000 and 1 000 000 lines opened in the real
// window: a right-click on a net name of the middle line with the four questions its menu asks
// to enable the jump items, a Ctrl+click jump and a Shift+click step on that net name. CPU time
// of the process, all threads, per action: the first after the file opened, then the others.
#include "common/Netlist.h"
#include "common/NetlistWindow.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/EditorActionMap.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
using BenchNetlist::NetlistFile;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using SB = QsciScintillaBase;

struct Session : BenchNetlist::Session {
    int net = -1;  // byte position inside the first net name of the middle line
};

Session Open(int lines) {
    Session s{BenchNetlist::OpenInWindow(NetlistFile(lines))};
    const int lineStart = s.ed->PositionFromLine(s.ed->LinesCount() / 2);
    const QByteArray middle = s.ed->GetTextRange(lineStart, 300).toUtf8();
    const int at = int(middle.indexOf("(n_"));
    if (at >= 0) s.net = lineStart + at + 2;
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(lineStart));
    Settle(200);
    return s;
}

// The middle of the character at a byte position, in viewport coordinates.
QPoint PointAt(Sci* ed, int pos) {
    const int x = int(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, pos));
    return {x + 2, y + int(ed->DF(SB::SCI_TEXTHEIGHT, 0)) / 2};
}

void Mouse(Sci* ed, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* vp = ed->viewport();
    QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(vp, &e);
}

// Right button pressed and released on the net name, then what the menu asks before it shows.
void BM_NetlistRightClickMenu(benchmark::State& state) {
    Session s = Open(int(state.range(0)));
    EditorActionMap* map = s.w->ActionMap(s.ed);
    if (s.net < 0 || !map) {
        state.SkipWithError("no net name on the middle line");
        return;
    }
    s.ed->DF(SB::SCI_SCROLLCARET);
    Settle(100);
    double first = 0, again = 0;
    int rounds = 0, enabled = 0;
    for (auto _ : state) {
        const QPoint p = PointAt(s.ed, s.net);
        const double t = CpuMs();
        Mouse(s.ed, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        Mouse(s.ed, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
        enabled = int(map->DefinitionAvailable()) + 2 * int(map->HasParentForCurrent()) +
                  4 * int(map->HasChildForCurrent()) + 8 * int(map->HorizontalAvailable());
        QCoreApplication::processEvents();
        (rounds == 0 ? first : again) += CpuMs() - t;
        ++rounds;
    }
    // The first menu after the file opened, then the mean of the others.
    state.counters["cpu_ms_menu_first"] = first;
    state.counters["cpu_ms_menu"] = rounds > 1 ? again / (rounds - 1) : first;
    // Bits: definition, parent, child, horizontal.
    state.counters["enabled_items"] = enabled;
}
BENCHMARK(BM_NetlistRightClickMenu)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A click with `mods` on the net name, from the net's line each time: CPU of the first click after
// the file opened and the mean of the others, under "cpu_ms_<what>_first" and "cpu_ms_<what>".
void ClickOnNet(benchmark::State& state, Qt::KeyboardModifiers mods, const std::string& what) {
    Session s = Open(int(state.range(0)));
    if (s.net < 0) {
        state.SkipWithError("no net name on the middle line");
        return;
    }
    const int from = s.ed->LineFromPosition(s.net);
    double first = 0, again = 0;
    int rounds = 0;
    for (auto _ : state) {
        s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(s.ed->PositionFromLine(from)));
        s.ed->DF(SB::SCI_SCROLLCARET);
        Settle(50);
        const QPoint p = PointAt(s.ed, s.net);
        const double t = CpuMs();
        Mouse(s.ed, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        Mouse(s.ed, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        Settle(20);
        (rounds == 0 ? first : again) += CpuMs() - t;
        ++rounds;
    }
    state.counters["cpu_ms_" + what + "_first"] = first;
    state.counters["cpu_ms_" + what] = rounds > 1 ? again / (rounds - 1) : first;
    state.counters["caret_line_after"] = s.ed->LineFromPosition(s.ed->CurrentPosition()) + 1;
}

// Ctrl+click on the net name: the jump to its declaration and the box drawn there.
void BM_NetlistCtrlClickJump(benchmark::State& state) { ClickOnNet(state, Qt::ControlModifier, "jump"); }
BENCHMARK(BM_NetlistCtrlClickJump)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Shift+click on the net name: the step to its next occurrence in the file.
void BM_NetlistShiftClickStep(benchmark::State& state) { ClickOnNet(state, Qt::ShiftModifier, "step"); }
BENCHMARK(BM_NetlistShiftClickStep)->Arg(2000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
