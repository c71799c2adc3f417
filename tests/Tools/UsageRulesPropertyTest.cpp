// The usage rules over generated multi-module designs, Verilog and SystemVerilog (named events,
// strings holding code, typed port lists, declaration queries, method calls and dollars in names among
// them, and always bodies without begin): a legal design
// gives no error-severity finding and no duplicate, and the same design with one fault put in
// anywhere gives exactly the error of that fault.
#include "Tools/LintRuleEngine.h"
#include "Tools/SignalUsageCounter.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds the text of a random but legal design from a seed, in Verilog or SystemVerilog. Generate
// runs once and fills the prologue, the headers and the module bodies; Text then joins them. The
// body items stay separate strings, so a test can insert, cut or replace them through Modules and
// call Text again. The generator keeps one promise: a signal used in a condition has a driver, an
// initial value or an outside trigger somewhere, so an error finding on the untouched text is a
// false one.
class DesignGen {
public:
    // The language is fixed for the whole design: it selects the header form, the prologue and the
    // set of constructs Item and Use may draw.
    DesignGen(std::uint32_t seed, bool sv) : m_rng(seed), m_sv(sv) {}

    // One module under construction. Its header text is not kept here but in m_headers under the
    // module's name, so the name must not be changed after generation.
    struct Module {
        std::string name;
        std::vector<std::string> inputs;  // besides clk and rst_n
        std::vector<std::string> items;   // the body, one construct each
        // Cond draws from this list, so a name belongs here only if it is declared at module level
        // and can be compared with 0. Events and names local to a block or function are left out.
        std::vector<std::string> written; // internal signals written so far
        std::string params;               // names usable in generate conditions
        // Two items may pick the same input, and a second declaration of its twin would be a real
        // duplicate.
        std::set<std::string> upperTwins; // upper-case twins of inputs declared so far
    };

    // Builds the text afresh on each call from the current items, so an edit made through Modules
    // shows up in the next result. The prologue comes first because macros and packages must be
    // defined before the modules that use them.
    std::string Text() const {
        std::string out = m_prologue;
        for (const Module& m : m_modules) out += Header(m) + Join(m.items) + "endmodule\n";
        return out;
    }
    // Gives out the live list, not a copy: the tests plant their fault by changing the items of
    // one of these modules.
    std::vector<Module>& Modules() { return m_modules; }
    // Gives 0 to n - 1, so n must be above 0. The plain remainder of mt19937 is the same with
    // every standard library, unlike the standard distributions. The tests draw from this stream
    // too, so the seed also settles which fault is planted and where.
    int Pick(int n) { return int(m_rng() % unsigned(n)); }

    // Writes the shared prologue, then one to four modules in order. The prologue is assigned here
    // rather than appended to, so it has to come first: an item made later may add a whole module
    // to it.
    void Generate() {
        m_prologue = "`timescale 1ns/1ps\n`define W_DEF 8\n`define ST_IDLE 2'd0\n`define ST_RUN 2'd1\n"
                     "`define MAX(a, b) ((a) > (b) ? (a) : (b))\n`define LONG_MACRO(x) \\\n  (x + 1)\n"
                     "`define COVER(t, n, e, en) \\\n  t n; \\\n  assign n = (en) ? (e) : 1'b0;\n";
        // The package and the interface supply names that SystemVerilog items, conditions and
        // headers use without checking: op_e, beat_t, PW, is_op_b and the bus_if port. Removing
        // one here means removing its uses there.
        if (m_sv)
            m_prologue +=
                "package pkg;\n"
                "  typedef enum logic [1:0] {OP_A, OP_B, OP_C} op_e;\n"
                "  typedef struct packed { logic valid; logic [7:0] data; } beat_t;\n"
                "  localparam int PW = 4;\n"
                "  function automatic logic is_op_b(op_e op);\n"
                "    return op == OP_B;\n"
                "  endfunction\n"
                "endpackage\n"
                "interface bus_if (input logic clk);\n"
                "  logic valid, ready;\n"
                "  logic [1:0] op;\n"
                "  modport slave(input valid, input op, output ready);\n"
                "endinterface\n";
        const int count = 1 + Pick(4);
        // The order matters because instances and hierarchical triggers reach back to finished
        // modules only, which rules out a module that contains itself.
        for (int k = 0; k < count; ++k) GenerateModule(k);
    }

private:
    // Adds no separator, so every item has to end with its own newline.
    static std::string Join(const std::vector<std::string>& items) {
        std::string s;
        for (const std::string& i : items) s += i;
        return s;
    }
    // Makes a name that is unique in the whole design, since one counter serves all modules and
    // all bases: N("cnt") may give cnt_0 and the next N("w") then gives w_1. Without it two draws
    // of the same construct in one module would declare a name twice.
    std::string N(const char* base) { return std::string(base) + "_" + std::to_string(m_serial++); }

    // Uses at(), which throws for a name that GenerateModule has not registered, so a renamed
    // module fails loudly instead of losing its header.
    std::string Header(const Module& m) const { return m.name.empty() ? std::string() : m_headers.at(m.name); }

    // A condition over names the module has: inputs, parameters, written signals, literals.
    std::string Cond(const Module& m) {
        // These terms need no bookkeeping because every header declares in0, rst_n, W, DEBUG and
        // MODE, and the prologue defines both macros. A new term must name something present in
        // all header forms.
        std::vector<std::string> c = {m.inputs[0] + "[0]", "!rst_n", "(W > 4)", "DEBUG", "`W_DEF == 8",
                                      "$signed(" + m.inputs[0] + ") > 0", "MODE == \"FAST\"",
                                      m.inputs[0] + " == `ST_RUN"};
        // The guard is needed as well as sensible: Pick(0) would divide by zero in a module that
        // has written nothing yet.
        if (!m.written.empty()) c.push_back(m.written[size_t(Pick(int(m.written.size())))] + " != 0");
        // PW without a scope works because each SystemVerilog header ends with an import of the
        // package.
        if (m_sv) {
            c.push_back("pkg::is_op_b(pkg::OP_C)");
            c.push_back("PW == 4");
        }
        std::string s = c[size_t(Pick(int(c.size())))];
        // One time in three a second term is joined on. It may be the same term again, which is
        // still legal.
        if (Pick(3) == 0) s += " && " + c[size_t(Pick(int(c.size())))];
        return s;
    }

