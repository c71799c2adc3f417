/*
 * Builds random Verilog from a xorshift state, so equal states give equal text and the order of
 * the draws is part of the result. HouseStyleGen writes a source directly in the formatter's
 * layout: Source() draws a header, declarations and module items, and its statement writers call
 * each other with a depth for the indent, a shrinking budget that ends the recursion, and a flag
 * that keeps a later else from binding to an inner if. WrittenLayoutGen writes each section twice,
 * once loosely as by hand and once aligned. Both lay out their tables through render_table.
 */
#include "HouseStyleGen.h"

#include "format/VerilogFormatter.h"

#include <algorithm>
#include <vector>

namespace {

// One row of an aligned table: the cells by the column rule, then the comment.
struct TableRow {
    // Needs as many cells as the always mask has entries, since render_table indexes by the mask's
    // size; a column without text gets an empty string.
    std::vector<std::string> cells;
    std::string comment;
};

// Lays the rows out as the alignment passes do: a column that no row fills is left out, unless it is
// marked as always present.
std::string render_table(std::string_view prefix, const std::vector<TableRow>& rows, const std::vector<bool>& always) {
    const std::size_t n = always.size();
    std::vector<bool> keep(always);
    std::vector<int> width(n, 0);
    for (const auto& r : rows)
        for (std::size_t k = 0; k < n; ++k) {
            // Widths are counted in bytes, so cells have to be ASCII; comments may hold wide
            // characters because they are not measured here.
            width[k] = std::max(width[k], static_cast<int>(r.cells[k].size()));
            if (!r.cells[k].empty()) keep[k] = true;
        }
    std::vector<int> widths;
    // Widths and cells are thinned by the same mask, so their entries still match. With {true,
    // false, false, true, false, true} and no row that has a range, a declaration passes three
    // cells: type, name and semicolon.
    for (std::size_t k = 0; k < n; ++k)
        if (keep[k]) widths.push_back(width[k]);
    std::string out;
    for (const auto& r : rows) {
        std::vector<std::string> cells;
        for (std::size_t k = 0; k < n; ++k)
            if (keep[k]) cells.push_back(r.cells[k]);
        out += orvane::render_row(prefix, cells, widths, r.comment);
        out += '\n';
    }
    return out;
}

const char* const kConds[] = {"!rst_n", "flag", "cnt == 8'd0", "state != IDLE", "q[0]", "cnt > 8'd3"};
const char* const kComments[] = {"// next state", "// hold", "// count up", "// 保持", "// done"};

}  // namespace

// A xorshift step and a remainder: the result lies in 0 to n - 1, and n must be positive. Zero
// maps to itself under the three steps, so the state must not start there. Each call moves the
// state on, so an added, dropped or reordered draw changes the text after it for a given seed.
int HouseStyleGen::pick(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
}

// Four spaces per depth, so depth 2 gives eight. A negative depth would become a huge count in the
// cast to size_t.
void HouseStyleGen::line(int depth, std::string_view text) {
    out_.append(static_cast<std::size_t>(4 * depth), ' ');
    out_ += text;
    out_ += '\n';
}

void HouseStyleGen::maybe_comment(int depth) {
    if (chance(25)) line(depth, kComments[pick(5)]);
}

// Writes exactly one statement, at times over two lines with the continuation one step deeper, so
// it can stand under a head without begin and end. It is never an if, so it needs no closed flag.
void HouseStyleGen::simple(int depth) {
    if (chance(15)) {
        switch (pick(3)) {
        case 0:
            line(depth, "cnt <= cnt +");
            line(depth + 1, "8'd1;");
            break;
        case 1:
            line(depth, "y <= {flag,");
            line(depth + 1, "q[6:0]};");
            break;
        default:
            line(depth, "acc <= (cnt &");
            line(depth + 1, "8'h0f);");
            break;
        }
        return;
    }
    // Delays and event waits are drawn only inside an initial block; the list used elsewhere has
    // no timing control.
    if (in_initial_) {
        const char* const s[] = {"#5 flag = 1'b1;", "@(posedge clk);", "$display(\"cnt %d\", cnt);", "cnt = cnt + 1;"};
        line(depth, s[pick(4)]);
        return;
    }
    const char* const s[] = {"q <= d;", "cnt <= cnt + 8'd1;", "state <= RUN;", "flag <= 1'b0;", "y = q ^ d;"};
    line(depth, s[pick(5)]);
}

