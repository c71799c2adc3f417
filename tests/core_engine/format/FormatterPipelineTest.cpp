// Whole-pipeline rows: input text to exact formatted text.
#include "FormatRows.h"
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Formats whole texts and compares the result with exact expected text, so one wrong blank fails a
// row. A row holds a name, an input and the expected output; tables of rows go to RunRows together
// with Fmt, which builds a new formatter for every call, so no row can depend on an earlier one.
// Tables about stable layouts run a second time with the expected output as the input, which shows
// that a formatted text stays as it is. The expected texts follow a grid of four: blocks step in
// by four columns, and declaration columns end on multiples of four.
std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// Covers the smallest inputs and the choice between formatting a text and leaving it alone. Blank
// text still gives one LF and a missing last LF is added, but the Python rows come back byte for
// byte: their CR LF stays and `print(1)` gains no LF. How the text opens decides this, since a
// `def` line further down in a Verilog module does not stop the formatting.
TEST(FormatterPipeline, EdgeRows) {
    // A padded column is as wide as the next multiple of four past its longest entry, so at least
    // one blank follows. `wire` has 4 characters and gets 8, `output` has 6 and gets 8, the name
    // `a` gets 4, which gives `wire    a   ;`. `ALWAYS` works as a head while `BEGIN` opens no
    // block: a statement directly under the head steps in to column 4, but behind `BEGIN` the
    // statement has already started on the head line, so `y = 1;` stays at column 0.
    RunRows({
        {"blank text", "   \r\n\t", "\n"},
        {"one byte", "x", "x\n"},
        {"CR-LF ends collapse to one LF", "a;\r\n\r\n", "a;\n"},
        {"python: import", "import os\r\nx = 1\r\n", "import os\r\nx = 1\r\n"},
        {"python: shebang", "\n  #!/usr/bin/env python3\r\nprint(1)", "\n  #!/usr/bin/env python3\r\nprint(1)"},
        {"python words later in a Verilog text do not guard", "module m;\r\nwire a;\r\ndef f():\r\nendmodule\r\n",
         "module m;\nwire    a   ;\ndef f():\nendmodule\n"},
        {"one-line always is not a block", "  always @(posedge clk) begin q <= d; end\n    x = 1;\n",
         "always @(posedge clk) begin q <= d; end\n    x = 1;\n"},
        {"an instance after a complete begin-less always is not part of it",
         "always @(*) y = a;\nmy_mod u1 (.a(a));\nassign z = y;\n", "always @(*) y = a;\n\nmy_mod u1 (.a(a));\n\nassign z = y;\n"},
        {"a begin-less always runs to its statement's end, else branches included",
         "always @(*)\nif (a) y = 1;\n// other\nelse\ny = 0;\n  my_mod u1 (.a(a));\n",
         "always @(*)\n    if (a) y = 1;\n    // other\n    else\n        y = 0;\n  my_mod u1 (.a(a));\n"},
        {"end label and keyword case kept", "module m;\nENDMODULE : top // end\n", "module m;\nENDMODULE : top // end\n"},
        {"upper-case BEGIN and END are names: the statement they start goes on as written",
         "ALWAYS @(x) BEGIN\ny = 1;\nEND\nwire q;\n", "ALWAYS @(x) BEGIN\ny = 1;\nEND\nwire    q   ;\n"},
        {"ALWAYS is a head", "ALWAYS @(x)\ny = 1;\nwire q;\n", "ALWAYS @(x)\n    y = 1;\nwire    q   ;\n"},
        {"module tb keeps its items, blocks still indent",
         "module tb;\n  reg clk;\n    initial begin\n  clk = 0;\n      end\nendmodule\n",
         "module tb;\nreg clk ;\ninitial begin\n    clk = 0;\nend\nendmodule\n"},
        {"assign and endgenerate flush left inside generate",
         "  generate\n    for (i = 0; i < 4; i = i + 1) begin : g\n      assign y[i] = a[i];\n    end\n  endgenerate\n",
         "generate\n    for (i = 0; i < 4; i = i + 1) begin : g\nassign y[i] = a[i];\n    end\nendgenerate\n"},
        {"block comment stands, its words do not count",
         "always @(*) begin\n/* one // two\n   begin\n     three */\ny = a;\nend\n",
         "always @(*) begin\n    /* one // two\n   begin\n     three */\n    y = a;\nend\n"},
        {"module items flush left after the header",
         "module m (\n  input a,\n  output b\n  );\n    wire w;\n      assign b = w;\nendmodule\n",
         "module m (\n    input   a   ,\n    output  b\n);\nwire    w   ;\nassign b = w;\nendmodule\n"},
    }, Fmt);
}

