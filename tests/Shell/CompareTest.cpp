// The two-pane comparison on the real window: keys, synchronised scrolling, and the compared
// documents' text and saved state through saves, switches, moves, output and exit.
#include "SaveFixture.h"

#include "Editor/TabStrip.h"

#include <QMenu>
#include <QTest>

#include <functional>

using namespace files_test;

namespace {

const QByteArray kA = "A\nB\nC\nD\n";
const QByteArray kB = "A\nX\nY\nD\n";

QByteArray Lines(int n, const std::function<QByteArray(int)>& line) {
    QByteArray out;
    for (int k = 0; k < n; ++k) out += line(k) + "\n";
    return out;
}

}  // namespace

class CompareTest : public FilesTest {
protected:
    void Show() {
        w->resize(1400, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        w->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(w.get()));
        if (!w->RightPanelOpen()) w->ToggleRightPanel();
        QTest::qWait(0);
    }
    // a.v in the left pane and b.v in the right one, where a moved document sits.
    void OpenPair(const QByteArray& a, const QByteArray& b) {
        pathA = Write("a.v", a);
        pathB = Write("b.v", b);
        Open(pathA);
        Right()->AddTab("b.v", QString::fromUtf8(b), pathB, false);
        TabManager::SetLastActive(Left());  // as a click into the left pane does
    }
    void Press(EditorControl* ed, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ed->setFocus();
        QTest::keyClick(ed, key, mods);
    }
    bool Comparing() const { return w->CompareMode(); }
    const TabInfo* Record(TabManager* m, const QString& path) const {
        return m->GetTabDataNoSave(m->FindTabByPath(path));
    }
    static int Line(EditorControl* ed) { return ed->LineFromPosition(ed->CurrentPosition()); }

    QString pathA, pathB;
};

TEST_F(CompareTest, F10ComparesStepsAndGivesBothDocumentsBack) {
    Show();
    OpenPair("A\r\nB\r\nC\r\nD\r\n", kB);
    Press(LeftEd(), Qt::Key_F10);
    ASSERT_TRUE(Comparing());
    EXPECT_EQ(Status(), "📊 对比 a.v↔b.v: 1处删除 1处新增 1处修改 — Ctrl+↑/↓ 跳差异 | F10 清除");
    EXPECT_EQ(EditorText(LeftEd()), "A\nB\nC\n\nD\n");
    EXPECT_EQ(EditorText(RightEd()), "A\n\nX\nY\nD\n");
    Press(LeftEd(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Line(LeftEd()), 1);
    EXPECT_EQ(Status(), "📊 差异 2");
    Press(RightEd(), Qt::Key_Down, Qt::ControlModifier);  // navigation moves the left pane
    EXPECT_EQ(Line(LeftEd()), 2);
    EXPECT_EQ(Line(RightEd()), 0);
    Press(LeftEd(), Qt::Key_F10);
    EXPECT_FALSE(Comparing());
    EXPECT_EQ(EditorText(LeftEd()), "A\r\nB\r\nC\r\nD\r\n");
    EXPECT_EQ(EditorText(RightEd()), QString::fromUtf8(kB));
    // Outside the comparison Ctrl+Down is the editor's again.
    Press(LeftEd(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Status(), "对比标记已清除");
}

TEST_F(CompareTest, ScrollingOnePaneScrollsTheOtherOnlyWhileComparing) {
    Show();
    OpenPair(Lines(400, [](int k) { return "wire w" + QByteArray::number(k) + ";"; }),
             Lines(400, [](int k) { return (k % 97 == 5 ? "reg r" : "wire w") + QByteArray::number(k) + ";"; }));
    Press(LeftEd(), Qt::Key_F10);
    ASSERT_TRUE(Comparing());
    LeftEd()->SetFirstVisibleLine(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return RightEd()->FirstVisibleLine() == 100; }, 2000));
    RightEd()->SetFirstVisibleLine(40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LeftEd()->FirstVisibleLine() == 40; }, 2000));
    // The synced pane reports its scroll when it next paints; let that happen before the check below.
    LeftEd()->viewport()->repaint();
    QTest::qWait(50);

    // A caret move that scrolls nothing leaves the other pane where it is.
    RightEd()->blockSignals(true);
    RightEd()->SetFirstVisibleLine(70);
    RightEd()->viewport()->repaint();  // its update notice goes out now, unheard
    QTest::qWait(50);
    RightEd()->blockSignals(false);
    LeftEd()->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(LeftEd()->PositionFromLine(45)));
    Press(LeftEd(), Qt::Key_Down);
    QTest::qWait(50);
    EXPECT_EQ(Line(LeftEd()), 46);
    EXPECT_EQ(LeftEd()->FirstVisibleLine(), 40);
    EXPECT_EQ(RightEd()->FirstVisibleLine(), 70);

    Press(LeftEd(), Qt::Key_F10);
    ASSERT_FALSE(Comparing());
    RightEd()->SetFirstVisibleLine(0);
    LeftEd()->SetFirstVisibleLine(200);
    QTest::qWait(50);
    EXPECT_EQ(RightEd()->FirstVisibleLine(), 0);
}

