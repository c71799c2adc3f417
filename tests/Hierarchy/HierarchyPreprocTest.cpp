// The module tree follows the preprocessor: branches not taken, macros in effect where used,
// directive lines inside instantiations, defines of a filelist and of included headers.
#include "Hierarchy/FilelistParser.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/JumpResolver.h"
#include "Hierarchy/SignalTracker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const char* const kTop = R"(`define USE_FAST
module top(input clk, input [7:0] a, output [7:0] y, output [7:0] z);
`ifdef FORMAL
`define MUL_MODULE abs_mul
`else
`define MUL_MODULE mul
`endif
  wire [7:0] t;
  child
`ifdef WIDE
    #(.W(16))
`endif
    u_child (.clk(clk), .a(a), .y(t));
  `MUL_MODULE #(.W(8)) u_mul (.a(t), .y(y));
`ifdef FORMAL
  checker_m u_chk (.a(a));
`endif
`ifdef USE_FAST
  fast u_fast (.a(a), .y(z));
`else
  slow u_slow (.a(a), .y(z));
`endif
endmodule
)";

// Holds a definition for each type that any branch of kTop can name, so the trees of two builds
// differ by the branch taken and not by a missing module.
const char* const kLeaves = R"(module child #(parameter W = 8) (input clk, input [7:0] a, output [7:0] y);
endmodule
module mul #(parameter W = 8) (input [7:0] a, output [7:0] y);
endmodule
module abs_mul #(parameter W = 8) (input [7:0] a, output [7:0] y);
endmodule
module checker_m (input [7:0] a);
endmodule
module fast (input [7:0] a, output [7:0] y);
endmodule
module slow (input [7:0] a, output [7:0] y);
endmodule
)";

// "type instance" of every child of the first root, "|" between them; the root's name first.
std::string Children(const HierarchyResult& r) {
    // Without a root the result is a text that no expected tree equals, so the test fails with a
    // readable message instead of dereferencing null.
    if (!r.Root()) return "<none>";
    // The root's name is the first element of the joined list, so one child gives "top:|b u_b" and
    // a root without children gives "top:" alone. Grandchildren are not listed.
    QStringList out{r.Root()->Module + QStringLiteral(":")};
    for (const auto& c : r.Root()->Children) out.append(c->Module + u' ' + c->Instance);
    return out.join(u'|').toStdString();
}

// Each call makes its own builder, so the defines and include folders set for one build are not
// left over for the next, even where a test builds the same units twice.
HierarchyResult Build(std::vector<SourceUnit> units, QList<QPair<QString, QString>> defines = {},
                      QStringList includeDirs = {}) {
    HierarchyBuilder builder;
    builder.Defines = std::move(defines);
    builder.IncludeDirs = std::move(includeDirs);
    return builder.Build(units, QStringLiteral("top"));
}

// The text travels with the path, so paths such as /d/top.v need not exist on disk.
SourceUnit Unit(const char* path, const char* text) { return {QString::fromUtf8(path), QString::fromUtf8(text)}; }

}  // namespace

TEST(HierarchyPreproc, FixtureHasExactlyTheCompiledChildren) {
    const HierarchyResult r = Build({Unit("/d/top.v", kTop), Unit("/d/mods.v", kLeaves)});
    // FORMAL is not defined, so MUL_MODULE becomes mul and checker_m is left out; USE_FAST,
    // defined on the fixture's first line, picks fast over slow.
    EXPECT_EQ(Children(r), "top:|child u_child|mul u_mul|fast u_fast");
    // The instance lines stay those of the type.
    ASSERT_EQ(r.Root()->Children.size(), 3u);
    EXPECT_EQ(r.Root()->Children[0]->Line, 9);
    EXPECT_EQ(r.Root()->Children[1]->Line, 14);
    EXPECT_EQ(r.Root()->Children[2]->Line, 19);
    // The port map of an instance with directive lines inside is read too.
    const auto top = std::find_if(r.Modules.begin(), r.Modules.end(), [](const ModuleDef& d) { return d.Name == u"top"; });
    ASSERT_NE(top, r.Modules.end());
    // The connection .y(t) comes after the endif inside the instantiation, so a reader that
    // stopped at the directives would find no y. A missing port becomes an empty string and fails
    // the comparison rather than throwing.
    EXPECT_EQ(top->Instances[0].PortMap.Value(u"y").value_or(QString()), QStringLiteral("t"));
}

TEST(HierarchyPreproc, FixtureWithTheOtherDefines) {
    // WIDE has an empty value, unlike FORMAL with "1". Here it brings the parameter list into the
    // child instantiation, which must still be read as one instance of child.
    const HierarchyResult r = Build({Unit("/d/top.v", kTop), Unit("/d/mods.v", kLeaves)},
                                    {{QStringLiteral("FORMAL"), QStringLiteral("1")}, {QStringLiteral("WIDE"), {}}});
    EXPECT_EQ(Children(r), "top:|child u_child|abs_mul u_mul|checker_m u_chk|fast u_fast");
}

TEST(HierarchyPreproc, TableOfConditionalDesigns) {
    // One file defines all four types a row may instantiate, so each row has to supply only its
    // top module and its defines.
    const char* const leaves = "module a; endmodule\nmodule b; endmodule\nmodule c; endmodule\nmodule d; endmodule\n";
    // Some rows set a trap with their defines: "undef" also gets X from the filelist and the text
    // must still remove it, and "elsif chain, the second taken" gets C as well, yet only the B
    // branch may count because it comes first.
    struct Row {
        const char* name;
        const char* top;
        const char* defines;  // "NAME=VALUE" or "NAME", blank-separated
        const char* tree;
    } rows[] = {
        {"nested ifdef inside else",
         "`define Y\nmodule top;\n`ifdef X\n  a u_a();\n`else\n`ifdef Y\n  b u_b();\n`else\n  c u_c();\n`endif\n`endif\n"
         "endmodule\n",
         "", "top:|b u_b"},
        {"ifndef", "module top;\n`ifndef SIM\n  a u_a();\n`else\n  b u_b();\n`endif\nendmodule\n", "", "top:|a u_a"},
        {"ifndef of a filelist define", "module top;\n`ifndef SIM\n  a u_a();\n`else\n  b u_b();\n`endif\nendmodule\n",
         "SIM", "top:|b u_b"},
        {"elsif chain, the second taken",
         "`define B\nmodule top;\n`ifdef A\n  a u_a();\n`elsif B\n  b u_b();\n`elsif C\n  c u_c();\n`else\n  d u_d();\n"
         "`endif\nendmodule\n",
         "C", "top:|b u_b"},
        {"elsif chain, none taken",
         "module top;\n`ifdef A\n  a u_a();\n`elsif B\n  b u_b();\n`else\n  d u_d();\n`endif\nendmodule\n", "",
         "top:|d u_d"},
        {"define given only by the filelist", "module top;\n`ifdef USE_C\n  c u_c();\n`endif\nendmodule\n", "USE_C",
         "top:|c u_c"},
        {"macro type given by the filelist", "module top;\n  `KIND u_k ();\nendmodule\n", "KIND=d", "top:|d u_k"},
        {"undef", "`define X\n`undef X\nmodule top;\n`ifdef X\n  a u_a();\n`else\n  b u_b();\n`endif\nendmodule\n", "X",
         "top:|b u_b"},
        {"define inside a branch not taken defines nothing",
         "`ifdef NEVER\n`define X\n`endif\nmodule top;\n`ifdef X\n  a u_a();\n`endif\n  b u_b();\nendmodule\n", "",
         "top:|b u_b"},
        {"macro redefined between two uses",
         "module top;\n`define T a\n  `T u_1 ();\n`undef T\n`define T c\n  `T u_2 ();\nendmodule\n", "",
         "top:|a u_1|c u_2"},
        {"continued define is no body text", "`define W(x) \\\n  b u_fake (x);\nmodule top;\n  a u_a ();\nendmodule\n",
         "", "top:|a u_a"},
        {"directives between every part",
         "module top;\n  a\n`ifdef P\n  #(1)\n`endif\n`ifdef Q\n  u_q\n`else\n  u_a\n`endif\n`ifdef R\n`endif\n  (.x(y));\n"
         "endmodule\n",
         "", "top:|a u_a"},
        {"timescale and default_nettype inside a body",
         "module top;\n  b\n`default_nettype none\n  u_b (.x(y));\nendmodule\n", "", "top:|b u_b"},
        {"header inside a branch not taken",
         "`ifdef OLD\nmodule top(input x);\n`else\nmodule top(input x, input y);\n`endif\n  a u_a();\nendmodule\n", "",
         "top:|a u_a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QPair<QString, QString>> defines;
        // "KIND=d" splits at index 4 into KIND and d. "SIM" has no equals sign, so the whole word
        // is the name and the value is "1". Skipping empty parts makes an empty string give no
        // defines, not one with an empty name.
        for (const QString& d : QString::fromUtf8(row.defines).split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = d.indexOf(u'=');
            defines.append({d.left(eq < 0 ? d.size() : eq), eq < 0 ? QStringLiteral("1") : d.mid(eq + 1)});
        }
        const HierarchyResult r = Build({Unit("/d/top.v", row.top), Unit("/d/leaves.v", leaves)}, defines);
        EXPECT_EQ(Children(r), row.tree);
    }
}

