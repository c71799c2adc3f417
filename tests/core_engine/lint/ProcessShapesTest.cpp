// Processes that wait on an edge inside their body, cases over concatenated subjects and bit
// chains built in loops: each legal shape beside a twin whose finding is true.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// The legal source must give no findings of the kinds block_findings keeps; the twin must give
// exactly the listed ones, in the order the linter returns them.
struct ProcessCase {
    const char* name;
    std::string legal;
    std::string twin;
    std::vector<std::string> twin_findings;  // "<1-based line> <check>: <message>"
};

// GoogleTest finds this overload by argument type and prints the short name for a parameter in
// place of the struct's contents.
void PrintTo(const ProcessCase& c, std::ostream* os) { *os << c.name; }

// The findings of the always-block checks, in result order.
std::vector<std::string> block_findings(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text))) {
        const std::string check = f["check"];
        // Findings of severity error pass whatever their check, so a source that the linter
        // rejects outright cannot count as quiet. Other checks' lesser findings are left out, and
        // the tables need not list them.
        if (check == "latch" || check == "blocking-assign" || check == "comb-loop" || f["severity"] == "error")
            out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + check + ": " + f["message"].get<std::string>());
    }
    return out;
}

class ProcessShapes : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(ProcessShapes, LegalShapeIsQuietAndTwinKeepsItsFindings) {
    const ProcessCase& c = GetParam();
    // Whole vectors are compared, so an extra finding, a wrong line, a changed message or a
    // different order fails the row.
    EXPECT_EQ(block_findings(c.legal), std::vector<std::string>{}) << c.legal;
    EXPECT_EQ(block_findings(c.twin), c.twin_findings) << c.twin;
}

std::string waiting(const std::string& process) {
    return "module m(input c, input en, output reg [3:0] cnt);\n" + process + "\nendmodule\n";
}
const std::vector<std::string> kCombinational = {
    "2 latch: if without else (if:1 else:0)",
    "2 blocking-assign: combinational always uses '<=' (1x), suggest '='",
    "2 comb-loop: signal 'cnt' feeds back to itself in always"};

// Labels run from 0 to labels - 1, so a subject of n bits is complete at 2 to the power n.
// {v[2:1], a, t} is 2 + 2 + 1 = 5 bits and needs 32 labels; with 31 the value 5'd31 is left open.
// {3{r}} has eight values, so four labels fall short, and q in {r, q} is not declared, so no
// number of labels shows it complete.
std::string cased(const std::string& subject, int labels, int width = 2) {
    std::string items;
    // The remainder keeps the assigned number within the two bits of y when there are more than
    // four labels.
    for (int v = 0; v < labels; ++v)
        items += "    " + std::to_string(width) + "'d" + std::to_string(v) + ": y = " + std::to_string(v % 4) + ";\n";
    return "module m(input r, input t, input [1:0] a, input [3:0] v, output reg [1:0] y);\n"
           "always @* begin\n  case (" + subject + ")\n" + items + "  endcase\nend\nendmodule\n";
}

std::string chained(const std::string& body) {
    return "module m(input [3:0] g, input e, output reg [3:0] t);\ninteger k;\nalways @(g or e) begin\n" + body +
           "end\nendmodule\n";
}
// Counting down, each pass reads the element written just before it: k = 2 reads the given t[3]
// and writes t[2], then k = 1 reads t[2]. Moving the first assignment after the loop breaks this,
// since t[3] is then read before it is written.
const std::string kGray = "  t[3] = g[3];\n  for (k = 2; k >= 0; k = k - 1) t[k] = t[k+1] ^ g[k];\n";

std::string fields(const std::string& assigns) {
    return "module m(input logic [3:0] g, output logic [3:0] o);\n"
           "typedef struct packed { logic [3:0] a; logic [3:0] b; } s_t;\ns_t s;\n" + assigns +
           "assign o = s.b;\nendmodule\n";
}

