/*
 * Drives a HierarchyRefresh through the host of a real DesignProject and checks what comes back in
 * the panel, the status line, the saves and the project's own fields. Builds run apart from the
 * test's thread, so a test starts one with Refresh and then runs the event loop until Completed
 * has been signalled. A semaphore can hold builds back, which lets a test make further requests or
 * close while one is running. The last test needs none of this and checks the static file counting
 * and ordering on plain lists.
 */
#include "Hierarchy/DesignProject.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyRefresh.h"

#include "common/TestFiles.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The refresh of a project, a real panel and a recording status line.
class HierarchyRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        DesignProject::Host host;
        host.Panel = [this] { return &panel; };
        host.SetStatus = [this](const QString& text, std::optional<QColor> colour) {
            status = text;
            // A status without a colour is recorded as this grey, which is what the tests compare
            // with for an ordinary message.
            statusColour = colour.value_or(QColor(150, 150, 150));
        };
        host.SetErrorStatus = [this](const QString& text) { status = QStringLiteral("❌ ") + text; };
        host.Save = [this] {
            ++saves;
            // Keeps the top as it was at the moment of saving, so a test can tell whether a stale
            // name was cleared before or after the save.
            savedTop = top;
        };
        project.SetHost(std::move(host));
        refresh = std::make_unique<HierarchyRefresh>(project.RefreshHost());
    }
    void TearDown() override {
        // A builder still waiting at the gate would never return, so permits are handed out before
        // the refresh is destroyed. The panel and the project are still alive at that point.
        gate.release(100);
        refresh.reset();
    }

    // Builds wait for the gate, one release each.
    void UseGate() {
        // The gate starts with no permits, so each build stops here until the test releases one.
        // This works only because the builder does not run on the test's thread; there it would
        // block the release.
        refresh->SetBuilder([this](const HierarchySnapshot& s) {
            gate.acquire();
            return HierarchyRefresh::Build(s);
        });
    }
    // Starts or lets through builds until `n` completions were shown.
    void WaitCompletions(QSignalSpy& spy, int n) { ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= n; }, 10000)); }
    void RefreshAndWait() {
        // The spy is connected before Refresh, so no completion can be missed.
        QSignalSpy spy(refresh.get(), &HierarchyRefresh::Completed);
        refresh->Refresh();
        WaitCompletions(spy, 1);
    }
    QString Write(const QString& name, const QByteArray& text) { return TestFiles::Write(dir, name, text); }

    QTemporaryDir dir;
    DesignProject project;
    // These references let tests edit the project's fields directly. They bind to project, so they
    // must stay declared after it.
    QStringList& files = project.Files;
    QList<FileSet>& sets = project.Sets;
    QString& top = project.Top;
    QDateTime& last = project.LastRefresh;
    DesignSourcesPanel panel;
    QString status;
    QColor statusColour;
    int saves = 0;
    QString savedTop;
    QSemaphore gate;
    std::unique_ptr<HierarchyRefresh> refresh;
};

TEST_F(HierarchyRefreshTest, RequestsDuringABuildBringOneMore) {
    files = {Write("a.v", "module a; endmodule\n")};
    UseGate();
    QSignalSpy spy(refresh.get(), &HierarchyRefresh::Completed);
    refresh->Refresh();
    EXPECT_TRUE(refresh->Building());
    EXPECT_EQ(status, "📂 开始读取 1 个文件...");
    // Three requests during the running build are merged into a single rerun: two builds start in
    // all, not four, and each completion saves once.
    for (int i = 0; i < 3; ++i) refresh->Refresh();
    EXPECT_EQ(refresh->BuildsStarted(), 1);
    gate.release();
    WaitCompletions(spy, 1);
    EXPECT_EQ(refresh->BuildsStarted(), 2);
    gate.release();
    WaitCompletions(spy, 2);
    // Gives an unwanted third build time to start before the count is checked again.
    QTest::qWait(50);
    EXPECT_EQ(refresh->BuildsStarted(), 2);
    EXPECT_FALSE(refresh->Building());
    EXPECT_EQ(status, "层次树已更新");
    EXPECT_EQ(saves, 2);
}

