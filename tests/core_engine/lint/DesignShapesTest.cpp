// Shapes of legal RTL that must give no error, each beside a faulty twin that must give exactly its
// error: names that differ only in case, assertions, names local to procedural blocks, exclusive
// generate branches, comparisons with "<=", ranges right after the type, ".*" instances, initial
// values, initializers over several lines, one-line headers, prototypes before a module and
// generate loops.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// Each result reads "<line> <check>: <message>". The lint output counts lines from 0, so 1 is
// added and a test can count lines in its RTL text from 1. Findings of lower severity are dropped.
// The order is that of the lint output, and because the tests compare whole vectors, the expected
// lists must follow that order as well.
std::vector<std::string> errors_of(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["severity"] == "error")
            out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + f["check"].get<std::string>() + ": " +
                          f["message"].get<std::string>());
    return out;
}

// Unlike errors_of, the text leaves out the finding's own line, so a caller checks only the check,
// the message and the order. A line still shows where the message itself carries it, as in
// "(lines: 4, 7)".
std::vector<std::string> warnings_of(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["severity"] == "warning") out.push_back(f["check"].get<std::string>() + ": " + f["message"].get<std::string>());
    return out;
}

// One table row: a legal text and a twin that differs from it by a small fault. Both are complete
// sources handed to the linter on their own, so lines are counted from the start of each.
struct ShapeCase {
    // Becomes the last part of the test's name through the lambda at the end of each table. It
    // must therefore be unique within its table and use only letters, digits and underscores.
    const char* name;
    std::string legal;
    std::string twin;
    // The full list in reported order: a missing error, an extra one or a changed line number
    // fails the test.
    std::vector<std::string> twin_errors;  // "<1-based line> <check>: <message>"
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failure would show the struct's raw bytes, so the overload has to stay in the same
// namespace as the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Carries the parameter only, with no set-up of its own. The plain TEST(Shapes, ...) cases further
// down share the suite name but not this fixture. The parameterized ones run under a prefixed name
// such as Table/Shapes, so the two kinds do not clash.
class Shapes : public ::testing::TestWithParam<ShapeCase> {};

// Runs once per row of every table instantiated for Shapes. The RTL is streamed into each failure
// message, since the row name alone does not show which text was linted.
TEST_P(Shapes, LegalFormIsQuietAndTwinGivesItsError) {
    EXPECT_EQ(errors_of(GetParam().legal), std::vector<std::string>{}) << GetParam().legal;
    // An empty error list is not enough here, because multi-driver can also be reported as a
    // warning, as happens for generate conditions that cannot be compared. Other warnings are
    // accepted in a legal text, so a row may contain style findings that do not concern it.
    for (const std::string& w : warnings_of(GetParam().legal))
        EXPECT_NE(w.rfind("multi-driver", 0), 0u) << w << "\n" << GetParam().legal;
    EXPECT_EQ(errors_of(GetParam().twin), GetParam().twin_errors) << GetParam().twin;
}

// A lower-case register behind an upper-case port of the same letters.
const std::string kCaseHead =
    "module c(input clk, input i_valid, input [3:0] S_DATA, output wire M_VALID, output reg [3:0] q);\n"
    "reg m_valid; reg [3:0] s_data;\n"
    "initial m_valid = 0;\n"
    "always @(posedge clk) m_valid <= i_valid;\n"
    "assign M_VALID = m_valid;\n"
    "always @(*) s_data = S_DATA;\n"
    "always @(posedge clk) q <= M_VALID ? s_data : 4'd0;\n";

// The same with one port a line, where the ports' declarations are read.
const std::string kCaseLines =
    "module c(\n  input clk,\n  input i_valid,\n  input [3:0] S_DATA,\n  output wire M_VALID,\n"
    "  output reg [3:0] q\n);\n" + kCaseHead.substr(kCaseHead.find('\n') + 1);

// Two generate constructs whose conditions on one parameter cannot both hold.
std::string gen_two(const std::string& second) {
    return "module gen_two (input clk, input [3:0] a, output reg [3:0] y);\nparameter N = 32;\n"
           "generate if (N == 32) begin : narrow\n    always @(posedge clk) y <= a;\nend endgenerate\n"
           "generate if (" + second + ") begin : wide\n    always @(posedge clk) y <= ~a;\nend endgenerate\nendmodule\n";
}

std::string cmp_le(const std::string& extra) {
    return "module cmp (input clk, input [3:0] a, input [3:0] lim, output reg hit, output reg low);\n"
           "reg [3:0] last;\nalways @(posedge clk) last <= a;\n"
           "always @(*) begin\n    hit = (a <= lim) && (last <= 4'd9);\nend\n"
           "always @* low = a > 4'd1 && last <= 4'd5;\n"
           "always @(*) begin\n    hit2 = a <= lim &&\n      last <= 4'd9;\nend\n" + extra + "endmodule\n";
}

std::string gen_init(const std::string& hold) {
    return "module g (input clk, input [3:0] d, output [11:0] o);\n" + hold +
           " [3:0] hold;\ngenerate if (1) begin : blk\n    wire [11:0] both =\n        {d, // upper\n"
           "         hold[0+:4],\n         d};\n    assign o = both;\n    always @(posedge clk) hold <= d;\n"
           "end endgenerate\nendmodule\n";
}

// Prototypes without bodies in a package and a class, before a module with generate branches.
std::string after_prototypes(const std::string& second) {
    return "package p;\nimport \"DPI-C\" context function int c_f(input int a);\n"
           "export \"DPI-C\" c_g = function g;\nendpackage\n"
           "class C;\nextern function void f();\npure virtual task t();\nendclass\n"
           "module m #(parameter P = 1) (input d, output w2);\nlogic w;\n"
           "generate if (P == 1) begin : a\n  always @* w <= d;\nend\n"
           "if (" + second + ") assign w = ~d;\nendgenerate\nassign w2 = w;\nendmodule\n";
}

// Generate ifs in a loop body: the loop variable differs between iterations, a parameter does not.
std::string in_loop(const std::string& first, const std::string& second) {
    // w is declared outside the loop, so all four iterations share it. With "i == 0" and "i == 1"
    // iteration 0 creates the always block and iteration 1 the assign, and both drive w although
    // no single iteration satisfies both conditions. With "P == 0" and "P == 1" the value is the
    // same in every iteration, so at most one kind of driver exists.
    return "module m #(parameter P = 1) (input clk, input a, input b);\nlogic w;\ngenvar i;\n"
           "for (i = 0; i < 4; i = i + 1) begin : g\n  if (" + first + ") always @(posedge clk) w <= a;\n"
           "  if (" + second + ") assign w = b;\nend\nendmodule\n";
}

const std::string kProducer =
    "module producer(output reg valid, input clk);\nalways @(posedge clk) valid <= 1'b1;\nendmodule\n"
    "module top(input clk, output reg o);\nwire valid;\nproducer u_producer (.*);\n"
    "always @(posedge clk) if (valid) o <= 1'b1;\n";

const std::string kAssertions =
    "module a(input logic clk, input logic a, input logic b, input logic c);\n"
    "  assert property (@(posedge clk) a |-> b);\n"
    "  assert property (@(posedge clk) b |-> c);\n"
    "  assert property (@(posedge clk) a |=> c);\n"
    "  p_ab: assume property (@(posedge clk) disable iff (c) a |-> ##1 b) else $error(\"a; then b\");\n"
    "  c_ab : cover property (@(posedge clk) a && b) begin $display(\"hit\"); end\n"
    "  property p_x(x, y);\n"
    "    @(posedge clk) x |-> y;\n"
    "  endproperty : p_x\n"
    "  sequence s_ab;\n"
    "    a ##1 b;\n"
    "  endsequence\n"
    "  restrict property (p_x(a, b));\n"
    "  assert property (p_x(a, c)) $display(\"ok\"); else $error(\"bad\");\n"
    "  always_comb begin\n"
    "    assert final (a || !b);\n"
    "    assert final (a || !c);\n"
    "  end\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Shapes,
    ::testing::Values(
        ShapeCase{"names_differ_in_case", kCaseHead + "endmodule\n",
                  kCaseHead + "always @(posedge clk) m_valid <= 1'b0;\nendmodule\n",
                  {"4 multi-driver: signal 'm_valid' driven in 2 always blocks (lines: 4, 8)"}},
        ShapeCase{"reg_behind_a_wire_port_of_other_case",
                  "module c(input clk, input i_valid, output wire M_VALID);\nreg m_valid;\n"
                  "always @(posedge clk) m_valid <= i_valid;\nassign M_VALID = m_valid;\nendmodule\n",
                  "module c(input clk, input i_valid, output wire M_VALID);\nreg m_valid;\n"
                  "always @(posedge clk) m_valid <= i_valid;\nassign M_VALID = m_valid;\n"
                  "assign m_valid = i_valid;\nendmodule\n",
                  {"3 multi-driver: signal 'm_valid' driven by both assign and always",
                   "5 reg-assign: reg signal 'm_valid' cannot be assigned by continuous assignment (use wire instead)"}},
        ShapeCase{"ports_on_their_own_lines", kCaseLines + "endmodule\n",
                  kCaseLines + "always @(*) S_DATA = s_data;\nendmodule\n",
                  {"14 wire-always: wire signal 'S_DATA' cannot be assigned in always block (use reg instead)"}},
        ShapeCase{"instances_differ_in_case",
                  "module t;\nsub u_a (.x(a));\nsub U_A (.x(b));\nendmodule\n",
                  "module t;\nsub u_a (.x(a));\nsub U_A (.x(b));\nsub u_a (.x(c));\nendmodule\n",
                  {"4 dupli-inst: instance 'u_a' instantiated 2 times (lines: 2, 4)"}},
        ShapeCase{"concurrent_assertions", kAssertions + "endmodule\n",
                  kAssertions + "  sub u_chk (.x(a));\n  sub u_chk (.x(b));\nendmodule\n",
                  {"20 dupli-inst: instance 'u_chk' instantiated 2 times (lines: 19, 20)"}},
        ShapeCase{"named_block_integers",
                  "module d(input clk, input [3:0] v, output reg [3:0] o1, output reg [3:0] o2);\n"
                  "always @(posedge clk) begin : a\n  integer cnt;\n  cnt = v + 1;\n  o1 <= cnt;\nend\n"
                  "always @(posedge clk) begin : b\n  integer cnt;\n  cnt = v + 2;\n  o2 <= cnt;\nend\nendmodule\n",
                  "module d(input clk, input [3:0] v, output reg [3:0] o1, output reg [3:0] o2);\ninteger cnt;\n"
                  "always @(posedge clk) begin : a\n  cnt = v + 1;\n  o1 <= cnt;\nend\n"
                  "always @(posedge clk) begin : b\n  integer cnt2;\n  cnt = v + 2;\n  o2 <= cnt;\nend\nendmodule\n",
                  {"3 multi-driver: signal 'cnt' driven in 2 always blocks (lines: 3, 7)"}},
        ShapeCase{"locals_after_a_macro_with_an_open_parenthesis",
                  "`define LP (\nmodule d(input clk, input [3:0] v, output reg [3:0] o1, output reg [3:0] o2);\n"
                  "always @(posedge clk) begin : a\n  reg t; integer cnt;\n  cnt = v + 1;\n  o1 <= cnt;\nend\n"
                  "always @(posedge clk) begin : b\n  reg t; integer cnt;\n  cnt = v + 2;\n  o2 <= cnt;\nend\n"
                  "endmodule\n",
                  "`define LP (\nmodule d(input clk, input [3:0] v, output reg [3:0] o1, output reg [3:0] o2);\n"
                  "always @(posedge clk) begin : a\n  reg t; integer cnt;\n  cnt = v + 1;\n  o1 <= cnt;\nend\n"
                  "always @(posedge clk) begin : b\n  reg t; integer cnt;\n  cnt = v + 2;\n  o1 <= cnt;\nend\n"
                  "endmodule\n",
                  {"3 multi-driver: signal 'o1' driven in 2 always blocks (lines: 3, 8)"}},
        ShapeCase{"automatic_locals_of_always_comb",
                  "module e(input logic [3:0] v, output logic [3:0] o1, o2);\n"
                  "always_comb begin\n  automatic int unsigned idx;\n  idx = v;\n  o1 = idx;\nend\n"
                  "always_comb begin\n  automatic int unsigned idx = 1, j;\n  idx = v + 1; j = idx;\n  o2 = j;\nend\n"
                  "endmodule\n",
                  "module e(input logic [3:0] v, output logic [3:0] o1, o2);\n"
                  "always_comb begin\n  automatic int unsigned idx;\n  idx = v;\n  o1 = idx;\nend\n"
                  "always_comb begin\n  automatic int unsigned idx = 1, j;\n  idx = v + 1; j = idx;\n  o2 = j;\n"
                  "  o1 = j;\nend\nendmodule\n",
                  {"2 multi-driver: signal 'o1' driven in 2 always blocks (lines: 2, 7)"}},
        ShapeCase{"typed_locals_in_nested_blocks",
                  "module f(input logic clk, input logic [3:0] v, output logic [3:0] o1, o2);\n"
                  "  always_ff @(posedge clk) begin\n    if (v[0]) begin\n      nib_t tmp;\n      tmp = v;\n"
                  "      o1 <= tmp;\n    end\n  end\n"
                  "  always_ff @(posedge clk) begin pkg::word_t tmp; tmp = v; o2 <= tmp; end\n"
                  "endmodule\n",
                  "module f(input logic clk, input logic [3:0] v, output logic [3:0] o1, o2);\n"
                  "  nib_t tmp;\n"
                  "  always_ff @(posedge clk) begin\n    if (v[0]) begin\n      tmp = v;\n"
                  "      o1 <= tmp;\n    end\n  end\n"
                  "  always_ff @(posedge clk) begin pkg::word_t tmp; tmp = v; o2 <= tmp; end\n"
                  "  always_ff @(posedge clk) tmp <= v;\n"
                  "endmodule\n",
                  {"3 multi-driver: signal 'tmp' driven in 2 always blocks (lines: 3, 10)"}},
        ShapeCase{"separate_generate_ifs_on_one_parameter", gen_two("N == 64"), gen_two("N == 32"),
                  {"4 multi-driver: signal 'y' driven in 2 always blocks (lines: 4, 7)"}},
        ShapeCase{"generate_if_and_its_negation", gen_two("!(N == 32)"), gen_two("(N == 32)"),
                  {"4 multi-driver: signal 'y' driven in 2 always blocks (lines: 4, 7)"}},
        ShapeCase{"le_compares_inside_expressions", cmp_le(""), cmp_le("always @* last <= a;\n"),
                  {"3 multi-driver: signal 'last' driven in 2 always blocks (lines: 3, 12)"}},
        ShapeCase{"le_compares_a_port", cmp_le(""), cmp_le("always @* if (lim <= 4'd2) a <= lim;\n"),
                  {"12 wire-always: wire signal 'a' cannot be assigned in always block (use reg instead)"}},
        ShapeCase{"reg_range_without_a_blank",
                  "module r (clk, d, q);\ninput clk;\ninput [7:0] d;\noutput [7:0] q;\nreg[7:0] q;\n"
                  "always @(posedge clk) q <= d;\nendmodule\n",
                  "module r (clk, d, q);\ninput clk;\ninput [7:0] d;\noutput [7:0] q;\nwire[7:0] q;\n"
                  "always @(posedge clk) q <= d;\nendmodule\n",
                  {"6 wire-always: wire signal 'q' cannot be assigned in always block (use reg instead)"}},
        ShapeCase{"dot_star_instance", kProducer + "endmodule\n",
                  kProducer + "always @(posedge clk) o <= 1'b0;\nendmodule\n",
                  {"7 multi-driver: signal 'o' driven in 2 always blocks (lines: 7, 8)"}},
        ShapeCase{"initial_value_of_a_reg",
                  "module t(input clk, input [3:0] c, output reg o);\nreg [3:0] limit = 4'd9;\n"
                  "always @(posedge clk) if (c < limit) o <= 1'b1;\nendmodule\n",
                  "module t(input clk, input [3:0] c, output reg o);\nreg [3:0] limit = 4'd9;\n"
                  "always @(posedge clk) if (c < limit) o <= 1'b1;\nassign limit = c;\nendmodule\n",
                  {"4 reg-assign: reg signal 'limit' cannot be assigned by continuous assignment (use wire instead)"}},
        ShapeCase{"initializer_over_lines_in_a_generate_block", gen_init("reg"), gen_init("wire"),
                  {"9 wire-always: wire signal 'hold' cannot be assigned in always block (use reg instead)"}},
        ShapeCase{"one_line_ansi_header",
                  "module m(input clk, input [3:0] a, output reg y);\nalways @(*) y = a[0];\nendmodule\n",
                  "module m(input clk, input [3:0] a, output reg y);\nalways @(*) y = a[0];\n"
                  "always @(*) a = 1;\nendmodule\n",
                  {"3 wire-always: wire signal 'a' cannot be assigned in always block (use reg instead)"}},
        ShapeCase{"generate_ifs_after_prototypes", after_prototypes("P != 1"), after_prototypes("P == 1"),
                  {"12 multi-driver: signal 'w' driven by both assign and always"}},
        ShapeCase{"generate_ifs_on_a_loop_variable", in_loop("P == 0", "P == 1"), in_loop("i == 0", "i == 1"),
                  {"5 multi-driver: signal 'w' driven by both assign and always"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

// Widths worked out from parameters and macros, and bit chains of one vector: legal shapes
// beside a faulty twin that gives exactly its warnings of the one check.
struct WarningShapeCase {
    const char* name;
    // The one check the row is about. Warnings of other checks are ignored in both texts, so a row
    // need not be clean of them.
    const char* check;
    std::string legal;
    std::string twin;
    std::vector<std::string> twin_warnings;  // "<1-based line> <check>: <message>"
};

// Same purpose as the overload for ShapeCase; each parameter struct needs its own.
void PrintTo(const WarningShapeCase& c, std::ostream* os) { *os << c.name; }

// Filters by check and not by severity, so the check's errors would be listed too. Unlike
// warnings_of it keeps the line, which lets a row state which of several similar assignments is
// meant.
std::vector<std::string> findings_of(const std::string& text, const std::string& check) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["check"] == check)
            out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + check + ": " +
                          f["message"].get<std::string>());
    return out;
}

class WarningShapes : public ::testing::TestWithParam<WarningShapeCase> {};

// The legal text must give no error of any check and no finding of the row's check. For the twin
// only the row's check is compared, so errors it may raise elsewhere do not fail the test.
TEST_P(WarningShapes, LegalFormIsQuietAndTwinGivesItsWarning) {
    const WarningShapeCase& c = GetParam();
    EXPECT_EQ(errors_of(c.legal), std::vector<std::string>{}) << c.legal;
    EXPECT_EQ(findings_of(c.legal, c.check), std::vector<std::string>{}) << c.legal;
    EXPECT_EQ(findings_of(c.twin, c.check), c.twin_warnings) << c.twin;
}

std::string nibble(const std::string& head, const std::string& value) {
    return head + "module m(input clk, output reg [`NIB-1:0] lo);\nalways @(posedge clk) lo <= " + value +
           ";\nendmodule\n";
}

// The widths have to be worked out in steps: DEPTH is 16, so W = $clog2(16) = 4, A = 4 + 1 = 5 and
// B = 5 * 2 = 10. r is therefore 10 bits wide, which 10'd0 matches and 8'd0 does not. The
// assignment to q checks W alone and fits in both forms with 4'd0.
std::string sized(const std::string& value) {
    return "module m #(parameter DEPTH = 16, W = $clog2(DEPTH)) (input clk, output reg [W-1:0] q);\n"
           "localparam A = W + 1, B = A * 2;\nreg [B-1:0] r;\n"
           "always @(posedge clk) begin\n  q <= 4'd0;\n  r <= " + value + ";\nend\nendmodule\n";
}

// Four ranges that cannot be worked out: an undefined macro, a constant from a package that is not
// in the text, a parameter defined by itself, and an undeclared name. An unknown width must give
// no mismatch. Defining UNDEF as 8 makes only a known, so the twin reports a alone, and b, c and e
// stay quiet beside it.
std::string unknown(const std::string& head) {
    return head + "module m(input clk, output reg [`UNDEF-1:0] a, output reg [pkg::W-1:0] b);\n"
           "parameter C = C + 1;\nreg [C:0] c;\nreg [W-1:0] e;\n"
           "always @(posedge clk) begin\n  a <= 4'hf;\n  b <= 4'hf;\n  c <= 4'hf;\n  e <= 4'hf;\nend\nendmodule\n";
}

// The port line gives q no range and the later reg line gives it 8 bits. The fuller declaration
// has to win: if q counted as one bit, the legal 8'hff would be reported, and the twin's message
// would not say LHS=8bit.
std::string port_then_reg(const std::string& value) {
    return "module m(clk, q);\ninput clk;\noutput q;\nreg [7:0] q;\nalways @(posedge clk) q <= " + value +
           ";\nendmodule\n";
}

std::string generate_branch(const std::string& cond, const std::string& labels) {
    return "module m #(parameter N = 4) (input [N-1:0] a, output y, output z);\n"
           "if (" + cond + ") begin : one\n  assign y = a;\nend else begin : many\n  assign y = a[0];\nend\n"
           "case (N)\n  " + labels + ": assign z = a;\n  default: assign z = a[0];\nendcase\nendmodule\n";
}

// Both modules use the names W and x with different values, so widths must be kept per module. In
// b the port is 4 bits, and 8'hff is wrong there although the same value is right for x in a.
std::string two_modules(const std::string& value) {
    return "module a #(parameter W = 8) (output [W-1:0] x);\nassign x = 8'hff;\nendmodule\n"
           "module b #(parameter W = 4) (output [W-1:0] x);\nassign x = " + value + ";\nendmodule\n";
}

std::string chain(const std::string& extra) {
    return "module m(input [3:0] d, input a, output [3:0] p, output [1:0] q);\n"
           "assign p[0] = d[0];\nassign p[1] = p[0] ^ d[1];\nassign p[2] = p[1] ^ d[2];\n"
           "assign p[3] = p[2] ^ d[3];\n" + extra + "endmodule\n";
}

std::string chain_in_always(const std::string& extra) {
    return "module m(input [3:0] d, input a);\nreg [3:0] r;\nreg [1:0] s;\n"
           "always @(*) begin\n  r[0] = d[0];\n  r[1] = r[0] ^ d[1];\n  r[3:2] = r[1:0] + d[3:2];\n" + extra +
           "end\nendmodule\n";
}

// Tests whether ranges overlap, in both notations. "c[4 +: 4]" is bits 7 to 4 and "c[0 +: 4]" bits
// 3 to 0, so the last line alone is no loop. It becomes one when the twin drives the low half from
// the high half. For x, reading x[0] into x[3:1] is legal, while reading x[2:0] overlaps in bits 2
// and 1.
std::string slices(const std::string& rest) {
    return "module m(input [3:0] d, output [3:0] x, output [7:0] c);\nassign x[0] = d[3];\n" + rest +
           "assign c[4 +: 4] = c[0 +: 4] + d;\nendmodule\n";
}

std::string through_other(const std::string& q) {
    return "module m(input [1:0] d, output [1:0] p);\nwire q;\nassign p[0] = d[0];\n"
           "assign p[1] = q & p[0];\nassign q = " + q + ";\nendmodule\n";
}

// The members a and f exist in two structs with different widths: 31 and 1 bit in s_t, 4 and 3
// bits in the struct of s. A width looked up by member name alone would mix them. For s.f the
// right width is 3, so 3'd0 is quiet and 1'b0 is reported. The port p uses s_t before its typedef
// appears.
std::string members(const std::string& value) {
    return "module m(input logic clk, output s_t p);\n"
           "typedef struct packed {\n  logic [30:0] a;\n  logic f;\n} s_t;\n"
           "struct packed { logic [3:0] a; logic [2:0] f; } s;\n"
           "logic [31:0] r;\nassign p.a = 31'd0;\nassign r = 32'd0;\n"
           "always_ff @(posedge clk) begin\n  s.a <= 4'd1;\n  s.f <= " + value + ";\nend\nendmodule\n";
}

std::string field_names(const std::string& extra) {
    return "module m(input logic clk, input logic [1:0] d, output logic [7:0] data);\n"
           "typedef struct packed { logic [3:0] data; logic valid; } a_t;\n"
           "typedef union packed { logic [4:0] data; struct packed { logic [3:0] x; logic valid; } v; } b_t;\n"
           "logic [1:0] valid;\n" + extra + "assign valid = d;\nassign data = 8'd0;\nendmodule\n";
}

std::string clocking(const std::string& extra) {
    return "interface bus_if(input logic clk);\n  logic req, gnt;\n" + extra +
           "  clocking drv_cb @(posedge clk);\n    output req;\n    input gnt;\n  endclocking\n"
           "  clocking mon_cb @(posedge clk);\n    input req, gnt;\n  endclocking\n"
           "  default clocking mon_cb;\nendinterface\n"
           "interface other_if(input logic clk);\n  logic req;\nendinterface\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WarningShapes,
    ::testing::Values(
        WarningShapeCase{"feedback_after_a_whole_value_and_in_timed_blocks", "comb-loop",
                         "module m(input [7:0] a, input b, output reg [3:0] n, output reg clk);\n"
                         "integer i;\nalways #5 clk = ~clk;\n"
                         "always @* begin\n  n = 0;\n  for (i = 0; i < 8; i = i + 1) n = n + a[i];\n"
                         "  if (b) n = n >> 1;\nend\nendmodule\n",
                         "module m(input [7:0] a, input b, output reg [3:0] n, output reg clk);\n"
                         "integer i;\nalways @(b) clk = ~clk;\n"
                         "always @* begin\n  if (b) n = n >> 1;\n  n = 0;\n  for (i = 0; i < 8; i = i + 1) n = n + a[i];\n"
                         "end\nendmodule\n",
                         {"3 comb-loop: signal 'clk' feeds back to itself in always",
                          "5 comb-loop: signal 'n' feeds back to itself in always"}},
        WarningShapeCase{"values_on_every_path_leave_no_latch", "latch",
                         "module m(input a, input [1:0] s, output reg x, output reg [1:0] y);\n"
                         "always @* begin : comb\n  x = 1'b0;\n  if (a) begin\n    x = 1'b1;\n    y[0] = 1'b1;\n  end\n"
                         "  case (s)\n    2'd1: y = 2'd1;\n  endcase\n  begin\n    y = 2'd0;\n  end\nend\nendmodule\n",
                         "module m(input a, input [1:0] s, output reg x, output reg [1:0] y);\n"
                         "always @* begin : comb\n  x = 1'b0;\n  if (a) begin\n    x = 1'b1;\n    y[0] = 1'b1;\n  end\n"
                         "  case (s)\n    2'd1: y = 2'd1;\n  endcase\n  if (a) begin\n    y = 2'd0;\n  end\nend\nendmodule\n",
                         {"2 latch: if without else (if:2 else:0); case without default"}},
        WarningShapeCase{"element_chains_of_a_generate_loop", "comb-loop",
                         "module m(input [7:0] d, output [7:0] y);\nwire [1:0] s [0:8];\ngenvar i;\n"
                         "for (i = 0; i < 8; i = i + 1) begin : g\n  assign s[i+1] = s[i] ^ d[i];\n"
                         "  assign y[i] = s[1 + i][0];\nend\nendmodule\n",
                         "module m(input [7:0] d, output [7:0] y);\nwire [1:0] s [0:8];\ngenvar i;\n"
                         "for (i = 0; i < 8; i = i + 1) begin : g\n  assign s[i+1] = s[i + 1] ^ d[i];\n"
                         "  assign y[i] = s[1 + i][0];\nend\nendmodule\n",
                         {"5 comb-loop: assign 's' feeds back to itself"}},
        WarningShapeCase{"member_by_its_own_width", "width-mismatch", members("3'd0"), members("1'b0"),
                         {"12 width-mismatch: always 's.f' LHS=3bit RHS=1bit"}},
        WarningShapeCase{"packed_dimensions_multiply", "width-mismatch",
                         "module m(output logic [1:0][3:0] p);\nassign p = 8'h0;\nendmodule\n",
                         "module m(output logic [1:0][3:0] p);\nassign p = 4'h0;\nendmodule\n",
                         {"2 width-mismatch: assign 'p' LHS=8bit RHS=4bit"}},
        WarningShapeCase{"struct_members_are_no_signals", "dupli-define", field_names(""),
                         field_names("logic valid;\n"), {"5 dupli-define: signal 'valid' defined 2 times"}},
        WarningShapeCase{"clocking_items_and_interfaces_declare_apart", "dupli-define", clocking(""),
                         clocking("  logic gnt;\n"), {"3 dupli-define: signal 'gnt' defined 2 times"}},
        WarningShapeCase{"range_from_a_macro", "width-mismatch", nibble("`define NIB 4\n", "4'hf"),
                         nibble("`define NIB 4\n", "8'hff"), {"3 width-mismatch: always 'lo' LHS=4bit RHS=8bit"}},
        WarningShapeCase{"range_from_parameters_and_localparams", "width-mismatch", sized("10'd0"), sized("8'd0"),
                         {"6 width-mismatch: always 'r' LHS=10bit RHS=8bit"}},
        WarningShapeCase{"range_without_known_value", "width-mismatch", unknown(""),
                         unknown("`define UNDEF 8\n"), {"7 width-mismatch: always 'a' LHS=8bit RHS=4bit"}},
        WarningShapeCase{"port_then_full_declaration", "width-mismatch", port_then_reg("8'hff"),
                         port_then_reg("4'hf"), {"5 width-mismatch: always 'q' LHS=8bit RHS=4bit"}},
        WarningShapeCase{"generate_branch_the_defaults_leave_out", "width-mismatch", generate_branch("N == 1", "1, 2"),
                         generate_branch("N > 1", "1, 2"), {"3 width-mismatch: assign 'y' LHS=1bit RHS=4bit"}},
        WarningShapeCase{"generate_case_item_the_defaults_leave_out", "width-mismatch",
                         generate_branch("N == 1", "1, N - 2"), generate_branch("N == 1", "1, N - 3 + 3"),
                         {"8 width-mismatch: assign 'z' LHS=1bit RHS=4bit"}},
        WarningShapeCase{"one_name_in_two_modules", "width-mismatch", two_modules("4'hf"), two_modules("8'hff"),
                         {"5 width-mismatch: assign 'x' LHS=4bit RHS=8bit"}},
        WarningShapeCase{"bit_chain_of_assigns", "comb-loop", chain(""),
                         chain("assign q[0] = q[1] & a;\nassign q[1] = q[0] | a;\n"),
                         {"6 comb-loop: assign 'q' feeds back to itself", "7 comb-loop: assign 'q' feeds back to itself"}},
        WarningShapeCase{"bit_chain_in_a_block", "comb-loop", chain_in_always(""),
                         chain_in_always("  s[0] = s[1] & a;\n  s[1] = s[0] | a;\n"),
                         {"8 comb-loop: signal 's' feeds back to itself in always",
                          "9 comb-loop: signal 's' feeds back to itself in always"}},
        WarningShapeCase{"disjoint_slices", "comb-loop", slices("assign x[3:1] = {x[0], d[1:0]};\n"),
                         slices("assign x[3:1] = x[2:0] ^ d[2:0];\nassign c[0 +: 4] = c[4 +: 4] - d;\n"),
                         {"3 comb-loop: assign 'x' feeds back to itself", "4 comb-loop: assign 'c' feeds back to itself",
                          "5 comb-loop: assign 'c' feeds back to itself"}},
        WarningShapeCase{"chain_through_another_signal", "comb-loop", through_other("d[1]"), through_other("p[1]"),
                         {"4 comb-loop: assign 'p' feeds back to itself"}}),
    [](const ::testing::TestParamInfo<WarningShapeCase>& i) { return std::string(i.param.name); });

// Generate branches whose conditions cannot be compared may both exist: a warning, never an error.
TEST(Shapes, UncomparableGenerateConditionsOnlyWarn) {
    // Each condition resists comparison with N == 32 in its own way: an unknown name, an "or" with
    // an unknown name, a string comparison, and a number of about 1e20 that does not fit in 64
    // bits. The last one must not wrap round to some other value and be judged by it.
    for (const std::string second : {"N > M", "N == 64 || M", "FAMILY == \"K7\"", "N == 99999999999999999999"}) {
        const std::string text = gen_two(second);
        EXPECT_EQ(errors_of(text), std::vector<std::string>{}) << text;
        // The message is the same as the one the N == 32 twin gives as an error; only the severity
        // differs. Comparing the complete list also rules out a second warning.
        EXPECT_EQ(warnings_of(text),
                  std::vector<std::string>{"multi-driver: signal 'y' driven in 2 always blocks (lines: 4, 7)"})
            << text;
    }
}

// A comparison is no non-blocking assignment: no style warning in the combinational blocks.
TEST(Shapes, ComparisonsCountNoNonblockingAssignment) {
    // The list must be empty for all checks, not just for blocking-assign, whose message can be
    // seen in kToggleWarnings.
    EXPECT_EQ(warnings_of(cmp_le("")), std::vector<std::string>{});
}

// Warnings that rested on mixing two names are gone too; the same name still feeds back.
TEST(Shapes, FeedbackComparesNamesExactly) {
    // If case were ignored, "assign M_VALID = m_valid" and "s_data = S_DATA" would each appear to
    // read the signal they drive.
    EXPECT_EQ(warnings_of(kCaseHead + "endmodule\n"), std::vector<std::string>{});
    // The counterpart, so that exact comparison does not silence true feedback: a and x do read
    // themselves. X is a different name from x and adds no finding of its own.
    EXPECT_EQ(warnings_of("module m;\nwire a;\nassign a = a & b;\nreg x;\nalways @(*) x = x + X;\nendmodule\n"),
              (std::vector<std::string>{"comb-loop: assign 'a' feeds back to itself",
                                        "comb-loop: signal 'x' feeds back to itself in always"}));
}

// A macro defined in one case is not defined in another; a call's arguments declare nothing.
TEST(Shapes, MacrosCompareExactlyAndCallsDeclareNothing) {
    // FAST is not defined, only Fast, so the region with two always blocks driving q must drop
    // out; if it stayed, q would be reported as driven twice. The COVER call is repeated because
    // its arguments "logic, v" look like a declaration, and reading them as one would define v
    // twice.
    const std::string text =
        "`define Fast\n"
        "module m(input clk, input [3:0] d);\n"
        "parameter bit S = 1;\n"
        "`ifdef FAST\n"
        "reg q; always @(posedge clk) q <= d[0];\nalways @(posedge clk) q <= d[1];\n"
        "`endif\n"
        "`COVER(logic, v, g.q, S)\n"
        "`COVER(logic, v, g.q, S)\n"
        "`ASSERT(SValid, d |-> S, clk)\n"
        "endmodule\n";
    EXPECT_EQ(errors_of(text), std::vector<std::string>{});
    EXPECT_EQ(warnings_of(text), std::vector<std::string>{});
}

// Assertions instantiate nothing, drive nothing and leave the statements around them in place.
TEST(Shapes, AssertionsLeaveTheirSurroundings) {
    // Two else words follow the inner assertion: the first belongs to the assertion and the second
    // to "if (a)". If the assertion took both, or ended too early, the assignment to q would be
    // lost from the block.
    const auto m = model_of(kAssertions +
                            "  always @(posedge clk) begin\n    if (a) assert property (b) else $error(\"x\");\n    else q <= 1;\n  end\n"
                            "  sub u0 (.x(a));\nendmodule\n");
    // ASSERT rather than EXPECT, because the next line indexes the vector: on a wrong size the
    // test stops instead of reading past the end.
    ASSERT_EQ(m->instances.size(), 1u);
    EXPECT_EQ(m->instances[0].name, "u0");
    EXPECT_TRUE(m->assigns.empty());
    // The first block is the always_comb in kAssertions, which holds only "assert final"
    // statements, and the second is the clocked block appended above. The size is asserted before
    // index 1 is used.
    ASSERT_EQ(m->always_blocks.size(), 2u);
    // q is the only target, so neither the asserted expression nor the $error call counts as
    // something the block drives.
    EXPECT_EQ(m->always_blocks[1].targets, std::vector<std::string>{"q"});
    // A signal named like an assertion word is no assertion.
    EXPECT_EQ(errors_of("module m(input clk);\nreg cover, property;\nalways @(posedge clk) cover <= 1;\n"
                        "always @(posedge clk) cover <= 0;\nassign property = cover;\nendmodule\n"),
              (std::vector<std::string>{"3 multi-driver: signal 'cover' driven in 2 always blocks (lines: 3, 4)",
                                        "5 reg-assign: reg signal 'property' cannot be assigned by continuous "
                                        "assignment (use wire instead)"}));
}

// Blocks triggered by named events, and always bodies without begin: each legal form gives no
// finding at all, its twin exactly its warnings.
struct QuietCase {
    // Used as the test name suffix, with the same limits as in ShapeCase.
    const char* name;
    std::string legal;
    std::string twin;
    // No line numbers here, because the list is compared with warnings_of. Repeated identical
    // entries are meaningful, since the number of warnings must match too.
    std::vector<std::string> twin_warnings;  // "<check>: <message>"
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietShapes : public ::testing::TestWithParam<QuietCase> {};

// The strictest of the three table tests: the legal text may give no error and no warning of any
// check, and the twin must stay free of errors while giving exactly the listed warnings.
TEST_P(QuietShapes, LegalFormIsQuietAndTwinGivesItsWarnings) {
    EXPECT_EQ(errors_of(GetParam().legal), std::vector<std::string>{}) << GetParam().legal;
    EXPECT_EQ(warnings_of(GetParam().legal), std::vector<std::string>{}) << GetParam().legal;
    EXPECT_EQ(errors_of(GetParam().twin), std::vector<std::string>{}) << GetParam().twin;
    EXPECT_EQ(warnings_of(GetParam().twin), GetParam().twin_warnings) << GetParam().twin;
}

// Processes waiting on go and stop, which a clocked process triggers (named events) or toggles.
std::string waiters(const std::string& decl, const std::string& trigger, const std::string& module = "ev") {
    // decl and trigger must fit together: both event, with "->" or "->>", or both reg, with
    // assignments. Everything else is identical, so the kind of go and stop alone decides the
    // result. Waiting on a named event makes "q <= ~q" a step per trigger, whereas waiting on a
    // reg is treated as combinational and the same statement feeds back. The last always block
    // waits inside its body instead of in its header. The module name is a parameter so that two
    // copies can stand in one text.
    return "module " + module +
           "(input clk, input a, output reg q, output reg r, output reg [3:0] n, output reg [3:0] c);\n" + decl + "initial begin q = 0; r = 0; n = 0; c = 0; end\nalways @(posedge clk) " + trigger +
           "always @(go) q <= ~q;\nalways @(go or stop) r <= ~r;\nalways @stop n = n + 4'd1;\n"
           "always begin @(go); c <= c + 4'd1; end\nendmodule\n";
}
// "->" triggers at once and "->>" is the non-blocking trigger, so both forms are covered. These
// constants are built from functions at start-up, in the order they are written, so they must stay
// above the table that uses them.
const std::string kEvents = waiters("event go, stop;\n", "begin -> go; if (a) ->> stop; end\n");
const std::string kToggles = waiters("reg go, stop;\n", "begin go <= ~go; if (a) stop <= ~stop; end\n");
// Three blocks, those of q, r and c, use "<=" and give one blocking-assign warning each, while the
// block of n uses "=" and gives none. All four feed back to themselves. The order is grouped by
// check first and by position in the text within a check.
const std::vector<std::string> kToggleWarnings = {
    "blocking-assign: combinational always uses '<=' (1x), suggest '='",
    "blocking-assign: combinational always uses '<=' (1x), suggest '='",
    "blocking-assign: combinational always uses '<=' (1x), suggest '='",
    "comb-loop: signal 'q' feeds back to itself in always",
    "comb-loop: signal 'r' feeds back to itself in always",
    "comb-loop: signal 'n' feeds back to itself in always",
    "comb-loop: signal 'c' feeds back to itself in always"};

// The body must end in a newline, because endmodule is joined directly to it. i is declared here
// for the row with a for loop; the others leave it unused.
std::string comb(const std::string& body) {
    return "module bl(input [1:0] s, input a, input b, output reg [3:0] y);\ninteger i;\n" + body + "endmodule\n";
}

// In events_of_another_module the twin puts a reg version and an event version in one text and
// still expects just one set of warnings, so an event declaration counts only in its own module.
// The latch messages show how branches are counted: the chain "if (a) ... else if (b)" gives if:1
// else:0, while an if nested in another gives if:2 else:1. In case_in_an_if_without_begin the if
// has its else, so only the case is named.
INSTANTIATE_TEST_SUITE_P(
    EventsAndBodies, QuietShapes,
    ::testing::Values(
        QuietCase{"blocks_triggered_by_named_events", kEvents, kToggles, kToggleWarnings},
        QuietCase{"events_of_another_module",
                    kEvents + waiters("event go, stop;\n", "begin -> go; if (a) ->> stop; end\n", "ev2"),
                    waiters("reg go, stop;\n", "begin go <= ~go; if (a) stop <= ~stop; end\n", "ev2") + kEvents,
                    kToggleWarnings},
        QuietCase{"case_without_begin",
                    comb("always_comb\n  case (s)\n    2'd0: y = 4'd1;\n    2'd1: y = 4'd2;\n"
                         "    default: y = 4'd0;\n  endcase\n"),
                    comb("always_comb\n  case (s)\n    2'd0: y = 4'd1;\n    2'd1: y = 4'd2;\n  endcase\n"),
                    {"latch: case without default"}},
        QuietCase{"if_else_without_begin", comb("always @(*) if (a) y = 4'd1; else y = 4'd0;\n"),
                    comb("always @(*) if (a) y = 4'd1;\n"), {"latch: if without else (if:1 else:0)"}},
        QuietCase{"else_if_chain_over_lines",
                    comb("always @(*)\n  if (a) y = 4'd1;\n  else if (b) y = 4'd2;\n  else y = 4'd0;\n"),
                    comb("always @(*)\n  if (a) y = 4'd1;\n  else if (b) y = 4'd2;\n"),
                    {"latch: if without else (if:1 else:0)"}},
        QuietCase{"nested_ifs_without_begin",
                    comb("always @*\n  if (a)\n    if (b) y = 4'd1;\n    else y = 4'd2;\n  else y = 4'd3;\n"),
                    comb("always @*\n  if (a)\n    if (b) y = 4'd1;\n    else y = 4'd2;\n"),
                    {"latch: if without else (if:2 else:1)"}},
        QuietCase{"case_in_an_if_without_begin",
                    comb("always @* if (a) case (s) 2'd0: y = 4'd1; default: y = 4'd2; endcase else y = 4'd0;\n"),
                    comb("always @* if (a) case (s) 2'd0: y = 4'd1; 2'd1: y = 4'd2; endcase else y = 4'd0;\n"),
                    {"latch: case without default"}},
        QuietCase{"unique_case_without_begin",
                    comb("always_comb unique case (s) 2'd0: y = 4'd1; 2'd1, 2'd2: y = 4'd2; default: y = 4'd3; "
                         "endcase\n"),
                    comb("always_comb unique case (s) 2'd0: y = 4'd1; 2'd1, 2'd2: y = 4'd2; endcase\n"),
                    {"latch: case without default"}},
        QuietCase{"loop_body_without_begin",
                    comb("always @(*)\n  for (i = 0; i < 4; i = i + 1)\n    if (s[0]) y[i] = a;\n    else y[i] = b;\n"),
                    comb("always @(*)\n  for (i = 0; i < 4; i = i + 1)\n    if (s[0]) y[i] = a;\n"),
                    {"latch: if without else (if:1 else:0)"}}),
    [](const ::testing::TestParamInfo<QuietCase>& i) { return std::string(i.param.name); });

// A clocked body without begin drives what its later branches assign.
std::string clocked(const std::string& extra) {
    return "module sq(input clk, input rst, input [1:0] s, input [3:0] d, output reg [3:0] q, output reg [3:0] r);\n"
           "always @(posedge clk)\n  if (rst) q <= 4'd0;\n  else case (s)\n    2'd0: q <= d;\n"
           "    default: if (d[0]) r <= d; else r <= ~d;\n  endcase\n" + extra + "endmodule\n";
}

// A second instantiation of the Shapes fixture, so its rows go through the same test as the first
// table. The prefix has to differ from Table. The last row expects two errors from one added
// assign: the conflict, reported at the always block, and the assignment to a reg, reported at the
// assign itself.
INSTANTIATE_TEST_SUITE_P(
    BodiesWithoutBegin, Shapes,
    ::testing::Values(ShapeCase{"clocked_case_in_an_else", clocked(""), clocked("always @(posedge clk) r <= d;\n"),
                                {"2 multi-driver: signal 'r' driven in 2 always blocks (lines: 2, 8)"}},
                      ShapeCase{"driven_in_an_else_and_by_an_assign", clocked(""),
                                clocked("assign r = d;\n"),
                                {"2 multi-driver: signal 'r' driven by both assign and always",
                                 "8 reg-assign: reg signal 'r' cannot be assigned by continuous assignment (use wire "
                                 "instead)"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

}  // namespace