// An empty head means that the caller has already written the begin. The body passes closed as
// false, because begin and end enclose it: an if left without else inside cannot take an else that
// follows the end.
void HouseStyleGen::block(int depth, int budget, std::string_view head) {
    if (!head.empty()) line(depth, std::string(head) + " begin");
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) statement(depth + 1, budget - 1, false);
    line(depth, "end");
}

// The body takes one of three forms: begin on the head's line, begin on its own line in the head's
// column, or a bare statement one step in. Only the bare form passes closed on, since end shuts
// off the other two. With no budget left the bare form is taken without a draw.
void HouseStyleGen::branch(int depth, std::string_view head, int budget, bool closed) {
    const std::string note = chance(20) ? "  // " + std::string(kComments[pick(5)] + 3) : "";
    const int form = budget <= 0 ? 2 : pick(3);
    if (form == 0) {
        block(depth, budget, head);
    } else if (form == 1) {
        line(depth, std::string(head) + note);
        line(depth, chance(40) ? "begin  // registered" : "begin");
        block(depth, budget, {});
    } else {
        line(depth, std::string(head) + note);
        statement(depth + 1, budget - 1, closed);
    }
}

// closed means that an else will follow this statement, and Verilog binds an else to the nearest
// if that lacks one. A closed chain must therefore end in its own else, so has_else is true
// without a draw. With elifs 2 and has_else false, the if and the first else if get closed bodies,
// as another else comes after them, while the last body may stay open.
void HouseStyleGen::if_chain(int depth, int budget, bool closed) {
    const int elifs = pick(3);
    const bool has_else = closed || chance(60);
    const bool then_closed = elifs > 0 || has_else || closed;
    if (chance(15)) {
        line(depth, std::string("if (flag &&"));
        line(depth + 1, std::string(kConds[pick(6)]) + ") begin");
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) statement(depth + 1, budget - 1, false);
        line(depth, "end");
    } else {
        branch(depth, "if (" + std::string(kConds[pick(6)]) + ")", budget, then_closed);
    }
    for (int i = 0; i < elifs; ++i) {
        const std::string head = "else if (" + std::string(kConds[pick(6)]) + ")";
        const bool more = i + 1 < elifs || has_else || closed;
        // The case stands under the else if without begin; endcase ends it, so a following else
        // cannot bind inside and more is not needed.
        if (chance(40)) {
            line(depth, head);
            case_statement(depth + 1, budget - 1, "case (state)");
        } else {
            branch(depth, head, budget, more);
        }
    }
    if (has_else) branch(depth, "else", budget, closed);
}

void HouseStyleGen::case_statement(int depth, int budget, std::string_view head) {
    line(depth, head);
    const char* const labels[] = {"IDLE", "RUN", "DONE"};
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
        const std::string label = std::string(labels[i]) + ":";
        // The empty head lets the body land two steps in from the case and end line up with the
        // label. At a budget of zero or less only one-line items are written.
        if (budget > 0 && chance(35)) {
            line(depth + 1, label + " begin");
            block(depth + 1, budget, {});
        } else {
            const char* const s[] = {" state <= RUN;", " q <= d;", " flag <= 1'b1;"};
            line(depth + 1, label + s[pick(3)]);
        }
    }
    if (chance(70)) line(depth + 1, "default: state <= IDLE;");
    line(depth, "endcase");
}