// Rows in which a line is cut up or tidied and a part of it could get lost on the way. Whatever
// follows `endmodule` has to survive, be it a label, a comment over two lines or the head of
// another module. A label written without blanks gets one in front of its colon, so `endmodule:a`
// becomes `endmodule :a`.
TEST(FormatterPipeline, MendRows) {
    // In `inputs_x = y, input a, output b` the break comes before `output`, while `input a` stays
    // behind the text ahead of it, and `inputs_x` does not count as the keyword it begins with.
    // `.a(f(x)), .b(b)` is cut after the bracket that closes the connection, not after the one
    // that closes `f(x)`. The macro row has two wires before an assign, a place where ordinary
    // code gets an empty line; inside the macro that line would end the definition early.
    RunRows({
        // The end label, a comment placeholder or a second module head on the line stays.
        {"endmodule keeps a block comment", "module a;\nendmodule /* a\n b */\nwire x;\n",
         "module a;\nendmodule /* a\n b */\nwire    x   ;\n"},
        {"endmodule keeps a second module head", "module a;\nendmodule module b;\nendmodule\n",
         "module a;\nendmodule module b;\nendmodule\n"},
        {"endmodule label and other text kept ahead of the comment",
         "module a;\n  Endmodule : a module b; // two\nendmodule\n", "module a;\nEndmodule : a module b; // two\nendmodule\n"},
        {"end label written without blanks", "module a;\nendmodule:a\n", "module a;\nendmodule :a\n"},
        // Split pieces run to the next match, so nothing of the line is lost.
        {"connections with the instance close", "  .a(a), .b(b));\n", "  .a(a),\n  .b(b));\n"},
        {"connection whose signal holds a parenthesis", ".a(f(x)), .b(b)\n", ".a(f(x)),\n.b(b)\n"},
        {"text ahead of the first keyword", "inputs_x = y, input a, output b\n",
         "inputs_x = y, input a,\noutput b\n"},
        // The line breaks of a hidden comment at the end of a connection list are kept.
        {"block comment closing a connection list", "m u (\n  .a(a)\n  /* x\n     y */\n);\n",
         "m u (\n    .a (a  )\n    /* x\n     y */\n);\n"},
        // A continued macro is not cut by an inserted empty line.
        {"define continuation", "`define DECLS \\\nwire a; \\\nwire b; \\\nassign a = b;\n",
         "`define DECLS \\\nwire a; \\\nwire b; \\\nassign a = b;\n"},
    }, Fmt);
}

// A leading SystemVerilog import is no Python import: the text is formatted.
TEST(FormatterPipeline, PackageImportIsNotPython) {
    // `import` can open a text in both languages, so the rows pin down what tells them apart. A
    // scope such as `pkg::` or the quoted `"DPI-C"` behind the word leads to formatting; a comma
    // list, a semicolon or a `::` inside a `#` comment does not. The import lines of a formatted
    // text lose their CR but keep their indent and inner blanks, as in `import  cfg_pkg :: width_t
    // ,`, while the module behind them is laid out as usual.
    RunRows({
        {"import first", "import pkg::*;\nmodule m;\n  wire a;\nendmodule\n",
         "import pkg::*;\nmodule m;\nwire    a   ;\nendmodule\n"},
        {"several imports and an export, blanks and CR LF",
         "\r\n  import axi_pkg::*;\r\nimport  cfg_pkg :: width_t , cfg_pkg::depth;\r\nexport axi_pkg::*;\r\n"
         "module m;\r\n    assign x = 1;\r\nendmodule\r\n",
         "\n  import axi_pkg::*;\nimport  cfg_pkg :: width_t , cfg_pkg::depth;\nexport axi_pkg::*;\nmodule m;\n"
         "assign x = 1;\nendmodule\n"},
        {"DPI import", "import \"DPI-C\" function int f(input int a);\nmodule m;\n  wire a;\nendmodule\n",
         "import \"DPI-C\" function int f(input int a);\nmodule m;\nwire    a   ;\nendmodule\n"},
        // Python text keeps the guard.
        {"python import list", "import os, sys\nx = 1\n", "import os, sys\nx = 1\n"},
        {"python import with a semicolon", "import os; import a\nx = 1\n", "import os; import a\nx = 1\n"},
        {"python import with a comment naming a scope", "import os  # see a::b;\nx = 1\n",
         "import os  # see a::b;\nx = 1\n"},
        {"python from import", "from a import b\nx = 1\n", "from a import b\nx = 1\n"},
    }, Fmt);
}

