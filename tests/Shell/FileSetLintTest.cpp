// F5 on a file of a filelist set: the compiler searches the set's include folders and knows its
// defines; a file of no set is checked as before.
#include "ProjectFixture.h"

#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace {

class FileSetLint : public project_test::CompilerProjectFixture {
protected:
    void SetUp() override {
        CompilerProjectFixture::SetUp();
        if (HasFatalFailure()) return;
        Write("include/common/assertions.svh", "`define ASSERT_WIDTH(w) (w)\n");
        const QByteArray source = "`include \"common/assertions.svh\"\n"
                                  "module top(input [`WIDTH-1:0] a, output [`ASSERT_WIDTH(`WIDTH)-1:0] y);\n"
                                  "assign y = a;\nendmodule\n";
        inSet = Write("rtl/top.sv", source);
        alone = Write("other/top.sv", source);
        w->OnFilelistDropped({Write("lists/design.f", "+incdir+../include\n+define+WIDTH=4\n../rtl/top.sv\n")});
        WaitIdle();
    }
    QString LintReport(const QString& path) {
        w->OpenOrSwitchFile(path);
        w->RightEditor()->SetText("");
        w->LeftEditor()->setFocus();
        QTest::keyClick(w->LeftEditor(), Qt::Key_F5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains("Programmatic checks"); }, 20000));
        return w->RightEditor()->Text();
    }
    QString inSet, alone;
};

}  // namespace

TEST_F(FileSetLint, F5OnAFileOfAFilelistSetPassesItsFoldersAndDefines) {
    const QString report = LintReport(inSet);
    EXPECT_FALSE(report.contains("not found")) << report.toStdString();
    EXPECT_FALSE(report.contains("WIDTH")) << report.toStdString();
    EXPECT_TRUE(report.contains("✅ iverilog syntax check passed")) << report.toStdString();

    // Unsaved edits go through a copy, which still gets the set's folders.
    w->LeftEditor()->SetText(w->LeftEditor()->Text() + "\n");
    ASSERT_TRUE(w->LeftTabs()->ActiveDirty());
    const QString copy = LintReport(inSet);
    EXPECT_TRUE(copy.contains("✅ iverilog syntax check passed")) << copy.toStdString();
    w->LeftTabs()->SetActiveDirty(false);

    // The same text outside the set: the compiler is told nothing more than before.
    const QString outside = LintReport(alone);
    EXPECT_TRUE(outside.contains("Include file common/assertions.svh not found")) << outside.toStdString();
}

namespace {

// The displayed group of the filelist with that file name.
const FileSetGroup* GroupOf(MainForm& w, const QString& filelist) {
    for (const FileSetGroup& g : w.DesignSources()->DisplayedGroups())
        if (g.Set.SourcePath.endsWith(filelist)) return &g;
    return nullptr;
}

}  // namespace

// The tree's "Lint 文件" and "Lint 所有" tell the compiler the set's folders and defines as F5 does.
TEST_F(FileSetLint, TreeLintOfAFileAndOfASetPassTheSetsFoldersAndDefines) {
    const auto waitReport = [&](const char* done) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains(done); }, 20000));
        return w->RightEditor()->Text();
    };
    w->RightEditor()->SetText("");
    Q_EMIT w->DesignSources()->LintFileRequested(inSet);
    const QString file = waitReport("Programmatic checks");
    EXPECT_TRUE(file.contains("✅ iverilog syntax check passed")) << file.toStdString();

    // A top over a child, both needing the set's folder and define: the whole tree in one run.
    Write("rtl/leaf.sv", "`include \"common/assertions.svh\"\nmodule leaf(input [`WIDTH-1:0] a);\nendmodule\n");
    Write("rtl/top.sv", "module top(input [`WIDTH-1:0] a);\n  leaf u_leaf (.a(a));\nendmodule\n");
    w->OnFilelistDropped(
        {Write("lists/design.f", "+incdir+../include\n+define+WIDTH=4\n../rtl/top.sv\n../rtl/leaf.sv\n")});
    WaitIdle();
    const FileSetGroup* group = GroupOf(*w, QStringLiteral("design.f"));
    ASSERT_TRUE(group && group->Result && group->Result->Root());
    ASSERT_EQ(group->Result->Root()->Children.size(), 1u);
    const auto status = [&] { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); };
    Q_EMIT w->DesignSources()->LintAllRequested(group->Result->Root());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status().startsWith("🔍"); }, 20000));
    EXPECT_EQ(status(), QStringLiteral("✅ Lint all: 2 files passed")) << w->RightEditor()->Text().toStdString();
}

