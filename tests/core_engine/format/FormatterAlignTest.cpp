// The alignment passes, each called on its own: ports, declarations, parameters and instances.
#include "FormatRows.h"
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::VerilogFormatter;

// Each row gets a fresh formatter.
std::string Ansi(const std::string& s) { return VerilogFormatter().align_ansi_ports(s); }
// This pass acts on a module whose header lists bare names, so its rows begin with a module head.
std::string PortDecls(const std::string& s) { return VerilogFormatter().align_port_decls(s); }
// Signal declarations are aligned wherever they stand, so these rows need no module around them.
std::string Signals(const std::string& s) { return VerilogFormatter().align_signal_decls(s); }
std::string Params(const std::string& s) { return VerilogFormatter().align_parameters(s); }
std::string Instances(const std::string& s) { return VerilogFormatter().align_instances(s); }

// A cell is as wide as its longest entry, rounded up to the next multiple of four with at least
// one blank left: "output" (6) takes 8, "done" (4) also takes 8 and "RegWrite" (8) takes 12. A
// column that no port fills takes no room. Shorter ranges are filled up inside the bracket, so
// "[3:0]" becomes "[  3:0]" beside "[W-1:0]".
TEST(AnsiPorts, Rows) {
    // Lines that are not a single port get the new indent but keep their inner spacing, as "a, b"
    // does. Rows whose output equals their input check that the pass keeps its hands off: a ")"
    // with its ";" on a later line does not end a header. The indent is normally four, but a port
    // behind the "(" sets its own: "module m (" is 10 characters long, so the ports below it start
    // at column 10.
    RunRows(
        {
            {"header table",
             "module top #(parameter W = 8) (\n  input wire clk, // clock\n  input  [W-1:0] din,\n"
             "    output reg [15:0] dout,\n  // status\n  output logic signed [3:0] st\n  );\nendmodule",
             "module top #(parameter W = 8) (\n    input   wire                    clk     ,   // clock\n"
             "    input                   [W-1:0] din     ,\n    output  reg             [ 15:0] dout    ,\n"
             "    // status\n    output  logic   signed  [  3:0] st\n);\nendmodule"},
            {"direction, name and comma only", "module m (\n  input clk,\n  output done\n);",
             "module m (\n    input   clk     ,\n    output  done\n);"},
            {"narrower names", "module m (\n  input clk,\n  input rst\n);", "module m (\n    input   clk ,\n    input   rst\n);"},
            {"a ';' in the head line's comment", "module m // top; rev 2\n(\n  input clk,\n  input rst\n);",
             "module m // top; rev 2\n(\n    input   clk ,\n    input   rst\n);"},
            {"close on a later line is no close", "module m (\n  input a\n)\n;\nendmodule", "module m (\n  input a\n)\n;\nendmodule"},
            {"blank before the semicolon closes", "module m (\n  input a\n) ;", "module m (\n    input   a\n) ;"},
            {"several names, block comment: non-port rows",
             "module m (\n  input wire a, b,\n input c, __BLKCMT_0__\n\t\n  output d\n);",
             "module m (\n    input wire a, b,\n    input c, __BLKCMT_0__\n\n    output  d\n);"},
            {"default value takes the comma", "module m (\n  output reg q = 1'b0,\n  input clk\n);",
             "module m (\n    output  reg q = 1'b0,\n    input       clk\n);"},
            {"a first port behind the \"(\" and the port on the close line are rows, all in the first port's column",
             "module m (input a,\n  input b,\n  input c);", "module m (input   a   ,\n          input   b   ,\n          input   c);"},
            {"case kept, counted as written", "module m (\n  INPUT WIRE a,\n  output b\n);",
             "module m (\n    INPUT   WIRE    a   ,\n    output          b\n);"},
            {"second module untouched", "module a (\n  input x\n);\nendmodule\nmodule b (\n  input   y\n);",
             "module a (\n    input   x\n);\nendmodule\nmodule b (\n  input   y\n);"},
            {"module tb has no port list", "module tb;\ndut u0 (\n  .a(x),\n  .b(y)\n  );\nendmodule",
             "module tb;\ndut u0 (\n  .a(x),\n  .b(y)\n  );\nendmodule"},
            // Keywords need a word boundary: these are names.
            {"name starting with a net type", "module m (\n  input RegWrite,\n  output done\n);",
             "module m (\n    input   RegWrite    ,\n    output  done\n);"},
            {"name starting with reg", "module m (\n  input reg_write,\n  output wire_en\n);",
             "module m (\n    input   reg_write   ,\n    output  wire_en\n);"},
            {"name starting with a direction is no port", "module m (\n  input a,\n  inputs_ok,\n  output b\n);",
             "module m (\n    input   a   ,\n    inputs_ok,\n    output  b\n);"},
        },
        Ansi);
}

