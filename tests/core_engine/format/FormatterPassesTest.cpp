// Each pass on its own: block indentation, line classes, grouping, splitting, columns, ranges.
#include "FormatRows.h"
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::VerilogFormatter;

// Input indentation is thrown away and rebuilt from the nesting. A begin alone under its always
// head stays at the head's level, while the single statement under a begin-less if or else goes
// one step deeper for that statement only, so the else returns to the column of its if.
TEST(BlockIndentation, BeginLessControlHeads) {
    const std::string in =
        "always @(posedge clk)\n   begin\nif (a)\n q <= 1;\n      else\n  q <= 0;\n  end";
    const std::string out =
        "always @(posedge clk)\nbegin\n    if (a)\n        q <= 1;\n    else\n        q <= 0;\nend";
    EXPECT_EQ(VerilogFormatter().indent_blocks(in), out);
}

// An if or else whose statement stands on the same line has used up its extra step, so the
// following line must not be pushed in.
TEST(BlockIndentation, ElseWithItsStatementIndentsNothingAfterIt) {
    const std::string in = "always @(posedge clk) begin\nif (!rst_n) q <= 0;\nelse q <= q + 1;\nend";
    const std::string out =
        "always @(posedge clk) begin\n    if (!rst_n) q <= 0;\n    else q <= q + 1;\nend";
    EXPECT_EQ(VerilogFormatter().indent_blocks(in), out);
    // The comment behind this else is not a statement: the else still waits for one, and y = 0 on
    // the next line gets the step. The if above it is already complete.
    EXPECT_EQ(VerilogFormatter().indent_blocks("always @(*) begin\nif (a) y = 1;\nelse // c\ny = 0;\nend"),
              "always @(*) begin\n    if (a) y = 1;\n    else // c\n        y = 0;\nend");
}

// A label with its statement on the same line adds no level. A label alone on its line does, even
// for a begin: under IDLE: at 8 blanks, begin and end stand at 12 and the body at 16. This differs
// from a begin under an always head, which gets no step.
TEST(BlockIndentation, CaseItems) {
    const std::string in =
        "always @(*) begin\ncase (sel)\n2'b00: y = a;\nIDLE:\nbegin\ny = b;\nend\ndefault: y = c;\nendcase\nend";
    const std::string out =
        "always @(*) begin\n    case (sel)\n        2'b00: y = a;\n        IDLE:\n            begin\n"
        "                y = b;\n            end\n        default: y = c;\n    endcase\nend";
    EXPECT_EQ(VerilogFormatter().indent_blocks(in), out);
}

TEST(BlockIndentation, ForkHeadAndNestedGenerate) {
    // A head holding fork has no begin-less step; a generate block's items follow its nesting.
    EXPECT_EQ(VerilogFormatter().indent_blocks("initial fork\na = 1;\nb = 2;\njoin"),
              "initial fork\n    a = 1;\n    b = 2;\njoin");
    // The always block starts one step in because of generate, and its own begin adds the second
    // step, so y = a stands at 8 blanks.
    EXPECT_EQ(VerilogFormatter().indent_blocks("generate\nalways @(*) begin\ny = a;\nend\nendgenerate"),
              "generate\n    always @(*) begin\n        y = a;\n    end\nendgenerate");
}

