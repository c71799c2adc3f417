/*
 * Covers the way from Verilog ports to XDC constraints. PortNameHelper expands a port and its
 * range to bit names, VerilogXdcChecker compares a module's bits with the names constrained in an
 * XDC text, and XdcTemplateGenerator writes a constraint template for a module. Ranges over
 * parameters must be evaluated along the way, and very wide buses must be handled without listing
 * every bit. One test feeds a generated template back into the checker, so the two have to agree
 * on how a bit is spelled.
 */
#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XdcTemplateGenerator.h"
#include "Tools/XilinxPortExtractor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(PortNameHelper, ExpandsNumericRangesAscending) {
    // Bits come out in ascending order whichever way the range is written. With no range, or with
    // a name that has no value, the bare port name is the result. The last row ends at the largest
    // signed 32-bit number, where a 32-bit counter stepped past the final bit would overflow.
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

TEST(PortNameHelper, RangesOverHeaderParametersEvaluate) {
    // Values are expressions in text form and may name each other. With W = 4, B is 3 and N is 2 *
    // (4 + 1) = 10, so [N-1 : N-2] covers bits 9 and 8.
    const PortNameHelper::Params params{{"W", "4"}, {"B", "W-1"}, {"N", "8'd2 * (W + 1)"}, {"D", "$clog2(16)"},
                                        {"S", "\"text\""}, {"LOOP", "LOOP + 1"}};
    // The last four rows cannot give a usable range: a string, a value that names itself, an
    // unknown name, and W-5 = -1. Each falls back to the bare name instead of failing.
    struct Case {
        QString width;
        QStringList bits;
    } cases[] = {
        {"[W-1:0]", {"d[0]", "d[1]", "d[2]", "d[3]"}},
        {"[B:1]", {"d[1]", "d[2]", "d[3]"}},
        {"[N-1 : N-2]", {"d[8]", "d[9]"}},
        {"[D:D]", {"d[4]"}},
        {"[(W << 1) - 1:'h6]", {"d[6]", "d[7]"}},
        {"[S:0]", {"d"}},
        {"[LOOP:0]", {"d"}},
        {"[X-1:0]", {"d"}},
        {"[W-5:0]", {"d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortNameHelper::ExpandPortName("d", c.width, params), c.bits) << c.width.toStdString();
    // The last argument caps the number of names, counted from the lowest bit, so a huge bus need
    // not be built in full. BusRange gives the size by arithmetic: 99999999 - 0 + 1.
    EXPECT_EQ(PortNameHelper::ExpandPortName("d", "[99999999:0]", {}, 3), QStringList({"d[0]", "d[1]", "d[2]"}));
    EXPECT_EQ(PortNameHelper::BusRange("[99999999:0]")->Bits(), 100000000);
}

TEST(PortNameHelper, BoundsBeyondThe32BitRangeOverflow) {
    // A bound that evaluates but does not fit throws, unlike one that cannot be evaluated. W*W is
    // 65536 * 65536 = 4294967296, beyond the limit of 2147483647.
    for (const char* width : {"[2147483648:0]", "[0:99999999999999999999]", "[W*W:0]", "[32'hFFFFFFFF:0]"})
        EXPECT_THROW(PortNameHelper::ExpandPortName("d", width, {{"W", "65536"}}), std::overflow_error) << width;
}

TEST(VerilogXdcChecker, SortsBitsIntoMatchedMissingAndExtra) {
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(
        "module m(input clk, output [3:0] d);\nendmodule\n",
        "set_property PACKAGE_PIN E3 [get_ports clk]\n"
        "set_property -dict {PACKAGE_PIN A1 IOSTANDARD LVCMOS18} [get_ports {d[0] d[1] d[2]}]\n"
        "set_property PACKAGE_PIN B1 [get_ports zz]\n"
        "set_property PACKAGE_PIN B2 [get_ports D[3]]\n",
        XilinxPortExtractor());
    // There are two ports but five bits, clk and d[0] to d[3]. The XDC count goes by constrained
    // names: clk, three bits of d, zz and D[3] make six.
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
    // Line numbers count from 0, so the second line of the XDC text is 1.
    EXPECT_EQ(r.Matched[3].Line, 1);
    ASSERT_EQ(r.Missing.size(), 1);
    EXPECT_EQ(r.Missing[0].Bit, "d[3]");  // names match exactly: D[3] is not d[3]
    ASSERT_EQ(r.Extra.size(), 2);
    EXPECT_EQ(r.Extra[0].Name, "zz");
    EXPECT_EQ(r.Extra[0].Line, 2);
    EXPECT_EQ(r.Extra[1].Name, "D[3]");
    EXPECT_TRUE(r.HasIssues());
}

// A bus is checked against its range by number: the widest bus costs what its constraints hold.
TEST(VerilogXdcChecker, WideBusesAreCheckedArithmetically) {
    const QString module = "module m #(parameter W = 100000000) (input [W-1:0] d, input [99999999:0] e);\nendmodule\n";
    QString xdc;
    for (int i : {0, 5, 99999999}) xdc += QString("set_property PACKAGE_PIN A%1 [get_ports d[%2]]\n").arg(i % 9 + 1).arg(i);
    // d[100000000] is one past the top bit. e[07] is not how bit 7 is spelled, so it matches
    // nothing, although its number lies within the range.
    xdc += "set_property PACKAGE_PIN B1 [get_ports {d[100000000] e[07] e[1]}]\n";
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(module, xdc, XilinxPortExtractor());
    EXPECT_EQ(r.VerilogBitCount, 200000000);
    QStringList matched;
    for (const MatchedPort& m : r.Matched) matched << m.Bit;
    EXPECT_EQ(matched, QStringList({"d[0]", "d[5]", "d[99999999]", "e[1]"}));
    // MissingCount is the full figure, while Missing holds only the first kListedMissing entries.
    // Code that needs the total must not take the size of the list.
    EXPECT_EQ(r.MissingCount, 200000000 - 4);
    ASSERT_EQ(r.Missing.size(), VerilogXdcCheckResult::kListedMissing);
    EXPECT_EQ(r.Missing[0].Bit, "d[1]");
    // Bits 1 to 4 fill the entries 0 to 3, and d[5] is constrained, so the next missing bit is
    // d[6].
    EXPECT_EQ(r.Missing[4].Bit, "d[6]");
    QStringList extra;
    for (const ExtraPort& e : r.Extra) extra << e.Name;
    EXPECT_EQ(extra, QStringList({"d[100000000]", "e[07]"}));

    // Fully constrained: no issue.
    QString all;
    for (int i = 0; i < 16; ++i) all += QString("set_property PACKAGE_PIN A1 [get_ports q[%1]]\n").arg(i);
    const VerilogXdcCheckResult full =
        VerilogXdcChecker::Check("module m #(parameter W = 16) (output [W-1:0] q);", all, XilinxPortExtractor());
    EXPECT_EQ(full.Matched.size(), 16);
    EXPECT_EQ(full.MissingCount, 0);
    EXPECT_FALSE(full.HasIssues());
}

TEST(VerilogXdcChecker, WildcardPatternsAreNoExtraPorts) {
    // Each bit gets its pin by exact name first. The patterns that follow stand for sets of ports,
    // so they are not looked up literally and reported as extra.
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(
        "module m(input [1:0] led, input data0);",
        "set_property PACKAGE_PIN A1 [get_ports led[0]]\nset_property PACKAGE_PIN A2 [get_ports led[1]]\n"
        "set_property PACKAGE_PIN A3 [get_ports data0]\n"
        "set_property IOSTANDARD LVCMOS33 [get_ports {led[*]}]\nset_property IOSTANDARD LVCMOS33 [get_ports {data*}]\n"
        "set_property PULLUP true [get_ports led?]\n",
        XilinxPortExtractor());
    EXPECT_TRUE(r.Extra.isEmpty());
    EXPECT_FALSE(r.HasIssues());
}

TEST(VerilogXdcChecker, AModuleWithoutPortsIsTheParsersError) {
    try {
        // Check lets the parser's exception through instead of returning an empty result, so
        // callers have to be ready for HdlError.
        VerilogXdcChecker::Check("module m;\nendmodule\n", "", XilinxPortExtractor());
        FAIL() << "no throw";
    } catch (const VerilogParser::HdlError& e) {
        EXPECT_EQ(e.Message(), "未找到 I/O 端口声明");
    }
}

const char* const kTop = "module top(input clk_p, input clk_n, input [1:0] data, output uart_tx1);\nendmodule\n";

TEST(XdcTemplateGenerator, XilinxTemplateIsByteExact) {
    // The count starts at -1, so the 4 below can only have been set by Generate. It counts ports,
    // while the header of the template counts 5 pins, since data has two bits.
    int ports = -1;
    const QString out = XdcTemplateGenerator::Generate(kTop, XdcVendor::Xilinx, ports);
    EXPECT_EQ(ports, 4);
    // The comment header ends its lines with CR LF and the constraints with a bare LF. The
    // comparison is exact, so both endings have to be kept.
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
    // For this vendor the entries are sorted by name, so alpha precedes zeta although the module
    // declares it second.
    EXPECT_LT(gowin.indexOf("IO_LOC \"alpha\""), gowin.indexOf("IO_LOC \"zeta\" "));
    EXPECT_FALSE(gowin.contains("Differential"));
    // A vendor value outside the known ones does not throw. The header is still written, with the
    // number 7 as the vendor, and an error line stands in place of the constraints.
    const QString unknown = XdcTemplateGenerator::Generate("module m(input a);", static_cast<XdcVendor>(7), ports);
    EXPECT_TRUE(
        unknown.endsWith("# 1 pins in total (bit width expanded), please replace XXXX with actual pin names\r\n"
                         "\r\n# [Error] Unknown vendor\n"))
        << unknown.toStdString();
    EXPECT_TRUE(unknown.contains("# Vendor: 7\r\n"));
}

TEST(XdcTemplateGenerator, FindsDifferentialPairsByExactPartnerNames) {
    // The part before the suffix must be equal, case included, so clk_p and CLK_N do not pair, and
    // it must not be empty, so p and n do not either. The case of the suffix itself may differ, as
    // in xP / xn. Pairs follow the order of their P names in the list.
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
    // The bits are 1 + 4 + 3 + 1 = 9. Matching goes by name alone, so the XXXX left in place of
    // the pins does not matter.
    EXPECT_EQ(r.Matched.size(), 9);
    EXPECT_FALSE(r.HasIssues());
}

TEST(XdcTemplateGenerator, AWideBusListsItsFirstBitsAndCountsTheRest) {
    int ports = 0;
    const QString tpl = XdcTemplateGenerator::Generate(
        "module m #(parameter W = 1500) (input [99999999:0] d, output [W-1:0] q, input c);", XdcVendor::Xilinx, ports);
    // At most 1024 bits of a bus are listed: 1024 + 1024 + 1 = 2049 pins. The rest is only
    // counted, 100000000 - 1024 = 99998976 for d and 1500 - 1024 = 476 for q.
    EXPECT_TRUE(tpl.contains("# 2049 pins in total (bit width expanded), please replace XXXX with actual pin names\r\n"
                             "# d: … 其余 99998976 位略\r\n"
                             "# q: … 其余 476 位略\r\n"))
        << tpl.left(600).toStdString();
    EXPECT_TRUE(tpl.contains("{ d[1023]        }"));
    EXPECT_FALSE(tpl.contains("d[1024]"));
    EXPECT_TRUE(tpl.contains("{ q[1023]        }"));
    EXPECT_TRUE(tpl.contains("{ c              }"));
}

}  // namespace
