// Properties of the whole formatter over varied sources: it only moves blanks and lines, never
// changes, splits or merges a token, and a second run changes nothing.
#include "format/VerilogFormatter.h"
#include "format/orvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// Formats many source texts and checks what must hold for all of them, without a written output to
// compare with. The texts come from a fixed list, from two seeded module generators and from a
// random mix of openers, items and closers. Helper functions reduce a text to its non-blank bytes,
// words, literals or filled lines, and the tests compare these before and after formatting, then
// format the result again and expect no change. One generator also records the depth of every
// line, so that its test can check the indentation itself. Generators draw from seeded engines, so
// a failing seed can be run again.
struct Fixture {
    std::string name;
    std::string text;
};

// Hand-written texts for shapes the generators do not draw, among them non-ANSI headers, CR LF
// with Chinese comments, names such as `RegWrite` and `inputs_ok` that start like keywords, and a
// connection ended by a semicolon, `.en(en);`. A new text must not hold a placeholder word,
// because the test expects none in the output.
std::vector<Fixture> Fixtures() {
    return {
        {"ansi header with parameters",
         "module counter #(\n  parameter WIDTH = 8,\n    parameter [3:0] STEP = 1\n) (\n"
         "  input wire clk, input wire rst_n, // clock and reset\n"
         "    output reg [WIDTH-1:0] count,\n\toutput wire done\n);\n"
         "  localparam MAX = {WIDTH{1'b1}};\n  wire [WIDTH-1:0] next;\n   assign next = count + STEP;\n"
         "      assign done = count == MAX;\n"
         "always @(posedge clk or negedge rst_n) begin\nif (!rst_n) begin\ncount <= 0;\nend\n"
         "else if (done)\ncount <= 0;\nelse begin\nif (next > MAX) count <= MAX;\nelse\ncount <= next;\nend\nend\n"
         "endmodule : counter\n"},
        {"non-ansi header, case, begin-less always with an instance",
         "module fsm (clk, rst, x, y);\n input clk, rst;\n   input [1:0] x;\n output reg y;\n"
         "  reg [1:0] state;\n  parameter IDLE = 2'd0, RUN = 2'd1;\n"
         "always @(posedge clk)\n  case (state)\n  IDLE:\n  begin\n  if (x == 2'b01)\n  state <= RUN;\n  end\n"
         "  RUN: state <= IDLE;\n  2'b10:\n  y <= 1;\n  default: begin\n  y <= 0;\n  end\n  endcase\n"
         "always @(*) y = state[0];\n sync u_sync (.clk(clk), .d(x[0]), .q());\n"
         "assign dbg = state;\nendmodule\n"},
        {"generate with always blocks, fork and join",
         "module gen #(parameter N = 4) (input clk, input [N-1:0] d, output [N-1:0] q);\n"
         "genvar i;\n  generate\n    for (i = 0; i < N; i = i + 1) begin : g\n"
         "      always @(posedge clk) begin\n        q_r[i] <= d[i];\n      end\n"
         "      assign q[i] = q_r[i];\n    end\n  endgenerate\n"
         "initial begin\nfork\n#5 a = 1;\n#10 b = 2;\njoin\nforever #5 clk = ~clk;\nend\nendmodule\n"},
        {"functions, tasks and block comments",
         "/* file header\n   spans lines // with slashes\n*/\nmodule f (\n  input [7:0] a, /* inline */ output [7:0] b\n);\n"
         "function [7:0] inv;\n  input [7:0] v;\n  begin\n    inv = ~v; /* one line */\n  end\nendfunction\n"
         "task show;\n  input [7:0] v;\n  $display(\"%h\", v);\nendtask\n"
         "  /* a block\n     begin\n     comment */\n  assign b = inv(a);\nendmodule /* tail\n  comment */\n"},
        {"define continuations and ifdef",
         "`define DECLS \\\n  wire a; \\\n  wire b; \\\n  assign a = b;\n`ifdef SIM\n  `define W 8\n`else\n"
         "  `define W 16\n`endif\nmodule d (input x, output y);\n`ifdef SIM\n    wire [`W-1:0] t;\n`endif\n"
         "  assign y = x;\nendmodule\n"},
        {"testbench and a second module",
         "module tb;\n  reg clk;\n  reg [3:0] cnt;\n  initial begin\n  clk = 0;\n  repeat (10)\n  #5 clk = ~clk;\n"
         "  end\n  always @(posedge clk) cnt <= cnt + 1;\n  dut u_dut (\n  .clk(clk), .cnt(cnt)\n  );\nendmodule\n"
         "\nmodule dut (input clk, input [3:0] cnt);\nalways @(posedge clk)\nif (cnt == 4'hF)\n$finish;\n"
         "ENDMODULE\n"},
        {"CR-LF, tabs and Chinese comments",
         "module cn ( // 端口列表\r\n\tinput clk, // 时钟\r\n\toutput reg q\r\n);\r\n\treg [1:0] s; // 状态\r\n"
         "\talways @(posedge clk) begin\r\n\t\tif (s == 2'b00) // 空闲\r\n\t\t\tq <= 1'b1;\r\n\t\telse\r\n"
         "\t\t\tq <= 1'b0;\r\n\tend\r\n/* 多行\r\n   注释 */\r\nendmodule\r\n"},
        {"names that begin with keywords",
         "module kw (\n  input RegWrite, input reg_write, // write enables\n  input wire_en,\n  inputs_ok,\n"
         "  output logic_o\n);\n  reg reg_q;\n  wire wire_en_d;\n  localparam parameter_x = 1,\n  parameter_sel = 2;\n"
         "always @(posedge clk) begin\nreg_q = d;\nRegWrite = 1'b0;\nif (wire_en)\nlogic_o <= inputs_ok;\nend\n"
         "endmodule\n"},
        {"non-ansi header with keyword-like names",
         "module na (RegWrite, reg_q, inputs_ok);\n  input RegWrite;\n    output reg reg_q; // q\n input [7:0] inputs_ok;\n"
         "  wire [WIDTH-1:0][3:0] bus;\n  wire [1:0][7:0] b2;\nendmodule\n"},
        {"instances of every head shape",
         "module inst;\n  my_fifo u_fifo ( // main fifo\n  .clk(clk),\n  .din(data_in)); // data (in)\n"
         "  my_ram #(.W(8)) u_ram ( // ram\n  .a(a),\n  .en(en);\n  .d(d)\n  ); // u_ram (main)\n"
         "  my_pll u_pll\n  // clocking\n  (\n  .clk_in(clk), // in\n  .clk_out(clk2)\n  );\n"
         "  my_dsp\n  // dsp\n  # (.A(1),\n  .B(2)\n  ) u_dsp (\n  .x(x)\n  ); // dsp (x)\n"
         "  begin\n  sub u_sub (\n  .p(p)); end\n  tail u_tail (\n  .q(q)\n  /* spare\n     ports */\n  );\nendmodule\n"},
        {"parameter lists with continuations and ranges",
         "module pl #(\n  parameter WIDTH = 8, // width\n  parameter [3:0][1:0] TAB = 0,\n  DEPTH = 4\n) (\n"
         "  input [WIDTH-1:0][1:0] d,\n  output [3:0] q\n);\nlocalparam [1:0] IDLE = 2'd0,\n  RUN = 2'd1, // run\n"
         "  STOP = 2'd2;\nparameter integer N = 4;\nendmodule\n"},
        {"while, for and do heads",
         "module loops;\ninteger i;\ninitial begin\nfor (i = 0; i < 3; i = i + 1)\n$display(i);\nwhile (i > 0)\n"
         "i = i - 1;\ndo\ni = i + 1;\nwhile (i < 2);\nend\nendmodule\n"},
    };
}

