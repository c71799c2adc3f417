// A port table's trailing numbers become bus indexes only where the table holds a bus.

#include "Tools/XdcAltera.h"
#include "Tools/XdcAnlogic.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcGowin.h"
#include "Tools/XdcPango.h"
#include "Tools/XdcTemplateGenerator.h"
#include "Tools/XdcVendors.h"
#include "Tools/XdcXilinx.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Row = XdcGenerator::PortRow;
using Rows = QList<Row>;

// Gives the names the pins A1, A2 and so on in table order, so repeated names still sit on
// different pins: {"led3", "led3"} becomes led3 on A1 and led3 on A2.
Rows RowsOf(const QStringList& names) {
    Rows rows;
    int pin = 1;
    for (const QString& n : names) rows.append({n, QStringLiteral("A") + QString::number(pin++), std::nullopt});
    return rows;
}

// The names each writer puts into its constraint lines, in the order written.
QStringList WrittenBy(const QString& out, XdcVendor vendor) {
    // The Xilinx pattern has no anchor because get_ports stands later in its line. The other three
    // begin with ^ and need MultilineOption; without it ^ would match at the start of the whole
    // text and find one name at most.
    static const QRegularExpression xilinx(QStringLiteral("get_ports \\{ (\\S+)\\s*\\}"));
    static const QRegularExpression altera(QStringLiteral("^set_location_assignment \\S+\\s+-to (\\S+)"),
                                           QRegularExpression::MultilineOption);
    // A closing brace also counts as \S, so the lazy \S+? is what stops at the first one: {LED[0]}
    // and { LED[0] } both give LED[0].
    static const QRegularExpression braces(QStringLiteral("^set_pin_assignment \\{\\s*(\\S+?)\\s*\\}"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression gowin(QStringLiteral("^IO_LOC \"([^\"]+)\""), QRegularExpression::MultilineOption);
    // Anlogic and Pango have no branch below and so keep this pattern. A further vendor with
    // another line form needs its own branch, or its list of names comes back empty.
    const QRegularExpression* re = &braces;
    if (vendor == XdcVendor::Xilinx) re = &xilinx;
    if (vendor == XdcVendor::Altera) re = &altera;
    if (vendor == XdcVendor::Gowin) re = &gowin;
    QStringList names;
    // Matches come in text order and repeats are kept, so the result shows both the writer's order
    // and a port that was written twice.
    for (auto it = re->globalMatch(out); it.hasNext();) names << it.next().captured(1);
    return names;
}

// Puts the writers behind one signature, although Xilinx and Altera take a second argument. They
// get ready-made rows here, so neither the text table nor the current vendor of XdcGenerator is
// involved. The vendor beside each writer tells WrittenBy which pattern to read with.
const std::pair<XdcVendor, std::function<QString(const Rows&)>> kWriters[] = {
    {XdcVendor::Xilinx, [](const Rows& r) { return XdcXilinx::Generate(r, false); }},
    {XdcVendor::Altera, [](const Rows& r) { return XdcAltera::Generate(r, false); }},
    {XdcVendor::Anlogic, [](const Rows& r) { return XdcAnlogic::Generate(r); }},
    {XdcVendor::Gowin, [](const Rows& r) { return XdcGowin::Generate(r); }},
    {XdcVendor::Pango, [](const Rows& r) { return XdcPango::Generate(r); }},
};

// Compares in written order, without sorting, so each row also fixes how names sort. LED01 comes
// before LED[0] because the character 0 precedes [, while led[2] comes before led[10] because
// indexes compare as numbers.
TEST(XdcBusNames, ABusIsIndexedALoneNameStays) {
    struct Case {
        const char* what;
        QStringList table;
        QStringList written;  // as the sorted writers print them
    } cases[] = {
        {"a lone name ending in digits", {"WS2812", "clk"}, {"WS2812", "clk"}},
        {"two bits of one stem", {"LED1", "LED0"}, {"LED[0]", "LED[1]"}},
        {"a leading zero is part of the name", {"LED01", "LED02"}, {"LED01", "LED02"}},
        {"a bus beside a name with a leading zero", {"LED0", "LED1", "LED01"}, {"LED01", "LED[0]", "LED[1]"}},
        {"the same bit listed twice is no bus", {"led3", "led3"}, {"led3", "led3"}},
        {"stems are case-sensitive", {"led0", "LED1"}, {"LED1", "led0"}},
        {"a bus sorts by its index", {"led10", "led2", "led1"}, {"led[1]", "led[2]", "led[10]"}},
        {"digits after an underscore name a scalar", {"btn_1", "btn_2"}, {"btn_1", "btn_2"}},
        {"a lone name among a bus of another stem", {"tx1", "tx2", "uart_rx1"}, {"tx[1]", "tx[2]", "uart_rx1"}},
        {"an index already written stays", {"d[0]", "d1", "d2"}, {"d[0]", "d[1]", "d[2]"}},
        {"a zero and a one", {"key0", "key1", "key"}, {"key", "key[0]", "key[1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [vendor, write] : kWriters)
            EXPECT_EQ(WrittenBy(write(RowsOf(c.table)), vendor), c.written) << XdcVendorName(vendor).toStdString();
    }
}

TEST(XdcBusNames, GenerateReadsTheBusOverTheWholeTable) {
    // Generate takes no vendor argument and reads the current one, so it has to be set first. It
    // goes back to Xilinx afterwards so that Gowin does not leak into later tests.
    XdcGenerator::SetCurrentVendor(XdcVendor::Gowin);
    // LED0 and LED1 form a bus, while WS2812 and bad1 are alone with their stems and keep their
    // digits. The row with an unusable pin text must still appear in the output.
    const QString out = XdcGenerator::Generate(QStringLiteral("WS2812\tJ16\nLED0\tK1\nLED1\tK2\nbad1\tnot_a_pin\n"));
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    EXPECT_EQ(WrittenBy(out, XdcVendor::Gowin), QStringList({"LED[0]", "LED[1]", "WS2812", "bad1"}));
}

TEST(XdcBusNames, TheTemplateWritesTheModulesNames) {
    int ports = 0;
    // Here the declaration decides, not the numbers: d has a range and becomes d[0] and d[1],
    // while uart_tx1 and uart_tx2 are declared scalars. In a bare table those two would have been
    // read as bits of uart_tx.
    const QString out = XdcTemplateGenerator::Generate(
        QStringLiteral("module m(input uart_tx1, input uart_tx2, output [1:0] d, output LED01);\nendmodule\n"),
        XdcVendor::Gowin, ports);
    EXPECT_EQ(WrittenBy(out, XdcVendor::Gowin), QStringList({"LED01", "d[0]", "d[1]", "uart_tx1", "uart_tx2"}));
}

// Over generated tables: a name is written with an index exactly when its stem carries two
// different numbers without a leading zero in the table, and every vendor writes the same names.
TEST(XdcBusNames, GeneratedTablesFollowTheOneRule) {
    // The fixed seed makes a failing round come back on the next run. Adding or moving a draw
    // changes the tables of the rounds after it.
    std::mt19937 rng(79);
    // The distribution includes both ends, hence n - 1: pick(4) gives 0 to 3. n must be at least
    // 1.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // led and LED differ in case alone, key_ ends in an underscore and so never takes an index,
    // and a1b has a digit inside the stem.
    const QStringList stems = {"led", "LED", "sw", "ws", "key_", "tx", "a1b", "btn"};
    for (int round = 0; round < 300; ++round) {
        QStringList table;
        const int n = 1 + pick(8);
        for (int i = 0; i < n; ++i) {
            QString name = stems[pick(int(stems.size()))];
            // The four forms are a bare stem, a number from 0 to 11, a number with a leading zero
            // from 01 to 09, and a number from 1000 to 9999. The small range of the second makes
            // repeats and real buses frequent.
            switch (pick(4)) {
            case 0: break;
            case 1: name += QString::number(pick(12)); break;
            case 2: name += QStringLiteral("0") + QString::number(1 + pick(9)); break;
            default: name += QString::number(1000 + pick(9000)); break;
            }
            table << name;
        }
        // The expected form, worked out from the table directly.
        QHash<QString, QSet<QString>> numbers;
        // The number must follow a letter and be 0 or start with 1 to 9. led10 splits into led and
        // 10; led01 and key_3 do not match and stay as they are.
        static const QRegularExpression split(QStringLiteral("^(.*[A-Za-z])([1-9]\\d*|0)$"));
        for (const QString& name : table)
            if (const auto m = split.match(name); m.hasMatch()) numbers[m.captured(1)].insert(m.captured(2));
        // For led3, led3, led0, led01 the stem led holds {3, 0}, so the expected names are led[3],
        // led[3], led[0] and led01. Without led0 the set has one number and the names stay
        // unchanged.
        QStringList expected;
        for (const QString& name : table) {
            const auto m = split.match(name);
            expected << (m.hasMatch() && numbers[m.captured(1)].size() >= 2
                             ? m.captured(1) + QLatin1Char('[') + m.captured(2) + QLatin1Char(']')
                             : name);
        }
        // Plain string order puts led[10] before led[2], unlike the writers, so both sides are
        // sorted the same way before they are compared.
        expected.sort();
        SCOPED_TRACE(table.join(' ').toStdString());
        for (const auto& [vendor, write] : kWriters) {
            QStringList written = WrittenBy(write(RowsOf(table)), vendor);
            written.sort();
            EXPECT_EQ(written, expected) << XdcVendorName(vendor).toStdString();
        }
    }
}

// Beside a module, a table's name follows the module's declaration: a trailing number is an index
// only of a vector port; declared scalars, and names the module does not have, stay as written.
TEST(XdcBusNames, NamesFollowTheModulesPortsForEveryVendor) {
    // One header gathers the forms a declaration can take: a range that depends on a parameter, a
    // range after the name, a scalar key2 beside the vector key, and dbg, which is a vector in one
    // `ifdef branch and a scalar in the other.
    const QString board = QStringLiteral(
        "module board #(parameter W = 4) (\n"
        "    input clk, input in1, input in2, input sel,\n"
        "    output [W-1:0] led, output led3x,\n"
        "    inout spi_dq0, inout spi_dq1, inout spi_dq2, inout spi_dq3,\n"
        "    input [1:0] key, input key2,\n"
        "    output logic seg [0:7],\n"
        "`ifdef WIDE\n"
        "    output [7:0] dbg\n"
        "`else\n"
        "    output dbg\n"
        "`endif\n"
        ");\nendmodule\n");
    // A port of the exact name wins over an index, so key2 stays. Otherwise the longest vector
    // name that fits is the stem: with rs1 and rs declared, rs10 is rs1[0] and not rs[10], while
    // rs4 is rs[4]. Beside a vector a leading zero is dropped, so led01 becomes led[1].
    struct Case {
        const char* what;
        QString module;
        QStringList table;
        QStringList written;  // sorted
    } cases[] = {
        {"scalars ending in digits stay", board, {"in1", "in2", "sel"}, {"in1", "in2", "sel"}},
        {"a vector's bits are indexed", board, {"led3", "led0", "led01"}, {"led[0]", "led[1]", "led[3]"}},
        {"the lab's spi_dq0 to spi_dq3", board, {"spi_dq0", "spi_dq1", "spi_dq2", "spi_dq3"},
         {"spi_dq0", "spi_dq1", "spi_dq2", "spi_dq3"}},
        {"a declared scalar beside a vector of its stem", board, {"key2", "key1", "key0"}, {"key2", "key[0]", "key[1]"}},
        {"an unpacked array port", board, {"seg1", "seg7"}, {"seg[1]", "seg[7]"}},
        {"a vector in one branch of the header", board, {"dbg0", "dbg5"}, {"dbg[0]", "dbg[5]"}},
        {"digits that end a vector's name", QStringLiteral("module r(input [4:0] rs1, input [4:0] rs, input [1:0] q0);\nendmodule\n"),
         {"rs10", "rs12", "rs4", "q01", "q1"}, {"q0[1]", "q1", "rs1[0]", "rs1[2]", "rs[4]"}},
        {"names the module does not have stay", board, {"tx1", "tx2", "ledx3"}, {"ledx3", "tx1", "tx2"}},
        {"an index already written stays", board, {"led[2]", "clk"}, {"clk", "led[2]"}},
        {"a module without ports keeps the table's rule", QStringLiteral("module empty;\nendmodule\n"),
         {"in1", "in2", "sel"}, {"in[1]", "in[2]", "sel"}},
        {"no module at all keeps the table's rule", QStringLiteral("just text"), {"in1", "in2"}, {"in[1]", "in[2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString table;
        int pin = 1;
        for (const QString& name : c.table) table += name + QStringLiteral("\tM") + QString::number(pin++) + u'\n';
        // The last two rows give no usable ports, and for them the rule of the bare table must
        // apply again: in1 and in2 become in[1] and in[2].
        const std::optional<PortNameHelper::DeclaredPorts> ports = PortNameHelper::DeclaredPortsOf(c.module);
        for (const XdcVendorInfo& v : XdcVendors()) {
            // The vendor must be set before each Generate call, and WrittenBy must get the same
            // one, or the pattern would not fit the output.
            XdcGenerator::SetCurrentVendor(v.Id);
            QStringList written = WrittenBy(XdcGenerator::Generate(table, ports), v.Id);
            written.sort();
            EXPECT_EQ(written, c.written) << v.Name;
        }
    }
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
}

// Over generated modules and tables: a name is indexed exactly when its stem is a vector port and
// it is no port itself, and the Altera course's in1/in2 never become bits of a bus.
TEST(XdcBusNames, GeneratedNamesFollowTheDeclaration) {
    std::mt19937 rng(1290);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList stems = {"in", "led", "sw", "spi_dq", "key", "tx"};
    for (int round = 0; round < 200; ++round) {
        QSet<QString> vectors;
        QSet<QString> scalars;
        QStringList declarations;
        for (const QString& stem : stems) {
            // Each stem becomes an eight-bit vector, the three scalars stem0 to stem2, or nothing
            // at all, so the table below also meets names the module does not have.
            switch (pick(3)) {
            case 0: vectors.insert(stem); declarations << QStringLiteral("output [7:0] ") + stem; break;
            case 1:
                for (int bit = 0; bit < 3; ++bit) {
                    scalars.insert(stem + QString::number(bit));
                    declarations << QStringLiteral("input ") + stem + QString::number(bit);
                }
                break;
            default: break;
            }
        }
        // When no stem is declared, clk still gives the header a port, so DeclaredPortsOf has a
        // result and the assertion below can demand one.
        declarations << QStringLiteral("input clk");
        const QString module = QStringLiteral("module m(") + declarations.join(QStringLiteral(", ")) +
                               QStringLiteral(");\nendmodule\n");
        QString table;
        QStringList expected;
        for (int i = 0; i < 1 + pick(8); ++i) {
            const QString stem = stems[pick(int(stems.size()))];
            // Numbers run from 0 to 3 but scalars end at 2, so in3 beside in0 to in2 is an
            // undeclared name and must stay in3.
            const QString name = stem + QString::number(pick(4));
            // Two blanks part name and pin here, where the tests above use a tab, so both
            // separators are covered.
            table += name + QStringLiteral("  A") + QString::number(i + 1) + u'\n';
            expected << (vectors.contains(stem) && !scalars.contains(name) ? stem + u'[' + name.mid(stem.size()) + u']'
                                                                           : name);
        }
        expected.sort();
        SCOPED_TRACE(module.toStdString() + table.toStdString());
        const auto ports = PortNameHelper::DeclaredPortsOf(module);
        ASSERT_TRUE(ports.has_value());
        for (const XdcVendorInfo& v : XdcVendors()) {
            XdcGenerator::SetCurrentVendor(v.Id);
            QStringList written = WrittenBy(XdcGenerator::Generate(table, ports), v.Id);
            written.sort();
            EXPECT_EQ(written, expected) << v.Name;
        }
    }
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
}

}  // namespace