// Each path from here back to here lowers the budget, and at zero or below a simple statement ends
// the recursion. A loop drawn at budget 1 hands branch 0, which takes the bare form and calls back
// with -1.
void HouseStyleGen::statement(int depth, int budget, bool closed) {
    if (chance(12)) line(depth, kComments[pick(5)]);
    if (budget <= 0) {
        simple(depth);
        return;
    }
    if (chance(10)) {
        head_shape(depth, budget, closed);
        return;
    }
    // Draws 6 and 7, the while and repeat loops, exist only in an initial block. Simple statements
    // and if chains hold two numbers each and so come up twice as often.
    switch (pick(in_initial_ ? 8 : 6)) {
    case 0:
    case 1:
        simple(depth);
        break;
    case 2:
    case 3:
        if_chain(depth, budget, closed);
        break;
    case 4:
        case_statement(depth, budget, "case (state)");
        break;
    case 5:
        branch(depth, "for (i = 0; i < 4; i = i + 1)", budget - 1, closed);
        break;
    case 6:
        branch(depth, "while (cnt < 8'd8)", budget - 1, closed);
        break;
    default:
        branch(depth, "repeat (" + std::to_string(2 + pick(3)) + ")", budget - 1, closed);
        break;
    }
}

void HouseStyleGen::head_shape(int depth, int budget, bool closed) {
    switch (pick(3)) {
    case 0:
        lone_label_case(depth, budget);
        break;
    case 1:
        macro_if(depth, budget, closed);
        break;
    default:
        labelled(depth, budget, closed);
        break;
    }
}

// Each label stands alone on its line, so its statement goes one step deeper than the label and
// two deeper than the case. In the ranges and the conditional expression a colon also stands
// inside the label, so the first colon does not end it.
void HouseStyleGen::lone_label_case(int depth, int budget) {
    const char* const labels[] = {"2'b01:", "8'hff:", "IDLE:", "RUN, DONE:", "3, 4:",
                                  "`OP_ADD:", "3'b1??:", "-1:", "IDLE:  // first", "cnt > 8'd3 ? RUN : DONE:"};
    const char* const ranges[] = {"[0:3]:", "[4:5], 6:"};
    const bool inside = chance(30);
    line(depth, inside ? "case (state) inside" : chance(30) ? "casez (state)" : "case (state)");
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
        line(depth + 1, inside && chance(50) ? ranges[pick(2)] : labels[pick(10)]);
        if (budget > 1 && chance(30)) {
            line(depth + 2, "begin");
            block(depth + 2, budget - 1, {});
        } else {
            statement(depth + 2, budget - 1, false);
        }
    }
    if (chance(50)) line(depth + 1, "default: state <= IDLE;");
    line(depth, "endcase");
}

// The conditions have no parentheses, so such an if is valid only when the macro expands to a
// parenthesised condition. A branch is closed when another else follows: with elif true and
// has_else false, the first is closed and the second is not.
void HouseStyleGen::macro_if(int depth, int budget, bool closed) {
    const char* const conds[] = {"`FAST", "`ON(flag)", "`IS(cnt, 8'd3)"};
    const bool has_else = closed || chance(50);
    const bool elif = chance(40);
    branch(depth, std::string("if ") + conds[pick(3)], budget, elif || has_else);
    if (elif) branch(depth, std::string("else if ") + conds[pick(3)], budget, has_else);
    if (has_else) branch(depth, "else", budget, closed);
}

// Only the lone label passes closed on, since it stands over a bare statement. The assertions
// carry an else of their own and the named block ends in end, so a following else goes to an outer
// if.
void HouseStyleGen::labelled(int depth, int budget, bool closed) {
    switch (pick(4)) {
    case 0:
        line(depth, "chk: assert (flag) else $error(\"bad\");");
        break;
    case 1:
        line(depth, "chk_cnt: assert (cnt != 8'd0) begin");
        statement(depth + 1, budget - 1, false);
        line(depth, "end else begin");
        line(depth + 1, "$error(\"zero\");");
        line(depth, "end");
        break;
    case 2:
        line(depth, "blk: begin");
        block(depth, budget, {});
        break;
    default:
        line(depth, "step:");
        statement(depth + 1, budget - 1, closed);
        break;
    }
}

