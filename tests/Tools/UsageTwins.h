/*
 * Holds a table of SystemVerilog source pairs as plain data, for checking the usage rules in both
 * directions. In each pair the first text exercises an unusual way to read, drive or trigger a
 * name, and the second stays close to it but leaves a name undriven or untriggered, or drives an
 * input. The expected findings travel with the second text, so a row is complete in itself and
 * rows don't depend on their order.
 */
#pragma once

// Legal designs that use a name in ways other than a condition, each with a faulty twin whose
// one fault the usage rules report as an error ("rule 'name' @line").
#include <QStringList>

// Rows are filled by position, and the first three members share one type, so swapping the legal
// and the faulty text still compiles and only turns the expectation round. The pointers refer to
// string literals, which live as long as the program, so nothing here is to be freed.
struct UsageTwin {
    const char* name;
    // Has no list of errors beside it, since the usage rules should report none for it.
    const char* legal;
    // Each source line ends in an explicit \n, because adjacent literals are joined without one;
    // dropping or adding one moves the line numbers expected below.
    const char* faulty;
    QStringList errors;  // of the faulty twin
};

// Being inline, the table is one object shared by all sources that include the header. Its string
// lists are built at run time during static initialization, so an initializer of another global
// shouldn't read it. When editing a faulty text, keep the unusual but legal uses around the fault:
// in the interface row, bs stays an interface array and must stay unreported while both b ports
// are reported.
inline const UsageTwin kUsageTwins[] = {
    {"declaration queries and method calls read their name",
     "module m(input logic clk, output logic [7:0] y);\n"
     "  logic [7:0] x;\n"
     "  int q[$];\n"
     "  typedef enum {A, B} e_t;\n"
     "  e_t e;\n"
     "  always_ff @(posedge clk) begin\n"
     "    if ($bits(x) > 4 && $size(x) == 8 && $dimensions(x) == 1) y <= 1;\n"
     "    if ($left(x) > $right(x) || $high (x) != $low(x)) y <= 2;\n"
     "    if (q.size() > 0 || e.name() == \"A\" || e.next() == B || e.first == A) y <= 3;\n"
     "  end\n"
     "endmodule\n",
     "module m(input logic clk, output logic [7:0] y);\n"
     "  logic [7:0] x;\n"
     "  logic busy;\n"
     "  always_ff @(posedge clk) begin\n"
     "    if ($bits(x) > 4) y <= 1;\n"
     "    if (busy) y <= 2;\n"
     "  end\n"
     "endmodule\n",
     {"orphan-signal 'busy' @3"}},
    {"dollars inside names",
     "module m(input clk, input [3:0] a, output reg [3:0] q, output y);\n"
     "  reg [1:0] i$x;\n"
     "  reg s$t;\n"
     "  wire w$1;\n"
     "  sub u(.o(w$1));\n"
     "  always @(posedge clk) begin\n"
     "    i$x <= a[1:0];\n"
     "    q[i$x] <= a[i$x];\n"
     "    {s$t, q[0]} <= a[1:0];\n"
     "    if (w$1 && s$t) q <= 0;\n"
     "  end\n"
     "  assign y = w$1;\n"
     "endmodule\n",
     "module m(input clk, input [3:0] a, output reg [3:0] q, output y);\n"
     "  reg [1:0] i$x;\n"
     "  reg s$t;\n"
     "  wire w$1;\n"
     "  sub u(.o(w$1));\n"
     "  always @(posedge clk) begin\n"
     "    i$x <= a[1:0];\n"
     "    q[i$x] <= a[i$x];\n"
     "    {q[1], q[0]} <= a[1:0];\n"
     "    if (w$1 && s$t) q <= 0;\n"
     "  end\n"
     "  assign y = w$1;\n"
     "endmodule\n",
     {"orphan-signal 's$t' @3"}},
    {"events triggered through a hierarchical name in another module",
     "module tb;\n"
     "  event done, idle;\n"
     "  reg seen;\n"
     "  always @(done or idle) seen <= 1'b1;\n"
     "  drv u();\n"
     "endmodule\n"
     "module drv;\n"
     "  initial begin #10 -> tb.done; #10 ->> tb.idle; end\n"
     "endmodule\n",
     "module tb;\n"
     "  event done, idle;\n"
     "  reg seen;\n"
     "  always @(done or idle) seen <= 1'b1;\n"
     "  drv u();\n"
     "endmodule\n"
     "module drv;\n"
     "  initial #10 ->> tb.idle;\n"
     "endmodule\n",
     {"orphan-signal 'done' @2"}},
    {"members written through interface ports declared with a direction",
     "interface bus_if;\n"
     "  logic y, a;\n"
     "  modport src (output y, input a);\n"
     "endinterface\n"
     "module drv(input bus_if b, input logic x, output logic z);\n"
     "  always_comb b.y = x;\n"
     "  assign z = b.a;\n"
     "endmodule\n"
     "module drv2(input bus_if b, input bus_if bs [2], input logic x);\n"
     "  assign b.y = x;\n"
     "  always_comb begin bs[0].y = x; bs[1].y = ~x; end\n"
     "endmodule\n",
     "typedef struct packed { logic y; logic a; } bus_t;\n"
     "module drv(input bus_t b, input logic x, output logic z);\n"
     "  always_comb b.y = x;\n"
     "  assign z = b.a;\n"
     "endmodule\n"
     "module drv2(input logic b, input bus_if bs [2], input logic x);\n"
     "  assign b = x;\n"
     "  always_comb begin bs[0].y = x; bs[1].y = ~x; end\n"
     "endmodule\n",
     {"input-driven 'b' @2", "input-driven 'b' @6"}},
    {"a conditional directive inside a condition",
     "module m(input clk, input [31:0] a, output [31:0] y);\n"
     "  reg [31:0] q;\n"
     "  always @(posedge clk) begin\n"
     "    if (a == 32'd4 `ifdef WIDE + 4 `else - 4 `endif) begin q <= a; end\n"
     "  end\n"
     "  assign y = q;\n"
     "endmodule\n",
     "module m(input clk, input [31:0] a, output [31:0] y);\n"
     "  reg [31:0] q;\n"
     "  reg busy;\n"
     "  always @(posedge clk) begin\n"
     "    if (a == 32'd4 `ifdef WIDE + 4 `endif && busy) begin q <= a; end\n"
     "  end\n"
     "  assign y = q;\n"
     "endmodule\n",
     {"orphan-signal 'busy' @3"}},
    {"a blank before a member's dot",
     "module m(input clk, output y);\n"
     "  sub b();\n"
     "  assign b .clk = clk;\n"
     "  assign y = b .q;\n"
     "endmodule\n",
     "module m(input clk, output y);\n"
     "  sub b();\n"
     "  assign clk = b .clk;\n"
     "  assign y = b .q;\n"
     "endmodule\n",
     {"input-driven 'clk' @1"}},
    {"every event of a list",
     "module tb;\n"
     "  event dump, load;\n"
     "  always @(dump) $display(\"dump\");\n"
     "  always @(load) $display(\"load\");\n"
     "  initial begin -> dump; #1 -> load; end\n"
     "endmodule\n",
     "module tb;\n"
     "  event dump, load;\n"
     "  always @(dump) $display(\"dump\");\n"
     "  always @(load) $display(\"load\");\n"
     "endmodule\n",
     {"orphan-signal 'dump' @2", "orphan-signal 'load' @2"}},
};
