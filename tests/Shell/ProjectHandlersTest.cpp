/*
 * Drives the project handlers of the main window with files on disk and scripted dialog answers,
 * and checks the status text, the file sets, the tree and the open tabs they leave. SetUp opens
 * the window and writes three sources, but a test adds them to the project itself. Handlers
 * request background builds that write their own status, so a test either waits for the builds and
 * reads the settled text, or goes through Held to read what the handler wrote. Dialog answers are
 * queued on the prompt before the handler that asks for them.
 */
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/AppPaths.h"
#include "Platform/Prompt.h"
#include "Hierarchy/HierarchyRefresh.h"

#include "ProjectFixture.h"
#include "common/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window's panel handlers over real files and scripted dialogs.
class ProjectHandlersTest : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        topV = Write("top.v", "module top;\nsub u1 ();\nendmodule\n");
        subV = Write("sub.v", "module sub; endmodule\n");
        pins = Write("pins.xdc", "");
    }
    QString Status() const { return w->StandingStatusText(); }
    // Runs the handler while a build is held, so its rebuild request waits and the handler's own
    // status stays; then lets the builds through. The status the handler left.
    QString Held(const std::function<void()>& act) {
        HierarchyRefresh* r = w->HierarchyRefresher();
        // The builder blocks on the gate, so it has to run off the GUI thread, which must stay
        // free to call act and release the gate.
        r->SetBuilder([this](const HierarchySnapshot& s) {
            gate.acquire();
            return HierarchyRefresh::Build(s);
        });
        w->RefreshHierarchy();
        act();
        // Read before the gate opens, since a finished build may replace the text.
        const QString status = Status();
        // One permit is for the build held above and one for the rerun that act may have
        // requested.
        gate.release(2);
        WaitIdle();
        // If act requested no rerun, one permit is left over. It is drained here, or the next
        // call's build would pass the gate at once and not be held.
        gate.tryAcquire(gate.available());
        r->SetBuilder(&HierarchyRefresh::Build);
        return status;
    }

    QString topV, subV, pins;
    QSemaphore gate;
};

TEST_F(ProjectHandlersTest, FilelistsLoadReloadAndReportMissingFiles) {
    struct Row {
        const char* list;
        const char* status;
        int files;
        int missing;
    };
    // In the third row six names are listed and only top.v exists, so one file loads and five are
    // missing; the message spells out three of the missing names and ends in an ellipsis. The
    // first row shows that an xdc counts as a source file.
    const Row rows[] = {
        {"top.v\nsub.v\npins.xdc\n", "📂 filelist 已加载 3 个源文件", 3, 0},
        {"a.v\nb.v\nc.v\n", "📂 filelist 已加载 0 个源文件（缺失 3 个：a.v, b.v, c.v）", 0, 3},
        {"top.v\na.v\nb.v\nc.v\nd.v\ne.v\n", "📂 filelist 已加载 1 个源文件（缺失 5 个：a.v, b.v, c.v…）", 1, 5},
        {"// nothing\n", "filelist 未解析出任何源文件", 0, 0},
    };
    // A project that is not empty, so a held build can run.
    w->AddFilesToHierarchy({pins});
    WaitIdle();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        const QString list = Write("list.f", row.list);
        // The drop also carries a filelist that does not exist and an empty path; neither may add
        // a set or change the message.
        EXPECT_EQ(Held([&] { w->OnFilelistDropped({list, proj.filePath("gone.f"), QString()}); }),
                  QString::fromUtf8(row.status));
        // The rows rewrite list.f at the same path, so a drop reloads the one set instead of
        // adding another, even when the list names no file.
        ASSERT_EQ(w->FileSets().size(), 1);
        EXPECT_EQ(w->FileSets()[0].Name, "list.f");
        EXPECT_EQ(w->FileSets()[0].Files.size(), row.files);
        EXPECT_EQ(w->FileSets()[0].Missing.size(), row.missing);
    }
}

