// The usage rules on whole texts: legal shapes give no error, their faulty twins give exactly the
// error of their fault.
#include "Tools/LintRuleEngine.h"
#include "Tools/SignalUsageCounter.h"
#include "Tools/UsageTwins.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "rule 'name' @line" of every error-severity finding of the rules over `text`.
QStringList Errors(const QString& text) {
    // Each call gets its own scanner, so the result depends on `text` alone. The tests pass a
    // legal text and then a near copy of it, and a shared scanner could let names kept from the
    // first decide what is found in the second.
    SignalUsageCounter scanner;
    // Findings stay in the order the rules give them, neither sorted nor stripped of duplicates.
    // The callers compare whole lists, so a changed order or a finding given twice fails a test
    // just as a missing one does.
    QStringList out;
    // The text passes through both stages here, Analyze for how its names are used and
    // CheckModules for the rules over that result. A failing row therefore does not tell by itself
    // which of the two stages changed.
    for (const LintResultItem& item : LintRuleEngine().CheckModules(scanner.Analyze(text))) {
        // Only errors count, so a legal text may still draw warnings such as unused-signal without
        // failing its row. The severity is matched as exact, case-sensitive text: if its spelling
        // changed, every list would come out empty, the legal checks would go on passing and only
        // the checks that expect an error would fail.
        if (item.Severity != QLatin1StringView("error")) continue;
        // The signal name is taken from the message itself, between its first two single quotes.
        // The wording around it may change freely, but a message that quotes something else before
        // the name would break the expected strings.
        const qsizetype a = item.Message.indexOf(u'\'');
        // The search starts one past the opening quote; starting at `a` would find the same quote
        // again and leave only that character. With no quote at all, `a` is -1, the search starts
        // at 0 and `b` is -1 too.
        const qsizetype b = item.Message.indexOf(u'\'', a + 1);
        out << *item.Rule + " " + item.Message.mid(a, b - a + 1) + " @" + QString::number(item.Line);
    }
    // An empty list means that no error was found, which would also be the result if the scanner
    // recognised nothing in the text. A legal check is therefore only as strong as its faulty
    // twin, which shows that much the same constructs are really read.
    return out;
}

}  // namespace

