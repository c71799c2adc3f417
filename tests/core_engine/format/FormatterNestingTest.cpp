// Sources laid out by nesting come back as written, also when their module body stands off by a few
// columns: begin-less heads, comments, continuations, header shapes, items, routines and classes.
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the layout VerilogFormatter gives to nested code by comparing whole texts. Most rows are
// a Fixture, whose text is both input and expected output: it is formatted as it stands, then
// again after MapBody has disturbed the module body through ShiftBody or FlattenBody, and must
// come back the same each time. Rows of type Written carry separate input and output, for sources
// whose first format changes the columns. Each check builds a new formatter, so no state passes
// from one row to the next, and SCOPED_TRACE puts the row's name into a failure.
struct Fixture {
    const char* name;
    std::string text;
};

const std::vector<Fixture>& Fixtures() {
    // The table is built on the first call and then shared by reference. A row added here must
    // pass two tests: its text is a fixed point, and its body moved by three columns returns to
    // it. The expected layout has exceptions to pure nesting that are easy to "correct" by
    // mistake: in m6 the assign inside the generate loop stands in column 0, behind a blank line.
    static const std::vector<Fixture> rows = {
        {"begin-less heads nest: case in an else-if chain, an if under an else if",
         R"v(module m1 (
    input   clk ,
    input   rst
);

always @(posedge clk)
    if (!rst)
        q <= 0;
    else if (k == 0)
        case (s)
            2'b00: q <= 1;
            default: q <= 0;
        endcase
    else if (b)
        if (q == 0) begin
            q <= 1;
        end
endmodule
)v"},
        {"a comment behind else keeps the step of the head under it",
         R"v(module m2 (
    input   clk
);

always @(posedge clk)
    if (a)
        q <= 1;
    else   // otherwise
        if (b)
            q <= 0;
        else
            for (i = 0; i < 4; i = i + 1)
                while (busy)
                    repeat (2)
                        @(posedge clk);
endmodule
)v"},
        {"a begin with a comment is its head's begin",
         R"v(module m3 (
    input   clk
);

always @(posedge clk)
begin  // registered
    if (en)
    begin  // load
        q <= d;
    end
end
endmodule
)v"},
        {"continuations keep their offset from the statement's first line",
         R"v(module m4 (
    input   clk
);

assign y = a |
           b;

always @(posedge clk) begin
    if (a &&
        b) begin
        q <= {c,
              d};
    end
    r <= f(x,
           y) +
         1;
end
endmodule
)v"},
        {"a header whose last line is «clk) ;» gets the module-level layout",
         R"v(module m5(a, b,
    clk) ;
input   a   ;
output  b   ;
input   clk ;
// state
reg q   ;
always @(posedge clk)
    q <= a;

initial begin
    q = 0;
end
endmodule
)v"},
        {"every module item in column 0, generate items by nesting",
         R"v(module m6 (
    input   clk
);
// counters
int i;
bit [3:0] flags;
genvar g;
pkg::state_t    st  ;
typedef logic [7:0] byte_t;
byte_t  data    ;
// the child
child u_child (
    .clk   (clk)
);

generate
    for (g = 0; g < 4; g = g + 1) begin : gen
        wire    w   ;
        always @(posedge clk)
            flags[g] <= w;

assign w = clk;
    end
endgenerate
endmodule
)v"},
        {"function, task and class bodies by nesting",
         R"v(module m7 (
    input   clk
);

function [7:0] inv;
    input [7:0] a;
    begin
        inv = ~a;
    end
endfunction

task pulse;
    begin
        #1;
    end
endtask
endmodule
class packet extends base;
    int n;

    function new();
        n = 0;
    endfunction

    task run();
        fork
            n = 1;
        join
    endtask
endclass
)v"},
        {"module tb;: a comment moves with the item under it",
         R"v(module tb;
// inputs
reg clk ;
initial begin
    // start low
    clk = 0;
end
endmodule
)v"},
        // Groups the author aligned, holding lines the alignment cannot take: kept whole.
        {"a declaration group the author aligned around lines no row fits stays as written",
         R"v(module c7a (
    input   clk
);

wire [7:0]  data;
wire        a, b;
reg  [3:0]  cnt = 4'd0 + 1;
reg         done;
endmodule
)v"},
        {"an aligned ANSI header with a port of two names stays as written",
         R"v(module c7c (
    input  wire       clk,   // clock
    input  wire [3:0] a, b,
    output reg  [7:0] q
);

