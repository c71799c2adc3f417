// The checks: per id a module that raises it and close variants that must stay quiet.
#include "LintTestUtil.h"

#include "lint/LintJson.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace lint_test;
using orvane::lint::LintDiagnostic;

// The line counts from 0, while line numbers quoted in messages count from 1. An always on the
// third line is W(2, ...), and two blocks at indexes 4 and 9 are E(4, ...) with "(lines: 5, 10)"
// in the text.
LintDiagnostic W(int line, const char* check, std::string msg) { return {"warning", line, check, std::move(msg)}; }
// Severity is part of the comparison, so the choice of helper matters. The tables expect
// multi-driver, dupli-inst, reg-assign and wire-always as errors and their other ids as warnings.
LintDiagnostic E(int line, const char* check, std::string msg) { return {"error", line, check, std::move(msg)}; }

// Moves the following text down by n lines. In "dupli_inst" the first instance follows one line
// and pad(10), so it is at index 11; after its own line and pad(8) the second is at index 20. That
// gives E(20, ...) with "(lines: 12, 21)". n must not be negative, because the cast would turn it
// into a huge length.
std::string pad(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

struct CheckCase {
    const char* name;
    // Signals that do not matter to a case, such as clk, en or a, are often left undeclared; that
    // alone raises no finding. Declaring one later in the text could add a used-bef-declare
    // warning.
    std::string text;
    // The complete result in the order of output, not just the finding the case is named after. An
    // empty list demands that every check stays quiet.
    std::vector<LintDiagnostic> expected;
};

// Failure output shows the case name through this overload, which GoogleTest finds by argument
// type, instead of a dump of the object.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Three instantiations share this fixture: Table, Pairing and ScopesMembersSelects. The prefix
// becomes part of the test name, so a case name has to be unique only within its own table.
class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, WholeResult) {
    // The result is kept as text because the comparison below is on the exact string. A change in
    // the order of findings, in a message or in a severity fails the case even if the same places
    // are reported.
    const std::string result = lint(GetParam().text);
    // The expected side below is written by findings_json, so agreement with it does not prove
    // that the format is right. This check looks at the JSON form separately, and
    // ExampleOfTheExport compares with a literal.
    EXPECT_TRUE(is_valid_json_array(result)) << result;
    EXPECT_EQ(result, orvane::lint::findings_json(GetParam().expected)) << GetParam().text;
}

// Holds the name 'w', so it fits only cases whose wire is called w; those for i, o, q and t spell
// the message out.
const std::string kWire = "wire signal 'w' cannot be assigned in always block (use reg instead)";

