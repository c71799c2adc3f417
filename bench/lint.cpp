// The engine lint over a generated 100 000-line module, a file of 200 such modules of 500 lines,
// a module of constant ranges and bit chains, a checked-in RTL module, a generated design the size
// of the largest practice file (linted and formatted, side by side), the largest real designs
// of the practice corpus that the compiler accepts (alone and joined to about 566 KB, each timed
// beside `iverilog -g2012 -t null`) and the hostile texts of the tests. Fails when a result is not
// JSON, holds the failure finding, or a hostile text takes a second or more.
#include "../tests/core_engine/QuietRun.h"
#include "../tests/core_engine/lint/HostileInputs.h"
#include "format/orvane.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Times the lint engine's C interface over generated, checked-in and corpus texts, and the
// formatter over one of them. Rows build or load their text before the timed loop. Except for the
// hostile rows, which judge the result they time, lint rows first pass one untimed result through
// lint_ok, so a broken result is skipped rather than timed. Bad results also set g_failed, the
// flag shared with main, which turns it into the exit status after the rows have run. A missing
// corpus or compiler skips its rows without setting it.
bool g_failed = false;

int count_lines(const std::string& s) {
    // Counting starts at 1, so a last line without a newline counts, an empty text gives 1, and
    // "a\nb\n" gives 3.
    int n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

// A seeded module of about `lines` lines, written the way RTL is usually written.
std::string generated_module(int lines, std::uint32_t seed, const std::string& name = "gen_top") {
    // The standard fixes the sequence of mt19937, and reducing it with % instead of a library
    // distribution keeps the text for a given seed the same across standard libraries.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    std::ostringstream o;
    auto lines_so_far = [&] {
        // str() copies the whole text written so far, so calling this for every unit would make
        // generation quadratic. It runs once after the header and once after the first unit.
        const std::string t = o.str();
        return count_lines(t);
    };
    o << "// generated design\nmodule " << name << " #(\n  parameter W = 16,\n  parameter DEPTH = 8\n) (\n"
      << "  input  wire clk,\n  input  wire rst_n,\n  input  wire [W-1:0] din,\n  output reg  [W-1:0] dout\n);\n";
    int n = lines_so_far();
    int unit = 0;
    int per_unit = 0;
    // Whole units are added, so the result overshoots by less than one unit. For 500 lines: the
    // header leaves n at 11, a unit adds 51, the tenth unit brings n to 521 and ends the loop, and
    // with endmodule the module has 521 lines.
    while (n + 1 < lines) {
        const std::string u = std::to_string(unit++);
        // Widths run from 1 to 32 while din has 16 bits, so the slice below wraps its upper bit:
        // width 20 gives (20 - 1) % 16 = 3, a 20-bit wire assigned from din[3:0].
        const int width = 1 + pick(32);
        // Names carry the unit number, so the repeats are the deliberate ones: twice, o and rep
        // within a unit, and u_dup across units. As unit is already incremented here, units 0 to 6
        // share u_dup0, units 7 to 14 share u_dup1, and so on by eights. The signal s is driven
        // both by always_comb and by the .q connection of u_sub.
        o << "  // unit " << u << ": datapath slice\n"
          << "  localparam [7:0] K" << u << " = 8'd" << pick(256) << ";\n"
          << "  wire [" << width - 1 << ":0] a" << u << ", b" << u << ";\n"
          << "  reg  [" << width - 1 << ":0] q" << u << ", c" << u << ", s" << u << ";\n"
          << "  assign a" << u << " = din[" << (width - 1) % 16 << ":0] ^ K" << u << ";\n"
          << "  assign b" << u << " = (a" << u << " == 0) ? " << width << "'d1 : a" << u << ";\n"
          << "  always @(posedge clk or negedge rst_n) begin\n"
          << "    if (!rst_n)\n      q" << u << " <= 0;\n"
          << "    else if (din[0])\n      q" << u << " <= b" << u << ";\n"
          << "    else\n      q" << u << " <= q" << u << ";\n"
          << "  end\n"
          << "  always @(*) begin\n    case (q" << u << "[1:0])\n"
          << "      2'd0: c" << u << " = a" << u << ";\n"
          << "      2'd1: c" << u << " = b" << u << ";\n"
          << "      default: c" << u << " = 0;\n    endcase\n  end\n"
          << "  always_comb begin\n    if (c" << u << " != 0) s" << u << " = c" << u << ";\n"
          << "    else s" << u << " = a" << u << ";\n  end\n"
          << "  generate\n    if (W > " << pick(32) << ") begin : g" << u << "\n"
          << "      assign dbg" << u << " = s" << u << "[0];\n"
          << "    end else begin : h" << u << "\n"
          << "      assign dbg" << u << " = 1'b0;\n    end\n  endgenerate\n"
          << "  sub_unit #(.W(" << width << ")) u_sub" << u << " (\n"
          << "    .clk (clk),\n    .d   ({a" << u << ", b" << u << "}),\n    .q   (s" << u << ")\n  );\n"
          << "  // names declared twice, a port with its variable, a repeated assign\n"
          << "  reg  [3:0] twice" << u << ";\n  reg  [3:0] twice" << u << ";\n"
          << "  output o" << u << ";\n  reg o" << u << ";\n"
          << "  always @(posedge clk) o" << u << " <= s" << u << "[0];\n"
          << "  assign rep" << u << " = a" << u << "[0];\n  assign rep" << u << " = b" << u << "[0];\n"
          << "  sub_unit u_dup" << unit / 8 << " (.clk(clk), .d(a" << u << "), .q());\n"
          << "  /* block comment for unit " << u << "\n     spans two lines */\n"
          << "`ifdef GEN_DEBUG\n  always @(posedge clk) $display(\"u" << u << " %h\", q" << u << ");\n`endif\n";
        // Measured on the first unit and reused, which holds because units differ in numbers and
        // never in line breaks. A template line that appears in some units but not in others would
        // make n drift from the real count.
        if (!per_unit) per_unit = lines_so_far() - n;
        n += per_unit;
    }
    o << "endmodule\n";
    return o.str();
}

// Returns an empty string when the file cannot be opened; the caller treats that as a failure.
std::string checked_in_module() {
    // A relative __FILE__ is relative to the build folder, the parent of this program's folder.
    std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "data" / "lint_rtl_3000.v";
    std::error_code ec;
    // The error_code overload does not throw. Where the link cannot be read, a relative path stays
    // as it is and resolves against the working directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // With the program at /b/bench/prog and a __FILE__ folder of ../bench, the path becomes
    // /b/../bench/data/lint_rtl_3000.v, whatever folder the program was started from.
    if (path.is_relative() && !ec) path = exe.parent_path().parent_path() / path;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lints once; reports whether the result is a JSON array without the failure finding.
bool lint_ok(const std::string& text, std::string* why) {
    // The interface takes the length as int, so a text must stay below 2 GiB.
    char* p = lint_check(text.data(), static_cast<int>(text.size()));
    if (!p) {
        *why = "null result";
        return false;
    }
    // Copied and released at once, so none of the returns below has to free the engine's buffer.
    const std::string r(p);
    free_string(p);
    try {
        // parse throws on malformed text, which the catch reports; well-formed JSON of another
        // kind, such as an object, is refused here.
        if (!nlohmann::json::parse(r).is_array()) {
            *why = "not a JSON array";
            return false;
        }
    } catch (const std::exception& e) {
        *why = std::string("invalid JSON: ") + e.what();
        return false;
    }
    // The marker is searched in the raw text and not in a particular field, so it counts wherever
    // it occurs in the result. The excerpt is cut to 200 characters to keep the error message
    // readable.
    if (r.find("cpp-exception") != std::string::npos) {
        *why = "cpp-exception: " + r.substr(0, 200);
        return false;
    }
    return true;
}

// The library may call a benchmark function several times with growing iteration counts until the
// minimum time is reached, so the check by lint_ok is repeated on each call, before the timed loop
// starts.
void run_lint_bench(benchmark::State& state, const std::string& text) {
    std::string why;
    if (!lint_ok(text, &why)) {
        g_failed = true;
        state.SkipWithError(why.c_str());
        return;
    }
    const int lines = count_lines(text);
    for (auto _ : state) {
        char* p = lint_check(text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(p);
        // Releasing the result is part of the measured time, and without it the memory would grow
        // with each iteration.
        free_string(p);
    }
    // The library multiplies this by the iterations and divides by the elapsed time: 100 000 lines
    // at 50 ms an iteration show as 2 000 000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = lines;
}

void BM_LintGenerated100k(benchmark::State& state) {
    // Static, so repeated calls by the library reuse one text instead of generating it again.
    static const std::string text = generated_module(100000, 42);
    run_lint_bench(state, text);
}
BENCHMARK(BM_LintGenerated100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 200 modules of 500 lines in one file, each driving and declaring the same names.
void BM_LintGenerated200Modules(benchmark::State& state) {
    static const std::string text = [] {
        std::string t;
        // A seed and a module name of its own for each i make the modules differ in widths and
        // constants while their inner names coincide. A request for 500 lines yields 521, so the
        // file holds 104 200.
        for (int i = 0; i < 200; ++i) t += generated_module(500, 42 + static_cast<std::uint32_t>(i), "gen_" + std::to_string(i));
        return t;
    }();
    run_lint_bench(state, text);
}
BENCHMARK(BM_LintGenerated200Modules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A module whose ranges name parameters, localparams and macros and whose vectors are built bit
// by bit from their lower bits, about 100 000 lines.
void BM_LintConstantRangesAndBitChains(benchmark::State& state) {
    static const std::string text = [] {
        std::ostringstream o;
        o << "`define NIB 4\nmodule chains #(parameter W = 16, D = W * 2) (input clk, input [W-1:0] din);\n";
        for (int u = 0; u < 4000; ++u) {
            const std::string s = std::to_string(u);
            // D is 32, so $clog2(D) is 5 and L is 5 + u % 8, the same width as the literal
            // assigned to r. For u = 3: L3 is 8, r3 is [7:0] and receives 8'd0. Change the two
            // expressions together, or the widths no longer agree. The range of p comes to [7:0]
            // through the macro, matching the eight bits assigned.
            o << "  localparam L" << s << " = $clog2(D) + " << u % 8 << ";\n"
              << "  reg [L" << s << "-1:0] r" << s << ";\n  wire [`NIB*2-1:0] p" << s << ";\n"
              << "  always @(posedge clk) r" << s << " <= " << 5 + u % 8 << "'d0;\n"
              << "  assign p" << s << "[0] = din[0];\n";
            // Bit b reads bit b - 1, so p seems to depend on itself when taken as a whole vector,
            // but bit by bit there is no loop.
            for (int b = 1; b < 8; ++b)
                o << "  assign p" << s << "[" << b << "] = p" << s << "[" << b - 1 << "] ^ din[" << b << "];\n";
            o << "  always @(*) begin\n    c" << s << "[0] = din[1];\n";
            // The same chain in procedural form: blocking assignments run in order, so each
            // statement reads the bit set by the one before it.
            for (int b = 1; b < 8; ++b)
                o << "    c" << s << "[" << b << "] = c" << s << "[" << b - 1 << "] & din[" << b << "];\n";
            o << "  end\n";
        }
        o << "endmodule\n";
        return o.str();
    }();
    run_lint_bench(state, text);
}
BENCHMARK(BM_LintConstantRangesAndBitChains)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LintCheckedInRtl(benchmark::State& state) {
    static const std::string text = checked_in_module();
    // The file belongs to the source tree, so its absence fails the whole run, unlike a missing
    // corpus.
    if (text.empty()) {
        g_failed = true;
        state.SkipWithError("bench/data/lint_rtl_3000.v not found");
        return;
    }
    run_lint_bench(state, text);
}
BENCHMARK(BM_LintCheckedInRtl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// About 553 KB of modules the size of the largest practice files, written the way those are:
// parameters and generate alternatives, combinational blocks that give defaults before their
// ifs and cases, registers under conditions on the parameters, one name driven by a generate
// alternative and by a block under the opposite condition.
std::string practice_size_design(std::size_t bytes) {
    std::mt19937 rng(553);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    std::ostringstream o;
    // tellp gives the bytes written so far without copying the text. The limit is tested between
    // units and modules, so the text ends a little above `bytes`, with its last module closed and
    // possibly holding fewer than 24 units.
    for (int mod = 0; static_cast<std::size_t>(o.tellp()) < bytes; ++mod) {
        const std::string m = std::to_string(mod);
        // WIDTH falls in 8 to 31, MODE in 0 to 2 and USE_FIFO in 0 to 1.
        o << "module unit_" << m << " #(\n  parameter integer WIDTH = " << 8 + pick(24)
          << ",\n  parameter integer MODE = " << pick(3) << ",\n  parameter USE_FIFO = " << pick(2)
          << "\n) (\n  input  wire clk,\n  input  wire rst,\n  input  wire [WIDTH-1:0] s_data,\n"
          << "  input  wire s_valid,\n  output wire s_ready,\n  output reg  [WIDTH-1:0] m_data,\n"
          << "  output reg  m_valid,\n  input  wire m_ready\n);\n\n";
        for (int u = 0; u < 24 && static_cast<std::size_t>(o.tellp()) < bytes; ++u) {
            // Module and unit number together, such as 2_5, keep the names distinct across the
            // whole text.
            const std::string k = m + "_" + std::to_string(u);
            // shared has two assigns, one under USE_FIFO and one under !USE_FIFO, so elaboration
            // keeps exactly one of them; a lint that ignores the conditions would see two drivers.
            // The MODE value compared here is drawn apart from the module's own MODE, so the
            // condition holds for some units and not for others.
            o << "localparam [2:0] ST_IDLE_" << k << " = 3'd0, ST_RUN_" << k << " = 3'd1, ST_DONE_" << k << " = 3'd2;\n"
              << "reg [2:0] state_" << k << " = ST_IDLE_" << k << ", state_next_" << k << ";\n"
              << "reg [WIDTH-1:0] count_" << k << " = 0, count_next_" << k << ";\n"
              << "reg flag_" << k << ", flag_next_" << k << ";\nreg [WIDTH-1:0] result_" << k << ";\nwire [WIDTH-1:0] shared_" << k << ";\n\n"
              << "always @* begin\n    state_next_" << k << " = state_" << k << ";\n    count_next_" << k
              << " = count_" << k << ";\n    flag_next_" << k << " = 1'b0;\n\n    case (state_" << k << ")\n"
              << "        ST_IDLE_" << k << ": begin\n            if (s_valid && s_ready) begin\n"
              << "                count_next_" << k << " = s_data;\n                state_next_" << k << " = ST_RUN_" << k
              << ";\n            end\n        end\n        ST_RUN_" << k << ": begin\n            if (count_" << k
              << " != 0) begin\n                count_next_" << k << " = count_" << k << " - 1;\n"
              << "            end else begin\n                flag_next_" << k << " = 1'b1;\n                state_next_" << k
              << " = ST_DONE_" << k << ";\n            end\n        end\n        default: begin\n"
              << "            if (m_ready) state_next_" << k << " = ST_IDLE_" << k << ";\n        end\n    endcase\n"
              << "end\n\nalways @(posedge clk) begin\n    state_" << k << " <= state_next_" << k << ";\n    count_" << k
              << " <= count_next_" << k << ";\n    flag_" << k << " <= flag_next_" << k << ";\n\n"
              << "    if (MODE == " << pick(3) << " && flag_" << k << ") begin\n        result_" << k << " <= count_" << k
              << ";\n    end\n\n    if (rst) begin\n        state_" << k << " <= ST_IDLE_" << k << ";\n        count_" << k
              << " <= 0;\n    end\nend\n\n"
              << "generate\n    if (USE_FIFO) begin : g_fifo_" << k << "\n        assign shared_" << k
              << " = count_" << k << " ^ s_data;\n    end\nendgenerate\n\n"
              << "reg [WIDTH-1:0] shared_reg_" << k << ";\nalways @(posedge clk) if (!USE_FIFO) shared_reg_" << k
              << " <= s_data;\nif (!USE_FIFO) begin : g_reg_" << k << "\n    assign shared_" << k << " = shared_reg_" << k
              << ";\nend\n\n";
        }
        o << "assign s_ready = m_ready || !m_valid;\n\nalways @(posedge clk) begin\n    m_valid <= s_valid;\nend\n\n"
          << "endmodule\n\n";
    }
    return o.str();
}

// One text for the lint row and the format row, so that their times refer to the same bytes.
const std::string& practice_size_text() {
    static const std::string text = practice_size_design(553000);
    return text;
}

// The engine's lint of a text the size of the largest practice file, beside its format.
void BM_LintPracticeSize553K(benchmark::State& state) {
    run_lint_bench(state, practice_size_text());
    state.counters["KB"] = static_cast<double>(practice_size_text().size()) / 1000.0;
}
BENCHMARK(BM_LintPracticeSize553K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FormatPracticeSize553K(benchmark::State& state) {
    const std::string& text = practice_size_text();
    // The output buffer is sized from the byte and line counts and allocated once, outside the
    // timed loop. The bound is passed on as int, so it has to fit one.
    const long long cap = orvane_format_bound(static_cast<long long>(text.size()), count_lines(text));
    std::vector<char> out(static_cast<std::size_t>(cap));
    for (auto _ : state) {
        const int n = format_verilog(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(cap));
        // A negative return is a failure; it ends the row and fails the run.
        if (n < 0) {
            g_failed = true;
            state.SkipWithError("format failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["KB"] = static_cast<double>(text.size()) / 1000.0;
}
BENCHMARK(BM_FormatPracticeSize553K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The practice corpus (TARVIK_CORPUS, else /work/corpus) and the compiler on the path.
std::filesystem::path corpus_root() {
    const char* env = std::getenv("TARVIK_CORPUS");
    // A variable that is set but empty counts as unset.
    return env && *env ? std::filesystem::path(env) : std::filesystem::path("/work/corpus");
}

// Runs iverilog -g2012 -t null on the file, started with an argument list; its exit status, or
// -1 when it cannot be started. Its output is dropped.
int run_iverilog(const std::string& file) {
    // An argument list needs no quoting, so corpus paths may hold spaces or shell characters.
    return quiet_run::run({"iverilog", "-g2012", "-t", "null", "-o", "/dev/null", file});
}

// The fastest of five runs is the one least disturbed by other load and cold caches. The time
// includes starting the process, and one run with a nonzero status makes the result -1, which
// callers test with compiler > 0.
double best_iverilog_seconds(const std::string& file) {
    double best = 1e9;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        if (run_iverilog(file) != 0) return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The largest Verilog files of the corpus that the compiler accepts alone, one per file name,
// largest first, until they hold `bytes` together.
const std::vector<std::filesystem::path>& accepted_real_files() {
    static const std::vector<std::filesystem::path> files = [] {
        constexpr std::uintmax_t kBytes = 566000;
        std::vector<std::pair<std::uintmax_t, std::filesystem::path>> all;
        std::error_code ec;
        // A missing corpus folder sets ec, so the loop does not start and the list stays empty. An
        // error while walking ends the walk and keeps the files found so far.
        for (auto it = std::filesystem::recursive_directory_iterator(corpus_root(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".v") all.emplace_back(it->file_size(), it->path());
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::filesystem::path> out;
        std::vector<std::string> names;
        std::uintmax_t total = 0;
        for (const auto& [size, path] : all) {
            // Tested before a file is added, so the last one may pass the limit: with 560 000
            // bytes held, a file of 20 000 is still taken and the total becomes 580 000.
            if (total >= kBytes) break;
            const std::string name = path.filename().string();
            // Copies of a file under the same name would declare its modules twice in the joined
            // text. The test comes before the compiler run to spare that cost, and a rejected file
            // is not recorded, so another of the same name still gets its turn.
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            if (run_iverilog(path.string()) != 0) continue;
            names.push_back(name);
            out.push_back(path);
            total += size;
        }
        return out;
    }();
    return files;
}

// Lints the text as the other rows do, and reports the compiler's best time on the same text and
// the lint's share of it.
void run_beside_compiler(benchmark::State& state, const std::string& text, const std::string& file) {
    // Runs before the timed loop. When it gives -1 the row still times the lint but leaves out
    // both compiler columns.
    const double compiler = best_iverilog_seconds(file);
    std::string why;
    if (!lint_ok(text, &why)) {
        g_failed = true;
        state.SkipWithError(why.c_str());
        return;
    }
    double lint_seconds = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        char* p = lint_check(text.data(), static_cast<int>(text.size()));
        // Timed by hand because the mean is needed for the share below. This sum leaves out
        // free_string, which the row's own time includes.
        lint_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(p);
        free_string(p);
    }
    state.counters["KB"] = static_cast<double>(text.size()) / 1000.0;
    if (compiler > 0 && runs > 0) {
        state.counters["iverilog_ms"] = compiler * 1000.0;
        // Mean lint time over the compiler's best: 20 ms against 80 ms gives 0.25.
        state.counters["share_of_iverilog"] = lint_seconds / static_cast<double>(runs) / compiler;
    }
}

// The three largest accepted real files, each alone.
void BM_LintRealFile(benchmark::State& state) {
    // The first call walks the corpus and runs the compiler on candidates, which can be slow but
    // lies outside the timed loop; later calls reuse the list.
    const auto& files = accepted_real_files();
    const auto k = static_cast<std::size_t>(state.range(0));
    // The index counts from the largest file. Fewer than three accepted files skip the remaining
    // rows without failing the run.
    if (k >= files.size()) {
        state.SkipWithError("practice corpus or iverilog not found");
        return;
    }
    state.SetLabel(files[k].filename().string());
    run_beside_compiler(state, read_file(files[k]), files[k].string());
}
BENCHMARK(BM_LintRealFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The accepted real files joined into one text of about 566 KB, which the compiler accepts too.
void BM_LintRealJoined566K(benchmark::State& state) {
    const auto& files = accepted_real_files();
    if (files.empty()) {
        state.SkipWithError("practice corpus or iverilog not found");
        return;
    }
    std::string text;
    // The added newline keeps a file that ends without one from running into the next, as in
    // "endmodulemodule".
    for (const auto& f : files) text += read_file(f) + "\n";
    // The process id in the name keeps runs at the same time from overwriting each other's file.
    const std::filesystem::path joined = std::filesystem::temp_directory_path() /
                                         ("tarvik_lint_joined_" + std::to_string(getpid()) + ".v");
    {
        // The inner scope closes and flushes the stream before the compiler reads the file.
        std::ofstream out(joined, std::ios::binary);
        out << text;
    }
    run_beside_compiler(state, text, joined.string());
    std::error_code ec;
    // With an error_code a failed removal does not throw; the file then stays in the temporary
    // folder.
    std::filesystem::remove(joined, ec);
}
BENCHMARK(BM_LintRealJoined566K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each hostile text once: a valid JSON array within one second.
void BM_LintHostile(benchmark::State& state) {
    static const auto inputs = lint_hostile::hostile_inputs();
    const auto& in = inputs[static_cast<std::size_t>(state.range(0))];
    const std::string text = in.make();
    state.SetLabel(in.name);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        char* p = lint_check(text.data(), static_cast<int>(text.size()));
        // Taken right after the call, so the copying and JSON parsing below do not count towards
        // the one-second limit.
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::string r = p ? p : "";
        free_string(p);
        bool valid = false;
        try {
            // A null result became an empty string above and counts as invalid, as does text that
            // makes parse throw.
            valid = !r.empty() && nlohmann::json::parse(r).is_array();
        } catch (...) {
        }
        const bool failure_finding = r.find("cpp-exception") != std::string::npos;
        // The failure finding must match in_budget expectations both ways: an input with
        // budget_result set fails without the finding, and one with it unset fails with it.
        if (!valid || secs >= 1.0 || failure_finding != in.budget_result) {
            g_failed = true;
            state.SkipWithError((std::string(in.name) + (valid ? "" : ": invalid JSON") +
                                 (secs >= 1.0 ? ": one second or more" : "") +
                                 (failure_finding != in.budget_result ? ": unexpected failure state" : ""))
                                    .c_str());
            return;
        }
    }
}
// DenseRange includes its upper end, hence the - 1. One iteration is enough, as the row is a pass
// or fail check against a limit rather than an average.
BENCHMARK(BM_LintHostile)
    ->DenseRange(0, static_cast<int>(lint_hostile::hostile_inputs().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A skipped row does not change the exit status by itself, so the flag is what lets a calling
    // script notice a failure.
    if (g_failed) {
        std::cerr << "lint benchmark: a result was invalid, failed or too slow\n";
        return 1;
    }
    return 0;
}
