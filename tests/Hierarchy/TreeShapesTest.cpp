// Module names spelled like keywords, recursive modules and every vendor's primitives in the tree.

#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/PrimitivesManager.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Pairs are path and source text. An empty top is passed on as it is, so the builder has to find
// the top by itself, as the tests here rely on. The units last only until the return, so the
// result must stand without them.
HierarchyResult Build(const std::vector<std::pair<QString, QString>>& files, const QString& top = {}) {
    std::vector<SourceUnit> units;
    for (const auto& [path, text] : files) units.push_back({path, text});
    return HierarchyBuilder().Build(units, top);
}

// "module:instance", two blanks deeper per level; a mark for a recursion and a cycle.
void Dump(const HierarchyNode& n, int depth, QStringList& out) {
    // The root is at depth 0 and has no instance name, so it reads "top:"; a grandchild at depth 2
    // gets four blanks, as in "    pc:lo ↻".
    QString line = QString(depth * 2, ' ') + n.Module + QLatin1Char(':') + n.Instance;
    // Recursive is a flag apart from Status. The marks are appended in this order, and the
    // expected strings below must follow it.
    if (n.Recursive) line += QStringLiteral(" ↻");
    if (n.Status == NodeStatus::Cycle) line += QStringLiteral(" cycle");
    if (n.Status == NodeStatus::UndefinedModule) line += QStringLiteral(" undefined");
    out << line;
    // Children are printed in stored order, and those below a marked node are printed too, so a
    // builder that went on past a recursion or a cycle would add lines and fail the comparison.
    for (const auto& c : n.Children) Dump(*c, depth + 1, out);
}

// All roots are printed at depth 0. A module wrongly taken for a second root shows up as one more
// line without indent, so comparing this text also checks the choice of tops.
std::string Tree(const HierarchyResult& r) {
    QStringList out;
    for (const auto& root : r.Roots) Dump(*root, 0, out);
    return out.join('\n').toStdString();
}

// Verilog keywords are case-sensitive, so "Module u1 (.a(x));" is an instance of a module called
// Module. A scanner that folds case would open a new module there, or with EndModule end the body
// early and lose u2.
TEST(TreeShapes, ModulesNamedLikeKeywordsInAnotherCase) {
    struct Case {
        const char* what;
        const char* text;
        const char* tree;
    } cases[] = {
        {"Module", "module top;\nModule u1 (.a(x));\nendmodule\nmodule Module(input a);\nendmodule\n",
         "top:\n  Module:u1"},
        {"Begin and Task", "module top;\nBegin u1 (.a(x));\nTask #(2) u2 (.a(x));\nendmodule\n"
                           "module Begin(input a);\nendmodule\nmodule Task #(parameter N = 1)(input a);\nendmodule\n",
         "top:\n  Begin:u1\n  Task:u2"},
        {"End, Input, Wire, Always", "module top;\nEnd e (.a(x));\nInput i (.a(x));\nWire w (.a(x));\n"
                                     "Always l (.a(x));\nendmodule\nmodule End(input a);\nendmodule\n"
                                     "module Input(input a);\nendmodule\nmodule Wire(input a);\nendmodule\n"
                                     "module Always(input a);\nendmodule\n",
         "top:\n  End:e\n  Input:i\n  Wire:w\n  Always:l"},
        {"EndModule is a name, not the end of the body",
         "module top;\nEndModule u1 (.a(x));\nsub u2 (.a(x));\nendmodule\nmodule EndModule(input a);\nendmodule\n"
         "module sub(input a);\nendmodule\n",
         "top:\n  EndModule:u1\n  sub:u2"},
        // Neighbours: the keywords as written stay keywords.
        {"lower-case keywords open no instance",
         "module top;\nbegin : b\nend\ntask t (input a);\nendtask\nassign x = (y);\nsub u (.a(x));\nendmodule\n"
         "module sub(input a);\nendmodule\n",
         "top:\n  sub:u"},
        {"an undefined Module stays undefined", "module top;\nModule u1 (.a(x));\nendmodule\n",
         "top:\n  Module:u1 undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name of the top is left out, so each row also needs top to be picked as the root
        // although the other modules stand beside it in the same text.
        EXPECT_EQ(Tree(Build({{"/p/a.v", QString::fromUtf8(c.text)}})), c.tree);
    }
}

// The warning is known by a piece of its Chinese text ("instantiation cycle"). If that wording
// changes, the two rows that expect a cycle fail; the rows that expect none would still pass.
bool HasCycleWarning(const HierarchyResult& r) {
    return std::any_of(r.Warnings.cbegin(), r.Warnings.cend(),
                       [](const QString& w) { return w.contains(QStringLiteral("例化环")); });
}

TEST(TreeShapes, AGuardedRecursionIsShownAsRecursion) {
    // The widths W/2 and W-W/2 add up to W, also for odd values: 5 gives 2 and 3. Halving ends at
    // W == 1, where bitcount takes over. The tree does not evaluate the condition, so it lists the
    // instances of both branches.
    const char* pc =
        "module pc #(parameter W = 8) (input [W-1:0] d, output [$clog2(W+1)-1:0] n);\n"
        "generate\n  if (W == 1) begin : leaf\n    bitcount u_b (.d(d), .n(n));\n  end else begin : split\n"
        "    pc #(.W(W/2)) lo (.d(d[W/2-1:0]), .n());\n    pc #(.W(W-W/2)) hi (.d(d[W-1:W/2]), .n());\n"
        "  end\nendgenerate\nendmodule\nmodule bitcount(input d, output n);\nendmodule\n";
    struct Case {
        const char* what;
        QString text;
        const char* tree;
        bool cycle;
    } cases[] = {
        {"a module that splits itself", pc, "pc:\n  bitcount:u_b\n  pc:lo ↻\n  pc:hi ↻", false},
        {"under a top", QString(pc) + "module top;\npc #(.W(16)) u (.d(), .n());\nendmodule\n",
         "top:\n  pc:u\n    bitcount:u_b\n    pc:lo ↻\n    pc:hi ↻", false},
        {"through a second module",
         "module a #(parameter N = 4) ();\nif (N > 0) begin : g\n  b #(.N(N)) u_b ();\nend\nendmodule\n"
         "module b #(parameter N = 4) ();\na #(.N(N-1)) u_a ();\nleaf u_l ();\nendmodule\nmodule leaf;\nendmodule\n"
         "module top;\na u ();\nendmodule\n",
         "top:\n  a:u\n    b:u_b\n      a:u_a ↻\n      leaf:u_l", false},
        // Neighbours: without other parameters nothing ends the instantiation: a cycle.
        {"a module that instantiates itself unchanged", "module top;\nself u ();\nendmodule\nmodule self;\nself s ();\nendmodule\n",
         "top:\n  self:u\n    self:s cycle", true},
        {"two modules that instantiate each other", "module a;\nb u_b ();\nendmodule\nmodule b;\na u_a ();\nendmodule\n",
         "a:\n  b:u_b\n    a:u_a cycle", true},
    };
    // The tree and the warning are checked apart: a recursion has the mark and must give no cycle
    // warning, while a cycle needs both its status and the warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HierarchyResult r = Build({{"/p/a.v", c.text}});
        EXPECT_EQ(Tree(r), c.tree);
        EXPECT_EQ(HasCycleWarning(r), c.cycle) << r.Warnings.join('\n').toStdString();
    }
    // A recursive module alone is its own top, without the "all instantiated" warning.
    const HierarchyResult alone = Build({{"/p/pc.v", pc}});
    // pc is instantiated by itself and bitcount by pc, so counting self-instantiation would leave
    // no module free to be the top.
    EXPECT_EQ(alone.Top, "pc");
    EXPECT_TRUE(alone.Warnings.filter(QStringLiteral("所有模块都被例化")).isEmpty());
}