assign y = clk;
endmodule
)v"},
        {"aligned parameters beside one with a data type stay as written",
         R"v(module c7d;

localparam         IDLE = 2'd0,
                   RUN  = 2'd1;
localparam integer N    = 4;
endmodule
)v"},
        {"aligned port declarations beside one of two names stay as written",
         R"v(module c7e (a, b, c);

input  [7:0] a;
input        b, c;
endmodule
)v"},
    };
    return rows;
}

// The fixture with `change` applied to every line of its first module's body, from behind the
// header's ";" to endmodule.
template <typename Change>
std::string MapBody(const std::string& text, Change change) {
    // Two flags steer the walk: `body` says whether the current line is changed, and `header_done`
    // lets the body open just once. The text must end with a line feed, as the fixtures do,
    // because the step to the next line starts from the position of that line feed.
    std::string out;
    bool header_done = false, body = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::string line = text.substr(start, lf - start);
        start = lf + 1;
        // This comes before the line is written, so endmodule itself stays unchanged. The match
        // needs endmodule in column 0. An interface has no such line: in the bus_if fixture the
        // change runs on to the end of the text and takes endinterface with it.
        if (line.rfind("endmodule", 0) == 0) body = false;
        out += (body ? change(line) : line) + "\n";
        // This comes after the line is written, so the header's last line, such as ");" or "clk)
        // ;", stays unchanged and the change starts on the line below. Since header_done stays
        // set, the class behind endmodule in m7 is not taken for a second body.
        if (!header_done && !line.empty() && line.back() == ';') header_done = body = true;
    }
    return out;
}

// The body moved right by three columns.
std::string ShiftBody(const std::string& text) {
    // Three is no multiple of the four-column step, so a shifted line rests on no valid level: a
    // statement in column 4 moves to 7, one in column 0 to 3. Empty lines stay empty, so that the
    // twin gains no lines of bare blanks.
    return MapBody(text, [](const std::string& line) { return line.empty() ? line : "   " + line; });
}

// Openers, case labels and condition heads: each laid out as its author would, so each must come back
// unchanged; shifted or flush left it must still come out laid out by nesting.
const std::vector<Fixture>& HeadFixtures() {
    // Rows here face a harder test than those of Fixtures(): the layout must also come back from a
    // body with no indentation left. So a row belongs here if its keywords, labels and brackets
    // alone settle each line's depth. In g1 the assigns stand in column 0 although they lie inside
    // generate blocks.
    static const std::vector<Fixture> rows = {
        {"no blank line behind «) (», «begin : name», «begin» or a begin-less generate if",
         R"v(module g1 #(
    parameter   W   = 8 ,
    parameter   N   = 2
) (
    input   wire            clk ,
    input   wire    [W-1:0] d   ,
    output  wire    [W-1:0] y
);

genvar i;

generate
    if (N > 1) begin : g_wide
        wire    [W-1:0] t   ;
        wire    [W-1:0] u   ;

assign y = t & u;
    end else begin
assign y = d;
    end
    if (W > 4)
        sub u_one (
            .clk   (clk    ),
            .d     (d[0]   )
        );
    for (i = 0; i < N; i = i + 1) begin : g_cell
        sub u_sub (
            .clk   (clk    ),
            .d     (d[i]   )
        );
    end
endgenerate

always @(posedge clk) begin
    reg q   ;
    q <= d[0];
end
endmodule
)v"},
        {"modport lines are no instances: no blank line between them, none behind the header's «(»",
         R"v(interface bus_if (
    input   logic   clk
);

logic   req ;
logic   ack ;

clocking cb @(posedge clk);
    input ack;
    output req;
endclocking
modport master (clocking cb, input clk);
modport slave (input req, output ack);
endinterface
)v"},
        {"the statement under a lone case label of every shape is a step deeper",
         R"v(module c1 (
    input   wire            clk ,
    input   wire    [2:0]   op  ,
    output  reg     [7:0]   y
);

always @(posedge clk)
    case (op)
        3'b000:
            y <= 8'd0;
        3'b001,
        3'b010:  // either
            y <= 8'd1;
        3'b1??:
            y <= 8'd2;
        3'b 011:
            begin
                y <= 8'd3;
            end
        default:
            y <= y;
    endcase