// Each twin differs from a legal shape in what decides the finding. In "prefix_counting_up" the
// twin gives t[3] but counts up from 0, so its first pass reads t[1], which nothing has written.
// In "element_given_on_one_path_of_the_loop" t[2] may stay unwritten when e is 0, and the pass k =
// 1 reads it. With an unknown bound the start still decides: the pass k = 1 reads t[0], which is
// quiet when given and reported when not. In a ring of members, both assigns are reported.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessShapes,
    ::testing::Values(
        // A process whose first statement waits on an edge is clocked.
        ProcessCase{"edge_wait_with_semicolon", waiting("always begin @(negedge c); if (en) cnt <= cnt + 1; end"),
                    waiting("always begin @(c); if (en) cnt <= cnt + 1; end"), kCombinational},
        ProcessCase{"edge_control_before_a_statement", waiting("always begin @(posedge c) if (en) cnt <= cnt + 1; end"),
                    waiting("always begin @(*) if (en) cnt <= cnt + 1; end"), kCombinational},
        ProcessCase{"labelled_block", waiting("always begin : run @(negedge c); if (en) cnt <= cnt + 1; end"),
                    waiting("always begin : run @*; if (en) cnt <= cnt + 1; end"), kCombinational},
        ProcessCase{"forever_loop", waiting("always forever begin @(posedge c); if (en) cnt <= cnt + 1; end"),
                    waiting("always forever begin @(c or en); if (en) cnt <= cnt + 1; end"), kCombinational},
        ProcessCase{"edge_then_block", waiting("always begin\n@(negedge c) begin if (en) cnt <= cnt + 1; end end"),
                    waiting("always begin\n@(c, en) begin if (en) cnt <= cnt + 1; end end"),
                    {"2 latch: if without else (if:1 else:0)",
                     "2 blocking-assign: combinational always uses '<=' (1x), suggest '='",
                     "3 comb-loop: signal 'cnt' feeds back to itself in always"}},
        ProcessCase{"clocked_by_its_first_wait_like_by_its_head", waiting("always begin @(posedge c); cnt <= cnt + 1; end"),
                    waiting("always begin @(posedge c); cnt = cnt + 1; end"),
                    {"2 blocking-assign: sequential always uses '=' (1x), suggest '<='"}},
        // A concatenated subject is as wide as its parts.
        ProcessCase{"scalars", cased("{r, t}", 4), cased("{r, t}", 3), {"2 latch: case without default"}},
        ProcessCase{"bit_selects", cased("{a[0], v[3]}", 4), cased("{a[0], v[3]}", 3), {"2 latch: case without default"}},
        ProcessCase{"vector_part_select_and_scalar", cased("{v[2:1], a, t}", 32, 5), cased("{v[2:1], a, t}", 31, 5),
                    {"2 latch: case without default"}},
        ProcessCase{"nested_concatenation_and_literal", cased("{{r}, 1'b0, t}", 8, 3), cased("{{r}, 1'b0, t}", 7, 3),
                    {"2 latch: case without default"}},
        ProcessCase{"replication", cased("{2{r}}", 4), cased("{3{r}}", 4), {"2 latch: case without default"}},
        ProcessCase{"part_of_unknown_width", cased("{a}", 4), cased("{r, q}", 4), {"2 latch: case without default"}},
        // An element written in a loop from elements given before it.
        ProcessCase{"gray_decoder_counting_down", chained(kGray),
                    chained("  for (k = 2; k >= 0; k = k - 1) t[k] = t[k+1] ^ g[k];\n  t[3] = g[3];\n"),
                    {"4 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"prefix_counting_up", chained("  t[0] = g[0];\n  for (k = 1; k < 4; k = k + 1) t[k] = t[k-1] | g[k];\n"),
                    chained("  t[3] = g[3];\n  for (k = 0; k < 3; k = k + 1) t[k] = t[k+1] | g[k];\n"),
                    {"5 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"element_reads_itself", chained(kGray),
                    chained("  t[3] = g[3];\n  for (k = 2; k >= 0; k = k - 1) t[k] = t[k] ^ g[k];\n"),
                    {"5 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"first_element_given_on_one_path", chained(kGray),
                    chained("  if (e) t[3] = g[3];\n  for (k = 2; k >= 0; k = k - 1) t[k] = t[k+1] ^ g[k];\n"),
                    {"3 latch: if without else (if:1 else:0)",
                     "5 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"element_given_on_one_path_of_the_loop", chained(kGray),
                    chained("  t[3] = g[3];\n  for (k = 2; k >= 0; k = k - 1) if (e) t[k] = t[k+1] ^ g[k];\n"),
                    {"3 latch: if without else (if:1 else:0)",
                     "5 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"bound_not_known", chained("  t[0] = g[0];\n  for (k = 1; k < N; k = k + 1) t[k] = t[k-1] ^ g[k];\n"),
                    chained("  for (k = 1; k < N; k = k + 1) t[k] = t[k-1] ^ g[k];\n"),
                    {"4 comb-loop: signal 't' feeds back to itself in always"}},
        ProcessCase{"whole_name_reads_itself", chained(kGray), chained("  t = t + 4'd1;\n"),
                    {"4 comb-loop: signal 't' feeds back to itself in always"}},
        // A member written from another member of the same struct.
        ProcessCase{"member_from_member", fields("assign s.a = g;\nassign s.b = s.a ^ 4'd1;\n"),
                    fields("assign s.a = g;\nassign s.b = s.b ^ s.a;\n"), {"5 comb-loop: assign 's' feeds back to itself"}},
        ProcessCase{"members_in_a_ring", fields("assign s.a = g;\nassign s.b = s.a;\n"),
                    fields("assign s.a = s.b;\nassign s.b = s.a;\n"),
                    {"4 comb-loop: assign 's' feeds back to itself", "5 comb-loop: assign 's' feeds back to itself"}},
        ProcessCase{"member_from_the_whole", fields("assign s.a = g;\nassign s.b = s.a;\n"),
                    fields("assign s.a = g;\nassign s.b = s[3:0];\n"), {"5 comb-loop: assign 's' feeds back to itself"}}),
    [](const ::testing::TestParamInfo<ProcessCase>& i) { return std::string(i.param.name); });

// The kind an edge wait gives a block, as the extractor records it.
TEST(ProcessKinds, FirstWaitOfTheBodyGivesTheKind) {
    // Both flags are listed so that a row checks them separately: a block marked as both kinds, or
    // as neither, fails.
    struct Kind {
        const char* process;
        bool sequential, combinational;
    };
    // The last two rows mark the limits. An edge wait that comes after another statement does not
    // make the block clocked, and always_comb stays combinational even when its body opens with an
    // edge wait.
    for (const Kind& k : {Kind{"always begin @(posedge c); q <= d; end", true, false},
                          Kind{"always begin : l @(negedge c) q <= d; end", true, false},
                          Kind{"always forever @(posedge c) q <= d;", true, false},
                          Kind{"always begin @(*); q = d; end", false, true},
                          Kind{"always begin @(c or d); q = d; end", false, true},
                          Kind{"always begin q = d; @(posedge c); end", false, true},
                          Kind{"always_comb begin @(posedge c); q = d; end", false, true}}) {
        const auto model = model_of(std::string("module m;\n") + k.process + "\nendmodule\n");
        // An assertion and not an expectation, because the lines below index the first block. If
        // the count is off, the test stops at this row and the rows after it are not run.
        ASSERT_EQ(model->always_blocks.size(), 1u) << k.process;
        EXPECT_EQ(model->always_blocks[0].sequential, k.sequential) << k.process;
        EXPECT_EQ(model->always_blocks[0].combinational, k.combinational) << k.process;
    }
}

}  // namespace