namespace {

// A package, an interface, a module that imports the one and instantiates the other, and a top.
const char* const kPackage = "package cfg_pkg;\n"
                             "  typedef logic [3:0] word_t;\n"
                             "  function automatic word_t twice(input word_t v);\n"
                             "    return v << 1;\n"
                             "  endfunction\n"
                             "endpackage\n";
const char* const kInterface = "interface bus_if;\n  logic [3:0] data;\nendinterface\n";
const char* const kCore = "module core\n"
                          "  import cfg_pkg::*;\n"
                          "(\n"
                          "  input  word_t a,\n"
                          "  output word_t q\n"
                          ");\n"
                          "  bus_if bus();\n"
                          "  assign bus.data = twice(a);\n"
                          "  assign q = bus.data;\n"
                          "endmodule\n";
const char* const kTopOfCore = "module sv_top(input logic [3:0] a, output logic [3:0] q);\n"
                               "  core u_core(.a(a), .q(q));\n"
                               "endmodule\n";

}  // namespace

// "Lint 所有" on a top hands the compiler the packages and interfaces of the set that its subtree
// uses, ahead of the subtree's files, so the verdict is the compiler's own.
TEST_F(FileSetLint, LintAllOnATopCompilesThePackagesAndInterfacesItUses) {
    const auto lintTop = [&](const QByteArray& package) {
        Write("sv/other.sv", "module other;\nendmodule\n");
        Write("sv/cfg_pkg.sv", package);
        Write("sv/bus_if.sv", kInterface);
        Write("sv/core.sv", kCore);
        Write("sv/sv_top.sv", kTopOfCore);
        w->OnFilelistDropped({Write("sv/sv.f", "other.sv\ncfg_pkg.sv\nbus_if.sv\ncore.sv\nsv_top.sv\n")});
        WaitIdle();
        const FileSetGroup* group = GroupOf(*w, QStringLiteral("sv.f"));
        EXPECT_TRUE(group && group->Result);
        HierarchyNode* top = nullptr;
        if (group && group->Result)
            for (const auto& root : group->Result->Roots)
                if (root->Module == u"sv_top") top = root.get();
        EXPECT_TRUE(top && !top->Children.empty());
        if (!top) return QString();
        // Through the node's own menu, as the user picks it.
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* i : w->DesignSources()->ItemsForFile(top->File))
            if (DesignSourcesPanel::NodeOf(i) == top) item = i;
        EXPECT_TRUE(item);
        if (!item) return QString();
        std::unique_ptr<QMenu> menu(w->DesignSources()->BuildNodeMenu(item));
        QAction* lintAll = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == u"Lint 所有") lintAll = a;
        EXPECT_TRUE(lintAll && lintAll->isEnabled());
        if (!lintAll) return QString();
        w->RightEditor()->SetText("");
        lintAll->trigger();
        const auto status = [&] { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains("Lint all:"); }, 20000));
        return status() + u'\n' + w->RightEditor()->Text();
    };

    const QString clean = lintTop(kPackage);
    EXPECT_TRUE(clean.startsWith("✅ Lint all: 4 files passed")) << clean.toStdString();
    EXPECT_FALSE(clean.contains("other.sv")) << clean.toStdString();
    // The files in the order the compiler read them: the set's order for the package and the
    // interface, then the subtree.
    EXPECT_LT(clean.indexOf("1. cfg_pkg.sv"), clean.indexOf("2. bus_if.sv")) << clean.toStdString();
    EXPECT_LT(clean.indexOf("2. bus_if.sv"), clean.indexOf("3. sv_top.sv")) << clean.toStdString();

    // A real syntax error in the package is the compiler's verdict too.
    QByteArray broken = kPackage;
    broken.replace("typedef logic [3:0] word_t;", "typedef logic [3:0] word_t");
    const QString faulty = lintTop(broken);
    EXPECT_TRUE(faulty.startsWith("❌ Lint 所有：")) << faulty.toStdString();
    EXPECT_TRUE(faulty.contains(QRegularExpression("  cfg_pkg\\.sv:[23]: error: syntax error"))) << faulty.toStdString();
}