// An empty kind means that the line belongs to no class. Declaration keywords match in any case
// but only as whole words, so WIRE x; is a SIGNAL and reg_q <= d; is nothing. An instance needs
// the opening parenthesis on its own line: my_fifo u_fifo without one has no class.
TEST(LineClasses, ClassifyTable) {
    struct Case {
        const char* line;
        const char* kind;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"   \t", ""},
        {"  // wire a;", ""},
        {"/* reg */", ""},
        {"module m;", ""},
        {"endmodule", ""},
        {"begin", ""},
        {"end else begin", ""},
        {"endcase", ""},
        {"endgenerate", ""},
        {"else", ""},
        {"if (a) x = 1;", ""},
        {"casez (s)", ""},
        {"for (i = 0; i < 4; i++) begin", ""},
        {"forever #5 clk = ~clk;", ""},
        {");", ""},
        {".clk(clk),", ""},
        {"  input wire a,", "PORT"},
        {"OUTPUT b;", "PORT"},
        {"wire a;", "SIGNAL"},
        {"WIRE x;", "SIGNAL"},
        {"reg_q <= d;", ""},
        {"logic [3:0] l;", "SIGNAL"},
        {"localparam W = 8;", "PARAM"},
        {"integer i;", "INTEGER"},
        {"genvar g;", "INTEGER"},
        {"assign a = b;", "ASSIGN"},
        {"always_latch", "ALWAYS"},
        {"always_ff @(posedge clk)", "ALWAYS"},
        {"initial begin", "INITIAL"},
        {"generate", "GENERATE"},
        {"task t;", "FUNCTION"},
        {"function f;", "FUNCTION"},
        {"my_fifo u_fifo (", "INST"},
        {"my_fifo #(", "INST"},
        {"my_fifo u_fifo", ""},
        {"x = 1;", ""},
        {"__BLKCMT_0__", ""},
        {"MODULE m (a);", "INST"},  // rule 3 is case-sensitive, so the instance rule takes it
        {"BEGIN", ""},
        // A class takes the whole first word; unique and priority lead a control head or name a type.
        {"unique case (s)", ""},
        {"unique0 case (s)", ""},
        {"priority if (a) x = 1;", ""},
        {"unique u_q (", "INST"},
        {"Always_Comb", "ALWAYS"},
        {"always_ffx u (", "INST"},
        {"wires w (", "INST"},
    };
    VerilogFormatter f;
    for (const auto& c : cases) EXPECT_EQ(f.classify_line(c.line), c.kind) << "line: " << c.line;
}

// An empty line goes in behind the run of three signals, behind the two assigns and between the
// two always blocks, but not between wire and reg, which are one kind, nor ahead of endmodule.
TEST(BlankLineGrouping, Example) {
    const std::string in =
        "wire a;\nwire b;\nreg c;\nassign a = b;\nassign c = a;\nalways @* begin\n    x = a;\nend\n"
        "always @* y = b;\nendmodule";
    const std::string out =
        "wire a;\nwire b;\nreg c;\n\nassign a = b;\nassign c = a;\n\nalways @* begin\n    x = a;\nend\n\n"
        "always @* y = b;\nendmodule";
    VerilogFormatter f;
    EXPECT_EQ(f.group_blank_lines(in), out);
    // Grouping its own result must change nothing, otherwise each further run of the formatter
    // would add empty lines.
    EXPECT_EQ(f.group_blank_lines(out), out);
}

// A change of kind gets an empty line only behind a run of at least two lines, and a comment or an
// empty line already between the runs prevents it. Three rows do gain a line: the integer and
// genvar pair, the always blocks split by end, and the upper-case WIRE pair. Behind a trailing
// backslash an empty line would end the macro body early, so none may go in there.
TEST(BlankLineGrouping, NoInsertionRows) {
    VerilogFormatter f;  // one formatter for all rows
    RunRows({
        {"single signal before assign", "wire a;\nassign a = b;", "wire a;\nassign a = b;"},
        {"one kind only", "wire a;\nwire b;\nreg c;", "wire a;\nwire b;\nreg c;"},
        {"comment between a single signal and assign", "wire a;\n// note\nassign b = a;",
         "wire a;\n// note\nassign b = a;"},
        {"comment between runs", "wire a;\nwire b;\n// drive\nassign x = a;", "wire a;\nwire b;\n// drive\nassign x = a;"},
        {"single integer before always", "integer i;\nalways @* y = 1;", "integer i;\nalways @* y = 1;"},
        {"integer and genvar are one run", "integer i;\ngenvar g;\nalways @* y = 1;",
         "integer i;\ngenvar g;\n\nalways @* y = 1;"},
        {"always blocks split by their end", "always @* begin\nend\nalways @* begin\nend",
         "always @* begin\nend\n\nalways @* begin\nend"},
        {"always blocks already apart", "always @* begin\nend\n\nalways @* begin\nend",
         "always @* begin\nend\n\nalways @* begin\nend"},
        {"white-space line counts as empty", "assign a = 1;\nassign b = 1;\n  \t\nalways @* y = 1;",
         "assign a = 1;\nassign b = 1;\n  \t\nalways @* y = 1;"},
        {"a lone CR line counts as empty", "assign a = 1;\nassign b = 1;\n\r\r\nalways @* y = 1;",
         "assign a = 1;\nassign b = 1;\n\r\nalways @* y = 1;"},
        {"block comment line between runs", "assign a = 1;\nassign b = 1;\n  /* x */\nalways @* y = 1;",
         "assign a = 1;\nassign b = 1;\n  /* x */\nalways @* y = 1;"},
        {"no empty line behind a continued line", "`define M \\\nassign a = 1; \\\nassign b = 1; \\\nalways @* y = 1;",
         "`define M \\\nassign a = 1; \\\nassign b = 1; \\\nalways @* y = 1;"},
        {"upper-case WIRE is a signal", "WIRE x;\nWIRE y;\nassign x = y;", "WIRE x;\nWIRE y;\n\nassign x = y;"},
    }, [&f](const std::string& s) { return f.group_blank_lines(s); });
}

