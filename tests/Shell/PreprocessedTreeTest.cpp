// The design-sources tree of a design with `ifdef branches and macro types, added as files and
// through a filelist whose "+define+" and "+incdir+" steer it.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyResult.h"

#include <QDir>
#include <QLabel>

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

namespace {

// The connection of din and the child's declaration of din both depend on FAST.
const char* const kJumpTop = "module top(input a, output y);\n"  // 1
                             "  wire s_fast, s_slow;\n"          // 2
                             "  child u_c (\n"                   // 3
                             "`ifdef FAST\n"                     // 4
                             "    .din(s_fast),\n"               // 5
                             "`else\n"                           // 6
                             "    .din(s_slow),\n"               // 7
                             "`endif\n"                          // 8
                             "    .q(y));\n"                     // 9
                             "endmodule\n";
const char* const kJumpChild = "module child(din, q);\n"  // 1
                               "`ifdef FAST\n"            // 2
                               "  input [7:0] din;\n"     // 3
                               "`else\n"                  // 4
                               "  input din;\n"           // 5
                               "`endif\n"                 // 6
                               "  output q;\n"            // 7
                               "endmodule\n";

class SetJumps : public project_test::ProjectFixture {
protected:
    Sci* Ed() const { return w->LeftEditor(); }
    QString Active() const { return w->GetActiveFilePath().value_or(QString()); }
    QString Status() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    int CaretLine() const { return Ed()->LineFromPosition(Ed()->CurrentPosition()) + 1; }
    // A click with the modifiers on the first occurrence of the needle, plus an offset.
    void Click(const char* needle, int offset, Qt::KeyboardModifiers mods) {
        const qsizetype at = Ed()->TextBytes().indexOf(needle);
        ASSERT_GE(at, 0) << needle;
        const int pos = static_cast<int>(at) + offset;
        const QPoint p(static_cast<int>(Ed()->DF(panes_test::SB::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                       static_cast<int>(Ed()->DF(panes_test::SB::SCI_POINTYFROMPOSITION, 0, pos)) +
                           static_cast<int>(Ed()->DF(panes_test::SB::SCI_TEXTHEIGHT, 0)) / 2);
        panes_test::SendMouse(Ed(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        panes_test::SendMouse(Ed(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        QTest::qWait(5);
    }
};

}  // namespace

// Alt+click down to the connection and into the child, Ctrl+click back up: each file is read with
// the filelist's define, so every stop is in the branch compiled.
TEST_F(SetJumps, JumpsStopOnlyInTheBranchesTheFilelistCompiles) {
    Open();
    const QString top = Write("rtl/top.v", kJumpTop);
    const QString child = Write("rtl/child.v", kJumpChild);
    w->OnFilelistDropped({Write("fast.f", "+define+FAST\nrtl/top.v\nrtl/child.v\n")});
    WaitIdle();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));

    w->OpenOrSwitchFile(top);
    ASSERT_EQ(Active(), top);
    Click("s_fast,", 0, Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ 边界：例化括号 :5（再次 Alt+点击 跳子文件）"));
    ASSERT_EQ(CaretLine(), 5);
    Click(".din(s_fast)", 6, Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ ↓ 子 child.v:3"));
    ASSERT_EQ(Active(), child);
    ASSERT_EQ(CaretLine(), 3);
    Click("input [7:0] din", 12, Qt::ControlModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ ↑ 父 top.v:5"));
    EXPECT_EQ(Active(), top);
    EXPECT_EQ(CaretLine(), 5);
    // The branch not compiled connects nothing: its signal goes to its declaration.
    Click(".din(s_slow)", 6, Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("⚠️ 已跳至声明处：2（快捷键仅在端口声明处/例化括号处使用）"));

    // The same design in a set without the define: the other branch.
    const QString plainTop = Write("plain/top.v", kJumpTop);
    const QString plainChild = Write("plain/child.v", kJumpChild);
    w->OnFilelistDropped({Write("plain.f", "plain/top.v\nplain/child.v\n")});
    WaitIdle();
    w->OpenOrSwitchFile(plainTop);
    ASSERT_EQ(Active(), plainTop);
    Click("s_slow;", 0, Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ 边界：例化括号 :7（再次 Alt+点击 跳子文件）"));
    Click(".din(s_slow)", 6, Qt::AltModifier);
    EXPECT_EQ(Active(), plainChild);
    EXPECT_EQ(CaretLine(), 5);
}