// A seeded testbench-style module: «module tb;», one-line always and initial blocks with delays,
// generate branches with local declarations, `ifdef around items, ragged indentation and blank lines.
std::string TestbenchModule(std::uint32_t seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, with n above zero. The cast keeps the remainder unsigned, so no negative
    // index can come out.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    // The count is repeated in `pick(6)` below, so a pad added here is not drawn until that number
    // is raised as well.
    const char* const pads[] = {"", "  ", "    ", "\t", "      ", " "};
    auto pad = [&] { return std::string(pads[pick(6)]); };
    std::string out = pick(2) ? "`timescale 1ns / 1ps\n" : "";
    // Two seeds in three should use the bare name `tb`, which the formatter's rows treat as a case
    // of its own; the others get a name such as `tb_7`.
    out += pick(3) ? "module tb;\n" : "module tb_" + std::to_string(seed) + ";\n";
    // The indent is drawn anew for each line and has no relation to nesting, so an `end` may well
    // stand deeper than its body.
    auto line = [&](const std::string& s) { out += pad() + s + "\n"; };
    // Between 6 and 15 items. The item's index goes into most of the names below, so `clk3` and
    // `data3` come from one item and differ from those of the next.
    const int items = 6 + pick(10);
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        switch (pick(11)) {
        case 0:
            line("reg clk" + n + ";");
            line("reg [7:0] data" + n + " = 8'h00;");
            if (pick(2)) line("wire done" + n + ";");
            break;
        case 1:
            // Builds lines such as `always  #31 clk4 <= !clk4;`. The optional blank gives two
            // blanks before the delay, and the right-hand name is completed by the `n` behind the
            // chosen operator.
            line("always " + std::string(pick(2) ? " " : "") + "#" + std::to_string(1 + pick(40)) + " clk" + n +
                 (pick(2) ? " <= !clk" : " = ~clk") + n + ";");
            break;
        case 2:
            line("always @(posedge clk) cnt" + n + " <= cnt" + n + " + 1;");
            break;
        case 3:
            line(pick(2) ? "initial #" + std::to_string(100 * (1 + pick(9))) + " $finish;" : "initial clk" + n + " = 0;");
            break;
        case 4:
            line("initial begin");
            line("rst = 1'b1;");
            line("#20 rst = 1'b0;");
            line("repeat (" + std::to_string(1 + pick(8)) + ") @(posedge clk);");
            if (pick(2)) line("forever #5 clk = ~clk;");
            line("$display(\"done %d\", cnt);");
            line("end");
            break;
        case 5:
            // A branch with a local reg, a one-line always and an assign puts three indentation
            // rules next to each other: the first two follow the nesting, while the assign goes to
            // the column of its module. The block ends with a plain `end` or goes on with an else
            // branch of the same shape.
            line("generate");
            line("if (MODE == " + n + ") begin : a" + n);
            line("reg r;");
            line("always @(posedge c) r <= x;");
            line("assign y" + n + " = r;");
            if (pick(2)) {
                line("end");
            } else {
                line("end else begin : b" + n);
                line("reg r;");
                line("always @(posedge c) r <= x;");
                // An empty line behind a one-line always is what the formatter's own grouping
                // adds, so this gives the written and the added form to the same run.
                if (pick(2)) out += "\n";
                line("assign y" + n + " = r;");
                line("end");
            }
            line("endgenerate");
            break;
        case 6:
            line("`ifdef SIM");
            line(pick(2) ? "initial $display(\"sim\");" : "always #7 sclk = ~sclk;");
            // The else part is optional, so the directive pair occurs both with one branch and
            // with two. It stands between items, and no block is left open across it.
            if (pick(2)) {
                line("`else");
                line("wire sclk;");
            }
            line("`endif");
            break;
        case 7:
            if (pick(2)) {
                line("dut u_dut" + n + " (.clk(clk), .rst(rst), .done(done));");
            } else {
                line("dut u_dut" + n + " (");
                line(".clk(clk),");
                // The last connection has a comment behind it and its close on the next line.
                // Joining the two would put the `);` inside the comment.
                line(".rst(rst) // reset");
                line(");");
            }
            break;
        case 8:
            line("localparam P" + n + " = " + std::to_string(pick(16)) + ";");
            line("assign x" + n + " = y" + n + ";");
            break;
        case 9:
            line("initial forever #" + std::to_string(1 + pick(9)) + " clk = ~clk;");
            break;
        default:
            line("integer i" + n + ";");
            line("initial for (i" + n + " = 0; i" + n + " < 4; i" + n + " = i" + n + " + 1) #1 data = i" + n + ";");
            break;
        }
        // About one item in three is followed by an empty line, so grouping meets gaps that are
        // there already as well as gaps it has to make.
        if (pick(3) == 0) out += "\n";
    }
    out += "endmodule\n";
    return out;
}