// These rows turn on which words count as structure. A `begin` with a comment behind it still
// belongs to the head above, so it stands at column 0 and its body at 4. Taken for an ordinary
// statement under the head, it would move to column 4 itself.
TEST(FormatterPipeline, LiteralRows) {
    // The case row shows the steps one by one: `case` at 4, labels at 8, the statement under a
    // lone label at 12. The label `2'b00:` has a quote in it and must give the same step as
    // `IDLE:`, or the two assignments would stand in different columns. In the row with `// begin`
    // the always ends at the semicolon of `y = a;`, so the assign returns to column 0; counting
    // the word in the comment would keep it inside a block.
    RunRows({
        {"begin with a comment is the head's begin",
         "always @(posedge clk)\nbegin // c\nq <= d;\nend\n",
         "always @(posedge clk)\nbegin // c\n    q <= d;\nend\n"},
        {"plain begin under the head", "always @(posedge clk)\n  begin\nq <= d;\n   end\n",
         "always @(posedge clk)\nbegin\n    q <= d;\nend\n"},
        {"always_latch is a block head", "always_latch\nif (en)\nq = d;\n", "always_latch\n    if (en)\n        q = d;\n"},
        {"always is", "always\nif (en)\nq = d;\n", "always\n    if (en)\n        q = d;\n"},
        {"a begin in a comment opens no block", "always @(*)\n  y = a; // begin\nassign b = c;\n",
         "always @(*)\n    y = a; // begin\n\nassign b = c;\n"},
        {"a sized literal label alone indents the next line as a name does",
         "always @(*) begin\ncase (sel)\n2'b00:\ny = a;\nIDLE:\ny = b;\nendcase\nend\n",
         "always @(*) begin\n    case (sel)\n        2'b00:\n            y = a;\n        IDLE:\n            y = b;\n    endcase\nend\n"},
    }, Fmt);
}

// Formatting a formatted text changes nothing: the empty line that grouping puts behind a one-line
// block does not make it a block on the next run, so its head stays where the first run left it.
TEST(FormatterPipeline, FormattedTextIsAFixedPoint) {
    // In the first row the always line goes from column 2 to 0 and an empty line is added before
    // the assign. On the next run that empty line is part of the input, and the always must still
    // be read as complete on its own line. In the generate row the same kind of head stays at
    // column 8 inside its branch, while both assigns go to column 0. The last input has no LF at
    // its end and gains one.
    const std::vector<Row> rows = {
        {"module tb: one-line always above an assign",
         "module tb;\n  always #5 clk = ~clk;\n  assign x = y;\nendmodule\n",
         "module tb;\nalways #5 clk = ~clk;\n\nassign x = y;\nendmodule\n"},
        {"module tb: one-line always between declarations and an initial",
         "module tb;\n    reg clk;\n    reg rst;\n    always  #31 clk <= !clk;\n    initial clk = 0;\nendmodule\n",
         "module tb;\nreg clk ;\nreg rst ;\n\nalways  #31 clk <= !clk;\n\ninitial clk = 0;\nendmodule\n"},
        {"generate else branch with a local reg and a one-line always",
         "module m;\ngenerate\n    if (A) begin : a\n        assign y = x;\n    end else begin : b\n        reg r;\n"
         "        always @(posedge c) r <= x;\n        assign y = r;\n    end\nendgenerate\nendmodule\n",
         "module m;\ngenerate\n    if (A) begin : a\nassign y = x;\n    end else begin : b\n        reg r   ;\n"
         "        always @(posedge c) r <= x;\n\nassign y = r;\n    end\nendgenerate\nendmodule\n"},
        {"module tb: one-line always ending the text", "module tb;\n  always #5 clk = ~clk;",
         "module tb;\nalways #5 clk = ~clk;\n"},
    };
    // This pass has to hold before the next one means much: it ties each written input to its
    // expected output, and the next pass then starts from those outputs.
    RunRows(rows, Fmt);
    std::vector<Row> again;
    // With the output as both input and expectation, the row asks whether formatting `r.out` gives
    // `r.out`. The row keeps its name, so both passes speak of the same shape.
    for (const Row& r : rows) again.push_back({r.name, r.out, r.out});
    RunRows(again, Fmt);
}

