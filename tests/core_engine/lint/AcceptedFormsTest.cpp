// Legal forms that compilers accept and the lint once misread, each beside a faulty twin of the same
// shape that must give exactly its findings: procedural continuous assignments, exclusive generate
// branches (labelled ends, unnamed branches, case items), string literals holding code, typed port
// lists, '$' inside names and writes to distinct struct members.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// The checks that compare drivers and declarations.
bool watched(const std::string& check) {
    // Ids are matched exactly as the lint spells them, "repeated-assig" included. A misspelt id
    // here would silently drop that check's warnings from both comparisons.
    return check == "multi-driver" || check == "reg-assign" || check == "wire-always" ||
           check == "repeated-assig" || check == "dupli-inst" || check == "dupli-define" ||
           check == "blocking-assign";
}

// "<1-based line> <check>: <message>" for every error and every watched finding.
std::vector<std::string> findings_of(const std::string& text) {
    std::vector<std::string> out;
    // Findings stay in the order the lint gives them, and the expected lists rely on that. The
    // "line" field counts from 0 while numbers inside messages count from 1, so one is added: a
    // field of 18 becomes "19 reg-assign: ...". Warnings outside watched() are dropped, so a case
    // says nothing about them.
    for (const auto& f : parse_strict(lint(text)))
        if (f["severity"] == "error" || watched(f["check"]))
            out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + f["check"].get<std::string>() + ": " +
                          f["message"].get<std::string>());
    return out;
}

struct FormCase {
    const char* name;
    std::string legal;
    std::string twin;
    std::vector<std::string> twin_findings;
};

// GoogleTest finds this overload by argument type and prints the case name on failure instead of
// the object's bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class AcceptedForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(AcceptedForms, LegalFormIsQuietAndTwinGivesItsFindings) {
    // Both checks are EXPECT, so the twin is still linted when the legal form already failed. The
    // streamed text shows which source was read.
    EXPECT_EQ(findings_of(GetParam().legal), std::vector<std::string>{}) << GetParam().legal;
    EXPECT_EQ(findings_of(GetParam().twin), GetParam().twin_findings) << GetParam().twin;
}

const std::string kProcHead =
    "module pa(input clk, input a, input en, output reg q, output reg r, output wire w);\n"
    "always @(posedge clk) q <= a;\n"
    "always @(posedge clk) r <= ~a;\n";

const std::string kProcBody =
    "initial begin\n  assign q = 1'b0;\n  #5 deassign q;\n  force w = a;\n  release w;\nend\n"
    "always @(en) if (en) assign r = a; else deassign r;\n"
    "always @(en) if (en) force w = 1'b1; else release w;\n"
    "task hold;\n  begin\n    assign q = 1'b1;\n    force r = 1'b0;\n  end\nendtask\n"
    "assign w = a;\n";

// A generate if chain whose branches close with labelled ends before the else.
std::string labelled_chain(const std::string& extra) {
    return "module gl #(parameter M = 0) (input clk, input a, input b, output y, output reg z);\n"
           "if (M == 0) begin : g0\n  assign y = a;\n  always @(posedge clk) z <= a;\n" + extra +
           "end : g0\nelse if (M == 1) begin : g1\n  assign y = b;\n  always @(posedge clk) z <= b;\nend : g1\n"
           "else begin : g2\n  assign y = a & b;\n  always @(posedge clk) z <= 1'b0;\nend : g2\nendmodule\n";
}

// A generate case whose items close with labelled ends, beside unnamed if/else branches.
std::string case_and_unnamed(const std::string& extra) {
    return "module gc #(parameter W = 8, parameter M = 0) (input clk, input a, input b, output y, output reg z,\n"
           "    output w);\ngenerate\n  case (W)\n    8: begin : c8\n      assign y = a;\n"
           "      always @(posedge clk) z <= a;\n    end : c8\n    16: begin\n      assign y = b;\n"
           "      always @(posedge clk) z <= b;\n    end\n    default: begin : cd\n      assign y = 1'b0;\n"
           "      always @(posedge clk) z <= 1'b0;\n    end : cd\n  endcase\nendgenerate\n"
           "if (M) assign w = a; else if (W > 8) assign w = b; else assign w = 1'b0;\n" + extra + "endmodule\n";
}

const std::string kStrings =
    "module st(input clk, input a, output reg q, output wire w);\n"
    "always @(posedge clk) begin\n  $display(\"q = %d end\", q);\n  q <= a;\nend\n"
    "assign w = a;\n"
    "initial begin\n  $display(\"always @(posedge clk) q <= 1'b0;\");\n  $display(\"assign w = 1; assign q = 2;\");\n"
    "  $display(\"begin \\\" begin\");\n  $display(\"sub u1 (.x(a)); sub u1 (.x(a));\");\n"
    "  $display(\"// no comment\"); $display(\"/* no comment\");\nend\n";