    // Chooses the header first, then the body. The module joins m_modules only at the end, so
    // while its items are made the list holds just the modules before it.
    void GenerateModule(int k) {
        Module m;
        m.name = "m" + std::to_string(k);
        // One to three inputs, each 8 bits wide, so the items can select any bit from 0 to 7 of
        // whichever input they draw.
        const int nin = 1 + Pick(3);
        for (int i = 0; i < nin; ++i) m.inputs.push_back("in" + std::to_string(i));
        // SystemVerilog designs always get the ANSI header; the interface port added there is what
        // the bus reads further down rely on. Verilog gets the older port list one time in three.
        const bool ansi = m_sv || Pick(3) != 0;
        std::string h = "module " + m.name;
        // The header's parameters, in several forms.
        h += " #(\n  parameter W = 8, parameter [0:0] DEBUG = 1'b0,\n";
        // The first form declares MODE under the keyword written for DEPTH, the second repeats the
        // keyword. Both have to leave MODE known as a parameter, since conditions test it.
        h += Pick(2) ? "  parameter integer DEPTH = 16, MODE = \"FAST\"" : "  parameter DEPTH = 16,\n  parameter MODE = \"FAST\"";
        if (m_sv) h += ",\n  parameter int CNT = 3";
        h += "\n)";
        // "reg[7:0]" declares as "reg [7:0]" does.
        const std::string regRange = Pick(2) ? "reg[7:0]" : "reg [7:0]";
        const std::string outDecl = m_sv ? "output logic [7:0] y" : "output " + regRange + " y";
        if (ansi) {
            h += " (\n  input " + std::string(m_sv ? "logic " : "wire ") + "clk, rst_n,\n";
            for (const std::string& in : m.inputs) h += "  (* keep = \"true\" *) input [7:0] " + in + ",\n";
            if (Pick(2)) {
                // A typed name list: every name has the type, and the block below drives them all.
                const std::vector<std::string> types =
                    m_sv ? std::vector<std::string>{"byte", "int", "shortint", "longint", "integer", "bit [3:0]",
                                                    "logic signed [3:0]", "int unsigned", "time", "real"}
                         : std::vector<std::string>{"integer", "real", "time", "reg signed [3:0]", "reg [3:0]"};
                // Neither name goes into the written list, since the types include real and the
                // block that drives them is their only use.
                const std::string a = N("tl"), b = N("tl");
                h += "  output " + types[size_t(Pick(int(types.size())))] + " " + a + ", " + b + ",\n";
                m.items.push_back("  always @(posedge clk) begin " + a + " <= 1; " + b + " <= 2; end\n");
            }
            // An interface port, read below in conditions, with a member written: its members
            // are driven through the interface, whatever direction the port is declared with.
            static const char* const buses[] = {"bus_if.slave bus", "bus_if bus", "interface bus",
                                                "interface.slave bus", "input bus_if bus"};
            if (m_sv) {
                // The bound 5 is the number of entries in buses and has to grow with it. The port
                // is named bus in every form, so the items can refer to it whichever form was
                // drawn.
                h += std::string("  ") + buses[Pick(5)] + ",\n";
                m.items.push_back(Pick(2) ? "  assign bus.ready = " + m.inputs[0] + "[0];\n"
                                          : "  always_comb bus.ready = " + m.inputs[0] + "[1];\n");
            }
            // Output y comes last and has no comma after it, which is why each optional port above
            // ends with one.
            h += "  " + outDecl + "\n);\n";
            // The import is part of the header string, so even a fault inserted before the first
            // item stands after it.
            if (m_sv) h += "  import pkg::*;\n";
        } else {
            // The older form names each port in the list and declares it in the body. Output y
            // then appears three times, in the list, as an output and as a reg, and that must not
            // count as a duplicate.
            h += " (clk, rst_n, ";
            for (const std::string& in : m.inputs) h += in + ", ";
            h += "y);\n  input clk;\n  input rst_n;\n";
            for (const std::string& in : m.inputs) h += "  input [7:0] " + in + ";\n";
            h += "  output [7:0] y;\n  " + regRange + " y;\n";
        }
        // Stored under the name for Header to find; Text would throw if this step were skipped.
        m_headers[m.name] = h;
        // Three to ten constructs, and after about a third of them an extra one from Use.
        const int items = 3 + Pick(8);
        for (int i = 0; i < items; ++i) {
            m.items.push_back(Item(m));
            if (Pick(3) == 0) m.items.push_back(Use(m));
        }
        // Reads interface members in an if, a case, a conditional operator and a compound test.
        // Nothing in the module drives bus.valid or bus.op, so a rule that took them for plain
        // local signals would report them.
        if (m_sv) {
            const std::string r = N("bq");
            static const char* const reads[] = {
                "  always_ff @(posedge clk) if (bus.valid) %r <= 1'b1; else %r <= 1'b0;\n",
                "  always_comb begin\n    case (bus.op)\n      2'd0: %r = 1'b1;\n      default: %r = 1'b0;\n    endcase\n  end\n",
                "  always_comb if (bus.valid ? bus.op[0] : bus.op[1]) %r = 1'b1; else %r = 1'b0;\n",
                "  always_ff @(posedge clk) if (!bus.valid && (bus.op == 2'd3)) %r <= 1'b0; else %r <= 1'b1;\n"};
            std::string read = reads[Pick(4)];
            // Replaces one placeholder per round until none is left. It ends because the generated
            // name itself holds no "%r".
            for (std::size_t at; (at = read.find("%r")) != std::string::npos;) read.replace(at, 2, r);
            m.items.push_back("  logic " + r + ";\n" + read);
        }
        // Each module drives its y here, after the random items. An instance in a later module can
        // therefore connect y and count on it.
        m.items.push_back("  always @(posedge clk) y <= " + m.inputs[0] + ";\n");
        // The local module is moved from and must not be used after this line.
        m_modules.push_back(std::move(m));
    }

