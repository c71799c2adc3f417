// Cross-file signal tracking in the real window over a small project on disk.
#include "ProjectFixture.h"

#include "Text/SavedText.h"
#include "Editor/SciResources.h"
#include "Hierarchy/DesignSourcesPanel.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QThreadPool>

#include <functional>

namespace {

class CrossFileTracking : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        parent = Write("parent.v", "module parent(input sys_clk, output q);\nmid u_mid (.clk(sys_clk), .q(q));\n"
                                   "other u_o (.en(sys_clk));\nendmodule\n");
        // A sibling holding a wire of the same name it is not connected to.
        other = Write("other.v", "module other(input en);\nwire clk;\nendmodule\n");
        mid = Write("mid.v", "module mid(input clk, output q);\nchild u_child (.clk_in(clk), .q(q));\nendmodule\n" +
                                 MidPadding());
        child = Write("child.v", "module child(input clk_in, output q);\nassign q = clk_in;\nendmodule\n");
        w->AddFilesToHierarchy({parent, mid, child, other});
        WaitIdle();
        w->OpenFileAndJump(mid, 1);
    }
    void CaretOn(const char* needle, int offset) {
        EditorControl* ed = w->LeftEditor();
        ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(ed->TextBytes().indexOf(needle) + offset));
        w->TrackSignal(ed);
    }
    const DesignSourcesPanel::SignalMark* Mark(const QString& file) const {
        const QList<QTreeWidgetItem*> items = w->DesignSources()->ItemsForFile(file);
        return items.isEmpty() ? nullptr : w->DesignSources()->MarkOf(items.front());
    }
    virtual QByteArray MidPadding() const { return {}; }
    QString parent, mid, child, other;
};

// The same project with a file too large to read on the window's thread.
class LargeFileCrossFileTracking : public CrossFileTracking {
protected:
    QByteArray MidPadding() const override { return "// " + QByteArray((4 << 20) + 4096, 'x') + "\n"; }
};

// A child keeping a lower-case register behind an upper-case port, under a parent whose input has
// the register's spelling.
class MixedCaseTracking : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        parent = Write("p.v", "module p(input clk, input m_valid, output M_VALID);\n"
                              "c u_c (.clk(clk), .i_valid(m_valid), .M_VALID(M_VALID));\nendmodule\n");
        child = Write("c.v", "module c(input clk, input i_valid, output wire M_VALID);\n"
                             "reg m_valid;\n"
                             "always @(posedge clk) m_valid <= i_valid;\n"
                             "assign M_VALID = m_valid;\nendmodule\n");
        w->AddFilesToHierarchy({parent, child});
        WaitIdle();
        w->OpenFileAndJump(parent, 1);
    }
    void CaretOn(const char* needle, int offset) {
        EditorControl* ed = w->LeftEditor();
        ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(ed->TextBytes().indexOf(needle) + offset));
        w->TrackSignal(ed);
    }
    QString parent, child;
};

}  // namespace

TEST_F(MixedCaseTracking, MValidIsNotMValidUpperCase) {
    DesignSourcesPanel* panel = w->DesignSources();
    QLabel* status = w->StatusLabel(MainForm::StatusSlot::CrossFile);
    const struct {
        const char* needle;
        const char* word;
        const char* childName;
        int parentCount;
        int childCount;  // 0 when reached under another name
    } rows[] = {
        // m_valid enters c as i_valid; c's own m_valid is another signal, and so is M_VALID.
        {"input m_valid", "m_valid", "i_valid", 2, 0},
        {"output M_VALID", "M_VALID", "M_VALID", 3, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        CaretOn(row.needle, 8);
        ASSERT_EQ(panel->TrackedSignal(), row.word);
        const SignalTracker::TrackResult* own = panel->TrackedResultFor(parent);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->LocalName, row.word);
        EXPECT_EQ(own->Count, row.parentCount);
        const SignalTracker::TrackResult* in = panel->TrackedResultFor(child);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->LocalName, row.childName);
        EXPECT_EQ(in->Count, row.childCount);
        EXPECT_EQ(status->text(), QStringLiteral("| 2个文件 %1处").arg(row.parentCount + row.childCount));
    }
}

