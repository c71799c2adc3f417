// Typing into large files in the real window: the program's CPU time (all threads) per typed
// character, with the deferred work after the last key included, and the memory an open document
// holds.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;


double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}


QString WriteFile(const std::string& text, const char* name) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    return path;
}

struct Session {
    std::unique_ptr<MainForm> w;
    Sci* ed = nullptr;
};

// The window with the file opened from disk and the caret at the start of its middle line.
Session Open(const QString& path, double* windowMb = nullptr) {
    Session s;
    s.w = std::make_unique<MainForm>();
    s.w->resize(1200, 800);
    s.w->show();
    Settle(100);
    if (windowMb) {
        malloc_trim(0);
        *windowMb = ResidentMb();
    }
    s.w->OpenOrSwitchFile(path);
    s.ed = s.w->LeftEditor();
    Settle();
    s.ed->setFocus();
    const int middle = s.ed->LinesCount() / 2;
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(s.ed->PositionFromLine(middle)));
    Settle(100);
    return s;
}


// A line of ordinary code, repeated: words, numbers and operators.
const QString kCode = QStringLiteral("assign y = a & 8'h1f | b3; ");
// Words that keep the completion list open for most of their letters.
const QString kWords = QStringLiteral("w1234 r2045 ");

// Types `count` characters of `pattern` and reports the CPU time per character.
void Type(benchmark::State& state, Session& s, const QString& pattern, int count) {
    int listShown = 0;
    for (auto _ : state) {
        const double before = CpuMs();
        for (int i = 0; i < count; ++i) {
            TypeChar(s.ed, pattern[i % pattern.size()]);
            if (s.ed->AutoCActive()) ++listShown;
        }
        Settle(300);
        const double spent = CpuMs() - before;
        state.counters["cpu_ms_per_char"] = spent / count;
    }
    state.counters["list_open_chars"] = listShown;
    s.ed->AutoCCancel();
}

const QString& VerilogPath(int lines) {
    static QString small, large;
    QString& p = lines > 10000 ? large : small;
    if (p.isEmpty())
        p = WriteFile(BenchGen::VerilogModule(lines), lines > 10000 ? "large.v" : "small.v");
    return p;
}

const QString& NetlistPath() {
    static const QString path = WriteFile(BenchGen::Netlist(1000000), "netlist.v");
    return path;
}

// First, so that the memory figures start from a clean heap.
void BM_Netlist1M_Type50(benchmark::State& state) {
    const QString path = NetlistPath();
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    malloc_trim(0);
    const double before = ResidentMb();
    double window = 0;
    Session s = Open(path, &window);
    malloc_trim(0);
    const double after = ResidentMb();
    state.counters["file_MB"] = fileMb;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_window_MB"] = window;
    state.counters["rss_after_open_MB"] = after;
    state.counters["rss_growth_per_file_size"] = (after - before) / fileMb;
    // What the open document itself holds, the empty window's own memory aside.
    state.counters["document_MB_per_file_MB"] = (after - window) / fileMb;
    Type(state, s, kCode, 50);
    // After the typing and what follows a pause: the caret word's tracking among it.
    malloc_trim(0);
    state.counters["document_MB_per_file_MB_after_typing"] = (ResidentMb() - window) / fileMb;
}
BENCHMARK(BM_Netlist1M_Type50)->Unit(benchmark::kMillisecond)->Iterations(1);

// A person typing into a word of the netlist: 20 characters with a pause of 300 ms after each, the
// caret inside the word throughout, so every pause tracks the word just edited. CPU time per
// character with the work after each pause; the longest the window's thread went without turning
// to its events during the pauses; the resident memory once idle, as the program leaves it.
void BM_Netlist1M_TypePaused20(benchmark::State& state) {
    const QString path = NetlistPath();
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    Session s = Open(path);
    const QByteArray middle = s.ed->GetTextRange(s.ed->PositionFromLine(s.ed->LinesCount() / 2), 200).toUtf8();
    const int name = int(middle.indexOf(" u_"));
    if (name < 0) {
        state.SkipWithError("no instance name on the middle line");
        return;
    }
    const int at = s.ed->PositionFromLine(s.ed->LinesCount() / 2) + name + 3;
    s.ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(at));
    Settle(300);
    // Ticks every 5 ms while the loop turns: the largest gap is the longest stall.
    QElapsedTimer clock;
    qint64 last = 0, stall = 0;
    bool typing = false;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (!typing) stall = std::max(stall, now - last);
        last = now;
    });
    const QString typed = QStringLiteral("q7w3e9r1t5y2u8i4o6p0");
    for (auto _ : state) {
        const double before = CpuMs();
        clock.start();
        last = 0;
        tick.start();
        for (QChar c : typed) {
            // The key's own handling aside: what the window does while the caret rests.
            typing = true;
            TypeChar(s.ed, c);
            typing = false;
            last = clock.elapsed();
            // A person's pause: the loop runs and nothing waits for the background work.
            QEventLoop pause;
            QTimer::singleShot(300, &pause, &QEventLoop::quit);
            pause.exec();
        }
        Settle();
        tick.stop();
        state.counters["cpu_ms_per_char"] = (CpuMs() - before) / typed.size();
    }
    state.counters["max_stall_in_pauses_ms"] = double(stall);
    Settle(1000);
    state.counters["file_MB"] = fileMb;
    state.counters["rss_idle_MB"] = ResidentMb();
    state.counters["rss_idle_per_file_size"] = ResidentMb() / fileMb;
    // What a trim by the benchmark would still give back: nothing when the program returned it.
    malloc_trim(0);
    state.counters["rss_trimmed_MB"] = ResidentMb();
}
BENCHMARK(BM_Netlist1M_TypePaused20)->Unit(benchmark::kMillisecond)->Iterations(1);

// 200 characters of `pattern` at the middle of a generated Verilog module of `lines` lines.
void BM_Verilog_Type200(benchmark::State& state, int lines, const QString* pattern) {
    Session s = Open(VerilogPath(lines));
    Type(state, s, *pattern, 200);
}
BENCHMARK_CAPTURE(BM_Verilog_Type200, 2k, 2000, &kCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Verilog_Type200, 100k, 100000, &kCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Verilog_Type200, 2k_CompletionOpen, 2000, &kWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Verilog_Type200, 100k_CompletionOpen, 100000, &kWords)->Unit(benchmark::kMillisecond)->Iterations(1);

// For reference: the bare component with the C-family lexer, shown, typing the same line at the
// middle of the same file.
void TypeInComponent(benchmark::State& state, const QString& path, int count) {
    Sci ed;
    ed.resize(1000, 700);
    ed.show();
    ed.SetLexer(3);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) ed.SetTextBytes(f.readAll());
    ed.EmptyUndoBuffer();
    ed.setFocus();
    ed.DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(ed.PositionFromLine(ed.LinesCount() / 2)));
    Settle(100);
    Session s;
    s.ed = &ed;
    Type(state, s, kCode, count);
    s.ed = nullptr;
}

void BM_Component100k_Type200(benchmark::State& state) { TypeInComponent(state, VerilogPath(100000), 200); }
BENCHMARK(BM_Component100k_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ComponentNetlist1M_Type50(benchmark::State& state) { TypeInComponent(state, NetlistPath(), 50); }
BENCHMARK(BM_ComponentNetlist1M_Type50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