    // Returns one construct as text and records in m.written the signals that later conditions may
    // test. Several cases record a name before calling Cond, so a condition may test a signal of
    // its own item; this works because the declaration stands first in the text.
    std::string Item(Module& m) {
        const std::string in = m.inputs[size_t(Pick(int(m.inputs.size())))];
        // 0-14, 20-22, 24, 26 and 27 in both languages, 15-19, 23 and 25 in SystemVerilog only.
        int kind = Pick(m_sv ? 28 : 21);
        // Maps the 21 Verilog draws onto the kinds that exist in Verilog: 0 to 14 stay, 15, 16 and
        // 17 become 20, 21 and 22, 18 becomes 24, and 19 and 20 become 26 and 27. A new kind needs
        // both this mapping and the bound above changed.
        if (!m_sv && kind >= 15) kind = kind == 18 ? 24 : kind >= 19 ? kind + 7 : kind + 5;
        switch (kind) {
        case 0: {  // a clocked block, single statement or with begin, reset chain
            const std::string r = N("cnt");
            // The comment line has an if and a lone quote. Read as code, it would open a string
            // that swallows the following declarations.
            std::string s = "  reg [3:0] " + r + ";\n  // if (" + r + ") \"quote in a comment\n";
            if (Pick(2))
                s += "  always @(posedge clk or negedge rst_n)\n    if (!rst_n) " + r + " <= 4'd0;\n    else if (" +
                     Cond(m) + ") " + r + " <= " + r + " + 1'b1;\n    else " + r + " <= " + r + ";\n";
            else
                s += "  always @(posedge clk) begin : blk_" + r + "\n    if (" + Cond(m) + ") begin\n      " + r +
                     " <= " + r + " + 1;\n    end else " + r + " <= 0;\n  end\n";
            // Recorded after the text is built, so the block's own condition cannot name the
            // register.
            m.written.push_back(r);
            return s;
        }
        case 1: {  // continuous assignments, a line break before "=", a list
            const std::string a = N("w"), b = N("w");
            m.written.push_back(a);
            m.written.push_back(b);
            // One assign keyword drives both wires. The second target follows a comma, so a reader
            // that looks only after the keyword would miss its driver.
            return "  wire " + a + ", " + b + ";\n  assign " + a + "\n    = (" + Cond(m) + ") ? " + in + "[1] : 1'b0,\n  " +
                   "  " + b + " = ~" + in + "[2];\n";
        }
        // The same reg name is declared in two branches. They are separate generate scopes and
        // only one is built, so this is no duplicate. The name is local to its branch and thus not
        // recorded as written.
        case 2: {  // generate if on header parameters, with labels
            const std::string g = N("dbg");
            return "  generate\n    if (DEBUG) begin : g_" + g + "\n      reg " + g + ";\n      always @(posedge clk) " + g +
                   " <= " + in + "[0];\n    end else if (MODE == \"FAST\" && W > 2) begin : g_f" + g +
                   "\n    end else begin : g_e" + g + "\n      reg " + g + ";\n      always @(posedge clk) " + g + " <= ~" + in +
                   "[0];\n    end\n  endgenerate\n";
        }
        // The loop is written without the generate keyword, and the bus gets its drivers one bit
        // at a time through the genvar.
        case 3: {  // a genvar loop
            const std::string v = N("gi"), bus = N("bus");
            m.written.push_back(bus);
            return "  wire [3:0] " + bus + ";\n  genvar " + v + ";\n  for (" + v + " = 0; " + v + " < 4; " + v + " = " + v +
                   " + 1) begin : g_" + v + "\n    assign " + bus + "[" + v + "] = " + in + "[" + v + "];\n  end\n";
        }
        case 4: {  // an integer written in a task
            // The counter is tested inside the task that also writes it, and the string holds an
            // if on a name that exists nowhere.
            const std::string e = N("errs"), t = N("bump");
            m.written.push_back(e);
            return "  integer " + e + " = 0;\n  task " + t + ";\n    begin\n      if (" + e + " < 10) " + e + " = " + e +
                   " + 1;\n      $display(\"errs = %0d; if (x)\", " + e + ");\n    end\n  endtask\n  always @(posedge clk) if (" +
                   Cond(m) + ") " + t + ";\n";
        }
        case 5: {  // a function with a local and a loop
            // The function writes its result by assigning to its own name. Its v and i are
            // declared again in every function of this kind, so two such items in a module also
            // test that locals do not clash.
            const std::string f = N("popc"), pc = N("pc");
            m.written.push_back(pc);
            return "  function [3:0] " + f + ";\n    input [7:0] v;\n    integer i;\n    begin\n      " + f +
                   " = 0;\n      for (i = 0; i < 8; i = i + 1)\n        if (v[i]) " + f + " = " + f +
                   " + 1;\n    end\n  endfunction\n  wire [3:0] " + pc + " = " + f + "(" + in + ");\n";
        }
        case 6: {  // macros as case labels and in expressions
            // The labels start with a macro call instead of a plain name. The register sq is
            // assigned in two always blocks, which is two writes and not two declarations.
            const std::string sel = N("sel"), sq = N("sq"), rd = N("rd");
            m.written.push_back(sel);
            m.written.push_back(sq);
            m.written.push_back(rd);
            return "  reg [1:0] " + sel + ";\n  reg [7:0] " + sq + ", " + rd + ";\n  always @(posedge clk) " + sel + " <= " +
                   in + "[1:0];\n  always @(posedge clk) if (" + sel + " == `ST_IDLE) " + sq + " <= " + in +
                   ";\n  always @(posedge clk) if (!rst_n) " + sq + " <= 0;\n  always @(*) begin\n    case (" + sel +
                   ")\n      `ST_IDLE: " + rd + " = " + sq + " & `W_DEF;\n      `ST_RUN: " + rd + " = `MAX(" + sq +
                   ", " + in + ");\n      default: " + rd + " = `LONG_MACRO(" + sq + ");\n    endcase\n  end\n";
        }
        case 7: {  // attributes
            // The attribute contains "=" and starts with the same two characters that occur in
            // @(*), so it can be mistaken for an assignment or an event list.
            const std::string s = N("sync");
            m.written.push_back(s);
            return "  (* async_reg = \"TRUE\" *) reg [1:0] " + s + ";\n  (* keep *) always @(posedge clk) " + s + " <= {" +
                   s + "[0], " + in + "[0]};\n";
        }
        case 8: {  // system calls
            // DEPTH is used through $clog2 in a localparam, in a range and in a condition; none of
            // these makes the system function a signal.
            const std::string p = N("ptr");
            m.written.push_back(p);
            return "  localparam AW_" + p + " = $clog2(DEPTH);\n  reg [$clog2(DEPTH)-1:0] " + p +
                   ";\n  always @(posedge clk) if (" + p + " != $clog2(DEPTH) && AW_" + p + " > 0) " + p + " <= " + p +
                   " + 1'b1;\n  initial $display(\"%m: DEPTH = %0d\", DEPTH);\n";
        }
        case 9: {  // a concatenation target, then a test of its parts
            // The 9-bit target takes c as its top bit and s as the lower 8. Both count as driven
            // though neither stands directly before the equals sign, and both are tested
            // afterwards.
            const std::string c = N("c"), s = N("s"), f = N("f");
            m.written.push_back(c);
            m.written.push_back(f);
            return "  reg " + c + ", " + f + ";\n  reg [7:0] " + s + ";\n  always @(*) {" + c + ", " + s + "} = " + in +
                   " + 8'd1;\n  always @(posedge clk) if (" + c + " || " + s + "[0]) " + f + " <= 1'b1;\n";
        }
        case 10: {  // an escaped identifier
            const std::string e = N("esc");
            // An escaped identifier runs to the next white space, so "[0]" is part of the name and
            // the trailing space must stay. Without the space, a condition that adds more text
            // would change the name.
            m.written.push_back("\\" + e + "[0] ");
            return "  wire \\" + e + "[0] ;\n  assign \\" + e + "[0] = " + in + "[3];\n  reg r_" + e +
                   ";\n  always @(posedge clk) if (\\" + e + "[0] ) r_" + e + " <= 1'b1;\n";
        }
        case 11: {  // an instance of an earlier module
            // The first module has nothing to place, and Pick(0) would divide by zero, so it gets
            // a harmless comment line.
            if (m_modules.empty()) return "  // no module to place yet\n";
            const Module& sub = m_modules[size_t(Pick(int(m_modules.size())))];
            const std::string o = N("o");
            // The wire's one driver is the output connection below, yet later conditions may test
            // it.
            m.written.push_back(o);
            std::string s = "  wire [7:0] " + o + ";\n  " + sub.name + " #(.W(W), .MODE(\"FAST\")) u_" + o + " (\n    .clk(clk), .rst_n(rst_n),\n";
            for (const std::string& i : sub.inputs) s += "    ." + i + "(" + in + "),\n";
            return s + "    .y(" + o + ")\n  );\n";
        }
        case 12: {  // an `ifdef region with the same names in both branches
            // Only one branch is live, so the repeated declaration is no duplicate. The test that
            // wraps items in a macro call looks for the `ifdef of this item and leaves it out.
            const std::string r = N("opt");
            m.written.push_back(r);
            return "`ifdef USE_FAST\n  reg " + r + ";\n  always @(posedge clk) " + r + " <= 1'b1;\n`else\n  reg " + r +
                   ";\n  always @(posedge clk) " + r + " <= " + in + "[0];\n`endif\n";
        }
        case 13: {  // declarations with several names and initial values, body parameters
            // The second name after each comma is declared and initialised like the first. The
            // target y_ plus the parameter's name is declared nowhere: a continuous assignment to
            // an unknown name makes an implicit net.
            const std::string a = N("pa"), b = N("pb"), w = N("iw");
            m.written.push_back(w);
            return "  localparam " + a + " = 1, " + b + " = 2;\n  wire [1:0] " + w + " = " + a + " + " + b +
                   ", x" + w + " = " + in + "[1:0];\n  generate if (" + a + " < " + b + ") begin : g_" + a +
                   "\n    assign y_" + a + " = x" + w + "[0];\n  end endgenerate\n";
        }
        case 14: {  // a block comment and a string that look like code
            // The block comment holds an always with its begin, and the string holds an escaped
            // quote. Ending the string at that quote would turn the rest of its text into code.
            const std::string r = N("msg");
            m.written.push_back(r);
            return "  /* always @(posedge clk) begin\n     if (ghost) q <= 1; end */\n  reg [7:0] " + r +
                   ";\n  initial begin\n    " + r + " = 0;\n    #10 $display(\"if (" + r + ") begin end \\\" always\");\n    " +
                   "repeat (2) @(posedge clk);\n    if (" + Cond(m) + ") " + r + " = 1;\n  end\n";
        }
        // SystemVerilog only
        case 15: {  // an enum state machine with unique case
            // The type op_e is used without its scope, through the import. The condition inside
            // the case arm is followed by another label, so the if must end at its semicolon.
            const std::string st = N("st");
            m.written.push_back(st);
            return "  op_e " + st + ";\n  always_ff @(posedge clk or negedge rst_n) begin\n    if (!rst_n) " + st +
                   " <= OP_A;\n    else begin\n      unique case (" + st + ")\n        OP_A: " + st + " <= OP_B;\n" +
                   "        OP_B: if (" + Cond(m) + ") " + st + " <= OP_C;\n        default: " + st + " <= OP_A;\n" +
                   "      endcase\n    end\n  end\n";
        }
        case 16: {  // struct members written in always_comb, read in always_ff
            // The struct is written both whole and by member, and read by member; all of these are
            // uses of the one signal.
            const std::string b = N("beat"), q = N("q");
            m.written.push_back(b);
            m.written.push_back(q);
            return "  pkg::beat_t " + b + ";\n  logic [7:0] " + q + ";\n  always_comb begin\n    " + b + " = '0;\n    " + b +
                   ".valid = " + in + "[0];\n    if (" + Cond(m) + ") " + b + ".data = " + in + ";\n  end\n" +
                   "  always_ff @(posedge clk) if (" + b + ".valid) " + q + " <= " + b + ".data;\n";
        }
        case 17: {  // a for loop with int, ++ and +=
            // For the total, "+=" is the only write there is, so it has to count as a driver. The
            // loop variable is declared inside the for and belongs to it alone.
            const std::string n = N("ones"), t = N("tot");
            m.written.push_back(n);
            m.written.push_back(t);
            return "  logic [3:0] " + n + ";\n  int " + t + ";\n  always_comb begin\n    " + n +
                   " = '0;\n    for (int i = 0; i < 8; i++) if (" + in + "[i]) " + n + "++;\n  end\n" +
                   "  always_ff @(posedge clk) if (" + n + " > 2) " + t + " += 1;\n";
        }
        case 18: {  // a typedef in the module, priority if, always_latch
            // The enum's labels carry the serial number because they share the module's scope with
            // everything else; fixed labels would clash when this kind is drawn twice.
            const std::string e = N("mode"), l = N("lat");
            m.written.push_back(e);
            m.written.push_back(l);
            return "  typedef enum logic {IDLE_" + e + ", BUSY_" + e + "} " + e + "_t;\n  " + e + "_t " + e + ", n" + e +
                   ";\n  always_comb begin\n    n" + e + " = " + e + ";\n    priority if (" + e + " == IDLE_" + e +
                   ") n" + e + " = BUSY_" + e + ";\n  end\n  always_ff @(posedge clk) " + e + " <= n" + e +
                   ";\n  logic " + l + ";\n  always_latch if (" + e + " == BUSY_" + e + ") " + l + " = " + in + "[0];\n";
        }
        case 19: {  // a package function and scoped names in conditions
            // Conditions here mix pkg:: names with the imported OP_C. Neither the package nor the
            // enum labels are signals, so none of them needs a driver.
            const std::string o = N("op"), h = N("hit");
            m.written.push_back(o);
            m.written.push_back(h);
            return "  pkg::op_e " + o + ";\n  logic " + h + ";\n  always_ff @(posedge clk) begin\n    " + o + " <= pkg::OP_B;\n" +
                   "    if (pkg::is_op_b(" + o + ") && " + o + " != OP_C) " + h + " <= 1'b1;\n    else " + h +
                   " <= is_op_b(OP_A);\n  end\n";
        }
        case 20: {  // names differing only in case: a register behind an upper-case twin, and an input's twin
            // Verilog names are case-sensitive, so vld_7 and VLD_7 are two signals. Folding the
            // case would merge them and report a duplicate.
            const std::string v = N("vld"), V = Upper(v), I = Upper(in), t = N("seen");
            m.written.push_back(v);
            m.written.push_back(V);
            m.written.push_back(t);
            std::string s = "  reg " + v + ", " + t + ";\n  wire " + V + ";\n  always @(posedge clk) " + v + " <= " + in +
                            "[0];\n  assign " + V + " = " + v + ";\n  always @(posedge clk) if (" + V + ") " + t +
                            " <= 1'b1;\n";
            // True only for the first twin of this input in the module. The twin is assigned, so
            // taking IN0 for in0 would also give a false report of a driven input.
            if (m.upperTwins.insert(I).second) {
                const std::string z = N("zero");
                m.written.push_back(I);
                m.written.push_back(z);
                s += "  reg [7:0] " + I + ";\n  reg " + z + ";\n  always @(*) " + I + " = ~" + in +
                     ";\n  always @(posedge clk) if (" + I + " == 8'd0) " + z + " <= 1'b1;\n";
            }
            return s;
        }
        case 21: {  // declarations local to a block, a function and a for loop, one named as an input
            const std::string q = N("lq"), f = N("fl");
            m.written.push_back(q);
            m.written.push_back(q + "_r");
            std::string s = std::string(m_sv ? "  logic" : "  reg") + " [7:0] " + q + "_r;\n";
            // In both languages a block local and a function argument share an input's name and
            // are assigned. Only scoping tells these writes from an assignment to the input, which
            // is the very fault the first test plants.
            if (m_sv)
                s += "  logic [7:0] " + q + ";\n  always_comb begin\n    automatic int unsigned idx;\n    automatic logic [7:0] " +
                    in + " = '0;\n    pkg::beat_t beat;\n    beat = '0;\n    for (idx = 0; idx < 8; idx++) " + in +
                    "[idx] = rst_n;\n    for (int k = 0; k < 2; k++) beat.data[k] = " + in + "[k];\n    " + q + " = beat.data | " + in +
                    ";\n  end\n  function automatic logic [7:0] " + f + "(input logic [7:0] " + in +
                    ");\n    int idx;\n    for (idx = 0; idx < 4; idx++) " + in + "[idx] = 1'b0;\n    return " + in +
                    ";\n  endfunction\n  always_ff @(posedge clk) if (" + f + "(" + q + ") != 8'd0) " + q + "_r <= " + q + ";\n";
            else
                s += "  reg [7:0] " + q + ";\n  always @(posedge clk) begin : b_" + q + "\n    integer cnt;\n    reg [7:0] " + in +
                    ";\n    " + in + " = 8'd0;\n    for (cnt = 0; cnt < 8; cnt = cnt + 1) " + in + "[cnt] = rst_n;\n    " + q +
                    " <= " + in + ";\n  end\n  function [7:0] " + f + ";\n    input [7:0] " + in + ";\n    integer cnt;\n    begin\n" +
                    "      for (cnt = 0; cnt < 4; cnt = cnt + 1) " + in + "[cnt] = 1'b0;\n      " + f + " = " + in +
                    ";\n    end\n  endfunction\n  always @(posedge clk) if (" + f + "(" + q + ") != 8'd0) " + q + "_r <= " +
                    q + ";\n";
            return s;
        }
        case 22: {  // macro calls whose arguments name a type, a new name, a member and a header parameter
            const std::string c = N("cv");
            // For example `COVER(wire, cv_3, in0[0], DEBUG) expands to a wire cv_3 with assign
            // cv_3 = (DEBUG) ? (in0[0]) : 1'b0. The arguments make sense only after expansion: the
            // first becomes a type and the second a declared name.
            return std::string("  `COVER(") + (m_sv ? "logic" : "wire") + ", " + c + ", " + in + "[0], DEBUG)\n  `COVER(" +
                   (m_sv ? "logic" : "wire") + ", " + c + "_b, g_x.q, W)\n";
        }
        case 24: {  // initial values, "<=" comparing inside expressions, "reg[" declarations
            // The comparison on an input's bits, in[3:0] <= 4'd7, would be an assignment to that
            // input if every "<=" were one. In the clocked block the same sign compares inside the
            // if and assigns right after it.
            const std::string l = N("lim"), a = N("acc"), c = N("cmp"), f = N("flag"), w = N("le");
            for (const std::string& n : {l, a, c, f, w}) m.written.push_back(n);
            return "  reg [3:0] " + l + " = 4'd9;\n  reg[7:0] " + a + ";\n  reg " + c + ", " + f + " = 1'b0;\n  wire " + w +
                   " = " + in + "[1:0] <= 2'd2;\n  always @(posedge clk)\n    if (" + c + " && " + a + " <= 8'd9) " + a +
                   " <= " + a + " + 1'b1;\n    else " + a + " <= " + in + ";\n  always @* " + c + " = (" + in +
                   "[3:0] <= 4'd7) && " + a + " <= 8'd5 || " + w + ";\n  always @(posedge clk) if (" + in +
                   "[3:0] > " + l + " && !" + f + ") " + f + " <= 1'b1;\n";
        }
        case 25: {  // a ".*" instance of a module defined before, and a returned comparison
            const std::string p = N("prod"), v = N("pv"), d = N("pd"), g = N("got"), f = N("small");
            for (const std::string& n : {v, d, g}) m.written.push_back(n);
            // The helper module goes into the prologue, so it is defined ahead of every generated
            // module. It is not in m_modules, so no fault is planted in it and no instance item
            // picks it.
            m_prologue += "module " + p + " (input logic clk, output logic " + v + ", output logic [7:0] " + d +
                          ");\n  always_ff @(posedge clk) begin " + v + " <= ~" + v + "; " + d + " <= " + d +
                          " + 8'd1; end\nendmodule\n";
            // The ".*" connects ports to signals of the same name, so the two outputs are driven
            // without being mentioned at the instance. Finding that driver needs the port
            // directions of the helper module.
            return "  logic " + v + ", " + g + ";\n  logic [7:0] " + d + ";\n  " + p + " u_" + p +
                   " (.*);\n  function automatic logic " + f + "(input logic [7:0] v);\n    return v <= " + d +
                   ";\n  endfunction\n  always_ff @(posedge clk) if (" + v + ") " + g + " <= " + f + "(" + in +
                   ") && " + d + " <= 8'd7;\n";
        }
        case 26: {  // named events triggered by one process and waited on by others
            // The events stay out of m.written, since an event cannot be compared with 0. Both are
            // triggered in each variant below, so neither is left waiting.
            const std::string go = N("go"), halt = N("halt"), t = N("tog"), c = N("ticks");
            m.written.push_back(t);
            m.written.push_back(c);
            // SystemVerilog adds the nonblocking trigger, also with a delay between the operator
            // and the event's name; Verilog has the plain arrow alone.
            const std::string later = m_sv ? (Pick(2) ? "->> " : "->> #1 ") : "-> ";
            const std::string wait = Pick(2) ? "@(" + go + ")" : "@" + go;
            std::string s = "  event " + go + ", " + halt + ";\n  reg " + t + ";\n  reg [3:0] " + c + " = 4'd0;\n";
            s += Pick(2) ? "  always @(posedge clk) if (" + Cond(m) + ") -> " + go + "; else " + later + halt + ";\n"
                         : "  always @(posedge clk) begin\n    -> " + go + ";\n    if (" + Cond(m) + ") " + later + halt +
                               ";\n  end\n";
            s += "  always " + wait + " " + t + " <= ~" + t + ";\n";
            s += Pick(2) ? "  always @(" + halt + " or " + go + ") " + c + " = " + c + " + 4'd1;\n"
                         : "  initial forever begin\n    @" + halt + ";\n    " + c + " = " + c + " + 4'd1;\n  end\n";
            return s;
        }
        case 27: {  // always bodies without begin: an if/else chain, a case to its endcase, a loop
            // Without begin and end, the body's extent follows from the grammar: the else takes a
            // whole case up to endcase, and the loop takes a complete if/else. Stopping at the
            // first semicolon would lose the later writes.
            const std::string r = N("nb"), q = N("nq"), i = N("ni");
            m.written.push_back(r);
            m.written.push_back(q);
            std::string s = "  reg [7:0] " + r + ", " + q + ";\n  integer " + i + ";\n  always @(posedge clk)\n    if (!rst_n) " +
                            r + " <= 8'd0;\n    else case (" + in + "[1:0])\n      2'd0: " + r + " <= " + in +
                            ";\n      default: if (" + Cond(m) + ") " + r + " <= ~" + in + "; else " + r + " <= " + r +
                            " + 8'd1;\n    endcase\n";
            s += Pick(2) ? "  always @*\n    if (" + r + "[0]) " + q + " = " + r + ";\n    else if (" + in + "[1]) " + q +
                               " = " + in + ";\n    else " + q + " = 8'd0;\n"
                         : "  always @*\n    for (" + i + " = 0; " + i + " < 8; " + i + " = " + i + " + 1)\n      if (" + r +
                               "[" + i + "]) " + q + "[" + i + "] = 1'b1;\n      else " + q + "[" + i + "] = " + in + "[" + i +
                               "];\n";
            return s;
        }
        // Kind 23 has no label of its own and ends here, which happens in SystemVerilog only. The
        // implication "|->" contains the event trigger's arrow but triggers nothing, and the
        // property and sequence names are no signals.
        default: {  // assertion statements and property and sequence declarations
            const std::string a = N("a");
            return "  assert property (@(posedge clk) disable iff (!rst_n) " + in + "[0] |-> ##1 " + in + "[1]);\n  " + a +
                   ": assert property (@(posedge clk) " + in + "[1] |=> !" + in + "[2]) else $error(\"" + a + "\");\n" +
                   "  cover property (@(posedge clk) " + in + "[3]);\n  restrict property (@(posedge clk) " + in +
                   "[4] |-> 1'b1);\n  property p_" + a + ";\n    @(posedge clk) " + in + "[0] |-> " + in +
                   "[0];\n  endproperty\n  assume property (p_" + a + ");\n  sequence s_" + a + ";\n    " + in + "[0] ##1 " + in +
                   "[1];\n  endsequence\n  c_" + a + ": cover property (s_" + a + ");\n";
        }
        }
    }

