// Statements that give a value on every path without a default before them: a loop over every
// index of a dimension, a case whose labels hold every value of its subject, a statement behind
// an attribute, and a name the block only reads after giving it a value. Their near misses still
// warn.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// Each case pairs the statements of one always_comb body with whether a latch is expected, and the
// fixture itself holds no state. The instantiation below gives no name function, so gtest numbers
// the tests by position: a case put in the middle shifts the numbers of those after it, and adding
// at the end keeps them.
class LatchShapes : public ::testing::TestWithParam<LatchCase> {};

// The body is set into one fixed module whose declarations give the cases their dimensions: y is
// four bits wide, z has N bits, mem is declared by a range, arr by a size, and grid has two
// dimensions. A name the body does not write needs no value, which is why a case about z or mem
// may leave y alone.
TEST_P(LatchShapes, WarnsOnlyWhereAPathKeepsAValue) {
    // The two scalars differ on purpose-bearing ground: u is read by the assign to q outside the
    // block, while t is read only where a body reads it. The same branch-local write and read is
    // therefore quiet with t and a latch with u. Adding a reader of t here would change what the
    // cases on t test.
    const std::string text = std::string(
                                 "module l #(parameter int N = 4) (input logic en, input logic [1:0] i, input logic [3:0] a,\n"
                                 "    output logic [3:0] y, output logic [N-1:0] z, output logic [1:0] o, output logic q);\n"
                                 "  logic [1:0] mem [0:7];\n"
                                 "  logic [1:0] arr [4];\n"
                                 "  logic [1:0] grid [0:1][0:3];\n"
                                 "  logic t, u;\n"
                                 "  assign o = mem[0] ^ arr[1] ^ grid[1][2];\n"
                                 "  assign q = u;\n"
                                 "  always_comb begin\n") +
                             GetParam().body + "  end\nendmodule\n";
    // The count is compared, not just its presence, so a body marked as a latch must leave exactly
    // one name open; two open names giving a warning each would fail the case.
    EXPECT_EQ(latch_warnings(text), GetParam().latch ? 1 : 0) << text;
}

