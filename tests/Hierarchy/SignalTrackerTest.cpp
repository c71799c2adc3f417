#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/TextScans.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

const char* const kHeader =
    "// ports\n"
    "module top (\n"
    "    input clk,\n"
    "/*\n"
    "    input data_in,\n"
    "*/\n"
    "    input wire [7:0] data_in,\n"
    "    output reg q\n"
    ");\n";

}  // namespace

TEST(SignalTracker, PortDirectionAndLine) {
    struct Row {
        const char* text;
        const char* sig;
        const char* dir;
        int line;
    } rows[] = {
        {kHeader, "data_in", "input", 7},  // the commented one on line 5 is skipped
        {kHeader, "in", "", -1},           // not a whole word
        {kHeader, "q", "output", 8},
        {kHeader, "Q", "", -1},                  // a name matches only as spelled
        {"INPUT DATA;\n", "DATA", "", -1},  // keywords as spelled: "INPUT" is a name
        {"INPUT DATA;\ninput DATA;\n", "DATA", "input", 2},
        {"INPUT DATA;\n", "data", "", -1},
        {"wire a; // output a\n", "a", "", -1},
        {"  inout\n  pad;\n", "pad", "inout", 1},  // "\s" crosses the line end
        // Leading-comma lists: an entry opens with "," (or the header's "(") and ends without one.
        {"module m\n  ( input clk\n  ,output [31:0] mem_addr_o\n  , input rst\n  );\n", "mem_addr_o", "output", 3},
        {"module m\n  ( input clk\n  ,output [31:0] mem_addr_o\n  , input rst\n  );\n", "rst", "input", 4},
        {"module m\n  ( input clk\n  ,output [31:0] mem_addr_o\n  , input rst\n  );\n", "clk", "input", 2},
        {"", "a", "", -1},
        {kHeader, "", "", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.sig);
        EXPECT_EQ(SignalTracker::FindSignalDirection(Q(r.text), Q(r.sig)), Q(r.dir));
        EXPECT_EQ(SignalTracker::FindSignalLine(Q(r.text), Q(r.sig)), r.line);
    }
}

TEST(SignalTracker, DeclLinePrefersPortThenNetThenParameter) {
    QString late = QStringLiteral("module m;\n  wire w;\n");
    for (int i = 0; i < 37; ++i) late += u'\n';
    late += QStringLiteral("  output w;\n");  // line 40
    struct Row {
        QString text;
        const char* sig;
        int line;
    } rows[] = {
        {late, "w", 40},
        {Q("  reg [3:0] cnt;\n  logic x;\n"), "x", 2},
        {Q("parameter integer W = 8;\nlocalparam D=1;\n"), "W", 1},
        {Q("parameter integer W = 8;\nlocalparam D=1;\n"), "D", 2},
        {Q("/*\nwire w;\n*/\nassign w = 1;\n"), "w", -1},
        {Q("wire ww;\n"), "w", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString() + " / " + r.sig);
        EXPECT_EQ(SignalTracker::FindDeclLine(r.text, Q(r.sig)), r.line);
    }
}

TEST(SignalTracker, CountsWholeWordsOutsideCommentsAndStrings) {
    const QString text = Q("wire clk; // clk\nassign x = CLK & clk_en;\n$display(\"clk\");\nfoo u(.clk(clk));\nμclk clk");
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("clk")), 4);  // ".clk" is a whole word too, CLK another name
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("CLK")), 1);
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("clk"), Qt::CaseInsensitive), 5);  // as VHDL counts
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("")), 0);
    EXPECT_EQ(SignalTracker::CountSignalInFile(Q("aaaa"), Q("aa")), 0);  // search resumes behind each hit
    EXPECT_TRUE(SignalTracker::ContainsWholeWord(Q("// clk"), Q("clk")));
    EXPECT_FALSE(SignalTracker::ContainsWholeWord(Q("// clk"), Q("CLK")));
    EXPECT_FALSE(SignalTracker::ContainsWholeWord(Q("clk_in μclk"), Q("clk")));
}

