#include "Tools/VerilogParser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using VP = VerilogParser;
using Port = VP::PortInfo;
using Detail = VP::PortDetail;

// The HdlError message of f, or "no error".
QString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VP::HdlError& e) {
        return e.Message();
    }
    return "no error";
}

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
    EXPECT_EQ(t.toStdString(),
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

TEST(VerilogParser, PortsByTable) {
    struct Case {
        const char* name;
        const char* text;
        QList<Port> ports;
    } cases[] = {
        {"one ANSI line with a shared range", "module m (input [7:0] a, b, output c);",
         {{"a", "[7:0]", "input"}, {"b", "[7:0]", "input"}, {"c", "", "output"}}},
        {"header over several lines, types and signed",
         "module m (\n  input wire clk,\n  output reg signed [3:0] q,\n  inout io\n);",
         {{"clk", "", "input"}, {"q", "[3:0]", "output"}, {"io", "", "inout"}}},
        {"body declarations, initial values dropped", "module m(a, b, c);\ninput [3:0] a, b;\noutput reg c = 1'b0;\n",
         {{"a", "[3:0]", "input"}, {"b", "[3:0]", "input"}, {"c", "", "output"}}},
        {"capitals keep their case", "module m (INPUT Clk, Output [1:0] q);",
         {{"Clk", "", "INPUT"}, {"q", "[1:0]", "Output"}}},
        {"a trailing comment is not read as ports", "module m (\n  input a, // b, c\n  input d /* e, f */\n);",
         {{"a", "", "input"}, {"d", "", "input"}}},
        {"CR LF lines", "module m (\r\n  input a,\r\n  output [WIDTH-1:0] b\r\n);\r\n",
         {{"a", "", "input"}, {"b", "[WIDTH-1:0]", "output"}}},
        {"an unpacked dimension stays with the name", "module m (input [7:0] mem [0:3]);",
         {{"mem [0:3]", "[7:0]", "input"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VP::GetPortList(c.text), c.ports);
    }
}

TEST(VerilogParser, LogicFlag) {
    EXPECT_TRUE(VP::FindPortsInternal("module m (input logic a);").UsesLogic);
    EXPECT_TRUE(VP::FindPortsInternal("module m (input LOGIC a);").UsesLogic);
    EXPECT_TRUE(VP::FindPortsInternal("module m (input a);\nlogic b;").UsesLogic);
    EXPECT_FALSE(VP::FindPortsInternal("module m (input a);\nwire logical;").UsesLogic);
}

TEST(VerilogParser, DetailedPortsByTable) {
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
        {"entries before any direction are skipped", "module m (a, b);\ninput a;\n", {}},
        {"an unclosed list is empty", "module m (input a, output b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VP::DetailedPorts d = VP::FindPortsDetailedInternal(c.text);
        EXPECT_EQ(d.ModuleName, "m");
        EXPECT_EQ(d.Ports, c.ports);
    }
}

TEST(VerilogParser, Parameters) {
    VP::ParamTable p = VP::FindParamsInternal("module m #(parameter W = 8) (input a);");
    EXPECT_EQ(p.Names, QStringList({"W"}));
    EXPECT_EQ(p.Values, QStringList({"8) (input a)"}));

    p = VP::FindParamsInternal("#(parameter W = 8) (\n");
    EXPECT_EQ(p.Values, QStringList({"8) ("}));

    // "localparam" does not hold the word "parameter", so only overridable parameters are read; a
    // range before the name is not read either.
    p = VP::FindParamsInternal("parameter integer N = 4;\nlocalparam L = N * 2 ;\nparameter [7:0] P = 1;\n"
                               "parameter A = 1 , B = 2;\n  parameter   S = \"x\"\r\n");
    EXPECT_EQ(p.Names, QStringList({"N", "A", "S"}));
    EXPECT_EQ(p.Values, QStringList({"4", "1", "\"x\""}));
}

TEST(VerilogParser, Comments) {
    EXPECT_EQ(VP::StripCommentsInternal("a // x\nb /* y\nz */ c"), "a \nb  c");
    EXPECT_EQ(VP::FindModuleInternal(VP::StripCommentsInternal("/* module fake */ MODULE real_top (")), "real_top");
}

TEST(VerilogParser, Failures) {
    const QString noModule = "wire modules_none;\ninput a;\n";
    const QString noPorts = "module m;\n  wire w;\nendmodule\n";
    EXPECT_EQ(ErrorOf([&] { VP::GenHdlInst(noModule); }), "未找到 module 声明");
    EXPECT_EQ(ErrorOf([&] { VP::FindPortsDetailedInternal(noModule); }), "未找到 module 声明");
    EXPECT_EQ(ErrorOf([&] { VP::GenHdlInst(noPorts); }), "未找到 I/O 端口声明");
    EXPECT_EQ(ErrorOf([&] { VP::GetPortList(noPorts); }), "未找到 I/O 端口声明");
    EXPECT_EQ(ErrorOf([&] { VP::GetPortList("module m (\n// input a\n);"); }), "未找到 I/O 端口声明");
    // The error also reads as a standard exception.
    try {
        VP::GetPortList(noPorts);
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "未找到 I/O 端口声明");
    }
}

}  // namespace
