// Formatting speed of generated modules; F8 runs the formatter on the UI thread, so the time per MB
// must stay flat as files grow.
#include "common/HeapPeak.h"
#include "format/orvane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A module of about `lines` lines with ragged indentation: ports, parameters, declarations, always
// blocks with if/else and case, generate blocks, block comments and instances of 10 to 30 connections.
std::string FormatBenchModule(int lines, std::uint32_t seed = 7) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto pad = [&]() { return std::string(static_cast<std::size_t>(pick(9)), pick(5) ? ' ' : '\t'); };
    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 36);
    int n = 0;
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
        ++n;
    };
    line("module bench_top #(");
    line("  parameter WIDTH = 16,");
    line(pad() + "parameter DEPTH = 64, // entries");
    line(pad() + "parameter [3:0] MODE = 4'd2");
    line(") (");
    line(pad() + "input wire clk, input wire rst_n, // clock and reset");
    for (int i = 0; i < 24; ++i)
        line(pad() + (i % 3 ? "input wire [WIDTH-1:0] in" : "output reg [7:0] out") + std::to_string(i) + ",");
    line(pad() + "output wire done");
    line(");");
    int block = 0;
    while (n < lines) {
        const std::string id = std::to_string(block);
        switch (block++ % 7) {
        case 0:
            for (int k = 0; k < 4; ++k)
                line(pad() + "wire [" + std::to_string(pick(32)) + ":0] w" + id + "_" + std::to_string(k) + "; // net");
            line(pad() + "reg r" + id + ";");
            line(pad() + "localparam P" + id + " = " + std::to_string(pick(1000)) + ";");
            line(pad() + "assign w" + id + "_0 = in1 ^ in2;");
            break;
        case 1:
            line(pad() + "always @(posedge clk or negedge rst_n) begin");
            line(pad() + "if (!rst_n) begin");
            line(pad() + "r" + id + " <= 1'b0;");
            line(pad() + "end else if (w" + id + "[0]) begin");
            line(pad() + "r" + id + " <= ~r" + id + ";");
            line(pad() + "end");
            line(pad() + "else");
            line(pad() + "r" + id + " <= r" + id + ";");
            line(pad() + "end");
            break;
        case 2:
            line(pad() + "always @(*) begin");
            line(pad() + "case (sel" + id + ")");
            line(pad() + "2'b00: y" + id + " = a;");
            line(pad() + "2'b01:");
            line(pad() + "y" + id + " = b;");
            line(pad() + "IDLE:");
            line(pad() + "begin");
            line(pad() + "y" + id + " = c; // idle");
            line(pad() + "end");
            line(pad() + "default: y" + id + " = 0;");
            line(pad() + "endcase");
            line(pad() + "end");
            break;
        case 3:
            line(pad() + "/* block " + id + " comment");
            line(pad() + "   begin end // inside");
            line(pad() + "*/");
            line(pad() + "/* one-line " + id + " */ assign z" + id + " = a & b;");
            break;
        case 4: {
            line(pad() + "sub_unit #(.W(WIDTH), .D(DEPTH)) u_sub" + id + " (");
            const int conns = 10 + pick(21);
            for (int k = 0; k < conns; ++k) {
                std::string c = ".p" + std::to_string(k) + "(s" + id + "_" + std::to_string(k) + ")";
                if (k + 1 < conns) c += ",";
                if (pick(4) == 0) c += " // conn";
                if (k + 1 < conns && pick(3) == 0) {
                    c += " .q" + std::to_string(k) + "(t" + std::to_string(k) + ")";
                    if (k + 2 < conns) c += ",";
                }
                line(pad() + c);
            }
            line(pad() + ");");
            break;
        }
        case 5:
            line(pad() + "genvar g" + id + ";");
            line(pad() + "generate");
            line(pad() + "for (g" + id + " = 0; g" + id + " < 4; g" + id + " = g" + id + " + 1) begin : gen" + id);
            line(pad() + "always @(posedge clk)");
            line(pad() + "if (en)");
            line(pad() + "q" + id + "[g" + id + "] <= d[g" + id + "];");
            line(pad() + "assign o" + id + "[g" + id + "] = q" + id + "[g" + id + "];");
            line(pad() + "end");
            line(pad() + "endgenerate");
            break;
        default:
            line(pad() + "leaf u_leaf" + id + " (.clk(clk), .rst_n(rst_n), .d(w" + id + "), .q(r" + id + "));");
            line(pad() + "assign done = r" + id + ";");
            break;
        }
    }
    line("endmodule : bench_top");
    return out;
}

// Formats `src` once an iteration into an output buffer of `capacity` bytes.
void FormatInto(benchmark::State& state, const std::string& src, std::size_t capacity) {
    std::vector<char> dst(capacity);
    for (auto _ : state) {
        const int r = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(dst.size()));
        if (r <= 0) {
            state.SkipWithError("format_verilog failed");
            break;
        }
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(src.size()));
    state.counters["bytes"] = static_cast<double>(src.size());
}

// Formats `src` once an iteration.
void FormatEach(benchmark::State& state, const std::string& src) { FormatInto(state, src, src.size() * 2 + 4096); }