// Bare names in the header, on one line or spread over several, make a name list; a direction word
// in it, a text without a module, or a ")" parted from its ";" does not. The alignment of port
// declarations depends on this answer to leave ANSI headers alone.
TEST(AnsiPorts, NameListHeader) {
    VerilogFormatter f;
    EXPECT_TRUE(f.is_name_list_header("module m (a, b);\ninput a;\n"));
    EXPECT_TRUE(f.is_name_list_header("module m (\n  a,\n  b\n);\n"));
    EXPECT_FALSE(f.is_name_list_header("module m (\n  input a\n);\n"));
    EXPECT_FALSE(f.is_name_list_header("wire a;\n"));
    EXPECT_FALSE(f.is_name_list_header("module m (\n  a\n)\n;\n"));
    const std::vector<std::string> lines = {"module m #(", "  parameter W = (2)", ") (", "  input a", ");"};
    const orvane::PortListLocation loc = f.find_port_list(lines);
    EXPECT_TRUE(loc.found);
    EXPECT_EQ(loc.open_line, 2);
    EXPECT_EQ(loc.close_line, 4);
}

// Header names and body declarations are both laid out here. The last header name has no comma but
// leaves its place blank, so the comments line up: "data_out" fills a cell of 12, one blank stands
// for the comma and three more follow, which puts "// result" 16 characters behind the start of
// the name.
TEST(PortDecls, Rows) {
    // Other statements between the declarations do not split the group: neither the assign nor the
    // task line resets the widths, so "input a;" leaves room for the range of the task's "v". The
    // group ends at endmodule, which is why "input late;" stays as written. An initial value
    // counts as part of the name: "q = 0" is 5 long and takes 8.
    RunRows(
        {
            {"name list and body",
             "module m (\n  clk,\n  rst_n, // async\n\n  // data\n  data_in,\n  data_out  // result\n);\n"
             "input clk;\ninput rst_n; // async\n  input [7:0] data_in;\n  assign x = 1;\n"
             "output reg [WIDTH-1:0] data_out; // result\nendmodule\ninput late;",
             "module m (\n    clk         ,\n    rst_n       ,   // async\n\n    // data\n    data_in     ,\n"
             "    data_out        // result\n);\n"
             "    input                   clk         ;\n    input                   rst_n       ;   // async\n"
             "    input       [      7:0] data_in     ;\n  assign x = 1;\n"
             "    output  reg [WIDTH-1:0] data_out    ;   // result\nendmodule\ninput late;"},
            {"one-line header: body only, close line untouched", "module m (a, b);\n  input a;\n output [3:0] b;",
             "module m (a, b);\n    input           a   ;\n    output  [3:0]   b   ;"},
            {"two names on a line are re-indented", "module m (\n  a, b,\n   c\n  );", "module m (\n    a, b,\n    c\n);"},
            {"one name", "module m (\n  clk\n);", "module m (\n    clk\n);"},
            {"default value stays in the name cell", "module m (q);\noutput reg [7:0] q = 0;",
             "module m (q);\n    output  reg [7:0]   q = 0   ;"},
            {"task ports share the group", "module m (a, q);\ninput a;\ntask t;\ninput [7:0] v;\nendtask\noutput q;",
             "module m (a, q);\n    input           a   ;\ntask t;\n    input   [7:0]   v   ;\nendtask\n"
             "    output          q   ;"},
            {"ansi header is not this pass's", "module m (\n  input a\n);\ninput b;", "module m (\n  input a\n);\ninput b;"},
            {"body without declarations", "module m (a);\nwire a;", "module m (a);\nwire a;"},
            {"names that start with keywords", "module m (RegWrite, reg_q);\n  input RegWrite;\ninput reg_q;\ninputs_ok;",
             "module m (RegWrite, reg_q);\n    input   RegWrite    ;\n    input   reg_q       ;\ninputs_ok;"},
            {"module tb: an instance list is no name list",
             "module tb;\ndut u0 (\n  .a(x),\n  .b(y)\n  );\nendmodule",
             "module tb;\ndut u0 (\n  .a(x),\n  .b(y)\n  );\nendmodule"},
        },
        PortDecls);
    // The lone body line of the word-boundary table.
    VerilogFormatter f;
    // The name begins with the letters of "reg", and keywords are matched in either case, so
    // without the word boundary it would be split into a type and a name. Read whole, its 8
    // letters take a cell of 12 before the semicolon.
    EXPECT_EQ(f.align_port_decls("module m (RegWrite);\ninput RegWrite;"), "module m (RegWrite);\n    input   RegWrite    ;");
}