// Each compared tab keeps its own text, saved text and modified flag, with or without differences.
TEST_F(CompareTest, ClearingKeepsEachTabsSavedState) {
    const struct {
        bool leftEdited, rightEdited, differ;
    } cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, true},
                 {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "left edited " << c.leftEdited << ", right edited " << c.rightEdited
                                        << ", differ " << c.differ);
        w = std::make_unique<Window>();
        Show();
        // The edit appends "Z"; unedited documents hold it on disk, so that equal texts stay equal.
        OpenPair(c.leftEdited ? "A\nB\n" : "A\nB\nZ\n", QByteArray(c.differ ? "A\nQ\n" : "A\nB\n") + (c.rightEdited ? "" : "Z\n"));
        if (c.leftEdited) Append(LeftEd(), "Z\n");
        if (c.rightEdited) Append(RightEd(), "Z\n");
        const TabInfo before[] = {*Left()->GetTabData(Left()->ActiveIndex()), *Right()->GetTabData(Right()->ActiveIndex())};
        ASSERT_EQ(before[0].IsModified(), c.leftEdited);
        ASSERT_EQ(before[1].IsModified(), c.rightEdited);

        w->DiffCompare();
        ASSERT_EQ(Comparing(), c.differ);
        if (c.differ) w->DiffCompare();
        ASSERT_FALSE(Comparing());
        const TabInfo* after[] = {Record(Left(), pathA), Record(Right(), pathB)};
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            EXPECT_EQ(after[side]->Text, before[side].Text);
            EXPECT_EQ(after[side]->SavedText, before[side].SavedText);
            EXPECT_EQ(after[side]->Dirty, before[side].Dirty);
        }
        EXPECT_EQ(EditorText(LeftEd()), before[0].Text);
        EXPECT_EQ(EditorText(RightEd()), before[1].Text);

        const size_t asked = prompt.Log().size();
        if (c.leftEdited) prompt.ExpectAnswer(Prompt::Answer::No);
        EXPECT_TRUE(Left()->CloseTab(Left()->FindTabByPath(pathA)));
        ASSERT_EQ(prompt.Log().size(), asked + (c.leftEdited ? 1 : 0));
        if (c.leftEdited) EXPECT_EQ(prompt.Log().back().text, "保存对 \"a.v\" 的更改？");
    }
}

