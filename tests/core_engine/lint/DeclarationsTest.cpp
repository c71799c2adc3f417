// Cleaning, module name, declarations, parameters and widths.
#include "LintTestUtil.h"

#include "lint/LintText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace lint_test;
using orvane::lint::LintDecl;

// name:kind:range:line, flags r/l appended, space separated.
std::string decls_of(const std::string& src) {
    std::string out;
    const auto model = model_of(src);
    for (const LintDecl& d : model->decls) {
        if (!out.empty()) out += ' ';
        out += d.name + ":" + std::to_string(d.kind) + ":" + d.range + ":" + std::to_string(d.line);
        if (d.is_reg) out += "r";
        if (d.is_logic) out += "l";
    }
    return out;
}

struct DeclCase {
    const char* name;
    const char* text;
    const char* decls;
};

class Declarations : public ::testing::TestWithParam<DeclCase> {};

TEST_P(Declarations, Extracts) { EXPECT_EQ(decls_of(GetParam().text), GetParam().decls) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Declarations,
    ::testing::Values(
        DeclCase{"ports_with_type_and_sign", "input wire signed [7:0] a, b,\noutput reg [3:0] c;",
                 "a:3:[7:0]:0 b:3:[7:0]:0 c:4:[3:0]:1r"},
        DeclCase{"continued_lines_take_the_first_line", "wire a,\n  b,\n  c;\nwire d;",
                 "a:0::0 b:0::0 c:0::0 d:0::3"},
        DeclCase{"continuation_stops_at_empty_line", "wire a,\n\nb;", "a:0::0"},
        DeclCase{"continuation_stops_at_keyword_or_paren", "input a,\n);\ninput b,\noutput c", "a:3::0 b:3::2 c:4::3"},
        DeclCase{"unpacked_dimension_and_initial_value", "reg [7:0] mem [0:15];\nwire w = 1'b0;",
                 "mem:1:[7:0]:0r w:0::1"},
        DeclCase{"logic_kinds", "logic x;\nwire logic y;\noutput logic o;\nreg logic z;",
                 "x:2::0l y:2::1l o:4::2l z:2::3rl"},
        DeclCase{"invalid_names_skipped", "wire a, \\esc , 9b, input, c;", "a:0::0 c:0::0"},
        DeclCase{"upper_case_keyword", "WIRE x;\nOutput Reg y;", "x:0::0 y:4::1r"},
        DeclCase{"one_bracket_pair_only", "wire [1:0][3:0] p;", "p:0:[1:0]:0"},
        DeclCase{"keyword_needs_a_space", "wire;\nwirex y;\nreg\tq;", "q:1::2r"},
        DeclCase{"comment_and_inactive_code_ignored", "/* wire a; */ wire b; // wire c;\n`ifdef X\nwire d;\n`endif",
                 "b:0::0"},
        DeclCase{"interior_cr_breaks_the_line", "wire a\r, b;\nwire c;", "c:0::1"}),
    [](const ::testing::TestParamInfo<DeclCase>& i) { return std::string(i.param.name); });

TEST(Declarations, WidthOfRange) {
    struct {
        const char* range;
        int width;
    } cases[] = {{"", 1},         {"[7:0]", 8},   {"[0:7]", 8},          {"[ 3 : 0 ]", 4},
                 {"[W-1:0]", 0},  {"[5]", 1},     {"[2147483646:0]", 2147483647},
                 {"[2147483647:0]", 0}, {"[2147483647:2147483647]", 1}, {"[0:0]", 1}};
    for (const auto& c : cases) {
        LintDecl d;
        d.range = c.range;
        EXPECT_EQ(orvane::lint::range_bit_width(d), c.width) << c.range;
    }
    LintDecl big;
    big.range = "[99999999999:0]";
    EXPECT_THROW(orvane::lint::range_bit_width(big), std::out_of_range);
}

TEST(Declarations, Parameters) {
    auto params = [](const std::string& src) {
        std::string out;
        const auto model = model_of(src);
        for (const auto& p : model->params) out += p.name + ":" + std::to_string(p.line) + " ";
        return out;
    };
    EXPECT_EQ(params("parameter A = 1, B = 2;"), "A:0 ");
    EXPECT_EQ(params("\nlocalparam [3:0] S = 4'd2;"), "S:1 ");
    EXPECT_EQ(params("parameter P;\nparameter logic L = 1;"), "");
    EXPECT_EQ(params("parameter integer N = 3;\nPARAMETER realtime T = 1.5;"), "N:0 T:1 ");
    EXPECT_EQ(params("parameter integer = 3;"), "integer:0 ");
    EXPECT_EQ(params("parameter W =\n  8;"), "W:0 ");
    EXPECT_EQ(params("myparameter X = 1;"), "");
}

TEST(Cleaning, CommentsBecomeSpacesAtTheSamePositions) {
    using orvane::lint::blank_comments;
    EXPECT_EQ(blank_comments("a = \"//x\"; b\nc"), "a = \"" + std::string(7, ' ') + "\nc");
    EXPECT_EQ(blank_comments("x /* a\r\nb */ y"), "x     \r\n     y");
    EXPECT_EQ(blank_comments("/* never closed\nwire x;"), std::string(15, ' ') + "\n" + std::string(7, ' '));
    EXPECT_EQ(blank_comments("a/"), "a/");
    EXPECT_EQ(blank_comments("//c\r\nd"), "    \nd");
    EXPECT_EQ(blank_comments("/*/ x */y"), "        y");
    EXPECT_EQ(orvane::lint::clean_text("a\tb"), "a b");
}

TEST(Cleaning, ModuleName) {
    EXPECT_EQ(model_of("// module no;\nMODULE top_1 (input a);")->module_name, "top_1");
    EXPECT_EQ(model_of("wire x;")->module_name, "");
    EXPECT_EQ(model_of("submodule x;")->module_name, "");
}

TEST(Helpers, TokensLiteralsAndNames) {
    using namespace orvane::lint;
    EXPECT_EQ(identifier_tokens("a+b_1 9x _c $d"), (std::vector<std::string>{"a", "b_1", "_c", "d"}));
    EXPECT_EQ(strip_sized_literals("8'hFF + x + 4 'b 1 + 8'sh0F"), "  + x +   + 8'sh0F");
    EXPECT_TRUE(is_number_text("0123"));
    EXPECT_FALSE(is_number_text(""));
    EXPECT_FALSE(is_number_text("1a"));
    EXPECT_EQ(leading_identifier(" \t\rmem[3]"), "mem");
    EXPECT_EQ(leading_identifier("{a}"), "");
    EXPECT_TRUE(is_lint_keyword("ALWAYS_FF"));
    EXPECT_FALSE(is_lint_keyword("always_f"));
    EXPECT_EQ(lint_keyword_count(), 162u);
    EXPECT_NE(name_hash("Ab"), name_hash("aB"));
    EXPECT_EQ(name_hash("Ab"), 65u * 131u + 98u);
    EXPECT_EQ(name_hash("ab"), 97u * 131u + 98u);
}

}  // namespace