// Widths are worked out per group. Blank lines and comment lines stay inside a group, so "done"
// shares the columns of "clk_div" above them; an assign or a line with two names ends it, and the
// next declaration starts with widths of its own. In the first group type, "signed" and range take
// 8 each, which puts the names at column 24.
TEST(SignalDecls, Rows) {
    // The pass writes declarations from column 0, so the "reg" inside the always block loses its
    // indent here. A comma keeps a line out of the table even inside braces, as in "{a,b}", and so
    // does a second type word behind "wire". An unpacked range belongs to the name cell: "mem
    // [0:3]" is 9 long and takes 12.
    RunRows(
        {
            {"groups",
             "wire clk_div;\n  reg [7:0] count = 8'd0; // counter\nlogic signed [15:0] acc;\n\n// status\nreg done;\n"
             "wire [3:0] a, b;\nreg [WIDTH-1:0] mem [0:3];",
             "wire                    clk_div         ;\nreg             [ 7:0]  count = 8'd0    ;   // counter\n"
             "logic   signed  [15:0]  acc             ;\n\n// status\nreg                     done            ;\n"
             "wire [3:0] a, b;\nreg [WIDTH-1:0] mem [0:3]   ;"},
            {"an assign splits groups", "wire a;\nwire [7:0] bb;\nassign a = 1;\nreg [15:0] cccc;",
             "wire            a   ;\nwire    [7:0]   bb  ;\nassign a = 1;\nreg [15:0]  cccc    ;"},
            {"one line", "wire x;", "wire    x   ;"},
            {"unpacked kept, indent dropped", "  always @(*) begin\n    reg [7:0] mem [0:255]; // ram\n  end",
             "  always @(*) begin\nreg [7:0]   mem [0:255] ;   // ram\n  end"},
            {"upper case", "REG [3:0] q;", "REG [3:0]   q   ;"},
            {"comma in the value", "wire [1:0] p = {a,b};", "wire [1:0] p = {a,b};"},
            {"data type behind the net type", "wire logic [3:0] x;", "wire logic [3:0] x;"},
            {"names that start with keywords are no declarations", "reg_q = d;\nRegWrite = 1'b0;\nwire_en <= 1;",
             "reg_q = d;\nRegWrite = 1'b0;\nwire_en <= 1;"},
            {"a name that starts with a keyword", "reg reg_q;\nwire wire_en;", "reg     reg_q   ;\nwire    wire_en ;"},
        },
        Signals);
}

