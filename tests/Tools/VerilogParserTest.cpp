/*
 * Checks the Verilog header parser on literal module texts: port lists, parameter tables, imports,
 * and the instance template that is built from them. The table-driven tests run each case under
 * SCOPED_TRACE, so a failure shows which row it came from. Ports and names compare as ordered
 * lists, so a reordered entry fails just as a missing one does. Template goldens compare character
 * by character, padding included, so a change of a column width shows up in several tests at once.
 * Expected errors are compared by the message of the parser's HdlError.
 */
#include "HeaderTable.h"
#include "Tools/VerilogParser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using VP = VerilogParser;
using Port = VP::PortInfo;
using Detail = VP::PortDetail;

// The HdlError message of f, or "no error".
QString ErrorOf(const std::function<void()>& f) {
    // Only HdlError becomes text. Another exception type passes through to the test framework, so
    // it cannot be mistaken for an expected message.
    try {
        f();
    } catch (const VP::HdlError& e) {
        return e.Message();
    }
    return "no error";
}

// The sample mixes what a template drops with what it keeps: the comments, `reg` and the always
// block vanish, while the ranges still name WIDTH and the parameter keeps its default 8.
const char* const kCounter =
    "// a counter\n"
    "module counter #(\n"
    "    parameter WIDTH = 8\n"
    ") (\n"
    "    input clk,\n"
    "    input [WIDTH-1:0] din,   // data in\n"
    "    output reg [WIDTH-1:0] count\n"
    ");\n"
    "    always @(posedge clk) count <= din;\n"
    "endmodule\n";

TEST(VerilogParser, InstanceTemplateGolden) {
    const QString t = VP::GenHdlInst(kCounter);
    // The declared names and ranges are padded to common columns. The last entry of each
    // parenthesised list has a blank where the others have a comma, so the trailing blanks in this
    // text are part of the expectation and must survive editing.
    EXPECT_EQ(t.toStdString(),
              "localparam WIDTH = 8;\n"
              "\n"
              "wire                    clk     ;\n"
              "wire    [WIDTH-1:0]     din     ;\n"
              "wire    [WIDTH-1:0]     count   ;\n"
              "\n"
              "counter #(\n"
              "    .WIDTH (8  ) \n"
              ") inst1 (\n"
              "    .clk   (clk    ),\n"
              "    .din   (din    ),\n"
              "    .count (count  ) \n"
              ");\n");
    EXPECT_FALSE(t.contains('\r'));
}

TEST(VerilogParser, TemplateWithoutParametersAndWithAnArray) {
    // With no parameters there is neither a localparam block nor a `#( )` list. The dimension
    // [0:3] follows the name in the declaration but is left out of the connection, and the longer
    // `mem [0:3]` sets the column at which both semicolons stand.
    const QString t = VP::GenHdlInst("module ram (input [7:0] mem [0:3], output q);\nendmodule\r\n");
    EXPECT_EQ(t.toStdString(),
              "wire    [7:0]   mem [0:3]   ;\n"
              "wire            q           ;\n"
              "\n"
              "ram inst1 (\n"
              "    .mem   (mem),\n"
              "    .q     (q  ) \n"
              ");\n");
}

TEST(VerilogParser, HeaderTable) {
    for (const HeaderTable::Row& r : HeaderTable::Rows()) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(VP::GetPortList(r.text), r.ports);
        // The table gives names and values as two lists matched by index. They are zipped into
        // pairs so that a value attached to the wrong name fails the comparison with the row.
        const VP::ParamTable p = VP::FindParamsInternal(r.text);
        QList<std::pair<QString, QString>> params;
        for (qsizetype i = 0; i < p.Names.size(); ++i) params.append({p.Names[i], p.Values[i]});
        EXPECT_EQ(params, r.params);
    }
}

