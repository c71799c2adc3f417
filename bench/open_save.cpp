// Opening and saving a 100 000-line Verilog file through the main window's file commands.
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/MainForm.h"
#include "common/Generators.h"
#include "common/QtBenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QString g_file;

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

int main(int argc, char** argv) {
    return BenchMain::RunQt(argc, argv, [](const QString& home) {
        g_file = QDir(home).filePath("big.v");
        QFile f(g_file);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        const std::string text = BenchGen::VerilogModule(100000);
        f.write(text.data(), static_cast<qint64>(text.size()));
        return 0;
    });
}
