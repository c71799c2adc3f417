// Decoding, opening and switching of source files.
#include "Text/FileUtil.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/MainForm.h"
#include "common/Generators.h"
#include "common/QtBenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// One temporary folder shared by all benchmarks here, created on first use and removed with its
// files at program exit.
QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

// Replaces a file of the same name. A failed open or a short write ends the program, so callers
// need not check the path; the file is closed on return and can be read at once.
QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = Dir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// About 10 MB of Verilog with Chinese comments, ASCII for the first 4096 bytes so that detection
// has to read the whole file.
QByteArray TenMegabytesOfSource(bool gbk) {
    const QString module = QString::fromStdString(BenchGen::VerilogModule(25000));
    QString text;
    const QStringList lines = module.split('\n');
    qsizetype size = 0;
    for (int i = 0; size < 10 * 1024 * 1024; ++i) {
        // Starts over at the module's first line when its lines run out, until the size is
        // reached.
        QString l = lines[i % lines.size()];
        if (size > 4096 && i % 3 == 0) l += QString::fromUtf8(" // 计数器与状态机模块，复位后清零");
        text += l;
        text += '\n';
        // Estimates the encoded length without encoding: the characters, a third more and the
        // newline, so a line of 30 characters adds 30 + 10 + 1 = 41. The result is therefore only
        // roughly 10 MB.
        size += l.size() + l.size() / 3 + 1;
    }
    if (!gbk) return text.toUtf8();
    QStringEncoder enc("GBK");
    // Qt finds this encoder by name only where its build offers the codec, so its absence ends the
    // program instead of timing wrong data.
    if (!enc.isValid()) qFatal("GBK codec missing");
    // `encode` returns a lazy object; turning it into the returned QByteArray does the conversion,
    // while `enc` still exists.
    return enc.encode(text);
}

void BM_DetectAndDecodeGbk10MB(benchmark::State& state) {
    const QByteArray bytes = TenMegabytesOfSource(true);
    const QString path = WriteFile("gbk.v", bytes);
    for (auto _ : state) {
        const TextEncoding enc = FileUtil::DetectEncodingSmart(path);
        if (enc != TextEncoding::Gbk) state.SkipWithError("not detected as GBK");
        // The encoding found above serves only as a check: `DecodeText` gets the bytes alone, and
        // they are read from disk again within the timed part.
        QString text = FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DetectAndDecodeGbk10MB)->Unit(benchmark::kMillisecond);

// Times detection alone, without decoding the text.
void BM_DetectUtf8_10MB(benchmark::State& state) {
    const QByteArray bytes = TenMegabytesOfSource(false);
    const QString path = WriteFile("utf8.v", bytes);
    for (auto _ : state) {
        const TextEncoding enc = FileUtil::DetectEncodingSmart(path);
        if (enc != TextEncoding::Utf8) state.SkipWithError("not detected as UTF-8");
        benchmark::DoNotOptimize(enc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DetectUtf8_10MB)->Unit(benchmark::kMillisecond);

// The real window, kept for all pane benchmarks; it writes no settings.
class BenchWindow : public MainForm {
public:
    void SaveConfig() override {}
    // Closing the window must not wait for an answer, as nobody is there to give one.
    bool ConfirmExit() override { return true; }
};

BenchWindow& Window() {
    // Created once and never deleted, so its destructor does not run among the static objects at
    // exit, when the application object may be gone.
    static BenchWindow* w = [] {
        auto* form = new BenchWindow;
        form->show();
        QCoreApplication::processEvents();
        return form;
    }();
    return *w;
}

// The file is written on the first call only; later calls return the same path.
const QString& LargeVerilogFile() {
    // About 4 MB: the generated module with a comment on every line.
    static const QString path = [] {
        const QString module = QString::fromStdString(BenchGen::VerilogModule(100000));
        QString text;
        for (const QString& line : module.split('\n')) text += line + QStringLiteral("  // 数据通路 datapath\n");
        return WriteFile("large.v", text.toUtf8());
    }();
    return path;
}

// Read, decode and add to the left pane, with everything the pane's handlers post afterwards.
void BM_OpenLargeVerilogIntoLeftPane(benchmark::State& state) {
    BenchWindow& w = Window();
    TabManager* left = w.LeftTabs();
    // Fetched before the loop, so generating and writing the file is not timed.
    const QString path = LargeVerilogFile();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray raw = FileUtil::ReadAllBytes(path);
        bytes = raw.size();
        const int index = left->AddTab(QStringLiteral("large.v"), FileUtil::DecodeText(raw), path, false);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Takes the tab out again with the timer stopped, so the tabs do not pile up and each
        // round adds to the same pane.
        left->RemoveTabSilent(index);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_OpenLargeVerilogIntoLeftPane)->Unit(benchmark::kMillisecond);

// One switch between two such documents, each way in turn.
void BM_SwitchBetweenLargeTabs(benchmark::State& state) {
    BenchWindow& w = Window();
    TabManager* left = w.LeftTabs();
    const QString text = FileUtil::DecodeText(FileUtil::ReadAllBytes(LargeVerilogFile()));
    const int a = left->AddTab(QStringLiteral("a.v"), text, QString(), false);
    // The extra line makes the two documents differ.
    const int b = left->AddTab(QStringLiteral("b.v"), text + QStringLiteral("// b\n"), QString(), false);
    QCoreApplication::processEvents();
    bool toA = true;
    for (auto _ : state) {
        // The target alternates a, b, a, b, so no two calls in a row ask for the same tab.
        left->SwitchTo(toA ? a : b, true, false);
        QCoreApplication::processEvents();
        toA = !toA;
    }
    // The later tab goes first, because removing `a` first could shift the index held in `b`. The
    // window is shared, so the tabs must not stay behind for other benchmarks.
    left->RemoveTabSilent(b);
    left->RemoveTabSilent(a);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SwitchBetweenLargeTabs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
