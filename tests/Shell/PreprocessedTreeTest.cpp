// The design-sources tree of a design with `ifdef branches and macro types, added as files and
// through a filelist whose "+define+" and "+incdir+" steer it.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyResult.h"

#include <QDir>

namespace {

const char* const kTop =
    "`define USE_FAST\n"
    "module top(input clk, input [7:0] a, output [7:0] y, output [7:0] z);\n"
    "`ifdef FORMAL\n"
    "`define MUL_MODULE abs_mul\n"
    "`else\n"
    "`define MUL_MODULE mul\n"
    "`endif\n"
    "  wire [7:0] t;\n"
    "  child\n"
    "`ifdef WIDE\n"
    "    #(.W(16))\n"
    "`endif\n"
    "    u_child (.clk(clk), .a(a), .y(t));\n"
    "  `MUL_MODULE #(.W(8)) u_mul (.a(t), .y(y));\n"
    "`ifdef FORMAL\n"
    "  checker_m u_chk (.a(a));\n"
    "`endif\n"
    "`ifdef USE_FAST\n"
    "  fast u_fast (.a(a), .y(z));\n"
    "`else\n"
    "  slow u_slow (.a(a), .y(z));\n"
    "`endif\n"
    "endmodule\n";

const char* const kMods =
    "module child #(parameter W = 8) (input clk, input [7:0] a, output [7:0] y);\nendmodule\n"
    "module mul #(parameter W = 8) (input [7:0] a, output [7:0] y);\nendmodule\n"
    "module abs_mul #(parameter W = 8) (input [7:0] a, output [7:0] y);\nendmodule\n"
    "module checker_m (input [7:0] a);\nendmodule\n"
    "module fast (input [7:0] a, output [7:0] y);\nendmodule\n"
    "module slow (input [7:0] a, output [7:0] y);\nendmodule\n";

class PreprocessedTree : public project_test::ProjectFixture {
protected:
    // "module instance" of the top's children in the group of that filelist (empty: the files
    // added directly).
    std::string Children(const QString& filelist) const {
        for (const FileSetGroup& g : w->DesignSources()->DisplayedGroups()) {
            if (g.Set.SourcePath != filelist || !g.Result || !g.Result->Root()) continue;
            QStringList out;
            for (const auto& c : g.Result->Root()->Children) out.append(c->Module + u' ' + c->Instance);
            return (g.Result->Root()->Module + u':' + out.join(u'|')).toStdString();
        }
        return "<no group>";
    }
};

}  // namespace

TEST_F(PreprocessedTree, TopShowsTheCompiledChildren) {
    Open();
    const QString top = Write("top.v", kTop);
    const QString mods = Write("mods.v", kMods);
    w->AddFilesToHierarchy({top, mods});
    WaitIdle();
    EXPECT_EQ(Children(QString()), "top:child u_child|mul u_mul|fast u_fast");
    // One group shows its roots at the top level: the top first, with exactly three children.
    QTreeWidget* tree = w->DesignSources()->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem* topItem = tree->topLevelItem(0);
    QStringList texts;
    for (int i = 0; i < topItem->childCount(); ++i) texts.append(topItem->child(i)->text(0));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("u_child : child (mods.v)"), QStringLiteral("u_mul : mul (mods.v)"),
                                  QStringLiteral("u_fast : fast (mods.v)")}));

    // A filelist that defines FORMAL, and whose include folder holds the header defining USE_FAST.
    ASSERT_TRUE(QDir(proj.path()).mkpath(QStringLiteral("inc")) && QDir(proj.path()).mkpath(QStringLiteral("rtl")));
    Write("inc/cfg.vh", "`define USE_FAST\n");
    Write("rtl/top.v", QByteArray(kTop).replace("`define USE_FAST", "`include \"cfg.vh\""));
    Write("rtl/mods.v", kMods);
    const QString list = Write("formal.f", "+define+FORMAL\n+incdir+inc\nrtl/top.v\nrtl/mods.v\n");
    w->OnFilelistDropped({list});
    WaitIdle();
    EXPECT_EQ(Children(list), "top:child u_child|abs_mul u_mul|checker_m u_chk|fast u_fast");
}