always @(*)
    casez (op)
        `OP_ADD:
            y = 8'd4;
        IDLE, RUN:
            y = 8'd5;
        4:
            y = 8'd6;
        (op == 3'd7) ? 3'd7 : 3'd6:
            y = 8'd7;
        default: y = 8'd0;
    endcase

always @(*)
    case (op) inside
        [0:3]:
            y = 8'd8;
        [4:5], 6:
            y = 8'd9;
        default:
            y = 8'd0;
    endcase
endmodule
)v"},
        {"macro conditions and labelled statements keep the depth after them",
         R"v(module d1 (
    input   logic           clk ,
    input   logic   [1:0]   s   ,
    output  logic   [7:0]   q
);

always_ff @(posedge clk) begin
    if `FAST_PATH begin
        q <= 8'd1;
    end else if `IS_ON(s) begin
        q <= 8'd2;
    end
    if `SLOW
        q <= 8'd3;
    q[0] <= 1'b0;
end

always_comb begin
    case (s)
        2'd0: begin
            chk_zero: assert (q == 8'd0) begin
                $display("zero");
            end else begin
                $error("not zero");
            end
        end
        2'd1: begin
            chk_one: assume property (@(posedge clk) q != 8'd0) else begin
                $error("one");
            end
        end
        default: ;
    endcase
    blk: begin
        q = 8'd0;
    end
    lone:
        assert (q != 8'd9);
end
endmodule
)v"},
    };
    return rows;
}

// The body left-trimmed.
std::string FlattenBody(const std::string& text) {
    // Trimming removes the leading blanks and nothing else, so columns inside a line survive: "
    // .clk   (clk    )," keeps the gaps around its name. A line of blanks alone has no first
    // non-blank character and becomes empty, which also keeps npos out of substr.
    return MapBody(text, [](const std::string& line) {
        const std::size_t lead = line.find_first_not_of(" \t");
        return lead == std::string::npos ? std::string() : line.substr(lead);
    });
}

TEST(FormatterNesting, HeadFixturesAreFixedPoints) {
    for (const Fixture& f : HeadFixtures()) {
        SCOPED_TRACE(f.name);
        // This is the base case for the next test: if a row fails here, its expected text is not
        // stable, and failures of its twins say little about how nesting is recovered.
        EXPECT_EQ(orvane::VerilogFormatter().Format(f.text), f.text);
    }
}

TEST(FormatterNesting, HeadFixturesShiftedOrFlushLeftComeOutLaidOut) {
    for (const Fixture& f : HeadFixtures()) {
        SCOPED_TRACE(f.name);
        for (const std::string& twin : {ShiftBody(f.text), FlattenBody(f.text)}) {
            // A twin equal to the fixture would turn the check below into a second fixed-point
            // test and prove nothing. Such a row stops the test at once, while a wrong layout is
            // recorded and the loop goes on.
            ASSERT_NE(twin, f.text);
            EXPECT_EQ(orvane::VerilogFormatter().Format(twin), f.text) << twin;
        }
    }
}

TEST(FormatterNesting, LaidOutFixturesAreFixedPoints) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        // Several rows hold groups the formatter must leave alone, such as the aligned
        // declarations of c7a, so this fails as well when the formatter starts to align too
        // eagerly.
        EXPECT_EQ(orvane::VerilogFormatter().Format(f.text), f.text);
    }
}

TEST(FormatterNesting, ABodyOffByThreeColumnsComesOutLaidOut) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        // This test shifts but does not flatten. A shift moves the lines of a statement or an
        // aligned group together, so their offsets from each other survive: in m4 the "b;" still
        // stands seven columns behind the "assign" above it plus the width of "y = ". Trimming
        // would wipe out those offsets, which the expected text holds.
        const std::string shifted = ShiftBody(f.text);
        ASSERT_NE(shifted, f.text);
        EXPECT_EQ(orvane::VerilogFormatter().Format(shifted), f.text) << shifted;
    }
}

// Lines as their authors wrote them: F8 lays them out once, keeps every comment's text and the code
// it followed, and a second run changes nothing.
struct Written {
    const char* name;
    // `in` is the source as typed and `out` the exact text after one format. `out` must be a fixed
    // point too, since the test formats the result again.
    std::string in, out;
};