TEST(VerilogParser, PortsByTable) {
    using HeaderTable::P;
    // Several rows hold text that a looser reader would misread. If `@(* )` opened an attribute,
    // the text up to the next `*)` would be swallowed with it, and `output y` would be lost. If
    // the `//` inside the string of S opened a comment, the rest of that line would go, and port
    // `a` too.
    struct Case {
        const char* name;
        const char* text;
        QList<Port> ports;
    } cases[] = {
        {"body declarations, initial values dropped", "module m(a, b, c);\ninput [3:0] a, b;\noutput reg c = 1'b0;\n",
         {P("input", "a", "[3:0]"), P("input", "b", "[3:0]"), P("output", "c", "", "reg")}},
        {"capitals keep their case", "module m (INPUT Clk, Output [1:0] q);",
         {P("INPUT", "Clk"), P("Output", "q", "[1:0]")}},
        {"a trailing comment is not read as ports", "module m (\n  input a, // b, c\n  input d /* e, f */\n);",
         {P("input", "a"), P("input", "d")}},
        {"CR LF lines", "module m (\r\n  input a,\r\n  output [WIDTH-1:0] b\r\n);\r\n",
         {P("input", "a"), P("output", "b", "[WIDTH-1:0]")}},
        {"an attribute, a string with comment marks", "module m #(parameter S = \"//*\") ((* keep *) input a);",
         {P("input", "a")}},
        {"attributes before ports; @(* ) is an event control, not an attribute",
         "module m (a, y, (* k *) z);\n  (* mark_debug = \"true\" *) input a;\n  always @(* ) y2 = a;\n  output y;\n"
         "  (* keep *) output z;\nendmodule\n",
         {P("input", "a"), P("output", "y"), P("output", "z")}},
        {"task and function ports are no module ports",
         "module m (input a);\n  task t;\n    input b;\n  endtask\n  function f(input c);\n    f = c;\n  endfunction\n",
         {P("input", "a")}},
        {"an interface port and a typed port",
         "module m (axi_if.master bus, input pkg::word_t w, output var logic [1:0] q);",
         {P("input", "w", "", "pkg::word_t"), P("output", "q", "[1:0]", "var logic")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Directions come back as spelled, `INPUT` included. The detailed port list differs here:
        // it lower-cases them.
        EXPECT_EQ(VP::GetPortList(c.text), c.ports);
    }
}

// Interface ports: "name:interface.modport" or "name:direction"; pins only for the port list.
TEST(VerilogParser, InterfacePortsByTable) {
    // An interface without a modport ends in a bare dot, as in `b:bus_if.`, and a port without a
    // type ends in a blank, as in `clk:input `. Both endings are part of the expected strings.
    const auto dump = [](const QList<Port>& ports) {
        QStringList out;
        for (const Port& p : ports)
            out << p.Name + u':' + (p.Interface.isEmpty() ? p.Direction + u' ' + p.Type : p.Interface + u'.' + p.Modport);
        return out.join(", ").toStdString();
    };
    // In `bus_if.m a, c` the second name inherits both interface and modport, until `output`
    // starts a new kind of port. `logic a` has no direction and names no interface, so it appears
    // in neither list.
    struct Case {
        const char* text;
        const char* ports;
        const char* pins;  // GetPortList, or its error
    } cases[] = {
        {"module m (bus_if.s b, input clk);", "b:bus_if.s, clk:input ", "clk:input "},
        {"module m (bus_if b);", "b:bus_if.", "未找到 I/O 端口声明"},
        {"module m (input clk, bus_if.m a, c, output q);", "clk:input , a:bus_if.m, c:bus_if.m, q:output ",
         "clk:input , q:output "},
        {"module m (interface.mp g, interface h, axi_if s [2]);", "g:interface.mp, h:interface., s:axi_if.",
         "未找到 I/O 端口声明"},
        {"interface bus_if; endinterface\nmodule m (input clk, bus_if b);", "clk:input , b:bus_if.", "clk:input "},
        // twins: a type name after a direction is a typed port; a data type first is no interface
        {"module m (input clk, my_t b);", "clk:input , b:input my_t", "clk:input , b:input my_t"},
        {"module m (logic a, input b);", "b:input ", "b:input "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dump(VP::FindPortsInternal(c.text).Ports), c.ports);
        std::string pins;
        // A module whose ports are all interfaces has no pins, and GetPortList then throws. The
        // message takes the place of the list, so one comparison covers both outcomes.
        try {
            pins = dump(VP::GetPortList(c.text));
        } catch (const VP::HdlError& e) {
            pins = e.Message().toStdString();
        }
        EXPECT_EQ(pins, c.pins);
    }
    // The detailed list leaves out the interface port as well, and d's [3:0] gives the width 4.
    EXPECT_TRUE(VP::FindPortsDetailedInternal("module m (bus_if.s b, input [3:0] d);").Ports ==
                QList<Detail>({{"d", "input", "[3:0]", "4", false}}));
}

TEST(VerilogParser, LogicFlag) {
    // The flag follows the word `logic` in either case, in a port or in a body declaration.
    // `logical` must not set it, so a plain substring search would fail the last check.
    EXPECT_TRUE(VP::FindPortsInternal("module m (input logic a);").UsesLogic);
    EXPECT_TRUE(VP::FindPortsInternal("module m (input LOGIC a);").UsesLogic);
    EXPECT_TRUE(VP::FindPortsInternal("module m (input a);\nlogic b;").UsesLogic);
    EXPECT_FALSE(VP::FindPortsInternal("module m (input a);\nwire logical;").UsesLogic);
}

TEST(VerilogParser, DetailedPortsByTable) {
    // The fourth field is the width as text. Numeric bounds give a bit count whichever way they
    // run, so [7:0] and [0:7] both give 8. A range with a name gives its left bound unchanged:
    // [WIDTH-1:0] becomes `WIDTH-1`, which is one less than the number of bits. Dimensions after
    // the port name follow a ×, so [7:0] with [0:3] is 8×4, and [8] counts as eight elements.
    struct Case {
        const char* name;
        const char* text;
        QList<Detail> ports;
    } cases[] = {
        {"a shared range and a scalar", "module m (input [7:0] a, b, output c);",
         {{"a", "input", "[7:0]", "8", false}, {"b", "input", "[7:0]", "8", false}, {"c", "output", "", "1", false}}},
        {"ascending range", "module m (input [0:7] x);", {{"x", "input", "[0:7]", "8", false}}},
        {"parameterised range gives its left part", "module m #(parameter WIDTH = 8) (output reg [WIDTH-1:0] q);",
         {{"q", "output", "[WIDTH-1:0]", "WIDTH-1", false}}},
        {"an array", "module m (input [7:0] mem [0:3], input wire signed [15:0] s [8]);",
         {{"mem", "input", "[7:0]", "8×4", true}, {"s", "input", "[15:0]", "16×8", true}}},
        {"capitals are lower-cased, a comment is dropped", "module m (\n INPUT Clk, // the clock\n OUTPUT q\n);",
         {{"Clk", "input", "", "1", false}, {"q", "output", "", "1", false}}},
        {"a non-ANSI list takes its declarations", "module m (a, b);\ninput a;\n", {{"a", "input", "", "1", false}}},
        {"packed dimensions multiply", "module m (input [3:0][7:0] w);", {{"w", "input", "[3:0][7:0]", "32", false}}},
        {"integer types have their own widths", "module m (output byte a, int b, input time t [2]);",
         {{"a", "output", "[7:0]", "8", false}, {"b", "output", "[31:0]", "32", false},
          {"t", "input", "[63:0]", "64×2", true}}},
        {"an unclosed list is empty", "module m (input a, output b", {}},
    };
    // The last field is true only for dimensions after the name. Packed ones multiply into the
    // width instead: [3:0][7:0] is 4 times 8, so 32, with the flag false. A type such as `byte`
    // has its implied range [7:0] filled in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VP::DetailedPorts d = VP::FindPortsDetailedInternal(c.text);
        // This holds for the unclosed list too: the name is still read and Ports is empty, with no
        // exception.
        EXPECT_EQ(d.ModuleName, "m");
        EXPECT_EQ(d.Ports, c.ports);
    }
}

TEST(VerilogParser, Parameters) {
    VP::ParamTable p = VP::FindParamsInternal("module m #(parameter W = 8) (input a);");
    EXPECT_EQ(p.Names, QStringList({"W"}));
    EXPECT_EQ(p.Values, QStringList({"8"}));

    // Without a #( ) list the module-level parameters of the body are the module's; localparams,
    // and parameters inside generate blocks and functions, are not.
    p = VP::FindParamsInternal("module m (input a);\nparameter integer N = 4;\nlocalparam L = N * 2 ;\n"
                               "parameter [7:0] P = 1;\nparameter A = 1 , B = 2;\n  parameter   S = \"x\"\r\n;"
                               "if (1) begin : g\n localparam G = 1;\nend\nfunction f;\n parameter F = 2;\n"
                               "input x; f = x;\nendfunction\nendmodule\n");
    // One statement with two assignments gives two entries. Types and ranges before the name are
    // left out, and values are trimmed, so the line break between the value of S and its semicolon
    // is gone while the quotes stay.
    EXPECT_EQ(p.Names, QStringList({"N", "P", "A", "B", "S"}));
    EXPECT_EQ(p.Values, QStringList({"4", "1", "1", "2", "\"x\""}));

    // A localparam of the list is read for the ranges but never overridden.
    const QString text = "module m #(parameter W = 8, localparam H = W / 2) (input [H-1:0] a);";
    p = VP::FindParamsInternal(text);
    EXPECT_EQ(p.Names, QStringList({"W", "H"}));
    // Local runs parallel to Names. H is marked, so the template declares it, because the range of
    // `a` needs it, but leaves it out of the `#( )` list.
    EXPECT_EQ(p.Local, QList<bool>({false, true}));
    EXPECT_EQ(VP::GenHdlInst(text).toStdString(),
              "localparam W = 8;\n"
              "localparam H = W / 2;\n"
              "\n"
              "wire    [H-1:0]     a   ;\n"
              "\n"
              "m #(\n"
              "    .W (8  ) \n"
              ") inst1 (\n"
              "    .a (a  ) \n"
              ");\n");
}

TEST(VerilogParser, RangeParametersOfANonAnsiModule) {
    const QString text = "module nl (a);\n  parameter P = 1;\n  localparam W = 4;\n  localparam H = W / 2;\n"
                         "  localparam Z = 9;\n  input [H-1:0] a;\nendmodule\n";
    const VP::ParamTable p = VP::FindRangeParamsInternal(text);
    // The search starts at the port ranges and follows the values: [H-1:0] names H, and H names W.
    // Nothing leads to Z, so it is absent. P is listed although no range names it, since it is the
    // module's own parameter.
    EXPECT_EQ(p.Names, QStringList({"P", "W", "H"}));
    EXPECT_EQ(p.Local, QList<bool>({false, true, true}));
    EXPECT_EQ(VP::FindParamsInternal(text).Names, QStringList({"P"}));
    // P is in the table, yet the template opens with W: no port or needed value names P.
    EXPECT_TRUE(VP::GenHdlInst(text).startsWith("localparam W = 4;\nlocalparam H = W / 2;\n\nwire"));
}

// With a #( ) list the body's localparams and parameters are local: those the ports name are
// declared, in the order their values need, and none is overridden.
TEST(VerilogParser, TemplateDeclaresTheBodyLocalparamsThePortsName) {
    // The body is written in the wrong order on purpose. `cnt` needs DW, DW needs LAST and LAST
    // needs DEPTH, while `o` needs OW, which needs DW. Printed in source order, OW would use DW
    // before its declaration. UNUSED is reached by no port, and F belongs to the function.
    const QString text = "module bl #(parameter DEPTH = 8) (input clk, output [DW-1:0] cnt, output [OW:0] o);\n"
                         "  parameter OW = DW - 1;\n  localparam UNUSED = 3, DW = $clog2(LAST + 1);\n"
                         "  localparam LAST = DEPTH;\n  function f;\n    localparam F = 1;\n  endfunction\nendmodule\n";
    EXPECT_EQ(VP::GenHdlInst(text).toStdString(),
              "localparam DEPTH = 8;\n"
              "localparam LAST = DEPTH;\n"
              "localparam DW = $clog2(LAST + 1);\n"
              "localparam OW = DW - 1;\n"
              "\n"
              "wire                clk ;\n"
              "wire    [DW-1:0]    cnt ;\n"
              "wire    [OW:0]      o   ;\n"
              "\n"
              "bl #(\n"
              "    .DEPTH (8  ) \n"
              ") inst1 (\n"
              "    .clk   (clk),\n"
              "    .cnt   (cnt),\n"
              "    .o     (o  ) \n"
              ");\n");
    EXPECT_EQ(VP::FindParamsInternal(text).Names, QStringList({"DEPTH"}));
    // This table already has the order in which the template prints its localparams.
    EXPECT_EQ(VP::FindRangeParamsInternal(text).Names, QStringList({"DEPTH", "LAST", "DW", "OW"}));
}

// The compiler on the test machines takes no type parameter, so this shape is checked as text:
// the types become localparam types and their ports are declared with them.
TEST(VerilogParser, TemplateOfTypeParametersAndNamedTypes) {
    const QString text = "module fifo #(\n    parameter int DataWidth = 16,\n"
                         "    parameter type data_t = logic [DataWidth-1:0], pair_t = data_t [1:0],\n"
                         "    parameter Depth = 4\n) (\n    input logic clk,\n    input data_t wdata,\n"
                         "    input pkg::word_t w,\n    output pair_t rdata,\n"
                         "    output logic [$clog2(Depth)-1:0] level\n);\nendmodule\n";
    const VP::ParamTable p = VP::FindParamsInternal(text);
    // `type` carries over the comma from data_t to pair_t, and `parameter` before Depth ends it.
    EXPECT_EQ(p.Names, QStringList({"DataWidth", "data_t", "pair_t", "Depth"}));
    EXPECT_EQ(p.Type, QList<bool>({false, true, true, false}));
    // A port of a named type is declared with that type, while `logic` ports become `wire`. The
    // override for data_t still mentions DataWidth, which works in the instantiating code because
    // the localparams come first.
    EXPECT_EQ(VP::GenHdlInst(text).toStdString(),
              "localparam int DataWidth = 16;\n"
              "localparam type data_t = logic [DataWidth-1:0];\n"
              "localparam type pair_t = data_t [1:0];\n"
              "localparam Depth = 4;\n"
              "\n"
              "wire                                    clk     ;\n"
              "data_t                                  wdata   ;\n"
              "pkg::word_t                             w       ;\n"
              "pair_t                                  rdata   ;\n"
              "wire            [$clog2(Depth)-1:0]     level   ;\n"
              "\n"
              "fifo #(\n"
              "    .DataWidth (16                     ),\n"
              "    .data_t    (logic [DataWidth-1:0]  ),\n"
              "    .pair_t    (data_t [1:0]           ),\n"
              "    .Depth     (4                      ) \n"
              ") inst1 (\n"
              "    .clk   (clk    ),\n"
              "    .wdata (wdata  ),\n"
              "    .w     (w      ),\n"
              "    .rdata (rdata  ),\n"
              "    .level (level  ) \n"
              ");\n");
    // A data type or a new keyword ends the carried type kind.
    const VP::ParamTable q = VP::FindParamsInternal("module m #(parameter type T = int, U = bit, int W = 2, V = 3, "
                                                    "parameter type X = T, parameter Y = 1) (input a);");
    EXPECT_EQ(q.Names, QStringList({"T", "U", "W", "V", "X", "Y"}));
    // U inherits the type kind from T. `int` before W ends it, and V stays an ordinary value. X
    // states `type` again, and the bare `parameter` before Y clears it once more.
    EXPECT_EQ(q.Type, QList<bool>({true, true, false, false, true, false}));
}

TEST(VerilogParser, ImportsThatApplyToTheModule) {
    const QString text = "package a;\n  import b::*;\nendpackage\nimport \"DPI-C\" function void f();\n"
                         "import p::*, q::x;\nmodule m import r::*; import s::t; #(parameter N = x) (input p_t a);\n"
                         "  import u::*;\nendmodule\n";
    // The import inside package a, the DPI-C import and the one in the module body are left out.
    // What remains are the imports ahead of the module and in its header, in source order and each
    // with its semicolon.
    EXPECT_EQ(VP::FindImportsInternal(text), QStringList({"import p::*, q::x;", "import r::*;", "import s::t;"}));
    // The imports come first because the declarations below may use their names, as `p_t` does
    // here. N, which no port names, gets no localparam, so the port line follows directly.
    EXPECT_TRUE(VP::GenHdlInst(text).startsWith("import p::*, q::x;\nimport r::*;\nimport s::t;\n\np_t  "));
    EXPECT_TRUE(VP::FindImportsInternal("module m (input a);").isEmpty());
}

TEST(VerilogParser, ParametersInDependencyOrder) {
    // In the first row A has no dependency, B needs A, and C needs B, so the header order C, B, A
    // is turned round; `pkg::A` is not the local A. In the cycle row Z is free and goes first,
    // then X and Y follow as they stood in the header.
    struct Case {
        const char* what;
        QStringList names, values, order;
    } cases[] = {
        {"each after what it names", {"C", "B", "A"}, {"B * 2 + pkg::A", "A + 1", "2"}, {"A", "B", "C"}},
        {"already in order", {"A", "B"}, {"1", "A"}, {"A", "B"}},
        {"a cycle keeps header order", {"X", "Y", "Z"}, {"Y", "X", "1"}, {"Z", "X", "Y"}},
        {"a name of its own value is no dependency", {"S", "T"}, {"S", "1"}, {"S", "T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VP::ParamTable t;
        t.Names = c.names;
        t.Values = c.values;
        // Local and Type are parallel to Names, so a table built by hand fills them to the same
        // length.
        t.Local = QList<bool>(c.names.size(), false);
        t.Type = QList<bool>(c.names.size(), false);
        EXPECT_EQ(VP::InDependencyOrder(t).Names, c.order);
    }
    // A package-qualified name yields nothing, and a member access yields only the part before the
    // dot. System functions and macros keep their `$` or backtick, so they cannot be confused with
    // a parameter of the same name.
    EXPECT_EQ(VP::IdentifiersOf("pkg::W + s.f + $clog2(N) + `M"), QStringList({"s", "$clog2", "N", "`M"}));
    EXPECT_EQ(VP::IdentifiersOf("logic signed [W-1:0]"), QStringList({"W"}));
    // Keywords are told apart by case: `int` and `type` are skipped, but `Logic` is an ordinary
    // identifier.
    EXPECT_EQ(VP::IdentifiersOf("int'(Logic) + type(x)"), QStringList({"Logic", "x"}));
}

TEST(VerilogParser, Comments) {
    // A line comment leaves its line break, but a block comment takes its inner breaks along, so
    // line numbers in the stripped text can differ from the source.
    EXPECT_EQ(VP::StripCommentsInternal("a // x\nb /* y\nz */ c"), "a \nb  c");
    EXPECT_EQ(VP::StripCommentsInternal("a /* x // y */ b \"//s\" // z /* w\nc"), "a  b \"//s\" \nc");
    // Without stripping first, the commented `module fake` would come before the real declaration.
    EXPECT_EQ(VP::FindModuleInternal(VP::StripCommentsInternal("/* module fake */ module real_top (")), "real_top");
}

TEST(VerilogParser, ModuleHeadsOverLinesAndKeywordsAsSpelled) {
    // In the last row `MODULE` and `Module` are not keywords, so the first real module is leaf.
    // Port directions, by contrast, are accepted in capitals.
    const char* const rows[][2] = {
        {"module\n  leaf #(parameter W = 1) (input a);", "leaf"},
        {"module /* c */\r\n  leaf\r\n  (input a);", "leaf"},
        {"macromodule automatic\n leaf (input a);", "leaf"},
        {"MODULE Top (input a);\nModule top2 (input a);\nmodule leaf (input a);", "leaf"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        EXPECT_EQ(VP::FindModuleInternal(VP::StripCommentsInternal(r[0])), r[1]);
        // Ports are read from the raw text here, whereas the name search above is given stripped
        // text. In the last row the single `a` is the port of leaf, without those of the two heads
        // before it.
        EXPECT_EQ(VP::FindPortsInternal(r[0]).Names, QStringList{"a"});
    }
}

TEST(VerilogParser, Failures) {
    // `modules_none` contains the word `module` without being it, and the `input a` shows that the
    // missing module is what gets reported, even where a port declaration exists.
    const QString noModule = "wire modules_none;\ninput a;\n";
    const QString noPorts = "module m;\n  wire w;\nendmodule\n";
    EXPECT_EQ(ErrorOf([&] { VP::GenHdlInst(noModule); }), "未找到 module 声明");
    EXPECT_EQ(ErrorOf([&] { VP::FindPortsDetailedInternal(noModule); }), "未找到 module 声明");
    EXPECT_EQ(ErrorOf([&] { VP::GenHdlInst(noPorts); }), "未找到 I/O 端口声明");
    EXPECT_EQ(ErrorOf([&] { VP::GetPortList(noPorts); }), "未找到 I/O 端口声明");
    // A port that is commented out counts as no port.
    EXPECT_EQ(ErrorOf([&] { VP::GetPortList("module m (\n// input a\n);"); }), "未找到 I/O 端口声明");
    // The error also reads as a standard exception.
    try {
        VP::GetPortList(noPorts);
    } catch (const std::exception& e) {
        // what() delivers UTF-8 bytes, so they are decoded before the comparison with the message.
        EXPECT_EQ(QString::fromUtf8(e.what()), "未找到 I/O 端口声明");
    }
}

}  // namespace