TEST_F(CrossFileTracking, FollowsThePortThroughParentAndChild) {
    CaretOn("input clk", 7);
    DesignSourcesPanel* panel = w->DesignSources();
    EXPECT_EQ(panel->TrackedSignal(), "clk");
    QLabel* status = w->StatusLabel(MainForm::StatusSlot::CrossFile);
    EXPECT_EQ(status->text(), QStringLiteral("| 3个文件 2处"));
    EXPECT_TRUE(status->styleSheet().contains(QColor(200, 80, 255).name()));

    struct Row {
        QString file;
        QString local;
        int count;
        QColor colour;
    } rows[] = {
        {parent, "sys_clk", 0, QColor(100, 180, 255)},
        {mid, "clk", 2, QColor(80, 200, 120)},
        {child, "clk_in", 0, QColor(100, 180, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        const SignalTracker::TrackResult* r = panel->TrackedResultFor(row.file);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->LocalName, row.local);
        EXPECT_EQ(r->Direction, "input");
        const DesignSourcesPanel::SignalMark* m = Mark(row.file);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Count, row.count);
        EXPECT_EQ(m->Color, row.colour);
    }
    EXPECT_EQ(panel->TrackedResultFor(other), nullptr);
    EXPECT_EQ(Mark(other), nullptr);
    // The root takes the signal as input.
    EXPECT_TRUE(Mark(parent)->TopInput);

    // An instance name is no signal: the marks go.
    CaretOn("u_child", 2);
    EXPECT_TRUE(panel->MarkedItems().isEmpty());
    EXPECT_TRUE(panel->TrackedSignal().isEmpty());
}

TEST_F(LargeFileCrossFileTracking, ArrivesFromTheBackgroundAndOnlyWhileCurrent) {
    DesignSourcesPanel* panel = w->DesignSources();
    CaretOn("input clk", 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->TrackedSignal() == "clk"; }, 20000));
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::CrossFile)->text(), QStringLiteral("| 3个文件 2处"));
    for (const auto& [file, local] : {std::pair{parent, "sys_clk"}, std::pair{mid, "clk"}, std::pair{child, "clk_in"}}) {
        const SignalTracker::TrackResult* r = panel->TrackedResultFor(file);
        ASSERT_NE(r, nullptr) << file.toStdString();
        EXPECT_EQ(r->LocalName, local);
    }

    // The caret leaves the word before the answer comes: the answer is not shown.
    CaretOn("u_child", 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->TrackedSignal().isEmpty(); }, 20000));
    CaretOn("input clk", 7);
    CaretOn("input clk", 5);  // after "input": no word
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    EXPECT_TRUE(panel->TrackedSignal().isEmpty());
    EXPECT_TRUE(panel->MarkedItems().isEmpty());
}

TEST_F(LargeFileCrossFileTracking, TypingIntoTheWordCountsAtOnceAndDropsTheOlderAnswer) {
    DesignSourcesPanel* panel = w->DesignSources();
    EditorControl* ed = w->LeftEditor();
    CaretOn("input clk", 7);  // between "c" and "lk": the panel's answer is on its way
    const int caret = ed->CurrentPosition();
    ed->InsertText(caret, QStringLiteral("x"));
    ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret + 1));
    w->TrackSignal(ed);
    // The count of the edited word is there before anything from the background.
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::Main)->text(), QStringLiteral("cxlk: 1"));
    EXPECT_EQ(panes_test::IndicatorRuns(ed, SciRes::IndicSignal).size(), 1u);
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    // The answer for the word before the edit is not shown: the saved file lacks the new one.
    EXPECT_TRUE(panel->TrackedSignal().isEmpty());
    EXPECT_TRUE(panel->MarkedItems().isEmpty());
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::CrossFile)->text(), QString());
}

namespace {

// Lets the tracking tasks run one after the other to their end; `each` is asked after every turn
// of the event loop, where their results arrive.
void SettleTracking(const std::function<void()>& each = [] {}) {
    for (int step = 0; step < 4; ++step) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        each();
    }
}

}  // namespace