// The value cell begins with the "=" and keeps the spacing behind it as written, so "=4" gains no
// blank. In the first list "= 2'b01" is 7 long and sets the cell to 8, which leaves five blanks
// behind "= 8". The header list and the body have separate widths: the name cell is 12 in the list
// and 8 in the body.
TEST(Parameters, Rows) {
    // An assignment directly below a parameter is read as its continuation, even when the line
    // above ended in ";", and gets a blank keyword cell. A blank line stops this, and so does a
    // word such as "begin". A ")" that closes the list on the last parameter's line counts with
    // the value: "= 2)" is 4 long, so the cell grows to 8 and the ";" follows after four blanks.
    RunRows(
        {
            {"list and body",
             "module fifo #(\n  parameter WIDTH = 8, // data width\n  parameter DEPTH_LOG2=4,\n  parameter [1:0] MODE = 2'b01\n"
             ") (\n  input clk\n);\nlocalparam DEPTH = 1 << DEPTH_LOG2;\nlocalparam [3:0] IDLE = 4'd0, // state\n"
             "           BUSY = 4'd1;",
             "module fifo #(\n    parameter           WIDTH       = 8     ,   // data width\n"
             "    parameter           DEPTH_LOG2  =4      ,\n    parameter   [1:0]   MODE        = 2'b01\n"
             ") (\n  input clk\n);\nlocalparam          DEPTH   = 1 << DEPTH_LOG2   ;\n"
             "localparam  [3:0]   IDLE    = 4'd0              ,   // state\n"
             "                    BUSY    = 4'd1              ;"},
            {"head line parameter is not aligned", "module m #(parameter W = 8) (", "module m #(parameter W = 8) ("},
            {"data type", "parameter integer N = 4;", "parameter integer N = 4;"},
            {"continuation directly below", "parameter A = 1;\ny = 2;", "parameter   A   = 1 ;\n            y   = 2 ;"},
            {"no continuation across a blank line", "parameter A = 1;\n\ny = 2;", "parameter   A   = 1 ;\n\ny = 2;"},
            {"context word", "parameter A = 1;\nbegin = 1;", "parameter   A   = 1 ;\nbegin = 1;"},
            {"a line closing the list is indented with the list", "module m #(\n  parameter A = 1,\n  parameter B = 2);",
             "module m #(\n    parameter   A   = 1     ,\n    parameter   B   = 2)    ;"},
            {"instance parameters are no rows", "fifo #(.WIDTH(8)) u0 (\n  .a(a)\n);", "fifo #(.WIDTH(8)) u0 (\n  .a(a)\n);"},
            {"keyword-like name alone", "parameter_sel = 2;", "parameter_sel = 2;"},
            {"keyword-like name below a parameter continues it", "localparam A = 1,\nparameter_sel = 2;",
             "localparam  A               = 1 ,\n            parameter_sel   = 2 ;"},
            {"value on the next line, blank behind the =", "localparam A = 1;\nlocalparam LONG_NAME = \n    8'd5;",
             "localparam  A           = 1 ;\nlocalparam  LONG_NAME   =\n    8'd5;"},
            {"value on the next line, no blank", "localparam A = 1,\n    LONG_NAME =\n    8'd5;",
             "localparam  A           = 1 ,\n            LONG_NAME   =\n    8'd5;"},
        },
        Params);
}

// Runs the complete formatter instead of one pass, because a value on its own line must give the
// same columns when the result is formatted again.
TEST(Parameters, ValueOnTheNextLineIsAlignedOnce) {
    const std::string src =
        "module m;\nlocalparam A = 1;\nlocalparam LONG_NAME = \n    8'd5;\nparameter B = 2, // b\n"
        "    C = \n    3;\nendmodule\n";
    // The line "8'd5;" ends the first group. LONG_NAME therefore widens the name cell of "A" to
    // 12, while "B" and "C" below it get a cell of 4. The blank behind a trailing "=" is dropped.
    const std::string once = VerilogFormatter().Format(src);
    EXPECT_EQ(once,
              "module m;\nlocalparam  A           = 1 ;\nlocalparam  LONG_NAME   =\n    8'd5;\n"
              "parameter   B   = 2 ,   // b\n            C   =\n    3;\nendmodule\n");
    // The second run reads columns that are already padded; if it measured the padding as text,
    // they would grow with each run.
    EXPECT_EQ(VerilogFormatter().Format(once), once);
}