void HouseStyleGen::always_block() {
    const std::string head = chance(70) ? "always @(posedge clk)" : "always @(*)";
    const int budget = 1 + pick(3);
    switch (pick(4)) {
    case 0:
        block(0, budget, head);
        break;
    case 1:
        line(0, head);
        line(0, chance(50) ? "begin  // registered" : "begin");
        block(0, budget, {});
        break;
    case 2:
        // The statement behind a comment's last line, continued: both stand as written.
        line(0, head);
        line(1, "/* was: q <= d;");
        // Appended raw because line() indents only in multiples of four, and the comment's end
        // stands in column seven or three. Both texts close the comment opened one line above.
        out_ += chance(50) ? "       */ q <= d +\n            8'd1;\n" : "   */ q <= d;\n";
        break;
    default:
        line(0, head);
        if (chance(50)) if_chain(1, budget, false);
        else statement(1, budget, false);
        break;
    }
}

void HouseStyleGen::initial_block() {
    // Read by simple() and statement() at every depth below. Without the reset at the end, later
    // always blocks would draw delays and while loops.
    in_initial_ = true;
    line(0, "initial begin");
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
        if (chance(15)) out_ += "`line 1 \"gen.v\" 0\n";  // read only at a line's start: column 0
        statement(1, 1 + pick(2), false);
    }
    // forever comes last in the block, as it does not finish and a statement behind it would not
    // be reached.
    if (chance(40)) {
        if (chance(50)) {
            line(1, "forever");
            line(2, "#5 clk = ~clk;");
        } else {
            line(1, "forever begin");
            line(2, "@(posedge clk);");
            line(2, "cnt = cnt + 1;");
            line(1, "end");
        }
    }
    line(0, "end");
    in_initial_ = false;
}

// With port_lines the ports are declared in the body, ahead of a begin and end one step in;
// otherwise they stand in the head's parentheses and the statements follow without begin. So the
// same statements sit at depth + 2 in one form and at depth + 1 in the other.
void HouseStyleGen::subprogram(int depth, bool port_lines) {
    const bool task = chance(50);
    const int budget = 1 + pick(2);
    if (port_lines) {
        line(depth, task ? "task pulse;" : "function [7:0] inv;");
        line(depth + 1, "input [7:0] v;");
        if (chance(50)) line(depth + 1, "input [3:0] n;");
        line(depth + 1, "begin");
        if (task) {
            line(depth + 2, "repeat (n)");
            line(depth + 3, "@(posedge clk);");
        } else {
            line(depth + 2, "inv = ~v;");
        }
        for (int i = pick(2); i > 0; --i) statement(depth + 2, budget, false);
        line(depth + 1, "end");
    } else {
        line(depth, task ? "task automatic pulse(input int n);"
                         : "function automatic [7:0] add(input [7:0] a, input [7:0] b);");
        if (task) {
            line(depth + 1, "repeat (n)");
            line(depth + 2, "@(posedge clk);");
        } else {
            line(depth + 1, "add = a + b;");
        }
        for (int i = pick(2); i > 0; --i) statement(depth + 1, budget, false);
    }
    line(depth, task ? "endtask" : "endfunction");
}

void HouseStyleGen::class_block(int depth) {
    maybe_comment(depth);
    line(depth, "class Packet;");
    line(depth + 1, "int count;");
    line(depth + 1, "bit [7:0] data;");
    blank();
    maybe_comment(depth + 1);
    line(depth + 1, "function new();");
    line(depth + 2, "count = 0;");
    line(depth + 1, "endfunction");
    blank();
    maybe_comment(depth + 1);
    subprogram(depth + 1, false);
    line(depth, "endclass");
}

