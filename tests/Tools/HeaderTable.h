/*
 * Holds sample Verilog and SystemVerilog modules next to the parameters and ports that reading
 * their headers should give. Rows builds the table on its first call and hands out the same one
 * from then on; P is the shorthand its rows use for a port. Expectations are kept as source text:
 * nothing is evaluated, so a width such as [W-1:0] stays as it is even where W is known. A changed
 * module text needs its two expected lists changed with it.
 */
#pragma once

// Module headers of many shapes, each with the parameters and ports it declares. The parser test
// checks the reading; the compile test builds the testbench and template of each with the module.
#include "Tools/VerilogParser.h"

#include <QList>
#include <QString>

#include <utility>

namespace HeaderTable {

// The rows are filled by position, so a new field belongs at the end, or the existing rows have to
// be rewritten. An empty params list stands for a module without parameters to report.
struct Row {
    const char* what;
    // Need not begin with the module keyword: some rows put `define lines, a package or a
    // file-level import ahead of it. A row holds one module, so there is no doubt which header the
    // lists belong to, and it brings along the macros and packages it uses.
    const char* text;  // the whole module; the real compiler accepts it
    // Name and value text in order of declaration. For W = 8 and B = W-1 the second pair is B with
    // W-1, not 7. The type and range of a parameter are left out. A localparam inside the #( )
    // list counts, as M does in module str, but one in the body does not. A parameter in the body
    // counts when the header has no #( ) list, as W in module old; with such a list it is left
    // out, as P2 in module gen.
    QList<std::pair<QString, QString>> params;
    // In the order of the module's port list. Names that share one declaration get an entry
    // apiece: input wire a, b, c gives three wire inputs. With conditional directives just the
    // active branch counts: module opt defines HAS_C but not HAS_B, so clk, c and q remain while b
    // and d drop out.
    QList<VerilogParser::PortInfo> ports;
};

// An empty type means that the port declaration names none: output [1:0] x has an empty type,
// output reg [B:0] q has reg. In module old the separate reg [W-1:0] q does not count, so q has an
// empty type there. The word signed goes into its own flag, packed dimensions stay together as in
// [3:0][7:0], and the range after the name, [0:3] for mem, goes into unpacked. An initial value
// such as = 4'd0 is not recorded.
inline VerilogParser::PortInfo P(const char* dir, const char* name, const char* width = "", const char* type = "",
                                 bool isSigned = false, const char* unpacked = "") {
    // The order follows PortInfo, where name and width come before the direction, and so differs
    // from the parameters above. These values are all strings, so the compiler would not notice
    // two of them swapped.
    return {name, width, dir, type, isSigned, unpacked};
}

// An inline function shares its local static between the source files that include this header, so
// the program has one table, and the reference stays valid until the program ends. Sizes that go
// through several names stay text too: in module bl DEPTH = 8 gives LAST = 8, DW = $clog2(9) = 4
// and OW = 3, yet the expected widths are [DW-1:0] and [OW:0].
inline const QList<Row>& Rows() {
    // Adjacent string literals join into one text, so a comma between two pieces of a module would
    // end it early and shift the fields after it. The \n after a `define matters as well: a
    // macro's text runs to the end of its line, so without it the module would become part of the
    // macro. Macros that stand for whole declarations are expected expanded, those inside values
    // and ranges as written: `MORE yields the parameters D and E, while E keeps the value `DW.
    static const QList<Row> rows = {
        {"one-line parameter list",
         "module fifo #(parameter DEPTH = 16, parameter W = 8) (input clk, input rst, input [W-1:0] din, "
         "output [W-1:0] dout);\n  assign dout = din;\nendmodule\n",
         {{"DEPTH", "16"}, {"W", "8"}},
         {P("input", "clk"), P("input", "rst"), P("input", "din", "[W-1:0]"), P("output", "dout", "[W-1:0]")}},
        {"the last parameter closes the list on its line",
         "module alu #(\n    parameter W = 8,\n    parameter B = W-1)\n   (\n    input clk,\n"
         "    input [B:0] i_rs1,\n    output reg [B:0] q\n);\n  always @(posedge clk) q <= i_rs1;\nendmodule\n",
         {{"W", "8"}, {"B", "W-1"}},
         {P("input", "clk"), P("input", "i_rs1", "[B:0]"), P("output", "q", "[B:0]", "reg")}},
        {"block comments inside the port list",
         "module eth (\n    input wire clk,\n    /* Ethernet frame input */\n    input wire [7:0] s_data, /* a, b */\n"
         "    output wire m_ok // ok, done\n);\n  assign m_ok = &s_data;\nendmodule\n",
         {},
         {P("input", "clk", "", "wire"), P("input", "s_data", "[7:0]", "wire"), P("output", "m_ok", "", "wire")}},
        {"parameters of the body are no header parameters",
         "module gen #(parameter STYLE = \"AUTO\") (input clk, output q);\n"
         "  if (STYLE == \"AUTO\") begin : g\n    localparam STYLE_INT = 1;\n  end else begin : h\n"
         "    localparam STYLE_INT = 2;\n  end\n  localparam L = 2;\n  parameter P2 = 3;\n  assign q = clk;\nendmodule\n",
         {{"STYLE", "\"AUTO\""}},
         {P("input", "clk"), P("output", "q")}},
        {"an array port and an initial value",
         "module ram (input wire clk, input wire [7:0] mem [0:3], output reg [3:0] q = 4'd0);\n"
         "  always @(posedge clk) q <= mem[0][3:0];\nendmodule\n",
         {},
         {P("input", "clk", "", "wire"), P("input", "mem", "[7:0]", "wire", false, "[0:3]"),
          P("output", "q", "[3:0]", "reg")}},
        {"the # alone on the header line",
         "module ptp_clock #\n(\n    parameter PERIOD_NS_W = 4,\n    parameter [PERIOD_NS_W-1:0] PERIOD_NS = 4'h6,\n"
         "    parameter DRIFT = $clog2(16) + (2 * PERIOD_NS_W)\n)\n(\n    input  wire clk,\n"
         "    output wire [PERIOD_NS_W-1:0] ns\n);\n  assign ns = PERIOD_NS;\nendmodule\n",
         {{"PERIOD_NS_W", "4"}, {"PERIOD_NS", "4'h6"}, {"DRIFT", "$clog2(16) + (2 * PERIOD_NS_W)"}},
         {P("input", "clk", "", "wire"), P("output", "ns", "[PERIOD_NS_W-1:0]", "wire")}},
        {"non-ANSI declarations after the list",
         "module old (clk, d, q, r);\n  parameter W = 4;\n  input clk;\n  input [W-1:0] d;\n  output [W-1:0] q;\n"
         "  output r;\n  reg [W-1:0] q;\n  function f;\n    input x;\n    f = x;\n  endfunction\n"
         "  always @(posedge clk) q <= d;\n  assign r = f(clk);\nendmodule\n",
         {{"W", "4"}},
         {P("input", "clk"), P("input", "d", "[W-1:0]"), P("output", "q", "[W-1:0]"), P("output", "r")}},
        {"non-ANSI ports sized by a localparam of the body",
         "module nl (a, y);\n  localparam W = 4;\n  localparam H = W / 2;\n  localparam Z = 9;\n"
         "  input [H*2-1:0] a;\n  output y;\n  assign y = ^a;\nendmodule\n",
         {},
         {P("input", "a", "[H*2-1:0]"), P("output", "y")}},
        {"SystemVerilog logic, signed and packed dimensions",
         "module sv (\n  input logic clk,\n  input logic signed [7:0] a,\n  output logic [3:0][7:0] q\n);\n"
         "  always_ff @(posedge clk) q <= {4{a}};\nendmodule\n",
         {},
         {P("input", "clk", "", "logic"), P("input", "a", "[7:0]", "logic", true),
          P("output", "q", "[3:0][7:0]", "logic")}},
        {"one declaration for several ports",
         "module abc (input wire a, b, c, output [1:0] x, y);\n  assign x = {a, b};\n  assign y = {c, a};\nendmodule\n",
         {},
         {P("input", "a", "", "wire"), P("input", "b", "", "wire"), P("input", "c", "", "wire"),
          P("output", "x", "[1:0]"), P("output", "y", "[1:0]")}},
        {"an `ifdef inside the port list",
         "`define HAS_C\nmodule opt (\n  input clk,\n`ifdef HAS_B\n  input b,\n`endif\n`ifdef HAS_C\n  input c,\n"
         "`else\n  input d,\n`endif\n  output q\n);\n  assign q = clk;\nendmodule\n",
         {},
         {P("input", "clk"), P("input", "c"), P("output", "q")}},
        {"parameter values with strings, commas and a localparam",
         "module str #(parameter NAME = \"a,b)\", parameter integer N = {1'b0, 2'd3}, "
         "localparam M = N * 2) (input [M-1:0] d, inout [N:0] pad, output o);\n  assign o = d[0];\nendmodule\n",
         {{"NAME", "\"a,b)\""}, {"N", "{1'b0, 2'd3}"}, {"M", "N * 2"}},
         {P("input", "d", "[M-1:0]"), P("inout", "pad", "[N:0]"), P("output", "o")}},
        {"SystemVerilog inout with logic elsewhere",
         "module pads (inout wire [3:0] pad, input logic en, output logic q);\n  assign pad = en ? 4'h0 : 4'hz;\n"
         "  assign q = pad[0];\nendmodule\n",
         {},
         {P("inout", "pad", "[3:0]", "wire"), P("input", "en", "", "logic"), P("output", "q", "", "logic")}},
        {"parameter values that name other parameters",
         "module axf #(\n    parameter A = 2,\n    parameter B = A + 1,\n    parameter FRAME_FIFO = 0,\n"
         "    parameter DROP_OVERSIZE_FRAME = FRAME_FIFO,\n    parameter LGCACHELEN = 8,\n"
         "    parameter LGLINES = LGCACHELEN-3,\n    parameter OPT_DIVIDE = (FRAME_FIFO)\n)\n(\n    input clk,\n"
         "    input [LGLINES-1:0] line,\n    output [B:0] q\n);\n  assign q = DROP_OVERSIZE_FRAME ? line : {B+1{OPT_DIVIDE[0]}};\n"
         "endmodule\n",
         {{"A", "2"}, {"B", "A + 1"}, {"FRAME_FIFO", "0"}, {"DROP_OVERSIZE_FRAME", "FRAME_FIFO"}, {"LGCACHELEN", "8"},
          {"LGLINES", "LGCACHELEN-3"}, {"OPT_DIVIDE", "(FRAME_FIFO)"}},
         {P("input", "clk"), P("input", "line", "[LGLINES-1:0]"), P("output", "q", "[B:0]")}},
        {"a body parameter that names a localparam of the body",
         "module init (\n    input wire clk,\n    output wire [6:0] addr\n);\nlocalparam INIT_DATA_LEN = 68;\n"
         "reg [8:0] init_data [INIT_DATA_LEN-1:0];\nparameter AW = $clog2(INIT_DATA_LEN);\nreg [AW-1:0] a = 0;\n"
         "assign addr = init_data[a][6:0];\nendmodule\n",
         {{"AW", "$clog2(INIT_DATA_LEN)"}},
         {P("input", "clk", "", "wire"), P("output", "addr", "[6:0]", "wire")}},
        {"ANSI ports sized by localparams of the body, with a #( ) list",
         "module bl #(parameter DEPTH = 8) (input logic clk, output logic [DW-1:0] cnt, output [OW:0] o);\n"
         "  localparam LAST = DEPTH;\n  localparam DW = $clog2(LAST + 1);\n  parameter OW = DW - 1;\n"
         "  localparam UNUSED = 3;\n  always_ff @(posedge clk) cnt <= cnt + 1'b1;\n  assign o = cnt;\nendmodule\n",
         {{"DEPTH", "8"}},
         {P("input", "clk", "", "logic"), P("output", "cnt", "[DW-1:0]", "logic"), P("output", "o", "[OW:0]")}},
        {"SystemVerilog: values and port types from the header's package import",
         "package lzc_pkg;\n  typedef enum logic [1:0] {LZC_LEADING_ZERO_CNT, LZC_TRAILING_ZERO_CNT} mode_e;\n"
         "  typedef struct packed { logic [3:0] cnt; logic empty; } res_t;\n  localparam int CntW = 4;\nendpackage\n"
         "module lzc import lzc_pkg::*; #(\n  parameter Width = CntW * 2,\n  parameter Mode = LZC_LEADING_ZERO_CNT\n) (\n"
         "  input  logic [Width-1:0] in_i,\n  output res_t res_o,\n  output mode_e mode_o\n);\n"
         "  assign res_o = {in_i[3:0], ~|in_i};\n  assign mode_o = LZC_TRAILING_ZERO_CNT;\nendmodule\n",
         {{"Width", "CntW * 2"}, {"Mode", "LZC_LEADING_ZERO_CNT"}},
         {P("input", "in_i", "[Width-1:0]", "logic"), P("output", "res_o", "", "res_t"),
          P("output", "mode_o", "", "mode_e")}},
        {"SystemVerilog: a package imported by the file ahead of the module",
         "package bus_pkg;\n  localparam int AddrW = 12;\n  typedef logic [AddrW-1:0] addr_t;\nendpackage\n"
         "import bus_pkg::*;\nmodule dec #(parameter Base = AddrW'(16)) (\n  input addr_t addr_i,\n"
         "  input logic [AddrW-1:0] mask_i,\n  output logic hit_o\n);\n  assign hit_o = (addr_i & mask_i) == Base;\n"
         "endmodule\n",
         {{"Base", "AddrW'(16)"}},
         {P("input", "addr_i", "", "addr_t"), P("input", "mask_i", "[AddrW-1:0]", "logic"), P("output", "hit_o", "", "logic")}},
        {"ports named like the testbench's own names",
         "module names (input clk, input rst, input CYCLE, input uut, output CYCLE_1);\n"
         "  assign CYCLE_1 = CYCLE ^ uut;\nendmodule\n",
         {},
         {P("input", "clk"), P("input", "rst"), P("input", "CYCLE"), P("input", "uut"), P("output", "CYCLE_1")}},
        {"a macro of the file stands for the parameter list",
         "`define WIDTHS parameter W = 8, parameter D = 2\n"
         "module macp #( `WIDTHS ) (input clk, input [W-1:0] d, output [D-1:0] q);\n  assign q = d[D-1:0];\n"
         "endmodule\n",
         {{"W", "8"}, {"D", "2"}},
         {P("input", "clk"), P("input", "d", "[W-1:0]"), P("output", "q", "[D-1:0]")}},
        {"a continued macro for part of the list; macros inside values and ranges stay as written",
         "`define DW 8\n`define MORE parameter D = 2, \\\n    parameter E = `DW // more\n"
         "module macq #(parameter W = `DW, `MORE) (\n  input [W-1:0] a,\n  input [`DW-1:0] b,\n"
         "  output [E-1:0] y\n);\n  assign y = a ^ b;\nendmodule\n",
         {{"W", "`DW"}, {"D", "2"}, {"E", "`DW"}},
         {P("input", "a", "[W-1:0]"), P("input", "b", "[`DW-1:0]"), P("output", "y", "[E-1:0]")}},
        {"macros for the ports and for the body's declarations",
         "`define PORTS clk, d,\n`define BODY parameter N = 4; input clk; input [N-1:0] d; output [N-1:0] q;\n"
         "module macr (`PORTS q);\n  `BODY\n  assign q = d;\nendmodule\n",
         {{"N", "4"}},
         {P("input", "clk"), P("input", "d", "[N-1:0]"), P("output", "q", "[N-1:0]")}},
        {"macros with arguments for the parameters and a port",
         "`define PARAM(name, value) parameter name = value\n`define IN(w, n) input [w-1:0] n\n"
         "module macf #(`PARAM(W, 4), `PARAM(D, (W * 2))) (`IN(W, a), output [D-1:0] y);\n  assign y = {a, a};\n"
         "endmodule\n",
         {{"W", "4"}, {"D", "(W * 2)"}},
         {P("input", "a", "[W-1:0]"), P("output", "y", "[D-1:0]")}},
        {"a macro for the ANSI ports",
         "`define PORTS input clk, input [3:0] d, output q\nmodule macs (`PORTS);\n  assign q = ^d;\nendmodule\n",
         {},
         {P("input", "clk"), P("input", "d", "[3:0]"), P("output", "q")}},
    };
    return rows;
}

}  // namespace HeaderTable