TEST(HierarchyPreproc, ModuleDefinedOnlyUnderIfdef) {
    const char* const top = "module top;\n  opt u_opt ();\nendmodule\n";
    const char* const opt = "`ifdef WITH_OPT\nmodule opt;\nendmodule\n`endif\n";
    const HierarchyResult off = Build({Unit("/d/top.v", top), Unit("/d/opt.v", opt)});
    ASSERT_TRUE(off.Root());
    // Only top is left, since the definition of opt lies wholly inside the branch not taken.
    EXPECT_EQ(off.Modules.size(), 1u);
    // The instance is kept as a child even though its type has no definition; the status tells the
    // two cases apart.
    ASSERT_EQ(off.Root()->Children.size(), 1u);
    EXPECT_EQ(off.Root()->Children[0]->Status, NodeStatus::UndefinedModule);
    ASSERT_EQ(off.FileLeaves.size(), 1u);  // a file with no module compiled
    EXPECT_EQ(off.FileLeaves[0]->Status, NodeStatus::FileOnly);

    // The same two units with WITH_OPT defined, here with an empty value, turn the child from
    // UndefinedModule to Ok.
    const HierarchyResult on = Build({Unit("/d/top.v", top), Unit("/d/opt.v", opt)}, {{QStringLiteral("WITH_OPT"), {}}});
    ASSERT_TRUE(on.Root());
    ASSERT_EQ(on.Root()->Children.size(), 1u);
    EXPECT_EQ(on.Root()->Children[0]->Status, NodeStatus::Ok);
}