// A line is cut at a comma only where a new direction keyword or a new .name( connection follows,
// so input a, b, c; stays whole. Each piece repeats the indentation of the source line, TABs
// included, and commas inside parentheses or comments do not count. CR-LF becomes LF even on a
// line that is not split, such as wire c; here.
TEST(DeclarationSplitting, Rows) {
    VerilogFormatter f;  // one formatter for all rows
    RunRows({
        {"ports and connections",
         "    input a, output reg [7:0] b, inout c // bus pins\n    .clk(clk), .rst_n(rst_n),",
         "    input a,\n    output reg [7:0] b,\n    inout c // bus pins\n    .clk(clk),\n    .rst_n(rst_n),"},
        {"one keyword, commas do not split", "input a, b, c;", "input a, b, c;"},
        {"upper-case keywords keep their case", "INPUT a, OUTPUT b", "INPUT a,\nOUTPUT b"},
        {"keyword in the comment does not count", "input a; // output b", "input a; // output b"},
        {"one connection with a comment", ".a(a), // x", ".a(a), // x"},
        {"tab indent on every piece", "\tinput a, output b", "\tinput a,\n\toutput b"},
        {"blank lines stay", "\n  \n", "\n  \n"},
        {"CR-LF leaves with LF", "input a, output b\r\nwire c;\r\n", "input a,\noutput b\nwire c;\n"},
        {"instance close stays with the last connection", "  .a(a), .b(b));", "  .a(a),\n  .b(b));"},
        {"parenthesised signal stays whole", ".a(f(x)), .b(b)", ".a(f(x)),\n.b(b)"},
        {"closing comment on a commented-out line stays", "   .a(a), .b(b)); */", "   .a(a),\n   .b(b)); */"},
        {"text ahead of the first keyword joins the first piece", "inputs_x = y, input a, output b // c",
         "inputs_x = y, input a,\noutput b // c"},
    }, [&f](const std::string& s) { return f.split_multi_decl_lines(s); });
}

// The comment cannot be assigned to one connection, so it stays at the end of the line, behind
// .y(y). The four blanks ahead of it shrink to one.
TEST(DeclarationSplitting, TrailingCommentGoesWithTheLastPiece) {
    VerilogFormatter f;
    EXPECT_EQ(f.split_multi_decl_lines(".a(a), .b(b), .y(y)    // y goes to the pin"),
              ".a(a),\n.b(b),\n.y(y) // y goes to the pin");
}

// Each start is the previous start plus the cell's width, moved to the next multiple of 4 that
// leaves at least one blank. For the first row: 0+6 gives 8, 8+5 gives 16, 16+11 gives 28, 28+4 is
// exactly 32 and so moves on to 36, and 36+1 gives 40. There is one more start than there are
// widths; the last is where a trailing comment goes.
TEST(ColumnRule, Starts) {
    EXPECT_EQ(orvane::column_starts({6, 5, 11, 4, 1}), (std::vector<int>{0, 8, 16, 28, 36, 40}));
    EXPECT_EQ(orvane::column_starts({1, 2, 3}), (std::vector<int>{0, 4, 8, 12}));
    EXPECT_EQ(orvane::column_starts({4}), (std::vector<int>{0, 8}));
}

// Starts count from behind the indentation: with 4 blanks of indent, the comma at start 36 lands
// in column 40 and the comment in column 44.
TEST(ColumnRule, Rows) {
    const std::vector<int> widths = {6, 5, 11, 4, 1};
    EXPECT_EQ(orvane::render_row("    ", {"output", "reg", "[WIDTH-1:0]", "data", ","}, widths, "// out"),
              "    output  reg     [WIDTH-1:0] data    ,   // out");
    // Empty cells keep their columns; trailing blanks go.
    EXPECT_EQ(orvane::render_row("", {"input", "", "", "clk", ""}, widths), "input                       clk");
}

