// Both instance scans over keyword shapes that are no instantiation and over instantiations of
// every shape: what the signal queries call connected to an instance port, and the tree's instances.
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/InstanceSyntax.h"
#include "Hierarchy/SignalTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The declaration mentions x in each text, so a query that took a bare mention for a connection
// would fail the rows that expect false.
QString InModule(const std::string& body) { return Q("module top (input clk);\n  wire x, y, a, b;\n" + body + "endmodule\n"); }

// "type name {port=signal,...}" of each instance, in order.
std::string TreeOf(const QString& text) {
    // Ports are sorted as text, so the expected strings do not depend on map order: sub v (x, a)
    // gives "sub v {__pos_0=x,__pos_1=a}". No instance gives an empty string.
    std::string out;
    for (const ModuleDef& m : HierarchyParser::Parse(text, QStringLiteral("t.v")))
        for (const InstInfo& i : m.Instances) {
            QStringList ports;
            for (const auto& [port, signal] : i.PortMap) ports << port + u'=' + signal;
            ports.sort();
            out += (out.empty() ? "" : "; ") + (i.ModuleType + u' ' + i.InstanceName).toStdString() + " {" +
                   ports.join(u',').toStdString() + "}";
        }
    return out;
}

}  // namespace

// Each body is read twice, by the signal queries and by the module tree, and the two may differ: a
// gate, or an instance behind if (G) on the same line, connects x while the tree column stays
// empty.
TEST(InstanceSyntax, KeywordShapesAreNoInstancesAndEveryInstanceShapeIs) {
    struct Row {
        const char* body;
        bool connected;  // x, as the signal queries see it
        const char* tree;
    } rows[] = {
        // No instantiation: a keyword where a module or an instance name would stand, or a call.
        {"  always @(posedge clk) if (a) y <= 1; else if (x) y <= 0;\n", false, ""},
        {"  always @(posedge clk) begin\n    if (a) begin y <= 1; end else if (x) begin y <= 0; end\n  end\n", false, ""},
        {"  initial begin : lbl\n    do_it(x);\n  end\n", false, ""},
        {"  initial begin : lbl do_it (x); end\n", false, ""},
        {"  assign #(2) y = f (x);\n", false, ""},
        {"  always @* case (x) 1'b0: y = a; default: y = b; endcase\n", false, ""},
        {"  always @* unique case (x) 1'b0: y = a; default: y = b; endcase\n", false, ""},
        {"  always_comb unique0 casez (x) default: y = a; endcase\n", false, ""},
        {"  always @* priority if (x) y = a;\n", false, ""},
        {"  initial begin\n    for (i = 0; i < x; i = i + 1) y = i;\n  end\n", false, ""},
        {"  initial begin while (x) #1; end\n", false, ""},
        {"  initial begin repeat (x) @(posedge clk); end\n", false, ""},
        {"  initial begin wait (x); end\n", false, ""},
        {"  initial begin #(5) send (x); end\n", false, ""},
        {"  initial fork do_it (x); join\n", false, ""},
        {"  initial do_it (x);\n", false, ""},
        {"  final report (x);\n", false, ""},
        {"  always @* if (a) y = 1; else do_it (x);\n", false, ""},
        {"  function automatic my_t f (input x); return g (x); endfunction\n", false, ""},
        {"  function my_t f (input x); f = x; endfunction\n", false, ""},
        {"  function pkg::my_t f (input x); endfunction\n", false, ""},
        {"  function automatic\n    my_t f (input x);\n  endfunction\n", false, ""},
        {"  task automatic t (input x); endtask\n", false, ""},
        {"  assert property (@(posedge clk) x |-> a);\n", false, ""},
        {"  c1: cover property (@(posedge clk) x);\n", false, ""},
        {"  assume property (@(posedge clk) disable iff (x) a);\n", false, ""},
        {"  property p; @(posedge clk) a |-> b until (x); endproperty\n", false, ""},
        {"  sequence s; a throughout (x); endsequence\n", false, ""},
        {"  covergroup cg @(posedge clk);\n    cp: coverpoint a iff (x);\n    cr: cross a, b,\n      c iff (x);\n"
         "  endgroup\n",
         false, ""},
        {"  initial begin\n    `WAIT_RESET\n    if (x) y = 1;\n  end\n", false, ""},
        // Instantiations.
        {"  sub u (.a(x));\n", true, "sub u {a=x}"},
        {"  sub #(.W(8)) u (.a(x));\n", true, "sub u {a=x}"},
        {"  sub #8 u (.a(x));\n", true, "sub u {a=x}"},
        {"  sub u [3:0] (.a(x));\n", true, "sub u {a=x}"},
        {"  sub \\u.esc  (.a(x));\n", true, "sub \\u.esc {a=x}"},
        {"  sub a1 (.a(y)), a2 (.a(x));\n", true, "sub a1 {a=y}; sub a2 {a=x}"},
        {"  sub #(.W(8))\n    u_a (.a(y)),\n    u_b [1:0] (\n      .a(x)\n    );\n", true, "sub u_a {a=y}; sub u_b {a=x}"},
        {"  if (G) begin : g\n    sub u (.a(x));\n  end\n", true, "sub u {a=x}"},
        {"  if (G)\n    sub u (.a(y));\n  else\n    sub v (x, a);\n", true, "sub u {a=y}; sub v {__pos_0=x,__pos_1=a}"},
        {"  if (G) sub u (.a(y)); else sub v (.a(x));\n", true, ""},  // the tree reads a line's first word only
        {"  case (M)\n    0:\n      sub u (.a(y));\n    default:\n      sub v (.a(x));\n  endcase\n", true,
         "sub u {a=y}; sub v {a=x}"},
        {"  for (genvar i = 0; i < 2; i++) begin : gl\n    sub u (.a(x));\n  end\n", true, "sub u {a=x}"},
        {"  for (genvar i = 0; i < 2; i++) begin : gl sub u (.a(x)); end\n", true, ""},
        {"  sub\n    // the unit\n    u /* c */\n    (.a(x));\n", true, "sub u {a=x}"},
        {"  (* keep *) sub u (.a(x));\n", true, "sub u {a=x}"},
        {"`ifndef A\n  sub u (.a(x));\n`endif\n`include \"x.vh\"\n  sub v (.a(y));\n", true, "sub u {a=x}; sub v {a=y}"},
        {"  Else u (.a(x));\n  Cover c (.a(y));\n", true, "Else u {a=x}; Cover c {a=y}"},  // names as spelled
        {"  and g (y, x, a);\n", true, ""},  // a gate: connected, but no module of the tree
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        const QString text = InModule(r.body);
        EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(text, QStringLiteral("x")), r.connected);
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(text, QStringLiteral("x"), {}), r.connected);
        EXPECT_EQ(TreeOf(text), r.tree);
    }
    // Outside a module body: a macro as the type, «bind».
    for (const char* text : {"`SUB u (.a(x));\n", "bind top sub u_b (.a(x));\n", "bind top.u_dut sub u_b (.a(x));\n"}) {
        // These texts hold no module at all, so the query cannot rely on a module body to find the
        // connection.
        SCOPED_TRACE(text);
        EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(Q(text), QStringLiteral("x")));
    }
    // An interface head has the same two words and parenthesised list as an instantiation, yet its
    // port x is no connection.
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(Q("interface bus_if (input x);\nendinterface\n"), QStringLiteral("x")));
}