// Shapes that came out laid out worse than written, or moved again on a second run: each comes out
// laid out once and stays so.
TEST(FormatterPipeline, WrittenShapesComeOutLaidOutAndStay) {
    // Where a list is written can matter: under a `#(` alone on its line at column 2 the parameter
    // goes to 2 + 4 = 6, while behind `class c` the entries start at 4. The characters `(*` open
    // an attribute as well as an event list, so one row holds both: the always bodies step in, and
    // `(* keep *) reg r;` is left unaligned. A comment behind `#(` has to end its line, since a
    // parameter pulled up behind it would become comment text. An assign under a begin-less
    // generate `if` takes a step, although it otherwise goes to column 0.
    const std::vector<Row> rows = {
        {"an indented class parameter list",
         "package p;\n  class c #(\n      parameter P = 1,\n      parameter Q = 2\n  );\n  endclass\nendpackage\n",
         "package p;\nclass c #(\n    parameter   P   = 1 ,\n    parameter   Q   = 2\n);\nendclass\nendpackage\n"},
        {"an indented module parameter list stays a step under its «#(»",
         "module m\n  #(\n   parameter W = 1\n  )\n  (input a);\nendmodule\n",
         "module m\n  #(\n      parameter   W   = 1\n  )\n  (input a);\nendmodule\n"},
        {"@(* ) with an empty body", "module m;\nalways @(* ) begin\nend\nassign a = b;\nendmodule\n",
         "module m;\nalways @(* ) begin\nend\n\nassign a = b;\nendmodule\n"},
        {"@( * ), @ (*), @* and an attribute",
         "module m;\nalways @( * ) begin\nx = 1;\nend\nalways @ (*)\nbegin\ny = 1;\nend\nalways @* begin\nz = 1;\nend\n"
         "(* keep *) reg r;\nendmodule\n",
         "module m;\nalways @( * ) begin\n    x = 1;\nend\n\nalways @ (*)\nbegin\n    y = 1;\nend\n\nalways @* begin\n"
         "    z = 1;\nend\n(* keep *) reg r;\nendmodule\n"},
        {"@(* over two lines", "module m;\nalways @(*\n) begin\nx = 1;\nend\nwire w;\nendmodule\n",
         "module m;\nalways @(*\n) begin\n    x = 1;\nend\nwire    w   ;\nendmodule\n"},
        {"begin-less generate if and else",
         "module m;\n  generate if (W == 0)\n    assign y = a;\n  else\n    assign y = b;\n  endgenerate\nendmodule\n",
         "module m;\ngenerate if (W == 0)\n    assign y = a;\nelse\n    assign y = b;\nendgenerate\nendmodule\n"},
        {"begin-less generate for and case",
         "module m;\ngenerate for (i = 0; i < 4; i = i + 1)\nsub u (.a(a[i]));\nendgenerate\ngenerate case (W)\n0:\n"
         "assign y = a;\ndefault: assign y = b;\nendcase\nendgenerate\nendmodule\n",
         "module m;\ngenerate for (i = 0; i < 4; i = i + 1)\n    sub u (.a(a[i]));\nendgenerate\n\ngenerate case (W)\n"
         "    0:\n        assign y = a;\n    default: assign y = b;\nendcase\nendgenerate\nendmodule\n"},
        {"a comment behind «#(»",
         "module m;\nsub #(  // 74 MHz clock divider\n    .D(4)\n) u (\n    .a(a)\n);\nendmodule\n",
         "module m;\nsub #( // 74 MHz clock divider\n    .D(4)\n) u (\n    .a (a  )\n);\nendmodule\n"},
        {"a comment behind «#(» under the type, and a block comment behind «# (»",
         "module m;\nsub\n#(  // second\n    .D(4)\n) u2 (\n    .a(a)\n);\nsub # ( /* third */\n    .D(4)\n) u3 (\n"
         "    .a(a)\n);\nendmodule\n",
         "module m;\nsub #( // second\n    .D(4)\n) u2 (\n    .a (a  )\n);\n\nsub #( /* third */\n    .D(4)\n) u3 (\n"
         "    .a (a  )\n);\nendmodule\n"},
    };
    RunRows(rows, Fmt);
    // Filled from the outputs written in the table and not from what Fmt returned, so a wrong
    // result of the first pass cannot become the expectation of the second.
    std::vector<Row> again;
    for (const Row& r : rows) again.push_back({r.name, r.out, r.out});
    RunRows(again, Fmt);
}

