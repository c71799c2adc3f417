// The port check reads the ports of every `ifdef branch of a module header as the module's.

#include "Tools/HeaderBranches.h"
#include "Tools/PortCheckStatus.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XilinxPortExtractor.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

// Gives each name its own pin, A1, A2 and so on, so no pin is shared and the outcome depends on
// the names alone. An empty list gives an empty text.
QString Constraints(const QStringList& names) {
    QString xdc;
    int pin = 1;
    for (const QString& n : names)
        xdc += QStringLiteral("set_property PACKAGE_PIN A%1 [get_ports %2]\n").arg(pin++).arg(n);
    return xdc;
}

// Sorts its own copy, so the caller's list keeps its order. The order is by characters ("p10"
// before "p2"), which does no harm as long as both sides of a comparison pass through here.
// Duplicates stay and would make a comparison fail.
QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

// The result of a check reduced to names. A bus appears bit by bit in matched and missing, such as
// d[3], while extra holds the name as the check reports it.
struct Outcome {
    QStringList matched, missing, extra;
};

// Runs the real check on generated constraints and flattens its three lists into sorted names. An
// exception from the check passes through to the caller.
Outcome CheckPorts(const QString& verilog, const QStringList& constrained) {
    const VerilogXdcCheckResult r = VerilogXdcChecker::Check(verilog, Constraints(constrained), XilinxPortExtractor());
    Outcome o;
    for (const MatchedPort& m : r.Matched) o.matched << m.Bit;
    for (const MissingPort& m : r.Missing) o.missing << m.Bit;
    for (const ExtraPort& e : r.Extra) o.extra << e.Name;
    o.matched = Sorted(o.matched);
    o.missing = Sorted(o.missing);
    o.extra = Sorted(o.extra);
    return o;
}