// Shapes 0 and 1 give a port table under the parenthesis, 2 and 3 a name list with declarations
// below, 4 a module without ports, 5 a header on one line and 6 ports beside the parenthesis.
// name_list is true for 2 to 5, not just for the real name lists, and makes Source() write
// subprograms without port lines in the body.
void HouseStyleGen::header(int shape, bool& name_list) {
    const std::string name = "m" + std::to_string(pick(1000));
    struct Port {
        std::string dir, net, range, name;
    };
    std::vector<Port> ports = {{"input", "wire", "", "clk"}, {"input", "wire", "", "rst_n"}};
    const int extra = 1 + pick(4);
    for (int i = 0; i < extra; ++i) {
        const bool out = chance(50);
        // A braced list is evaluated from left to right, which fixes the order of the draws; plain
        // function arguments would leave it to the compiler. The index keeps the names distinct.
        ports.push_back({out ? "output" : "input", out ? (chance(50) ? "reg" : "") : (chance(50) ? "wire" : ""),
                         chance(50) ? (chance(50) ? "[7:0]" : "[3:0]") : "", (out ? "o" : "i") + std::to_string(i)});
    }
    name_list = shape >= 2 && shape <= 5;
    std::vector<TableRow> rows;
    switch (shape) {
    case 6: {
        // The first port beside the "(": every port in its column; a port split over two lines keeps
        // the offset of its second line.
        const std::string open = "module " + name + " (";
        for (std::size_t i = 0; i < ports.size(); ++i)
            rows.push_back({{ports[i].dir, ports[i].net, "", ports[i].range, ports[i].name, "", i + 1 < ports.size() ? "," : ""}, ""});
        // The table is rendered behind blanks as long as the head, then the first row's blanks are
        // swapped for the head itself. "module m7 (" has 11 characters, so the ports start in
        // column 11.
        const std::string pad(open.size(), ' ');
        std::string table = render_table(pad, rows, {true, false, false, false, true, false, true});
        table.replace(0, pad.size(), open);
        // The split port goes in behind the first row, so a port follows it and its comma is
        // right. Inserted after rendering, it does not widen the columns.
        const std::size_t second = table.find('\n') + 1;
        if (chance(50)) table.insert(second, pad + "input [7:0]\n" + pad + "    d_split,\n");
        out_ += table;
        line(0, ");");
        break;
    }
    case 0:
    case 1: {
        line(0, "module " + name + " (");
        // Shape 1 holds the last port back, so each row of the loop gets a comma and the row added
        // below gets none.
        const std::size_t n = ports.size() - (shape == 1 ? 1 : 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Port& p = ports[i];
            const std::string comma = shape == 1 || i + 1 < n ? "," : "";
            rows.push_back({{p.dir, p.net, "", p.range, p.name, "", comma}, i == 0 && chance(50) ? "// clock" : ""});
        }
        // A last port written with the list's ")" stands in the ports' columns, the ")" behind its name.
        if (shape == 1) rows.push_back({{ports.back().dir, ports.back().net, "", ports.back().range, ports.back().name, "", ""}, ""});
        std::string table = render_table("    ", rows, {true, false, false, false, true, false, true});
        // size() - 1 is the place before the final line feed, which puts the parenthesis on the
        // last port's line.
        if (shape == 1) table.insert(table.size() - 1, ") ;");
        out_ += table;
        if (shape != 1) line(0, ");");
        break;
    }
    case 2:
    case 3: {
        if (shape == 2) {
            line(0, "module " + name + " (");
            for (std::size_t i = 0; i + 1 < ports.size(); ++i) rows.push_back({{ports[i].name, ","}, ""});
            out_ += render_table("    ", rows, {true, true});
            line(1, ports.back().name + (chance(50) ? ");" : ") ;"));
        } else {
            std::string list;
            for (const auto& p : ports) list += (list.empty() ? "" : ", ") + p.name;
            line(0, "module " + name + " (" + list + ");");
        }
        blank();
        // Shape 2 has filled rows with two cells each; left in place, they would be read past
        // their end with the seven-entry mask below.
        rows.clear();
        for (const auto& p : ports) rows.push_back({{p.dir, p.net, "", p.range, p.name, "", ";"}, ""});
        out_ += render_table("", rows, {true, false, false, false, true, false, true});
        break;
    }
    case 4:
        line(0, chance(50) ? "module tb;" : "module tb_" + name + ";");
        blank();
        line(0, "initial $display(\"start\");");
        break;
    default:
        line(0, "module " + name + "(input clk, input [7:0] d, output y);");
        break;
    }
}