// Two rules are at work in the table. orphan-signal is expected for a name that a condition reads,
// or a process waits on, while nothing in its module drives it. input-driven is expected for an
// input port that is assigned inside its own module. Each pair holds the surrounding code nearly
// constant, so the legal text guards against a false alarm on a construct and the faulty one
// against the rule going blind around it.
TEST(UsageRules, LegalShapesAndTheirFaultyTwins) {
    // Rows are filled by position, and the first three fields have the same type, so swapping the
    // legal and the faulty text still compiles and shows up only as a failing row. A row that
    // leaves out the last field gets an empty list, which claims that its faulty text has no
    // error. The array size is deduced, so a new row needs no other edit.
    struct Row {
        // Used for the failure trace only and never given to the rules. Two rows with the same
        // name would work, but their failures could not be told apart.
        const char* name;
        // Holds code that a simpler reading would report. `bus.valid` has no driver in the module
        // because the interface port supplies it, and `errcount` is written inside a task. In `(a
        // <= lim) && (last <= 4'd9)` the `<=` compares, so input `a` is not assigned. With `.*` to
        // a module that the text does not define, `valid` may be an output of that module, so it
        // must not be called orphan.
        const char* legal;
        // Keeps the tempting shape but removes the driver or adds a forbidden write. In the task
        // row the assignment to `errcount` survives only inside a $display string, which must not
        // count as a driver. In the row on local names, function `ones` loses its `integer d`, so
        // `d = 0` in the loop header now writes the module's input. In the `.*` row the explicit
        // `.valid()` leaves that port open despite the `.*`, and `stale` is no port of the child,
        // so both are orphans.
        const char* faulty;
        QStringList errors;  // of the faulty twin
    } rows[] = {
        {"interface ports read only in conditions (with and without a modport)",
         "module m(input logic clk, bus_if.slave bus, interface gen, output logic y);\n"
         "  always_ff @(posedge clk) if (bus.valid) y <= 1'b1;\n"
         "  always_comb case (gen.op) 2'd0: ; default: ; endcase\n"
         "endmodule\n",
         "module m(input logic clk, bus_if.slave bus, output logic gen, output logic y);\n"
         "  always_ff @(posedge clk) if (bus.valid) y <= 1'b1;\n"
         "  always_comb case (gen) 2'd0: ; default: ; endcase\n"
         "endmodule\n",
         {"orphan-signal 'gen' @1"}},
        {"generate if on ANSI header parameters (ranged, typed, second on a line)",
         "module m #(parameter [0:0] DEBUG = 1'b0, parameter integer W = 8,\n"
         "           parameter COMPRESSED = 1, FAST = 0)\n"
         "  (input clk, input [W-1:0] d, output reg [W-1:0] q);\n"
         "  generate if (COMPRESSED) begin : gen_c\n"
         "    always @(posedge clk) q <= d;\n"
         "  end else if (FAST && DEBUG) begin : gen_f\n"
         "    always @(posedge clk) q <= ~d;\n"
         "  end endgenerate\n"
         "endmodule\n",
         "module m #(parameter [0:0] DEBUG = 1'b0, parameter integer W = 8,\n"
         "           parameter COMPRESSED = 1, FAST = 0)\n"
         "  (input clk, input [W-1:0] d, output reg [W-1:0] q);\n"
         "  reg busy;\n"
         "  generate if (COMPRESSED) begin : gen_c\n"
         "    always @(posedge clk) if (busy) q <= d;\n"
         "  end endgenerate\n"
         "endmodule\n",
         {"orphan-signal 'busy' @4"}},
        {"integer written in a task",
         "module tb;\n"
         "  integer errcount = 0;\n"
         "  task check(input [7:0] got, input [7:0] want);\n"
         "    begin\n"
         "      if (got !== want) begin\n"
         "        $display(\"mismatch: if (x) begin %h\", got);\n"
         "        errcount = errcount + 1;\n"
         "      end\n"
         "    end\n"
         "  endtask\n"
         "  initial begin check(8'h1, 8'h1); if (errcount > 0) $finish; end\n"
         "endmodule\n",
         "module tb;\n"
         "  integer errcount;\n"
         "  task check(input [7:0] got, input [7:0] want);\n"
         "    begin\n"
         "      if (got !== want) $display(\"mismatch: errcount = errcount + 1;\");\n"
         "    end\n"
         "  endtask\n"
         "  initial begin check(8'h1, 8'h1); if (errcount > 0) $finish; end\n"
         "endmodule\n",
         {"orphan-signal 'errcount' @2"}},
        {"genvar loop",
         "module m #(parameter N = 4) (input [N-1:0] a, output [N-1:0] y);\n"
         "  genvar i;\n"
         "  for (i = 0; i < N; i = i + 1) begin : g\n"
         "    assign y[i] = a[N-1-i];\n"
         "  end\n"
         "endmodule\n",
         "module m #(parameter N = 4) (input [N-1:0] a, output [N-1:0] y);\n"
         "  genvar i;\n"
         "  for (i = 0; i < N; i = i + 1) begin : g\n"
         "    assign a[i] = y[N-1-i];\n"
         "  end\n"
         "endmodule\n",
         {"input-driven 'a' @1"}},
        {"string compare in a condition",
         "module m #(parameter TARGET = \"XILINX\", parameter DDR_STYLE = \"IODDR2\") (input d, output q);\n"
         "  generate if (TARGET == \"XILINX\" && DDR_STYLE == \"IODDR2\") begin : x\n"
         "    assign q = d;\n"
         "  end else begin : other\n"
         "    assign q = ~d;\n"
         "  end endgenerate\n"
         "endmodule\n",
         "module m #(parameter TARGET = \"XILINX\") (input d, output q);\n"
         "  reg [47:0] style;\n"
         "  generate if (TARGET == \"XILINX\") begin : x\n"
         "    assign q = d;\n"
         "  end endgenerate\n"
         "  always @(d) if (style == \"IODDR2\") $display(\"style\");\n"
         "endmodule\n",
         {"orphan-signal 'style' @2"}},
        {"two modules of one file, each with input clk",
         "module core(input clk, input d, output reg q);\n"
         "  always @(posedge clk) q <= d;\n"
         "endmodule\n"
         "module tb;\n"
         "  reg clk, d;\n"
         "  wire q;\n"
         "  initial clk = 0;\n"
         "  always #5 clk = ~clk;\n"
         "  initial begin d = 0; #20 d = 1; if (q) $finish; end\n"
         "  core u (.clk(clk), .d(d), .q(q));\n"
         "endmodule\n",
         "module core(input clk, input d, output reg q);\n"
         "  always @(posedge clk) q <= d;\n"
         "  initial clk = 0;\n"
         "endmodule\n"
         "module tb;\n"
         "  reg clk, d;\n"
         "  wire q;\n"
         "  always #5 clk = ~clk;\n"
         "  initial begin d = 0; #20 d = 1; if (q) $finish; end\n"
         "  core u (.clk(clk), .d(d), .q(q));\n"
         "endmodule\n",
         {"input-driven 'clk' @1"}},
        {"a macro as a case label",
         "`define CSR_SCRATCH 2'd1\n"
         "`define MASK 8'hFF\n"
         "module csr(input clk, input we, input [1:0] addr, input [7:0] wdata, output reg [7:0] rdata_r);\n"
         "  reg [7:0] scratch_q;\n"
         "  always @(posedge clk) if (we && addr == `CSR_SCRATCH) scratch_q <= wdata;\n"
         "  always @(posedge clk) if (!we) scratch_q <= scratch_q;\n"
         "  always @(*) begin\n"
         "    case (addr)\n"
         "      `CSR_SCRATCH: rdata_r = scratch_q & `MASK;\n"
         "      default: rdata_r = scratch_q;\n"
         "    endcase\n"
         "  end\n"
         "endmodule\n",
         "`define CSR_SCRATCH 2'd1\n"
         "`define MASK 8'hFF\n"
         "module csr(input clk, input we, input [1:0] addr, input [7:0] wdata, output reg [7:0] rdata_r);\n"
         "  reg [7:0] scratch_q;\n"
         "  reg lock_q;\n"
         "  always @(posedge clk) if (we && addr == `CSR_SCRATCH) scratch_q <= wdata;\n"
         "  always @(*) begin\n"
         "    case (addr)\n"
         "      `CSR_SCRATCH: rdata_r = scratch_q & `MASK;\n"
         "      default: if (lock_q) rdata_r = 0; else rdata_r = scratch_q;\n"
         "    endcase\n"
         "  end\n"
         "endmodule\n",
         {"orphan-signal 'lock_q' @5"}},
        {"attributes, system calls and escaped identifiers",
         "module s #(parameter DEPTH = 16) (input clk, (* keep = \"true\" *) input d, output q);\n"
         "  (* async_reg = \"TRUE\" *) reg [1:0] sync_q;\n"
         "  reg [$clog2(DEPTH)-1:0] ptr;\n"
         "  wire \\bus[0] ;\n"
         "  assign \\bus[0] = sync_q[1];\n"
         "  (* full_case *) always @(posedge clk) begin\n"
         "    sync_q <= {sync_q[0], d};\n"
         "    if (\\bus[0] && ptr != $clog2(DEPTH)) ptr <= ptr + 1'b1;\n"
         "  end\n"
         "  assign q = \\bus[0] ;\n"
         "endmodule\n",
         "module s #(parameter DEPTH = 16) (input clk, (* keep = \"true\" *) input d, output q);\n"
         "  (* async_reg = \"TRUE\" *) reg [1:0] sync_q;\n"
         "  reg [$clog2(DEPTH)-1:0] ptr;\n"
         "  always @(posedge clk) begin\n"
         "    sync_q <= {sync_q[0], d};\n"
         "    if (ptr != $clog2(DEPTH)) d <= 1'b0;\n"
         "  end\n"
         "  assign q = sync_q[1];\n"
         "endmodule\n",
         {"orphan-signal 'ptr' @3", "input-driven 'd' @1"}},
        {"SystemVerilog package enums, functions and typedef'd types",
         "package cpu_pkg;\n"
         "  typedef enum logic [1:0] {OPCODE_LOAD, OPCODE_STORE, OPCODE_ALU} opcode_e;\n"
         "  typedef struct packed { logic valid; logic [7:0] data; } beat_t;\n"
         "  function automatic logic perms_covers(logic [3:0] a, logic [3:0] b);\n"
         "    return (a & b) == b;\n"
         "  endfunction\n"
         "endpackage\n"
         "module dec import cpu_pkg::*; (input logic clk, input opcode_e op, input logic [3:0] p,\n"
         "    output beat_t out);\n"
         "  beat_t next;\n"
         "  cpu_pkg::opcode_e last_op;\n"
         "  always_comb begin\n"
         "    next = '0;\n"
         "    unique case (op)\n"
         "      OPCODE_LOAD: next.valid = 1'b1;\n"
         "      default: next.valid = perms_covers(p, 4'h1);\n"
         "    endcase\n"
         "    if (op == OPCODE_STORE && cpu_pkg::perms_covers(p, 4'h3)) next.data = 8'h1;\n"
         "  end\n"
         "  always_ff @(posedge clk) begin\n"
         "    out <= next;\n"
         "    if (next.valid) last_op <= op;\n"
         "    if (last_op == OPCODE_ALU) out.data <= 8'h0;\n"
         "  end\n"
         "endmodule\n",
         "package cpu_pkg;\n"
         "  typedef enum logic [1:0] {OPCODE_LOAD, OPCODE_STORE, OPCODE_ALU} opcode_e;\n"
         "endpackage\n"
         "module dec import cpu_pkg::*; (input logic clk, input opcode_e op, output logic y);\n"
         "  cpu_pkg::opcode_e last_op;\n"
         "  always_ff @(posedge clk) begin\n"
         "    if (last_op == OPCODE_ALU) y <= 1'b0;\n"
         "    else y <= op == OPCODE_LOAD;\n"
         "  end\n"
         "endmodule\n",
         {"orphan-signal 'last_op' @5"}},
        {"single-statement blocks, for loops, concatenation targets, non-ANSI ports",
         "module n(clk, rst, a, y);\n"
         "  input clk, rst;\n"
         "  input [7:0] a;\n"
         "  output reg [8:0] y;\n"
         "  reg c; reg [7:0] s;\n"
         "  integer i;\n"
         "  always @(posedge clk)\n"
         "    if (rst) y <= 0;\n"
         "    else if (c) y <= {c, s};\n"
         "    else y <= y;\n"
         "  always @(*) {c, s} = a + 8'd1;\n"
         "  reg [3:0] ones;\n"
         "  always @(*) begin ones = 0; for (i = 0; i < 8; i = i + 1) if (a[i]) ones = ones + 1; end\n"
         "  always @(posedge clk) if (ones == 4'd8 && rst) $display(\"all ones\");\n"
         "endmodule\n",
         "module n(clk, rst, a, y);\n"
         "  input clk, rst;\n"
         "  input [7:0] a;\n"
         "  output reg [8:0] y;\n"
         "  reg c; reg [7:0] s;\n"
         "  always @(posedge clk)\n"
         "    if (rst) y <= 0;\n"
         "    else if (c) y <= {c, s};\n"
         "    else y <= y;\n"
         "  always @(*) s = a + 8'd1;\n"
         "  always @(posedge clk) if (rst) a <= 0;\n"
         "endmodule\n",
         {"input-driven 'a' @1"}},
        {"gate primitives with and without an instance name",
         "module g(input a, input b, output y);\n"
         "  wire n1, n2;\n"
         "  nand (n1, a, b);\n"
         "  not inv (n2, n1);\n"
         "  buf (y, n2);\n"
         "  always @(n1) if (n2) $display(\"high\");\n"
         "endmodule\n",
         "module g(input a, input b, output y);\n"
         "  wire n1, n2;\n"
         "  nand (n1, a, b);\n"
         "  buf (y, n1);\n"
         "  always @(n1) if (n2) $display(\"high\");\n"
         "endmodule\n",
         {"orphan-signal 'n2' @2"}},
        {"an interface port, a labelled block with a concatenation target",
         "module s(input logic clk, input logic [7:0] d, bus_if.master m, output logic y);\n"
         "  logic carry; logic [7:0] sum;\n"
         "  always_comb begin : blk\n"
         "    {carry, sum} = d + 8'd1;\n"
         "  end\n"
         "  assign m.valid = carry;\n"
         "  always_ff @(posedge clk) if (carry) y <= sum[0];\n"
         "endmodule\n",
         "module s(input logic clk, input logic [7:0] d, bus_if.master m, input logic en, output logic y);\n"
         "  logic carry; logic [7:0] sum;\n"
         "  always_comb begin : blk\n"
         "    {carry, sum} = d + 8'd1;\n"
         "  end\n"
         "  assign m.valid = carry;\n"
         "  assign en = carry;\n"
         "  always_ff @(posedge clk) if (carry) y <= sum[0];\n"
         "endmodule\n",
         {"input-driven 'en' @1"}},
        {"names that differ only in case are two names",
         "module c(input clk, input i_valid, input [3:0] S_DATA, output wire M_VALID, output reg [3:0] q);\n"
         "reg m_valid; reg [3:0] s_data;\n"
         "initial m_valid = 0;\n"
         "always @(posedge clk) m_valid <= i_valid;\n"
         "assign M_VALID = m_valid;\n"
         "always @(*) s_data = S_DATA;\n"
         "always @(posedge clk) q <= M_VALID ? s_data : 4'd0;\n"
         "endmodule\n",
         "module c(input clk, input i_valid, input [3:0] S_DATA, output wire M_VALID, output reg [3:0] q);\n"
         "reg m_valid; reg [3:0] s_data;\n"
         "initial m_valid = 0;\n"
         "always @(posedge clk) m_valid <= i_valid;\n"
         "assign M_VALID = m_valid;\n"
         "always @(*) s_data = S_DATA;\n"
         "always @(posedge clk) if (!i_valid) S_DATA <= 4'd0;\n"
         "always @(posedge clk) q <= M_VALID ? s_data : 4'd0;\n"
         "endmodule\n",
         {"input-driven 'S_DATA' @1"}},
        {"assertion statements and property and sequence declarations",
         "module a(input logic clk, input logic req, input logic gnt, output logic busy);\n"
         "  always_ff @(posedge clk) busy <= req & ~gnt;\n"
         "  assert property (@(posedge clk) req |-> ##[1:3] gnt);\n"
         "  assert property (@(posedge clk) busy |-> !gnt);\n"
         "  a_busy: assert property (@(posedge clk) busy |-> !gnt) else $error(\"busy\");\n"
         "  cover property (@(posedge clk) req && gnt);\n"
         "  restrict property (@(posedge clk) !(req && gnt));\n"
         "  default disable iff (!req);\n"
         "  property p_hold;\n"
         "    logic v;\n"
         "    @(posedge clk) (req && !gnt, v = req) |=> req;\n"
         "  endproperty\n"
         "  assume property (p_hold);\n"
         "  sequence s_req; req ##1 gnt; endsequence\n"
         "  c_req: cover property (s_req);\n"
         "endmodule\n",
         "module a(input logic clk, input logic req, input logic gnt, output logic busy);\n"
         "  always_ff @(posedge clk) busy <= req & ~gnt;\n"
         "  assert property (@(posedge clk) req |-> ##[1:3] gnt);\n"
         "  a_busy: assert property (@(posedge clk) busy |-> !gnt) else $error(\"busy\");\n"
         "  restrict property (@(posedge clk) !(req && gnt));\n"
         "  property p_hold; @(posedge clk) req && !gnt |=> req; endproperty\n"
         "  assign gnt = req;\n"
         "endmodule\n",
         {"input-driven 'gnt' @1"}},
        {"names declared in a block, a function, a task or a for header are local to it",
         "module l(input logic clk, input logic [3:0] n, input logic [7:0] d, output logic [3:0] a,\n"
         "         output logic [3:0] b, output logic [3:0] y, output logic [3:0] z);\n"
         "  always @(posedge clk) begin : ca\n"
         "    integer cnt;\n"
         "    cnt = n + 1;\n"
         "    a <= cnt[3:0];\n"
         "  end\n"
         "  always @(posedge clk) begin : cb\n"
         "    integer cnt;\n"
         "    cnt = n + 2;\n"
         "    b <= cnt[3:0];\n"
         "  end\n"
         "  always_comb begin\n"
         "    automatic int unsigned idx;\n"
         "    y = '0;\n"
         "    for (idx = 0; idx < 4; idx++) y[idx] = d[idx];\n"
         "  end\n"
         "  always_comb begin\n"
         "    automatic int unsigned idx = 1;\n"
         "    pkg::nib_t n;\n"
         "    n = d[7:4];\n"
         "    z = n;\n"
         "    z[idx] = 1'b0;\n"
         "  end\n"
         "  function automatic logic [3:0] ones(input logic [7:0] v);\n"
         "    integer d;\n"
         "    ones = 0;\n"
         "    for (d = 0; d < 8; d = d + 1) ones = ones + v[d];\n"
         "  endfunction\n"
         "  function automatic logic [3:0] twos(input logic [7:0] v);\n"
         "    twos = 0;\n"
         "    for (int d = 0; d < 8; d++) twos = twos + v[d];\n"
         "  endfunction\n"
         "  task automatic bump(inout logic [3:0] n, input logic [7:0] d);\n"
         "    n = n + d[3:0];\n"
         "  endtask\n"
         "endmodule\n",
         "module l(input logic clk, input logic [3:0] n, input logic [7:0] d, output logic [3:0] a,\n"
         "         output logic [3:0] b, output logic [3:0] y, output logic [3:0] z);\n"
         "  always @(posedge clk) begin : ca\n"
         "    integer cnt;\n"
         "    cnt = n + 1;\n"
         "    a <= cnt[3:0];\n"
         "  end\n"
         "  always @(posedge clk) begin : cb\n"
         "    integer cnt;\n"
         "    cnt = n + 2;\n"
         "    b <= cnt[3:0];\n"
         "  end\n"
         "  assign y = cnt[3:0];\n"
         "  assign z = 4'd0;\n"
         "  function automatic logic [3:0] ones(input logic [7:0] v);\n"
         "    ones = 0;\n"
         "    for (d = 0; d < 8; d = d + 1) ones = ones + v[d];\n"
         "  endfunction\n"
         "endmodule\n",
         {"input-driven 'd' @1"}},
        {"macro calls name nothing new",
         "`define COVER(t, n, e, en) t n = (en) ? (e) : '0;\n"
         "module m #(parameter bit S = 1'b0) (input logic clk, input logic a, output logic q);\n"
         "  if (S) begin : g\n"
         "    logic q_r;\n"
         "    always_ff @(posedge clk) q_r <= a;\n"
         "    assign q = q_r;\n"
         "  end else begin : g2\n"
         "    assign q = a;\n"
         "  end\n"
         "  `COVER(logic, v, g.q_r, S)\n"
         "  `COVER(logic, w, a, S);\n"
         "endmodule\n",
         "`define COVER(t, n, e, en) t n = (en) ? (e) : '0;\n"
         "module m #(parameter bit S = 1'b0) (input logic clk, input logic a, output logic q);\n"
         "  logic stuck;\n"
         "  if (S) begin : g\n"
         "    always_ff @(posedge clk) if (stuck) q <= a;\n"
         "  end\n"
         "  `COVER(logic, v, q, S)\n"
         "endmodule\n",
         {"orphan-signal 'stuck' @3"}},
        {"numeric and macro case items after an end, a target over two lines",
         "`define ST_RUN 2'd2\n"
         "module t(input clk, input [1:0] sel, input [7:0] rdata, output reg [1:0] msg_o);\n"
         "  reg [1:0] msg_i_reg = 0;\n"
         "  reg rdcycle, ecall_ebreak, fence;\n"
         "  always @(posedge clk) begin\n"
         "    case (sel)\n"
         "      2'd0: begin\n"
         "        msg_o <= 2'd0;\n"
         "      end\n"
         "      2'd1: begin\n"
         "        msg_o <= 2'd1;\n"
         "      end\n"
         "      `ST_RUN: begin\n"
         "        msg_i_reg <= 2'd0;\n"
         "      end\n"
         "      3'b 011: begin\n"
         "        msg_i_reg <= 2'd3;\n"
         "      end\n"
         "    endcase\n"
         "    rdcycle <= rdata[0];\n"
         "    ecall_ebreak <= ((rdata[6:0] == 7'b1110011 && !rdata[7]) ||\n"
         "        (rdata[1] && rdata[2]));\n"
         "    fence <= rdata[3];\n"
         "    case (msg_i_reg)\n"
         "      2'd0, 2'd1: msg_o <= 2'd1;\n"
         "      default: msg_o <= 2'd2;\n"
         "    endcase\n"
         "    if (ecall_ebreak || rdcycle || fence) msg_o <= 2'd0;\n"
         "  end\n"
         "endmodule\n",
         "`define ST_RUN 2'd2\n"
         "module t(input clk, input [1:0] sel, input [7:0] rdata, output reg [1:0] msg_o);\n"
         "  reg [1:0] msg_i_reg = 0;\n"
         "  reg rdcycle, ecall_ebreak, fence;\n"
         "  always @(posedge clk) begin\n"
         "    case (sel)\n"
         "      2'd0: begin\n"
         "        msg_o <= 2'd0;\n"
         "      end\n"
         "      2'd1: begin\n"
         "        msg_o <= 2'd1;\n"
         "      end\n"
         "      `ST_RUN: begin\n"
         "        msg_i_reg <= 2'd0;\n"
         "      end\n"
         "    endcase\n"
         "    rdcycle <= rdata[0];\n"
         "    fence <= rdata[3];\n"
         "    case (msg_i_reg)\n"
         "      2'd0, 2'd1: msg_o <= 2'd1;\n"
         "      default: msg_o <= 2'd2;\n"
         "    endcase\n"
         "    if (ecall_ebreak || rdcycle || fence) msg_o <= 2'd0;\n"
         "  end\n"
         "endmodule\n",
         {"orphan-signal 'ecall_ebreak' @4"}},
        {"'<=' inside an expression compares",
         "module c(input clk, input [3:0] a, input [3:0] lim, output reg hit, output reg low);\n"
         "  reg [3:0] last;\n"
         "  always @(posedge clk) last <= a;\n"
         "  always @(*) hit = (a <= lim) && (last <= 4'd9);\n"
         "  always @* low = a > 4'd1 && last <= 4'd5;\n"
         "  function automatic bit le(input bit [3:0] x);\n"
         "    return last <= x;\n"
         "  endfunction\n"
         "endmodule\n",
         "module c(input clk, input [3:0] a, input [3:0] lim, output reg hit, output reg low);\n"
         "  reg [3:0] last;\n"
         "  always @(posedge clk) last <= a;\n"
         "  always @(*) hit = (a <= lim) && (last <= 4'd9);\n"
         "  always @(posedge clk) if (last <= 4'd5) a <= lim;\n"
         "endmodule\n",
         {"input-driven 'a' @1"}},
        {"a range right after reg",
         "module r(clk, d, q);\n"
         "  input clk;\n"
         "  input [7:0] d;\n"
         "  output [7:0] q;\n"
         "  reg[7:0] q;\n"
         "  reg[3:0] cnt;\n"
         "  always @(posedge clk) begin cnt <= cnt + 1'b1; if (cnt == 0) q <= d; end\n"
         "endmodule\n",
         "module r(clk, d, q);\n"
         "  input clk;\n"
         "  input [7:0] d;\n"
         "  output [7:0] q;\n"
         "  reg[7:0] q;\n"
         "  reg[3:0] cnt;\n"
         "  always @(posedge clk) begin if (cnt == 0) q <= d; d <= q; end\n"
         "endmodule\n",
         {"orphan-signal 'cnt' @6", "input-driven 'd' @1"}},
        {"'.*' connects the child's ports of the same names",
         "module producer(input logic clk, output logic valid, output logic [7:0] data);\n"
         "  always_ff @(posedge clk) begin valid <= 1'b1; data <= 8'd3; end\n"
         "endmodule\n"
         "module consumer(input logic clk, output logic [7:0] q);\n"
         "  logic valid;\n"
         "  logic [7:0] data;\n"
         "  producer u_producer (.*);\n"
         "  always_ff @(posedge clk) if (valid) q <= data;\n"
         "endmodule\n",
         "module producer(input logic clk, output logic valid, output logic [7:0] data);\n"
         "  always_ff @(posedge clk) begin valid <= 1'b1; data <= 8'd3; end\n"
         "endmodule\n"
         "module consumer(input logic clk, output logic [7:0] q);\n"
         "  logic valid, stale;\n"
         "  logic [7:0] data;\n"
         "  producer u_producer (.*, .valid());\n"
         "  always_ff @(posedge clk) if (valid || stale) q <= data;\n"
         "endmodule\n",
         {"orphan-signal 'valid' @5", "orphan-signal 'stale' @5"}},
        {"'.*' to a module defined elsewhere",
         "module top(input logic clk, output logic [7:0] q);\n"
         "  logic valid;\n"
         "  producer #(.W(8)) u_producer (.*);\n"
         "  always_ff @(posedge clk) if (valid) q <= 8'd1;\n"
         "endmodule\n",
         "module top(input logic clk, output logic [7:0] q);\n"
         "  logic valid;\n"
         "  producer #(.W(8)) u_producer (.*);\n"
         "  always_ff @(posedge clk) if (valid) q <= 8'd1;\n"
         "  assign clk = 1'b0;\n"
         "endmodule\n",
         {"input-driven 'clk' @1"}},
        {"an initial value drives the name",
         "module lim(input clk, input [3:0] a, output reg y);\n"
         "  reg [3:0] limit = 4'd9;\n"
         "  reg flag = 1'b0, other = 1'b1;\n"
         "  always @(posedge clk) if (a > limit || (flag && other)) y <= 1'b1;\n"
         "endmodule\n",
         "module lim(input clk, input [3:0] a, output reg y);\n"
         "  reg [3:0] limit;\n"
         "  reg flag = 1'b0, other;\n"
         "  always @(posedge clk) if (a > limit || (flag && other)) y <= 1'b1;\n"
         "endmodule\n",
         {"orphan-signal 'limit' @2", "orphan-signal 'other' @3"}},
        {"a multi-line wire initializer in a named generate block",
         "module gw(input clk, input [3:0] d, output [7:0] y);\n"
         "  reg [7:0] hold;\n"
         "  always @(posedge clk) hold <= {hold[3:0], d};\n"
         "  generate if (1) begin : g_both\n"
         "    wire [7:0] both =\n"
         "      {d, // upper\n"
         "       hold[0+:4]};\n"
         "    assign y = both;\n"
         "  end endgenerate\n"
         "endmodule\n",
         "module gw(input clk, input [3:0] d, output [7:0] y);\n"
         "  reg [7:0] hold;\n"
         "  always @(posedge clk) if (hold[0]) d <= 4'd0;\n"
         "  generate if (1) begin : g_both\n"
         "    wire [7:0] both =\n"
         "      {d, // upper\n"
         "       hold[0+:4]};\n"
         "    assign y = both;\n"
         "  end endgenerate\n"
         "endmodule\n",
         {"input-driven 'd' @1"}},
        {"an input of a one-line ANSI header",
         "module m(input clk, input [3:0] a, output reg y);\n"
         "  always @(*) y = a[0];\n"
         "endmodule\n",
         "module m(input clk, input [3:0] a, output y);\n"
         "  always @(*) a = 1;\n"
         "  assign y = a[0];\n"
         "endmodule\n",
         {"input-driven 'a' @1"}},
        {"named events triggered in one process and waited on in others",
         "module ev(input clk, input a, output reg q, output reg r);\n"
         "  event go, stop;\n"
         "  initial begin q = 1'b0; r = 1'b0; end\n"
         "  always @(posedge clk) if (a) -> go; else ->> stop;\n"
         "  always @(go) q <= ~q;\n"
         "  always @stop r <= ~r;\n"
         "  initial forever begin @(go); $display(\"tick\"); end\n"
         "endmodule\n",
         "module ev(input clk, input a, output reg q, output reg r);\n"
         "  event go, stop;\n"
         "  initial begin q = 1'b0; r = 1'b0; end\n"
         "  always @(posedge clk) if (a) -> go;\n"
         "  always @(go) q <= ~q;\n"
         "  always @stop r <= ~r;\n"
         "  initial forever begin @(go); $display(\"tick\"); end\n"
         "endmodule\n",
         {"orphan-signal 'stop' @2"}},
        {"always bodies without begin: a case in an else, an if/else chain",
         "module bl(input clk, input rst, input [1:0] s, input [3:0] d, output reg [3:0] q);\n"
         "  reg [3:0] r;\n"
         "  always @(posedge clk)\n"
         "    if (rst) r <= 4'd0;\n"
         "    else case (s)\n"
         "      2'd0: r <= d;\n"
         "      default: if (d[0]) r <= ~d; else r <= d;\n"
         "    endcase\n"
         "  always @* if (r[0]) q = r; else q = d;\n"
         "endmodule\n",
         "module bl(input clk, input rst, input [1:0] s, input [3:0] d, output reg [3:0] q);\n"
         "  reg [3:0] r;\n"
         "  always @(posedge clk)\n"
         "    if (rst) r <= 4'd0;\n"
         "    else case (s)\n"
         "      2'd0: r <= d;\n"
         "      default: if (d[0]) r <= ~d; else s <= 2'd0;\n"
         "    endcase\n"
         "  always @* if (r[0]) q = r; else q = d;\n"
         "endmodule\n",
         {"input-driven 's' @1"}},
    };
    // The rows do not depend on one another, and EXPECT_EQ does not leave the test on a mismatch,
    // so one run reports every row that a change has broken. That helps to tell a single
    // mishandled construct from a rule that has stopped working altogether.
    for (const Row& row : rows) {
        // The trace lasts until the end of the loop body, so it marks both checks of this row and
        // none of the next. Without it, failures of different rows would all point at the same two
        // source lines with no hint of which text was meant.
        SCOPED_TRACE(row.name);
        // No error at all is allowed, not merely none for the construct in the row's name. In the
        // two-module row the testbench toggles its own `clk` while `core` has an input `clk`;
        // matching the names across modules would give an input-driven error here. Likewise,
        // folding case would turn `s_data = S_DATA` into a write to the input.
        EXPECT_EQ(Errors(QString::fromUtf8(row.legal)), QStringList{});
        // The whole list must match, so this catches both a missed fault and a side effect on the
        // sound names nearby. In the initial-value row `flag = 1'b0, other` gives only `flag` a
        // value, so the list holds 'limit' and 'other' but not 'flag'. In the event row only the
        // `->> stop` trigger is gone: `go` still has its `->` and stays unreported, while `stop`
        // is waited on and never triggered.
        EXPECT_EQ(Errors(QString::fromUtf8(row.faulty)), row.errors);
    }
}