// Which place a finding points to depends on the check. multi-driver and repeated-assig give the
// first of the clashing places; dupli-define and dupli-inst give the second. For "reg b; reg a;
// reg b; reg a; reg b;" at indexes 1 to 5, b is reported at 3 and a at 4. latch and
// blocking-assign give the line of the always, but width-mismatch gives that of the item: in
// "width_always_item_line" the block starts at 2 and the finding is at 5. The case "order" expects
// indexes 4, 3, 5, so sorting the output would break it.
INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        // latch
        CheckCase{"latch_if", "module m;\nreg y;\nalways @(*) begin if (en) y = a; end\nendmodule\n",
                  {W(2, "latch", "if without else (if:1 else:0)")}},
        CheckCase{"latch_case", "module m;\nreg y;\nalways @(*) begin case (s) 0: y = a; endcase end\nendmodule\n",
                  {W(2, "latch", "case without default")}},
        CheckCase{"latch_quiet",
                  "module m;\nreg y, z, q;\nalways @(*) begin if (en) y = a; else y = b; end\n"
                  "always @(*) begin case (s) 0: z = a; default: z = b; endcase end\n"
                  "always @(posedge clk) if (en) q <= a;\nendmodule\n",
                  {}},
        // multi-driver
        CheckCase{"multi_driver",
                  "module m;\nlogic q;\nassign q = c;\n\nalways @(posedge clk) q <= a;\n" + pad(4) +
                      "always @(posedge clk) q <= b;\nendmodule\n",
                  {E(4, "multi-driver", "signal 'q' driven in 2 always blocks (lines: 5, 10)"),
                   E(2, "multi-driver", "signal 'q' driven by both assign and always")}},
        CheckCase{"multi_driver_one_block",
                  "module m;\nlogic q;\nalways @(posedge clk) begin q <= a; q <= b; end\nendmodule\n", {}},
        CheckCase{"multi_driver_names_differ_in_case",
                  "module m;\nlogic q, Q;\nalways @(posedge clk) Q <= a;\nalways @(posedge clk) q <= b;\nendmodule\n",
                  {}},
        // width-mismatch
        CheckCase{"width_assign", "module m;\nwire [7:0] y;\nassign y = 4'b1010;\nendmodule\n",
                  {W(2, "width-mismatch", "assign 'y' LHS=8bit RHS=4bit")}},
        CheckCase{"width_always_item_line",
                  "module m;\nreg [1:0] r;\nalways @(posedge clk)\nif (a &&\nb)\nr <= 8'd3;\nendmodule\n",
                  {W(5, "width-mismatch", "always 'r' LHS=2bit RHS=8bit")}},
        CheckCase{"width_quiet",
                  "module m;\nwire [7:0] y, v;\nwire x;\nreg [1:0] r;\nassign y = 8'hFF;\nassign y[3:0] = 4'b1010;\n"
                  "assign {a, b} = 4'b1010;\nassign v = x;\nalways @(posedge clk) r[0] <= 8'd3;\nendmodule\n",
                  {}},
        // blocking-assign
        CheckCase{"blocking_sequential",
                  "module m;\nreg a, b;\nalways @(posedge clk) begin a = x; b = y; end\nendmodule\n",
                  {W(2, "blocking-assign", "sequential always uses '=' (2x), suggest '<='")}},
        CheckCase{"blocking_combinational", "module m;\nreg y;\nalways @(*) y <= a;\nendmodule\n",
                  {W(2, "blocking-assign", "combinational always uses '<=' (1x), suggest '='")}},
        CheckCase{"blocking_quiet",
                  "module m;\nreg a, b, y;\nalways @(posedge clk) begin a <= x; b <= y; end\n"
                  "always @(*) y = a;\nendmodule\n",
                  {}},
        // dupli-define
        CheckCase{"dupli_reg_then_output", "module m;\nreg x;\noutput x;\nendmodule\n",
                  {W(2, "dupli-define", "signal 'x' defined 2 times")}},
        CheckCase{"dupli_names_differ_in_case", "module m;\nreg Foo;\nreg foo;\nendmodule\n", {}},
        CheckCase{"dupli_parameter", "module m;\nparameter W = 8;\nparameter W = 8;\nendmodule\n",
                  {W(2, "dupli-define", "parameter 'W' defined 2 times")}},
        CheckCase{"dupli_order_of_first_declaration",
                  "module m;\nreg b;\nreg a;\nreg b;\nreg a;\nreg b;\nendmodule\n",
                  {W(3, "dupli-define", "signal 'b' defined 3 times"), W(4, "dupli-define", "signal 'a' defined 2 times")}},
        CheckCase{"dupli_port_then_reg", "module m;\noutput x;\nreg x;\nendmodule\n", {}},
        // repeated-assig
        CheckCase{"repeated", "module m;\nwire y;\nassign y = a;\nassign y = b;\nendmodule\n",
                  {W(2, "repeated-assig", "signal 'y' assigned 2 times by assign")}},
        CheckCase{"repeated_same_branch",
                  "module m;\nwire y;\nif (W) begin\n  assign y = a;\n  assign y = b;\nend else begin\nend\nendmodule\n",
                  {W(3, "repeated-assig", "signal 'y' assigned 2 times by assign")}},
        CheckCase{"repeated_generate_begin_end",
                  "module m;\nwire y;\ngenerate\nif (W) begin\n  assign y = a;\nend else begin\n  assign y = b;\n"
                  "end\nendgenerate\nendmodule\n",
                  {}},
        CheckCase{"repeated_one_line_branches",
                  "module m;\nwire y;\nif (W) assign y = a;\nelse assign y = b;\nendmodule\n", {}},
        CheckCase{"repeated_generate_case_items",
                  "module m;\nwire y;\ncase (W)\n0: assign y = a;\n1: assign y = b;\nendcase\nendmodule\n", {}},
        CheckCase{"repeated_concatenation", "module m;\nwire y, z;\nassign {y, z} = a;\nassign {y, z} = b;\nendmodule\n",
                  {}},
        // used-bef-declare
        CheckCase{"used_before_declaration",
                  "module m;\nreg q;\n\n\nalways @(posedge clk) q <= x;\n" + pad(6) + "wire x;\nendmodule\n",
                  {W(4, "used-bef-declare", "signal 'x' used at line 5 before declaration at line 12")}},
        CheckCase{"used_after_declaration",
                  "module m;\nreg q;\nwire x;\nalways @(posedge clk) q <= x;\nalways @(posedge clk) q <= u;\nendmodule\n",
                  {E(3, "multi-driver", "signal 'q' driven in 2 always blocks (lines: 4, 5)")}},
        // comb-loop
        CheckCase{"loop_assign", "module m;\nwire a, b;\nassign a = a & b;\nendmodule\n",
                  {W(2, "comb-loop", "assign 'a' feeds back to itself")}},
        CheckCase{"loop_assign_names_differ_in_case", "module m;\nwire A;\nassign A = a;\nendmodule\n", {}},
        CheckCase{"loop_always", "module m;\nreg x;\nalways @(*) x = x + 1;\nendmodule\n",
                  {W(2, "comb-loop", "signal 'x' feeds back to itself in always")}},
        CheckCase{"loop_quiet",
                  "module m;\nwire a, ab;\nreg x;\nassign a = ab;\nalways @(posedge clk) x <= x + 1;\nendmodule\n", {}},
        // dupli-inst
        CheckCase{"dupli_inst",
                  "module m;\n" + pad(10) + "sub u0 (.a(x));\n" + pad(8) + "sub u0 (.a(x));\nendmodule\n",
                  {E(20, "dupli-inst", "instance 'u0' instantiated 2 times (lines: 12, 21)")}},
        CheckCase{"dupli_inst_names_differ_in_case",
                  "module m;\n" + pad(10) + "sub u0 (.a(x));\n" + pad(8) + "sub U0 (\n  .a(x)\n);\nendmodule\n", {}},
        CheckCase{"dupli_inst_three",
                  "module m;\nsub u0 (.a(x));\nsub u0 (.a(x));\nsub u0 (.a(x));\nendmodule\n",
                  {E(2, "dupli-inst", "instance 'u0' instantiated 3 times (lines: 2, 3, 4)")}},
        CheckCase{"dupli_inst_quiet", "module m;\nsub u0 (.a(x));\nsub u1 (.a(x));\nendmodule\n", {}},
        // reg-assign
        CheckCase{"reg_assign", "module m;\nreg r;\nassign r = a;\nendmodule\n",
                  {E(2, "reg-assign", "reg signal 'r' cannot be assigned by continuous assignment (use wire instead)")}},
        CheckCase{"reg_assign_output_reg", "module m;\noutput reg r;\nassign r = a;\nendmodule\n",
                  {E(2, "reg-assign", "reg signal 'r' cannot be assigned by continuous assignment (use wire instead)")}},
        CheckCase{"reg_assign_concatenation", "module m;\nreg r;\nwire w;\nassign {r, w} = a;\nendmodule\n",
                  {E(3, "reg-assign", "reg signal 'r' cannot be assigned by continuous assignment (use wire instead)")}},
        CheckCase{"reg_assign_quiet", "module m;\nlogic l;\nwire w;\nassign l = a;\nassign w = a;\nendmodule\n", {}},
        // wire-always
        CheckCase{"wire_always", "module m;\nwire w;\nalways @(*) w = a;\nendmodule\n", {E(2, "wire-always", kWire)}},
        CheckCase{"wire_always_input", "module m;\ninput i;\nalways @(*) i = a;\nendmodule\n",
                  {E(2, "wire-always", "wire signal 'i' cannot be assigned in always block (use reg instead)")}},
        CheckCase{"wire_always_output", "module m;\noutput o;\nalways @(*) o = a;\nendmodule\n",
                  {E(2, "wire-always", "wire signal 'o' cannot be assigned in always block (use reg instead)")}},
        CheckCase{"wire_always_output_then_wire", "module m;\noutput q;\nwire q;\nalways @(*) q = a;\nendmodule\n",
                  {E(3, "wire-always", "wire signal 'q' cannot be assigned in always block (use reg instead)")}},
        CheckCase{"wire_always_input_then_reg", "module m;\ninput i;\nreg i;\nalways @(*) i = a;\nendmodule\n",
                  {E(3, "wire-always", "wire signal 'i' cannot be assigned in always block (use reg instead)")}},
        CheckCase{"wire_always_quiet",
                  "module m;\noutput reg o;\nreg r;\nlogic l;\nalways @(*) begin o = a; r = a; l = a; end\nendmodule\n",
                  {}},
        CheckCase{"wire_always_reg_then_output", "module m;\nreg q;\noutput q;\nalways @(*) q = a;\nendmodule\n",
                  {W(2, "dupli-define", "signal 'q' defined 2 times")}},
        CheckCase{"wire_always_output_then_reg", "module m;\noutput q;\nreg q;\nalways @(*) q = a;\nendmodule\n", {}},
        // order: check by check, then the open conditionals; nothing sorted by line
        CheckCase{"order",
                  "module m;\nwire w;\nreg y;\nalways @(*) w = a;\nalways @(*) begin if (en) y = b; end\n`ifdef X\n"
                  "endmodule\n",
                  {W(4, "latch", "if without else (if:1 else:0)"), E(3, "wire-always", kWire),
                   W(5, "unclosed-cond", "conditional directive `ifdef unclosed (missing `endif)")}},
        CheckCase{"large_sizes_within_range",
                  "module m;\nwire [7:0] y;\nwire [2147483647:0] z;\nassign y = 2147483647'd0;\nassign z = 4'd1;\n"
                  "endmodule\n",
                  {W(3, "width-mismatch", "assign 'y' LHS=8bit RHS=2147483647bit")}}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

