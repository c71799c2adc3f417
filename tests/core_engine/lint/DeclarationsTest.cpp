// Cleaning, module name, declarations, parameters and widths.
#include "LintTestUtil.h"

#include "lint/LintText.h"

#include <gtest/gtest.h>

#include <optional>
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
    // The suite passes this to GoogleTest as the test's name suffix, so it must be unique and hold
    // just letters, digits and underscores.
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
        DeclCase{"every_packed_dimension", "wire [1:0][3:0] p;\nwire [1:0] [3:0] [2:0] q [4];", "p:0:[1:0][3:0]:0 q:0:[1:0][3:0][2:0]:1"},
        DeclCase{"keyword_needs_a_space", "wire;\nwirex y;\nreg\tq;", "q:1::2r"},
        DeclCase{"comment_and_inactive_code_ignored", "/* wire a; */ wire b; // wire c;\n`ifdef X\nwire d;\n`endif",
                 "b:0::0"},
        DeclCase{"interior_cr_breaks_the_line", "wire a\r, b;\nwire c;", "c:0::1"}),
    [](const ::testing::TestParamInfo<DeclCase>& i) { return std::string(i.param.name); });

TEST(Declarations, WidthOfRange) {
    // Width is the distance between the bounds plus one, in either direction, so [7:0] and [0:7]
    // both give 8. No range or a single index gives 1. 0 means unknown: a bound that is not a
    // number, or a width past the int limit, as [2147483647:0] would need 2147483648.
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
    // A bound too large to convert throws, unlike a width that is merely too large, which returns
    // 0.
    LintDecl big;
    big.range = "[99999999999:0]";
    EXPECT_THROW(orvane::lint::range_bit_width(big), std::out_of_range);
}

TEST(Declarations, Parameters) {
    // A space follows each entry, so the expected strings end in one and a text without parameters
    // gives an empty string.
    auto params = [](const std::string& src) {
        std::string out;
        const auto model = model_of(src);
        for (const auto& p : model->params) out += p.name + ":" + std::to_string(p.line) + " ";
        return out;
    };
    // Just the first name of a declaration is listed, so B is absent.
    EXPECT_EQ(params("parameter A = 1, B = 2;"), "A:0 ");
    EXPECT_EQ(params("\nlocalparam [3:0] S = 4'd2;"), "S:1 ");
    // A name needs a value to be listed, and a logic type before it also keeps it out.
    EXPECT_EQ(params("parameter P;\nparameter logic L = 1;"), "");
    EXPECT_EQ(params("parameter integer N = 3;\nPARAMETER realtime T = 1.5;"), "N:0 T:1 ");
    // With no name after it, the type word itself is taken as the name.
    EXPECT_EQ(params("parameter integer = 3;"), "integer:0 ");
    EXPECT_EQ(params("parameter W =\n  8;"), "W:0 ");
    EXPECT_EQ(params("myparameter X = 1;"), "");
}

// Constant expressions over the parameters and macros of one text, as the width check reads
// ranges: values where every name has one, unknown otherwise.
TEST(Declarations, ConstantValues) {
    // A and B refer to each other, so neither has a value. T is declared twice with the same value
    // and still reads as 4.
    const auto model = model_of(
        "`define NIB 4\n`define CALL(x) (x)\n`define GONE 3\n`undef GONE\n`define LONG 1 + \\\n 2\n"
        "module m #(parameter W = 8, D = W * 2, parameter E = `NIB + 1) (input clk);\n"
        "localparam A = B + 1, B = A;\nlocalparam [3:0] H = 4'hA;\nparameter X = 4'bx1;\n"
        "localparam BIG = 1 << 62;\nparameter T = 4, T2 = 5;\nparameter T = 4;\nendmodule\n"
        "module n #(parameter W = 3);\n`define NIB 6\nendmodule\n");
    // The lines below index both modules, so a wrong count has to stop the test here.
    ASSERT_EQ(model->scopes.modules.size(), 2u);
    const orvane::lint::LintConstants c(*model);
    // A macro's value depends on the position of its use: in_n lies past the second define of NIB,
    // so `NIB is 6 there but 4 at in_m.
    const std::size_t in_m = model->scopes.modules[0].first + 10, in_n = model->scopes.modules[1].second - 2;
    // Shifts group from the left, so W << 2 >> 1 is 8, 32, then 16. Results that leave the
    // supported range are unknown rather than wrapped: BIG * 4 would be 2^64.
    struct {
        const char* expr;
        int module;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"W-1", 0, 7},          {"D", 0, 16},          {"E", 0, 5},              {"`NIB*2", 0, 8},
        {"H", 0, 10},           {"8'hff + 'd1", 0, 256}, {"1_000", 0, 1000},     {"2**10 - 1", 0, 1023},
        {"$clog2(17)", 0, 5},   {"$clog2(16)", 0, 4},  {"$clog2(1)", 0, 0},      {"W > 4 ? W : 4", 0, 8},
        {"(W + 1) % 3", 0, 0},  {"W << 2 >> 1", 0, 16}, {"-W + 10", 0, 2},       {"W == 8 && D != 8", 0, 1},
        {"T2", 0, 5},           {"T", 0, 4},           {"W", 1, 3},              {"`NIB", 1, 6},
        {"A", 0, std::nullopt}, {"X", 0, std::nullopt}, {"`CALL(1)", 0, std::nullopt},
        {"`GONE", 0, std::nullopt}, {"`LONG", 0, 3}, {"`NONE", 0, std::nullopt},
        {"U", 0, std::nullopt}, {"W / 0", 0, std::nullopt}, {"BIG * 4", 0, std::nullopt},
        {"2 ** 64", 0, std::nullopt}, {"1 << 63", 0, std::nullopt}, {"-1 >> 1", 0, std::nullopt},
        {"~W", 0, std::nullopt}, {"W[0]", 0, std::nullopt}, {"p::W", 0, std::nullopt},
        {"f(W)", 0, std::nullopt}, {"1.5", 0, std::nullopt}, {"W +", 0, std::nullopt},
        // Literals past 2^62, also where the digits' value wraps round 2^64.
        {"'h4000000000000000", 0, 1LL << 62}, {"'h4000000000000001", 0, std::nullopt},
        {"'h10000000000000000", 0, std::nullopt}, {"'d18446744073709551616", 0, std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.value(k.expr, k.module, k.module == 0 ? in_m : in_n), k.value) << k.expr << " in " << k.module;
    // An undefineall between a define and its use leaves it without a value.
    for (const auto& [text, value] : {std::pair<std::string, std::optional<std::int64_t>>{
                                          "`define A 3\n`undefineall\nmodule m;\nendmodule\n", std::nullopt},
                                      {"`undefineall\n`define A 3\nmodule m;\nendmodule\n", 3}}) {
        // The lookup sits at the end of the text, after both directives, so their order alone
        // decides the result.
        const auto mm = model_of(text);
        EXPECT_EQ(orvane::lint::LintConstants(*mm).value("`A", 0, text.size() - 1), value) << text;
    }
    // A range reads its bounds the same way; a width above 32-bit range is unknown.
    EXPECT_EQ(c.range_width("[W-1:0]", 0, in_m), 8);
    // D is 16, so the bounds are 0 and 15 and the ascending range is 16 wide.
    EXPECT_EQ(c.range_width("[0 : D - 1]", 0, in_m), 16);
    EXPECT_EQ(c.range_width("[BIG:0]", 0, in_m), 0);
    // The whole string must be one range; trailing text makes the width unknown.
    EXPECT_EQ(c.range_width("[W-1:0] x", 0, in_m), 0);
}