// Only blanks change: macros, strings, escaped names and end labels come out as written; every block
// is indented by its depth, and the text each row makes is formatted again unchanged.
TEST(FormatterPipeline, MeaningAndBlockRows) {
    const std::vector<Row> rows = {
        {"a macro ending in «end while (0)» stays whole",
         "`define CHECK(r) \\\n"
         "do begin \\\n"
         "  if (!(r)) $finish; \\\n"
         "end while (0)\n"
         "\n"
         "module tb;\n"
         "  logic a, y;\n"
         "  inv u1\n"
         "    (.a(a),\n"
         "     .y(y));\n"
         "endmodule\n",
         "`define CHECK(r) \\\n"
         "do begin \\\n"
         "  if (!(r)) $finish; \\\n"
         "end while (0)\n"
         "\n"
         "module tb;\n"
         "logic a, y;\n"
         "inv u1 (\n"
         "    .a (a  ),\n"
         "    .y (y  )\n"
         ");\n"
         "endmodule\n"},
        {"a continued macro of port declarations is not split",
         "`define PORTS \\\n"
         "  input a, output b, \\\n"
         "  input c\n"
         "module m (`PORTS);\n"
         "endmodule\n",
         "`define PORTS \\\n"
         "  input a, output b, \\\n"
         "  input c\n"
         "module m (`PORTS);\n"
         "endmodule\n"},
        {"a macro inside a block keeps its indent and its words do not count",
         "module m;\n"
         "always @(*) begin\n"
         "  `define DONE end\n"
         "y = a;\n"
         "end\n"
         "endmodule\n",
         "module m;\n"
         "always @(*) begin\n"
         "  `define DONE end\n"
         "    y = a;\n"
         "end\n"
         "endmodule\n"},
        {"a continued string keeps the blanks of its next line",
         "module m;\n"
         "initial begin\n"
         "$display(\"one\\n\\\n"
         "              two\");\n"
         "end\n"
         "endmodule\n",
         "module m;\n"
         "initial begin\n"
         "    $display(\"one\\n\\\n"
         "              two\");\n"
         "end\n"
         "endmodule\n"},
        {"\"//\" inside a string is no comment",
         "module m;\n"
         "parameter S = \"a // b\";\n"
         "localparam T = \"(\";\n"
         "endmodule\n",
         "module m;\n"
         "parameter   S   = \"a // b\"  ;\n"
         "localparam  T   = \"(\"       ;\n"
         "endmodule\n"},
        {"an escaped name keeps the blank that ends it",
         "module m;\n"
         "wire [\\msb :0] a;\n"
         "wire \\bus[0] ;\n"
         "endmodule\n",
         "module m;\n"
         "wire    [\\msb :0]   a   ;\n"
         "wire \\bus[0] ;\n"
         "endmodule\n"},
        {"the end label stays",
         "module m;\n"
         "endmodule : m\n",
         "module m;\n"
         "endmodule : m\n"},
        {"parameters after «#(» on the head line get a row each",
         "module m;\n"
         "sub #(.A(1), .B(2),\n"
         "  .C(3)) u_sub (\n"
         "  .x(x));\n"
         "endmodule\n",
         "module m;\n"
         "sub #(\n"
         "    .A(1),\n"
         "    .B(2),\n"
         "    .C(3)\n"
         ") u_sub (\n"
         "    .x (x  )\n"
         ");\n"
         "endmodule\n"},
        {"connections after «(» on the head line get a row each",
         "module m;\n"
         "sub u(.a(a), .b(b),\n"
         "  .c(c)\n"
         ");\n"
         "endmodule\n",
         "module m;\n"
         "sub u (\n"
         "    .a (a  ),\n"
         "    .b (b  ),\n"
         "    .c (c  )\n"
         ");\n"
         "endmodule\n"},
        {"«end endgenerate» ends the generate",
         "module m;\n"
         "generate\n"
         "for (i = 0; i < 2; i = i + 1) begin : g\n"
         "assign y[i] = x[i];\n"
         "end endgenerate\n"
         "sub u (.a(a));\n"
         "always @(posedge clk) begin\n"
         "q <= d;\n"
         "end\n"
         "endmodule\n",
         "module m;\n"
         "generate\n"
         "    for (i = 0; i < 2; i = i + 1) begin : g\n"
         "assign y[i] = x[i];\n"
         "    end endgenerate\n"
         "\n"
         "sub u (.a(a));\n"
         "\n"
         "always @(posedge clk) begin\n"
         "    q <= d;\n"
         "end\n"
         "endmodule\n"},
        {"an always runs through its else branches",
         "module m;\n"
         "always @(posedge clk)\n"
         "if (rst) begin\n"
         "q <= 0;\n"
         "end else if (en) begin\n"
         "q <= d;\n"
         "end\n"
         "else begin\n"
         "q <= q;\n"
         "end\n"
         "assign y = q;\n"
         "endmodule\n",
         "module m;\n"
         "always @(posedge clk)\n"
         "    if (rst) begin\n"
         "        q <= 0;\n"
         "    end else if (en) begin\n"
         "        q <= d;\n"
         "    end\n"
         "    else begin\n"
         "        q <= q;\n"
         "    end\n"
         "\n"
         "assign y = q;\n"
         "endmodule\n"},
        {"a begin alone after a control head stands with its end",
         "always @(posedge clk)\n"
         "if (a)\n"
         "begin\n"
         "  q <= 0;\n"
         "end else if (b)\n"
         "begin\n"
         "  q <= 1;\n"
         "end\n",
         "always @(posedge clk)\n"
         "    if (a)\n"
         "    begin\n"
         "        q <= 0;\n"
         "    end else if (b)\n"
         "    begin\n"
         "        q <= 1;\n"
         "    end\n"},
        {"a comment moves with the statement under it; one written elsewhere takes no step",
         "always @(posedge clk)\n"
         "if (a)\n"
         "// set\n"
         "q <= 1;\n"
         "else\n"
         "  /* clear */\n"
         "q <= 0;\n",
         "always @(posedge clk)\n"
         "    if (a)\n"
         "        // set\n"
         "        q <= 1;\n"
         "    else\n"
         "    /* clear */\n"
         "        q <= 0;\n"},
        {"brackets in header comments do not move the header's end",
         "module m (\n"
         "  input a, // ok :)\n"
         "  output y\n"
         ");\n"
         "  wire w;\n"
         "assign y = a;\n"
         "sub u (.a(a));\n"
         "endmodule\n",
         "module m (\n"
         "    input   a   ,   // ok :)\n"
         "    output  y\n"
         ");\n"
         "wire    w   ;\n"
         "assign y = a;\n"
         "\n"
         "sub u (.a(a));\n"
         "endmodule\n"},
        {"the generated block of the timing check",
         "module m (input clk, input [7:0] a);\n"
         "generate if (1)\n"
         "begin : g0\n"
         "reg [7:0] r0;\n"
         "always @(posedge clk)\n"
         "if (a[0])\n"
         "begin\n"
         "r0 <= a;\n"
         "end else\n"
         "begin\n"
         "r0 <= 0;\n"
         "end\n"
         "end endgenerate\n"
         "endmodule\n",
         "module m (input clk, input [7:0] a);\n"
         "generate if (1)\n"
         "begin : g0\n"
         "    reg [7:0]   r0  ;\n"
         "    always @(posedge clk)\n"
         "        if (a[0])\n"
         "        begin\n"
         "            r0 <= a;\n"
         "        end else\n"
         "        begin\n"
         "            r0 <= 0;\n"
         "        end\n"
         "end endgenerate\n"
         "endmodule\n"},
        {"directives after a control head take no step, each of their branches gives it",
         "always @(posedge clk) begin\nif (we)\n`ifdef BUG\nq <= ~d;\n`else\nq <= d;\n`endif\nend\n",
         "always @(posedge clk) begin\n"
         "    if (we)\n"
         "    `ifdef BUG\n"
         "        q <= ~d;\n"
         "    `else\n"
         "        q <= d;\n"
         "    `endif\n"
         "end\n"},
        {"«wait fork;» opens no block, «unique case» is no instance",
         "always_comb begin\nunique case (s)\n2: y = 1;\nendcase\nend\ninitial begin\nwait fork;\n#1 $finish;\nend\n",
         "always_comb begin\n"
         "    unique case (s)\n"
         "        2: y = 1;\n"
         "    endcase\n"
         "end\n"
         "\n"
         "initial begin\n"
         "    wait fork;\n"
         "    #1 $finish;\n"
         "end\n"},
        {"a case item in a case item keeps both steps",
         "always @(*) begin\ncase (a)\nA:\nbegin\ncase (b)\nB:\nbegin\ny = 1;\nend\nendcase\nend\nendcase\nend\n",
         "always @(*) begin\n"
         "    case (a)\n"
         "        A:\n"
         "            begin\n"
         "                case (b)\n"
         "                    B:\n"
         "                        begin\n"
         "                            y = 1;\n"
         "                        end\n"
         "                endcase\n"
         "            end\n"
         "    endcase\n"
         "end\n"},
    };
    // Besides the layout, this pass guards meaning: a cut in a continued macro, a lost blank
    // behind `\bus[0]` or a dropped end label would make different Verilog, and the exact
    // comparison catches each of them.
    RunRows(rows, Fmt);
    std::vector<Row> again;
    for (const Row& r : rows) again.push_back({r.name, r.out, r.out});
    RunRows(again, Fmt);
}