TEST(SignalTracker, OutputSource) {
    struct Row {
        const char* text;
        bool driven;
    } rows[] = {
        {"reg q = 1'b0;\n", false},
        {"always @(posedge c) begin\n  q <= d;\nend\n", true},
        {"if (q == 1) x = 0;\n", false},
        {"assign q[3:0] = x;\n", true},
        {"// assign q = x;\n", false},
        {"output reg q = 0;\n", false},
        {"wire a, q = b;\n", false},      // a declaration line by its head
        {"x = 1; logic q = 1;\n", false}, // a declaration by "logic q"
        {"for (i = 0; i < 4; i = i + 1) q = i;\n", true},
        {"$display(\"q = 1\");\n", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(SignalTracker::IsOutputSource(Q(r.text), Q("q")), r.driven);
    }
}

TEST(SignalTracker, DeclaredInputCrossesLines) {
    EXPECT_TRUE(SignalTracker::IsDeclaredInput(Q("input a,\n      b,\n      c;\n"), Q("c")));
    EXPECT_FALSE(SignalTracker::IsDeclaredInput(Q("input a;\noutput c;\n"), Q("c")));
    EXPECT_FALSE(SignalTracker::IsDeclaredInput(Q("/* input c; */\n"), Q("c")));
}

TEST(SignalTracker, InstanceConnections) {
    const QString text = Q(
        "module top(input clk_in, output o);\n"
        "  BUFG u0 (.I(clk_in), .O(clk));\n"
        "  sub u1 (clk, {a, b}, rst);\n"
        "  // sub u2 (.x(hidden));\n"
        "  sub u3 (.y(f(g)), n);\n"
        "endmodule\n");
    struct Row {
        const char* sig;
        bool any;
        bool external;
    } rows[] = {
        {"clk", true, true},     // BUFG is outside the project
        {"clk_in", true, false}, // an input is never driven from outside
        {"rst", true, false},    // positional, but only in a project module
        {"a", true, false},      // "{a" holds a as a whole word
        {"hidden", false, false},
        {"n", true, false},
        {"o", false, false},
    };
    const QStringList project{Q("sub"), Q("top")};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sig);
        EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(text, Q(r.sig)), r.any);
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(text, Q(r.sig), project), r.external);
    }
    EXPECT_TRUE(SignalTracker::IsSignalInExternalInst(text, Q("rst"), {}));
    EXPECT_TRUE(SignalTracker::IsSignalInExternalInst(text, Q("rst"), {Q("SUB")}));  // SUB is not sub
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(text, Q("CLK")));

    // Parameterised and multi-line instantiations, implicit connections.
    const QString shapes = Q(
        "module top;\n"
        "  sub #(.W(8)) u1 (.a(p1));\n"
        "  sub #(\n    .W((A + B) * 2)\n  )\n  u2 // the second\n  (.a(p2));\n"
        "  BUFG\n  u3 [1:0]\n  (.I(p3));\n"
        "  sub u4 (.clk, .b(x),\n    .p4);\n"
        "  /* sub u5 (.a(p5)); */\n"
        "endmodule\n");
    for (const char* sig : {"p1", "p2", "p3", "clk", "p4"}) {
        SCOPED_TRACE(sig);
        EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(shapes, Q(sig)));
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(shapes, Q(sig), project), std::string(sig) == "p3");
    }
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(shapes, Q("p5")));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(shapes, Q("W")));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(Q("sub u (.a(x)"), Q("x")));  // no closing parenthesis
}

TEST(SignalTracker, ModuleName) {
    // The keyword as spelled, outside comments: "MODULE" is a name.
    EXPECT_EQ(SignalTracker::FindModuleName(Q("// x\n  MODULE Top_1 (a);\nmodule b;")), Q("b"));
    EXPECT_EQ(SignalTracker::FindModuleName(Q("/*\nmodule c\n*/")), QString());
    EXPECT_EQ(SignalTracker::FindModuleName(Q("// x\n  module\n  Top_1 (a);")), Q("Top_1"));
    EXPECT_EQ(SignalTracker::FindModuleName(Q("wire x;")), QString());
}