// The match is on the whole word in its exact case, so Else can name a module, and elsee or _else
// is not caught by the keyword inside it.
TEST(InstanceSyntax, ReservedWordsAsWritten) {
    for (const char* w : {"else", "iff", "throughout", "unique0", "automatic", "void", "interface", "and", "xor"})
        EXPECT_TRUE(InstanceSyntax::IsReserved(QString::fromLatin1(w))) << w;
    for (const char* w : {"Else", "ELSE", "sub", "elsee", "", "_else"}) EXPECT_FALSE(InstanceSyntax::IsReserved(QString::fromLatin1(w))) << w;
    EXPECT_TRUE(InstanceSyntax::IsGate(u"nmos"));
    EXPECT_FALSE(InstanceSyntax::IsGate(u"else"));
}

namespace {

// A module body of statements that connect no instance, each naming a signal n<k>, between
// instantiations of every shape, each connecting a signal c<k>.
class Body {
public:
    // What the generator wrote for one instance, to be compared with what both readers find.
    // Signal is unique to the instance, so a query for it tests this one connection.
    struct Inst {
        std::string Type, Name, Signal;
        // Counted from 1: the line of the type for the first instance of a statement, the line of
        // its own name for those after a comma.
        int Line = 0;
        bool Positional = false;
        bool Tree = true;  // the tree reads it (a gate it does not)
    };