// The load count, with the files missing, stays once the rebuild it starts has ended; a rebuild's
// warning still shows, and the next rebuild reports as usual.
TEST_F(ProjectHandlersTest, TheFilelistLoadMessageOutlastsItsRebuild) {
    const QString list = Write("list.f", "top.v\nsub.v\na.v\nb.v\n");
    w->OnFilelistDropped({list});
    WaitIdle();
    EXPECT_EQ(Status(), "📂 filelist 已加载 2 个源文件（缺失 2 个：a.v, b.v）");
    // The hold on the status must end with the build it was meant for, or the plain refresh below
    // could not show its own message.
    EXPECT_FALSE(w->HierarchyRefresher()->StatusHeld());
    w->RefreshHierarchy();
    WaitIdle();
    EXPECT_EQ(Status(), "层次树已更新");

    // Dropped while a build runs: the message stays through the build that follows.
    EXPECT_EQ(Held([&] { w->OnFilelistDropped({list}); }), "📂 filelist 已加载 2 个源文件（缺失 2 个：a.v, b.v）");
    // Held returned the text from before its builds ran; this reads it again after they have
    // ended.
    EXPECT_EQ(Status(), "📂 filelist 已加载 2 个源文件（缺失 2 个：a.v, b.v）");

    // The second sub.v repeats both the file name and the module name of the first, so the
    // duplicate warning takes the place of the load count.
    const QString twin = Write("twin/sub.v", "module sub; endmodule\n");
    const QString list2 = Write("list2.f", "top.v\nsub.v\ntwin/sub.v\n");
    w->OnFilelistDropped({list2});
    WaitIdle();
    EXPECT_EQ(Status(), "有同名文件");
}

// The window's change check asks for a refresh while the filelist's build runs: its
// "🔄 …正在刷新..." does not stay once the builds end, the load count does.
TEST_F(ProjectHandlersTest, ARefreshDuringTheFilelistsBuildEndsInItsLoadCount) {
    const QString list = Write("list.f", "top.v\nsub.v\n");
    HierarchyRefresh* r = w->HierarchyRefresher();
    r->SetBuilder([this](const HierarchySnapshot& s) {
        gate.acquire();
        return HierarchyRefresh::Build(s);
    });
    w->OnFilelistDropped({list});
    // Only the modification time moves, a minute ahead, while the content stays the same; that is
    // enough for the check to report a change.
    QFile top(topV);
    ASSERT_TRUE(top.open(QIODevice::ReadWrite));
    ASSERT_TRUE(top.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    top.close();
    w->CheckHierarchyFileChanges();
    EXPECT_EQ(Status(), "🔄 层次树文件已变更，正在刷新...");
    // The filelist's build is still blocked on the gate, so the refresh is noted as a rerun and
    // does not start a second build beside it.
    EXPECT_TRUE(r->RerunPending());
    // One permit for the filelist's build, one for the rerun.
    gate.release(2);
    WaitIdle();
    r->SetBuilder(&HierarchyRefresh::Build);
    EXPECT_EQ(Status(), "📂 filelist 已加载 2 个源文件");
}

// An unset environment variable: the panel, under the list's set, and the output pane name it
// with the entries it left unread.
TEST_F(ProjectHandlersTest, AnUndefinedVariableIsNamedInThePanelAndTheOutput) {
    // The variable may be set in the environment the tests run in. The list uses it in both
    // spellings, with and without braces, which gives the two unread entries; top.v does not
    // depend on it.
    qunsetenv("TVK_RV_ROOT");
    const QString list = Write("rv.f", "$TVK_RV_ROOT/design/a.v\n${TVK_RV_ROOT}/design/b.v\ntop.v\n");
    w->OnFilelistDropped({list});
    WaitIdle();
    const QString note = "环境变量 TVK_RV_ROOT 未定义：2 个条目未读";
    EXPECT_TRUE(w->RightEditor()->Text().contains("⚠️ rv.f: " + note)) << w->RightEditor()->Text().toStdString();
    QTreeWidgetItem* group = w->DesignSources()->Tree()->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), "rv.f");
    ASSERT_GT(group->childCount(), 0);
    EXPECT_EQ(group->child(0)->text(0), "⚠️ " + note);
}