// A port of some branch may be constrained, but a port is required only if every branch setting
// has it. For the bus, one branch gives d[7:0] and the other d[3:0], so d[0] to d[3] are required.
// With 0, 1, 2 and 7 constrained, d[3] is missing, d[7] is matched, and d[4] to d[6] are neither
// missing nor extra.
TEST(PortCheckBranches, PortsOfEveryBranchAreTheModules) {
    struct Case {
        const char* what;
        const char* verilog;
        QStringList constrained;
        QStringList missing;
        QStringList extra;
    } cases[] = {
        {"a port under `ifdef",
         "module top(\n`ifdef GENESYSII\n  input cpu_resetn,\n`endif\n  input clk);\nendmodule\n",
         {"clk", "cpu_resetn"}, {}, {}},
        {"a port under `ifndef",
         "module top(\n`ifndef SIM\n  output led,\n`endif\n  input clk);\nendmodule\n", {"clk", "led"}, {}, {}},
        {"the `else branch's port",
         "module top(\n`ifdef A\n  input ra,\n`else\n  input rb,\n`endif\n  input clk);\nendmodule\n",
         {"clk", "rb"}, {}, {}},
        {"an `elsif branch",
         "module top(\n`ifdef A\n  input ra,\n`elsif B\n  input rb,\n`else\n  input rc,\n`endif\n  input clk);\n"
         "endmodule\n",
         {"clk", "rb"}, {}, {}},
        {"nested branches",
         "module top(\n`ifdef A\n`ifdef B\n  input rab,\n`endif\n`endif\n  input clk);\nendmodule\n",
         {"clk", "rab"}, {}, {}},
        {"one board's port left unconstrained is no fault",
         "module top(\n`ifdef A\n  input ra,\n`endif\n  input clk);\nendmodule\n", {"clk"}, {}, {}},
        {"a port of no branch is still extra",
         "module top(\n`ifdef A\n  input ra,\n`endif\n  input clk);\nendmodule\n", {"clk", "zz"}, {}, {"zz"}},
        {"a port of every branch is still missing",
         "module top(\n`ifdef A\n  input ra,\n`else\n  input rb,\n`endif\n  input clk);\nendmodule\n", {"ra"},
         {"clk"}, {}},
        {"a bus wider in one branch: the common bits are required, the others allowed",
         "module top(\n`ifdef BIG\n  output [7:0] d\n`else\n  output [3:0] d\n`endif\n);\nendmodule\n",
         {"d[0]", "d[1]", "d[2]", "d[7]"}, {"d[3]"}, {}},
        {"branches in a non-ANSI body",
         "module top(clk, led);\ninput clk;\n`ifdef BOARD_B\noutput led;\n`endif\nendmodule\n", {"clk", "led"}, {},
         {}},
        {"a macro the file defines still picks no board",
         "`define A\nmodule top(\n`ifdef A\n  input ra,\n`else\n  input rb,\n`endif\n  input clk);\nendmodule\n",
         {"clk", "rb"}, {}, {}},
        {"no branches: as before", "module top(input clk, input [1:0] k);\nendmodule\n", {"clk", "k[1]", "q"},
         {"k[0]"}, {"q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = CheckPorts(QString::fromUtf8(c.verilog), c.constrained);
        EXPECT_EQ(o.missing, Sorted(c.missing));
        EXPECT_EQ(o.extra, Sorted(c.extra));
        QStringList matched;
        // The expected matches are derived: every constrained name that is not extra. A name that
        // the check drops silently, or reports in both lists, therefore fails the row.
        for (const QString& n : c.constrained)
            if (!c.extra.contains(n)) matched << n;
        EXPECT_EQ(o.matched, Sorted(matched));
    }
}

// With A unset this header has no ports at all. That empty reading must not hide ra, nor turn the
// check into the exception that a module without any ports still raises.
TEST(PortCheckBranches, AHeaderWhosePortsAllSitInABranchStillHasThem) {
    const QString verilog = "module top(\n`ifdef A\n  input ra\n`endif\n);\nendmodule\n";
    EXPECT_EQ(CheckPorts(verilog, {"ra"}).matched, QStringList{"ra"});
    EXPECT_THROW(VerilogXdcChecker::Check("module top;\nendmodule\n", "", XilinxPortExtractor()), std::exception);
}

// Uses four macros more than kCombinedNames. Every further macro doubles the number of
// combinations, yet the p port and the q port of each macro must still be found.
TEST(PortCheckBranches, ManyMacrosStillReadEveryBranch) {
    QString verilog = "module top(\n";
    QStringList all;
    for (int i = 0; i < HeaderBranches::kCombinedNames + 4; ++i) {
        verilog += QStringLiteral("`ifdef M%1\n  input p%1,\n`else\n  input q%1,\n`endif\n").arg(i);
        all << QStringLiteral("p%1").arg(i) << QStringLiteral("q%1").arg(i);
    }
    verilog += "  input clk);\nendmodule\n";
    all << "clk";
    const Outcome o = CheckPorts(verilog, all);
    EXPECT_EQ(o.matched, Sorted(all));
    EXPECT_TRUE(o.extra.isEmpty());
    // With nothing constrained, clk alone is missing: each p and q port is absent from one side of
    // its conditional, so none of them is required.
    EXPECT_EQ(CheckPorts(verilog, {}).missing, QStringList{"clk"});
}

// Only the conditionals that hold a port declaration are set both ways: a body full of other
// `ifdef blocks costs no further readings.
TEST(PortCheckBranches, OnlyConditionalsAroundPortsAreSet) {
    // x needs both OUTER and INNER set, while y needs NOPORT unset and ALSO set. This makes NOPORT
    // matter although its own branch declares nothing.
    QString verilog = "module top(\n`ifdef OUTER\n`ifdef INNER\n  input x,\n`endif\n`endif\n"
                      "`ifdef NOPORT\n  // no port\n`elsif ALSO\n  output y,\n`endif\n  input clk);\n";
    // If these 30 names were combined with the other four, there would be 2^34 settings to read.
    for (int i = 0; i < 30; ++i) verilog += QStringLiteral("`ifdef DBG%1\n  assign a = b;\n`endif\n").arg(i);
    // AFTER does surround a port, but one of another module behind the first endmodule, so it must
    // not be listed.
    verilog += "endmodule\n`ifdef AFTER\nmodule other(input z);\nendmodule\n`endif\n";
    // The order is that of first appearance, with an outer conditional before the one nested in
    // it.
    EXPECT_EQ(HeaderBranches::TestedNames(verilog), QStringList({"OUTER", "INNER", "NOPORT", "ALSO"}));
    // Four names set both ways make 2^4 = 16 readings, and one more comes on top.
    EXPECT_EQ(HeaderBranches::Variants(verilog).size(), 1 + 16);
    EXPECT_EQ(CheckPorts(verilog, {"clk", "x", "y"}).matched, QStringList({"clk", "x", "y"}));
}

// Generated headers: ports outside any branch, and ports in `ifdef / `ifndef / `else branches of
// generated macros. A constraint on any port of any branch is matched, never extra; a name of no
// branch is extra; only the ports outside every branch are missing when unconstrained.
TEST(PortCheckBranches, GeneratedHeaders) {
    // The seed is fixed, but the standard leaves the algorithm of uniform_int_distribution open,
    // so another standard library may generate other headers.
    std::mt19937 rng(6);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 60; ++round) {
        QString header = QStringLiteral("module top(\n");
        QStringList plain, branched;
        // One counter serves the u, b and e names, so no port name occurs twice in a header.
        int port = 0;
        const int blocks = 1 + pick(5);
        for (int b = 0; b < blocks; ++b) {
            if (pick(2)) {
                const QString name = QStringLiteral("u%1").arg(port++);
                header += QStringLiteral("  input %1,\n").arg(name);
                plain << name;
                continue;
            }
            // Three macro names for up to five blocks make repeats likely, so one header can test
            // the same macro with `ifdef in one block and `ifndef in another. Each branched port
            // is still absent under one setting of its macro.
            const QString macro = QStringLiteral("BOARD_%1").arg(pick(3));
            header += QStringLiteral("`%1 %2\n").arg(pick(2) ? "ifdef" : "ifndef", macro);
            const QString a = QStringLiteral("b%1").arg(port++);
            header += QStringLiteral("  output %1,\n").arg(a);
            branched << a;
            if (pick(2)) {
                const QString e = QStringLiteral("e%1").arg(port++);
                header += QStringLiteral("`else\n  inout %1,\n").arg(e);
                branched << e;
            }
            header += QStringLiteral("`endif\n");
        }
        // Every generated port ends in a comma, so this last one without a comma closes the list
        // correctly whichever branches are read. It also means that there is at least one required
        // port.
        header += QStringLiteral("  input clk\n);\nendmodule\n");
        plain << QStringLiteral("clk");
        QStringList constrained, missing;
        // A plain port left unconstrained is expected as missing. A branched one left out below is
        // expected in no list.
        for (const QString& n : plain) (pick(2) ? constrained : missing) << n;
        for (const QString& n : branched)
            if (pick(2)) constrained << n;
        // The name differs from clk and from every generated u, b and e name, so it belongs to no
        // branch.
        const QStringList extra = pick(2) ? QStringList{QStringLiteral("nowhere")} : QStringList();
        SCOPED_TRACE(header.toStdString());
        const Outcome o = CheckPorts(header, constrained + extra);
        EXPECT_EQ(o.matched, Sorted(constrained));
        EXPECT_EQ(o.missing, Sorted(missing));
        EXPECT_EQ(o.extra, extra);
    }
}

// A constraint text with no line of a form the check reads says so, instead of listing every
// port as missing; a text with such lines is checked as before.
TEST(PortCheckStatus, ATextWithoutKnownConstraintLinesIsNamedAsSuch) {
    // Three ports make six bits: clk, four of sw, and led. The expected texts use both counts:
    // with clk alone constrained, 5 bits are missing out of 3 ports.
    const QString verilog = "module top(input clk, input [3:0] sw, output led);\nendmodule\n";
    struct Case {
        const char* what;
        const char* constraints;
        const char* status;
    } cases[] = {
        {"a UCF file", "NET \"clk\" LOC = \"AN25\" | IOSTANDARD = LVCMOS33;\nNET \"led\" LOC = \"B2\";\n",
         "⚠️ 约束(pins.ucf)中没有已知形式的约束行（F12 读取 get_ports、IO_LOC、set_location_assignment 与 "
         "define_attribute {p:…}），未做端口比对"},
        {"comments only", "# set_property PACKAGE_PIN E3 [get_ports clk]\n",
         "⚠️ 约束(pins.ucf)中没有已知形式的约束行（F12 读取 get_ports、IO_LOC、set_location_assignment 与 "
         "define_attribute {p:…}），未做端口比对"},
        {"one known line among UCF lines", "NET \"led\" LOC = \"B2\";\nset_property PACKAGE_PIN E3 [get_ports clk]\n",
         "⚠️ 端口缺少(pins.ucf): 5 缺失（Verilog 3 端口，XDC 1 已约束）"},
        {"an extra port", "set_property PACKAGE_PIN E3 [get_ports zz]\n",
         "❌ 端口超额(pins.ucf): 1 多余 + 6 缺失（Verilog 3 端口）"},
    };
    // The same file name is passed in each row, so the constraint text alone decides the status. A
    // known line behind a comment sign counts as none, while a single known line among UCF lines
    // is enough to start the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VerilogXdcCheckResult r = VerilogXdcChecker::Check(verilog, QString::fromUtf8(c.constraints),
                                                                 XilinxPortExtractor());
        EXPECT_EQ(PortCheckStatus::Of(r, "pins.ucf").Text.toStdString(), c.status);
    }
    // All six bits are constrained here, and the success text counts bits, not the three declared
    // ports.
    const VerilogXdcCheckResult all = VerilogXdcChecker::Check(
        verilog, Constraints({"clk", "sw[0]", "sw[1]", "sw[2]", "sw[3]", "led"}), XilinxPortExtractor());
    EXPECT_EQ(PortCheckStatus::Of(all, "a.xdc").Text, "✅ 端口匹配(a.xdc): 6 个端口均已约束");
}

}  // namespace
