// The lint service's programmatic check over a generated 100 000-line module (goal: under 2 s on one
// core), and a 20 000-finding report written and coloured in the offscreen output pane (goal: under
// 500 ms).
#include "common/Generators.h"
#include "common/QtBenchMain.h"
#include "Shell/MainForm.h"
#include "Base/CoreEngine.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/LintService.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the lint service's programmatic check on a large text, and the writing and colouring of a
// large report in a real main window. The window subclass replaces saving the settings and
// confirming the exit, so a run neither writes a configuration through SaveConfig nor waits for an
// answer. main sets the engine's library path in the callback it hands to RunQt.
class QuietForm : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    bool ConfirmExit() override { return true; }
};

void BM_ProgrammaticCheck(benchmark::State& state) {
    const QString text = QString::fromStdString(BenchGen::VerilogModule(100000));
    // The runner gets a compiler path that is not meant to exist, since this row measures the
    // programmatic check alone.
    const LintService service(std::make_unique<IverilogRunner>(QDir::tempPath() + "/no-such/iverilog", 15000, true));
    for (auto _ : state) {
        LintResult r;
        service.RunProgrammaticCheck(text, r);
        if (r.Error) state.SkipWithError(r.Error->toStdString().c_str());
        benchmark::DoNotOptimize(r.Warnings.size());
    }
    state.counters["lines"] = 100000;
}
BENCHMARK(BM_ProgrammaticCheck)->Unit(benchmark::kMillisecond);

// Compiler errors, tagged engine and rule findings, some with Chinese text.
LintResult ManyFindings(int n) {
    const char* tags[] = {"latch", "dupli-define", "blocking-assign", "width-mismatch", "unused-signal"};
    LintResult r;
    for (int i = 0; i < n; ++i) {
        LintResultItem item;
        item.Line = i + 1;
        // For 20 000 findings this gives 5000 compiler errors. Of the other 15 000, those with i
        // divisible by 3 are errors too, another 5000, leaving 10 000 warnings.
        if (i % 4 == 0) {
            item.Severity = "error";
            item.Source = "/work/rtl/top.v";
            item.Message = "syntax error in continuous assignment";
            r.Errors << item;
            continue;
        }
        item.Source = "programmatic";
        item.Rule = tags[i % 5];
        item.Message = "[" + *item.Rule + "] signal 's" + QString::number(i) + "' 信号说明 (2x)";
        item.Severity = i % 3 == 0 ? "error" : "warning";
        (item.Severity == "error" ? r.Errors : r.Warnings) << item;
    }
    return r;
}

void BM_ReportIntoOutputPane(benchmark::State& state) {
    QuietForm w;
    // Showing the window and handling its pending events first keeps that work out of the first
    // iteration.
    w.show();
    QApplication::processEvents();
    const LintResult r = ManyFindings(20000);
    for (auto _ : state) {
        // Formatting the report is inside the loop, so the time covers building the text as well
        // as setting and colouring it.
        w.SetOutput(LintOutputFormatter::FormatSingle(r, "top.v"), 0);
        w.ApplyLintHighlighting(true, true);
    }
    state.counters["findings"] = 20000;
}
BENCHMARK(BM_ReportIntoOutputPane)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMain::RunQt(argc, argv, [](const QString&) {
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        return 0;
    });
}