    // Uses that are no condition: code-like text in a string, declaration queries and method
    // calls, dollars inside names, an event triggered through a hierarchical name.
    std::string Use(Module& m) {
        const std::string in = m.inputs[0];
        // A string that the rules read as code would give the legal design an error, or hide the
        // fault of its twin.
        switch (Pick(m_sv ? 4 : 3)) {
        // The strings use stuck_q and stuck_ev, the names the first test plants: reading a
        // string's assignment would give the planted signal a driver and silence its error. The
        // declared ghost is tested only inside strings. Pick(6) must match the number of entries.
        case 0: {
            static const char* code[] = {"always @(posedge clk) stuck_q <= 1'b1;", "assign stuck_q = 1; -> stuck_ev;",
                                         "if (ghost) in0 <= 8'd0;", "begin end case (x) endcase \\\" if (y)",
                                         "module x(input a); endmodule", "%0d -> stuck_ev; {ghost, q} = 2;"};
            const std::string g = N("ghost");
            return "  reg " + g + ";\n  initial begin\n    $display(\"" + code[Pick(6)] + "\", " + in + ");\n    " +
                   "$write(\"if (" + g + ") stuck_q = 1;\");\n  end\n";
        }
        case 1: {
            // The dollar is part of both names. The concatenation is 1 + 2 = 3 bits wide and
            // matches in[2:0]; cutting the names at the dollar would leave names that nobody
            // declared.
            const std::string d = N("d"), r = N("r");
            m.written.push_back(r + "$q");
            return "  reg [1:0] " + d + "$sel;\n  reg " + r + "$q;\n  always @(posedge clk) begin\n    {" + r + "$q, " + d +
                   "$sel} <= " + in + "[2:0];\n    if (" + r + "$q && " + d + "$sel[0]) " + r + "$q <= 1'b0;\n  end\n";
        }
        case 2: {
            if (m_modules.empty()) return "  // no module to reach yet\n";
            // This is a different module from m, which is not in the list yet. The item changes a
            // finished module by appending an event and its waiter, while the trigger stands in m,
            // so the event looks untriggered until the modules are viewed together.
            Module& other = m_modules[size_t(Pick(int(m_modules.size())))];
            const std::string e = N("hev"), t = N("htog");
            other.written.push_back(t);
            other.items.push_back("  event " + e + ";\n  reg " + t + " = 1'b0;\n  always @(" + e + ") " + t + " <= ~" + t +
                                  ";\n");
            return "  always @(posedge clk) if (" + in + "[0]) -> " + other.name + "." + e + ";\n";
        }
        default: {
            // The vector, the queue and the enum variable are never assigned here. Only their
            // size, bounds, name or next label is asked for; treating that as a test of their
            // value would report three undriven signals.
            const std::string v = N("qv"), q = N("qq"), e = N("qe"), f = N("qf");
            m.written.push_back(f);
            return "  logic [7:0] " + v + ";\n  int " + q + "[$];\n  pkg::op_e " + e + ";\n  logic " + f + ";\n" +
                   "  always_ff @(posedge clk) begin\n    if ($bits(" + v + ") > 4 && $size(" + v + ") == 8 && $left(" + v +
                   ") == 7)\n      " + f + " <= 1'b1;\n    if (" + q + ".size() > 0 || " + e + ".name() == \"OP_A\" || " + e +
                   ".next() == pkg::OP_B || $high(" + v + ") != $low(" + v + "))\n      " + f + " <= 1'b0;\n  end\n";
        }
        }
    }