TEST_F(LargeFileCrossFileTracking, ReadsEachSavedFileOncePerChangeOnDisk) {
    DesignSourcesPanel* panel = w->DesignSources();
    const auto trackClk = [&] {
        CaretOn("u_child", 2);
        CaretOn("input clk", 7);
        SettleTracking();
        EXPECT_EQ(panel->TrackedSignal(), "clk");
    };
    const long long reads = SavedText::DiskReads();
    trackClk();
    const long long once = SavedText::DiskReads();
    EXPECT_LE(once - reads, 4);  // the four files of the design, each once
    ASSERT_NE(panel->TrackedResultFor(parent), nullptr);
    EXPECT_EQ(panel->TrackedResultFor(parent)->Direction, "input");
    trackClk();
    trackClk();
    EXPECT_EQ(SavedText::DiskReads(), once);
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::CrossFile)->text(), QStringLiteral("| 3个文件 2处"));

    // The parent changes on disk: it alone is read again, and the tracking sees the change.
    Write("parent.v", "module parent(inout sys_clk, output q);\nmid u_mid (.clk(sys_clk), .q(q));\n"
                      "other u_o (.en(sys_clk));\nendmodule\n");
    trackClk();
    EXPECT_EQ(SavedText::DiskReads(), once + 1);
    const SignalTracker::TrackResult* up = panel->TrackedResultFor(parent);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->LocalName, "sys_clk");
    EXPECT_EQ(up->Direction, "inout");
}

TEST_F(LargeFileCrossFileTracking, AStoppedTrackingPostsNothing) {
    DesignSourcesPanel* panel = w->DesignSources();
    CaretOn("input clk", 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->TrackedSignal() == "clk"; }, 20000));
    // A word whose tracking would clear the marks, left at once for the signal again: the first
    // tracking is stopped or never starts, and the marks are never cleared on its account.
    for (int round = 0; round < 5; ++round) {
        CaretOn("u_child", 2 + round % 2);
        CaretOn("input clk", 7 + round % 2);
        bool cleared = false;
        SettleTracking([&] { cleared = cleared || panel->TrackedSignal().isEmpty(); });
        EXPECT_FALSE(cleared) << round;
        EXPECT_EQ(panel->TrackedSignal(), "clk");
    }
}

namespace {

// A large file of no project, in UTF-8 with Chinese comments: its saved identifiers answer for
// words it lacks.
class LoneLargeFileTracking : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        path = Write("lone.v", Text("input clk_a"));
        w->OpenFileAndJump(path, 1);
    }
    static QByteArray Text(const char* port) {
        return QByteArray("module lone(") + port + ", output q);\n// 时钟\nassign q = clk_a;\nendmodule\n// " +
               QByteArray((4 << 20) + 4096, 'x') + "\n";
    }
    void CaretOn(const char* needle, int offset) {
        EditorControl* ed = w->LeftEditor();
        ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(ed->TextBytes().indexOf(needle) + offset));
        w->TrackSignal(ed);
        SettleTracking();
    }
    QString CrossFile() const { return w->StatusLabel(MainForm::StatusSlot::CrossFile)->text(); }
    QString path;
};

}  // namespace

TEST_F(LoneLargeFileTracking, AWordTheSavedFileLacksClearsAndOneItHoldsIsTrackedAlsoAfterAChangeOnDisk) {
    CaretOn("clk_a,", 2);
    EXPECT_EQ(CrossFile(), QStringLiteral("| 1个文件 2处"));
    EXPECT_EQ(w->DesignSources()->TrackedSignal(), "clk_a");

    // Typed into the name: the saved file holds no such word.
    EditorControl* ed = w->LeftEditor();
    const int at = static_cast<int>(ed->TextBytes().indexOf("clk_a,")) + 2;
    ed->InsertText(at, QStringLiteral("z"));
    CaretOn("clzk_a,", 3);
    EXPECT_EQ(CrossFile(), QString());
    EXPECT_TRUE(w->DesignSources()->TrackedSignal().isEmpty());

    // Saved elsewhere with the new name: the same word is tracked now.
    Write("lone.v", Text("input clzk_a"));
    CaretOn("assign", 2);
    CaretOn("clzk_a,", 3);
    EXPECT_EQ(CrossFile(), QStringLiteral("| 1个文件 1处"));
    EXPECT_EQ(w->DesignSources()->TrackedSignal(), "clzk_a");
}