// Three modules use the name `flag` in three roles: read but never driven in `a`, driven and read
// in `b`, and an input that is assigned in `c`. If signals were pooled by name over the whole
// text, the assignment in `b` would count as a driver for `a` and hide its orphan.
TEST(UsageRules, EveryModuleHasItsOwnSignals) {
    // Findings come module by module, each at its own line.
    const QString text =
        "module a(input clk, output reg q);\n"
        "  reg flag;\n"
        "  always @(posedge clk) if (flag) q <= 1'b1;\n"
        "endmodule\n"
        "module b(input clk, output reg q);\n"
        "  reg flag;\n"
        "  always @(posedge clk) begin flag <= ~flag; if (flag) q <= 1'b0; end\n"
        "endmodule\n"
        "module c(input flag, output q);\n"
        "  assign q = flag;\n"
        "  assign flag = 1'b0;\n"
        "endmodule\n";
    EXPECT_EQ(Errors(text), (QStringList{"orphan-signal 'flag' @2", "input-driven 'flag' @9"}));
}

// Applies the same pair of checks to a table that is kept in its own header. What holds for the
// rows above holds for these too: lines counted inside the text, findings in the order given, and
// nothing reported beyond the expected list.
TEST(UsageRules, UsesOtherThanAConditionAndTheirFaultyTwins) {
    // This loop sets what a row of the shared table must offer: a name for the trace, two UTF-8
    // texts, and an `errors` member that compares with a QStringList. With an empty table the test
    // would pass without checking anything.
    for (const UsageTwin& row : kUsageTwins) {
        SCOPED_TRACE(row.name);
        // Both twins go through Errors separately, so the faulty text is judged with a scanner
        // that has not seen the legal one.
        EXPECT_EQ(Errors(QString::fromUtf8(row.legal)), QStringList{});
        EXPECT_EQ(Errors(QString::fromUtf8(row.faulty)), row.errors);
    }
}