TEST(SignalTracker, MergeAndInverseDirections) {
    struct Row {
        const char* a;
        const char* b;
        const char* merged;
    } rows[] = {
        {"input", "output", "both"},  {"output", "inout", "inout"}, {"", "input", "input"},
        {"output", "", "output"},     {"input", "INPUT", "input"},  {"both", "input", "both"},
        {"both", "INOUT", "inout"},   {"", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        EXPECT_EQ(SignalTracker::MergeDirection(Q(r.a), Q(r.b)), Q(r.merged));
    }
    const char* inverse[][2] = {{"", ""}, {"input", "output"}, {"Output", "input"}, {"inout", "inout"}, {"both", "inout"}};
    for (const auto& r : inverse) EXPECT_EQ(SignalTracker::InverseDirection(Q(r[0])), Q(r[1])) << r[0];
}

TEST(SignalTracker, AnsiPortDirection) {
    const QString text = Q("module m #(parameter W = 1)\n(input a, b,\n output [W-1:0] c, inout d);\nendmodule\n");
    const char* rows[][2] = {{"a", "input"}, {"b", ""}, {"c", "output"}, {"d", "inout"}, {"m", ""}};
    for (const auto& r : rows) EXPECT_EQ(SignalTracker::FindPortDirectionAnsi(text, Q(r[0])), Q(r[1])) << r[0];
    EXPECT_EQ(SignalTracker::FindPortDirectionAnsi(Q("module m;\ninput a;\n"), Q("a")), QString());
}

TEST(SignalTracker, PortRoleFromChildren) {
    SignalTracker::ModuleTexts children{
        {Q("sink"), Q("module sink(input d);\nendmodule\n")},
        {Q("src"), Q("module src(q);\n  output q;\nendmodule\n")},
        {Q("pad"), Q("module pad(inout p);\nendmodule\n")},
    };
    struct Row {
        const char* text;
        const char* dir;
        bool differs;
        bool mixed;
    } rows[] = {
        {"sink u0 (.d(s));\n", "output", true, false},
        {"src u0 (.q(s));\n", "input", true, false},
        {"Src u0 (.q(s));\n", "", false, false},       // Src is no module of the texts
        {"sink u0 (.D(s));\n", "", true, false},      // sink has d, not D
        {"sink a (.d(s));\nsrc b (.q(s));\n", "", true, true},
        {"sink a (.d(s));\npad p (.p(s));\nsrc b (.q(s));\n", "inout", true, false},
        {"src u0 (.q(s[3:0]));\n", "input", true, false},
        {"sink u0 (s);\n", "", false, false},          // positional connections are not examined
        {"other u0 (.d(s));\n", "", false, false},     // not among the module texts
        {"sink u0 (.d(x));\n", "", false, false},
        {"sink #(.W(8)) u0 (.d(s));\n", "output", true, false},
        {"src #(\n  8\n)\n// q\nu0\n(\n  .q(s)\n);\n", "input", true, false},
        {"sink u0 (.*);\n", "", false, false},      // sink has no port s
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const SignalTracker::PortRole role = SignalTracker::DerivePortRoleDirection(Q(r.text), Q("s"), &children);
        EXPECT_EQ(role.Direction, Q(r.dir));
        EXPECT_EQ(role.NameDiffers, r.differs);
        EXPECT_EQ(role.Mixed, r.mixed);
    }
    for (const char* text : {"sink u (.d(d));", "sink u (.d);", "sink u (.x(y), .d\n);", "sink u (.*);",
                             "sink u (.x(y), .*);"}) {
        SCOPED_TRACE(text);
        const SignalTracker::PortRole same = SignalTracker::DerivePortRoleDirection(Q(text), Q("d"), &children);
        EXPECT_EQ(same.Direction, Q("output"));
        EXPECT_FALSE(same.NameDiffers);
    }
    EXPECT_EQ(SignalTracker::DerivePortRoleDirection(Q("sink u (.d(x), .*);"), Q("d"), &children).Direction, QString());
    EXPECT_EQ(SignalTracker::DerivePortRoleDirection(Q("sink u0 (.d(s));"), Q("s"), nullptr).Direction, QString());
}

// A large text answers the same when asked again and as a copy of it does; a copy changed in
// place answers for its own text, never for the one it came from.
TEST(SignalTracker, LargeTextAnswersStayRightAcrossCopiesAndChanges) {
    QString text = Q("module top(input clk, output q);\n");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("  sub u%1 (.a(n%1), .b(n%2)); // n_c%1\n").arg(i).arg(i + 1);
    text += Q("endmodule\n");
    ASSERT_GT(text.size(), 64 * 1024);
    const struct {
        const char* word;
        bool connected;
    } rows[] = {{"n0", true}, {"n2999", true}, {"n3000", true}, {"n_c5", false}, {"clk", false}, {"u5", false}};
    for (int round = 0; round < 2; ++round)
        for (const auto& r : rows) {
            SCOPED_TRACE(r.word);
            EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(text, Q(r.word)), r.connected);
            EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q(r.word)) > 0, r.connected || QLatin1String(r.word) == "clk" ||
                                                                              QLatin1String(r.word) == "u5");
        }
    // The same characters elsewhere, and a copy changed in place.
    const QString copy(text.constData(), text.size());
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(copy, Q("n7")));
    QString changed = text;
    changed.replace(Q(".a(n7)"), Q(".a(m7)"));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(changed, Q("m8")));
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(changed, Q("m7")));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(text, Q("m7")));
    // Commented out in the changed copy only.
    changed.replace(Q("  sub u9 "), Q("//sub u9 "));
    EXPECT_EQ(SignalTracker::CountSignalInFile(changed, Q("n9")), 1);
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("n9")), 2);
}