TEST(HierarchyPreproc, DefinesFlowThroughTheFilesInOrderAndFromIncludedHeaders) {
    const char* const leaves = "module a; endmodule\nmodule b; endmodule\n";
    // A define of an earlier file holds in a later one; not the other way round.
    const char* const cfg = "`define PICK_B\n";
    const char* const top = "module top;\n`ifdef PICK_B\n  b u_b();\n`else\n  a u_a();\n`endif\nendmodule\n";
    // Units are compiled in the order given, so PICK_B from cfg.v is already set when top.v is
    // reached. The next check swaps the two files, and the define then comes too late.
    EXPECT_EQ(Children(Build({Unit("/d/cfg.v", cfg), Unit("/d/top.v", top), Unit("/d/l.v", leaves)})), "top:|b u_b");
    EXPECT_EQ(Children(Build({Unit("/d/top.v", top), Unit("/d/cfg.v", cfg), Unit("/d/l.v", leaves)})), "top:|a u_a");

    // A header of the set found through an include folder, with its own guard, included twice.
    const char* const header = "`ifndef CFG_VH\n`define CFG_VH\n`define PICK_B\n`define KIND a\n`endif\n";
    // The second include meets CFG_VH already defined and skips the header's body, but what the
    // first one defined must still hold, so KIND gives a.
    const char* const inc = "`include \"cfg.vh\"\n`include \"cfg.vh\"\nmodule top;\n`ifdef PICK_B\n  `KIND u_k();\n`endif\n"
                            "endmodule\n";
    // The header stands last among the units and in another folder than top.v, so its macros can
    // reach top.v only by following the include, not by file order.
    EXPECT_EQ(Children(Build({Unit("/d/rtl/top.v", inc), Unit("/d/l.v", leaves), Unit("/d/inc/cfg.vh", header)}, {},
                             {QStringLiteral("/d/inc")})),
              "top:|a u_k");
    // Without the folder the set's file of that name serves; with neither nothing is defined.
    EXPECT_EQ(Children(Build({Unit("/d/rtl/top.v", inc), Unit("/d/l.v", leaves), Unit("/d/inc/cfg.vh", header)})),
              "top:|a u_k");
    // An include that cannot be found does not stop the build: top is still there, PICK_B is
    // undefined, and the tree has no children.
    EXPECT_EQ(Children(Build({Unit("/d/rtl/top.v", inc), Unit("/d/l.v", leaves)})), "top:");
}