// The second name of each pair has no type of its own and takes the one before it. If b or d were
// read as a plain output, its write in the always block would raise wire-always. The twin checks
// the same inheritance for a net: o2 must be a wire because o1 is.
const std::string kTypedHead =
    "module tl(input clk, output byte a, b, output int c, d, output logic signed [3:0] e, f,\n"
    "    output integer g, h, output bit [1:0] i, j, output time t1, t2, output real r1, r2,\n"
    "    output shortint s1, s2, output longint unsigned l1, l2, output wire o1, o2);\n"
    "always @(posedge clk) begin\n"
    "  a <= 8'd1; b <= 8'd2; c <= 3; d <= 4; e <= 4'd5; f <= 4'd6; g <= 7; h <= 8; i <= 2'd1; j <= 2'd2;\n"
    "  t1 <= 1; t2 <= 2; r1 <= 1.0; r2 <= 2.0; s1 <= 16'd1; s2 <= 16'd2; l1 <= 64'd1; l2 <= 64'd2;\n"
    "end\nassign o1 = a[0];\nassign o2 = b[0];\n";

// Cutting a name at '$' would turn y$D_IN and y$q into y, which has its own assign, and u$0 and
// u$1 into one instance u. Cutting off the front instead would make y$D_IN collide with D_IN.
const std::string kDollar =
    "module dl(input clk, input a, input b, output reg y$D_IN, output wire y, output wire D_IN,\n"
    "    output wire y$q);\nalways @(posedge clk) y$D_IN <= a;\nassign y = b;\nassign D_IN = a;\n"
    "assign y$q = y$D_IN;\nsub u$0 (.x(a));\nsub u$1 (.x(b));\n";

const std::string kMembers =
    "typedef struct packed { logic k1; logic [1:0] k2; } s_t;\ntypedef union packed { logic [2:0] u1; } u_t;\n"
    "module sf(input logic a, input logic [1:0] b, output s_t s, output u_t u, output s_t t [2]);\n"
    "  assign s.k1 = a;\n  assign s.k2 = b;\n  assign u.u1 = {a, b};\n"
    "  assign t[0].k1 = a;\n  assign t[1].k1 = a;\n";

// Expected line numbers are counted over the joined head and tail, so adding a line to a head
// constant shifts its twin's findings. The last argument makes the case name part of the test
// name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedForms,
    ::testing::Values(
        FormCase{"procedural_continuous_assignments", kProcHead + kProcBody + "endmodule\n",
                 kProcHead + kProcBody + "assign q = a;\nalways @(en) if (en) assign w = a;\nendmodule\n",
                 {"2 multi-driver: signal 'q' driven by both assign and always",
                  "19 reg-assign: reg signal 'q' cannot be assigned by continuous assignment (use wire instead)",
                  "20 wire-always: wire signal 'w' cannot be assigned in always block (use reg instead)"}},
        FormCase{"generate_branches_with_labelled_ends", labelled_chain(""),
                 labelled_chain("  assign y = b;\n  always @(posedge clk) z <= b;\n"),
                 {"4 multi-driver: signal 'z' driven in 2 always blocks (lines: 4, 6)",
                  "3 repeated-assig: signal 'y' assigned 2 times by assign"}},
        FormCase{"generate_case_items_and_unnamed_branches", case_and_unnamed(""),
                 case_and_unnamed("assign w = b;\nalways @(posedge clk) z <= a;\n"),
                 {"7 multi-driver: signal 'z' driven in 4 always blocks (lines: 7, 11, 15, 21)",
                  "19 repeated-assig: signal 'w' assigned 4 times by assign"}},
        FormCase{"string_literals_holding_code", kStrings + "endmodule\n",
                 kStrings + "initial $display(\"// x\"); assign q = a; always @(posedge clk) w <= a;\nendmodule\n",
                 {"6 multi-driver: signal 'w' driven by both assign and always",
                  "2 multi-driver: signal 'q' driven by both assign and always",
                  "14 reg-assign: reg signal 'q' cannot be assigned by continuous assignment (use wire instead)",
                  "14 wire-always: wire signal 'w' cannot be assigned in always block (use reg instead)"}},
        FormCase{"typed_ansi_name_lists", kTypedHead + "endmodule\n",
                 kTypedHead + "always @(posedge clk) o2 <= 1'b1;\nendmodule\n",
                 {"9 multi-driver: signal 'o2' driven by both assign and always",
                  "10 wire-always: wire signal 'o2' cannot be assigned in always block (use reg instead)"}},
        FormCase{"dollar_inside_names", kDollar + "endmodule\n",
                 kDollar + "assign y$D_IN = b;\nsub u$1 (.x(a));\nendmodule\n",
                 {"3 multi-driver: signal 'y$D_IN' driven by both assign and always",
                  "10 dupli-inst: instance 'u$1' instantiated 2 times (lines: 8, 10)",
                  "9 reg-assign: reg signal 'y$D_IN' cannot be assigned by continuous assignment (use wire instead)"}},
        FormCase{"distinct_struct_and_union_members", kMembers + "endmodule\n",
                 kMembers + "  assign s.k1 = ~a;\n  assign u.u1 = 3'd0;\nendmodule\n",
                 {"4 repeated-assig: signal 's' assigned 2 times by assign",
                  "6 repeated-assig: signal 'u' assigned 2 times by assign"}}),
    [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });

}  // namespace
