// Module heads written over several lines, with comments, lifetimes, "macromodule" and CR LF, and
// names that are keywords in another case: the scan, the first-module lookup and the signal and
// jump searches read them as the compiler does.
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/JumpResolver.h"
#include "Hierarchy/SignalTracker.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// "name@line" of each module, then " > type inst@line" of each of its instances.
std::string Scan(const QString& text) {
    QStringList out;
    // The line printed for a module is that of its keyword, not of its name, so a head whose name
    // comes lines later still reads as @1.
    for (const ModuleDef& m : HierarchyParser::Parse(text, QStringLiteral("/p/x.v"))) {
        QString s = QStringLiteral("%1@%2").arg(m.Name).arg(m.Line);
        for (const InstInfo& i : m.Instances) s += QStringLiteral(" > %1 %2@%3").arg(i.ModuleType, i.InstanceName).arg(i.Line);
        out << s;
    }
    // As a std::string the result is compared with a row's const char* by content, and gtest
    // prints it readably when they differ.
    return out.join(QStringLiteral("; ")).toStdString();
}

}  // namespace

TEST(ModuleHeads, EveryShapeOfTheHeadIsFound) {
    // An empty expectation means that no module comes back. That covers a keyword without a name
    // after it, "#(1)" where the name belongs, and an interface followed by the keyword class. An
    // escaped name keeps its backslash and ends at the space before the semicolon.
    struct Row {
        const char* text;
        const char* modules;
    } rows[] = {
        {"module\n  leaf #(parameter W = 1) (input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@3"},
        {"module\n leaf (\n  input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@4"},
        {"module /* c */ leaf (input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@2"},
        {"module /* two\n lines */ leaf;\n  sub u (a);\nendmodule", "leaf@1 > sub u@3"},
        {"module // c\n\n  leaf;\n  sub u (a);\nendmodule", "leaf@1 > sub u@4"},
        {"module automatic leaf (input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@2"},
        {"module static\n  leaf;\nendmodule", "leaf@1"},
        {"module leaf\n  #(parameter W = 1)\n  (input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@4"},
        {"module leaf\n(input a);\nendmodule", "leaf@1"},
        {"module leaf\n;\n  sub u (a);\nendmodule", "leaf@1 > sub u@3"},
        {"macromodule leaf (input a);\n  sub u (a);\nendmodule", "leaf@1 > sub u@2"},
        {"macromodule\r\n  leaf (input a);\r\n  sub u (a);\r\nendmodule\r\n", "leaf@1 > sub u@3"},
        {"module\r\n\r\n  leaf;\r\n  sub u (a);\r\nendmodule\r\n", "leaf@1 > sub u@4"},
        {"module\n  \\esc.v2 ;\n  sub u (a);\nendmodule", "\\esc.v2@1 > sub u@3"},
        {"module\n  leaf; endmodule\nmodule b; sub u (a); endmodule", "leaf@1; b@3"},
        // Neighbours: no head.
        {"// module leaf;\n/* module\n  other; */\nwire x;", ""},
        {"initial $display(\"module\n leaf\");", ""},
        {"endmodule\nmodule\n", ""},
        {"module\n  #(1) (a);", ""},
        {"modules leaf;\nMODULE leaf2;\nModule leaf3;", ""},
        {"interface\n  class c;\nendclass", ""},
        {"interface\n  bus_if;\nendinterface", "bus_if@1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Scan(Q(r.text)), r.modules);
    }
}

// Both lookups run on each row and must agree. They pass over a module in a comment, an interface
// and a "MODULE" in capitals: "MODULE Top_1 (a);" followed by "module b;" gives b.
TEST(ModuleHeads, TheFirstModuleNameReadsTheSameHeads) {
    struct Row {
        const char* text;
        const char* name;
    } rows[] = {
        {"module\n  leaf #(\n parameter W = 1) ();", "leaf"},
        {"// module fake;\nmacromodule /* c */ real_one;", "real_one"},
        {"module automatic\n  leaf;", "leaf"},
        {"/*\nmodule c\n*/", ""},
        {"MODULE Top_1 (a);\nmodule b;", "b"},
        {"interface i;\nendinterface\nmodule m;", "m"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // An empty and a null QString compare equal, so the row without a module accepts either as
        // the answer for nothing found.
        EXPECT_EQ(HierarchyParser::FirstModuleName(Q(r.text)), Q(r.name));
        EXPECT_EQ(SignalTracker::FindModuleName(Q(r.text)), Q(r.name));
    }
}

TEST(ModuleHeads, HeaderPortsOfASplitHead) {
    const QString text = Q("module\n  leaf\n  #(parameter W = 1)\n  (input a, output [1:0] y);\n  input b;\nendmodule");
    // The names come in the order of the text, the header's a and y first and then b from the
    // body's own input declaration. Neither the parameter W nor the range of y leaves a trace in
    // the list.
    EXPECT_EQ(HierarchyParser::ModulePorts(text, 1).join(','), Q("a,y,b"));
}

// Verilog tells case apart and its keywords are lower case, so Module, Input, Begin and Task are
// plain identifiers. The first text uses them as module, port, instance type and connected signal
// at once.
TEST(ModuleHeads, KeywordsInAnotherCaseAreNames) {
    // Modules named like keywords, instantiated and tracked.
    const QString text = Q("module Module (input Input, output Wire);\n"
                           "  Begin u1 (.Input(Input), .Wire(Wire));\n"
                           "  Task u2 (Input, Wire);\n"
                           "endmodule\n");
    EXPECT_EQ(Scan(text), "Module@1 > Begin u1@2 > Task u2@3");
    struct Row {
        const char* text;
        const char* sig;
        const char* direction;  // FindSignalDirection
        int declLine;           // FindDeclLine
    } rows[] = {
        {"Input a;\ninput b;", "a", "", -1},
        {"Input a;\ninput b;", "b", "input", 2},
        {"INPUT [3:0] s;", "s", "", -1},
        {"Wire w;\nReg r;\nLocalparam L = 1;", "w", "", -1},
        {"Wire w;\nReg r;\nLocalparam L = 1;", "L", "", -1},
        {"wire w;\nparameter P = 1;", "P", "", 2},
        {"output\n  Output;", "Output", "output", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const QString t = Q(r.text), sig = Q(r.sig);
        EXPECT_EQ(SignalTracker::FindSignalDirection(t, sig), Q(r.direction));
        EXPECT_EQ(SignalTracker::FindDeclLine(t, sig), r.declLine);
        // JumpText is built once from the text and then asked about the signal; its answers are
        // held to the same expected values as the static searches, so the two cannot drift apart.
        JumpText jump(t);
        EXPECT_EQ(jump.SignalDirection(sig), Q(r.direction));
        EXPECT_EQ(jump.DeclLine(sig), r.declLine);
    }
    EXPECT_FALSE(SignalTracker::IsDeclaredInput(Q("Input x;"), Q("x")));
    // The capitalised header gives no direction; the next check, the same text in lower case,
    // shows that the spelling alone makes the difference.
    EXPECT_EQ(SignalTracker::FindPortDirectionAnsi(Q("Module m (Input a);"), Q("a")), QString());
    EXPECT_EQ(SignalTracker::FindPortDirectionAnsi(Q("module m (input a);"), Q("a")), Q("input"));
    // An instance of a module "Module" is an instantiation, not a header.
    EXPECT_TRUE(SignalTracker::IsSignalInExternalInst(Q("module t;\n  Module u (.p(x));\nendmodule"), Q("x"), {Q("t")}));
}

TEST(ModuleHeads, TheTreeHoldsModulesNamedLikeKeywords) {
    const std::vector<SourceUnit> units = {
        {Q("/p/top.v"), Q("module top;\n  Module u1 ();\n  Begin\n    u2 ();\nendmodule\n")},
        {Q("/p/m.v"), Q("module\n  Module;\n  Task u3 ();\nendmodule\n")},
        {Q("/p/b.v"), Q("macromodule /* c */ Begin;\nendmodule\n")},
        {Q("/p/t.v"), Q("module automatic\r\n  Task\r\n  ;\r\nendmodule\r\n")},
    };
    // With an empty top name the root has to come out of the units themselves. Only top is
    // instantiated by no other module, so one root is expected; a head that was missed would
    // change the tree.
    const HierarchyResult result = HierarchyBuilder().Build(units, QString());
    ASSERT_EQ(result.Roots.size(), 1u) << result.Warnings.join('\n').toStdString();
    const HierarchyNode& top = *result.Root();
    EXPECT_EQ(top.Module, Q("top"));
    // The ASSERT ends the test here when the count is wrong, since the indexing below would
    // otherwise run past the children.
    ASSERT_EQ(top.Children.size(), 2u);
    EXPECT_EQ(top.Children[0]->Module, Q("Module"));
    // The file shows that the instance was joined to its definition, not merely listed under its
    // type name.
    EXPECT_EQ(top.Children[0]->File, Q("/p/m.v"));
    EXPECT_EQ(top.Children[1]->Module, Q("Begin"));
    EXPECT_EQ(top.Children[1]->File, Q("/p/b.v"));
    ASSERT_EQ(top.Children[0]->Children.size(), 1u);
    EXPECT_EQ(top.Children[0]->Children[0]->File, Q("/p/t.v"));
}
