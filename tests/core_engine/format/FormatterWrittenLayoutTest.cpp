// Layouts that the formatter keeps as their author wrote them: directives read only at a line's start,
// code behind a comment's last line, ports beside the "(" or split over lines, a comment behind the last
// connection, indented and nested modules. Each row beside a twin laid out by nesting; each output is
// final, and the compiler takes input and output alike.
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

std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// Whether Icarus Verilog compiles the text as one file; nothing when no compiler can be started.
std::optional<bool> IcarusCompiles(const std::string& text) {
    std::string dir = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/fmt_ivl_XXXXXX";
    if (!mkdtemp(dir.data())) return std::nullopt;
    const std::string src = dir + "/row.v", out = dir + "/row.vvp";
    if (FILE* f = std::fopen(src.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // A compiler that cannot be started, or exits 127 (not found), gives no answer.
    const int status = quiet_run::run({"iverilog", "-g2012", "-o", out, src});
    std::optional<bool> result;
    if (status >= 0 && status != 127) result = status == 0;
    std::remove(out.c_str());
    std::remove(src.c_str());
    rmdir(dir.c_str());
    return result;
}

struct LayoutRow {
    const char* name;
    std::string in;
    std::string out;
};

std::vector<LayoutRow> Rows() {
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
    };
}

TEST(FormatterWrittenLayout, RowsComeOutLaidOutAndFinal) {
    for (const LayoutRow& r : Rows()) {
        SCOPED_TRACE(r.name);
        const std::string once = Fmt(r.in);
        EXPECT_EQ(once, r.out);
        EXPECT_EQ(Fmt(once), once);
    }
}

TEST(FormatterWrittenLayout, RowsCompileBeforeAndAfter) {
    if (!IcarusCompiles("module probe;\nendmodule\n").value_or(false)) GTEST_SKIP() << "no Icarus Verilog on the path";
    for (const LayoutRow& r : Rows()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(IcarusCompiles(r.in), true) << r.in;
        EXPECT_EQ(IcarusCompiles(Fmt(r.in)), true) << Fmt(r.in);
    }
}

}  // namespace