// The port name with its "(" fills a multiple of four and keeps at least one blank between them:
// ".a (" is 4, ".rst_n (" is 8 and ".long_port (" is 12. The signal with its ")" is rounded up the
// same way but may fit exactly, so "data_in)" is 8 without a blank while "clk" gets four. Both
// widths are shared by the instances in the text.
TEST(Instances, Rows) {
    // A "(" on a later line is pulled up to the head, and blank lines behind the instance make up
    // for the lines this removes, so the text below does not move up. A close on the last
    // connection's line moves to a line of its own, unless a comment follows it. A connection
    // without parentheses takes no cells, but its comment still goes to the common column:
    // ".rst_n," is 7 long and gets 13 blanks to reach 20, where the comment of a named connection
    // would stand.
    RunRows(
        {
            {"parameters on the head line",
             "my_fifo #(.DEPTH(16)) u_fifo (\n  .clk(clk),\n  .rst_n   (rst_n), // active low\n  .din(data_in));\nnext;",
             "my_fifo #(.DEPTH(16)) u_fifo (\n    .clk   (clk    ),\n    .rst_n (rst_n  ),   // active low\n"
             "    .din   (data_in)\n);\nnext;"},
            {"parameter list over lines", "my_ram #(\n  .W(8),\n    .D(4)\n) u_ram (\n  .a(a)\n);",
             "my_ram #(\n    .W(8),\n    .D(4)\n) u_ram (\n    .a (a  )\n);"},
            {"one-line instances stay", "my_mod u1 (.a(a), .b(b));\nmy_mod u2 (a, b);\nmy_mod u3 (.a(a));",
             "my_mod u1 (.a(a), .b(b));\nmy_mod u2 (a, b);\nmy_mod u3 (.a(a));"},
            {"two instances share one layout", "a u1 (\n .x(x),\n .y(y)\n);\nb u2 (\n .long_port(s)\n);",
             "a u1 (\n    .x         (x  ),\n    .y         (y  )\n);\nb u2 (\n    .long_port (s  )\n);"},
            {"semicolon separator becomes a comma", "m u (\n  .en(en);\n  .d(d)\n);", "m u (\n    .en    (en ),\n    .d     (d  )\n);"},
            {"tab indent kept as written", "\tm u (\n\t\t.a(a)\n\t);", "\tm u (\n\t    .a (a  )\n\t);"},
            {"head and paren on two lines: one line shorter", "my_mod u1\n(\n  .a(a)\n);\nx;",
             "my_mod u1 (\n    .a (a  )\n);\n\nx;"},
            {"last connection on the close line", "m u (\n  .a(a),\n  .b(b));\nnext;",
             "m u (\n    .a (a  ),\n    .b (b  )\n);\nnext;"},
            {"type alone with parameters", "begin\n  #(.W(1)) u (\n  .a(a)\n);", "begin #(.W(1)) u (\n    .a (a  )\n);\n"},
            {"else alone is never a head", "else\n  #(.W(1)) u (\n  .a(a)\n);", "else\n  #(.W(1)) u (\n  .a(a)\n);"},
            {"non-connection pieces stay in place", "m u (\n  .a(a), // first\n\n  // mid\n  .b(f(x))\n);",
             "m u (\n    .a (a  ),   // first\n\n    // mid\n    .b(f(x))\n);"},
            // A ")" in a close-line comment is not the close.
            {"comment with parentheses on the close line",
             "my_fifo u_fifo (\n  .clk(clk),\n  .din(data_in)); // data (in)",
             "my_fifo u_fifo (\n    .clk   (clk    ),\n    .din   (data_in));  // data (in)"},
            {"comment with parentheses on a lone close", "my_fifo u_fifo (\n  .clk(clk),\n  .din(data_in)\n); // u_fifo (main)",
             "my_fifo u_fifo (\n    .clk   (clk    ),\n    .din   (data_in)\n); // u_fifo (main)"},
            // Text the rebuild used to drop stays near its place.
            {"comment behind the paren of a parameter head", "m #(.W(8)) u ( // fifo\n  .a(a)\n);",
             "m #(.W(8)) u ( // fifo\n    .a (a  )\n);"},
            {"comment behind the paren of a two-line head", "m u\n( // fifo\n  .a(a)\n);", "m u ( // fifo\n    .a (a  )\n);\n"},
            {"comment lines between head and paren", "m u\n// one\n\n// two\n(\n  .a(a)\n);",
             "m u (\n    // one\n    // two\n    .a (a  )\n);\n\n"},
            {"comment lines between a type and its parameters", "m\n// note\n#(.W(1)) u (\n  .a(a)\n);",
             "m #(.W(1)) u (\n    // note\n    .a (a  )\n);\n"},
            {"text behind the close", "m u (\n  .a(a)); end // done", "m u (\n    .a (a  )\n); end // done"},
            {"blank between hash and paren on a parameter list", "m # (.W(8),\n  .D(4)\n) u (\n  .a(a)\n);",
             "m #(\n    .W(8),\n    .D(4)\n) u (\n    .a (a  )\n);"},
            // A connection by name alone keeps its form; it never gains an empty "()".
            {"implicit connections among named ones",
             "m u (\n  .clk,\n  .rst_n , // reset\n  .d(data),\n  .*\n);",
             "m u (\n    .clk,\n    .rst_n,             // reset\n    .d     (data   ),\n    .*\n);"},
            {"implicit connection last and with a stray semicolon", "m u (\n  .a(a),\n  .clk;\n  .rst_n);",
             "m u (\n    .a     (a  ),\n    .clk,\n    .rst_n\n);"},
            {"explicit empty parentheses stay", "m u (\n  .a(),\n  .b\n);", "m u (\n    .a (   ),\n    .b\n);"},
            {"first connection's comment stays with it", "m u (.a(a), // first\n  .b(b)\n);",
             "m u (\n    .a (a  ),   // first\n    .b (b  )\n);"},
        },
        Instances);
}