// Names are taken in list order, so no signal is declared twice. The integer i is what the
// generated for loops count with.
void HouseStyleGen::declarations(bool with_integer) {
    blank();
    maybe_comment(0);
    std::vector<TableRow> rows;
    const char* const names[] = {"cnt", "state", "flag", "q", "y", "acc"};
    const int n = 1 + pick(4);
    for (int i = 0; i < n; ++i) {
        const bool wire = chance(30);
        rows.push_back({{wire ? "wire" : "reg", "", chance(60) ? "[7:0]" : "", names[i], "", ";"},
                        chance(20) ? kComments[pick(5)] : ""});
    }
    out_ += render_table("", rows, {true, false, false, true, false, true});

    blank();
    rows.clear();
    if (chance(50)) {
        rows.push_back({{"localparam", "", "IDLE", "= 2'd0", ","}, ""});
        // The empty keyword cell keeps this row's name under the first one: row one fills the
        // column with "localparam", and its width of 10 holds for the rows below.
        rows.push_back({{"", "", "RUN", "= 2'd1", ","}, ""});
        rows.push_back({{"", "", "DONE", "= 2'd2", ";"}, chance(30) ? "// last" : ""});
    } else {
        rows.push_back({{"localparam", "", "IDLE", "= 2'd0", ";"}, ""});
        rows.push_back({{"localparam", "", "RUN", "= 2'd1", ";"}, ""});
        rows.push_back({{"localparam", "", "DONE", "= 2'd2", ";"}, ""});
    }
    out_ += render_table("", rows, {false, false, true, true, true});
    if (with_integer) {
        blank();
        line(0, "integer i;");
    }
}

void HouseStyleGen::instance(int index) {
    // Every instance of a source has the same connections, so the layout that the instance pass gives
    // one of them alone is the layout it gives them all.
    const std::string raw =
        "sub u_sub" + std::to_string(index) + " (.clk(clk), .d(cnt),\n.q(q));" + (chance(30) ? " // q out" : "");
    out_ += orvane::VerilogFormatter().align_instances(raw);
    out_ += '\n';
}

// Clears the text but not the state, so each call goes on with the sequence and draws a new
// source.
std::string HouseStyleGen::Source() {
    out_.clear();
    const int shape = pick(7);
    if (chance(30)) {
        line(0, "package p" + std::to_string(pick(100)) + ";");
        blank();
        subprogram(0, false);
        blank();
        class_block(0);
        blank();
        line(0, "endpackage");
        blank();
    }
    // At times the module is indented under an `ifdef: all its lines one step in, but what a compiler
    // reads only at a line's start.
    const bool indented = chance(15);
    if (indented) out_ += "`ifdef GEN\n";
    const std::size_t module_start = out_.size();
    bool name_list = false;
    header(shape, name_list);
    declarations(true);
    const int items = 2 + pick(5);
    for (int i = 0; i < items; ++i) {
        blank();
        maybe_comment(0);
        switch (pick(6)) {
        case 0:
        case 1:
            always_block();
            break;
        case 2:
            initial_block();
            break;
        case 3:
            subprogram(0, !name_list);
            break;
        case 4:
            instance(i);
            break;
        default:
            if (chance(30)) {
                line(0, "assign y = (flag &");
                line(1, "q[0]);");
            } else {
                line(0, "assign y = flag & q[0];");
            }
            break;
        }
    }
    line(0, "endmodule");
    if (indented) {
        // Built apart, because l is a view into out_ and would not survive a change to it. The
        // loop relies on the text ending in a line feed: without one, find would return npos and p
        // would wrap to 0. Blank lines get no spaces, and `line stays in column 0.
        std::string shifted;
        for (std::size_t p = module_start; p < out_.size();) {
            const std::size_t lf = out_.find('\n', p);
            const std::string_view l = std::string_view(out_).substr(p, lf - p);
            if (!l.empty() && l.substr(0, 5) != "`line") shifted += "    ";
            (shifted += l) += '\n';
            p = lf + 1;
        }
        out_.replace(module_start, std::string::npos, shifted);
        out_ += "`endif\n";
    }
    if (chance(30)) {
        blank();
        class_block(0);
    }
    return out_;
}