    static std::string Upper(std::string s) {
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the cast.
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    std::mt19937 m_rng;
    bool m_sv;
    // Never reset, not even between modules; N relies on this for unique names.
    int m_serial = 0;
    // Still grows while modules are generated, when an item adds its helper module.
    std::string m_prologue;
    std::vector<Module> m_modules;
    std::map<std::string, std::string> m_headers;
};

struct ErrorFinding {
    std::string rule, message;
};

// The error findings, and the duplicate warnings, which on these designs could only come from
// taking two names for one.
std::vector<ErrorFinding> Errors(const std::string& text) {
    // Analyses the whole design at once and checks its modules together, which the triggers across
    // modules need. Other warnings are dropped: legal designs do have them, for example for
    // registers that are written and not read.
    SignalUsageCounter scanner;
    std::vector<ErrorFinding> out;
    for (const LintResultItem& i : LintRuleEngine().CheckModules(scanner.Analyze(QString::fromStdString(text))))
        if (i.Severity == QLatin1StringView("error") || *i.Rule == QLatin1StringView("dupli-define"))
            out.push_back({i.Rule->toStdString(), i.Message.toStdString()});
    return out;
}

// Joins the messages for a failing assertion's output and has no effect on the checks.
std::string Describe(const std::vector<ErrorFinding>& errors) {
    std::string s;
    for (const ErrorFinding& e : errors) s += e.message + "\n";
    return s;
}

}  // namespace

