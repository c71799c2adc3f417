// Drivers of one name that never drive common bits together: a block writing a part and a part of
// that part (or a member and a member of it) beside a block writing another part, and drivers that
// parameters keep apart (a generate condition and an always block's own condition on the same
// constant that exclude each other). Each legal shape (iverilog -g2012 and verilator --lint-only take
// it) beside its twin with a real double driver, which stays an error; a pairing the engine cannot
// tell is a warning at most.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// The two texts should differ only in what makes the drivers collide, so that a twin's error shows
// the rule still looks at that spot.
struct Shape {
    const char* name;
    std::string legal, twin;
    // Without the severity, which the test puts in front. Line numbers in it count from the start
    // of the twin's text.
    std::string error;  // the twin's multi-driver error
};

// Has to stay in the namespace of Shape for GoogleTest to find it; it prints the row's name in
// place of raw bytes.
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

// The table below registers as "Lint/DriverShapes", so the plain TEST cases at the end of the file
// can use the name DriverShapes as a suite of their own.
class DriverShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(DriverShapes, LegalShapeIsQuietAndItsTwinAnError) {
    const Shape& s = GetParam();
    // Quiet means no driver finding at all; a warning on a legal shape fails too.
    EXPECT_EQ(drivers_of(s.legal), std::vector<std::string>{}) << s.legal;
    // Exactly one finding is expected, so a twin reported twice, or once as a warning, fails.
    EXPECT_EQ(drivers_of(s.twin), std::vector<std::string>{"error " + s.error}) << s.twin;
}

const std::string kHead = "module m #(parameter bit EN = 1, parameter int MODE = 2) (\n"
                          "  input logic clk, input logic rst, input logic a, b, d, output logic [7:0] q, output logic r);\n";

// Only for shapes that fit these ports. Rows that need their own types or arrays spell out a whole
// module, and their line numbers start from that text instead.
std::string module(const std::string& body) { return kHead + body + "endmodule\n"; }

// Put in front of one row only. It moves the body down three lines, which does no harm there
// because that row's message quotes no line numbers.
const std::string kPackage = "package cfg_pkg;\n  localparam bit USE_R = 1'b1;\nendpackage\n";

