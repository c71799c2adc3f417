#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XdcTemplateGenerator.h"
#include "Tools/XilinxPortExtractor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(PortNameHelper, ExpandsNumericRangesAscending) {
    struct Case {
        QString width;
        QStringList bits;
    } cases[] = {
        {"", {"d"}},
        {"[WIDTH-1:0]", {"d"}},
        {"[7:0]", {"d[0]", "d[1]", "d[2]", "d[3]", "d[4]", "d[5]", "d[6]", "d[7]"}},
        {"[0:7]", {"d[0]", "d[1]", "d[2]", "d[3]", "d[4]", "d[5]", "d[6]", "d[7]"}},
        {"[ 3 : 2 ]", {"d[2]", "d[3]"}},
        {"[5:5]", {"d[5]"}},
        {"signed [1:0]", {"d[0]", "d[1]"}},
        {"[2147483647:2147483647]", {"d[2147483647]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortNameHelper::ExpandPortName("d", c.width), c.bits) << c.width.toStdString();
}

TEST(PortNameHelper, BoundsBeyondThe32BitRangeOverflow) {
    for (const char* width : {"[2147483648:0]", "[0:99999999999999999999]"})
        EXPECT_THROW(PortNameHelper::ExpandPortName("d", width), std::overflow_error) << width;
}

TEST(VerilogXdcChecker, SortsBitsIntoMatchedMissingAndExtra) {
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(
        "module m(input clk, output [3:0] d);\nendmodule\n",
        "set_property PACKAGE_PIN E3 [get_ports clk]\n"
        "set_property -dict {PACKAGE_PIN A1 IOSTANDARD LVCMOS18} [get_ports {d[0] d[1] d[2]}]\n"
        "set_property PACKAGE_PIN B1 [get_ports zz]\n"
        "set_property PACKAGE_PIN B2 [get_ports D[3]]\n",
        XilinxPortExtractor());
    EXPECT_EQ(r.VerilogPortCount, 2);
    EXPECT_EQ(r.VerilogBitCount, 5);
    EXPECT_EQ(r.XdcPortCount, 6);
    ASSERT_EQ(r.Matched.size(), 4);
    EXPECT_EQ(r.Matched[0].Bit, "clk");
    EXPECT_EQ(r.Matched[3].Bit, "d[2]");
    EXPECT_EQ(r.Matched[3].PortName, "d");
    EXPECT_EQ(r.Matched[3].Direction, "output");
    EXPECT_EQ(r.Matched[3].PackagePin, "A1");
    EXPECT_EQ(r.Matched[3].IoStandard, "LVCMOS18");
    EXPECT_EQ(r.Matched[3].Line, 1);
    ASSERT_EQ(r.Missing.size(), 1);
    EXPECT_EQ(r.Missing[0].Bit, "d[3]");  // names match exactly: D[3] is not d[3]
    ASSERT_EQ(r.Extra.size(), 2);
    EXPECT_EQ(r.Extra[0].Name, "zz");
    EXPECT_EQ(r.Extra[0].Line, 2);
    EXPECT_EQ(r.Extra[1].Name, "D[3]");
    EXPECT_TRUE(r.HasIssues());
}

TEST(VerilogXdcChecker, AModuleWithoutPortsIsTheParsersError) {
    try {
        VerilogXdcChecker::Check("module m;\nendmodule\n", "", XilinxPortExtractor());
        FAIL() << "no throw";
    } catch (const VerilogParser::HdlError& e) {
        EXPECT_EQ(e.Message(), "未找到 I/O 端口声明");
    }
}

const char* const kTop = "module top(input clk_p, input clk_n, input [1:0] data, output uart_tx1);\nendmodule\n";

TEST(XdcTemplateGenerator, XilinxTemplateIsByteExact) {
    int ports = -1;
    const QString out = XdcTemplateGenerator::Generate(kTop, XdcVendor::Xilinx, ports);
    EXPECT_EQ(ports, 4);
    const QString golden =
        "# ── XDC Constraint Template (Auto-generated from Verilog) ──\r\n"
        "# Vendor: Xilinx\r\n"
        "# 5 pins in total (bit width expanded), please replace XXXX with actual pin names\r\n"
        "# Differential pairs (only P-side pin needs constraint, N-side is auto-inferred):\r\n"
        "#   clk_p / clk_n\r\n"
        "\r\n"
        "set_property -dict {PACKAGE_PIN XXXX  IOSTANDARD LVCMOS33} [get_ports { clk_p          }];\n"
        "set_property -dict {PACKAGE_PIN XXXX  IOSTANDARD LVCMOS33} [get_ports { clk_n          }];\n"
        "set_property -dict {PACKAGE_PIN XXXX  IOSTANDARD LVCMOS33} [get_ports { data[0]        }];\n"
        "set_property -dict {PACKAGE_PIN XXXX  IOSTANDARD LVCMOS33} [get_ports { data[1]        }];\n"
        "set_property -dict {PACKAGE_PIN XXXX  IOSTANDARD LVCMOS33} [get_ports { uart_tx1       }];\n";
    EXPECT_EQ(out.toStdString(), golden.toStdString());
}

TEST(XdcTemplateGenerator, OtherVendorsSortAndAnUnknownOneSaysSo) {
    int ports = 0;
    const QString gowin = XdcTemplateGenerator::Generate("module m(input zeta, input alpha);", XdcVendor::Gowin, ports);
    EXPECT_TRUE(gowin.contains("# Vendor: Gowin\r\n"));
    EXPECT_LT(gowin.indexOf("IO_LOC \"alpha\""), gowin.indexOf("IO_LOC \"zeta \""));
    EXPECT_FALSE(gowin.contains("Differential"));
    const QString unknown = XdcTemplateGenerator::Generate("module m(input a);", static_cast<XdcVendor>(7), ports);
    EXPECT_TRUE(
        unknown.endsWith("# 1 pins in total (bit width expanded), please replace XXXX with actual pin names\r\n"
                         "\r\n# [Error] Unknown vendor\n"))
        << unknown.toStdString();
    EXPECT_TRUE(unknown.contains("# Vendor: 7\r\n"));
}

TEST(XdcTemplateGenerator, FindsDifferentialPairsByExactPartnerNames) {
    struct Case {
        QStringList names;
        QStringList pairs;
    } cases[] = {
        {{"clk_p", "clk_n"}, {"clk_p / clk_n"}},
        {{"CLKP", "CLKN"}, {"CLKP / CLKN"}},
        {{"xP", "xn", "xN"}, {"xP / xn"}},
        {{"p", "n"}, {}},
        {{"clk_p", "CLK_N"}, {}},
        {{"b_p", "a_p", "a_n", "b_n"}, {"b_p / b_n", "a_p / a_n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdcTemplateGenerator::FindDiffPairs(c.names), c.pairs) << c.names.join(',').toStdString();
}

TEST(XdcTemplateGenerator, AModuleCheckedAgainstItsOwnTemplateMatchesEveryBit) {
    const QString module = "module m(input clk, input [3:0] d, output reg [0:2] q, inout io7);\nendmodule\n";
    int ports = 0;
    const QString tpl = XdcTemplateGenerator::Generate(module, XdcVendor::Xilinx, ports);
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(module, tpl, XilinxPortExtractor());
    EXPECT_EQ(r.Matched.size(), 9);
    EXPECT_FALSE(r.HasIssues());
}

}  // namespace
