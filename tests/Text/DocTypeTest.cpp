/*
 * Checks how a document's language is found from its path, from its text and from both, and which
 * highlighter and status texts follow from that. Rows of literals go straight into DocType's
 * functions, with no file opened and nothing shared between tests, so order doesn't matter. How
 * far the text may overrule the path differs from function to function, and the combined rows
 * exist to fix those differences.
 */
#include "Text/DocType.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Extensions match in either case, so a.V and icebreaker.PCF count. The dot must belong to the
// file name: /p.d/noext has one in its directory and still yields no language. An unknown
// extension, a missing one and an empty path all give an empty string.
TEST(DocType, ByExtension) {
    const struct {
        const char* path;
        const char* lang;
    } rows[] = {
        {"/p/a.V", "Verilog"},      {"/p/a.sv", "SystemVerilog"}, {"/p/a.SVH", "SystemVerilog"},
        {"/p/a.vhdl", "VHDL"},      {"/p/pins.xdc", "XDC"},       {"/p/a.qsf", "XDC"},
        {"/p/a.lpf", "XDC"},        {"/p/run.tcl", "Tcl"},        {"/p/a.py", "Python"},
        {"/p/a.json", "JSON"},      {"/p/a.c", "C"},              {"/p/a.h", "C/C++"},
        {"/p/a.hxx", "C++"},        {"/p/a.txt", ""},             {"/p/Makefile", ""},
        {"/p.d/noext", ""},         {"/p/icebreaker.PCF", "XDC"}, {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(DocType::DetectByExtension(r.path), r.lang) << r.path;
    // A Tcl script counts as a constraint file although its language above is Tcl, not XDC.
    // Comparing the language with XDC can't replace this check.
    EXPECT_TRUE(DocType::IsConstraintFile("/p/a.TCL"));
    EXPECT_TRUE(DocType::IsConstraintFile("/p/a.cst"));
    EXPECT_TRUE(DocType::IsConstraintFile("/p/pins.pcf"));
    EXPECT_FALSE(DocType::IsConstraintFile("/p/a.v"));
    EXPECT_FALSE(DocType::IsConstraintFile(""));
}

// Several signs count only in company or as whole words. A bare set_property line stays undecided
// until [get_ports appears, "modules" doesn't match module, and "module = 1" after a Python import
// stays Python. In the set_io rows one foreign line is enough to withdraw XDC.
TEST(DocType, ByContent) {
    const struct {
        const char* text;
        const char* lang;
    } rows[] = {
        {"", ""},
        {"  \n\t ", ""},
        {"entity e is\nend;", "VHDL"},
        {"ARCHITECTURE rtl OF e IS", "VHDL"},
        {"library IEEE;", "VHDL"},
        {"set_property PACKAGE_PIN W5", ""},
        {"set_property PACKAGE_PIN W5 [get_ports clk]", "XDC"},
        {"create_clock -period 10 [get_nets n]", "XDC"},
        {"def f(x):\n  return x", "Python"},
        {"print(1)", "Python"},
        {"import os\nmodule = 1", "Python"},
        {"class Driver(Base):\n    pass", "Python"},
        {"class driver extends uvm_driver;\n  logic a;\nendclass", "SystemVerilog"},
        // A package or DPI import is SystemVerilog, never Python.
        {"import axi_pkg::*;\nmodule m; logic a; endmodule", "SystemVerilog"},
        {"module m; import A_Pkg :: item; logic a; endmodule", "SystemVerilog"},
        {"import \"DPI-C\" function int f();\nmodule m; logic a; endmodule", "SystemVerilog"},
        {"proc p {} { }", "Tcl"},
        {"puts hello", "Tcl"},
        {"logic [3:0] a;", "SystemVerilog"},
        {"always_ff @(posedge clk)", "SystemVerilog"},
        {"module m; endmodule", "Verilog"},
        {"assign a = b;", "Verilog"},
        {"modules", ""},
        {"hello world", ""},
        // A Lattice pin file: set_io lines, comments and blank lines only.
        {"# 12 MHz clock\nset_io -nowarn CLK 35\n\n  set_io LEDR_N 11 # red\n", "XDC"},
        {"set_io clk 35\r\n\r\nset_io\tled[0] 11\r\n", "XDC"},
        {"set_io clk 35\nmodule m; endmodule\n", "Verilog"},
        {"set_io clk 35\nset_frequency clk 12\n", ""},
        {"// set_io clk 35", ""},
        {"set_iox clk 35", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(DocType::DetectByContent(QString::fromUtf8(r.text)), r.lang) << r.text;
    // Only the first 4000 characters are looked at.
    EXPECT_EQ(DocType::DetectByContent(QString(4000, u'x') + " module"), "");
    // 3990 letters and the seven characters of " module" end at 3997, inside the limit. In the
    // check before, the keyword starts at index 4001 and is not seen.
    EXPECT_EQ(DocType::DetectByContent(QString(3990, u'x') + " module"), "Verilog");
}

// VHDL text overrules a .v extension but not .txt, and with no path the text alone decides.
TEST(DocType, VhdlDocumentAndActivationChoice) {
    EXPECT_TRUE(DocType::IsVhdlDocument("/p/a.vhd", ""));
    EXPECT_TRUE(DocType::IsVhdlDocument("/p/a.v", "library ieee;"));
    EXPECT_FALSE(DocType::IsVhdlDocument("/p/a.txt", "library ieee;"));
    EXPECT_TRUE(DocType::IsVhdlDocument("", "entity e is"));
    EXPECT_FALSE(DocType::IsVhdlDocument("", "module m;"));

    using H = DocType::Highlight;
    // The output flag wins over the path: a.xdc gives Keep with it and Constraint without. An
    // unknown extension gives PlainC even for Verilog text, while an empty path with empty text
    // falls back to Verilog.
    const struct {
        const char* path;
        bool output;
        const char* text;
        H expected;
    } rows[] = {
        {"/p/a.py", false, "", H::Python},         {"/p/a.xdc", false, "", H::Constraint},
        {"/p/a.TCL", false, "", H::Constraint},    {"/p/a.c", false, "", H::C},
        {"/p/a.h", false, "", H::Cpp},             {"/p/a.cpp", false, "", H::Cpp},
        {"/p/a.json", false, "", H::Json},         {"/p/a.vhd", false, "", H::Vhdl},
        {"/p/a.v", false, "library ieee;", H::Vhdl}, {"/p/a.v", false, "module m;", H::Verilog},
        {"/p/a.txt", false, "module m;", H::PlainC}, {"", false, "", H::Verilog},
        {"", false, "entity e is", H::Vhdl},       {"/p/a.xdc", true, "", H::Keep},
        {"/p/pins.pcf", false, "", H::Constraint},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DocType::ChooseOnActivation(r.path, r.output, r.text), r.expected) << r.path << " " << r.text;
}

TEST(DocType, StatusTexts) {
    // A language known from the extension carries the icon. One guessed from the text, as for
    // a.txt below, comes without it.
    EXPECT_EQ(DocType::FileTypeLabel("/p/a.V", ""), QString::fromUtf8("📄 Verilog"));
    EXPECT_EQ(DocType::FileTypeLabel("/p/run.tcl", ""), QString::fromUtf8("📄 Tcl"));
    EXPECT_EQ(DocType::FileTypeLabel("/p/a.txt", "module m;"), "Verilog");
    EXPECT_EQ(DocType::FileTypeLabel("", "hello"), "");
    EXPECT_EQ(DocType::StatusFileName("/p/q/top.v", "top.v", ""), "top.v");
    // With no path the magnifier is put before the title when the text reveals a language; "hello"
    // reveals none, so the title stays bare.
    EXPECT_EQ(DocType::StatusFileName("", QString::fromUtf8("📥 输入"), "module m;"),
              QString::fromUtf8("🔍 📥 输入"));
    EXPECT_EQ(DocType::StatusFileName("", QString::fromUtf8("📥 输入"), "hello"), QString::fromUtf8("📥 输入"));
    // Line and column come in counted from zero and are shown from one: (2, 4) reads 3 and 5.
    EXPECT_EQ(DocType::CursorLabel(2, 4), QString::fromUtf8("行:3  列:5"));
    // The sizes pin the keyword sets, so adding or dropping a word has to be matched here.
    EXPECT_EQ(DocType::VerilogKeywordSet().size(), 85);
    EXPECT_EQ(DocType::PythonKeywordSet().size(), 53);
    EXPECT_TRUE(DocType::BitRangePattern().match("[7 : 0]").hasMatch());
}

}  // namespace