TEST_F(ProjectHandlersTest, HandlerStatusTable) {
    const QString list = Write("list.f", "top.v\nsub.v\n");
    w->OnFilelistDropped({list});
    WaitIdle();
    // Index 1 is the set of list.f even though no file was added directly. The pointer leads into
    // the panel's displayed groups, so it is good only until they are replaced.
    const FileSet* shown = &w->DesignSources()->DisplayedGroups()[1].Set;

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* status;
    };
    const QString other = Write("other.v", "module other; endmodule\n");
    // The steps run in order on one project, each on the state the earlier ones left. A top name
    // is trimmed, and a blank one brings back automatic detection. The xdc drop skips other.v and
    // counts the whole project: pins.xdc plus top.v and sub.v of the set make 3.
    const Step steps[] = {
        {"top of a set", [&] { w->OnSetHierarchyTop(shown, " sub "); }, "已手动指定顶层：sub（文件集 list.f）"},
        {"top restored", [&] { w->OnSetHierarchyTop(shown, "  "); }, "已恢复自动识别顶层（文件集 list.f）"},
        {"top of the direct files", [&] { w->OnSetHierarchyTop(nullptr, "other"); }, "已手动指定顶层：other"},
        {"direct top restored", [&] { w->OnSetHierarchyTop(nullptr, ""); }, "已恢复自动识别顶层模块"},
        {"xdc added", [&] { w->OnXdcDropped({pins, other}); }, "📂 新增 1 个 xdc 约束文件，工程共 3 个文件"},
        {"xdc again", [&] { w->OnXdcDropped({pins}); }, "xdc 文件已在工程中"},
        {"file removed", [&] { w->OnRemoveHierarchyFile(subV); }, "已从层次树移除：sub.v（磁盘文件保留，可重新添加）"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Held(step.act), QString::fromUtf8(step.status));
        // The step's rebuild can replace the displayed groups, so the pointer is taken again. The
        // lambdas capture it by reference and see the new value.
        shown = &w->DesignSources()->DisplayedGroups()[1].Set;
    }
    EXPECT_TRUE(w->FileSets()[0].ManualTop.isEmpty());
    EXPECT_TRUE(w->GlobalTop().isEmpty());
    EXPECT_EQ(w->ProjectFiles(), QStringList{pins});
    EXPECT_EQ(w->FileSets()[0].Files, QStringList{topV});
    // Nothing to do: no status change, no build.
    const int builds = w->HierarchyRefresher()->BuildsStarted();
    // none.v is not in the project and top.v is not an xdc, so neither call has work to do.
    w->OnRemoveHierarchyFile(proj.filePath("none.v"));
    w->OnXdcDropped({topV});
    EXPECT_EQ(w->HierarchyRefresher()->BuildsStarted(), builds);
}

TEST_F(ProjectHandlersTest, AddDialogs) {
    // The answer has to be queued before the handler runs, because the handler asks for it during
    // the call. One left unused fails the test in TearDown.
    prompt.ExpectPaths({topV, pins});
    w->OnDesignSourcesAddFiles();
    WaitIdle();
    EXPECT_EQ(w->ProjectFiles(), (QStringList{topV, pins}));
    EXPECT_EQ(prompt.Log().back().caption, "添加文件");

    // Neither a .txt nor a .vhd file has an accepted extension, so the folder counts as having no
    // sources.
    QTemporaryDir empty;
    TestFiles::Write(empty, "readme.txt", "");
    TestFiles::Write(empty, "x.vhd", "");
    prompt.ExpectPath(empty.path());
    w->OnDesignSourcesAddFolder();
    EXPECT_EQ(Status(), "⚠ 该文件夹下未找到 .v/.sv/.svh/.xdc 文件");

    prompt.ExpectPath(proj.path());
    w->OnDesignSourcesAddFolder();
    WaitIdle();
    // The folder also holds top.v and pins.xdc, but they are already in the project, so sub.v is
    // the one file appended.
    EXPECT_EQ(w->ProjectFiles(), (QStringList{topV, pins, subV}));

    const QString list = Write("l.f", "sub.v\n");
    prompt.ExpectPaths({list});
    w->OnAddFilelistClick();
    WaitIdle();
    ASSERT_EQ(w->FileSets().size(), 1);
    // An answer without paths leaves the sets as they were.
    prompt.ExpectPaths({});
    w->OnAddFilelistClick();
    EXPECT_EQ(w->FileSets().size(), 1);
}

TEST_F(ProjectHandlersTest, RemovingSetsAndClearing) {
    const QString list = Write("list.f", "top.v\nsub.v\n");
    w->OnFilelistDropped({list});
    WaitIdle();
    // The handler is given the address of a copy, so it has to find the set by its contents and
    // not by its address.
    FileSet copy = w->FileSets()[0];
    prompt.ExpectAnswer(Prompt::Answer::No);
    w->OnRemoveFileSet(&copy);
    EXPECT_EQ(w->FileSets().size(), 1);
    EXPECT_EQ(prompt.Log().back().text, "移出整个文件集「list.f」？（仅移出工程列表，不删除磁盘文件）");

    // Clearing counts the directly added files: a project of filelist sets alone reports none.
    w->OnClearHierarchyPanel();
    EXPECT_EQ(Status(), "已清空文件树面板（移除 0 个文件，磁盘文件保留）");
    EXPECT_TRUE(w->FileSets().isEmpty());
    WaitIdle();
    EXPECT_EQ(w->DesignSources()->Tree()->topLevelItemCount(), 0);
    w->OnFilelistDropped({list});
    // top.v is now both in the set and among the direct files. Clearing counts the two direct
    // files and leaves the set's out of the number.
    w->AddFilesToHierarchy({pins, topV});
    WaitIdle();
    w->OnClearHierarchyPanel();
    EXPECT_EQ(Status(), "已清空文件树面板（移除 2 个文件，磁盘文件保留）");
    WaitIdle();

    w->OnFilelistDropped({list});
    WaitIdle();
    copy = w->FileSets()[0];
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    w->OnRemoveFileSet(&copy);
    EXPECT_EQ(Status(), "已移出文件集「list.f」（磁盘文件保留）");
    EXPECT_TRUE(w->FileSets().isEmpty());
    EXPECT_TRUE(QFile::exists(list));
}