// A line of a generated module: its text without indent and the depth the formatter must give it;
// -1 for a line whose blanks belong to a literal (a macro's or a string's continuation), which must come
// out as written. Ragged lines get a random indent in the input.
struct GenLine {
    // A line that takes no random indent may carry blanks of its own here, as `    q` does. Those
    // are input too: the test looks for the line at its depth and not at these blanks.
    std::string text;
    // Counted in steps of four columns, so 2 means column 8. For a comment line the test may
    // replace the value with the depth of the code line under it.
    int depth;
    // When false, the text goes into the input just as it stands, which is needed where the
    // written column is part of the case.
    bool ragged = true;
};

// Modules in the styles people write: a begin alone under its head, end-else chains, case items,
// generate blocks closed by «end endgenerate», comments with brackets after control heads, strings
// holding "//", continued strings and macros, escaped names and labelled ends; some hold words that
// look like the formatter's placeholders, in code, comments, strings and macros. Also the layouts kept
// as written: `line in column 0, a statement behind a comment's last line, the first port beside the
// "(", a port split over two lines, a comment behind the last connection and its ");", and a nested
// module. Each line knows its block depth; a generate block's items follow its nesting, and assign lines
// stand at their module's column.
class BlockStyleModule {
public:
    // The placeholder-like words draw on a stream of their own, so the rest of a seed's module stays.
    explicit BlockStyleModule(std::uint32_t seed) : rng_(seed), odd_(seed * 31u + 7u), lookalikes_(seed % 3 == 0) {}

    // Writes an optional macro, the head with its ports, 3 to 8 items and a labelled endmodule.
    // Lines and the name counter build up in the object, so an object serves one call; a second
    // call would append another module to the first.
    std::vector<GenLine> Build() {
        // «module blk_NNN (» is 16 wide: a first port beside its "(" puts the others at depth 4.
        const std::string name = "blk_" + std::to_string(100 + pick(900));
        if (pick(2)) define_macro();
        const bool beside = pick(3) == 0;
        // Both head forms share the port lines below, which is why they take their depth from this
        // value: 4 × 4 = 16 columns beside the bracket, or 4 columns under the head.
        const int port_depth = beside ? 4 : 1;
        if (beside) {
            add("module " + name + " (input clk, // clock (main)", 0, false);
        } else {
            add("module " + name + " (", 0, false);
            add("input clk, // clock (main)", 1);
        }
        add("input [7:0] a, // ok :)", port_depth);
        // The blank before the comma ends the escaped name; without it the comma would belong to
        // the name. The comment opens a bracket that is never closed, and bracket counting must
        // not see it.
        add("input \\rst#n , // (active low", port_depth);
        if (pick(2)) {
            add("output reg [7:0] q", port_depth);
        } else {  // split over two lines, the second written one step in
            add("output reg [7:0]", port_depth, false);
            // Written 4 columns in, under a first half at column 0. With port depth 1 the first
            // half comes out at 4 and this one at 8, so the distance between the two is kept.
            add("    q", port_depth + 1, false);
        }
        add(");", 0);
        const int items = 3 + pick(6);
        for (int i = 0; i < items; ++i) {
            // Nine draws for eight labels: 6 has no case of its own and falls to the default, so
            // always blocks turn up more often than the other items.
            switch (pick(9)) {
            case 0:
                add("wire [7:0] w" + id() + ";", 0);
                add("assign w" + id() + " = a;", 0);
                break;
            case 1:
                add("localparam S" + id() + " = \"x // y (\";", 0);
                add("wire \\w(" + id() + ") ;", 0);
                break;
            case 2:
                // Kept at column 0, the column its always block is expected in, and left out of
                // the test's random placing of comments.
                add("// section (" + id(), 0, false);
                always_block(0);
                break;
            case 3:
                generate_block();
                break;
            case 4:
                add("initial begin", 0);
                // The line ends in a backslash inside an open string, so the blanks at the start
                // of the next line belong to the string. That is why the line after it has depth
                // -1 and must come out unchanged.
                add("$display(\"one (\\n\\", 1);
                add("      two // x\");", -1, false);
                add("end", 0);
                break;
            case 5:
                define_macro();
                break;
            case 7:
                add("sub u" + id() + " (", 0);
                add(".a(a),", 1);
                // The close of the instance stays on the line of its last connection. The whole
                // line therefore has the depth of a connection, 1, and no separate `);` line is
                // expected.
                add(".b(q)); // last (" + id(), 1);
                break;
            case 8:
                nested_module();
                break;
            default:
                always_block(0);
                break;
            }
            // In modules without placeholder-like words `odd` returns before it draws, so nothing
            // is taken from the second stream.
            if (odd(3)) module_item_lookalike();
            if (pick(6) == 0) opener_generate();
        }
        add("endmodule : " + name, 0);
        return lines_;
    }

private:
    // Draws from the stream that shapes the module. Every added or removed call shifts the draws
    // behind it, so it changes what the existing seeds produce.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    // True one time in n in a module with placeholder-like words.
    bool odd(int n) { return lookalikes_ && odd_() % static_cast<std::uint32_t>(n) == 0; }

    // A word shaped like a placeholder: the formatter's first head or a later one, with an index that a
    // real piece of the module may have, sometimes cut short or inside a longer name.
    std::string lookalike() {
        // The first head is listed twice and so comes up in two draws of five. `x__BLKCMT_` puts
        // the same letters behind another name character, where they are only the tail of a longer
        // name.
        static const char* const heads[] = {"__BLKCMT_", "__BLKCMT_", "__BLKCMU_", "__BLKCMV_", "x__BLKCMT_"};
        std::string w = heads[odd_() % 5] + std::to_string(odd_() % 4);
        // In one draw of four the closing underscores are missing, which leaves a word that only
        // begins like a placeholder, such as `__BLKCMT_2`.
        if (odd_() % 4) w += "__";
        return w;
    }

