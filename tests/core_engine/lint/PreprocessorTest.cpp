// Conditional compilation: line flags, open frames and blanking.
#include "lint/Preprocessor.h"

#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::lint::blank_inactive_lines;
using orvane::lint::preprocess_conditionals;

// '1' for an inactive line, '0' for an active one.
std::string flags(const std::string& text) {
    // A text that ends in a newline has one more, empty line after it, and that line gets a flag
    // too: four lines each closed by a newline give five characters. Each expected string in the
    // table counts that last character.
    std::string out;
    for (bool f : preprocess_conditionals(text).inactive) out.push_back(f ? '1' : '0');
    return out;
}

// One row of the table. The name becomes part of the generated test's name, so it must be unique
// and hold just letters, digits and underscores. The flags string needs one character per line of
// the text, the empty last one included.
struct FlagCase {
    const char* name;
    const char* text;
    const char* flags;
};

class PreprocessorFlags : public ::testing::TestWithParam<FlagCase> {};

// Comparing the whole string pins both the number of lines and the state of each one. The source
// is streamed so that a failure shows the text its flags belong to.
TEST_P(PreprocessorFlags, LineByLine) {
    EXPECT_EQ(flags(GetParam().text), GetParam().flags) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorFlags,
    ::testing::Values(
        FlagCase{"names_are_case_sensitive", "`define foo\n`ifdef FOO\na\n`endif\n", "00100"},
        // A macro's body keeps its own directives; the line after its last one is the file's again.
        FlagCase{"directives_in_a_macro_body", "`define M \\\n`ifdef X \\\na \\\n`else \\\nb \\\n`endif\n`ifdef X\nc\n`endif\n",
                 "0000000100"},
        FlagCase{"a_macro_body_in_a_branch_not_taken", "`ifdef X\n`define M \\\n`ifdef Y \\\na\n`endif\nb\n",
                 "0111000"},
        FlagCase{"crlf_continuations", "`define M \\\r\n`ifdef X \\\r\na\r\n`endif\n", "00000"},
        FlagCase{"empty_ifdef_name", "`ifdef\na\n`endif\n", "0100"},
        FlagCase{"empty_ifndef_name", "`ifndef (\na\n`endif\n", "0000"},
        FlagCase{"paren_name_is_read", "`define FOO\n`ifdef (FOO)\na\n`else\nb\n`endif\n", "0001100"},
        FlagCase{"spaces_before_name", "`define FOO\n`ifdef    FOO\na\n`endif\n", "00000"},
        FlagCase{"define_with_params", "`define F(a) a+1\n`ifndef F\nx\n`endif\n", "00100"},
        FlagCase{"after_line_comment", "// `ifdef X\na\n", "000"},
        FlagCase{"after_code", "a; `ifdef X\nb\n", "000"},
        FlagCase{"inside_open_comment", "/* start\n`ifdef X\nb\n*/\n", "00000"},
        FlagCase{"after_closing_comment", "/* start\n*/ `ifdef X\nb\n`endif\n", "00100"},
        FlagCase{"after_whole_comment", "/* c */ `ifdef X\nb\n", "000"},
        FlagCase{"comment_in_string", "s = \"/*\";\n`ifdef X\nb\n`endif\n", "00100"},
        // Outer undefined, inner defined, inner endif, outer else, outer endif.
        FlagCase{"nested", "`define B\n`ifdef A\n`ifdef B\nx\n`endif\ny\n`else\nz\n`endif\n", "0011110000"},
        FlagCase{"second_else", "`ifdef A\na\n`else\nb\n`else\nc\n`endif\nd\n", "01001100" "0"},
        FlagCase{"define_in_inactive_branch", "`ifdef A\n`define B\n`endif\n`ifdef B\nx\n`endif\n", "0100100"},
        FlagCase{"undefineall_in_inactive", "`define B\n`ifdef A\n`undefineall\n`endif\n`ifdef B\nx\n`endif\n",
                 "00100000"},
        FlagCase{"upper_case_directive_is_unknown", "`IFDEF A\nx\n`ENDIF\n", "0000"},
        FlagCase{"elsif_chain", "`define B\n`ifdef A\na\n`elsif B\nb\n`elsif B\nc\n`else\nd\n`endif\n",
                 "00100111100"},
        FlagCase{"unopened_endif", "`endif\n`else\nx\n", "0000"},
        FlagCase{"undef", "`define A\n`undef A\n`ifdef A\nx\n`endif\n", "000100"}),
    [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

TEST(Preprocessor, OpenFramesOutermostFirst) {
    auto r = preprocess_conditionals("`ifdef A\n`ifndef B\n`ifdef C\n`endif\n");
    ASSERT_EQ(r.open.size(), 2u);
    EXPECT_EQ(r.open[0].line, 0);
    EXPECT_EQ(r.open[0].directive, "ifdef");
    EXPECT_EQ(r.open[1].line, 1);
    EXPECT_EQ(r.open[1].directive, "ifndef");

    // A last line without a newline is still read as a directive, so the frame opens.
    r = preprocess_conditionals("`ifdef A");
    ASSERT_EQ(r.open.size(), 1u);
    EXPECT_EQ(r.open[0].line, 0);
    // An `endif with nothing to close leaves the list empty, and its line still gets one flag, an
    // active one.
    r = preprocess_conditionals("`endif");
    EXPECT_TRUE(r.open.empty());
    EXPECT_EQ(r.inactive, std::vector<bool>{false});
    // An elsif or else does not change the recorded word.
    r = preprocess_conditionals("`ifndef A\n`else\n");
    ASSERT_EQ(r.open.size(), 1u);
    EXPECT_EQ(r.open[0].directive, "ifndef");
}

TEST(Preprocessor, BlankingKeepsLengthAndLineBreaks) {
    // CRLF endings show that the carriage return is kept along with the newline: just the seven
    // characters of "wire x;" turn into spaces. The last line has no break at all, and none may be
    // added.
    const std::string text = "`ifdef A\r\nwire x;\r\n`endif\r\nwire y;";
    const auto r = preprocess_conditionals(text);
    const std::string out = blank_inactive_lines(text, r.inactive);
    EXPECT_EQ(out, "`ifdef A\r\n       \r\n`endif\r\nwire y;");
    EXPECT_EQ(out.size(), text.size());
    // A flag list shorter than the text leaves the remaining lines as they are. With no flags
    // nothing is blanked, and with two flags for three lines "ghi" stays.
    EXPECT_EQ(blank_inactive_lines("abc\ndef", {}), "abc\ndef");
    EXPECT_EQ(blank_inactive_lines("abc\ndef\nghi", {false, true}), "abc\n   \nghi");
}

}  // namespace

TEST(Preprocessor, ModulesInMacroBodiesWithDirectivesStayApart) {
    // Each macro holds a module whose body chooses a block with `ifdef; the file's own `ifdef
    // beside them still chooses.
    const auto macro = [](const char* name, const char* module) {
        // Every line of the body but the last ends in a backslash, so the macro runs up to
        // endmodule and the file's own text starts on the line after it. If both branches of the
        // body counted, q would have two always blocks driving it.
        return std::string("`define ") + name + " \\\n" + "module " + module +
               "(input clk, input d, output reg q); \\\n"
               "`ifdef FAST \\\n  always @(posedge clk) q <= d; \\\n"
               "`else \\\n  always @(negedge clk) q <= d; \\\n`endif \\\nendmodule\n";
    };
    const std::string macros = macro("MOD_A", "pa") + macro("MOD_B", "pb") + "`MOD_A\n`MOD_B\n";
    // A module of the file's own beside them, whose second driver the file's `ifdef chooses.
    const auto beside = [](const char* directive) {
        // FAST is not defined in any row. With `ifdef the posedge block drops out and q keeps one
        // driver; with `ifndef both blocks stay and q has two, which is the one row that expects a
        // finding.
        return std::string("module pc(input clk, input d, output reg q);\n") + directive +
               " FAST\n  always @(posedge clk) q <= d;\n`endif\n  always @(negedge clk) q <= ~d;\nendmodule\n";
    };
    const struct {
        std::string text;
        bool multiDriver;
    } rows[] = {{macros, false}, {macros + beside("`ifdef"), false}, {macros + beside("`ifndef"), true}};
    for (const auto& row : rows) {
        // The check's name is searched for in the whole output, so a multi-driver finding in pa,
        // pb or pc would count alike.
        const std::string out = lint_test::lint(row.text);
        EXPECT_EQ(out.find("multi-driver") != std::string::npos, row.multiDriver) << row.text << out;
    }
}