// Generated hierarchies: a top over a chain of modules where some instantiate an earlier module of the chain
// with parameters (a recursion), others instantiate the next one. The tree shows every module
// once on each path, marks each recursion, and no cycle warning is given.
TEST(TreeShapes, GeneratedRecursiveHierarchies) {
    // The constant seed gives the same engine output on each run. The distribution may map it
    // differently in another standard library, so the shapes can differ between platforms.
    std::mt19937 rng(8);
    // Gives 0 to n-1; n must be at least 1.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 80; ++round) {
        // Two to seven modules in the chain.
        const int n = 2 + pick(6);
        QString text = QStringLiteral("module top;\n  m0 u_top ();\nendmodule\n");
        // edges[i] keeps the children of module i in the order they are written to the text,
        // because the trees are compared line by line.
        std::vector<std::vector<std::pair<int, bool>>> edges(n);  // child, recursion
        for (int i = 0; i < n; ++i) {
            text += QStringLiteral("module m%1 #(parameter D = 3) ();\n").arg(i);
            // The last module has no next one. This ends the chain and with it the expansion
            // below.
            if (i + 1 < n) {
                text += QStringLiteral("  m%1 u_next ();\n").arg(i + 1);
                edges[i].push_back({i + 1, false});
            }
            if (pick(2)) {
                // back lies between 0 and i, the module itself included; for i = 0 it can only be
                // 0. The one way down to m(i) passes m0 to m(i), so the chosen module is already
                // on the path and the instance is a recursion.
                const int back = pick(i + 1);
                // The instance passes D-1 under the guard D > 0. The changed parameter is what
                // sets it apart from a cycle; an instance without parameters would be reported as
                // one.
                text += QStringLiteral("  if (D > 0) begin : g\n    m%1 #(.D(D-1)) u_rec ();\n  end\n").arg(back);
                edges[i].push_back({back, true});
            }
            text += QStringLiteral("endmodule\n");
        }
        // The expected tree, expanded from m0.
        QStringList expected{QStringLiteral("top:")};
        // A std::function, since the lambda calls itself by name. It ends because plain edges lead
        // just from i to i+1 and recursive ones are not followed. With n = 2 and a recursion from
        // m1 to m0 the lines are top:, m0:u_top, m1:u_next and m0:u_rec ↻.
        std::function<void(int, const QString&, int)> expand = [&](int m, const QString& inst, int depth) {
            expected << QString(depth * 2, ' ') + QStringLiteral("m%1:").arg(m) + inst;
            for (const auto& [child, rec] : edges[m]) {
                // A recursive instance is a leaf: one marked line, without the children its module
                // has elsewhere.
                if (rec)
                    expected << QString((depth + 1) * 2, ' ') + QStringLiteral("m%1:u_rec ↻").arg(child);
                else
                    expand(child, QStringLiteral("u_next"), depth + 1);
            }
        };
        // Depth 1, as the line for top is already in the list.
        expand(0, QStringLiteral("u_top"), 1);
        // A failure prints the generated source, which can be pasted into a row of its own.
        SCOPED_TRACE(text.toStdString());
        const HierarchyResult r = Build({{"/p/g.v", text}});
        EXPECT_EQ(Tree(r), expected.join('\n').toStdString());
        EXPECT_FALSE(HasCycleWarning(r));
    }
}