    // Puts such words where a module item can stand: as a declared name, in an assign, in comments
    // and in a string. Both comment forms stand at column 0 without a random indent, so the column
    // of the next line does not affect them.
    void module_item_lookalike() {
        switch (odd_() % 5) {
        case 0: add("wire [7:0] " + lookalike() + ";", 0); break;
        case 1: add("assign " + lookalike() + " = a; // " + lookalike(), 0); break;
        case 2: add("/* " + lookalike() + " */", 0, false); break;
        case 3: add("// see " + lookalike(), 0, false); break;
        default: add("localparam " + lookalike() + " = \"" + lookalike() + "\";", 0); break;
        }
    }

    void statement_lookalike(int d) {
        switch (odd_() % 4) {
        case 0: add("q <= " + lookalike() + "; // " + lookalike(), d); break;
        case 1: add("$display(\"" + lookalike() + " (\");", d); break;
        // The blank in front of `<=` ends the escaped name, so the word has to keep both its
        // backslash and that blank.
        case 2: add("\\" + lookalike() + " <= a; /* " + lookalike() + " */", d); break;
        default: add(odd_() % 2 ? "// " + lookalike() : "/* " + lookalike() + " */", d); break;
        }
    }

    // Reads the counter without raising it. Names made between two increments share a number,
    // which lets a declaration and the assign behind it name the same wire.
    std::string id() { return std::to_string(uid_); }

    // A module inside the module, its head written one step in: its items stand in that column.
    void nested_module() {
        ++uid_;
        // The text brings 4 blanks of its own and the expected depth is 1, so this head has to
        // stay where it is written. The assign in it is expected at column 4 and not at 0, since
        // it follows its own module and not the outer one.
        add("    module inner" + id() + " (input i, output o);", 1, false);
        add("assign o = i;", 1);
        always_block(1);
        add("endmodule", 1);
    }
    void add(std::string text, int depth, bool ragged = true) { lines_.push_back({std::move(text), depth, ragged}); }

    // Gives a condition with its brackets closed, so a control head is complete on its line. The
    // counter is raised in every case, also where the number is not used in the text.
    std::string cond() {
        ++uid_;
        switch (pick(3)) {
        case 0: return "(a[" + std::to_string(pick(8)) + "])";
        case 1: return "(q == 8'd" + id() + ")";
        default: return "((a & 8'h" + std::to_string(10 + pick(80)) + ") != 0)";
        }
    }

    // Adds exactly one line with one statement. Begin-less branches depend on that, since a second
    // statement would no longer belong to their head and its depth would be wrong.
    void simple(int d) {
        ++uid_;
        switch (pick(5)) {
        case 0: add("$display(\"x // y ( " + id() + "\", q);", d); break;
        case 1: add("\\r#" + id() + " <= a;", d); break;
        case 2: add("q <= a + 8'd" + id() + "; // (sum", d); break;
        default: add("q <= 8'd" + id() + ";", d); break;
        }
    }

