// Begin/end matching, line moves and copies on a 100 000-line Verilog file in the real window.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/BeginEndMatcher.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString& Large() {
    static const QString t = QString::fromStdString(BenchGen::VerilogModule(100000));
    return t;
}

// A window showing the file (opened from disk, as a file of that size is), the caret on a "begin"
// near the middle.
struct Shown {
    std::unique_ptr<MainForm> w;
    Sci* ed = nullptr;
    int begin = -1;
};

Shown Show() {
    Shown s;
    s.w = std::make_unique<MainForm>();
    s.w->resize(1200, 800);
    s.w->show();
    QCoreApplication::processEvents();
    s.ed = s.w->LeftEditor();
    static QTemporaryDir dir;
    const QString path = dir.filePath("big.v");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(Large().toUtf8());
    f.close();
    s.w->OpenOrSwitchFile(path);
    QCoreApplication::processEvents();
    const QByteArray bytes = s.ed->TextBytes();
    s.begin = static_cast<int>(bytes.indexOf(" begin", bytes.size() / 2)) + 1;
    s.ed->DF(QsciScintillaBase::SCI_GOTOPOS, static_cast<uintptr_t>(s.begin));
    return s;
}

void BM_HighlightPairMiddleBegin(benchmark::State& state) {
    Shown s = Show();
    for (auto _ : state) {
        BeginEndMatcher::InvalidateCache();
        const auto r = BeginEndMatcher::HighlightPair(s.ed, s.begin, s.begin + 5, QStringLiteral("begin"));
        if (!r.Matched) state.SkipWithError("no partner found");
    }
}
BENCHMARK(BM_HighlightPairMiddleBegin)->Unit(benchmark::kMillisecond);

// Down and up in turn, so the document stays the same size.
void BM_MoveLines(benchmark::State& state) {
    Shown s = Show();
    int direction = 1;
    for (auto _ : state) {
        s.w->MoveLines(direction);
        direction = -direction;
    }
}
BENCHMARK(BM_MoveLines)->Unit(benchmark::kMillisecond);

void BM_DuplicateLines(benchmark::State& state) {
    Shown s = Show();
    for (auto _ : state) s.w->DuplicateLines(false);
}
BENCHMARK(BM_DuplicateLines)->Unit(benchmark::kMillisecond);

// For reference: the component alone, one deletion and one insertion in the middle of the file.
void BM_ComponentDeleteAndInsert(benchmark::State& state) {
    Sci ed;
    ed.resize(800, 600);
    ed.show();
    QCoreApplication::processEvents();
    ed.SetText(Large());
    QCoreApplication::processEvents();
    const int p = ed.PositionFromLine(50000);
    for (auto _ : state) {
        ed.DF(QsciScintillaBase::SCI_DELETERANGE, static_cast<uintptr_t>(p), 10);
        ed.InsertText(p, QStringLiteral("0123456789"));
    }
}
BENCHMARK(BM_ComponentDeleteAndInsert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