const std::string kValidTwice = "signal 'valid' driven in 2 always blocks";
// Used where a name is a wire in the first module and a reg in the second. The assign at index 5
// is in the second module, so the kind must come from the declaration at index 4. Taking the first
// declaration of r in the whole text would find the wire at index 1 and lose the error.
const std::string kRegAssign = "reg signal 'r' cannot be assigned by continuous assignment (use wire instead)";

// Checks that pair two places count only places that can exist in one elaborated module: one
// module, and not two alternatives of one generate construct. Each case beside a close variant
// whose pair can exist and is still reported.
INSTANTIATE_TEST_SUITE_P(
    Pairing, Checks,
    ::testing::Values(
        CheckCase{"two_modules_each_drive_valid",
                  "module a;\nreg valid;\nalways @(posedge clk) valid <= 1'b1;\nendmodule\n"
                  "module b;\nreg valid;\nalways @(posedge clk) valid <= 1'b0;\nendmodule\n",
                  {}},
        CheckCase{"one_module_two_blocks_drive_valid",
                  "module a;\nreg valid;\nalways @(posedge clk) valid <= 1'b1;\nalways @(negedge clk) valid <= 1'b0;\n"
                  "endmodule\nmodule b;\nreg valid;\nalways @(posedge clk) valid <= 1'b0;\nendmodule\n",
                  {E(2, "multi-driver", kValidTwice + " (lines: 3, 4)")}},
        CheckCase{"generate_if_else_one_block_per_branch",
                  "module m;\nreg data;\ngenerate\nif (W == 1) begin : a\n  always @(posedge clk) data <= x;\n"
                  "end else begin : b\n  always @(posedge clk) data <= y;\nend\nendgenerate\nendmodule\n",
                  {}},
        CheckCase{"generate_if_else_both_blocks_in_else",
                  "module m;\nreg data;\ngenerate\nif (W == 1) begin : a\nend else begin : b\n"
                  "  always @(posedge clk) data <= x;\n  always @(posedge clk) data <= y;\nend\nendgenerate\nendmodule\n",
                  {E(5, "multi-driver", "signal 'data' driven in 2 always blocks (lines: 6, 7)")}},
        CheckCase{"generate_case_one_instance_per_item",
                  "module m;\ncase (KIND)\n0: begin : g_bufg\n  BUFG u0 (.I(i), .O(o));\nend\n"
                  "1: begin : g_bufio\n  wire t;\n  BUFIO u0 (.I(i), .O(t));\nend\nendcase\nendmodule\n",
                  {}},
        CheckCase{"generate_case_instance_twice_in_one_item",
                  "module m;\ncase (KIND)\n0: begin : g_bufg\n  BUFG u0 (.I(i), .O(o));\n  BUFG u0 (.I(i), .O(p));\nend\n"
                  "default: BUFIO u1 (.I(i), .O(o));\nendcase\nendmodule\n",
                  {E(4, "dupli-inst", "instance 'u0' instantiated 2 times (lines: 4, 5)")}},
        CheckCase{"else_if_chain_of_three",
                  "module m;\nreg data;\nif (W == 1)\n  always @(posedge clk) data <= x;\nelse if (W == 2)\n"
                  "  always @(posedge clk) data <= y;\nelse begin\n  always @(posedge clk) data <= z;\nend\nendmodule\n",
                  {}},
        CheckCase{"else_if_chain_two_blocks_in_the_middle",
                  "module m;\nreg data;\nif (W == 1)\n  always @(posedge clk) data <= x;\nelse if (W == 2) begin\n"
                  "  always @(posedge clk) data <= y;\n  always @(negedge clk) data <= z;\nend else\n"
                  "  always @(posedge clk) data <= z;\nendmodule\n",
                  {E(5, "multi-driver", "signal 'data' driven in 2 always blocks (lines: 6, 7)")}},
        CheckCase{"nested_generate_if_all_exclusive",
                  "module m;\nreg d;\nif (A) begin : a\n  if (B) begin : b\n    always @(posedge clk) d <= x;\n"
                  "  end else begin : c\n    always @(posedge clk) d <= y;\n  end\nend else begin : e\n"
                  "  always @(posedge clk) d <= z;\nend\nendmodule\n",
                  {}},
        CheckCase{"nested_generate_if_outer_branch_block_meets_inner",
                  "module m;\nreg d;\nif (A) begin : a\n  if (B) begin : b\n    always @(posedge clk) d <= x;\n"
                  "  end\n  always @(posedge clk) d <= y;\nend else begin : e\n  always @(posedge clk) d <= z;\nend\n"
                  "endmodule\n",
                  {E(4, "multi-driver", "signal 'd' driven in 2 always blocks (lines: 5, 7)")}},
        CheckCase{"assign_and_always_in_two_alternatives",
                  "module m;\nlogic q;\nif (A) begin : g\n  assign q = a;\nend else begin : h\n"
                  "  always @(posedge clk) q <= b;\nend\nendmodule\n",
                  {}},
        CheckCase{"assign_and_always_of_one_module",
                  "module m;\nlogic q;\nassign q = a;\nalways @(posedge clk) q <= b;\nendmodule\n"
                  "module n;\nlogic q;\nassign q = a;\nendmodule\n",
                  {E(2, "multi-driver", "signal 'q' driven by both assign and always")}},
        CheckCase{"wire_in_a_always_in_b",
                  "module a;\nwire w;\nendmodule\nmodule b;\nreg q;\nalways @(posedge clk) w <= q;\nendmodule\n", {}},
        CheckCase{"wire_and_always_in_one_module",
                  "module a;\nwire w;\nreg q;\nalways @(posedge clk) w <= q;\nendmodule\n", {E(3, "wire-always", kWire)}},
        CheckCase{"reg_in_a_assign_in_b", "module a;\nreg r;\nendmodule\nmodule b;\nassign r = x;\nendmodule\n", {}},
        CheckCase{"reg_and_assign_after_a_second_module",
                  "module a;\nwire r;\nendmodule\nmodule b;\nreg r;\nassign r = x;\nendmodule\n",
                  {E(5, "reg-assign", kRegAssign)}},
        CheckCase{"local_declarations_of_two_alternatives",
                  "module m;\nif (A) begin : g\n  reg r;\n  wire y;\nend else begin : h\n  reg r;\n  wire y;\nend\n"
                  "endmodule\n",
                  {}},
        CheckCase{"declarations_and_parameters_of_two_modules",
                  "module a;\nparameter W = 8;\nreg r;\nreg r;\nendmodule\nmodule b;\nparameter W = 4;\nparameter W = 2;\n"
                  "reg r;\nendmodule\n",
                  {W(3, "dupli-define", "signal 'r' defined 2 times"), W(7, "dupli-define", "parameter 'W' defined 2 times")}},
        CheckCase{"ports_and_assigns_of_two_modules",
                  "module a (clk, y);\ninput clk;\noutput y;\nassign y = clk;\nendmodule\n"
                  "module b (clk, y);\ninput clk;\noutput y;\nassign y = ~clk;\nendmodule\n",
                  {}},
        CheckCase{"generate_case_items_of_several_statements",
                  "module m;\nwire y;\ncase (W)\n0: begin : g0\n  wire t;\n  assign t = a;\n  assign y = t;\nend\n"
                  "default: begin : g1\n  wire t;\n  assign t = b;\n  assign y = t;\nend\nendcase\nendmodule\n",
                  {}},
        CheckCase{"procedural_branches_are_no_alternatives",
                  "module m;\nreg q;\nalways @(posedge clk)\n  if (a) q <= 1'b1;\n  else q <= 1'b0;\n"
                  "always @(posedge clk) begin\n  case (s)\n    0: q <= 1'b0;\n    default: q <= 1'b1;\n  endcase\nend\n"
                  "endmodule\n",
                  {E(2, "multi-driver", "signal 'q' driven in 2 always blocks (lines: 3, 6)")}}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// Lines joined by LF, so that a case's line numbers are its indexes in the list.
std::string sv(std::initializer_list<const char*> lines) {
    // An element's index is the line for W and E, and index plus one is the number in messages. In
    // "overlapping_constant_selects_in_blocks" the blocks for v are at indexes 3 to 6, so the
    // finding is E(3, ...) with "(lines: 4, 5, 6, 7)". There v[3:0] meets v[2 +: 4], which covers
    // bits 5 to 2, and v[8'd15] meets v[15:12]; the two separate clashes share one finding because
    // they concern one name.
    std::string out;
    // The last line gets its LF too. An element must not contain a line feed itself, or the
    // indexes after it would no longer match the lines.
    for (const char* l : lines) out += std::string(l) + "\n";
    return out;
}

// SystemVerilog shapes: generate blocks scope their declarations and instance names, a member
// target drives its first name, selects of one vector pair only where their constant bits
// overlap. Each legal shape beside its faulty twin.
INSTANTIATE_TEST_SUITE_P(
    ScopesMembersSelects, Checks,
    ::testing::Values(
        CheckCase{"sibling_loops_each_declare_and_drive_rf_reg_q",
                  sv({"module rf;",                                               // 0
                      "  for (genvar i = 0; i < 4; i++) begin : g_data",          // 1
                      "    logic [7:0] rf_reg_q;",                                // 2
                      "    always_ff @(posedge clk) rf_reg_q <= d[i];",           // 3
                      "    assign q[i] = rf_reg_q;",                              // 4
                      "  end",                                                    // 5
                      "  for (genvar i = 0; i < 4; i++) begin : g_ecc",           // 6
                      "    logic [7:0] rf_reg_q;",                                // 7
                      "    always_ff @(posedge clk) rf_reg_q <= ~d[i];",          // 8
                      "  end",                                                    // 9
                      "endmodule"}),
                  {}},
        CheckCase{"two_blocks_of_one_loop_drive_its_rf_reg_q",
                  sv({"module rf;",
                      "  for (genvar i = 0; i < 4; i++) begin : g_data",
                      "    logic [7:0] rf_reg_q;",
                      "    always_ff @(posedge clk) rf_reg_q <= d[i];",
                      "    always_ff @(posedge clk) rf_reg_q <= ~d[i];",
                      "  end",
                      "endmodule"}),
                  {E(3, "multi-driver", "signal 'rf_reg_q' driven in 2 always blocks (lines: 4, 5)")}},
        CheckCase{"blocks_of_sibling_loops_drive_the_module_s_q",
                  sv({"module m;",
                      "  logic q;",
                      "  for (genvar i = 0; i < 2; i++) begin : g_a",
                      "    always_ff @(posedge clk) q <= a[i];",
                      "  end",
                      "  for (genvar i = 0; i < 2; i++) begin : g_b",
                      "    always_ff @(posedge clk) q <= b[i];",
                      "  end",
                      "endmodule"}),
                  {E(3, "multi-driver", "signal 'q' driven in 2 always blocks (lines: 4, 7)")}},
        CheckCase{"one_instance_name_in_sibling_loops",
                  sv({"module m;",
                      "  for (genvar i = 0; i < 2; i++) begin : g_data",
                      "    ecc_dec data_ecc_dec (.in(a[i]), .out(b[i]));",
                      "  end",
                      "  for (genvar i = 0; i < 2; i++) begin : g_tag",
                      "    ecc_dec data_ecc_dec (.in(c[i]), .out(e[i]));",
                      "  end",
                      "  for (genvar i = 0; i < 2; i++)",
                      "    ecc_dec u_bare (.in(a[i]), .out(f[i]));",
                      "  for (genvar i = 0; i < 2; i++)",
                      "    ecc_dec u_bare (.in(c[i]), .out(h[i]));",
                      "endmodule"}),
                  {}},
        CheckCase{"one_instance_name_twice_in_one_loop",
                  sv({"module m;",
                      "  for (genvar i = 0; i < 2; i++) begin : g_data",
                      "    ecc_dec data_ecc_dec (.in(a[i]), .out(b[i]));",
                      "    ecc_dec data_ecc_dec (.in(c[i]), .out(e[i]));",
                      "  end",
                      "endmodule"}),
                  {E(3, "dupli-inst", "instance 'data_ecc_dec' instantiated 2 times (lines: 3, 4)")}},
        CheckCase{"member_target_beside_a_signal_of_the_member_s_name",
                  sv({"module m;",
                      "  typedef struct packed { logic mie; logic mpie; } status_t;",
                      "  status_t s;",
                      "  logic mie;",
                      "  always_comb begin",
                      "    s = '0;",
                      "    s.mie = x;",
                      "  end",
                      "  always_ff @(posedge clk) mie <= y;",
                      "endmodule"}),
                  {}},
        CheckCase{"two_blocks_write_mie",
                  sv({"module m;",
                      "  logic mie;",
                      "  always_comb begin",
                      "    mie = x;",
                      "  end",
                      "  always_ff @(posedge clk) mie <= y;",
                      "endmodule"}),
                  {E(2, "multi-driver", "signal 'mie' driven in 2 always blocks (lines: 3, 6)")}},
        CheckCase{"members_of_one_struct_in_two_blocks",
                  sv({"module m;",
                      "  always_comb s.mie = x;",
                      "  always_comb s[1].mpie = y;",
                      "  always_comb s.mpie = y;",
                      "  always_comb t.a.b = x;",
                      "  always_comb t.a.c = y;",
                      "endmodule"}),
                  {}},
        CheckCase{"one_member_in_two_blocks",
                  sv({"module m;",
                      "  always_comb s.mie = x;",
                      "  always_comb s.mie = y;",
                      "endmodule"}),
                  {E(1, "multi-driver", "signal 's' driven in 2 always blocks (lines: 2, 3)")}},
        CheckCase{"whole_struct_and_a_member",
                  sv({"module m;",
                      "  always_comb s.mie = x;",
                      "  always_ff @(posedge clk) s <= y;",
                      "endmodule"}),
                  {E(1, "multi-driver", "signal 's' driven in 2 always blocks (lines: 2, 3)")}},
        CheckCase{"member_read_before_a_signal_of_the_member_s_name",
                  sv({"module m;", "  always_comb y = s.mie & s . mpie;", "  logic mie, mpie;", "endmodule"}), {}},
        CheckCase{"signal_read_before_its_declaration",
                  sv({"module m;", "  always_comb y = mie;", "  logic mie;", "endmodule"}),
                  {W(1, "used-bef-declare", "signal 'mie' used at line 2 before declaration at line 3")}},
        CheckCase{"assign_bit_5_beside_bits_4_to_0",
                  sv({"module m;",
                      "  logic [5:0] shift_amt;",
                      "  assign shift_amt[5] = a;",
                      "  always_comb begin",
                      "    shift_amt[4:0] = b;",
                      "  end",
                      "endmodule"}),
                  {}},
        CheckCase{"assign_bit_3_inside_bits_4_to_0",
                  sv({"module m;",
                      "  logic [5:0] v;",
                      "  assign v[3] = a;",
                      "  always_comb begin",
                      "    v[4:0] = b;",
                      "  end",
                      "endmodule"}),
                  {E(2, "multi-driver", "signal 'v' driven by both assign and always")}},
        CheckCase{"assign_whole_beside_bit_0",
                  sv({"module m;",
                      "  logic [5:0] v;",
                      "  assign v = a;",
                      "  always_comb v[0] = b;",
                      "endmodule"}),
                  {E(2, "multi-driver", "signal 'v' driven by both assign and always")}},
        CheckCase{"variable_index_in_a_latch_loop_beside_element_0",
                  sv({"module m;",
                      "  logic [7:0] rf_data [4];",
                      "  assign rf_data[0] = '0;",
                      "  always_latch begin",
                      "    for (int i = 1; i < 4; i++) begin",
                      "      if (we[i]) rf_data[i] = wdata;",
                      "    end",
                      "  end",
                      "endmodule"}),
                  {W(3, "latch", "if without else (if:1 else:0)")}},
        CheckCase{"variable_index_beside_the_whole_name",
                  sv({"module m;",
                      "  logic [3:0] v;",
                      "  assign v = a;",
                      "  always_comb v[i] = b;",
                      "endmodule"}),
                  {E(2, "multi-driver", "signal 'v' driven by both assign and always")}},
        CheckCase{"disjoint_constant_selects_in_blocks",
                  sv({"module m;",
                      "  logic [15:0] v;",
                      "  logic [7:0] mem [4];",
                      "  always_comb v[3:0] = a;",
                      "  always_comb v[4 +: 4] = b;",
                      "  always_comb v[15 -: 8] = c;",
                      "  always_comb mem[0] = a;",
                      "  always_comb mem[1][3:0] = b;",
                      "  always_comb mem[1][7:4] = c;",
                      "  always_comb v[P] = d;",
                      "  always_comb v[P] = e;",
                      "endmodule"}),
                  {}},
        CheckCase{"overlapping_constant_selects_in_blocks",
                  sv({"module m;",
                      "  logic [15:0] v;",
                      "  logic [7:0] mem [4];",
                      "  always_comb v[3:0] = a;",
                      "  always_comb v[2 +: 4] = b;",
                      "  always_comb v[8'd15] = c;",
                      "  always_comb v[15:12] = d;",
                      "  always_comb mem[1] = a;",
                      "  always_comb mem[1][7:4] = c;",
                      "endmodule"}),
                  {E(3, "multi-driver", "signal 'v' driven in 4 always blocks (lines: 4, 5, 6, 7)"),
                   E(7, "multi-driver", "signal 'mem' driven in 2 always blocks (lines: 8, 9)")}},
        CheckCase{"local_logic_beside_a_module_wire",
                  sv({"module m;",
                      "  wire t;",
                      "  reg r;",
                      "  for (genvar i = 0; i < 2; i++) begin : g",
                      "    logic t;",
                      "    logic r;",
                      "    always_comb t = a[i];",
                      "    assign r = b[i];",
                      "  end",
                      "endmodule"}),
                  {}},
        CheckCase{"module_wire_driven_in_a_loop",
                  sv({"module m;",
                      "  wire t;",
                      "  reg r;",
                      "  for (genvar i = 0; i < 2; i++) begin : g",
                      "    always_comb t = a[i];",
                      "    assign r = b[i];",
                      "  end",
                      "endmodule"}),
                  {E(5, "reg-assign", "reg signal 'r' cannot be assigned by continuous assignment (use wire instead)"),
                   E(4, "wire-always", "wire signal 't' cannot be assigned in always block (use reg instead)")}},
        CheckCase{"declarations_local_to_blocks_functions_and_tasks",
                  sv({"module m;",
                      "  reg d;",
                      "  function f;",
                      "    input d;",
                      "    f = d;",
                      "  endfunction",
                      "  always @(posedge clk) d <= f(q);",
                      "  always_comb begin : p0",
                      "    logic tmp;",
                      "    tmp = a;",
                      "    y0 = tmp;",
                      "  end",
                      "  always_comb begin : p1",
                      "    logic tmp;",
                      "    tmp = b;",
                      "    y1 = tmp;",
                      "  end",
                      "endmodule"}),
                  {}},
        CheckCase{"locals_of_nested_procedural_blocks",
                  sv({"module m;",
                      "  always_comb begin",
                      "    if (a) begin : n0",
                      "      logic tmp;",
                      "      tmp = b;",
                      "      y0 = tmp;",
                      "    end else y0 = c;",
                      "  end",
                      "  always_comb begin",
                      "    if (a) begin : n1",
                      "      logic tmp;",
                      "      tmp = c;",
                      "      y1 = tmp;",
                      "    end else y1 = b;",
                      "  end",
                      "endmodule"}),
                  {}},
        CheckCase{"two_declarations_in_one_loop",
                  sv({"module m;",
                      "  for (genvar i = 0; i < 2; i++) begin : g",
                      "    logic t;",
                      "    logic t;",
                      "  end",
                      "  for (genvar i = 0; i < 2; i++) begin : h",
                      "    logic t;",
                      "  end",
                      "endmodule"}),
                  {W(3, "dupli-define", "signal 't' defined 2 times")}}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(Checks, ExampleOfTheExport) {
    // The expected text is a literal, so this pins what a reader of the export depends on: the key
    // order severity, line, check, message, no spaces between tokens, and a line counted from 0.
    // The always is on the third line and has "line":2.
    EXPECT_EQ(lint("module m;\nreg y;\nalways @(*) if (en) y = a;\nendmodule\n"),
              R"J([{"severity":"warning","line":2,"check":"latch","message":"if without else (if:1 else:0)"}])J");
}

// A map copied, or grown in a vector of maps, finds its names in its own entries once the one it
// came from is gone (a vector grows by copies when a move may throw).
TEST(Checks, NameMapsCopiedOrMovedKeepFindingTheirNames) {
    std::vector<orvane::lint::NameMap<int>> maps(1);
    // A long and a short name are both needed. Strings usually keep short text inside the object
    // and long text in separate storage, so copying or moving an entry changes the address of the
    // characters in different ways. A map that still refers to the characters of an old entry
    // could find one of the names and miss the other.
    maps[0].insert("a_rather_long_signal_name_beyond_small_strings", 1);
    maps[0].insert("q", 2);
    // Growing by one from 2 to 39 makes the vector reallocate several times, so the first map is
    // relocated repeatedly. A single resize to 39 would test one relocation only.
    for (int grow = 2; grow < 40; ++grow) maps.resize(std::size_t(grow));
    // Declared outside the inner scope so that it outlives the map it is assigned from.
    orvane::lint::NameMap<int> copy;
    {
        const orvane::lint::NameMap<int> original = maps[0];
        // Copy assignment, not construction. The source is destroyed at the closing brace, so the
        // lookups below can succeed only through the entries of the copy itself.
        copy = original;
    }
    // The same lookups run on the map relocated by the vector and on the copy whose source is
    // gone. The absent name shows that a failed lookup gives a null pointer, not some other entry.
    for (const auto* m : {&maps[0], &copy}) {
        ASSERT_NE(m->find_name("a_rather_long_signal_name_beyond_small_strings"), nullptr);
        EXPECT_EQ(*m->find_name("q"), 2);
        EXPECT_EQ(m->find_name("absent"), nullptr);
    }
    // The third way to pass on the entries: the new map is built from the copy by move. Only the
    // new map is read afterwards, since nothing here relies on the state of the one moved from.
    orvane::lint::NameMap<int> moved = std::move(copy);
    EXPECT_EQ(*moved.find_name("q"), 2);
}

TEST(Checks, WidthOfRightHandSide) {
    // Stands in for the widths gathered from declarations, so that the function can be tested
    // without a module around it.
    orvane::lint::NameMap<int> widths;
    widths.insert("x4", 4);
    widths.insert("b1", 1);
    // -1 means that no width is known. A sized literal counts if it opens the text, whatever
    // follows: "4'b1010 + x4" gives 4. Spaces may precede it and surround the tick, but a line
    // feed in front gives -1. A name counts only when it is the whole text, in the same case and
    // wider than one bit: "x4 + 1", "X4" and "b1" all give -1. The signed form 8'sh0F and the
    // unsized 255 are not measured either.
    struct {
        const char* rhs;
        int width;
    } cases[] = {{"4'b1010 + x4", 4}, {" 12 ' h FF\r", 12}, {"X4", -1},   {"b1", -1},     {"nope", -1},
                 {"8'sh0F", -1},       {"255", -1},          {"", -1},   {"\n8'd1", -1}, {"x4 + 1", -1},
                 {"2147483647'd0", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(orvane::lint::rhs_bit_width(c.rhs, widths), c.width) << c.rhs;
    // The size before the tick has to fit an int. 2147483647, in the last row of the table, is the
    // largest that does; 2147483648 is one more and throws. Through lint() the exception becomes a
    // failure result, which OutOfRangeNumbersGiveTheFailureResult covers.
    EXPECT_THROW(orvane::lint::rhs_bit_width("99999999999'd0", widths), std::out_of_range);
    EXPECT_THROW(orvane::lint::rhs_bit_width("2147483648'd0", widths), std::out_of_range);
    // The first declaration's width counts.
    EXPECT_EQ(lint("module m;\nwire [7:0] y;\nwire [3:0] y;\nwire [3:0] x;\nassign y = x;\nendmodule\n"),
              R"J([{"severity":"warning","line":4,"check":"width-mismatch","message":"assign 'y' LHS=8bit RHS=4bit"},)J"
              R"J({"severity":"warning","line":2,"check":"dupli-define","message":"signal 'y' defined 2 times"}])J");
}

// A number beyond 32 bits in a measured literal or a first declaration's range ends the lint.
TEST(Checks, OutOfRangeNumbersGiveTheFailureResult) {
    // The failure replaces the whole result: the open `ifdef in the first and third texts is not
    // reported beside it. The message quotes the number as written, so "2147483648 'h 1" keeps its
    // spaces, and gives a line counted from 1. In the third text the declaration alone is enough;
    // nothing assigns y.
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"module m;\nwire [7:0] y;\nassign y = 99999999999'd0;\n`ifdef A\n", "number too large: 99999999999'd0 at line 3"},
        {"module m;\nreg [7:0] y;\nalways @(*)\n  y = 2147483648 'h 1;\n", "number too large: 2147483648 'h 1 at line 4"},
        {"module m;\nwire [99999999999:0] y;\n`ifdef A\n", "number too large: [99999999999:0] at line 2"},
    };
    for (const auto& c : cases) {
        const std::string r = lint(c.text);
        // Parsed instead of compared as text, so each field below is checked by name and a failure
        // shows which one differs.
        const auto j = parse_strict(r);
        // ASSERT, because the lines below read the first element. Exactly one is required:
        // findings made before the exception must not be mixed with the failure.
        ASSERT_EQ(j.size(), 1u) << r;
        EXPECT_EQ(j[0]["check"], "cpp-exception");
        EXPECT_EQ(j[0]["line"], 0);
        EXPECT_EQ(j[0]["severity"], "error");
        EXPECT_EQ(j[0]["message"], c.message);
    }
    // Only a declared target's rhs is measured.
    EXPECT_EQ(lint("module m;\nassign y = 99999999999'd0;\n"), "[]");
}

// Work that grows with the text only: a concatenation of many names on both sides, alone or
// sharing its operator with another assignment, keeps every finding and never runs out of budget.
TEST(Checks, WideConcatenationsKeepEveryFinding) {
    // The same findings are expected at both sizes. Work that grows with the square of the names
    // would increase 625-fold from 200 to 5000, which is where a budget would run out and findings
    // would go missing. n must be at least 8, or a7 would not be among the targets.
    for (const int n : {200, 5000}) {
        std::string lhs, rhs;
        for (int i = 0; i < n; ++i) {
            // The left side has no comma in front of a0, since it opens the braces.
            lhs += (i ? ", a" : "a") + std::to_string(i);
            // Each name here gets a leading comma, because the list is appended after a3 or a5.
            // Those two are the only names on both sides, and so the only feedback; the b names
            // occur nowhere on the left.
            rhs += ", b" + std::to_string(i);
        }
        // The second statement is read twice: as the assignment of "assign {...}" and of "{...}".
        const std::string text = "module m;\nreg a7;\nassign {" + lhs + "} = {a3" + rhs + "};\n" +
                                 "assign assign {" + lhs + "} = {a5" + rhs + "};\nendmodule\n";
        // a7 is the one declared name, so it is the only target whose kind is known and the only
        // one that can raise reg-assign.
        const std::string reg = "reg signal 'a7' cannot be assigned by continuous assignment (use wire instead)";
        // Four findings at either size: first both comb-loop warnings, then both reg-assign
        // errors, as the output goes check by check. The statement on the last assign line is read
        // twice but gives each finding once. No repeated-assig is expected although both
        // statements write the same names, as in the case "repeated_concatenation".
        EXPECT_EQ(lint(text), orvane::lint::findings_json({W(2, "comb-loop", "assign 'a3' feeds back to itself"),
                                                           W(3, "comb-loop", "assign 'a5' feeds back to itself"),
                                                           E(2, "reg-assign", reg), E(3, "reg-assign", reg)}))
            << n;
    }
}

}  // namespace