    // One or two statements at depth `d`, each maybe with comment or directive lines in front.
    // `nest` counts the enclosing begin blocks and is passed on so that `statement` can stop the
    // recursion.
    void body(int d, int nest) {
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) {
            if (pick(12) == 0) add("`line 7 \"blk.v\" 0", -1, false);  // read only at a line's start
            if (pick(5) == 0) add(pick(2) ? "// note (" + id() : "/* ( " + id() + " */", d);
            if (odd(4)) statement_lookalike(d);
            statement(d, nest);
        }
    }

    // A branch under the head text: begin on the head line, begin alone under it, one statement on the
    // next line (maybe behind a comment) or on the head line itself. Gives true when it ends with an
    // "end" line that an else may join.
    bool branch(const std::string& head, int d, int nest) {
        // The first two forms put their `end` last in `lines_` and return true; `if_chain` and
        // `head_shape` rely on that when they take the line back. The other two end with a
        // statement, and no `end` is there to join.
        switch (pick(4)) {
        case 0:
            add(head + " begin", d);
            body(d + 1, nest + 1);
            add("end", d);
            return true;
        case 1:
            add(head, d);
            add("begin", d);
            body(d + 1, nest + 1);
            add("end", d);
            return true;
        case 2:
            add(head, d);
            // The comment is given the head's depth, but the statement under it is one step
            // deeper. The test then decides: with equal written columns the comment moves to `d +
            // 1`, otherwise it stays at `d`.
            if (pick(2)) add("// then (" + id(), d);
            simple(d + 1);
            return false;
        default:
            add(head + " q <= 8'd" + std::to_string(pick(9)) + ";", d);
            return false;
        }
    }

    void if_chain(int d, int nest) {
        bool ends_with_end = branch("if " + cond(), d, nest);
        const int more = pick(3);
        // With `more` at 2 the rounds give two `else if` heads and then a plain `else`, which is
        // dropped half of the time. With 0 the single round is that last `else`.
        for (int i = 0; i <= more; ++i) {
            const bool last = i == more;
            if (last && pick(2)) break;
            std::string head = last ? "else" : "else if " + cond();
            if (ends_with_end && pick(2)) {
                // Removes the `end` line just added and writes it in front of the next head, as in
                // `end else if (a[3])`. The depth is the same for both, so the joined line needs
                // no correction.
                lines_.pop_back();
                head = "end " + head;
            }
            ends_with_end = branch(head, d, nest);
        }
    }

    // `case` and `endcase` stand at `d` and labels at `d + 1`. A lone `RUN:` moves what follows to
    // `d + 2`, so a `begin` under it has its body at `d + 3`. `default: begin` opens its block on
    // the label line, and its body is at `d + 2` with the `end` back at `d + 1`.
    void case_statement(int d, int nest) {
        add("case (a[1:0])", d);
        add("2'd0: q <= 8'd1;", d + 1);
        add("IDLE: q <= 8'd2; // (idle", d + 1);
        if (pick(2)) {
            add("RUN:", d + 1);
            if (pick(2)) {
                simple(d + 2);
            } else {
                add("begin", d + 2);
                body(d + 3, nest + 1);
                add("end", d + 2);
            }
        }
        add("default: begin", d + 1);
        body(d + 2, nest + 1);
        add("end", d + 1);
        add("endcase", d);
    }

    // From nesting level 2 on only simple statements are written, which ends the recursion. Below
    // that one statement in seven is a rarer head shape; the remaining draws favour simple
    // statements and if chains over case and for.
    void statement(int d, int nest) {
        if (nest < 2 && pick(7) == 0) {
            head_shape(d, nest);
            return;
        }
        const int k = nest >= 2 ? 0 : pick(6);
        if (k <= 1) simple(d);
        else if (k <= 3) if_chain(d, nest);
        else if (k == 4) case_statement(d, nest);
        else branch("for (i = 0; i < 4; i = i + 1)", d, nest);
    }

    void always_block(int d) {
        ++uid_;
        switch (pick(4)) {
        case 3:
            // A comment over lines whose last line holds the statement: all of it stands as written.
            add("always @(posedge clk)", d);
            // Three lines with depth -1, since the statement starts behind the end of the comment:
            // moving it would mean changing blanks inside the comment. The lines bring their own
            // blanks and have to come out with the same ones.
            add("   /* was: q <= a; (" + id(), -1, false);
            add("      */ q <= a +", -1, false);
            add("             8'd" + id() + ";", -1, false);
            break;
        case 0:
            add("always @(posedge clk) begin", d);
            body(d + 1, 0);
            add("end", d);
            break;
        case 1:
            add("always @(posedge clk)", d);
            add("begin", d);
            body(d + 1, 0);
            add("end", d);
            break;
        default:
            add("always @(posedge clk)", d);
            // Without a begin the always covers one statement, so an if chain or a whole case goes
            // here and not a body, which may hold two.
            if (pick(2)) if_chain(d + 1, 0);
            else case_statement(d + 1, 0);
            break;
        }
    }

    // Three ways to open and close a generate. With `generate` alone on its line the branch is at
    // depth 1 and its items at 2; with `generate if` on one line the branch is at 0 and its items
    // at 1. `end endgenerate` takes the depth of the `end` it starts with: 1 in the first form, 0
    // in the second.
    void generate_block() {
        ++uid_;
        const std::string n = id();
        switch (pick(3)) {
        case 0:
            add("generate", 0);
            add("if (P" + n + ") begin : g" + n, 1);
            add("reg [3:0] r" + n + ";", 2);
            // Depth 0 in the middle of items at depth 2: an assign goes to the column of its
            // module and does not follow the generate nesting.
            add("assign w" + n + " = r" + n + ";", 0);
            add("always @(posedge clk) r" + n + " <= a[3:0];", 2);
            add("end else begin : h" + n, 1);
            add("assign w" + n + " = 0;", 0);
            add("end endgenerate", 1);
            break;
        case 1:
            add("generate if (P" + n + ")", 0);
            add("begin : g" + n, 0);  // in line with the if it belongs to
            add("reg [7:0] r" + n + ";", 1);
            always_block(1);
            add("end endgenerate", 0);
            break;
        default:
            add("generate", 0);
            add("for (i = 0; i < 2; i = i + 1) begin : g" + n, 1);
            always_block(2);
            add("end", 1);
            add("endgenerate", 0);
            break;
        }
    }

    // Case items under lone labels of every shape, macro conditions and labelled statements.
    void head_shape(int d, int nest) {
        ++uid_;
        switch (pick(3)) {
        case 0: {
            const bool inside = pick(2);
            add(inside ? "case (a[2:0]) inside" : "casez (a[2:0])", d);
            // Each entry has something that could hide its colon: question marks in a literal, a
            // comma list, a macro, a sign, a blank inside a number, a comment behind it, or a
            // conditional with a colon of its own. All of them must give the same step as `IDLE:`.
            // The draw below is `pick(7)`, the number of entries here.
            static const char* const labels[] = {"3'b1??:", "2'd1, 2'd2:", "IDLE:", "`OP_X:",
                                                 "-1:", "3'b 011:  // (odd", "a[0] ? 3'd4 : 3'd5:"};
            const int n = 1 + pick(3);
            for (int i = 0; i < n; ++i) {
                // The range label is drawn for the `inside` form alone; `casez` takes its labels
                // from the list.
                add(inside && pick(3) == 0 ? "[0:1], 3:" : labels[pick(7)], d + 1);
                if (pick(3)) {
                    simple(d + 2);
                } else {
                    add("begin", d + 2);
                    body(d + 3, nest + 1);
                    add("end", d + 2);
                }
            }
            add("endcase", d);
            break;
        }
        case 1: {
            // Conditions without brackets around them: a bare macro, and calls whose brackets
            // belong to the macro. The end of the condition must be found without a leading `(`.
            static const char* const macros[] = {"`ON", "`IS(a, 8'd3)", "`HAS(q[0])"};
            bool ends_with_end = branch(std::string("if ") + macros[pick(3)], d, nest);
            const int more = pick(3);
            for (int i = 0; i < more; ++i) {
                // Unlike in `if_chain`, the last round here is an `else` that is not dropped; a
                // chain without an else comes from `more` being 0.
                std::string head = i + 1 == more ? "else" : std::string("else if ") + macros[pick(3)];
                if (ends_with_end && pick(2)) {
                    lines_.pop_back();
                    head = "end " + head;
                }
                ends_with_end = branch(head, d, nest);
            }
            break;
        }
        default:
            switch (pick(3)) {
            case 0:
                // The `else` sits inside one complete statement, so it belongs to no if above and
                // the next line takes no step.
                add("chk" + id() + ": assert (a[0]) else $display(\"bad (\");", d);
                break;
            case 1:
                add("blk" + id() + ": begin", d);
                body(d + 1, nest + 1);
                add("end : blk" + id(), d);
                break;
            default:
                // A lone label in front of a statement gives a step just as a case label does, so
                // the statement goes to `d + 1`.
                add("step" + id() + ":", d);
                simple(d + 1);
                break;
            }
            break;
        }
    }

    // Generate branches whose first item follows its opener directly: no blank line goes between.
    void opener_generate() {
        // Three openers in a row, each directly followed by an assign, an instance or an always,
        // which are items that grouping likes to set apart. The middle branch has no begin, so its
        // instance is the single item it covers, at depth 2.
        ++uid_;
        const std::string n = id();
        add("generate", 0);
        add("if (P" + n + ") begin : g" + n, 1);
        add("assign w" + n + " = a;", 0);
        add("end else if (Q" + n + ")", 1);
        add("sub u" + n + " (.a(a));", 2);
        add("else begin", 1);
        add("always @(posedge clk) q <= a;", 2);
        add("end", 1);
        add("endgenerate", 0);
    }

    // The first line is expected at column 0, the rest word for word. The last line has no
    // backslash and so ends the macro. `begin`, `end`, the `//` and the open bracket in the string
    // must have no effect on the module around it.
    void define_macro() {
        ++uid_;
        add("`define M" + id() + "(x) \\", 0, false);
        add("  begin \\", -1, false);
        add("    if (!(x)) $display(\"bad // (\"); \\", -1, false);
        if (odd(2)) add("    " + lookalike() + " = (x); \\", -1, false);
        add("  end while (0)", -1, false);
    }

    std::mt19937 rng_;
    std::mt19937 odd_;
    bool lookalikes_;
    // The expected result as well as the input: the test pairs each entry with one filled line of
    // the output, so an entry must not hold a line that the formatter splits or joins.
    std::vector<GenLine> lines_;
    int uid_ = 0;
};