// Blanking swaps characters one for one and keeps newlines, so offsets and line numbers found in
// cleaned text also hold in the source.
TEST(Cleaning, CommentsBecomeSpacesAtTheSamePositions) {
    using orvane::lint::blank_comments;
    // Comment markers inside a string literal are its text; a literal left open ends at its line.
    EXPECT_EQ(blank_comments("a = \"//x\\\"/*\"; b // c\nd"), "a = \"//x\\\"/*\"; b     \nd");
    EXPECT_EQ(blank_comments("\"open // x\ny // z"), "\"open // x\ny     ");
    // The quotes stay and the escaped quote does not end the literal, so its 12 inner characters
    // become 12 spaces.
    EXPECT_EQ(orvane::lint::blank_strings("$d(\"q = 1;\\\" end\", x); \"a\r\nb"), "$d(\"            \", x); \" \r\nb");
    // A block comment keeps the carriage return, while a line comment blanks it along with its
    // text, as "//c\r\n" below shows.
    EXPECT_EQ(blank_comments("x /* a\r\nb */ y"), "x     \r\n     y");
    EXPECT_EQ(blank_comments("/* never closed\nwire x;"), std::string(15, ' ') + "\n" + std::string(7, ' '));
    EXPECT_EQ(blank_comments("a/"), "a/");
    EXPECT_EQ(blank_comments("//c\r\nd"), "    \nd");
    // The slash right after the opening marker cannot also close the comment.
    EXPECT_EQ(blank_comments("/*/ x */y"), "        y");
    EXPECT_EQ(orvane::lint::clean_text("a\tb"), "a b");
}

TEST(Cleaning, ModuleName) {
    // The commented-out module is gone before the search, and the keyword matches in either case.
    EXPECT_EQ(model_of("// module no;\nMODULE top_1 (input a);")->module_name, "top_1");
    EXPECT_EQ(model_of("wire x;")->module_name, "");
    EXPECT_EQ(model_of("submodule x;")->module_name, "");
}

TEST(Helpers, TokensLiteralsAndNames) {
    using namespace orvane::lint;
    // A run that starts with '$' is a system name; inside a name '$' belongs to it.
    EXPECT_EQ(identifier_tokens("a+b_1 9x _c $d y$D_IN"), (std::vector<std::string>{"a", "b_1", "_c", "y$D_IN"}));
    // A literal shrinks to a single space, so offsets shift here, unlike in the blanking
    // functions. The signed form is left as it is.
    EXPECT_EQ(strip_sized_literals("8'hFF + x + 4 'b 1 + 8'sh0F"), "  + x +   + 8'sh0F");
    EXPECT_TRUE(is_number_text("0123"));
    EXPECT_FALSE(is_number_text(""));
    EXPECT_FALSE(is_number_text("1a"));
    EXPECT_EQ(leading_identifier(" \t\rmem[3]"), "mem");
    EXPECT_EQ(leading_identifier("{a}"), "");
    EXPECT_TRUE(is_lint_keyword("ALWAYS_FF"));
    EXPECT_FALSE(is_lint_keyword("always_f"));
    // Adding or removing a keyword means changing this count too.
    EXPECT_EQ(lint_keyword_count(), 162u);
    EXPECT_NE(name_hash("Ab"), name_hash("aB"));
    // The hash multiplies by 131 and adds the next character: 65 * 131 + 98 = 8613. Case counts
    // here, though keyword lookup ignores it.
    EXPECT_EQ(name_hash("Ab"), 65u * 131u + 98u);
    EXPECT_EQ(name_hash("ab"), 97u * 131u + 98u);
}

}  // namespace