// Whatever saves, switches or writes output during a comparison acts on the documents' own texts.
TEST_F(CompareTest, ActionsDuringAComparisonSeeTheDocumentsOwnTexts) {
    const QByteArray edited = kA + "new\n";
    const struct {
        const char* name;
        std::function<void()> act;
        QByteArray fileA;  // a.v on disk afterwards
        QByteArray textA = "";  // a.v's tab afterwards, when it is not `edited`
    } cases[] = {
        {"typing, then F10", [this] {
             QTest::keyClicks(LeftEd(), "qq");
             EXPECT_EQ(EditorText(LeftEd()), "qqA\nB\nC\n\nD\nnew\n");
             Press(LeftEd(), Qt::Key_F10);
         }, kA, "qq" + edited},
        {"Ctrl+S", [this] { Press(LeftEd(), Qt::Key_S, Qt::ControlModifier); }, edited},
        {"save all", [this] { w->RunCommand("SaveAll"); }, edited},
        {"output", [this] { w->SetOutput("report", 0); }, kA},
        {"open another file", [this] { Open(Write("c.v", "C\n")); }, kA},
        {"move to the other pane", [this] {
             std::unique_ptr<QMenu> menu(Left()->StripView()->BuildTabMenu(Left()->FindTabByPath(pathA)));
             for (QAction* a : menu->actions())
                 if (a->text() == "📤 移到另一窗口") a->trigger();
             QCoreApplication::processEvents();  // the pick runs after the menu's click
         }, kA},
        {"exit, yes", [this] {
             prompt.ExpectAnswer(Prompt::Answer::Yes);
             EXPECT_TRUE(w->close());
             EXPECT_EQ(prompt.Log().back().text, "保存对 \"a.v\" 的更改？");
         }, edited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w = std::make_unique<Window>();
        Show();
        OpenPair(kA, kB);
        Append(LeftEd(), "new\n");
        Press(LeftEd(), Qt::Key_F10);
        ASSERT_TRUE(Comparing());
        c.act();
        EXPECT_FALSE(Comparing());
        EXPECT_EQ(Read(pathA), c.fileA);
        EXPECT_EQ(Read(pathB), kB);
        const TabManager* right = Right();
        for (TabManager* m : {Left(), Right()}) {
            if (const int a = m->FindTabByPath(pathA); a >= 0) {
                const QByteArray textA = c.textA.isEmpty() ? edited : c.textA;
                EXPECT_EQ(m->GetTabDataNoSave(a)->Text, QString::fromUtf8(textA));
                EXPECT_EQ(m->GetTabDataNoSave(a)->IsModified(), c.fileA != textA);
            }
            if (const int b = m->FindTabByPath(pathB); b >= 0) {
                EXPECT_EQ(m->GetTabDataNoSave(b)->Text, QString::fromUtf8(kB));
                EXPECT_FALSE(m->GetTabDataNoSave(b)->IsModified());
            }
        }
        if (c.name == std::string("output")) {
            EXPECT_EQ(right->ActiveIndex(), 0);
            EXPECT_EQ(EditorText(RightEd()), "report");
        }
        EXPECT_FALSE(LeftEd()->ReadOnly());
    }
}

TEST_F(CompareTest, ComparisonStatusesStandAfterACaretMove) {
    Show();
    OpenPair(kA, kB);
    // An earlier command's timed status, as F5 leaves one.
    w->SetTimedStatus(QStringLiteral("✅ Lint 通过"), QColor(0, 128, 0));
    Press(LeftEd(), Qt::Key_F10);
    ASSERT_TRUE(Comparing());
    const QString compared = Status();
    ASSERT_TRUE(compared.startsWith(QStringLiteral("📊 对比 ")));
    // A caret move onto no word restores the standing status: the comparison's.
    LeftEd()->DF(QsciScintillaBase::SCI_GOTOPOS, static_cast<uintptr_t>(LeftEd()->TextLength()));
    w->TrackSignal(LeftEd());
    EXPECT_EQ(Status(), compared);
    LeftEd()->DF(QsciScintillaBase::SCI_GOTOPOS, 0);
    Press(LeftEd(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Status(), "📊 差异 2");
    LeftEd()->DF(QsciScintillaBase::SCI_GOTOPOS, static_cast<uintptr_t>(LeftEd()->TextLength()));
    w->TrackSignal(LeftEd());
    EXPECT_EQ(Status(), "📊 差异 2");
    Press(LeftEd(), Qt::Key_F10);
    EXPECT_FALSE(Comparing());

    // The refusal is a warning.
    Right()->SwitchTo(0, true, false);
    TabManager::SetLastActive(Left());
    Press(LeftEd(), Qt::Key_F10);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("⚠️ 请先将文件")));
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().contains(QColor(180, 150, 40).name()));
}