TEST(UsageRulesProperty, GeneratedDesignsHaveNoFalseErrorsAndEveryFaultIsFound) {
    // Even seeds give SystemVerilog and odd ones Verilog, so each language gets 150 designs. A
    // failure can be replayed from the seed in the trace alone.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const bool sv = seed % 2 == 0;
        DesignGen gen(seed, sv);
        gen.Generate();
        const std::string legal = gen.Text();
        SCOPED_TRACE("seed " + std::to_string(seed) + (sv ? " (SystemVerilog)" : " (Verilog)"));
        const std::vector<ErrorFinding> errors = Errors(legal);
        // This comes before the fault so that the later count starts from zero. ASSERT leaves the
        // whole test, so the first bad seed ends the run.
        ASSERT_TRUE(errors.empty()) << Describe(errors) << legal;

        // One fault, anywhere in one module: a reg only tested, an event never triggered, or an
        // input assigned.
        DesignGen::Module& m = gen.Modules()[size_t(gen.Pick(int(gen.Modules().size())))];
        // Ranges from 0 to the item count, both included, so the fault may also stand before the
        // first item or after the last.
        const size_t at = size_t(gen.Pick(int(m.items.size()) + 1));
        // Half of the faults assign an input; the other half split evenly between an untriggered
        // event and an undriven reg.
        const bool orphan = gen.Pick(2) == 0;
        const bool event = orphan && gen.Pick(2) == 0;
        const std::string name = event ? "stuck_ev" : orphan ? "stuck_q" : m.inputs.back();
        // Each fault is complete in itself. The helper seen_q or seen_ev is written but not
        // tested, so it adds no error of its own, and the fixed names cannot clash because
        // generated ones end in a number or a suffix after it.
        const std::string fault = event    ? "  event stuck_ev;\n  reg seen_ev;\n  always @(stuck_ev) seen_ev <= 1'b1;\n"
                                  : orphan ? "  reg stuck_q;\n  reg seen_q;\n  always @(posedge clk) if (stuck_q) seen_q <= 1'b1;\n"
                                           : "  always @(posedge clk) " + name + " <= 8'd0;\n";
        m.items.insert(m.items.begin() + std::ptrdiff_t(at), fault);
        const std::string faulty = gen.Text();
        const std::vector<ErrorFinding> found = Errors(faulty);
        // More than one error means that the fault disturbed the reading of its surroundings. It
        // is an ASSERT because found[0] is read next.
        ASSERT_EQ(found.size(), 1u) << Describe(found) << faulty;
        // An untriggered event and an undriven reg fall under the same rule; only the assigned
        // input has another.
        EXPECT_EQ(found[0].rule, orphan ? "orphan-signal" : "input-driven");
        // The quotes are part of the search, so a longer name that merely contains this one does
        // not pass.
        EXPECT_NE(found[0].message.find("'" + name + "'"), std::string::npos) << found[0].message;
    }
}

