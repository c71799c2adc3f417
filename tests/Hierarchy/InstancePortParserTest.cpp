/*
 * Feeds literal instantiation text to InstancePortParser and compares the ports it returns. The
 * table test flattens each PortMap with Dump, so one string checks names, signals and order
 * together. The other tests ask the map directly for its wildcard mark and exact-case lookup, or
 * call the splitting helpers on their own, and the last one feeds very long lists.
 */
#include "Hierarchy/InstancePortParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "key=value" entries in map order, joined by ", ".
std::string Dump(const PortMap& map) {
    // An empty map gives an empty string, which is how the rows below expect no connection at all.
    QStringList parts;
    for (const auto& [key, value] : map) parts.append(key + '=' + value);
    return parts.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// The number in __pos_<n> counts the signals accepted so far, not the place in the list: in (a,
// 8'h0, b) the literal takes no number, so b becomes __pos_1.
TEST(InstancePortParser, ConnectionTextGivesOrderedPorts) {
    struct Row {
        const char* text;
        const char* ports;
    } rows[] = {
        {".clk(clk), .rst_n(rst_n)", "clk=clk, rst_n=rst_n"},
        {".d(data[7:0])", "d=data"},
        {".d (data [3])", "d=data"},
        {".q()", ""},
        {".a(x), .b(8'd0)", "a=x"},
        {".c({a,b})", ""},
        {".x(f(y))", ""},
        {"u1 (a, b[1], c + d)", "__pos_0=a, __pos_1=b"},
        {"u1 (a, 8'h0, b)", "__pos_0=a, __pos_1=b"},
        {".CLK(a), .clk(b)", "CLK=a, clk=b"},  // two ports: Verilog names are case-sensitive
        {".clk(a), .clk(b)", "clk=b"},
        {"no list at all", ""},
        {"", ""},
        {"u1 ({a, b}, [c], c)", "__pos_0=c"},
        {"u1 (a, b", ""},
        {".数据(信号)", "数据=信号"},
        // A parameter list is no connection list.
        {"fifo #(8) u1 (a, b)", "__pos_0=a, __pos_1=b"},
        {"fifo #(.W(W)) u1 (.d(x))", "d=x"},
        {"fifo #(.W(8)) u1 (a, b)", "__pos_0=a, __pos_1=b"},
        {"fifo # ( .W(8), .D((4)) )\r\n u1 (\r\n a,\r\n b);\r\n", "__pos_0=a, __pos_1=b"},
        {"sub\r\n#(\r\n.W(8)\r\n) u1 (\r\n.a(x));\r\n", "a=x"},
        {"fifo u1 (a, b) #(c)", "__pos_0=a, __pos_1=b"},
        // Without its ")" the list is read as it stands.
        {"fifo #(.W(8) u1 (a, b", ""},
        {"fifo #(x, u1 (a, b)", ""},
        {"fifo #(w u1 (.a(x)", "a=x"},
        // Implicit connections name the port and the signal alike; «.*» adds no entry itself.
        {"u1 (.clk, .d(x),\r\n .rst\r\n);", "clk=clk, d=x, rst=rst"},
        {"u1 (.*, .q(y))", "q=y"},
        {"u1 (a.b, 1.5, c)", "__pos_0=c"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Dump(InstancePortParser::Parse(QString::fromUtf8(r.text))), r.ports);
    }
}

// A blank between the dot and the star still makes a wildcard, but the .* inside b.*c does not.
TEST(InstancePortParser, WildcardMarksTheMap) {
    EXPECT_TRUE(InstancePortParser::Parse(QStringLiteral("u1 (.*)")).Wildcard());
    EXPECT_TRUE(InstancePortParser::Parse(QStringLiteral("u1 (.a(b), . *)")).Wildcard());
    EXPECT_FALSE(InstancePortParser::Parse(QStringLiteral("u1 (.a(b))")).Wildcard());
    EXPECT_FALSE(InstancePortParser::Parse(QStringLiteral("u1 (a, b.*c)")).Wildcard());
}

TEST(InstancePortParser, LookupIsExactAndALaterValueReplaces) {
    const PortMap map = InstancePortParser::Parse(QStringLiteral(".Data_In(a), .CLK(c), .data_in(b), .CLK(d)"));
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map.Value(u"Data_In"), QStringLiteral("a"));
    EXPECT_EQ(map.Value(u"data_in"), QStringLiteral("b"));
    EXPECT_EQ(map.Value(u"CLK"), QStringLiteral("d"));
    // Sorted keys would put CLK first, so Data_In in front shows that entries keep the written
    // order.
    EXPECT_EQ(map.Entries().front().first, QStringLiteral("Data_In"));
    EXPECT_FALSE(map.Contains(u"clk"));
    EXPECT_FALSE(map.Contains(u"DATA_IN"));
    EXPECT_FALSE(map.Value(u"q").has_value());
}

TEST(InstancePortParser, SignalNamesAndSplits) {
    EXPECT_EQ(InstancePortParser::ExtractSignalName(u"data [3:0]"), QStringLiteral("data"));
    // One trailing select is dropped, as in data [3:0], but two as in a[1][2] give no name.
    for (const char16_t* bad : {u"", u"8'h0", u"1a", u"a + b", u"{a}", u"a[1][2]", u"f(x)"})
        EXPECT_FALSE(InstancePortParser::ExtractSignalName(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    // Pieces keep their leading blanks and a blank last piece is dropped, while an empty first
    // piece stays, as ",x" shows.
    EXPECT_EQ(InstancePortParser::SplitByCommaIgnoreBraces(u"a, f(b, c), {d, e},  "),
              (QStringList{"a", " f(b, c)", " {d, e}"}));
    EXPECT_EQ(InstancePortParser::SplitByCommaIgnoreBraces(u",x"), (QStringList{"", "x"}));
    EXPECT_EQ(InstancePortParser::ExtractPositionalSignals(u"m #(8) u (a)"), QStringList());
}

TEST(InstancePortParser, LongConnectionListsStayLinear) {
    // A named scan with no ")" after it, and thousands of ports on one line.
    QString open = QStringLiteral("u (");
    // Each .a( could start a search for its ")" that runs to the end. 200000 of those over 600000
    // characters take billions of steps, so a quadratic parser shows as a very slow test, not as a
    // failed expectation.
    for (int i = 0; i < 200000; ++i) open += QStringLiteral(".a(");
    EXPECT_TRUE(InstancePortParser::Parse(open).isEmpty());
    QString many = QStringLiteral("u (");
    for (int i = 0; i < 50000; ++i) many += QStringLiteral(".p%1(s%1), ").arg(i);
    const PortMap map = InstancePortParser::Parse(many + ')');
    EXPECT_EQ(map.size(), 50000);
    EXPECT_EQ(map.Value(u"p49999"), QStringLiteral("s49999"));
}
