// Layouts that the formatter keeps as their author wrote them: directives read only at a line's start,
// code behind a comment's last line, ports beside the "(" or split over lines, a comment behind the last
// connection, indented and nested modules, comment lines going on with a trailing comment, declarations
// of named types, continued parameter values, events of hierarchical names, branches that hold no code,
// sequences and wide characters. Each row beside a twin laid out by nesting; each output is final, and
// the compiler takes input and output alike.
#include "../QuietRun.h"
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each call builds its own formatter with default settings, so no object state passes from one
// row, or one pass, to the next.
std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// Whether Icarus Verilog compiles the text as one file; nothing when no compiler can be started.
std::optional<bool> IcarusCompiles(const std::string& text) {
    // The six trailing X characters are what mkdtemp replaces, so they must stay last in the path.
    // getenv returns null for an unset variable, and a std::string must not be built from null,
    // hence the test first; with TMPDIR unset the template is /tmp/fmt_ivl_XXXXXX.
    std::string dir = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/fmt_ivl_XXXXXX";
    // mkdtemp writes the real name into the string's own buffer, so the file paths can only be
    // built after it. A directory that cannot be made counts as no answer, not as a rejected text.
    if (!mkdtemp(dir.data())) return std::nullopt;
    const std::string src = dir + "/row.v", out = dir + "/row.vvp";
    // Binary mode and an explicit byte count hand the compiler exactly the bytes of the row, wide
    // characters included.
    if (FILE* f = std::fopen(src.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // A compiler that cannot be started, or exits 127 (not found), gives no answer.
    const int status = quiet_run::run({"iverilog", "-g2012", "-o", out, src});
    // Set only when the compiler gave a verdict: status 0 becomes true and status 1 becomes false,
    // while 127 or a negative status leaves it empty. Keeping the three apart lets a caller skip
    // when there is no compiler, yet fail when one rejects the text.
    std::optional<bool> result;
    if (status >= 0 && status != 127) result = status == 0;
    // rmdir removes only an empty directory, so both files go first. The output file may not exist
    // after a failed compile; std::remove then returns an error, which is ignored.
    std::remove(out.c_str());
    std::remove(src.c_str());
    rmdir(dir.c_str());
    return result;
}

// One case: a layout as an author could write it and the exact text the formatter must return.
// Both tests walk the same rows, so a new row is checked for layout, stability and compilation at
// once.
struct LayoutRow {
    // Printed through SCOPED_TRACE when a check fails. A name that starts with "twin" marks the
    // counterpart of the row above it.
    const char* name;
    // Must be a complete source that compiles alone with -g2012: a row that instantiates sub also
    // defines it, and the row that uses `B and `P keeps them under an `ifdef whose macro is
    // undefined.
    std::string in;
    // Compared byte for byte, with blank lines, trailing spaces and the last line feed.
    std::string out;
};

// Some rows turn on exact columns. The head "module t9b (" is 12 characters long, so the ports
// below the first start in column 12. In t9c the second line of the split port stands at 6 against
// 2 and lands at 8 against 4, its offset of 4 kept. In c3 the value and its continuation both
// start at 18; alignment moves the value to 22, and the continuation is shifted by the same 4.
std::vector<LayoutRow> Rows() {
    // The compiler skips text under `ifdef NEVER or `ifdef FORMAL, as no row defines these macros,
    // but the formatter still lays it out; so a line such as oops: x can stand in a row that has
    // to compile. The c7 pair shows display width: five wide characters count as ten columns,
    // twelve with the quotes, just like "fire_board", so both semicolons land in column 36
    // although the wide string is five bytes longer in UTF-8.
    return {
        {"`line in a block keeps its column",
         "module t8;\ninitial begin\n$display(\"a\");\n`line 20 \"t8.v\" 0\n$display(\"b\");\nend\nendmodule\n",
         "module t8;\ninitial begin\n    $display(\"a\");\n`line 20 \"t8.v\" 0\n    $display(\"b\");\nend\nendmodule\n"},
        {"twin: `ifdef read anywhere goes by depth, `celldefine keeps its column",
         "module t8b;\ninitial begin\n`ifdef NEVER\n$display(\"a\");\n`endif\n  `celldefine\n$display(\"b\");\nend\n"
         "endmodule\n",
         "module t8b;\ninitial begin\n    `ifdef NEVER\n    $display(\"a\");\n    `endif\n  `celldefine\n"
         "    $display(\"b\");\nend\nendmodule\n"},
        {"code behind a comment's last line under a begin-less always stays with the comment",
         "module t9a (input clk, input d, output reg q, output reg r);\nalways @(posedge clk)\n"
         "    /* if (d) q <= 1'b0;\n    else */ q <= d &\n              d;\nalways @(posedge clk)\nr <= d;\nendmodule\n",
         "module t9a (input clk, input d, output reg q, output reg r);\nalways @(posedge clk)\n"
         "    /* if (d) q <= 1'b0;\n    else */ q <= d &\n              d;\n\nalways @(posedge clk)\n    r <= d;\n"
         "endmodule\n"},
        {"twin: a comment on one line before the statement goes by nesting",
         "module t9a2 (input clk, input d, output reg q);\nalways @(posedge clk)\n  /* was ~d */ q <= d;\nendmodule\n",
         "module t9a2 (input clk, input d, output reg q);\nalways @(posedge clk)\n    /* was ~d */ q <= d;\nendmodule\n"},
        {"a first port beside the \"(\" sets the ports' column",
         "module t9b (input clk,\n  input [7:0] d,\n      output y);\nassign y = ^d;\nendmodule\n",
         "module t9b (input           clk ,\n            input   [7:0]   d   ,\n            output          y);\n\n"
         "assign y = ^d;\nendmodule\n"},
        {"twin: ports under a lone \"(\" stand one step in",
         "module t9b2 (\ninput clk,\n  input [7:0] d,\n      output y);\nassign y = ^d;\nendmodule\n",
         "module t9b2 (\n    input           clk ,\n    input   [7:0]   d   ,\n    output          y);\n\n"
         "assign y = ^d;\nendmodule\n"},
        {"a port split over two lines keeps its continuation's offset",
         "module t9c (\n  input wire [7:0]\n      d,\n  output y\n);\nassign y = ^d;\nendmodule\n",
         "module t9c (\n    input   wire    [7:0]\n        d,\n    output  y\n);\n\nassign y = ^d;\nendmodule\n"},
        {"twin: a name behind a port that ends in \",\" is a port of its own",
         "module t9c2 (\n  input [7:0] d,\n      e,\n  output y\n);\nassign y = ^d ^ ^e;\nendmodule\n",
         "module t9c2 (\n    input   [7:0]   d   ,\n    e,\n    output          y\n);\n\nassign y = ^d ^ ^e;\n"
         "endmodule\n"},
        {"a comment behind the last connection and the \");\" stays behind both",
         "module t9d;\nwire a, y;\nsub u (\n.a(a),\n.y(y)); // last\nendmodule\n"
         "module sub (input a, output y);\nassign y = a;\nendmodule\n",
         "module t9d;\nwire a, y;\nsub u (\n    .a (a  ),\n    .y (y  ));  // last\nendmodule\n"
         "module sub (input a, output y);\n\nassign y = a;\nendmodule\n"},
        {"twin: without a comment the \");\" takes a line of its own",
         "module t9d2;\nwire a, y;\nsub u (\n.a(a),\n.y(y));\nendmodule\nmodule sub (input a, output y);\n"
         "assign y = a;\nendmodule\n",
         "module t9d2;\nwire a, y;\nsub u (\n    .a (a  ),\n    .y (y  )\n);\nendmodule\n"
         "module sub (input a, output y);\n\nassign y = a;\nendmodule\n"},
        {"an indented module's items and endmodule stand in its head's column",
         "`ifdef NEVER\n`else\n  module t9e (input a, output y);\n    wire w;\n    assign w = a;\n      assign y = w;\n"
         "  endmodule\n`endif\n",
         "`ifdef NEVER\n`else\n  module t9e (input a, output y);\n  wire    w   ;\n  assign w = a;\n  assign y = w;\n"
         "  endmodule\n`endif\n"},
        {"twin: after a nested module the outer items go on in the outer column",
         "module outer;\n    module inner;\n        wire w;\n    endmodule\n    wire v;\nendmodule\n",
         "module outer;\n    module inner;\n    wire    w   ;\n    endmodule\nwire    v   ;\nendmodule\n"},
        {"an indented ANSI header: ports one step in from the head, \")\" in its column",
         "  module t9f (\n  input a,\n  output y\n  );\n  assign y = a;\n  endmodule\n",
         "  module t9f (\n      input   a   ,\n      output  y\n  );\n\n  assign y = a;\n  endmodule\n"},
        {"a comment line under a trailing comment stays in that comment's column",
         "module c1 (input clk, output reg [3:0] cnt);\nreg [3:0] nxt;   // next count\n"
         "                 // wraps at 15\nwire up;  // step\nalways @(posedge clk) begin\n"
         "    cnt <= nxt;  // count\n                 // up\nend\nendmodule\n",
         "module c1 (input clk, output reg [3:0] cnt);\nreg     [3:0]   nxt ;   // next count\n"
         "                        // wraps at 15\nwire            up  ;   // step\n\n"
         "always @(posedge clk) begin\n    cnt <= nxt;  // count\n                 // up\nend\nendmodule\n"},
        {"twin: a comment line at the depth of the code goes with the code",
         "module c1b (input clk, output reg [3:0] cnt);\nreg [3:0] nxt;   // next count\n// wraps at 15\n"
         "wire up;  // step\nalways @(posedge clk) begin\n    cnt <= nxt;  // count\n    // up\nend\n"
         "endmodule\n",
         "module c1b (input clk, output reg [3:0] cnt);\nreg     [3:0]   nxt ;   // next count\n"
         "// wraps at 15\nwire            up  ;   // step\n\nalways @(posedge clk) begin\n"
         "    cnt <= nxt;  // count\n    // up\nend\nendmodule\n"},
        {"a declaration of a named type is aligned with its group",
         "module c2;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic [7:0] a;  // first\n"
         "state_t st;  // state\nlogic b;  // flag\nendmodule\n",
         "module c2;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic   [7:0]   a   ;   // first\n"
         "state_t         st  ;   // state\nlogic           b   ;   // flag\nendmodule\n"},
        {"twin: a group of logic declarations",
         "module c2b;\nlogic [7:0] a;  // first\nlogic [1:0] st;  // state\nlogic b;  // flag\nendmodule\n",
         "module c2b;\nlogic   [7:0]   a   ;   // first\nlogic   [1:0]   st  ;   // state\n"
         "logic           b   ;   // flag\nendmodule\n"},
        {"a group holding a declaration no row reads keeps its author's comment column",
         "module c2c;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic [7:0] a;       // first\n"
         "state_t st, nx;      // state\nlogic b;             // flag\nendmodule\n",
         "module c2c;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic [7:0] a;       // first\n"
         "state_t st, nx;      // state\nlogic b;             // flag\nendmodule\n"},
        {"twin: written ragged, its rows are aligned and that declaration stays",
         "module c2d;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic [7:0] a; // first\n"
         "state_t st, nx;  // state\nlogic b;   // flag\nendmodule\n",
         "module c2d;\ntypedef enum logic [1:0] {IDLE, RUN} state_t;\nlogic   [7:0]   a   ;   // first\n"
         "state_t st, nx;  // state\nlogic   b   ;   // flag\nendmodule\n"},
        {"the continuation of a parameter's value moves with the value's first line",
         "module c3 #(parameter W = 8) (input [W-1:0] d, output y);\nlocalparam MODE = (W > 4) ? 2 :\n"
         "                  (W > 2) ? 1 : 0;\nassign y = ^d;\nendmodule\n",
         "module c3 #(parameter W = 8) (input [W-1:0] d, output y);\nlocalparam  MODE    = (W > 4) ? 2 :\n"
         "                      (W > 2) ? 1 : 0;\nassign y = ^d;\nendmodule\n"},
        {"twin: the value on one line",
         "module c3b #(parameter W = 8) (input [W-1:0] d, output y);\n"
         "localparam MODE = (W > 4) ? 2 : (W > 2) ? 1 : 0;\nassign y = ^d;\nendmodule\n",
         "module c3b #(parameter W = 8) (input [W-1:0] d, output y);\n"
         "localparam  MODE    = (W > 4) ? 2 : (W > 2) ? 1 : 0 ;\nassign y = ^d;\nendmodule\n"},
        {"a block after @ and a hierarchical name keeps its depth",
         "module c4;\nevent ev;\nreg a, x, y;\nalways @c4.ev\n  if (a) begin\n    x = 1;\n    y = 2;\n  end\n"
         "endmodule\n",
         "module c4;\nevent ev;\nreg a, x, y;\nalways @c4.ev\n    if (a) begin\n        x = 1;\n"
         "        y = 2;\n    end\nendmodule\n"},
        {"twin: @ and a plain name",
         "module c4b;\nevent ev;\nreg a, x, y;\nalways @ev\n  if (a) begin\n    x = 1;\n    y = 2;\n  end\n"
         "endmodule\n",
         "module c4b;\nevent ev;\nreg a, x, y;\nalways @ev\n    if (a) begin\n        x = 1;\n        y = 2;\n"
         "    end\nendmodule\n"},
        {"non-ANSI ports after a branch holding a label-like line stand as module items",
         "module c5 (clk, a, b);\n`ifdef NEVER\n  oops: x\n`endif\n  input clk;\n  input [7:0] a;\n"
         "  output reg [7:0] b;\n  always @(posedge clk) b <= a;\nendmodule\n",
         "module c5 (clk, a, b);\n`ifdef NEVER\noops: x\n`endif\ninput               clk ;\n"
         "input       [7:0]   a   ;\noutput  reg [7:0]   b   ;\n\nalways @(posedge clk) b <= a;\nendmodule\n"},
        {"twin: the branch holds a comment",
         "module c5b (clk, a, b);\n`ifdef NEVER\n  // oops: x\n`endif\n  input clk;\n  input [7:0] a;\n"
         "  output reg [7:0] b;\n  always @(posedge clk) b <= a;\nendmodule\n",
         "module c5b (clk, a, b);\n`ifdef NEVER\n// oops: x\n`endif\ninput               clk ;\n"
         "input       [7:0]   a   ;\noutput  reg [7:0]   b   ;\n\nalways @(posedge clk) b <= a;\nendmodule\n"},
        {"sequence and endsequence keep one depth after a body that a macro ends",
         "module c6 (input clk, input a, input b);\n`ifdef FORMAL\n  sequence s1;\n    a ##1 `B\n"
         "  endsequence\n  property p1;\n    @(posedge clk) a |-> `P(s1)\n  endproperty\n`endif\nendmodule\n",
         "module c6 (input clk, input a, input b);\n`ifdef FORMAL\nsequence s1;\n    a ##1 `B\nendsequence\n"
         "property p1;\n    @(posedge clk) a |-> `P(s1)\nendproperty\n`endif\nendmodule\n"},
        {"twin: bodies that end in \";\"",
         "module c6b (input clk, input a, input b);\n`ifdef FORMAL\n  sequence s1;\n    a ##1 b;\n"
         "  endsequence\n  property p1;\n    @(posedge clk) a |-> s1;\n  endproperty\n`endif\nendmodule\n",
         "module c6b (input clk, input a, input b);\n`ifdef FORMAL\nsequence s1;\n    a ##1 b;\nendsequence\n"
         "property p1;\n    @(posedge clk) a |-> s1;\nendproperty\n`endif\nendmodule\n"},
        {"a wide character takes two columns in an aligned value",
         "module c7;\nlocalparam NAME = \"野火开发板\";   // board\nlocalparam W = 8;   // width\nendmodule\n",
         "module c7;\nlocalparam  NAME    = \"野火开发板\"  ;   // board\n"
         "localparam  W       = 8             ;   // width\nendmodule\n"},
        {"twin: an ASCII string as wide",
         "module c7b;\nlocalparam NAME = \"fire_board\";   // board\nlocalparam W = 8;   // width\nendmodule\n",
         "module c7b;\nlocalparam  NAME    = \"fire_board\"  ;   // board\n"
         "localparam  W       = 8             ;   // width\nendmodule\n"},
    };
}

// EXPECT rather than ASSERT, so one wrong row does not hide those after it, and stability is
// checked even where the layout has failed.
TEST(FormatterWrittenLayout, RowsComeOutLaidOutAndFinal) {
    for (const LayoutRow& r : Rows()) {
        SCOPED_TRACE(r.name);
        const std::string once = Fmt(r.in);
        EXPECT_EQ(once, r.out);
        // Compares with the first pass, not with r.out, so a row that is laid out wrongly but
        // stably reports one failure, not two.
        EXPECT_EQ(Fmt(once), once);
    }
}

// Catches expected texts that are neatly aligned but no longer Verilog; the layout test alone
// accepts any output that equals its row.
TEST(FormatterWrittenLayout, RowsCompileBeforeAndAfter) {
    // A trivial module tells whether a usable compiler is there at all. value_or(false) treats
    // "could not be started" like "rejected the probe", and GTEST_SKIP returns from the test body,
    // so the loop is not entered.
    if (!IcarusCompiles("module probe;\nendmodule\n").value_or(false)) GTEST_SKIP() << "no Icarus Verilog on the path";
    for (const LayoutRow& r : Rows()) {
        SCOPED_TRACE(r.name);
        // An empty optional does not equal true, so a run without an answer fails the row instead
        // of passing unnoticed. Compiling the input as well tells a bad row from a formatter that
        // broke a good one.
        EXPECT_EQ(IcarusCompiles(r.in), true) << r.in;
        // The text behind << is evaluated only when the check fails, so a passing row is formatted
        // once here.
        EXPECT_EQ(IcarusCompiles(Fmt(r.in)), true) << Fmt(r.in);
    }
}

}  // namespace
