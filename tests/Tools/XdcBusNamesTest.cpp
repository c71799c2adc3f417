// A port table's trailing numbers become bus indexes only where the table holds a bus.

#include "Tools/XdcAltera.h"
#include "Tools/XdcAnlogic.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcGowin.h"
#include "Tools/XdcPango.h"
#include "Tools/XdcTemplateGenerator.h"
#include "Tools/XdcXilinx.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Row = XdcGenerator::PortRow;
using Rows = QList<Row>;

Rows RowsOf(const QStringList& names) {
    Rows rows;
    int pin = 1;
    for (const QString& n : names) rows.append({n, QStringLiteral("A") + QString::number(pin++), std::nullopt});
    return rows;
}

// The names each writer puts into its constraint lines, in the order written.
QStringList WrittenBy(const QString& out, XdcVendor vendor) {
    static const QRegularExpression xilinx(QStringLiteral("get_ports \\{ (\\S+)\\s*\\}"));
    static const QRegularExpression altera(QStringLiteral("^set_location_assignment \\S+\\s+-to (\\S+)"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression braces(QStringLiteral("^set_pin_assignment \\{\\s*(\\S+?)\\s*\\}"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression gowin(QStringLiteral("^IO_LOC \"([^\"]+)\""), QRegularExpression::MultilineOption);
    const QRegularExpression* re = &braces;
    if (vendor == XdcVendor::Xilinx) re = &xilinx;
    if (vendor == XdcVendor::Altera) re = &altera;
    if (vendor == XdcVendor::Gowin) re = &gowin;
    QStringList names;
    for (auto it = re->globalMatch(out); it.hasNext();) names << it.next().captured(1);
    return names;
}

const std::pair<XdcVendor, std::function<QString(const Rows&)>> kWriters[] = {
    {XdcVendor::Xilinx, [](const Rows& r) { return XdcXilinx::Generate(r, false); }},
    {XdcVendor::Altera, [](const Rows& r) { return XdcAltera::Generate(r, false); }},
    {XdcVendor::Anlogic, [](const Rows& r) { return XdcAnlogic::Generate(r); }},
    {XdcVendor::Gowin, [](const Rows& r) { return XdcGowin::Generate(r); }},
    {XdcVendor::Pango, [](const Rows& r) { return XdcPango::Generate(r); }},
};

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
    XdcGenerator::SetCurrentVendor(XdcVendor::Gowin);
    const QString out = XdcGenerator::Generate(QStringLiteral("WS2812\tJ16\nLED0\tK1\nLED1\tK2\nbad1\tnot_a_pin\n"));
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    EXPECT_EQ(WrittenBy(out, XdcVendor::Gowin), QStringList({"LED[0]", "LED[1]", "WS2812", "bad1"}));
}

TEST(XdcBusNames, TheTemplateWritesTheModulesNames) {
    int ports = 0;
    const QString out = XdcTemplateGenerator::Generate(
        QStringLiteral("module m(input uart_tx1, input uart_tx2, output [1:0] d, output LED01);\nendmodule\n"),
        XdcVendor::Gowin, ports);
    EXPECT_EQ(WrittenBy(out, XdcVendor::Gowin), QStringList({"LED01", "d[0]", "d[1]", "uart_tx1", "uart_tx2"}));
}

// Over generated tables: a name is written with an index exactly when its stem carries two
// different numbers without a leading zero in the table, and every vendor writes the same names.
TEST(XdcBusNames, GeneratedTablesFollowTheOneRule) {
    std::mt19937 rng(79);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList stems = {"led", "LED", "sw", "ws", "key_", "tx", "a1b", "btn"};
    for (int round = 0; round < 300; ++round) {
        QStringList table;
        const int n = 1 + pick(8);
        for (int i = 0; i < n; ++i) {
            QString name = stems[pick(int(stems.size()))];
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
        static const QRegularExpression split(QStringLiteral("^(.*[A-Za-z])([1-9]\\d*|0)$"));
        for (const QString& name : table)
            if (const auto m = split.match(name); m.hasMatch()) numbers[m.captured(1)].insert(m.captured(2));
        QStringList expected;
        for (const QString& name : table) {
            const auto m = split.match(name);
            expected << (m.hasMatch() && numbers[m.captured(1)].size() >= 2
                             ? m.captured(1) + QLatin1Char('[') + m.captured(2) + QLatin1Char(']')
                             : name);
        }
        expected.sort();
        SCOPED_TRACE(table.join(' ').toStdString());
        for (const auto& [vendor, write] : kWriters) {
            QStringList written = WrittenBy(write(RowsOf(table)), vendor);
            written.sort();
            EXPECT_EQ(written, expected) << XdcVendorName(vendor).toStdString();
        }
    }
}

}  // namespace
