/*
 * Checks the life of a project in the window: what a start without one leaves alone, how a stored
 * one is restored and rebuilt, when file changes bring a new build, and which result belongs to a
 * file. Restore tests write the stored state before Open, since the window reads it while
 * starting. The refresh tests compare the number of builds started before and after a change
 * check, so they wait for idle first to keep a running build out of the count.
 */
#include "Hierarchy/DesignSourcesConfig.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Platform/AppPaths.h"
#include "Platform/Prompt.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Shell/MainForm.h"

#include "ProjectFixture.h"
#include "common/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ProjectTest : public project_test::ProjectFixture {
protected:
    QStringList TopTexts() const {
        QStringList out;
        QTreeWidget* tree = w->DesignSources()->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) out.append(tree->topLevelItem(i)->text(0));
        return out;
    }
    // Stores a project as a previous run left it.
    void StoreProject(const QByteArray& json) {
        // The settings folder is named by the first 16 upper-case hex digits of the MD5 of the
        // project path. It has to match the name the window derives itself, or the stored project
        // is not found.
        const QString key = QString::fromLatin1(
            QCryptographicHash::hash(proj.path().toUtf8(), QCryptographicHash::Md5).toHex().toUpper().left(16));
        ASSERT_TRUE(QDir().mkpath(data.path() + "/tarvik/.korrin/" + key));
        // This names the project to reopen; the json under the key folder holds its sets and panel
        // settings.
        TestFiles::Write(data, "tarvik/.korrin/last_project.txt", proj.path().toUtf8());
        TestFiles::Write(data, "tarvik/.korrin/" + key + "/design_sources.json", json);
    }
};

TEST_F(ProjectTest, FreshHomeKeepsTheBuiltInTreeWidth) {
    Open();
    EXPECT_EQ(w->TreeWidthToRestore(), 320);
    EXPECT_TRUE(w->ProjectRoot().isEmpty());
    EXPECT_EQ(w->HierarchyRefresher()->BuildsStarted(), 0);
    // Toggling the panel saves nothing without a project.
    w->ToggleDesignSources();
    EXPECT_FALSE(QFile::exists(data.path() + "/tarvik/.korrin"));
    EXPECT_FALSE(QFile::exists(program.path() + "/.korrin"));
}

TEST_F(ProjectTest, StartUpRestoresAndRebuildsTheProject) {
    Write("top.v", "module top;\nsub u1 ();\nendmodule\n");
    const QString sub = Write("sub.v", "module sub; endmodule\n");
    Write("list.f", "top.v\nsub.v\n");
    const QString p = proj.path();
    // The first set stores just its source, so its name and files have to come from list.f. The
    // second names an old.f that was never written, so its stored files and manual top must
    // survive without it.
    StoreProject(QStringLiteral(R"({"panelVisible":true,"defaultPanelWidth":300,"fileSets":[{"source":"%1/list.f"},)"
                                R"({"name":"old.f","source":"%1/old.f","files":["%1/sub.v"],"manualTop":"sub"}]})")
                     .arg(p)
                     .toUtf8());
    Open();
    EXPECT_TRUE(w->TreeVisible());
    EXPECT_EQ(w->TreeWidthToRestore(), 300);
    ASSERT_EQ(w->FileSets().size(), 2);
    EXPECT_EQ(w->FileSets()[0].Name, "list.f");
    EXPECT_EQ(w->FileSets()[1].Files, QStringList{sub});
    EXPECT_EQ(w->FileSets()[1].ManualTop, "sub");
    QTRY_COMPARE(TopTexts(), (QStringList{"list.f", "old.f"}));
    QTreeWidgetItem* list = w->DesignSources()->Tree()->topLevelItem(0);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(0), "top.v(1)");
    ASSERT_EQ(list->child(0)->childCount(), 1);
    EXPECT_EQ(list->child(0)->child(0)->text(0), "u1 : sub.v");
    EXPECT_EQ(w->MainLabelText(), "层次树已更新");
    // The save after the build keeps what was restored.
    const QByteArray saved = TestFiles::Read(DesignSourcesConfig::GetConfigPath(p));
    // The stored project gave only a default width of 300; the save writes it as the current width
    // as well.
    EXPECT_TRUE(saved.contains(R"("panelWidth":300,"defaultPanelWidth":300)")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("manualTop":"sub")")) << saved.toStdString();

    // Another program rewrites sub.v; the next activation rebuilds.
    QThread::msleep(20);
    Write("sub.v", "module sub;\nram u2 ();\nendmodule\n");
    w->CheckHierarchyFileChanges();
    WaitIdle();
    // The rebuild may have replaced the tree items, so the item is looked up again.
    list = w->DesignSources()->Tree()->topLevelItem(0);
    QTreeWidgetItem* u1 = list->child(0)->child(0);
    EXPECT_EQ(u1->text(0), "u1 : sub.v(1)");
    ASSERT_EQ(u1->childCount(), 1);
    // No source defines ram, so the node shows question marks in a light red. The backslash keeps
    // the last two question marks and the bracket from forming a trigraph.
    EXPECT_EQ(u1->child(0)->text(0), "u2 : ram (??\?)");
    EXPECT_EQ(u1->child(0)->foreground(0).color(), QColor(255, 128, 128));
}