// Leaving the comparison gives each document back its own history: the edits made before F10
// are undone by Ctrl+Z, and no undo or redo ever shows the aligned text with its fillers.
TEST_F(CompareTest, LeavingGivesEachDocumentItsHistoryBack) {
    const struct {
        const char* name;
        std::function<void()> leave;
        bool saved;
    } cases[] = {
        {"F10", [this] { Press(LeftEd(), Qt::Key_F10); }, false},
        {"Ctrl+S", [this] { Press(LeftEd(), Qt::Key_S, Qt::ControlModifier); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w = std::make_unique<Window>();
        Show();
        OpenPair(kA, kB);
        for (EditorControl* ed : {LeftEd(), RightEd()}) {
            Press(ed, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(ed, "e");
        }
        Press(LeftEd(), Qt::Key_F10);
        ASSERT_TRUE(Comparing());
        c.leave();
        ASSERT_FALSE(Comparing());
        EXPECT_EQ(EditorText(LeftEd()), QString::fromUtf8(kA + "e"));
        EXPECT_EQ(EditorText(RightEd()), QString::fromUtf8(kB + "e"));
        EXPECT_EQ(Read(pathA), c.saved ? kA + "e" : kA);
        for (const auto& [ed, before] : {std::pair{LeftEd(), kA}, std::pair{RightEd(), kB}}) {
            Press(ed, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(EditorText(ed), QString::fromUtf8(before));
            Press(ed, Qt::Key_Z, Qt::ControlModifier);  // nothing older than the edit
            EXPECT_EQ(EditorText(ed), QString::fromUtf8(before));
            ed->Redo();
            ed->Redo();
            EXPECT_EQ(EditorText(ed), QString::fromUtf8(before + "e"));
        }
        EXPECT_EQ(Left()->ActiveDirty(), !c.saved);
        EXPECT_TRUE(Right()->ActiveDirty());
    }
}

// What is typed into an aligned view lands in its document, without the fillers, as one step.
TEST_F(CompareTest, AnEditDuringTheComparisonIsOneUndoStep) {
    // Aligned: left A B C - D, right A - X Y D (fillers at left row 3, right row 1).
    const struct {
        const char* name;
        QByteArray left;
        bool rightPane;
        int row;
        const char* keys;
        QByteArray after;
    } cases[] = {
        {"into a line", kA, false, 1, "q", "A\nqB\nC\nD\n"},
        {"into a filler", kA, false, 3, "Z", "A\nB\nC\nZ\nD\n"},
        {"a new line before a filler", kA, false, 3, "\r", "A\nB\nC\n\nD\n"},
        {"a new line after a filler", kA, false, 4, "\r", "A\nB\nC\n\nD\n"},
        {"into the right pane's filler", kA, true, 1, "w", "A\nw\nX\nY\nD\n"},
        {"CR LF lines", "A\r\nB\r\nC\r\nD\r\n", false, 4, "q\r", "A\r\nB\r\nC\r\nq\r\nD\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w = std::make_unique<Window>();
        Show();
        OpenPair(c.left, kB);
        Press(LeftEd(), Qt::Key_F10);
        ASSERT_TRUE(Comparing());
        EditorControl* ed = c.rightPane ? RightEd() : LeftEd();
        const QByteArray before = c.rightPane ? kB : c.left;
        ed->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(ed->PositionFromLine(c.row)));
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '\r') Press(ed, Qt::Key_Return);
            else QTest::keyClicks(ed, QString(QLatin1Char(*k)));
        }
        Press(LeftEd(), Qt::Key_F10);
        ASSERT_FALSE(Comparing());
        EXPECT_EQ(EditorText(ed), QString::fromUtf8(c.after));
        EXPECT_TRUE((c.rightPane ? Right() : Left())->ActiveDirty());
        Press(ed, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(EditorText(ed), QString::fromUtf8(before));
        EXPECT_FALSE((c.rightPane ? Right() : Left())->ActiveDirty());
        EXPECT_EQ(EditorText(c.rightPane ? LeftEd() : RightEd()), QString::fromUtf8(c.rightPane ? c.left : kB));
    }
}
