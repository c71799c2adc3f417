// Constraint styling of a 100 000-line constraint file: the engine's styler, the editor's fallback
// scanner and writing the styles into an editor.
#include "common/QtBenchMain.h"
#include "Editor/Sci.h"
#include "Editor/XdcHighlighter.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <random>
#include <string>

namespace {

// About 5 MB: set_property -dict lists, get_ports with brace lists, clocks, Tcl, comments in Chinese.
const std::string& ConstraintFile() {
    // Built once and shared by the benchmarks below, so they all style the same text.
    static const std::string text = [] {
        // The fixed seed gives the same random sequence on every run, which keeps timings
        // comparable.
        std::mt19937 rng(7);
        std::string s;
        s.reserve(6 << 20);
        const char* stds[] = {"LVCMOS33", "LVCMOS18", "LVDS_25", "SSTL15", "HSTL_I"};
        // The loop ends at exactly 100 000 lines, whatever size the text has reached by then.
        for (int i = 0; s.size() < (5u << 20) || i < 100000; ++i) {
            if (i >= 100000) break;
            // The last digit of the line number picks the kind of line, so each case label gets 10
            // 000 lines and the three that share the -dict form make 30 000.
            const int n = i % 10;
            const std::string idx = std::to_string(i);
            switch (n) {
            case 0: s += "# 引脚约束 第" + idx + "组 pin constraints for bank " + std::to_string(i % 16) + "\n"; break;
            case 1:
            case 2:
            case 3:
                s += "set_property -dict {PACKAGE_PIN " + std::string(1, char('A' + rng() % 26)) +
                     std::to_string(rng() % 99 + 1) + " IOSTANDARD " + stds[rng() % 5] + "} [get_ports {data_bus[" +
                     std::to_string(i % 64) + "]}] ;# 数据\n";
                break;
            case 4: s += "set_property IOSTANDARD LVCMOS33 [get_ports {led[0] led[1] led[2] led[3] btn_" + idx + "}]\n"; break;
            case 5: s += "create_clock -period 10.000 -name sys_clk_" + idx + " -waveform {0.000 5.000} [get_ports clk_" + idx + "]\n"; break;
            case 6: s += "set_false_path -from [get_clocks clk_a] -to [get_ports {rst_n sync_" + idx + "}]\n"; break;
            // The generated line holds backslash-escaped quotes inside a quoted string, so a
            // scanner has to tell them from the closing quote.
            case 7: s += "foreach p [list a b c] { puts \"port $p \\\"quoted\\\" " + idx + "\" }\n"; break;
            case 8: s += "set_input_delay -clock [get_clocks sys_clk] -max 2.5 [get_ports rx_" + idx + "]\n"; break;
            default: s += "proc helper_" + idx + " {x} { return [expr {$x + 1}] }\n"; break;
            }
        }
        return s;
    }();
    return text;
}

using XdcHighlightFn = int (*)(const unsigned char*, int, unsigned char*, int);

void BM_EngineXdcHighlight(benchmark::State& state) {
    void* lib = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    // `fn` is null both when the library does not load and when it lacks the symbol, so the one
    // check below covers the two.
    auto fn = lib ? reinterpret_cast<XdcHighlightFn>(dlsym(lib, "xdc_highlight")) : nullptr;
    if (!fn) {
        state.SkipWithError("liborvane.so not loadable");
        return;
    }
    const std::string& text = ConstraintFile();
    // One style byte for each byte of UTF-8 text; a Chinese character of three bytes takes three
    // entries.
    std::string styles(text.size(), '\0');
    for (auto _ : state) {
        const int rc = fn(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()),
                          reinterpret_cast<unsigned char*>(styles.data()), int(styles.size()));
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_EngineXdcHighlight)->Unit(benchmark::kMillisecond);

// The conversion to QString stays outside the loop. Throughput is counted in the source's UTF-8
// bytes, not in UTF-16 units, so it compares directly with the engine's figure.
void BM_ScanFallback(benchmark::State& state) {
    const QString text = QString::fromStdString(ConstraintFile());
    for (auto _ : state) benchmark::DoNotOptimize(XdcHighlighter::ScanFallback(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ConstraintFile().size()));
}
BENCHMARK(BM_ScanFallback)->Unit(benchmark::kMillisecond)->Iterations(3);

// The styles are computed once before the loop, so the time is that of writing them into the
// editor. Passes after the first write the same styles again over a document that was not reset in
// between.
void BM_ApplyStyles(benchmark::State& state) {
    Sci sci;
    sci.resize(800, 600);
    sci.EnsureHandle();
    const QString text = QString::fromStdString(ConstraintFile());
    sci.SetText(text);
    const QByteArray styles = XdcHighlighter::ScanFallback(text);
    for (auto _ : state) XdcHighlighter::ApplyStyles(&sci, styles);
}
BENCHMARK(BM_ApplyStyles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
