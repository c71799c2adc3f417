#include "Tools/XdcFormatter.h"

#include <gtest/gtest.h>

namespace {
QString Lines(std::initializer_list<const char*> lines) {
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + "\r\n";
    return s;
}
}  // namespace

TEST(XdcFormatter, FormatsByTheTable) {
    struct Row {
        const char* name;
        QString input;
        QString expected;
    } rows[] = {
        {"key-value group shares columns and the semicolon column",
         "set_property PACKAGE_PIN E3 [get_ports clk];\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];\n",
         Lines({"set_property PACKAGE_PIN E3       [get_ports clk     ];",
                "set_property IOSTANDARD  LVCMOS33 [get_ports led_out ];"})},
        {"a single semicolon line gets a blank before ] and ;",
         "set_property PACKAGE_PIN E3 [get_ports clk];", Lines({"set_property PACKAGE_PIN E3 [get_ports clk ] ;"})},
        {"a comment inside the group stays and does not split it",
         "set_property PACKAGE_PIN E3 [get_ports clk];\n# led\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];",
         Lines({"set_property PACKAGE_PIN E3       [get_ports clk     ];", "# led",
                "set_property IOSTANDARD  LVCMOS33 [get_ports led_out ];"})},
        {"four blank lines become one, two stay two",
         "set a 1\n\n\n\n\nset b 2\n\n\nset c 3", Lines({"set a 1", "", "set b 2", "", "", "set c 3"})},
        {"trailing blank lines end in one line end", "set a 1\r\n\r\n\r\n\r\n", Lines({"set a 1"})},
        {"an indented command loses its indentation, an indented comment keeps it",
         "    set_property LOC X1 [get_cells u1];\n    # note", Lines({"set_property LOC X1 [get_cells u1 ] ;", "    # note"})},
        {"braces stay one token", "set x {a b} ;", Lines({"set x {a b} ;"})},
        {"a quoted string is kept byte for byte",
         "set_property DESCRIPTION \"fast  clock\" [get_ports clk];",
         Lines({"set_property DESCRIPTION \"fast  clock\" [get_ports clk ] ;"})},
        {"an escaped quote does not close the string", "set a \"x\\\" ;y\" ;", Lines({"set a \"x\\\" ;y\" ;"})},
        {"a banner starts a block after one blank line",
         "set a 1\n\n# =====\nset b 2", Lines({"set a 1", "", "# =====", "set b 2"})},
        {"other lines are copied unchanged", "create_clock -period 10 [get_ports clk]\n  puts x  ",
         Lines({"create_clock -period 10 [get_ports clk]", "  puts x  "})},
        {"lone CR and CR LF become CR LF", "set a 1\rset b 2\r\n", Lines({"set a 1", "set b 2"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XdcFormatter::Format(row.input).toStdString(), row.expected.toStdString());
    }
}

TEST(XdcFormatter, BlankTextIsReturnedUnchanged) {
    for (const QString& s : {QString(), QString(""), QString(" \r\n\t ")}) EXPECT_EQ(XdcFormatter::Format(s), s);
}

TEST(XdcFormatter, DictionaryAndKeyValueLinesAlignApart) {
    const QString out = XdcFormatter::Format(
        "set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk];\n"
        "set_property PACKAGE_PIN A1 [get_ports rst];\n"
        "set_property -dict {PACKAGE_PIN F4} [get_ports led];\n");
    EXPECT_EQ(out.toStdString(),
              Lines({"set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk ] ;",
                     "set_property PACKAGE_PIN A1 [get_ports rst ] ;",
                     "set_property -dict {PACKAGE_PIN F4}                     [get_ports led ] ;"})
                  .toStdString());
}

TEST(XdcFormatter, TokenizerKeepsBracketsAndStrings) {
    EXPECT_EQ(XdcFormatter::Tokenize("set x [get_ports {a[0]}] {b {c}};"),
              QStringList({"set", "x", "[get_ports {a[0]}]", "{b {c}}", ";"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set x [unclosed y"), QStringList({"set", "x", "[unclosed y"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set d \"a [b; {c\"x y"), QStringList({"set", "d", "\"a [b; {c\"x", "y"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set d \"open to the end"), QStringList({"set", "d", "\"open to the end"}));
}