namespace {

// A netlist of `n` LUTs, each driving its own net and reading the one before.
QString Luts(int n) {
    QString text = Q("module netlist(input clk, input [63:0] d, output [63:0] q);\n");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("  wire n%1; LUT4 #(.INIT(16'h%2)) u_lut%1 (.I0(d[%3]), .I1(n%4), .I2(clk), .I3(1'b0), .O(n%1));\n")
                    .arg(i)
                    .arg(1000 + i % 9000)
                    .arg(i % 64)
                    .arg(i > 0 ? i - 1 : 0);
    return text + Q("  // LUT4 u_c (.O(n_cmt));\n  assign q = {n9999, d[62:0]};\nendmodule\n");
}

}  // namespace

// A name in one port of ten thousand instances: the answers of the whole text, found without
// cleaning it.
TEST(SignalTracker, NameInOnePortOfTenThousandInstances) {
    const QString text = Luts(10000);
    const QStringList project{Q("netlist")};
    TextScans::Clear();
    const long long cleanings = TextScans::Cleanings();
    struct Row {
        const char* sig;
        bool any, external, source;
        int count, decl;
        const char* dir;
    } rows[] = {
        {"n4321", true, true, false, 3, 4323, ""},   // wire, .O of its LUT and .I1 of the next
        {"n9999", true, true, false, 3, 10001, ""},  // the last LUT's output, read by the assignment
        {"n_cmt", false, false, false, 0, -1, ""},   // in a comment only
        {"clk", true, false, false, 10001, 2, ""},   // an input of the header's list; a "wire" line holds it
        {"q", false, false, true, 2, -1, ""},
        {"u_lut77", false, false, false, 1, 79, ""},  // an instance name connects nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sig);
        const QString sig = Q(r.sig);
        EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(text, sig), r.any);
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(text, sig, project), r.external);
        EXPECT_EQ(SignalTracker::IsOutputSource(text, sig), r.source);
        EXPECT_EQ(SignalTracker::CountSignalInFile(text, sig), r.count);
        EXPECT_EQ(SignalTracker::FindDeclLine(text, sig), r.decl);
        EXPECT_EQ(SignalTracker::FindSignalDirection(text, sig), Q(r.dir));
    }
    EXPECT_EQ(SignalTracker::FindModuleName(text), Q("netlist"));
    EXPECT_EQ(TextScans::Cleanings(), cleanings);
    // The same answers from the whole text.
    TextScans::Clear();
    const SignalTracker::WholeTextReading whole;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sig);
        EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(text, Q(r.sig)), r.any);
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(text, Q(r.sig), project), r.external);
        EXPECT_EQ(SignalTracker::FindDeclLine(text, Q(r.sig)), r.decl);
    }
}

// A query replaced by a newer request reads the stop flag inside its loop over the places, gives
// up at once and keeps no answer: asked again without the flag it answers in full.
TEST(SignalTracker, ReplacedQueryStopsInsideItsScan) {
    QString text = Q("module top;\n");
    for (int i = 0; i < 5000; ++i) text += QStringLiteral("  sub #(.W(s)) u%1 (.a(x%1));\n").arg(i);
    text += Q("  sub u_last (.a(s));\nendmodule\n");
    TextScans::Clear();
    int asked = 0;
    {
        // The flag turns at its fifth reading.
        const TextScans::StopWhen stop([&] { return ++asked >= 5; });
        const long long before = TextScans::StopChecks();
        EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(text, Q("s")));
        EXPECT_TRUE(TextScans::Stopped());
        EXPECT_EQ(asked, 5);  // read inside the scan, then not again
        EXPECT_EQ(TextScans::StopChecks() - before, 5);
        EXPECT_TRUE(SignalTracker::TrackCrossFile(Q("s"), {Q("/nowhere/a.v")}, nullptr, QString()).isEmpty());
    }
    EXPECT_FALSE(TextScans::Stopped());
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(text, Q("s")));
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, Q("s")), 5001);
}