// The same step as in HouseStyleGen, on this object's own state, which must not be zero either.
int WrittenLayoutGen::pick(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
}

// What goes into one text must go into the other with the same tokens; the two may differ in white
// space and line breaks alone.
void WrittenLayoutGen::both(const std::string& written, const std::string& house) {
    written_ += written;
    house_ += house;
}

namespace {

// Each holds a comma or a semicolon, so a scan that took comment text for code would split an item
// there.
const char* const kPunctComments[] = {"// a; b", "// x, y", "//q;", "//in, out;", "// 1;2,3"};

}  // namespace

// The header's ports, the first two or three written on one line with the comment behind the last; or
// the first beside the "(", the others in any column: they go to the first port's column.
void WrittenLayoutGen::ports(const std::string& open) {
    struct P {
        std::string dir, net, range, name;
    };
    std::vector<P> ps = {{"input", "wire", "", "clk"}, {"input", "wire", "", "rst_n"}};
    for (int i = 0, n = 1 + pick(3); i < n; ++i)
        ps.push_back({i % 2 ? "output" : "input", pick(2) ? "reg" : "", pick(2) ? "[7:0]" : "", "p" + std::to_string(i)});
    // Two or three of at least three ports, so the row that takes the comment exists. With three
    // of three, the comment stands behind a port without a comma.
    const std::size_t joined = 2 + static_cast<std::size_t>(pick(2));  // ports on the first line
    const std::string comment = kPunctComments[pick(5)];
    std::vector<TableRow> rows;
    if (pick(3) == 0) {
        const std::string pad(open.size(), ' ');
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const std::string comma = i + 1 < ps.size() ? "," : "";
            std::string text = ps[i].dir;
            for (const std::string* w : {&ps[i].net, &ps[i].range, &ps[i].name})
                if (!w->empty()) text += " " + *w;
            // The first port follows the parenthesis at once and the others get a random indent of
            // 1 to 6, which the aligned text does not keep.
            written_ += (i ? std::string(1 + static_cast<std::size_t>(pick(6)), ' ') : open) + text + comma + "\n";
            rows.push_back({{ps[i].dir, ps[i].net, "", ps[i].range, ps[i].name, "", comma}, ""});
        }
        std::string table = render_table(pad, rows, {true, false, false, false, true, false, true});
        house_ += table.replace(0, pad.size(), open);
        return;
    }
    both(open + "\n", open + "\n");
    std::string line = "  ";
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::string comma = i + 1 < ps.size() ? "," : "";
        std::string text = ps[i].dir;
        for (const std::string* w : {&ps[i].net, &ps[i].range, &ps[i].name})
            if (!w->empty()) text += " " + *w;
        text += comma;
        if (i < joined) {
            line += (i ? " " : "") + text;
            if (i + 1 == joined) written_ += line + " " + comment + "\n";
        } else {
            written_ += "  " + text + "\n";
        }
        rows.push_back({{ps[i].dir, ps[i].net, "", ps[i].range, ps[i].name, "", comma}, i + 1 == joined ? comment : ""});
    }
    house_ += render_table("    ", rows, {true, false, false, false, true, false, true});
}

// Declarations with and without a value, each comment directly behind its ";".
void WrittenLayoutGen::signals() {
    const char* const names[] = {"cnt", "state", "flag", "acc"};
    std::vector<TableRow> rows;
    for (int i = 0, n = 2 + pick(3); i < n; ++i) {
        const std::string type = pick(3) ? "reg" : "wire";
        const std::string range = pick(2) ? "[7:0]" : "";
        // A value is part of the name cell, as in cnt = 8'd5, and so widens the name column; in
        // parameters() it has a cell of its own.
        const std::string name = std::string(names[i]) + (pick(2) ? " = 8'd" + std::to_string(pick(10)) : "");
        const std::string comment = pick(3) ? kPunctComments[pick(5)] : "";
        written_ += type + (range.empty() ? "" : " " + range) + " " + name + ";" + comment + "\n";
        rows.push_back({{type, "", range, name, "", ";"}, comment});
    }
    house_ += render_table("", rows, {true, false, false, true, false, true});
}