TEST(UsageRulesProperty, NamesOfPackagesAndTheirTypesAreNoSignals) {
    // Declarations typed through package scopes, in every place a declaration can stand: only the
    // declared names are declared, never a package or a type ("pk" and "ty" names; a cast reads its
    // type).
    std::mt19937 rng(11);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 300; ++i) {
        // Gives a type such as pk1::ty3_e, or pk1::pk2::ty3_e one time in three. The pk and ty
        // prefixes are used for no declared name, so a stray one is easy to recognise.
        const auto type = [&] {
            std::string t = "pk" + std::to_string(pick(3)) + "::";
            if (pick(3) == 0) t += "pk" + std::to_string(pick(3)) + "::";
            return t + "ty" + std::to_string(pick(4)) + (pick(2) ? "_e" : "_t");
        };
        const auto range = [&] { return pick(3) ? std::string() : " [" + std::to_string(pick(8)) + ":0]"; };
        // The port list is left open here so that the loop can append inputs to it; it is closed
        // when the text is put together.
        std::string head = "module m #(parameter " + type() + " HP = pk0::ty0_e'(0))\n  (input logic clk";
        std::string body;
        std::vector<std::string> declared = {"HP", "clk"};
        const int n = 1 + pick(6);
        // Each name, n0 to at most n5, is declared once, in one of five places: a body parameter,
        // a localparam, a port, a plain variable or a var declaration.
        for (int k = 0; k < n; ++k) {
            const std::string name = "n" + std::to_string(k);
            declared.push_back(name);
            switch (pick(5)) {
            case 0: body += "  parameter " + type() + range() + " " + name + " = pk1::V;\n"; break;
            case 1: body += "  localparam " + type() + " " + name + " = " + std::to_string(k) + ";\n"; break;
            case 2: head += ", input " + type() + range() + " " + name; break;
            case 3: body += "  " + type() + range() + " " + name + ";\n"; break;
            default: body += "  var " + type() + " " + name + " = '0;\n"; break;
            }
        }
        const std::string text = head + ");\n" + body + "  always_ff @(posedge clk) if (HP == pk0::A) ;\nendmodule\n";
        SignalUsageCounter scanner;
        for (const ModuleUsage& mu : scanner.Analyze(QString::fromStdString(text)))
            for (const SignalUsage& u : mu.Signals) {
                // Names that are merely used may be recorded too, so only those counted as a
                // declaration or a port are compared. The check goes one way: it catches extra
                // declarations, not missing ones.
                if (u.Decl + u.Port > 0)
                    EXPECT_NE(std::find(declared.begin(), declared.end(), u.Name.toStdString()), declared.end())
                        << u.Name.toStdString() << "\n" << text;
            }
    }
}

TEST(UsageRulesProperty, ParametersInTheRangesOfTypesAreRead) {
    // Types written in the module (typedef'ed or not, enums, structs and unions nested in each
    // other) whose ranges use parameters: every such parameter is read.
    std::mt19937 rng(13);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> params;
        std::string body;
        // Each call creates a new parameter and returns the one range that uses it, such as
        // [P0-1:0] or [P1:0]. The list is therefore complete only after all types are built.
        const auto range = [&] {
            params.push_back("P" + std::to_string(params.size()));
            return "[" + params.back() + (pick(2) ? "-1:0]" : ":0]");
        };
        // A std::function because the lambda calls itself. Structs and unions may occur at depths
        // 0 and 1; from depth 2 on only the two plain forms are drawn, which ends the recursion.
        std::function<std::string(int)> type = [&](int depth) -> std::string {
            switch (depth > 1 ? pick(2) : pick(4)) {
            case 0: return "logic " + range();
            case 1: return "enum logic " + range() + " {A" + std::to_string(i) + ", B" + std::to_string(i) + "}";
            default: {
                std::string t = std::string(pick(2) ? "struct" : "union") + " packed {";
                // One to three fields. Their names carry the depth, so a nested type's fields
                // differ from those of the type around it.
                for (int k = 1 + pick(3); k > 0; --k)
                    t += " " + type(depth + 1) + " f" + std::to_string(depth) + "_" + std::to_string(k) + ";";
                return t + " }" + (pick(2) ? " " + range() : std::string());
            }
            }
        };
        for (int k = 1 + pick(3); k > 0; --k) {
            const std::string t = type(0);
            body += pick(2) ? "  typedef " + t + " t" + std::to_string(k) + "_t;\n" : "  " + t + " v" + std::to_string(k) + ";\n";
        }
        std::string text = "module m;\n";
        // The types were generated first, yet the parameters are written ahead of them, so every
        // one is declared before its use.
        for (const std::string& p : params) text += "  localparam int " + p + " = 4;\n";
        text += body + "endmodule\n";
        SignalUsageCounter scanner;
        const std::vector<ModuleUsage> modules = scanner.Analyze(QString::fromStdString(text));
        ASSERT_EQ(modules.size(), 1u) << text;
        for (const std::string& p : params) {
            const SignalUsage* u = modules[0].Signals.Find(QString::fromStdString(p));
            ASSERT_TRUE(u) << p << "\n" << text;
            // Each parameter occurs in one range besides its own declaration. A count of 0 means
            // that the range was skipped while reading the type.
            EXPECT_GE(u->Rhs, 1) << p << "\n" << text;
        }
    }
}