// One module in which the rules meet: a line with two ports and a comment, aligned ports and
// wires, empty lines between groups, a begin-less always with a case inside, and an instance whose
// last connection line also holds its close.
TEST(FormatterPipeline, ComplexModule) {
    // The indents are uneven, so the expected columns have to come from structure. `8'h00: q <=
    // 1;` has its statement on the label line and gives no further step, whereas `default:` stands
    // alone and moves the `begin` under it one step in.
    const std::string in =
        "module top (\n"
        "  input clk, input rst_n, // pins\n"
        "  output [7:0] q\n"
        ");\n"
        "   wire [7:0] a;\n"
        "  wire b;\n"
        "     assign b = a[0];\n"
        "always @(posedge clk or negedge rst_n)\n"
        "if (!rst_n)\n"
        "q <= 0;\n"
        "else begin\n"
        "case (a)\n"
        "8'h00: q <= 1;\n"
        "default:\n"
        "begin\n"
        "q <= a;\n"
        "end\n"
        "endcase\n"
        "end\n"
        "sub u_sub (.x(a),\n"
        "  .y(b)); // sub\n"
        "endmodule : top\n";
    // The range column is empty for `clk` but still takes its width: `input` fills 8 columns and
    // the range another 8, so `clk` starts 16 columns behind the start of `input`. The shared
    // comment stays with `rst_n`, the last port of its line. Under the always the steps are `if`
    // 4, `else begin` 4, `case` 8, labels 12, `begin` 16, `q <= a;` 20. The two wires are set off
    // by empty lines, but none goes between the instance and `endmodule`.
    const std::string out =
        "module top (\n"
        "    input           clk     ,\n"
        "    input           rst_n   ,   // pins\n"
        "    output  [7:0]   q\n"
        ");\n"
        "\n"
        "wire    [7:0]   a   ;\n"
        "wire            b   ;\n"
        "\n"
        "assign b = a[0];\n"
        "\n"
        "always @(posedge clk or negedge rst_n)\n"
        "    if (!rst_n)\n"
        "        q <= 0;\n"
        "    else begin\n"
        "        case (a)\n"
        "            8'h00: q <= 1;\n"
        "            default:\n"
        "                begin\n"
        "                    q <= a;\n"
        "                end\n"
        "        endcase\n"
        "    end\n"
        "\n"
        "sub u_sub (\n"
        "    .x (a  ),\n"
        "    .y (b  ));  // sub\n"
        "endmodule : top\n";
    // A single comparison of the whole text; this test makes no second run.
    EXPECT_EQ(Fmt(in), out);
}

}  // namespace
