// Typing into VHDL files the program styles itself, in the real window: the program's CPU time
// (all threads) per typed character, with the deferred work after the last key included.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

namespace {

using SB = QsciScintillaBase;

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Lets posted steps, timers and background work finish.
void Settle(int ms = 400) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

QString VhdlPath(int lines) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("design_%1_funcsim.vhd").arg(lines));
    if (!QFile::exists(path)) {
        const std::string text = BenchGen::VhdlFile(lines);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    }
    return path;
}

void TypeChar(Sci* ed, QChar c) {
    const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(ed, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(ed, &release);
    QCoreApplication::processEvents();
}

// Ordinary VHDL: words, a keyword, a number and a comment opened and closed by the line feed.
const QString kCode = QStringLiteral("s <= a and b; -- x\n");

void TypeIntoVhdl(benchmark::State& state, int lines) {
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    Settle(100);
    w->OpenOrSwitchFile(VhdlPath(lines));
    Sci* ed = w->LeftEditor();
    Settle();
    ed->setFocus();
    ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(ed->PositionFromLine(ed->LinesCount() / 2)));
    Settle(100);
    constexpr int kCount = 200;
    for (auto _ : state) {
        const double before = CpuMs();
        for (int i = 0; i < kCount; ++i) {
            const QChar c = kCode[i % kCode.size()];
            if (c == u'\n') {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(ed, &press);
                QCoreApplication::processEvents();
            } else {
                TypeChar(ed, c);
            }
        }
        Settle(300);
        state.counters["cpu_ms_per_char"] = (CpuMs() - before) / kCount;
    }
    ed->AutoCCancel();
}

void BM_Vhdl2k_Type200(benchmark::State& state) { TypeIntoVhdl(state, 2000); }
BENCHMARK(BM_Vhdl2k_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Vhdl100k_Type200(benchmark::State& state) { TypeIntoVhdl(state, 100000); }
BENCHMARK(BM_Vhdl100k_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
