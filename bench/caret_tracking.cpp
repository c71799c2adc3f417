// Marking the caret's word on a 100 000-line Verilog file in the real window.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using SB = QsciScintillaBase;

// Opens a generated Verilog file in a shown window, finds two places whose words differ, and times
// moving the caret between them and tracking the word there. The file must be loaded and its
// events processed before the text is searched, because the positions come from the editor's own
// bytes.
QString WordAt(Sci* ed, int pos) {
    const int start = static_cast<int>(ed->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(pos), 1));
    const int end = static_cast<int>(ed->DF(SB::SCI_WORDENDPOSITION, static_cast<uintptr_t>(pos), 1));
    return ed->GetTextRange(start, end - start);
}

// Every round tracks a word other than the last, so the marks are made anew.
void BM_TrackNewWord(benchmark::State& state) {
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    QCoreApplication::processEvents();
    Sci* ed = w->LeftEditor();
    QTemporaryDir dir;
    const QString path = dir.filePath("big.v");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(BenchGen::VerilogModule(100000)));
    f.close();
    w->OpenOrSwitchFile(path);
    QCoreApplication::processEvents();
    const QByteArray bytes = ed->TextBytes();
    // "assign " is seven characters long, so adding 8 lands one character inside the name that
    // follows.
    const int a = static_cast<int>(bytes.indexOf("assign ", bytes.size() / 2)) + 8;
    int b = a;
    while (b > 0 && WordAt(ed, b) == WordAt(ed, a)) b = static_cast<int>(bytes.indexOf("assign ", b + 1)) + 8;
    // A failed search returns -1 and gives -1 + 8 = 7, while a real match gives at least 8.
    if (b <= 7) {
        state.SkipWithError("no second word");
        return;
    }
    bool first = true;
    for (auto _ : state) {
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(first ? a : b));
        w->TrackSignal(ed);
        first = !first;
    }
}
BENCHMARK(BM_TrackNewWord)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