// Whether an unused declaration deserves a warning depends on the rest of the text. In a text
// without a module, the names may be used by whichever file includes it, so nothing is reported;
// as soon as the text holds a module, the same names are reported. Five texts built around one
// header check both sides of that line.
TEST(UsageRules, AHeaderOfDeclarationsIsItsIncludersAndAModuleIsNot) {
    // "rule 'name' @line" of every warning of the rules over `text`.
    const auto warnings = [](const QString& text) {
        // The counterpart of Errors for the other severity, again with a new scanner for each
        // text, so the five calls cannot influence one another.
        SignalUsageCounter scanner;
        QStringList out;
        // The entries leave out the signal name, so the lists below tell declarations apart by
        // line alone, which works because each stands on its own line. Errors are dropped here,
        // and one in these texts would not fail the test.
        for (const LintResultItem& item : LintRuleEngine().CheckModules(scanner.Analyze(text)))
            if (item.Severity == QLatin1StringView("warning")) out << *item.Rule + " @" + QString::number(item.Line);
        return out;
    };
    // Nothing in these three lines reads or drives the names, so each is unused wherever the
    // header is placed. The text ends with a newline, so other pieces can be joined after it
    // without disturbing the line numbers.
    const QString header = "localparam INIT_00 = 256'h0;\nlocalparam INIT_01 = 256'h1;\nreg [7:0] mem [0:3];\n";
    // The base case: the three declarations with no module around or beside them give no warning,
    // although the same three are reported further down.
    EXPECT_EQ(warnings(header), QStringList{});
    // A leading comment and an include guard are common in such headers and must not change the
    // outcome; the directives neither count as a module nor make the declarations belong to one.
    EXPECT_EQ(warnings("// ram init\n`ifndef RAM_P\n`define RAM_P\n" + header + "`endif\n"), QStringList{});
    // A package is not a module for this purpose. It is closed before the declarations begin, so
    // they still stand at file level and stay unreported.
    EXPECT_EQ(warnings("package p;\nendpackage\n" + header), QStringList{});
    // The same declarations in a module, or beside one, are the module's text's own.
    EXPECT_EQ(warnings("module m;\n" + header + "endmodule\n"),
              (QStringList{"unused-signal @2", "unused-signal @3", "unused-signal @4"}));
    // The module is empty and comes after the declarations, yet its presence is enough to have all
    // three reported, so the choice has to rest on the whole text and not on what was read before
    // each declaration. The lines are 1 to 3 here and 2 to 4 above, where "module m;" pushes the
    // header down by one. The two localparams fall under unused-signal just as the reg does.
    EXPECT_EQ(warnings(header + "module m;\nendmodule\n"),
              (QStringList{"unused-signal @1", "unused-signal @2", "unused-signal @3"}));
}