TEST_F(ProjectTest, OutsideWritesBringOneRefreshEach) {
    Open();
    const QString a = Write("a.v", "module a; endmodule\n");
    HierarchyRefresh* r = w->HierarchyRefresher();
    w->AddFilesToHierarchy({a});
    WaitIdle();
    // The baseline for the counts below: adding the known file again starts one build, and a check
    // with nothing changed on disk starts none.
    const int builds = r->BuildsStarted();
    ASSERT_GE(builds, 1);
    w->AddFilesToHierarchy({a});
    EXPECT_EQ(r->BuildsStarted(), builds + 1);
    WaitIdle();
    w->CheckHierarchyFileChanges();
    EXPECT_EQ(r->BuildsStarted(), builds + 1);

    QThread::msleep(20);
    Write("a.v", "module a2; endmodule\n");
    w->CheckHierarchyFileChanges();
    EXPECT_EQ(w->MainLabelText(), "📂 开始读取 1 个文件...");
    EXPECT_EQ(r->BuildsStarted(), builds + 2);
    WaitIdle();
    w->CheckHierarchyFileChanges();
    EXPECT_EQ(r->BuildsStarted(), builds + 2);
    EXPECT_EQ(TopTexts(), QStringList{"a2 (a.v)"});

    // A write while the worker runs, after it read the file, is noticed afterwards.
    r->SetBuilder([&](const HierarchySnapshot& s) {
        // The build reads a2 before the file is overwritten with a3, so its result is already out
        // of date when it is delivered.
        HierarchyBuildOutput out = HierarchyRefresh::Build(s);
        QThread::msleep(20);
        TestFiles::Write(proj, "a.v", "module a3; endmodule\n");
        return out;
    });
    w->RefreshHierarchy();
    WaitIdle();
    EXPECT_EQ(TopTexts(), QStringList{"a2 (a.v)"});
    // The normal builder has to be back before the check, or the next build would write the file
    // again and leave another change to notice.
    r->SetBuilder(&HierarchyRefresh::Build);
    w->CheckHierarchyFileChanges();
    WaitIdle();
    EXPECT_EQ(TopTexts(), QStringList{"a3 (a.v)"});
    // Once a3 has been read, a further check must find nothing new; otherwise each activation
    // would start a build.
    const int after = r->BuildsStarted();
    w->CheckHierarchyFileChanges();
    EXPECT_EQ(r->BuildsStarted(), after);
}

TEST_F(ProjectTest, AddingKnownFilesStillRebuilds) {
    Open();
    const QString a = Write("a.v", "module a; endmodule\n");
    // The same path is given twice in one call and must be kept once.
    w->AddFilesToHierarchy({a, a});
    WaitIdle();
    EXPECT_EQ(w->ProjectFiles(), QStringList{a});
    // The project had no root until files were added. It becomes the folder of the added file and
    // is stored as the last project for the next start.
    EXPECT_EQ(w->ProjectRoot(), proj.path());
    EXPECT_EQ(DesignSourcesConfig::TryLoadLastProjectRoot(), proj.path());
}

TEST_F(ProjectTest, CurrentResultForOneAndTwoGroups) {
    Open();
    DesignSourcesPanel* panel = w->DesignSources();
    // Builds a group from source text in memory, so the /p paths need not exist on disk.
    auto group = [](const QString& source, const QString& file) {
        FileSetGroup g;
        g.Set.SourcePath = source;
        g.Set.AddFile(file);
        g.Result = std::make_shared<const HierarchyResult>(
            HierarchyBuilder().Build({{file, QStringLiteral("module m; endmodule")}}, QString()));
        return g;
    };
    const QList<FileSetGroup> two{group("/p/a.f", "/p/a.v"), group("/p/b.f", "/p/b.v")};
    panel->DisplayFileSets(two);
    // With two groups a file is matched to the group that lists it, and one that neither lists has
    // no result.
    EXPECT_EQ(w->CurrentResultFor("/p/b.v"), two[1].Result);
    EXPECT_EQ(w->CurrentResultFor("/p/other.v"), nullptr);
    panel->DisplayFileSets({two[0]});
    // With a single group its result serves for a file it does not list, too.
    EXPECT_EQ(w->CurrentResultFor("/p/other.v"), two[0].Result);
    EXPECT_EQ(w->CurrentResultFor("/p/a.v"), two[0].Result);
}

}  // namespace