// Checks the positions that the instance pass rebuilds its text from. Lines and columns count from
// 0.
TEST(Instances, Head) {
    VerilogFormatter f;
    const std::vector<std::string> lines = {"  my_fifo u_fifo (", "  .clk(clk)", "  ); // x (y)"};
    orvane::InstanceHead h;
    ASSERT_TRUE(f.normalize_instance_heads(lines, 0, h));
    EXPECT_EQ(h.head_line, 0);
    EXPECT_EQ(h.open_line, 0);
    // Two blanks, "my_fifo", a blank, "u_fifo" and another blank make 17 characters before the
    // "(".
    EXPECT_EQ(h.open_column, 17u);
    EXPECT_EQ(h.close_line, 2);
    // This is the ")" of ");" itself; the later one inside "// x (y)" must not be taken.
    EXPECT_EQ(h.close_column, 2u);
    EXPECT_EQ(h.indent, 2u);
    // The head text comes without its indent, which is reported separately.
    EXPECT_EQ(h.head_text, "my_fifo u_fifo (");
    EXPECT_FALSE(f.normalize_instance_heads(lines, 1, h));
    // "always @(*) (" has the shape of a head with an open parenthesis, but its first word is a
    // keyword.
    EXPECT_FALSE(f.normalize_instance_heads({"always @(*) (", ");"}, 0, h));
    EXPECT_EQ(orvane::find_open_paren_line({"a", "", "// c", "(", "x"}, 1), 3);
    // Other text ends the search, so the "(" behind "x" is not reached and the result is -1.
    EXPECT_EQ(orvane::find_open_paren_line({"a", "", "x", "("}, 1), -1);
}

// Comments keep their text and stay behind the code they followed; a group the author aligned around
// a line no row fits is kept whole, one laid out badly is aligned as before.
TEST(SignalDecls, CommentsAndWrittenGroups) {
    // In the second row all names already start at column 12, the two-name line included, so the
    // group stays although the pass would choose wider cells. In the third the names start at
    // columns 11, 5 and 4; nothing there is worth keeping, so the lines on either side of the
    // two-name line are aligned separately.
    RunRows(
        {
            {"comments holding ';' and ',' right behind the ';'", "wire t = 1'b0;//t;\nreg [7:0] q = 8'd1;//a, b;",
             "wire            t = 1'b0    ;   //t;\nreg     [7:0]   q = 8'd1    ;   //a, b;"},
            {"aligned around two names", "wire [7:0]  data;\nwire        a, b;\nreg         done;",
             "wire [7:0]  data;\nwire        a, b;\nreg         done;"},
            {"badly laid out around two names", "wire [7:0] data;\nwire a, b;\nreg done;",
             "wire    [7:0]   data    ;\nwire a, b;\nreg done    ;"},
        },
        Signals);
}

TEST(AnsiPorts, PortOnTheCloseLine) {
    // The ");" behind the last port uses up the comma's place and part of the gap: "a   ," with
    // three blanks is 8 characters, and so is "q);" with five, so both comments start in one
    // column. In the second row the names already share column 20, across the two-name line too,
    // and the header is left as it is.
    RunRows(
        {
            {"in the ports' columns, its comment in theirs", "module m (\n  input a, // in\n  output reg [7:0] q); // out",
             "module m (\n    input               a   ,   // in\n    output  reg [7:0]   q);     // out"},
            {"a header aligned around two names stays", "module m (\n  input  wire       clk,\n  input  wire [3:0] a, b,\n  output reg  [7:0] q);",
             "module m (\n  input  wire       clk,\n  input  wire [3:0] a, b,\n  output reg  [7:0] q);"},
        },
        Ansi);
}

TEST(Instances, TrailingCommentOfSeveralConnections) {
    // Connections written on one line are split one to a line, and the comment goes with the last
    // of them, here ".b". The ";" in "// b;c" is comment text and must not end the connection or
    // the instance.
    RunRows(
        {
            {"behind the last connection", "m u (\n  .a(a), .b(b) // b\n);", "m u (\n    .a (a  ),\n    .b (b  )    // b\n);"},
            {"on the open line", "m u (.a(a), .b(b), // b;c\n  .c(c)\n);",
             "m u (\n    .a (a  ),\n    .b (b  ),   // b;c\n    .c (c  )\n);"},
        },
        Instances);
}

}  // namespace