// Cells are measured in screen columns: a wide character takes two, a combining mark none, a byte that
// starts no character one; a line's own TABs reach the next multiple of 4.
TEST(ColumnRule, ScreenColumns) {
    // The last two fields differ only for the TAB row: as a cell the TAB counts one column, giving
    // 2, while as a line it reaches column 4 and x makes 5. A UTF-8 sequence cut short, like the
    // two bytes e9 87, counts one column for each byte.
    const struct {
        const char* text;
        std::size_t cell;
        int line;
    } rows[] = {{"abc", 3, 3},         {"\"野火\"", 6, 6},  {"e\xcc\x81", 1, 1}, {"\xff\xfe", 2, 2},
                {"\xf0\x9f\x98\x80", 2, 2}, {"\xe9\x87", 2, 2}, {"\tx", 2, 5},       {"ａ", 2, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(orvane::display_width(r.text), r.cell);
        EXPECT_EQ(orvane::text_width(r.text), r.line);
    }
    // Both texts are 6 columns wide, so the comma must land in column 8 and the comment in column
    // 12 in each row. Padding by bytes would break this, as the first text takes 8 bytes.
    EXPECT_EQ(orvane::render_row("", {"\"野火\"", ","}, {6, 1}, "// c"), "\"野火\"  ,   // c");
    EXPECT_EQ(orvane::render_row("", {"\"abcd\"", ","}, {6, 1}, "// c"), "\"abcd\"  ,   // c");
}

// Only the first dimension is taken apart. The separating colon must stand outside parentheses and
// must not be part of a :: scope operator; a range without one is still ok, with its whole trimmed
// text in msb.
TEST(PackedRanges, SplitAndPad) {
    auto p = orvane::split_packed_range("[WIDTH-1:0][3:0]");
    EXPECT_TRUE(p.ok && p.has_colon);
    EXPECT_EQ(p.msb, "WIDTH-1");
    EXPECT_EQ(p.lsb, "0");
    p = orvane::split_packed_range("[ WIDTH ]");
    EXPECT_TRUE(p.ok && !p.has_colon);
    EXPECT_EQ(p.msb, "WIDTH");
    EXPECT_FALSE(orvane::split_packed_range("7:0]").ok);
    EXPECT_FALSE(orvane::split_packed_range("[7:0").ok);
    EXPECT_FALSE(orvane::split_packed_range("[a::b]").has_colon);
    p = orvane::split_packed_range("[f(x:y):0]");
    EXPECT_EQ(p.msb, "f(x:y)");
    EXPECT_EQ(p.lsb, "0");
    // Bounds are padded on the left to the given widths, here 3 and 2, and later dimensions stay
    // as written. A bound wider than its width is never cut, and a range without a colon is not
    // padded.
    EXPECT_EQ(orvane::pad_packed_range("[7:0][3:0]", 3, 2), "[  7: 0][3:0]");
    EXPECT_EQ(orvane::pad_packed_range("[WIDTH-1:0]", 3, 1), "[WIDTH-1:0]");
    EXPECT_EQ(orvane::pad_packed_range("[3]", 3, 1), "[3]");
}

// The widest msb in the group, WIDTH-1 with 7 characters, sets the width: 7 gets six blanks and 15
// gets five. Rows with a single index or no range are left alone.
TEST(PackedRanges, AlignGroup) {
    struct R {
        std::string packed_range;
    };
    std::vector<R> rows = {{"[7:0]"}, {"[WIDTH-1:0]"}, {"[15:8]"}, {"[3]"}, {""}};
    orvane::align_packed_ranges(rows);
    EXPECT_EQ(rows[0].packed_range, "[      7:0]");
    EXPECT_EQ(rows[1].packed_range, "[WIDTH-1:0]");
    EXPECT_EQ(rows[2].packed_range, "[     15:8]");
    EXPECT_EQ(rows[3].packed_range, "[3]");
    EXPECT_EQ(rows[4].packed_range, "");
    std::vector<R> same = {{"[7:0]"}, {"[3:1]"}};
    orvane::align_packed_ranges(same);
    EXPECT_EQ(same[0].packed_range, "[7:0]");
    EXPECT_EQ(same[1].packed_range, "[3:1]");
}

TEST(DeclarationGroups, BlankAndCommentLinesJoin) {
    const std::vector<std::string> lines = {"wire a;", "", "// c", "wire b;", "assign x = 1;", "wire c;", "wire d;"};
    EXPECT_TRUE(orvane::only_blank_or_comment_lines(lines, 1, 2));
    // A range whose end lies before its start holds no lines and counts as true.
    EXPECT_TRUE(orvane::only_blank_or_comment_lines(lines, 3, 2));
    EXPECT_FALSE(orvane::only_blank_or_comment_lines(lines, 1, 4));
    EXPECT_EQ(orvane::declaration_groups(lines, {0, 3, 5, 6}),
              (std::vector<std::vector<int>>{{0, 3}, {5, 6}}));
}

// A line break inside a hidden comment is put behind its placeholder, so the text keeps its number
// of lines, and restoring takes that break back. A comment that is never closed is not hidden and
// stays as text, hence two pieces.
TEST(BlockComments, HideAndRestore) {
    VerilogFormatter f;
    orvane::HiddenText store;
    const std::string in = "a /* x\n y */ b /* z */ c /* open";
    const std::string hidden = f.hide_block_comments(in, store);
    EXPECT_EQ(hidden, "a __BLKCMT_0__\n b __BLKCMT_1__ c /* open");
    ASSERT_EQ(store.pieces.size(), 2u);
    EXPECT_EQ(f.restore_block_comments(hidden, store), in);
}

TEST(BlockComments, PlaceholderCutFromItsLineBreaksIsStillRestored) {
    VerilogFormatter f;
    orvane::HiddenText store;
    store.pieces = {{"/* a\n\n b */"}, {"/* c */"}};
    // The placeholder lost one of its two LFs, the next one is intact; an unknown index stays text.
    EXPECT_EQ(f.restore_block_comments("x __BLKCMT_0__ y\nz __BLKCMT_1__ __BLKCMT_7__ __BLKCMT_01__", store),
              "x /* a\n\n b */ y\nz /* c */ __BLKCMT_7__ __BLKCMT_01__");
    // A placeholder may occur twice and is restored each time. The two LFs behind the first one
    // are absorbed, because the comment's own text brings them back.
    EXPECT_EQ(f.restore_block_comments("__BLKCMT_0__\n\n__BLKCMT_0__ __BLKCMT_1__", store),
              "/* a\n\n b *//* a\n\n b */ /* c */");
}

// Restoring must not lose a comment silently. In the first text index 2 has no piece and would
// pass as plain text, but piece 0 appears nowhere, which is the error. In the second the head
// differs by one letter, so piece 0 is again missing.
TEST(BlockComments, PieceThatNoPlaceholderCarriesIsAnError) {
    VerilogFormatter f;
    orvane::HiddenText store;
    store.pieces = {{"/* a */"}, {"/* b */"}};
    EXPECT_THROW(f.restore_block_comments("x __BLKCMT_1__ __BLKCMT_2__", store), orvane::FormatError);
    EXPECT_THROW(f.restore_block_comments("x __BLKCMU_0__ __BLKCMT_1__", store), orvane::FormatError);
}

// Heads are tried in order from __BLKCMT_, and the first one not found anywhere in the source
// wins, even inside a longer word. After Z the last character becomes 0 and carries into the one
// before it, so with T to Z all taken the result is __BLKCN0_. Near matches such as a lower-case
// head or one without its final underscore do not count.
TEST(BlockComments, HeadIsOneTheSourceDoesNotHold) {
    const struct {
        const char* source;
        const char* head;
    } cases[] = {
        {"", "__BLKCMT_"},
        {"wire a; // __BLKCMT __BLKCMTx_ _BLKCMT_ __blkcmt_ __BLKCMT", "__BLKCMT_"},
        {"// __BLKCMT_", "__BLKCMU_"},
        {"a__BLKCMT_0__ __BLKCMU_ __BLKCMW_", "__BLKCMV_"},
        {"__BLKCMZ_ __BLKCMX_ __BLKCMT_ __BLKCMV___BLKCMU_ __BLKCMT_ __BLKCMY_ __BLKCMW_", "__BLKCN0_"},
        {"___BLKCMT__ __BLKCMS_", "__BLKCMU_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(orvane::PlaceholderHead::For(c.source).text(), c.head);
        VerilogFormatter f;
        orvane::HiddenText store;
        // The appended comment gives each source exactly one piece, numbered 0. Source text such
        // as a__BLKCMT_0__ must come back unchanged; with a fixed head it would be taken for that
        // piece and replaced by the comment.
        const std::string in = std::string(c.source) + "\n/* x */";
        const std::string hidden = f.hide_block_comments(in, store);
        EXPECT_EQ(hidden, std::string(c.source) + "\n" + c.head + "0__");
        EXPECT_EQ(f.restore_block_comments(hidden, store), in);
    }
}

}  // namespace