// A localparam continued over lines, the rows indented with TABs, at times exactly as deep as the
// column the alignment gives them.
void WrittenLayoutGen::parameters() {
    const std::string range = pick(2) ? "[1:0]" : "";
    const char* const names[] = {"IDLE", "RUN", "DONE", "WAIT"};
    const int n = 2 + pick(3);
    std::vector<TableRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({{i ? "" : "localparam", i ? "" : range, names[i], "= 2'd" + std::to_string(i), i + 1 < n ? "," : ";"}, ""});
    house_ += render_table("", rows, {false, false, true, true, true});
    // The name column of the rows, laid out: what a continued row's TABs reach when they match it.
    const std::vector<int> starts = orvane::column_starts({10, static_cast<int>(range.size())});
    // Without a range that column is left out, so the name follows the 10 characters of the
    // keyword and a gap, in column 12. A TAB counts as four columns, so three TABs reach it.
    const int name_column = range.empty() ? 12 : starts[2];
    for (int i = 0; i < n; ++i) {
        std::string text = std::string(names[i]) + " = 2'd" + std::to_string(i) + (i + 1 < n ? "," : ";");
        if (i == 0) {
            written_ += "\tlocalparam " + (range.empty() ? "" : range + " ") + text + "\n";
            continue;
        }
        const int tabs = pick(2) ? name_column / 4 : 2 + pick(3);
        written_ += std::string(static_cast<std::size_t>(tabs), '\t') + text + "\n";
    }
}

// One instance whose connections share a line, the comment behind the last of them.
void WrittenLayoutGen::instance() {
    struct C {
        std::string port, signal;
    };
    std::vector<C> cs = {{"clk", "clk"}, {"d", "cnt"}, {"q", "q"}};
    if (pick(2)) cs.push_back({"valid_out", "flag"});
    const std::string comment = kPunctComments[pick(5)];
    std::size_t L = 0, M = 0;
    for (const auto& c : cs) {
        L = std::max(L, c.port.size() + 1);
        M = std::max(M, c.signal.size());
    }
    const std::size_t P = ((L + 5) / 4) * 4, I = ((M + P + 4) / 4) * 4;
    // At times the ");" follows the connections on their line, the comment behind both: it stays there.
    const bool closed = pick(3) == 0;
    std::string line = "    ";
    house_ += "sub u_sub (\n";
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const std::string sep = i + 1 < cs.size() ? "," : "";
        line += (i ? " ." : ".") + cs[i].port + "(" + cs[i].signal + ")" + sep;
        std::string row = "    ." + cs[i].port;
        row.resize(4 + P - 2, ' ');
        std::string sig = cs[i].signal;
        sig.resize(I - P - 1, ' ');
        // The last row has no comma: a blank takes its place and three more lead to the comment.
        // When closed, the ");" comes first and the comment two blanks behind it.
        row += " (" + sig + ")" + (sep.empty() ? (closed ? ");" : " ") : sep);
        if (i + 1 == cs.size()) row += (closed ? "  " : "   ") + comment;
        house_ += std::string(orvane::trim_right_ws(row)) + "\n";
    }
    written_ += "sub u_sub (\n" + line + (closed ? "); " + comment + "\n" : "    " + comment + "\n);\n");
    if (!closed) house_ += ");\n";
}

// The order matters: ports() leaves the parenthesis open and the next call closes it. Each section
// appends to both texts before the next begins, which keeps them parallel.
void WrittenLayoutGen::Build() {
    ports("module w" + std::to_string(pick(1000)) + " (");
    both(");\n\n", ");\n\n");
    signals();
    both("\n", "\n");
    parameters();
    both("\n", "\n");
    instance();
    both("endmodule\n", "endmodule\n");
}
