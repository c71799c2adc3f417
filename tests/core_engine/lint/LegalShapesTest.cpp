// Legal shapes of testbenches and flop libraries that the lint once called faulty (outputs of
// system tasks, writes inside macros, flop macros, increments, ref ports, ports redeclared as
// variables, parameters in delays, net-type redeclarations, function results, hierarchical reads),
// beside the real faults that stay reported, and the property that code written through a macro
// gives the findings of the same code written out.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace lint_test;

// "<1-based line> <check>: <message>" for every finding.
std::vector<std::string> findings_of(const std::string& text) {
    // The findings keep the order the lint reports them in, and the tests compare whole vectors,
    // so a changed order, a repeated finding or a reworded message fails just as a missing one
    // does.
    std::vector<std::string> out;
    // The lint's JSON counts lines from zero; adding one makes the strings match the line numbers
    // a reader counts in the test text.
    for (const auto& f : parse_strict(lint(text)))
        out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + f["check"].get<std::string>() + ": " +
                      f["message"].get<std::string>());
    return out;
}

// One design under test; the name labels it in gtest's output and takes no part in the lint.
struct Shape {
    const char* name;
    // A whole source text, defines included. Expected line numbers count from its first line, so
    // adding or removing a "\n" in a RealFaults text moves them.
    std::string text;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Shape. It
// prints the short name in place of the struct's contents, also when the Shape is the first half
// of a RealFaults pair.
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

// The expected result is an empty list over all checks, not only the one a shape is about, so a
// shape must be free of unrelated findings too.
class LegalShapes : public ::testing::TestWithParam<Shape> {};

// Each text compiles with iverilog -g2012 and verilator --lint-only (the ref port: verilator only).
TEST_P(LegalShapes, GiveNoFinding) { EXPECT_EQ(findings_of(GetParam().text), std::vector<std::string>{}) << GetParam().text; }

// Several shapes hide the place where a name gets its value. In the include case, the text neither
// writes cnt nor declares count_one, yet reading cnt must stay quiet. dclk and dd are given only
// as the last arguments of $setuphold, and fail is set again only inside the body of CHECK. In the
// hierarchical case, u.full must not be taken for the module's own full, or the assign would look
// like a loop.
INSTANTIATE_TEST_SUITE_P(
    Lint, LegalShapes,
    ::testing::Values(
        Shape{"system_task_outputs",
              "module t(input clk, input d);\n  int seed, fd, v, n;\n  reg notifier;\n  wire dclk, dd;\n"
              "  reg [7:0] mem [0:3];\n  initial begin\n    if ($value$plusargs(\"seed=%d\", seed)) $display(\"x\");\n"
              "    fd = $fopen(\"f.txt\", \"r\");\n    n = $fscanf(fd, \"%d\", v);\n    $readmemh(\"m.hex\", mem);\n"
              "  end\n  specify\n    $setuphold(posedge clk, d, 1, 1, notifier, , , dclk, dd);\n  endspecify\n"
              "endmodule\n"},
        Shape{"check_macro_in_a_process",
              "`define CHECK(got, exp) if ((got) !== (exp)) fail = 1'b1;\nmodule t(input [3:0] a);\n  reg fail;\n"
              "  initial begin\n    fail = 1'b0;\n    #1 `CHECK(a, 4'd3)\n    if (fail) $display(\"FAIL\");\n  end\n"
              "endmodule\n"},
        Shape{"unread_include_writes",
              "module t;\n  int cnt;\n  `include \"tasks.vh\"\n  initial begin\n    count_one;\n"
              "    if (cnt != 1) $display(\"bad\");\n  end\nendmodule\n"},
        Shape{"increments",
              "module t;\n  int loops, k, n;\n  initial begin\n    loops = 0;\n    k = 0;\n    n = ++k;\n"
              "    while (loops++ < 10) n = n + 1;\n    if (++loops > 100) $finish;\n  end\nendmodule\n"},
        Shape{"ref_and_inout_ports",
              "module sub(input logic clk, ref int cnt);\n  always @(posedge clk) cnt <= cnt + 1;\nendmodule\n"
              "module top(input logic clk, inout wire [1:0] io);\n  int c;\n  sub u(.clk(clk), .cnt(c));\n"
              "  assign io = 2'bzz;\nendmodule\n"},
        Shape{"ports_redeclared_as_variables",
              "typedef logic [3:0] nib_t;\nmodule t(clk, o, a, b, c, d);\n  input clk;\n  output [31:0] o;\n"
              "  output a, b, d;\n  output [3:0] c;\n  int o;\n  logic a;\n  bit b;\n  nib_t c;\n  reg d;\n"
              "  always @(posedge clk) begin\n    o <= o + 1;\n    a <= ~a;\n    b <= ~b;\n    c <= c + 1;\n"
              "    d <= ~d;\n  end\nendmodule\n"},
        Shape{"flop_macros",
              "`define DFF(q, d, clk) always_ff @(posedge clk) q <= d;\n"
              "`define DFFR(q, d, clk, rst) always_ff @(posedge clk) if (rst) q <= '0; else q <= d;\n"
              "module t(input logic clk, input logic rst, input logic d, output logic y);\n  logic s;\n"
              "  `DFF(s, d, clk)\n  `DFFR(y, s, clk, rst)\nendmodule\n"},
        Shape{"flop_macro_chain_with_continued_body",
              "`define DFF(q, d, clk) \\\n  always @(posedge clk) \\\n    q <= d;\nmodule t(clk, d, q);\n"
              "  input clk, d;\n  output q;\n  reg s, q;\n  `DFF(s, d, clk)\n  `DFF(q, s,\n       clk)\nendmodule\n"},
        Shape{"parameters_in_delays_and_defparam",
              "module tb;\n  parameter CLK_PERIOD = 10;\n  parameter MASK = 4'h3;\n  reg clk;\n  initial clk = 0;\n"
              "  always #(CLK_PERIOD / 2) clk = ~clk;\n  sub u(.clk(clk));\n  defparam u.INIT = MASK;\nendmodule\n"
              "module sub #(parameter INIT = 0) (input clk);\nendmodule\n"},
        Shape{"ports_redeclared_with_net_types",
              "module t(clock, a, b, c, y);\n  input clock;\n  tri1 clock;\n  input a, b, c;\n  tri0 a;\n  tri b;\n"
              "  wire c;\n  output y;\n  wire y;\n  assign y = clock & a & b & c;\nendmodule\n"},
        Shape{"function_result",
              "module t(input [3:0] a, output [3:0] y);\n  function [3:0] inv(input [3:0] v);\n    inv = ~v;\n"
              "  endfunction\n  assign y = inv(a);\nendmodule\n"},
        Shape{"hierarchical_reads",
              "module fifo(output full, output empty);\n  assign full = 1'b0;\n  assign empty = 1'b1;\nendmodule\n"
              "module t(output full, output logic empty);\n  fifo u();\n  assign full = u.full;\n"
              "  always_comb empty = u . empty;\nendmodule\n"}));

// The second half of the pair is the complete list of findings for the text, in order; it may be
// empty.
class RealFaults : public ::testing::TestWithParam<std::pair<Shape, std::vector<std::string>>> {};

TEST_P(RealFaults, StayReported) {
    // Equality with the full list also catches a finding added beside the expected ones.
    EXPECT_EQ(findings_of(GetParam().first.text), GetParam().second) << GetParam().first.text;
}

INSTANTIATE_TEST_SUITE_P(
    Lint, RealFaults,
    ::testing::Values(
        std::pair{Shape{"net_assigned_in_always_also_in_a_generate_loop",
                        "module t(input clk, input d, output [3:0] y);\n  wire w;\n  wire [3:0] v;\n"
                        "  always @(posedge clk) w <= d;\n  genvar i;\n"
                        "  generate for (i = 0; i < 4; i = i + 1) begin : g\n    always @(posedge clk) v[i] <= d;\n"
                        "  end endgenerate\n  assign y = v;\nendmodule\n"},
                  std::vector<std::string>{
                      "4 wire-always: wire signal 'w' cannot be assigned in always block (use reg instead)",
                      "7 wire-always: wire signal 'v' cannot be assigned in always block (use reg instead)"}},
        std::pair{Shape{"always_comb_variable_written_by_another_process",
                        "module t(input logic clk, input logic a, b, output logic y);\n  logic v;\n"
                        "  always_comb v = a;\n  always_ff @(posedge clk) v <= b;\n  assign y = v;\nendmodule\n"},
                  std::vector<std::string>{"3 multi-driver: signal 'v' driven in 2 always blocks (lines: 3, 4)"}},
        std::pair{Shape{"reg_written_by_two_always_blocks",
                        "module t(input clk, input a, b, output reg q);\n  always @(posedge clk) q <= a;\n"
                        "  always @(posedge clk) q <= b;\nendmodule\n"},
                  std::vector<std::string>{"2 multi-driver: signal 'q' driven in 2 always blocks (lines: 2, 3)"}},
        std::pair{Shape{"assign_to_a_reg",
                        "module t(input a, output y);\n  reg r;\n  assign r = a;\n  assign y = r;\nendmodule\n"},
                  std::vector<std::string>{
                      "3 reg-assign: reg signal 'r' cannot be assigned by continuous assignment (use wire instead)"}},
        std::pair{Shape{"faults_written_through_a_flop_macro",
                        "`define DFF(q, d, clk) always @(posedge clk) q <= d;\n"
                        "module t(input clk, input a, b, output y);\n  reg q;\n  wire w;\n  `DFF(q, a, clk)\n"
                        "  `DFF(q, b, clk)\n  `DFF(w, a, clk)\n  assign y = q ^ w;\nendmodule\n"},
                  std::vector<std::string>{
                      "5 multi-driver: signal 'q' driven in 2 always blocks (lines: 5, 6)",
                      "7 wire-always: wire signal 'w' cannot be assigned in always block (use reg instead)"}},
        std::pair{Shape{"port_redeclared_as_a_net",
                        "module t(clk, o);\n  input clk;\n  output o;\n  wire o;\n  always @(posedge clk) o <= ~o;\n"
                        "endmodule\n"},
                  std::vector<std::string>{
                      "5 wire-always: wire signal 'o' cannot be assigned in always block (use reg instead)"}},
        std::pair{Shape{"loop_beside_a_hierarchical_read",
                        "module t(input b, output full);\n  sub u();\n  assign full = u.full | full & b;\nendmodule\n"},
                  std::vector<std::string>{"3 comb-loop: assign 'full' feeds back to itself"}},
        std::pair{Shape{"macro_defined_after_its_use_is_unknown_there",
                        "module t(input clk, input a);\n  reg q;\n  always @(posedge clk) q <= a;\n  `LATE(q, a, clk)\n"
                        "endmodule\n`define LATE(q, d, c) always @(posedge c) q <= d;\n"},
                  std::vector<std::string>{}}),
    [](const auto& info) { return std::string(info.param.first.name); });

// Random designs of statements over a few names, each written out and written through macros
// (templates with parameters, one wrapping the statement whole, one nesting another): the same
// findings at the same lines.
TEST(LintMacroProperty, CodeThroughAMacroGivesTheFindingsOfTheCodeWrittenOut) {
    // The two spellings of a template are kept in step by hand: a, b and c in the macro stand for
    // $1, $2 and $3 in the body.
    struct Template {
        // This is appended directly to the macro's name, so it must open with the parenthesis; a
        // space before it would make a macro without parameters.
        const char* macro;  // the define's parameters and body
        // Kept on one line, since each statement takes one line in both texts, and without a comma
        // outside parentheses, which would split the single argument of WRAP.
        const char* body;   // with $1, $2, $3 for the names
    };
    // Positions matter. The last entry calls `T0, so the first must remain the plain flop, and the
    // loop below tests for index 5 to leave out the third argument and use its default, clk. The
    // fifth entry has a continued body, so its define takes two lines while its use still takes
    // one.
    const Template templates[] = {
        {"(a, b, c) always @(posedge c) a <= b;", "always @(posedge $3) $1 <= $2;"},
        {"(a, b, c) always @(*) a = b & c;", "always @(*) $1 = $2 & $3;"},
        {"(a, b, c) assign a = b | c;", "assign $1 = $2 | $3;"},
        {"(a, b, c) always @(*) begin if (b) a = c; end", "always @(*) begin if ($2) $1 = $3; end"},
        {"(a, b, c) always @(posedge c) a = b; \\\n  always @(*) b = a;", "always @(posedge $3) $1 = $2; always @(*) $2 = $1;"},
        {"(a, b, c=clk) `T0(a, b, c)", "always @(posedge clk) $1 <= $2;"},
    };
    const int kTemplates = static_cast<int>(std::size(templates));
    // Order matters: the first argument is drawn from the first four names only, so it is never
    // clk or v0, while the others are drawn from all six.
    const char* names[] = {"r0", "r1", "w0", "w1", "clk", "v0"};
    // A fixed seed makes a failing round repeat on the next run. The rounds share this generator,
    // so an added or removed draw changes the designs that follow.
    std::mt19937 rng(72);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Replaces each placeholder wherever it occurs: "assign $1 = $2 | $3;" with w0, r1 and v0
    // becomes "assign w0 = r1 | v0;". The search restarts from the beginning after each
    // replacement, so it ends only because no name contains a placeholder.
    auto fill = [](std::string s, const std::string& a, const std::string& b, const std::string& c) {
        for (const auto& [k, v] : {std::pair{"$1", a}, std::pair{"$2", b}, std::pair{"$3", c}})
            for (std::size_t p; (p = s.find(k)) != std::string::npos;) s.replace(p, 2, v);
        return s;
    };
    for (int round = 0; round < 60; ++round) {
        std::ostringstream defines, plain_head;
        // Counts the lines the defines take, so that the written-out text can be padded by as
        // many.
        int define_lines = 0;
        for (int t = 0; t < kTemplates; ++t) {
            defines << "`define T" << t << templates[t].macro << "\n";
            // A continued body holds a newline of its own. Here the six templates take seven lines
            // and WRAP one, eight in total.
            for (const char* c = templates[t].macro; *c; ++c) define_lines += *c == '\n';
            ++define_lines;
        }
        defines << "`define WRAP(x) x\n";
        ++define_lines;
        std::string decls = "module m(input clk, input [3:0] v0, output [3:0] w1);\n  reg [3:0] r0;\n  reg r1;\n"
                            "  wire [3:0] w0;\n";
        // In about half the rounds r1 is declared a second time, as a wire of another width. Both
        // texts share the declarations, so their findings must still agree.
        if (pick(2)) decls += "  wire [7:0] r1;\n";
        std::string plain = std::string(static_cast<std::size_t>(define_lines), '\n') + decls;
        std::string wrapped = defines.str() + decls;
        const int statements = 2 + pick(6);
        for (int s = 0; s < statements; ++s) {
            const int t = pick(kTemplates);
            // The third name is not drawn for template 5, whose written-out body names clk itself.
            const std::string a = names[pick(4)], b = names[pick(6)], c = t == 5 ? "clk" : names[pick(6)];
            plain += "  " + fill(templates[t].body, a, b, c) + "\n";
            // Template 5 goes through its own macro each time; the others do so in about two of
            // three draws and are otherwise wrapped whole.
            if (t == 5 || pick(3)) {
                wrapped += "  `T" + std::to_string(t) + "(" + a + ", " + b + (t == 5 ? "" : ", " + c) + ")\n";
            } else {
                // One statement of the template, whole, as the argument of the wrapping macro.
                wrapped += "  `WRAP(" + fill(templates[t].body, a, b, c) + ")\n";
            }
        }
        plain += "endmodule\n";
        wrapped += "endmodule\n";
        // No expected findings are stated: the written-out text serves as the reference for the
        // macro one. EXPECT lets the remaining rounds run after a mismatch, and both texts are
        // printed for comparison.
        EXPECT_EQ(findings_of(wrapped), findings_of(plain)) << wrapped << "\n----\n" << plain;
    }
}

}  // namespace