// Tests plain ASCII ranges, so the result does not depend on a locale and bytes of UTF-8 text are
// simply no token bytes. Such bytes are still compared through `NonBlank`.
bool IsTokenByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Parts {
    std::string code, comments;  // each line up to its first "//", and from there on
};

// Cuts at the first `//` of a line, even inside a string or block comment, and does so in the same
// way for both texts. Comparing code and comments apart lets a piece of code change sides with a
// comment, while the order within each stream is still checked.
Parts SplitParts(const std::string& text) {
    Parts p;
    std::size_t start = 0;
    // A text that ends in LF gives one more round with an empty line. `substr` at the very end is
    // valid, and `start` then passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        const std::string line = text.substr(start, lf - start);
        const std::size_t c = line.find("//");
        p.code += line.substr(0, c) + "\n";
        if (c != std::string::npos) p.comments += line.substr(c) + "\n";
        start = lf + 1;
    }
    return p;
}

// Drops line breaks too, so splitting or joining lines leaves the result unchanged while a lost or
// added character shows.
std::string NonBlank(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!IsBlank(c)) out += c;
    return out;
}

// A connection's ";" becomes its "," separator: «.en(en);» before another connection or the close.
std::string ConnectionSemicolonsAsCommas(std::string s) {
    // Expects a text without blanks, since it looks at the character directly behind `);`. In
    // `.en(en);.d(d));` the first semicolon is followed by a dot and becomes a comma; the last one
    // ends the instance and stays.
    for (std::size_t p = s.find(");"); p != std::string::npos; p = s.find(");", p + 1))
        if (p + 2 < s.size() && (s[p + 2] == '.' || s[p + 2] == ')')) s[p + 1] = ',';
    return s;
}