TEST(TreeShapes, EveryVendorsPrimitivesAreLeftOut) {
    struct Case {
        const char* vendor;
        const char* cell;
    } cases[] = {
        {"Gowin", "rPLL"},       {"Gowin", "CLKDIV"},         {"Gowin", "ELVDS_OBUF"},    {"Gowin", "GSR"},
        {"Intel", "altsyncram"}, {"Intel", "altddio_out"},    {"Intel", "altpll"},        {"Intel", "dcfifo"},
        {"iCE40", "SB_IO"},      {"iCE40", "SB_GB"},          {"iCE40", "SB_RAM40_4K"},   {"ECP5", "EHXPLLL"},
        {"ECP5", "DP16KD"},      {"MachXO2", "EHXPLLJ"},      {"MachXO2", "OSCH"},        {"Nexus", "ACC54"},
        {"Xilinx", "FDR"},       {"Xilinx", "FDRE"},          {"Anlogic", "EG_LOGIC_BUFGMUX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The cell stands beside an ordinary instance, so the tree shows that the cell alone is
        // dropped and the reading goes on after it.
        const QString text = QStringLiteral("module top;\n%1 u_cell (.a(x));\nsub u_sub (.a(x));\nendmodule\n"
                                            "module sub(input a);\nendmodule\n")
                                 .arg(QString::fromLatin1(c.cell));
        const HierarchyResult r = Build({{"/p/top.v", text}});
        EXPECT_EQ(Tree(r), "top:\n  sub:u_sub");
        // A cell has no module in the sources; without the list it would be an undefined module,
        // as sb_io is below.
        EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join('\n').toStdString();
        EXPECT_TRUE(PrimitivesManager::IsPrimitive(QString::fromLatin1(c.cell)));
    }
    // The families' cells as their libraries spell them: another spelling is the design's name.
    EXPECT_FALSE(PrimitivesManager::IsPrimitive(QStringLiteral("sb_io")));
    // The Gowin cell is spelled rPLL, and this list does not ignore case.
    EXPECT_FALSE(PrimitivesManager::IsPrimitive(QStringLiteral("RPLL")));
    EXPECT_FALSE(PrimitivesManager::IsPrimitive(QStringLiteral("")));
    EXPECT_TRUE(PrimitivesManager::IsPrimitive(QStringLiteral("bufg")));  // the Xilinx list ignores case
    const HierarchyResult lower = Build({{"/p/top.v", "module top;\nsb_io u (.a(x));\nendmodule\n"}});
    // A name the lists do not know stays in the tree and is marked, so a misspelled cell remains
    // visible.
    EXPECT_EQ(Tree(lower), "top:\n  sb_io:u undefined");
    // A module of the design named like a cell is the design's module.
    const HierarchyResult own =
        Build({{"/p/top.v", "module top;\nDFF u (.d(x));\nendmodule\nmodule DFF(input d);\nendmodule\n"}});
    // A definition in the sources wins over the list: the instance is shown, and without the
    // undefined mark.
    EXPECT_EQ(Tree(own), "top:\n  DFF:u");
    // One table: every family of the shipped lists has a vendor and cells.
    QSet<QString> vendors;
    for (const PrimitiveFamily& f : PrimitivesManager::Families()) {
        EXPECT_FALSE(f.Names.isEmpty()) << f.Family.toStdString();
        vendors.insert(f.Vendor);
    }
    // Families may share a vendor, and the set folds them into one. Equality fails for a missing
    // vendor as well as for a new one, so a list from another vendor needs a change here.
    EXPECT_EQ(vendors, QSet<QString>({"Gowin", "Intel", "Lattice", "Xilinx"}));
}

}  // namespace