TEST_F(ProjectHandlersTest, RemovingTreesAndSelections) {
    w->AddFilesToHierarchy({topV, subV});
    WaitIdle();
    // The node belongs to the displayed result, so the pointer must not be used once a rebuild has
    // replaced that result.
    HierarchyNode* root = w->DesignSources()->DisplayedGroups()[0].Result->Root();
    ASSERT_NE(root, nullptr);
    prompt.ExpectAnswer(Prompt::Answer::Cancel);
    w->OnRemoveHierarchyMulti({root, root->Children.front().get()});
    EXPECT_EQ(prompt.Log().back().text,
              "确定从层次树移出选中的 2 个节点（共 2 个文件）？\n（仅从文件树移除，磁盘文件保留，可重新添加）");
    EXPECT_EQ(w->ProjectFiles().size(), 2);
    // The cancelled removal above changed nothing, so root is still valid here. Removing the tree
    // takes out the files of the root and its child, top.v and sub.v.
    w->OnRemoveHierarchyTree(root);
    EXPECT_EQ(Status(), "已从层次树移除 2 个文件（磁盘文件保留，可重新添加）");
    EXPECT_TRUE(w->ProjectFiles().isEmpty());
    WaitIdle();
}

TEST_F(ProjectHandlersTest, ExportedFilelistLoadsTheSameTree) {
    w->AddFilesToHierarchy({topV, subV});
    WaitIdle();
    HierarchyNode* root = w->DesignSources()->DisplayedGroups()[0].Result->Root();
    const QString target = proj.filePath("out/top.f");
    QDir().mkpath(proj.filePath("out"));
    prompt.ExpectPath(target);
    w->OnExportFilelist(root);
    EXPECT_EQ(prompt.Log().back().text, "top.f");
    EXPECT_EQ(Status(), "已导出 filelist：top.f（2 个文件，绝对路径）");
    // The export starts with a comment line and lists absolute paths, the root's file before its
    // child's, with CRLF line ends. The drop that follows shows that the loader copes with all
    // three.
    EXPECT_EQ(TestFiles::Read(target), ("// tarvik 导出 filelist（绝对路径，每行一个）\r\n" + topV + "\r\n" + subV + "\r\n").toUtf8());
    w->OnFilelistDropped({target});
    WaitIdle();
    // The exported files were also added directly and are still in the project, so the tree has
    // the set's group first and one more top-level item for them.
    ASSERT_EQ(w->DesignSources()->Tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* group = w->DesignSources()->Tree()->topLevelItem(0);
    EXPECT_EQ(group->text(0), "top.f");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), "top.v(1)");
    // A default node names no file, so the export ends in a message; no path is queued for it.
    HierarchyNode none;
    w->OnExportFilelist(&none);
    EXPECT_EQ(Status(), "无文件可导出");
}

TEST_F(ProjectHandlersTest, ClosingTabsFromTheTree) {
    w->OpenOrSwitchFile(topV);
    w->OpenOrSwitchFile(subV);
    ASSERT_GE(w->LeftTabs()->FindTabByPath(subV), 0);
    w->AddFilesToHierarchy({topV, subV});
    WaitIdle();
    HierarchyNode* root = w->DesignSources()->DisplayedGroups()[0].Result->Root();
    // Closes the tabs of the files below the root and leaves the root's own open, hence a count of
    // 1 with two tabs open.
    w->OnCloseAllChildrenFromTree(root);
    EXPECT_EQ(Status(), "已关闭 1 个文件");
    EXPECT_LT(w->LeftTabs()->FindTabByPath(subV), 0);
    EXPECT_GE(w->LeftTabs()->FindTabByPath(topV), 0);
    w->OnCloseFileFromTree(topV);
    EXPECT_EQ(Status(), "已关闭：top.v");
    EXPECT_LT(w->LeftTabs()->FindTabByPath(topV), 0);
}

}  // namespace