// Each twin moves one write or condition into the other driver's range. q[2] falls in q[3:0],
// where q[5] did not; q[4:3] reaches down to bit 3; p.x.v lies inside p.x; mem[0][2] lies in the
// element the first block clears. Among the parameter rows, "MODE < 2" excludes the case items 2
// and 3, while "MODE == 2 || MODE == 3" meets both. Several twins repeat a condition that is false
// as declared, such as "!EN" with EN = 1, and are still errors because the drivers appear together
// or not at all.
INSTANTIATE_TEST_SUITE_P(
    Lint, DriverShapes,
    ::testing::Values(
        // One block's own selects are never a second driver.
        Shape{"part_and_its_bit_in_each_block",
              module("  always @* begin q[3:0] = 4'h0; q[1] = a; end\n  always @* begin q[7:4] = 4'h0; q[5] = b; end\n"),
              module("  always @* begin q[3:0] = 4'h0; q[1] = a; end\n  always @* begin q[7:4] = 4'h0; q[2] = b; end\n"),
              "signal 'q' driven in 2 always blocks (lines: 3, 4)"},
        Shape{"several_nested_parts",
              module("  always_comb begin\n    q[3:0] = '0;\n    q[3:2] = {a, b};\n    q[0] = d;\n  end\n"
                     "  always_comb begin\n    q[7:4] = '0;\n    q[6:5] = {b, a};\n  end\n"),
              module("  always_comb begin\n    q[3:0] = '0;\n    q[3:2] = {a, b};\n    q[0] = d;\n  end\n"
                     "  always_comb begin\n    q[7:4] = '0;\n    q[6:5] = {b, a};\n    q[4:3] = 2'b0;\n  end\n"),
              "signal 'q' driven in 2 always blocks (lines: 3, 8)"},
        Shape{"member_and_its_member",
              "module m(input logic a, b, output logic [15:0] q);\n  typedef struct packed { logic [3:0] w; logic [3:0] v; } in_t;\n"
              "  typedef struct packed { in_t x; in_t y; } st_t;\n  st_t p;\n"
              "  always_comb begin p.x = '0; p.x.w = {4{a}}; end\n  always_comb begin p.y = '0; p.y.w = {4{b}}; end\n"
              "  assign q = p;\nendmodule\n",
              "module m(input logic a, b, output logic [15:0] q);\n  typedef struct packed { logic [3:0] w; logic [3:0] v; } in_t;\n"
              "  typedef struct packed { in_t x; in_t y; } st_t;\n  st_t p;\n"
              "  always_comb begin p.x = '0; p.x.w = {4{a}}; end\n  always_comb begin p.y = '0; p.x.v = {4{b}}; end\n"
              "  assign q = p;\nendmodule\n",
              "signal 'p' driven in 2 always blocks (lines: 5, 6)"},
        Shape{"element_and_its_bit",
              "module m(input logic clk, a, b);\n  logic [3:0] mem [2];\n"
              "  always_ff @(posedge clk) begin mem[0] <= '0; mem[0][1] <= a; end\n"
              "  always_ff @(posedge clk) begin mem[1] <= '0; mem[1][2] <= b; end\nendmodule\n",
              "module m(input logic clk, a, b);\n  logic [3:0] mem [2];\n"
              "  always_ff @(posedge clk) begin mem[0] <= '0; mem[0][1] <= a; end\n"
              "  always_ff @(posedge clk) begin mem[1] <= '0; mem[0][2] <= b; end\nendmodule\n",
              "signal 'mem' driven in 2 always blocks (lines: 3, 4)"},
        // Drivers that parameters keep apart.
        Shape{"negated_parameter",
              module("  if (!EN) begin : g_off\n    assign r = 1'b0;\n  end\n  always_ff @(posedge clk) if (EN) r <= d;\n"),
              module("  if (!EN) begin : g_off\n    assign r = 1'b0;\n  end\n  always_ff @(posedge clk) if (!EN) r <= d;\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"equal_and_unequal",
              module("  generate if (MODE == 3) begin : g_three\n    assign r = a;\n  end endgenerate\n"
                     "  always_ff @(posedge clk) begin\n    if (MODE != 3) begin\n      if (rst) r <= 1'b0;\n"
                     "      else r <= d;\n    end\n  end\n"),
              module("  generate if (MODE == 3) begin : g_three\n    assign r = a;\n  end endgenerate\n"
                     "  always_ff @(posedge clk) begin\n    if (MODE == 3) begin\n      if (rst) r <= 1'b0;\n"
                     "      else r <= d;\n    end\n  end\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"generate_else_branch",
              module("  if (EN) begin : g_on\n  end else begin : g_off\n    assign r = 1'b0;\n  end\n"
                     "  always_ff @(posedge clk)\n    if (EN) r <= d;\n"),
              module("  if (EN) begin : g_on\n  end else begin : g_off\n    assign r = 1'b0;\n  end\n"
                     "  always_ff @(posedge clk)\n    if (EN) r <= d;\n    else r <= 1'b0;\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"two_blocks_on_one_parameter",
              module("  always_ff @(posedge clk) if (EN) r <= a;\n  always_ff @(posedge clk) if (!EN) r <= b;\n"),
              module("  always_ff @(posedge clk) if (EN) r <= a;\n  always_ff @(posedge clk) if (EN) r <= b;\n"),
              "signal 'r' driven in 2 always blocks (lines: 3, 4)"},
        Shape{"case_on_a_parameter",
              module("  if (MODE < 2) begin : g_small\n    assign r = a;\n  end\n"
                     "  always_ff @(posedge clk)\n    case (MODE)\n      2: r <= a;\n      3: r <= b;\n"
                     "      default: ;\n    endcase\n"),
              module("  if (MODE == 2 || MODE == 3) begin : g_mid\n    assign r = a;\n  end\n"
                     "  always_ff @(posedge clk)\n    case (MODE)\n      2: r <= a;\n      3: r <= b;\n"
                     "      default: ;\n    endcase\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"localparam_condition",
              module("  localparam bit USE_Q = MODE == 2, W = 4;\n  if (!USE_Q) begin : g_plain\n"
                     "    assign r = a;\n  end\n  always_ff @(posedge clk) if (USE_Q && d) r <= b;\n"),
              module("  localparam bit USE_Q = MODE == 2, W = 4;\n  if (!USE_Q) begin : g_plain\n"
                     "    assign r = a;\n  end\n  always_ff @(posedge clk) if (d) r <= b;\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"package_parameter",
              kPackage + module("  if (!cfg_pkg::USE_R) begin : g_off\n    assign r = 1'b0;\n  end\n"
                     "  always_ff @(posedge clk) if (cfg_pkg::USE_R) r <= d;\n"),
              kPackage + module("  if (!cfg_pkg::USE_R) begin : g_off\n    assign r = 1'b0;\n  end\n"
                     "  always_ff @(posedge clk) if (!cfg_pkg::USE_R) r <= d;\n"),
              "signal 'r' driven by both assign and always"},
        Shape{"unconditional_driver_beside_a_guarded_block",
              module("  always_ff @(posedge clk) if (EN) r <= d;\n"),
              module("  assign r = 1'b0;\n  always_ff @(posedge clk) if (EN) r <= d;\n"),
              "signal 'r' driven by both assign and always"}));

// A condition on another parameter cannot be compared: the drivers may exist together, a warning.
TEST(DriverShapes, ConditionsOnDifferentParametersGiveAWarningAtMost) {
    // At the declared values MODE == 1 is false and EN is true, so the two drivers do not coexist
    // there. An instance with MODE = 1 and EN = 1 would have both, which is why silence would be
    // wrong as well.
    const std::string text =
        module("  if (MODE == 1) begin : g_one\n    assign r = 1'b0;\n  end\n  always_ff @(posedge clk) if (EN) r <= d;\n");
    EXPECT_EQ(drivers_of(text), std::vector<std::string>{"warning signal 'r' driven by both assign and always"});
}

// A parameter of another module guards nothing here: the name is a signal of this one.
TEST(DriverShapes, NamesOfAnotherModulesParametersAreSignals) {
    const std::string text = "module other #(parameter bit SEL = 0) ();\nendmodule\n"
                             "module m(input logic clk, SEL, a, b, output logic r);\n"
                             "  always_ff @(posedge clk) if (SEL) r <= a;\n  always_ff @(posedge clk) if (!SEL) r <= b;\n"
                             "endmodule\n";
    // That SEL and !SEL are never true at once does not help: both blocks exist in the design and
    // both drive r.
    EXPECT_EQ(drivers_of(text), std::vector<std::string>{"error signal 'r' driven in 2 always blocks (lines: 4, 5)"});
}

// A condition on a signal guards nothing: the block drives the name in every elaboration.
TEST(DriverShapes, ConditionOnASignalKeepsTheError) {
    // The assign is guarded by !EN, false at the declared EN = 1, yet an error is expected rather
    // than a warning. The always block has no constant condition, so it is present whenever the
    // assign is; compare the test on different parameters above, where both sides are guarded.
    const std::string text =
        module("  if (!EN) begin : g_off\n    assign r = 1'b0;\n  end\n  always_ff @(posedge clk) if (a) r <= d;\n");
    EXPECT_EQ(drivers_of(text), std::vector<std::string>{"error signal 'r' driven by both assign and always"});
}

}  // namespace