void BM_FormatVerilog(benchmark::State& state) { FormatEach(state, FormatBenchModule(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_FormatVerilog)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Four modules of n generate blocks each, in the style of one begin a line, «end else» and
// «end endgenerate».
std::string GenerateBlocksFile(int n) {
    std::string out;
    for (int m = 0; m < 4; ++m) {
        out += "module gen_blocks" + std::to_string(m) + " (input clk, input [7:0] a);\n";
        for (int i = 0; i < n; ++i) {
            const std::string r = "r" + std::to_string(i);
            out += "generate if (1)\nbegin : g" + std::to_string(i) + "\nreg [7:0] " + r +
                   ";\nalways @(posedge clk)\nif (a[0])\nbegin\n" + r + " <= a;\nend else\nbegin\n" + r +
                   " <= 0;\nend\nend endgenerate\n";
        }
        out += "endmodule\n";
    }
    return out;
}

void BM_FormatGenerateBlocks(benchmark::State& state) {
    FormatEach(state, GenerateBlocksFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FormatGenerateBlocks)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// `module m;`, n lines of `initial begin` left open and `endmodule`; beside it a balanced file of the same
// size (each begin closed). Each unclosed begin would indent all that follows a level deeper, but nesting
// stops at 32 levels, so time and memory stay near the balanced file's.
std::string UnclosedBeginsFile(int n, bool balanced) {
    std::string out = "module m;\n";
    const std::size_t target = out.size() + static_cast<std::size_t>(n) * 14;
    while (out.size() < target) {
        out += "initial begin\n";
        if (balanced) out += "end\n";
    }
    return out + "endmodule\n";
}

void FormatWithPeak(benchmark::State& state, const std::string& src) {
    const long long cap =
        orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'));
    std::vector<char> dst(static_cast<std::size_t>(cap));
    long long peak = 0;
    int r = 0;
    for (auto _ : state) {
        HeapPeak::Reset();
        r = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(dst.size()));
        peak = std::max(peak, HeapPeak::Since());
        if (r <= 0) {
            state.SkipWithError("format_verilog failed");
            break;
        }
    }
    state.counters["in_KB"] = static_cast<double>(src.size()) / 1024.0;
    state.counters["out_KB"] = static_cast<double>(r) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void BM_FormatUnclosedBegins(benchmark::State& state) {
    FormatWithPeak(state, UnclosedBeginsFile(static_cast<int>(state.range(0)), false));
}
void BM_FormatBalancedBegins(benchmark::State& state) {
    FormatWithPeak(state, UnclosedBeginsFile(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_FormatUnclosedBegins)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatBalancedBegins)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One instance of n connections; with an outlier, one of them is a concatenation of 1 600 characters.
// The outlier sets no column, so output and time stay those of the balanced instance.
std::string WideInstanceFile(int n, bool outlier) {
    std::string out = "module m;\nsub u (\n";
    for (int i = 0; i < n; ++i) {
        const bool wide = outlier && i == n / 2;
        out += "  .p" + std::to_string(i) + (wide ? "({s" : "(s") + std::to_string(i);
        if (wide) {
            for (int k = 0; k < 532; ++k) out += ", g";
            out += '}';
        }
        out += i + 1 < n ? "),\n" : ")\n";
    }
    return out + ");\nendmodule\n";
}

void BM_FormatInstanceBalanced(benchmark::State& state) {
    FormatWithPeak(state, WideInstanceFile(static_cast<int>(state.range(0)), false));
}
void BM_FormatInstanceOneOutlier(benchmark::State& state) {
    FormatWithPeak(state, WideInstanceFile(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_FormatInstanceBalanced)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatInstanceOneOutlier)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

namespace {

// About 200 KB of `if (a) b = c;` lines, each behind `blanks` spaces: the time per byte must not
// grow with the indentation.
std::string IndentedStatementsFile(int blanks) {
    const std::string line = std::string(static_cast<std::size_t>(blanks), ' ') + "if (a) b = c;\n";
    std::string out;
    while (out.size() < 200 * 1024) out += line;
    return out;
}

void BM_FormatIndentedStatements(benchmark::State& state) {
    FormatEach(state, IndentedStatementsFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FormatIndentedStatements)->Arg(4)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);

// n `for ... begin` blocks nested in one always block. The first format indents them up to the
// 128-column cap; the second reads its own output, whose lines stand that deep.
std::string NestedForFile(int n) {
    std::string out = "module m;\nalways @(*) begin\n";
    for (int i = 0; i < n; ++i) out += "for (i = 0; i < 4; i = i + 1) begin\nx = x + 1;\n";
    for (int i = 0; i < n; ++i) out += "end\n";
    return out + "end\nendmodule\n";
}

std::string FormatOnce(const std::string& src) {
    std::vector<char> dst(static_cast<std::size_t>(
        orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'))));
    const int r = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(dst.size()));
    return r > 0 ? std::string(dst.data(), static_cast<std::size_t>(r)) : std::string();
}

// Formats `src` once an iteration into a buffer of the output bound.
void FormatBounded(benchmark::State& state, const std::string& src) {
    FormatInto(state, src, static_cast<std::size_t>(orvane_format_bound(static_cast<long long>(src.size()),
                                                                        std::count(src.begin(), src.end(), '\n'))));
}

void BM_FormatNestedForFirst(benchmark::State& state) {
    FormatBounded(state, NestedForFile(static_cast<int>(state.range(0))));
}
void BM_FormatNestedForSecond(benchmark::State& state) {
    const std::string once = FormatOnce(NestedForFile(static_cast<int>(state.range(0))));
    if (once.empty()) {
        state.SkipWithError("first format failed");
        return;
    }
    FormatBounded(state, once);
}
BENCHMARK(BM_FormatNestedForFirst)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatNestedForSecond)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