    // Writes 2 to 13 statements, about two in five of them noise. Pick is the only source of
    // chance, so a failing seed writes the same body again.
    explicit Body(unsigned seed) : m_rng(seed) {
        m_text = "module top (input clk);\n  wire a, b;\n";
        for (int k = Pick(12) + 2; k > 0; --k) Pick(5) < 2 ? Noise() : Instances();
        m_text += "endmodule\n";
    }
    QString Text() const { return Q(m_text); }
    const std::vector<Inst>& Insts() const { return m_insts; }
    const std::vector<std::string>& Unconnected() const { return m_unconnected; }

private:
    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    // The line on which the next appended text starts, so it has to be asked before appending:
    // after the two head lines m_text holds two breaks and this gives 3.
    int Line() const { return static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n')) + 1; }

    // Puts one fresh name into each placeholder of a random form. Many forms place it in
    // parentheses after two words, such as else if (n3), which a loose scan would read as type,
    // name and connections.
    void Noise() {
        static const char* const forms[] = {
            "always @(posedge clk) if (a) r <= 1; else if (@) r <= 0;",
            "always @(posedge clk) begin\n    if (a) begin r <= 1; end else if (@) begin r <= 0; end\n  end",
            "initial begin : lb\n    do_it(@);\n  end",
            "initial begin : lb do_it (@); end",
            "always @* unique case (@) 1'b0: r = a; default: r = b; endcase",
            "always @* priority if (@) r = a;",
            "initial begin\n    repeat (@) @(posedge clk);\n    wait (@);\n    #(5) send (@);\n  end",
            "initial fork do_it (@); join",
            "initial do_it (@);",
            "function automatic my_t f (input @); return g (@); endfunction",
            "function\n    pkg::my_t h (input @);\n  endfunction",
            "task automatic t (input @); endtask",
            "assert property (@(posedge clk) @ |-> a);",
            "cv: cover property (@(posedge clk) disable iff (@) a);",
            "initial begin\n    `WAIT_RESET\n    if (@) r = 1;\n  end",
            "covergroup cg @(posedge clk);\n    cp: coverpoint a iff (@);\n  endgroup",
        };
        const std::string n = "n" + std::to_string(m_serial++);
        std::string s = forms[Pick(static_cast<int>(std::size(forms)))];
        // "@" alone stands for the signal; "@(" is an event control.
        for (std::size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + 1))
            if (at + 1 < s.size() && s[at + 1] != '(' && s[at + 1] != '*') s.replace(at, 1, n);
        if (s.back() == '@') s.replace(s.size() - 1, 1, n);
        m_text += "  " + s + "\n";
        m_unconnected.push_back(n);
    }

    // Two of the gaps hold a "(" inside a comment, which must not be taken for the start of a
    // list. The line comment ends with a break, or it would swallow the text after it.
    std::string Gap() {
        static const char* const gaps[] = {" ", "\n    ", " /* ( */ ", " // c (\n    ", "\t"};
        return gaps[Pick(static_cast<int>(std::size(gaps)))];
    }

    // One instance: its name, ranges and connections, appended to the text. `positional`: it may
    // connect by position (the tree reads a first instance's parameters as named connections).
    void Write(Inst inst, bool first, bool positional) {
        // inst is a copy, so the caller can pass the same one again for the next instance. Signal
        // and name take a number each, for example c4 on u5.
        inst.Signal = "c" + std::to_string(m_serial++);
        inst.Name = "u" + std::to_string(m_serial++);
        if (!first) {
            // The comma and break go in first, because Line counts the breaks already in m_text.
            m_text += ",\n    ";
            inst.Line = Line();  // the line of its name
        }
        std::string s = inst.Name;
        if (Pick(4) == 0) s += Gap() + "[1:0]";
        inst.Positional = positional && Pick(3) == 0;
        s += Gap() + (inst.Positional ? "(" + inst.Signal + ", a)" : "(\n      .a(" + inst.Signal + "),\n      .b()\n    )");
        m_text += s;
        m_insts.push_back(inst);
    }