TEST(HierarchyPreproc, FilelistDefinesAndIncludeFoldersReachTheBuild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The lambda has to return void, because ASSERT_TRUE leaves it with a plain return. The QFile
    // closes at the end of each call, so the text is on disk before the parser reads it.
    const auto write = [&](const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        // Opening a file for writing does not create its folder, so inc and rtl are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("inc/cfg.vh", "`define KIND b\n");
    write("rtl/top.v", "`include \"cfg.vh\"\nmodule top;\n`ifdef FAST\n  `KIND u_k();\n`else\n  a u_a();\n`endif\nendmodule\n");
    write("rtl/l.v", "module a; endmodule\nmodule b; endmodule\n");
    // One incdir line carries two folders and one define line two macros; the parser has to split
    // both at the plus signs, and FAST without a value becomes "1".
    write("list.f", "+incdir+inc+rtl\n+define+FAST+W=8\nrtl/top.v\nrtl/l.v\n");
    const FilelistParseResult parsed = FilelistParser::Parse(dir.filePath(QStringLiteral("list.f")));
    // Folders come back joined to the folder of list.f and in the order written.
    EXPECT_EQ(parsed.IncludeFolders, (QStringList{dir.filePath(QStringLiteral("inc")), dir.filePath(QStringLiteral("rtl"))}));
    EXPECT_EQ(parsed.Defines, (QList<QPair<QString, QString>>{{QStringLiteral("FAST"), QStringLiteral("1")},
                                                              {QStringLiteral("W"), QStringLiteral("8")}}));
    EXPECT_EQ(parsed.IncDirs, QStringList{QStringLiteral("inc+rtl")});  // as written
    EXPECT_TRUE(parsed.Missing.isEmpty());

    std::vector<SourceUnit> units;
    for (const QString& f : parsed.Sources) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        units.push_back({f, QString::fromUtf8(file.readAll())});
    }
    // The list does not name cfg.vh, so KIND can only come from the header on disk, found through
    // the parsed include folders. FAST from the parsed defines opens the branch that uses it.
    EXPECT_EQ(Children(Build(units, parsed.Defines, parsed.IncludeFolders)), "top:|b u_k");
    // The same sources without the parsed settings take the else branch, which shows that the tree
    // above depends on them.
    EXPECT_EQ(Children(Build(units)), "top:|a u_a");
}

TEST(HierarchyPreproc, TextQueriesSkipBranchesNotCompiled) {
    const QString text = QStringLiteral(
        "module m (\n"
        "`ifdef WIDE\n"
        "  input [15:0] d,\n"
        "`else\n"
        "  input [7:0] d,\n"
        "`endif\n"
        "  output q\n"
        ");\n"
        "`ifdef WIDE\n"
        "  assign q = d[15];\n"
        "  sub u_w (.x(d));\n"
        "`endif\n"
        "  sub u_s (.x(q));\n"
        "endmodule\n");
    EXPECT_EQ(SignalTracker::FindSignalLine(text, QStringLiteral("d")), 5);
    EXPECT_EQ(SignalTracker::FindDeclLine(text, QStringLiteral("d")), 5);
    EXPECT_EQ(SignalTracker::CountSignalInFile(text, QStringLiteral("d")), 1);
    // The one assignment to q sits in the branch not taken, so q has no source here. For the same
    // reason d, connected only in u_w, is in no instance port, while q is in u_s.
    EXPECT_FALSE(SignalTracker::IsOutputSource(text, QStringLiteral("q")));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(text, QStringLiteral("d")));
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(text, QStringLiteral("q")));

    // The jump to the child goes through the instance compiled.
    const std::vector<ModuleDef> modules = HierarchyParser::Parse(text, QStringLiteral("/d/m.v"));
    ASSERT_EQ(modules.size(), 1u);
    ASSERT_EQ(modules[0].Instances.size(), 1u);
    EXPECT_EQ(modules[0].Instances[0].InstanceName, QStringLiteral("u_s"));
}

TEST(HierarchyPreproc, PortMapsAndJumpsReadTheConnectionCompiled) {
    const QString text = QStringLiteral(
        "module m (input p, input q, output r);\n"
        "  sub u_s (\n"
        "`ifdef A\n"
        "    .x(p),\n"
        "`else\n"
        "    .x(q),\n"
        "`endif\n"
        "    .y(r));\n"
        "endmodule\n");
    const std::vector<ModuleDef> modules = HierarchyParser::Parse(text, QStringLiteral("/d/m.v"));
    ASSERT_EQ(modules.size(), 1u);
    ASSERT_EQ(modules[0].Instances.size(), 1u);
    // This must stay a reference into modules: the last check compares its address with the
    // pointer returned, and a copy would never match.
    const InstInfo& inst = modules[0].Instances[0];
    EXPECT_EQ(inst.PortMap.Value(u"x").value_or(QString()), QStringLiteral("q"));
    EXPECT_EQ(JumpResolver::FindInstancePortLine(text, inst, QStringLiteral("q")), 6);
    EXPECT_EQ(JumpResolver::FindInstancePortLine(text, inst, QStringLiteral("p")), 2);  // the instance line
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&modules[0], QStringLiteral("p"), text), nullptr);
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&modules[0], QStringLiteral("q"), text), &inst);
}