// Quiet cases and near misses differ by little. With k < 3, y[k] is written under en for bits 0 to
// 2, but y[1:0] = '0 covers only 0 and 1, so bit 2 warns; with k < 2 nothing is left. An index
// such as k ^ 1 is expected to warn although it visits all four bits: only the plain loop variable
// counts. In a plain case, 2'b1? matches a literal z, so it holds neither 2 nor 3. After t <=
// a[0], the next statement still reads the old t, so that write gives no value in time.
INSTANTIATE_TEST_SUITE_P(
    Cases, LatchShapes,
    ::testing::Values(
        // Loops.
        LatchCase{"loop_up_over_a_vector", "for (int k = 0; k < 4; k++) y[k] = a[k];\n if (en) y[0] = 1'b0;\n", false},
        LatchCase{"loop_to_an_inclusive_bound", "for (int k = 0; k <= 3; k = k + 1) y[k] = 1'b0;\n if (en) y = a;\n", false},
        LatchCase{"loop_down", "for (int k = 3; k >= 0; k--) y[k] = a[k];\n if (en) y[1] = 1'b1;\n", false},
        LatchCase{"loop_over_parametric_bounds", "for (int k = 0; k < N; ++k) z[k] = en;\n if (en) z[0] = 1'b0;\n", false},
        LatchCase{"loop_over_an_unpacked_range", "for (int k = 0; k < 8; k += 1) mem[k] = i;\n if (en) mem[2] = '0;\n", false},
        LatchCase{"loop_over_an_unpacked_size", "for (int k = 0; k < 4; k++) arr[k] = '0;\n if (en) arr[3] = i;\n", false},
        LatchCase{"nested_loops_over_two_dimensions",
                  "for (int r = 0; r < 2; r++) for (int c = 0; c < 4; c++) grid[r][c] = i;\n if (en) grid[0][1] = '1;\n",
                  false},
        LatchCase{"foreach_over_an_array", "foreach (arr[k]) arr[k] = i;\n if (en) arr[0] = '1;\n", false},
        LatchCase{"both_branches_in_each_pass",
                  "for (int k = 0; k < 4; k++) if (a[k]) y[k] = 1'b0; else y[k] = en;\n if (en) y[2] = 1'b1;\n", false},
        LatchCase{"partial_numeric_loop_covers_what_it_visits",
                  "for (int k = 0; k < 2; k++) y[k] = 1'b0;\n y[3:2] = '0;\n if (en) y = a;\n", false},
        LatchCase{"a_write_at_the_index_reaches_only_the_visited_elements",
                  "for (int k = 0; k < 2; k++) if (en) y[k] = 1'b1;\n y[1:0] = '0;\n", false},
        LatchCase{"a_visited_element_left_without_value", "for (int k = 0; k < 3; k++) if (en) y[k] = 1'b1;\n y[1:0] = '0;\n",
                  true},
        LatchCase{"loop_short_of_the_dimension", "for (int k = 0; k < 3; k++) y[k] = a[k];\n if (en) y[3] = 1'b0;\n", true},
        LatchCase{"loop_from_one", "for (int k = 1; k < 4; k++) y[k] = a[k];\n if (en) y = a;\n", true},
        LatchCase{"loop_short_of_a_parametric_bound", "for (int k = 0; k < N - 1; k++) z[k] = en;\n if (en) z = '0;\n", true},
        LatchCase{"loop_that_runs_no_time", "for (int k = 4; k < 3; k++) y[k] = 1'b0;\n if (en) y[0] = 1'b1;\n", true},
        LatchCase{"write_in_a_pass_under_a_condition", "for (int k = 0; k < 4; k++) if (a[k]) y[k] = en;\n", true},
        LatchCase{"index_other_than_the_loop_variable", "for (int k = 0; k < 4; k++) y[k ^ 1] = en;\n if (en) y = a;\n", true},
        LatchCase{"loop_variable_moved_in_a_pass",
                  "for (int k = 0; k < 4; k++) begin y[k] = en; k += 1; end\n if (en) y = a;\n", true},
        LatchCase{"loop_left_early",
                  "for (int k = 0; k < 4; k++) begin if (a[k]) break; y[k] = en; end\n if (en) y = a;\n", true},
        // Cases.
        LatchCase{"labels_hold_every_value", "case (i) 2'd0: y = 4'd1; 2'd1: y = 4'd2; 2'd2: y = 4'd4; 2'd3: y = 4'd8; endcase\n",
                  false},
        LatchCase{"labels_listed_together", "case (i) 0, 1: y = a; 2, 3: y = '0; endcase\n", false},
        LatchCase{"a_bit_select_subject", "case (a[2]) 1'b0: y = a; 1'b1: y = '0; endcase\n", false},
        LatchCase{"a_part_select_subject", "case (a[3:2]) 2'b00, 2'b01: y = a; 2'b10, 2'b11: y = '0; endcase\n", false},
        LatchCase{"casez_wildcards_hold_every_value", "casez (i) 2'b1?: y = a; 2'b0?: y = '0; endcase\n if (en) y[0] = 1'b1;\n",
                  false},
        LatchCase{"a_value_missing", "case (i) 2'd0: y = 4'd1; 2'd1: y = 4'd2; 2'd2: y = 4'd4; endcase\n", true},
        LatchCase{"wildcard_in_a_plain_case", "case (i) 2'b1?: y = a; 2'b0?: y = '0; endcase\n", true},
        LatchCase{"label_wider_than_the_subject", "case (a[2]) 2'b00: y = a; 2'b11: y = '0; endcase\n", true},
        LatchCase{"every_value_but_one_item_misses_a_write",
                  "case (i) 0: y = a; 1: y = '0; 2: y = '1; 3: u = en; endcase\n u = 1'b0;\n", true},
        // Attributes.
        LatchCase{"attribute_before_a_case",
                  "(* full_case *)\n case (i) 2'd0: y = a; default: y = '0; endcase\n if (en) y[1] = 1'b0;\n", false},
        LatchCase{"attribute_before_a_statement", "(* keep *) y = '0;\n if (en) y = a;\n", false},
        LatchCase{"attribute_and_no_default", "(* full_case, parallel_case *)\n case (i) 2'd0: y = a; endcase\n", true},
        // Names read only after a value was given.
        LatchCase{"a_value_used_within_its_branch", "y = '0;\n if (en) begin t = a[0]; y = {4{t}}; end\n", false},
        LatchCase{"a_value_used_in_a_loop_after_its_start",
                  "y = '0;\n if (en) begin t = 1'b0; for (int k = 0; k < 4; k++) begin if (a[k]) t = 1'b1; y[k] = t; end end\n",
                  false},
        LatchCase{"read_after_a_non_blocking_write", "y = '0;\n if (en) begin t <= a[0]; y = {4{t}}; end\n", true},
        LatchCase{"read_before_a_value_on_some_path", "if (en) t = a[0];\n y = {4{t}};\n", true},
        LatchCase{"read_in_a_condition_before_a_value", "if (en) t = a[0];\n if (t) y = a; else y = '0;\n", true},
        LatchCase{"read_outside_the_block", "y = '0;\n if (en) begin u = a[0]; y = {4{u}}; end\n", true},
        LatchCase{"never_read", "y = a;\n if (en) t = a[0];\n", true}));

}  // namespace