    // A statement of one or more instances of a type.
    void Instantiation(const std::string& indent) {
        // Else and Begin differ from keywords in case alone and have to be read as module types.
        // The gate "and" is seen by the signal query but not by the tree.
        static const char* const types[] = {"sub", "leaf", "Else", "Begin", "BUFG", "and"};
        static const char* const values[] = {"", "#(.W(8))", "#8", "#(\n      .W(2)\n    )"};
        Inst inst;
        inst.Type = types[Pick(static_cast<int>(std::size(types)))];
        inst.Tree = inst.Type != "and";
        m_text += indent;
        if (Pick(4) == 0) m_text += "(* keep *)" + (Pick(2) ? std::string(" ") : "\n" + indent);
        // Taken after the attribute, which may end in a line break, and before any gap that
        // follows the type.
        inst.Line = Line();
        m_text += inst.Type;
        const std::string v = inst.Tree ? values[Pick(static_cast<int>(std::size(values)))] : "";
        // Without a value, one blank or break parts type and name. With one, gaps stand on both
        // sides and may carry comments or breaks, so the name can land lines below inst.Line.
        m_text += v.empty() ? (Pick(2) ? " " : "\n    ") : Gap() + v + Gap();
        const int more = Pick(4) == 0 ? 1 + Pick(2) : 0;
        // A lone instance after #(.W(8)) has to connect by name. After #8, after no value, or when
        // more instances follow, it may connect by position.
        Write(inst, true, more > 0 || v.find('(') == std::string::npos);
        for (int k = more; k > 0; --k) Write(inst, false, true);
        m_text += ";\n";
    }

    // Each shape starts the instantiation on a line of its own, since the tree reads a line's
    // first word only and would miss it behind an if or begin. The if/else and case shapes write
    // two statements each.
    void Instances() {
        const std::string k = std::to_string(m_serial++);
        switch (Pick(5)) {
        case 0:
            m_text += "  if (G) begin : g" + k + "\n";
            Instantiation("    ");
            m_text += "  end\n";
            break;
        case 1:
            m_text += "  if (G)\n";
            Instantiation("    ");
            m_text += "  else\n";
            Instantiation("    ");
            break;
        case 2:
            m_text += "  for (genvar i = 0; i < 2; i++) begin : f" + k + "\n";
            Instantiation("    ");
            m_text += "  end\n";
            break;
        case 3:
            m_text += "  case (M)\n    0:\n";
            Instantiation("      ");
            m_text += "    default:\n";
            Instantiation("      ");
            m_text += "  endcase\n";
            break;
        default:
            Instantiation("  ");
        }
    }

    std::mt19937 m_rng;
    // One counter numbers signals, instances and block labels, so no number is used twice in a
    // body.
    int m_serial = 0;
    std::string m_text;
    std::vector<Inst> m_insts;
    std::vector<std::string> m_unconnected;
};

}  // namespace

// Both readers are checked against the record: each c<k> is connected, gates included, no n<k> is,
// and the tree holds the instances other than gates.
TEST(InstanceSyntax, GeneratedBodiesConnectTheWrittenInstancesOnly) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        const Body body(seed);
        const QString text = body.Text();
        SCOPED_TRACE(text.toStdString());
        for (const Body::Inst& inst : body.Insts())
            EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(text, Q(inst.Signal))) << inst.Name;
        for (const std::string& n : body.Unconnected()) EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(text, Q(n))) << n;
        // Gates are left out but the written order stays, so found and expected can be compared
        // index by index.
        std::vector<Body::Inst> expected;
        for (const Body::Inst& inst : body.Insts())
            if (inst.Tree) expected.push_back(inst);
        const std::vector<ModuleDef> modules = HierarchyParser::Parse(text, QStringLiteral("t.v"));
        ASSERT_EQ(modules.size(), 1u);
        const std::vector<InstInfo>& found = modules[0].Instances;
        // The loop indexes expected by the size of found, so a difference has to end the test
        // here.
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(expected[i].Name);
            EXPECT_EQ(found[i].ModuleType, Q(expected[i].Type));
            EXPECT_EQ(found[i].InstanceName, Q(expected[i].Name));
            EXPECT_EQ(found[i].Line, expected[i].Line);
            // A missing port becomes an empty string and fails the comparison, instead of reading
            // an empty optional.
            EXPECT_EQ(found[i].PortMap.Value(expected[i].Positional ? u"__pos_0" : u"a").value_or(QString()),
                      Q(expected[i].Signal));
            // By position, (c4, a) gives 2 ports. By name, .a(c4), .b() gives 1, because the empty
            // .b() adds no entry.
            EXPECT_EQ(found[i].PortMap.size(), expected[i].Positional ? 2 : 1);
        }
    }
}
