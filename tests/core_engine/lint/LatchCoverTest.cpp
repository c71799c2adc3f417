// A place written under a condition keeps no value when values given on every path cover it:
// the place itself, one holding it, or all its members and bits; where the layout is not known
// and parts of the place are given, no latch is claimed. A default truly missing still warns.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// Runs one test per table row: the row's statements are placed in the always_comb block of a fixed
// module, the text is linted, and the number of latch warnings is compared with the row's flag.
// The rows share the module's types and ports, so changing a width or member there changes what
// counts as covered in many rows. Most rows first give values on every path and then write a place
// under a condition.
class LatchCover : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchCover, WarnsOnlyForAPlaceLeftWithoutValue) {
    // in_t is four bits, x above y, and the union overlays it on raw, also four bits, so giving
    // either member fills the union. ext_pkg is not defined in this text, which leaves the layout
    // of e unknown, and mem is an unpacked array of two elements.
    const std::string text = std::string(
                                 "typedef struct packed { logic [1:0] x; logic [1:0] y; } in_t;\n"
                                 "typedef struct packed { in_t a; logic v; } st_t;\n"
                                 "typedef union packed { logic [3:0] raw; in_t f; } u_t;\n"
                                 "module l (input logic en, input logic [1:0] i, j, input in_t p, output st_t s,\n"
                                 "          output u_t u, output logic [1:0] y, output logic [3:0] z,\n"
                                 "          output ext_pkg::st_t e, output logic [1:0] mem [2]);\n"
                                 "  always_comb begin\n") +
                             GetParam().body + "  end\nendmodule\n";
    // The count must match exactly, so a second warning for the same place fails as well. Outputs
    // that a row leaves unwritten must not add to it.
    EXPECT_EQ(latch_warnings(text), GetParam().latch ? 1 : 0) << text;
}

// Rows differ in small steps that mark the limit of the rule. Writing z[3:1] is covered by z[1:0]
// and z[3:2] together, but with z[1:0] alone bits 2 and 3 have no value. u.f.x gives two of the
// four bits of u.raw, so that row warns. An index such as i[0] covers itself but not j[0]. The
// lambda turns the row name into the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LatchCover,
    ::testing::Values(
        LatchCase{"members_cover_their_struct", "s.a.x = '0; s.a.y = '0; s.v = 1'b0;\n if (en) s.a = p;\n", false},
        LatchCase{"a_member_missing", "s.a.x = '0; s.v = 1'b0;\n if (en) s.a = p;\n", true},
        LatchCase{"members_at_every_depth_cover_the_whole", "s.a.x = '0; s.a.y = '0; s.v = 1'b0;\n if (en) s = '1;\n", false},
        LatchCase{"bits_cover_a_member", "s.a.x[0] = 1'b0; s.a.x[1] = 1'b0; s.a.y = '0; s.v = 1'b0;\n if (en) s.a = p;\n",
                  false},
        LatchCase{"a_bit_missing", "s.a.x[0] = 1'b0; s.a.y = '0; s.v = 1'b0;\n if (en) s.a = p;\n", true},
        LatchCase{"parent_covers", "s = '0;\n if (en) s.a.x[1] = 1'b1;\n", false},
        LatchCase{"bits_cover_a_vector", "y[0] = 1'b0; y[1] = 1'b0;\n if (en) y = 2'b11;\n", false},
        LatchCase{"parts_cover_a_part", "z[1:0] = '0; z[3:2] = '0;\n if (en) z[3:1] = 3'b1;\n", false},
        LatchCase{"a_part_missing", "z[1:0] = '0;\n if (en) z[3:1] = 3'b1;\n", true},
        LatchCase{"both_branches_give", "if (en) s.a = p; else s.a = '0;\n s.v = 1'b0;\n if (i[0]) s.a.x = j;\n", false},
        LatchCase{"case_with_default_gives",
                  "case (i) 2'd0: begin s.a = p; s.v = 1'b0; end default: s = '0; endcase\n if (en) s.v = 1'b1;\n", false},
        LatchCase{"one_member_of_a_packed_union_covers_it", "u.raw = '0;\n if (en) u.f = p;\n", false},
        LatchCase{"part_of_a_union_member_does_not", "u.f.x = '0;\n if (en) u.raw = 4'h1;\n", true},
        LatchCase{"unknown_layout_with_parts_given_claims_nothing", "e.a.x = '0; e.a.y = '0;\n if (en) e.a = '1;\n", false},
        LatchCase{"unknown_layout_with_nothing_of_the_place_given", "e.b = '0;\n if (en) e.a = '1;\n", true},
        LatchCase{"elements_of_an_unpacked_array", "mem[0] = '0; mem[1] = '0;\n if (en) mem = '{2'b1, 2'b1};\n", false},
        LatchCase{"the_same_index_written", "y[i[0]] = 1'b0;\n if (en) y[i[0]] = 1'b1;\n", false},
        LatchCase{"a_part_of_the_same_index_written", "mem[i[0]] = '0;\n if (en) mem[i[0]][1] = 1'b1;\n", false},
        LatchCase{"bits_in_one_branch_the_whole_in_the_other",
                  "if (en) begin y[0] = 1'b0; y[1] = 1'b1; end else y = j;\n if (i[0]) y[1] = 1'b0;\n", false},
        LatchCase{"another_index_written", "y[j[0]] = 1'b0;\n if (en) y[i[0]] = 1'b1;\n", true},
        LatchCase{"a_value_after_an_end_label", "begin : inner z = '0; end : inner\n y = '0;\n if (en) y = 2'b1;\n", false},
        LatchCase{"no_default_at_all", "if (en) s.v = 1'b1;\n", true}),
    [](const ::testing::TestParamInfo<LatchCase>& i) { return std::string(i.param.name); });

}  // namespace