// Catches what `NonBlank` cannot see: `wire a` and `wirea` have the same non-blank characters but
// two tokens against one. Operators and brackets only separate here and are left to the other
// comparison.
std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (IsTokenByte(c)) {
            cur += c;
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

TEST(FormatterProperties, OverFixtures) {
    // Copied into a local list so that 60 generated modules can be checked by the same loop as the
    // fixed texts.
    std::vector<Fixture> fixtures = Fixtures();
    for (std::uint32_t seed = 1; seed <= 60; ++seed)
        fixtures.push_back({"generated testbench " + std::to_string(seed), TestbenchModule(seed)});
    for (const auto& fx : fixtures) {
        SCOPED_TRACE(fx.name);
        const std::string once = orvane::VerilogFormatter().Format(fx.text);
        const Parts before = SplitParts(fx.text);
        const Parts after = SplitParts(once);
        // The comma rule is applied to the input side alone, as this is a change the formatter may
        // make; the output has to match the result exactly.
        EXPECT_EQ(ConnectionSemicolonsAsCommas(NonBlank(before.code)), NonBlank(after.code)) << once;
        EXPECT_EQ(NonBlank(before.comments), NonBlank(after.comments)) << once;
        EXPECT_EQ(Tokens(before.code), Tokens(after.code)) << once;
        EXPECT_EQ(Tokens(before.comments), Tokens(after.comments)) << once;
        EXPECT_EQ(orvane::VerilogFormatter().Format(once), once);
        // Has to stop the test, because `back()` on an empty string is undefined.
        ASSERT_FALSE(once.empty());
        EXPECT_EQ(once.back(), '\n');
        EXPECT_EQ(once.find('\r'), std::string::npos);
        // Valid because none of these sources contains the word itself, so any hit would be a
        // block comment that was not put back.
        EXPECT_EQ(once.find("__BLKCMT_"), std::string::npos);
    }
}

// Literals in text order: strings, escaped names with the blank that ends them, and macro definitions
// with all their lines.
std::vector<std::string> Literals(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        // Comments are skipped first, so a quote or backslash in them starts no literal. In turn a
        // string is passed in one go below, so a `//` inside it starts no comment.
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t e = s.find("*/", i + 2);
            if (e == std::string::npos) break;
            i = e + 2;
        } else if (s[i] == '"' || s[i] == '\\' || s.compare(i, 7, "`define") == 0) {
            std::size_t j = i + 1;
            // A backslash takes the next character with it, so `\"` does not end the string, and a
            // continued string runs on over its line break. The step of two can pass the end of
            // the text; the `min` below brings it back.
            if (s[i] == '"') {
                while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
                ++j;
            } else if (s[i] == '\\') {
                while (j < s.size() && !IsBlank(s[j])) ++j;
                ++j;
            } else {
                while (j < s.size() && (s[j] != '\n' || s[j - 1] == '\\')) ++j;
            }
            j = std::min(j, s.size());
            out.push_back(s.substr(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// The same text with every "BLKCMT" spelled "QZKWPX": words of the same shape that no placeholder uses.
std::string Neutral(std::string s) {
    // Both spellings have six letters, so aligned columns keep their widths and the two layouts
    // can be compared directly. The related heads `BLKCMU` and `BLKCMV` are left as they are.
    for (std::size_t p = s.find("BLKCMT"); p != std::string::npos; p = s.find("BLKCMT", p + 6))
        s.replace(p, 6, "QZKWPX");
    return s;
}

// Words of the source that look like the formatter's placeholders, beside real block comments,
// continued strings and macro definitions whose indexes they name: in code, in line and block
// comments, in strings, in escaped names and in macros. Each is kept as written, and the text is laid
// out as it is with a word of the same shape that no placeholder uses.
TEST(FormatterProperties, PlaceholderLikeWordsAreKept) {
    const std::vector<Fixture> cases = {
        {"line comment naming the comment before it",
         "module m;\n/* one */\n  // see __BLKCMT_0__\n  wire a;\nendmodule\n"},
        {"line comment naming a comment after it",
         "module m;\n// see __BLKCMT_1__ and __BLKCMT_0__\n/* one */\n/* two\n   lines */\nwire a;\nendmodule\n"},
        {"identifiers in code",
         "module m;\nwire __BLKCMT_0__; /* c */\n  wire __BLKCMT_1__;\nassign __BLKCMT_1__ = __BLKCMT_0__ ;\n"
         "always @(posedge clk) begin\n/* x\n y */\nq <= __BLKCMT_1__;\nend\nendmodule\n"},
        {"a name alone on its line is code, not a comment",
         "module m;\n/* c */\nalways @(*)\nif (a)\ny = b |\n__BLKCMT_0__\n;\nelse\ny = 0;\nendmodule\n"},
        {"block comments holding placeholder words",
         "module m;\n/* __BLKCMT_1__ */\n  /* see __BLKCMT_0__\n   and __BLKCMT_2__ */\nwire a;\nendmodule\n"},
        {"strings and escaped names",
         "module m;\n/* c */\ninitial begin\n$display(\"__BLKCMT_0__\");\n  $display(\"a __BLKCMT_1__ \\\n"
         "  b __BLKCMT_0__\");\n\\__BLKCMT_0__  = 1;\nend\nendmodule\n"},
        {"macro definitions and calls",
         "`define __BLKCMT_0__ 8\n`define M(x) \\\n  (x + __BLKCMT_1__)\nmodule m;\n/* c */\n"
         "wire [`__BLKCMT_0__-1:0] a = `M(__BLKCMT_0__);\nendmodule\n"},
        {"the heads that come after the first one in the source too",
         "module m;\n/* c */ /* d */\n// __BLKCMT_0__ __BLKCMU_0__ __BLKCMV_1__ __BLKCMW_\nwire a;\nendmodule\n"},
        {"cut and padded lookalikes",
         "module m;\n/* c */\nwire __BLKCMT/* d */_0__;\nwire x/* e */_BLKCMT_0__;\n"
         "// __BLKCMT_ __BLKCMT_x__ __BLKCMT_00__ ___BLKCMT_1___ __BLKCMT_0\nendmodule\n"},
        {"an instance whose last connection names a comment",
         "module m;\n/* c */\nsub u (\n.a(a),\n  .b(b) // __BLKCMT_0__\n\n\n  );\nendmodule\n"},
        {"ports and declarations",
         "module m (\n  input wire __BLKCMT_0__, // __BLKCMT_1__\n  output [7:0] q /* c */\n);\n"
         "reg [3:0] __BLKCMT_1__;\nlocalparam __BLKCMT_2__ = 1;\nendmodule\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = orvane::VerilogFormatter().Format(c.text);
        // Code and comments are compared in one stream here, so nothing may pass a comment in
        // these cases.
        EXPECT_EQ(NonBlank(c.text), NonBlank(once)) << once;
        EXPECT_EQ(Tokens(c.text), Tokens(once)) << once;
        EXPECT_EQ(Literals(c.text), Literals(once)) << once;
        EXPECT_EQ(orvane::VerilogFormatter().Format(once), once);
        // Swapping the word before or after formatting must give the same text. A difference would
        // mean that the layout depends on the word looking like a placeholder.
        EXPECT_EQ(Neutral(once), orvane::VerilogFormatter().Format(Neutral(c.text)));
    }
}

// Leaves out lines of blanks alone and keeps the others with their indent, so entry `i` can be set
// against generated line `i` whatever empty lines were added.
std::vector<std::string> FilledLines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lf = s.find('\n', start);
        if (lf == std::string::npos) lf = s.size();
        const std::string line = s.substr(start, lf - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos) out.push_back(line);
        start = lf + 1;
    }
    return out;
}

// Per non-blank line of a text, the blank lines right behind it.
std::vector<int> BlanksBehind(const std::string& s) {
    // Entry `i` belongs to filled line `i` of the same text. Empty lines ahead of the first filled
    // line are not counted, as there is no entry to add them to.
    std::vector<int> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lf = s.find('\n', start);
        if (lf == std::string::npos) lf = s.size();
        if (s.substr(start, lf - start).find_first_not_of(" \t\r") != std::string::npos) out.push_back(0);
        else if (!out.empty()) ++out.back();
        start = lf + 1;
    }
    return out;
}

// A line that opens a block, a list or a branch, and one that closes them.
bool OpensBlockOrList(const std::string& line) {
    static const std::regex opener(
        R"((\bbegin(\s*:\s*\w+)?|\bfork|\bgenerate|\belse|[(,{]|^\s*(end\s+)?(else\s+)?(if|for|case[zx]?)\b.*\)(\s+inside)?)\s*$)");
    // Cut at `//` first, so `begin : g3 // (note` still ends in its opener. Control heads such as
    // `end else if (Q3)` count as openers when their closing bracket ends the line; with a
    // statement behind the bracket they do not.
    return std::regex_search(line.substr(0, line.find("//")), opener);
}
bool IsCloser(const std::string& line) {
    // No word boundary follows the alternatives, so `endmodule` and labelled ends count as closers
    // too.
    static const std::regex closer(R"(^\s*(end|endcase|endgenerate|join|\)))");
    return std::regex_search(line, closer);
}

TEST(FormatterProperties, BlockStylesKeepLiteralsAndIndentByDepth) {
    const char* const pads[] = {"", "  ", "    ", "\t", "      ", " ", "\t  "};
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed * 7919u);
        std::vector<GenLine> gen = BlockStyleModule(seed).Build();
        std::vector<const char*> pad(gen.size(), "");
        // Lines that are not ragged keep the empty pad from above and add nothing to their text,
        // which keeps verbatim lines exact.
        for (std::size_t i = 0; i < gen.size(); ++i)
            if (gen[i].ragged) pad[i] = pads[rng() % 7];
        // A comment line written at the depth of the code line under it moves with that line; one
        // written elsewhere stands at the depth of the code around it.
        auto width = [](const char* p) { return std::string_view(p) == "\t" ? 4 : std::string_view(p) == "\t  " ? 6 : static_cast<int>(std::strlen(p)); };
        auto is_comment = [&](std::size_t i) {
            return gen[i].text.rfind("//", 0) == 0 || gen[i].text.rfind("/*", 0) == 0;
        };
        // Settles where each comment line is expected, comparing widths with a tab counted as 4
        // columns. Say a comment has depth 2 and the code under it depth 3: given the same pad it
        // is expected at column 12, given one of another width at column 8. For a run of comments
        // each is measured against the code line below them all.
        for (std::size_t i = 0; i < gen.size(); ++i) {
            if (!is_comment(i) || !gen[i].ragged) continue;
            std::size_t n = i + 1;
            while (n < gen.size() && is_comment(n)) ++n;
            // If the line below stands as written or is missing, the comment keeps its own depth
            // and its random pad.
            if (n == gen.size() || !gen[n].ragged || gen[n].depth < 0) continue;
            if (rng() % 2) {
                pad[i] = pad[n];
                gen[i].depth = gen[n].depth;
            } else {
                while (width(pad[i]) == width(pad[n])) pad[i] = pads[rng() % 7];
            }
        }
        std::string in;
        for (std::size_t i = 0; i < gen.size(); ++i) {
            in += pad[i];
            in += gen[i].text + "\n";
            // An empty line in front of a continuation would cut the macro or string it belongs
            // to, so none is put there.
            const bool continued = i + 1 < gen.size() && gen[i + 1].depth < 0;
            if (!continued && rng() % 9 == 0) in += "\n";
        }
        const std::string once = orvane::VerilogFormatter().Format(in);
        EXPECT_EQ(NonBlank(in), NonBlank(once)) << in << "----\n" << once;
        EXPECT_EQ(Tokens(in), Tokens(once)) << once;
        EXPECT_EQ(Literals(in), Literals(once)) << once;
        EXPECT_EQ(orvane::VerilogFormatter().Format(once), once) << once;
        const std::vector<std::string> out = FilledLines(once);
        // Has to stop the test, since the loop below indexes `out` by generated line. It also
        // states that no generated line is split, joined or dropped.
        ASSERT_EQ(out.size(), gen.size()) << once;
        for (std::size_t i = 0; i < gen.size(); ++i) {
            if (gen[i].depth < 0) {
                EXPECT_EQ(out[i], gen[i].text);
                continue;
            }
            // Counts blanks alone and stops at a tab, so a tab left in the indent gives a wrong
            // column and fails.
            const std::size_t indent = out[i].find_first_not_of(' ');
            EXPECT_EQ(indent, static_cast<std::size_t>(4 * gen[i].depth)) << "line " << i << ": " << out[i] << "\n" << once;
        }
        // A blank line that grouping adds never stands right behind an opener or right before a closer.
        const std::vector<int> before = BlanksBehind(in), after = BlanksBehind(once);
        ASSERT_EQ(before.size(), out.size());
        ASSERT_EQ(after.size(), out.size());
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            // Looks only at places where the number of empty lines grew. Those written in the
            // input may stand behind an opener or before a closer and are not judged.
            if (after[i] <= before[i]) continue;
            EXPECT_FALSE(OpensBlockOrList(out[i])) << "blank behind line " << i << ": " << out[i] << "\n" << once;
            EXPECT_FALSE(IsCloser(out[i + 1])) << "blank before line " << i + 1 << ": " << out[i + 1] << "\n" << once;
        }
    }
}