// Files that hold only macros, named by the filelist, are compiled ahead of the subtree that uses
// their macros.
TEST_F(FileSetLint, LintAllOnATopCompilesTheMacroFilesOfItsSet) {
    Write("m/defs.vh", "`ifndef DEFS_VH\n`define DEFS_VH\n`define DATA_W 4\n`endif\n");
    Write("m/flags.v", "`define USE_REG\n");
    Write("m/leaf.v", "module leaf(input [`DATA_W-1:0] a, output [`DATA_W-1:0] y);\n"
                      "`ifdef USE_REG\n  assign y = a;\n`else\n  assign y = undeclared;\n`endif\nendmodule\n");
    Write("m/top.v", "module mtop(input [`DATA_W-1:0] a, output [`DATA_W-1:0] y);\n"
                     "  leaf u_leaf(.a(a), .y(y));\nendmodule\n");
    w->OnFilelistDropped({Write("m/m.f", "defs.vh\nflags.v\nleaf.v\ntop.v\n")});
    WaitIdle();
    const FileSetGroup* group = GroupOf(*w, QStringLiteral("m.f"));
    ASSERT_TRUE(group && group->Result);
    HierarchyNode* top = nullptr;
    for (const auto& root : group->Result->Roots)
        if (root->Module == u"mtop") top = root.get();
    ASSERT_TRUE(top && !top->Children.empty());
    w->RightEditor()->SetText("");
    Q_EMIT w->DesignSources()->LintAllRequested(top);
    const auto status = [&] { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains("Lint all:"); }, 20000));
    const QString report = w->RightEditor()->Text();
    EXPECT_EQ(status(), QStringLiteral("✅ Lint all: 4 files passed")) << report.toStdString();
    EXPECT_LT(report.indexOf("1. defs.vh"), report.indexOf("2. flags.v")) << report.toStdString();
    EXPECT_LT(report.indexOf("2. flags.v"), report.indexOf("3. top.v")) << report.toStdString();
}

// F5 on a file of a set that imports a package and uses an interface of other files of the set:
// the compiler reads those files ahead of it, and its verdict is the one on the design.
TEST_F(FileSetLint, F5OnAFileOfASetCompilesThePackagesAndInterfacesItUses) {
    Write("sv/other.sv", "module other;\n  assign = 1;\nendmodule\n");  // no unit the file uses
    Write("sv/bus_if.sv", kInterface);
    const QString core = Write("sv/core.sv", kCore);
    const auto f5 = [&](const QByteArray& package) {
        Write("sv/cfg_pkg.sv", package);
        w->OnFilelistDropped({Write("sv/sv.f", "other.sv\ncfg_pkg.sv\nbus_if.sv\ncore.sv\n")});
        WaitIdle();
        return LintReport(core);
    };
    const QString clean = f5(kPackage);
    EXPECT_TRUE(clean.contains("✅ iverilog syntax check passed")) << clean.toStdString();
    EXPECT_FALSE(clean.contains("other.sv")) << clean.toStdString();
    QByteArray broken = kPackage;
    broken.replace("typedef logic [3:0] word_t;", "typedef logic [3:0] word_t");
    const QString faulty = f5(broken);
    EXPECT_TRUE(faulty.contains(QRegularExpression("cfg_pkg\\.sv:[23]: error: syntax error"))) << faulty.toStdString();
    EXPECT_FALSE(faulty.contains("✅ iverilog syntax check passed")) << faulty.toStdString();
}
