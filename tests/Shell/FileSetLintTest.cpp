// F5 on a file of a filelist set: the compiler searches the set's include folders and knows its
// defines; a file of no set is checked as before.
#include "ProjectFixture.h"

#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Tools/CoreEngine.h"
#include "Tools/LintService.h"

#include <QLabel>
#include <QStandardPaths>

namespace {

class FileSetLint : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        const QString iverilog = QStandardPaths::findExecutable("iverilog");
        ASSERT_FALSE(iverilog.isEmpty()) << "iverilog is not on PATH (scripts/install-deps.sh installs it)";
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        Open();
        w->Lint()->Runner().SetIverilogPath(iverilog);
        Write("include/common/assertions.svh", "`define ASSERT_WIDTH(w) (w)\n");
        const QByteArray source = "`include \"common/assertions.svh\"\n"
                                  "module top(input [`WIDTH-1:0] a, output [`ASSERT_WIDTH(`WIDTH)-1:0] y);\n"
                                  "assign y = a;\nendmodule\n";
        inSet = Write("rtl/top.sv", source);
        alone = Write("other/top.sv", source);
        w->OnFilelistDropped({Write("lists/design.f", "+incdir+../include\n+define+WIDTH=4\n../rtl/top.sv\n")});
        WaitIdle();
    }
    void TearDown() override {
        ProjectFixture::TearDown();
        CoreEngine::SetLibraryPath({});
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