TEST(FormatterNesting, WrittenShapesAreLaidOutOnceAndKeepTheirComments) {
    // Rows c7a, c7c, c7d and c7e are counterparts of rows in Fixtures(). There the author's
    // alignment is in order and is kept; here it is not, so the lines that fit are aligned and the
    // odd one stays as typed. Such a line also parts its group: in c7a "done" starts in column 4,
    // not in column 16 like "data". In c7b both comments start in column 36, although one follows
    // "clk ," and the other "q);".
    const std::vector<Written> rows = {
        {"a comment holding ';' and ',' keeps its text behind a declaration",
         "module c4 (\n"
         "    input   clk\n"
         ");\n"
         "\n"
         "wire t = 1'b0;//t;\n"
         "reg [7:0] q;//a, b;\n"
         "endmodule\n"
         "",
         R"v(module c4 (
    input   clk
);

wire            t = 1'b0    ;   //t;
reg     [7:0]   q           ;   //a, b;
endmodule
)v"},
        {"a comment holding ';' keeps its text behind a port declaration",
         "module c4b (q);\n"
         "output reg q = 0;//q;\n"
         "input d;// d, e;\n"
         "endmodule\n"
         "",
         R"v(module c4b (q);
output  reg q = 0   ;   //q;
input       d       ;   // d, e;
endmodule
)v"},
        {"a trailing comment stays on the last piece of a split line",
         "module c5 (\n"
         "    input a, output y // y pin\n"
         ");\n"
         "\n"
         "sub u_sub (\n"
         "    .a(a), .b(b), .y(y)    // y goes to the pin\n"
         ");\n"
         "endmodule\n"
         "",
         R"v(module c5 (
    input   a   ,
    output  y       // y pin
);

sub u_sub (
    .a (a  ),
    .b (b  ),
    .y (y  )    // y goes to the pin
);
endmodule
)v"},
        {"a continued parameter indented with TABs settles in one run",
         "module c6 (\n"
         "    input   clk\n"
         ");\n"
         "\n"
         "\tparameter AW = 32,\n"
         "\t\t\tDW = 16;\n"
         "endmodule\n"
         "",
         R"v(module c6 (
    input   clk
);

parameter   AW  = 32    ,
            DW  = 16    ;
endmodule
)v"},
        {"the last ANSI port written with the close takes the ports' columns",
         "module c7b (\n"
         "  input wire clk, // clock\n"
         "  input [3:0] d,\n"
         "  output reg [7:0] q); // out\n"
         "endmodule\n"
         "",
         R"v(module c7b (
    input   wire            clk ,   // clock
    input           [3:0]   d   ,
    output  reg     [7:0]   q);     // out
endmodule
)v"},
        {"badly laid out declarations around a line no row fits are aligned as before",
         "module c7a (\n"
         "    input   clk\n"
         ");\n"
         "\n"
         "wire [7:0] data;\n"
         "wire a, b;\n"
         "reg [3:0]  cnt = 4'd0 + 1;\n"
         "reg  done;\n"
         "endmodule\n"
         "",
         R"v(module c7a (
    input   clk
);

wire    [7:0]   data    ;
wire a, b;
reg [3:0]  cnt = 4'd0 + 1;
reg done    ;
endmodule
)v"},
        {"a badly laid out ANSI header with a port of two names is aligned as before",
         "module c7c (\n"
         "    input wire clk, // clock\n"
         "    input wire [3:0] a, b,\n"
         "    output reg [7:0] q\n"
         ");\n"
         "endmodule\n"
         "",
         R"v(module c7c (
    input   wire            clk ,   // clock
    input wire [3:0] a, b,
    output  reg     [7:0]   q
);
endmodule
)v"},
        {"badly laid out parameters beside one with a data type are aligned as before",
         "module c7d;\n"
         "\n"
         "localparam IDLE = 2'd0,\n"
         "           RUN = 2'd1;\n"
         "localparam integer N = 4;\n"
         "endmodule\n"
         "",
         R"v(module c7d;

localparam  IDLE    = 2'd0  ,
            RUN     = 2'd1  ;
localparam integer N = 4;
endmodule
)v"},
        {"badly laid out port declarations beside one of two names are aligned as before",
         "module c7e (a, b, c);\n"
         "\n"
         "input [7:0] a;\n"
         "input b, c;\n"
         "endmodule\n"
         "",
         R"v(module c7e (a, b, c);

input   [7:0]   a   ;
input b, c;
endmodule
)v"},
    };
    for (const Written& w : rows) {
        SCOPED_TRACE(w.name);
        const std::string once = orvane::VerilogFormatter().Format(w.in);
        // A mismatch here does not end the row. The second format is compared with the first
        // result and not with `out`, so a wrong layout and an unstable one are reported as
        // separate failures.
        EXPECT_EQ(once, w.out);
        EXPECT_EQ(orvane::VerilogFormatter().Format(once), once);
    }
}

}  // namespace