// Nesting of any depth and balance, deeper than the indentation's ceiling included: a run changes only
// blanks, a second run changes nothing, and the output fits the bound of the input's size.
TEST(FormatterProperties, UnbalancedNestingKeepsTheTextAndIsFinal) {
    const char* const openers[] = {"initial begin", "begin", "if (a) begin", "class c;", "function f;",
                                   "property p;", "sub #(", "x = y[", "case (s)", "generate if (W)",
                                   "always @(* ) begin", "fork", "task t;"};
    const char* const closers[] = {"end", "endclass", "endfunction", "endproperty", ")", "];", "endcase",
                                   "endgenerate", "join", "endtask", "end else begin"};
    const char* const items[] = {"a = b;", "// note", "wire w;", "assign y = a;", "if (a)", "else",
                                 "sub u (.a(a));", "/* c */ x = 1;", "0: y = 1;", ".p(q),", "integer i;"};
    const char* const pads[] = {"", "  ", "    ", "\t", "       "};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed * 104729u);
        std::string in = "module m;\n";
        // Between 40 and 399 lines, enough for nesting far beyond that of written code when
        // openers outnumber closers.
        const int lines = 40 + static_cast<int>(rng() % 360);
        const int open_share = 3 + static_cast<int>(rng() % 5);  // of 10: more than half leaves blocks open
        for (int i = 0; i < lines; ++i) {
            in += pads[rng() % 5];
            // Draws 7 to 9 give a closer, draws below the share an opener, and those between an
            // item. With a share of 3 that is three openers, four items and three closers in ten;
            // with 7 there are no items and blocks pile up.
            const unsigned pick = rng() % 10;
            if (pick < static_cast<unsigned>(open_share)) in += openers[rng() % std::size(openers)];
            else if (pick < 7) in += items[rng() % std::size(items)];
            else in += closers[rng() % std::size(closers)];
            in += '\n';
        }
        // Half of the texts end without closing the module, so the end of the text is also reached
        // with every open block still pending.
        if (rng() % 2) in += "endmodule\n";
        const std::string once = orvane::VerilogFormatter().Format(in);
        EXPECT_EQ(NonBlank(in), NonBlank(once)) << in << "----\n" << once;
        EXPECT_EQ(orvane::VerilogFormatter().Format(once), once) << in << "----\n" << once;
        // The bound is computed from the input's byte count and its LF count, and the output must
        // stay strictly below it even though deep nesting adds indentation to line after line.
        EXPECT_LT(static_cast<long long>(once.size()),
                  orvane_format_bound(static_cast<long long>(in.size()), std::count(in.begin(), in.end(), '\n')));
    }
}

}  // namespace