TEST_F(HierarchyRefreshTest, EmptyProjectClearsTheTreeAndSavesWithoutABuild) {
    files = {Write("a.v", "module a; endmodule\n")};
    RefreshAndWait();
    ASSERT_EQ(panel.Tree()->topLevelItemCount(), 1);
    files.clear();
    top = "a";
    // The first build has already saved, so the counter is reset to see only the save of the
    // emptied project.
    saves = 0;
    // Nothing is waited for after this call: with no files the tree, the top and the save are all
    // dealt with before Refresh returns. The count of 1 is the earlier build.
    refresh->Refresh();
    EXPECT_EQ(refresh->BuildsStarted(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(top.isEmpty());
    EXPECT_EQ(panel.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(panel.Header()->text(), "▼  Design Sources (0)");
}

TEST_F(HierarchyRefreshTest, StatusRows) {
    struct Row {
        int unreadable;
        const char* text;
    };
    // At most three names are shown. Five failures end in an ellipsis after f2.v, while exactly
    // three do not.
    const Row rows[] = {
        {5, "⚠️ 读取失败 5 个：f0.v(文件不存在), f1.v(文件不存在), f2.v(文件不存在)…"},
        {3, "⚠️ 读取失败 3 个：f0.v(文件不存在), f1.v(文件不存在), f2.v(文件不存在)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unreadable);
        files = {Write("ok.v", "module ok; endmodule\n")};
        // These paths are never written, so each one fails as a file that does not exist, next to
        // the one readable ok.v.
        for (int i = 0; i < row.unreadable; ++i) files.append(dir.filePath(QStringLiteral("f%1.v").arg(i)));
        RefreshAndWait();
        EXPECT_EQ(status, row.text);
        EXPECT_EQ(statusColour, QColor(255, 90, 90));
    }
}

TEST_F(HierarchyRefreshTest, LargeProjectWarnsOncePerGrowth) {
    QStringList all;
    for (int i = 0; i < 2001; ++i)
        all.append(Write(QStringLiteral("m%1.v").arg(i), QStringLiteral("module m%1; endmodule\n").arg(i).toUtf8()));
    struct Step {
        int files;
        bool duplicate;
        const char* text;
        QColor colour;
    };
    const QColor amber(180, 150, 40), grey(150, 150, 150);
    // The limit is passed at 2001 files and warned about once; the same count again gives the
    // plain message. Going down to 2000, which is not over the limit, makes the next 2001 warn
    // anew. In between, the message about duplicates is the one shown.
    const Step steps[] = {
        {2001, false, "文件数 2001 超过 2000，性能可能下降", amber},
        {2001, false, "层次树已更新", grey},
        {2001, true, "有同名文件", amber},
        {2000, false, "层次树已更新", grey},
        {2001, false, "文件数 2001 超过 2000，性能可能下降", amber},
    };
    // Defines m0 a second time, as m0.v already does.
    const QString dup = Write("dup.v", "module m0; endmodule\n");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        files = all.mid(0, step.files);
        if (step.duplicate) files.append(dup);
        RefreshAndWait();
        EXPECT_EQ(status, step.text);
        EXPECT_EQ(statusColour, step.colour);
    }
}

TEST_F(HierarchyRefreshTest, ManualTopsNoLongerDefinedAreForgotten) {
    files = {Write("a.v", "module a; endmodule\n")};
    FileSet set;
    set.Name = "list.f";
    set.SourcePath = dir.filePath("list.f");
    set.AddFile(Write("b.v", "module b; endmodule\n"));
    set.ManualTop = "gone";
    // Both sets hold b.v, so they differ only in path and manual top: "gone" names no module and
    // is cleared, "b" is defined and stays.
    FileSet kept = set;
    kept.SourcePath = dir.filePath("other.f");
    kept.ManualTop = "b";
    sets = {set, kept};
    top = "missing";
    RefreshAndWait();
    EXPECT_TRUE(top.isEmpty());
    EXPECT_TRUE(savedTop.isEmpty());
    EXPECT_TRUE(sets[0].ManualTop.isEmpty());
    EXPECT_EQ(sets[1].ManualTop, "b");
    // The file added directly forms a group of its own ahead of the two sets.
    ASSERT_EQ(panel.DisplayedGroups().size(), 3);
    EXPECT_EQ(panel.DisplayedGroups()[0].Set.Name, "直接添加");
}

TEST_F(HierarchyRefreshTest, CompletionStoresTheSnapshotTime) {
    files = {Write("a.v", "module a; endmodule\n")};
    QDateTime taken;
    // The lambda writes to a local variable, so the test must wait for the completion before it
    // reads the time or returns.
    refresh->SetBuilder([&](const HierarchySnapshot& s) {
        taken = s.TakenUtc;
        return HierarchyRefresh::Build(s);
    });
    RefreshAndWait();
    EXPECT_TRUE(taken.isValid());
    EXPECT_EQ(last, taken);
}

TEST_F(HierarchyRefreshTest, ClosingStopsCompletionsAndReruns) {
    files = {Write("a.v", "module a; endmodule\n")};
    UseGate();
    refresh->Refresh();
    // The second request is pending when closing begins. Once the gate opens, the running build
    // ends without saving or filling the tree, and the pending one never starts.
    refresh->Refresh();
    refresh->SetClosing();
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!refresh->Building(), 10000);
    QTest::qWait(50);
    EXPECT_EQ(refresh->BuildsStarted(), 1);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(panel.Tree()->topLevelItemCount(), 0);
}

TEST(HierarchyRefreshStatic, CountsAndOrders) {
    FileSet a, b;
    a.Files = {"/p/x.v", "/p/y.v"};
    b.Files = {"/p/y.v", "/p/z.xdc"};
    b.Missing = {"/p/gone.v"};
    const QList<FileSet> sets{a, b};
    // The lists hold /p/y.v three times, in the direct files and in both sets; it counts once.
    EXPECT_EQ(HierarchyRefresh::CountGlobalFiles({"/p/y.v", "/p/Y.v"}, &sets), 4);
    EXPECT_EQ(HierarchyRefresh::CountGlobalFiles({"/p/y.v"}, nullptr), 1);
    // Direct files come first, then those of each set in order, without repeating /p/y.v. The
    // missing /p/gone.v is not listed.
    EXPECT_EQ(HierarchyRefresh::AllHierarchyFiles({"/p/y.v"}, sets), (QStringList{"/p/y.v", "/p/x.v", "/p/z.xdc"}));
}

}  // namespace
