// Typing into VHDL files the program styles itself, in the real window: the program's CPU time
// (all threads) per typed character, with the deferred work after the last key included.
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Editor/Sci.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


#include <functional>
#include <memory>
#include <string>

namespace {

using SB = QsciScintillaBase;
using BenchTyping::CpuMs;
using BenchTyping::Settle;
using BenchTyping::TypeChar;



QString WriteOnce(const QString& name, const std::function<std::string()>& make) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFile::exists(path)) {
        const std::string text = make();
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    }
    return path;
}

QString VhdlPath(int lines) {
    return WriteOnce(QStringLiteral("design_%1_funcsim.vhd").arg(lines), [lines] { return BenchGen::VhdlFile(lines); });
}


// Ordinary VHDL: words, a keyword, a number and a comment opened and closed by the line feed.
const QString kVhdl = QStringLiteral("s <= a and b; -- x\n");
// JSON: a key, a number and a literal.
const QString kJson = QStringLiteral("k: 12, t: true,\n");

void TypeInto(benchmark::State& state, const QString& path, const QString& kCode) {
    auto w = std::make_unique<MainForm>();
    w->resize(1200, 800);
    w->show();
    Settle(100);
    w->OpenOrSwitchFile(path);
    Sci* ed = w->LeftEditor();
    Settle();
    ed->setFocus();
    ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(ed->PositionFromLine(ed->LinesCount() / 2)));
    Settle(100);
    constexpr int kCount = 200;
    for (auto _ : state) {
        const double before = CpuMs();
        for (int i = 0; i < kCount; ++i) {
            TypeChar(ed, kCode[i % kCode.size()]);
        }
        Settle(300);
        state.counters["cpu_ms_per_char"] = (CpuMs() - before) / kCount;
    }
    state.counters["lines"] = ed->LinesCount();
    ed->AutoCCancel();
}

void BM_Vhdl2k_Type200(benchmark::State& state) { TypeInto(state, VhdlPath(2000), kVhdl); }
BENCHMARK(BM_Vhdl2k_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Vhdl100k_Type200(benchmark::State& state) { TypeInto(state, VhdlPath(100000), kVhdl); }
BENCHMARK(BM_Vhdl100k_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

// A large JSON document restyles about each key at once and whole after the last one.
void BM_Json4MB_Type200(benchmark::State& state) {
    TypeInto(state, WriteOnce(QStringLiteral("large.json"), [] { return BenchGen::JsonDocument(4u << 20); }), kJson);
}
BENCHMARK(BM_Json4MB_Type200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