TEST(UsageRulesProperty, AnyTextIsScannedToItsEnd) {
    // Fragments of every construct the scanner knows, cut and joined at random: it must neither
    // stop early nor read past the text (the sanitizers watch), and every line stays in range.
    const std::vector<std::string> pieces = {
        "module ", "endmodule", "package ", "endpackage", "interface ", "class ", " #(", "parameter ", "(", ")",
        "[", "]", "{", "}", ";", ",", "=", "<=", "==", ":", "::", ".", "'", "'h", "8'b1", "\"", "\\", "//", "/*",
        "*/", "(*", "*)", "`define X \\\n", "`X", "$clog2", "@", "@*", "#", "begin", "end", "if", "else", "case",
        "endcase", "for", "always ", "always_ff ", "initial ", "assign ", "wire ", "reg ", "typedef ", "enum ",
        "struct ", "function ", "endfunction", "task ", "endtask", "input ", "output ", "fork", "join", "\n", " ",
        "a", "b_1", "q", "st_e", "++", "+=", "\xe4\xb8\xad"};
    // A fixed seed makes the same 2000 texts on every run, so a crash can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        // 0 to 119 pieces, so the empty text is covered too. Cuts leave strings, comments,
        // brackets and macro definitions open at the end of the text.
        const int n = int(rng() % 120);
        for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
        const QString qt = QString::fromUtf8(text);
        // Two line breaks make three lines, and an empty text has one. Breaks inside a continued
        // macro definition count as well, so reported lines must refer to the source and not to
        // the expanded text.
        const int lines = int(qt.count(u'\n')) + 1;
        SignalUsageCounter scanner;
        for (const ModuleUsage& m : scanner.Analyze(qt)) {
            for (const SignalUsage& u : m.Signals) {
                EXPECT_GE(u.Line, 1) << text;
                EXPECT_LE(u.Line, lines) << text;
            }
            // Only the upper bound is checked for assignments; signals are checked at both ends.
            for (const AlwaysAssignment& a : m.Assignments) EXPECT_LE(a.Line, lines) << text;
        }
    }
}

namespace {

// Every finding of the usage rules as "severity message" (lines aside), sorted; includes are read
// from `files`.
std::vector<std::string> Findings(const std::string& text, const std::map<std::string, std::string>& files = {}) {
    // Includes are answered from the map instead of the disk. A name not in it gives nullopt,
    // meaning that no such file was found. The lambda holds the map by reference, which is fine
    // because the analysis ends before this function returns.
    CondCompContext context;
    context.ReadInclude = [&files](const QString& name, const QString&) -> std::optional<CondCompInclude> {
        const auto it = files.find(name.toStdString());
        if (it == files.end()) return std::nullopt;
        return CondCompInclude{name, QString::fromStdString(it->second)};
    };
    SignalUsageCounter scanner;
    const LintRuleEngine rules;
    std::vector<std::string> out;
    // Works module by module through the callback, and keeps every severity, unlike Errors. A lost
    // warning therefore shows as a difference too.
    scanner.Analyze(QString::fromStdString(text), context, [&](const ModuleUsage& m) {
        for (const LintResultItem& i : rules.CheckAll(m.Signals, &m.Assignments))
            out.push_back(i.Severity.toStdString() + " " + i.Message.toStdString());
    });
    // Sorting makes the comparison independent of the order of reports. Repeated findings are
    // kept, so one that is reported twice is noticed.
    std::sort(out.begin(), out.end());
    return out;
}

// `text` cut at its commas outside brackets, strings and comments: the arguments it makes.
std::vector<std::string> TopLevelParts(const std::string& text) {
    // Starts with one empty part: a text without commas is a single argument. As an example, "wire
    // a, b = f(x, y);" gives "wire a" and " b = f(x, y);".
    std::vector<std::string> parts(1);
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A string or a line comment is copied in one piece, so its commas and brackets do not
        // count. Block comments go through character by character, so one used in an item must
        // have balanced brackets and no comma.
        if (c == '"' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            size_t end = i + 1;
            while (end < text.size() && text[end] != (c == '"' ? '"' : '\n')) end += c == '"' && text[end] == '\\' ? 2 : 1;
            // A string includes its closing quote, while a comment stops before its newline. The
            // minimum is needed because stepping over a backslash pair may pass the end of the
            // text.
            const size_t stop = std::min(text.size(), end + (c == '"' ? 1 : 0));
            parts.back() += text.substr(i, stop - i);
            // One less than the stop, as the loop adds one before the next character.
            i = stop - 1;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        // The comma itself is dropped; the caller puts it back when joining the parts.
        if (c == ',' && depth == 0) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

}  // namespace

TEST(UsageRulesProperty, AWrappedOrIncludedPartGivesTheFindingsOfTheCodeWrittenOut) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const bool sv = seed % 2 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + (sv ? " (SystemVerilog)" : " (Verilog)"));
        DesignGen gen(seed, sv);
        gen.Generate();
        DesignGen::Module& m = gen.Modules()[size_t(gen.Pick(int(gen.Modules().size())))];
        // Half of the designs get an error, so the comparison covers findings that must survive
        // the rewriting as well as ones that must not appear.
        if (gen.Pick(2) == 0)  // a real fault among them
            m.items.insert(m.items.begin() + gen.Pick(int(m.items.size()) + 1),
                           "  reg stuck_q;\n  reg seen_q;\n  always @(posedge clk) if (stuck_q) seen_q <= 1'b1;\n");
        // Copied after the fault is in, since both rewritten forms below are cut from this list
        // and must contain it.
        const std::vector<std::string> items = m.items;
        const std::string written = gen.Text();
        const std::vector<std::string> expected = Findings(written);

        // A run of items without conditionals, passed to a macro that gives them back.
        size_t a = size_t(gen.Pick(int(items.size())));
        size_t b = a;
        std::string run;
        // Takes the item at a, then each further one with a chance of two in three. It stops at a
        // conditional, because directives do not belong in macro arguments; if the first item is
        // one, the run is empty and nothing is wrapped.
        while (b < items.size() && items[b].find("`ifdef") == std::string::npos && (b == a || gen.Pick(3) != 0))
            run += items[b++];
        if (b > a) {
            // The number of parts sets the number of macro parameters, so the call and the
            // definition agree. A run "wire a, b;" gives GIVE_BACK(p0, p1) with the body "p0, p1",
            // which expands to the same declaration.
            const std::vector<std::string> parts = TopLevelParts(run);
            std::string params, body, args;
            for (size_t i = 0; i < parts.size(); ++i) {
                const std::string p = "p" + std::to_string(i);
                params += (i ? ", " : "") + p;
                body += (i ? ", " : "") + p;
                args += (i ? "," : "") + parts[i];
            }
            std::vector<std::string> wrapped(items.begin(), items.begin() + std::ptrdiff_t(a));
            // The definition must stand before its call. The arguments end with the last item's
            // newline, so a line comment there cannot swallow the closing bracket.
            wrapped.push_back("`define GIVE_BACK(" + params + ") " + body + "\n");
            wrapped.push_back("`GIVE_BACK(" + args + ")\n");
            wrapped.insert(wrapped.end(), items.begin() + std::ptrdiff_t(b), items.end());
            m.items = wrapped;
            // Every line inside the call now differs from the written form, which is why Findings
            // leaves line numbers out.
            EXPECT_EQ(Findings(gen.Text()), expected) << gen.Text();
        }

        // The items from one on in an included file.
        const size_t k = size_t(gen.Pick(int(items.size()) + 1));
        std::string part;
        for (size_t i = k; i < items.size(); ++i) part += items[i];
        // Cut from the saved list and not from m.items, which may still hold the macro form.
        m.items.assign(items.begin(), items.begin() + std::ptrdiff_t(k));
        m.items.push_back("  `include \"part.vh\"\n");
        // The included text starts in the middle of a module, so signals declared before the
        // include and used in it, or the reverse, have to be matched across the two files.
        EXPECT_EQ(Findings(gen.Text(), {{"part.vh", part}}), expected) << gen.Text() << part;
        m.items = items;
    }
}
