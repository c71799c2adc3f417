// Everyday editing through the shown window: keyboard selections, typing into an empty pane,
// Save As onto an open file, undecodable bytes, Enter over selections, Alt+N and the
// completion list near the screen's edge.
#include "PanesFixture.h"

#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Editor/SciResources.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using panes_test::SB;
using Answer = Prompt::Answer;

// Plays keys, mouse events and commands into a shown window and checks the text, selections, tabs
// and files that result. Most tests work through ed, the left pane's editor, which SetUp focuses;
// Load sets text and carets from a marked string and Marked reads them back in the same notation.
// Key reports each press to the window's caret tracking, as that is where a selection could be
// lost. Answers for dialogs are queued on prompt before the command that asks for them, and its
// log or Done is checked afterwards.
class WindowFaults : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        ed = LeftEd();
        ed->setFocus();
    }
    // "|" marks carets, "[" the anchor of the next caret.
    void Load(const QString& marked) {
        panes_test::LoadMarked(ed, marked);
        // Vertical moves aim for a remembered x. This takes it from the caret just placed, so that
        // Down and Up do not follow a column left over from earlier text.
        ed->DF(SB::SCI_CHOOSECARETX);
        QTest::qWait(0);
    }
    std::string Marked() { return panes_test::MarkedText(ed); }
    // Each key is followed by the caret update the window tracks.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(ed, key, mods);
            // Pending events run first, so the tracking call sees the caret and selection as the
            // key left them.
            QTest::qWait(0);
            w->TrackSignal(ed);
        }
    }
    int SelectedLines() {
        const int s = ed->SelectionStart();
        const int e = ed->SelectionEnd();
        if (s == e) return 0;
        return ed->LineFromPosition(e) - ed->LineFromPosition(s) + 1;
    }
    // Not owned, and null until SetUp has run. The pane shows whichever tab is active in this one
    // editor, so the pointer stays usable when a test switches files.
    EditorControl* ed = nullptr;
};

// ---- keyboard selections

TEST_F(WindowFaults, KeyboardSelectionsGrowAndStay) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int times;
        int lines;  // lines the selection touches afterwards
    };
    const Row rows[] = {
        {"Shift+Down x3", Qt::Key_Down, Qt::ShiftModifier, 3, 4},
        {"Shift+Down x2", Qt::Key_Down, Qt::ShiftModifier, 2, 3},
        {"Shift+PageDown", Qt::Key_PageDown, Qt::ShiftModifier, 1, 0},
        {"Shift+Up x2", Qt::Key_Up, Qt::ShiftModifier, 2, 3},
        {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 1, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Load(QStringLiteral("a0\na1\na2\na3\nb|4\na5\na6\na7\na8\n"));
        if (r.key == Qt::Key_Up) Load(QStringLiteral("a0\na1\na2\na3\n|b4\na5\n"));
        Key(r.key, r.mods, r.times);
        // How far PageDown goes depends on the height of the view, so its row carries 0 and needs
        // only more than one line.
        if (r.lines > 0)
            EXPECT_EQ(SelectedLines(), r.key == Qt::Key_End ? 6 : r.lines);
        else
            EXPECT_GT(SelectedLines(), 1);
        // Another caret update leaves it alone.
        w->TrackSignal(ed);
        EXPECT_GT(SelectedLines(), 1);
    }
}

TEST_F(WindowFaults, KeyboardSelectionThenLineCommandsActOnEveryLine) {
    struct Row {
        const char* before;
        int downs;  // Shift+Down presses
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* after;
    };
    // Where the selection ends decides whether its last line takes part. In the Tab row it ends at
    // column 0 of "c;", which stays unindented. The rows that start inside "aa;" end inside a
    // later line, and that line is commented, moved or duplicated with the others.
    const Row rows[] = {
        {"|a = 1;\nb = 2;\nc = 3;", 3, Qt::Key_Slash, Qt::ControlModifier, "//a = 1;\n//b = 2;\n//c = 3;"},
        {"|a;\nb;\nc;\n", 2, Qt::Key_Tab, Qt::NoModifier, "    a;\n    b;\nc;\n"},
        // From the middle of a line the selection takes three lines.
        {"x;\na|a;\nb;\nc;\nd;\n", 2, Qt::Key_Slash, Qt::ControlModifier, "x;\n//aa;\n//b;\n//c;\nd;\n"},
        {"x;\na|a;\nb;\nc;\nd;\n", 2, Qt::Key_Down, Qt::AltModifier, "x;\nd;\naa;\nb;\nc;\n"},
        {"x;\na|a;\nb;\nc;\n", 1, Qt::Key_D, Qt::ControlModifier, "x;\naa;\nb;\naa;\nb;\nc;\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        Load(QString::fromUtf8(r.before));
        Key(Qt::Key_Down, Qt::ShiftModifier, r.downs);
        Key(r.key, r.mods);
        EXPECT_EQ(ed->Text(), QString::fromUtf8(r.after));
    }
}

// Each phase leaves a selection over several lines and differs in the input before it: tracking
// collapses the one after a double click, and keeps those made by a key or a drag.
TEST_F(WindowFaults, DoubleClickLineSelectionStillCollapses) {
    Load(QStringLiteral("wire a;\nwire b;\nwire c;\n"));
    // The two messages give the corner of the character at position 1; the added pixels move the
    // click into the first line's text.
    const QPoint at(static_cast<int>(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, 1)) + 2,
                    static_cast<int>(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, 1)) + 4);
    QTest::mouseDClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(0);
    // The collapse checked below belongs to a multi-click, so the test stops here if the window
    // did not register one for this editor.
    ASSERT_EQ(w->MouseState().MultiClick, ed);
    // The double click's selection is stretched over lines, as a multi-click line selection is.
    ed->DF(SB::SCI_SETSELECTION, static_cast<uintptr_t>(ed->PositionFromLine(2)), 0);
    w->TrackSignal(ed);
    EXPECT_EQ(ed->SelectionStart(), ed->SelectionEnd());
    // A key after it ends the multi-click: the keyboard's selection stays.
    Key(Qt::Key_Down, Qt::ShiftModifier, 2);
    EXPECT_GT(SelectedLines(), 1);
    // So does a drag's.
    Mouse(ed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ed->DF(SB::SCI_SETSELECTION, static_cast<uintptr_t>(ed->PositionFromLine(2) + 3), 1);
    Mouse(ed, QEvent::MouseButtonRelease, at + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
    w->TrackSignal(ed);
    EXPECT_GT(SelectedLines(), 1);
}

// ---- typing into a pane without tabs

TEST_F(WindowFaults, TypingWithNoTabOpensAnUntitledTab) {
    while (Left()->Count() > 0) ASSERT_TRUE(Left()->CloseTab(0));
    ed->setFocus();
    Type(ed, QStringLiteral("abc"));
    ASSERT_EQ(Left()->Count(), 1);
    EXPECT_TRUE(Left()->ActiveTitle().startsWith(QStringLiteral("new ")));
    EXPECT_EQ(ed->Text(), QStringLiteral("abc"));

    const QString path = Write(QStringLiteral("other.v"), "module other; endmodule\n");
    w->OpenOrSwitchFile(path);
    ASSERT_EQ(Left()->Count(), 2);
    // The untitled tab is now in the background, so its text is read from the tab's data:
    // switching files must have kept "abc", still marked as unsaved.
    EXPECT_EQ(Left()->GetTabData(0)->Text, QStringLiteral("abc"));
    EXPECT_TRUE(Left()->GetTabData(0)->IsModified());
}

// ---- Save As onto an open path

TEST_F(WindowFaults, SaveAsOntoItsOwnPathKeepsOneCleanTab) {
    // The string is compared directly with ActiveFile below, so it has to be in normalised form
    // from the start.
    const QString path = PathUtil::NormPath(Write(QStringLiteral("a.v"), "module a; endmodule\n"));
    w->OpenOrSwitchFile(path);
    const int before = Left()->Count();
    ed->InsertText(0, QStringLiteral("// new\n"));
    // Only a path is queued, as saving a tab onto its own file should raise no question.
    prompt.ExpectPath(path);
    w->SaveFileAs();
    EXPECT_EQ(Left()->Count(), before);
    EXPECT_EQ(Left()->ActiveFile(), path);
    EXPECT_FALSE(Left()->ActiveDirty());
    EXPECT_EQ(Read(path), QByteArray("// new\nmodule a; endmodule\n"));
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("●")));
    // The program's own write is no external change.
    Left()->SwitchTo(0, true, false);
    w->OpenOrSwitchFile(path);
    EXPECT_TRUE(prompt.Done());
}

TEST_F(WindowFaults, SaveAsOntoAnotherOpenTabLeavesOneTabOfTheFile) {
    const QString b = PathUtil::NormPath(Write(QStringLiteral("b.v"), "module b; endmodule\n"));
    const QString a = PathUtil::NormPath(Write(QStringLiteral("a.v"), "module a; endmodule\n"));
    w->OpenOrSwitchFile(b);
    w->OpenOrSwitchFile(a);
    ed->InsertText(0, QStringLiteral("// edited\n"));
    // Both files already have tabs, so this count must not change: the text goes into b.v's tab,
    // not into a new one.
    const int before = Left()->Count();

    // b.v has no unsaved changes: asked once whether it takes the text; a.v stays as it was.
    prompt.ExpectPath(b).ExpectAnswer(Answer::Yes);
    w->SaveFileAs();
    EXPECT_EQ(Left()->Count(), before);
    ASSERT_GE(Left()->FindTabByPath(a), 0);
    EXPECT_TRUE(Left()->IsModified(Left()->FindTabByPath(a)));
    ASSERT_GE(Left()->FindTabByPath(b), 0);
    EXPECT_EQ(Left()->ActiveFile(), b);
    EXPECT_EQ(ed->Text(), QStringLiteral("// edited\nmodule a; endmodule\n"));
    EXPECT_FALSE(Left()->ActiveDirty());
    EXPECT_EQ(Read(b), QByteArray("// edited\nmodule a; endmodule\n"));
    EXPECT_EQ(Read(a), QByteArray("module a; endmodule\n"));
}

TEST_F(WindowFaults, SaveAsOntoAFileOpenInTheRightPane) {
    const QString b = PathUtil::NormPath(Write(QStringLiteral("b.v"), "module b; endmodule\n"));
    const QString a = PathUtil::NormPath(Write(QStringLiteral("a.v"), "module a; endmodule\n"));
    w->OpenOrSwitchFile(b);
    // A copy, taken before the removal below, because the split needs the tab's data after the
    // left pane has dropped the tab.
    TabInfo moved = *Left()->GetTabData(Left()->ActiveIndex());
    Left()->RemoveTabSilent(Left()->ActiveIndex());
    w->EnterSplitMode(moved);
    ASSERT_GE(Right()->FindTabByPath(b), 0);
    w->OpenOrSwitchFile(a);
    // Makes the left pane the last active one, so that Save As starts from a.v and not from the
    // document on the right.
    TabManager::SetLastActive(Left());
    prompt.ExpectPath(b).ExpectAnswer(Answer::Yes);
    w->SaveFileAs();
    // The right pane's tab of b.v holds the saved text; a.v stays in the left pane.
    ASSERT_GE(Right()->FindTabByPath(b), 1);
    // -1 means the pane has no tab of that path: the save must not open b.v a second time on the
    // left.
    EXPECT_EQ(Left()->FindTabByPath(b), -1);
    EXPECT_EQ(Right()->ActiveFile(), b);
    EXPECT_EQ(w->RightEditor()->Text(), QStringLiteral("module a; endmodule\n"));
    EXPECT_EQ(Left()->ActiveFile(), a);
    EXPECT_EQ(Read(b), QByteArray("module a; endmodule\n"));
}

TEST_F(WindowFaults, SaveAsOntoAModifiedTabAsksAndCancelWritesNothing) {
    const QString b = PathUtil::NormPath(Write(QStringLiteral("b.v"), "module b; endmodule\n"));
    const QString a = PathUtil::NormPath(Write(QStringLiteral("a.v"), "module a; endmodule\n"));
    w->OpenOrSwitchFile(b);
    // Left unsaved, so b.v's tab holds work of its own that the save from a.v would replace.
    ed->InsertText(0, QStringLiteral("// b edit\n"));
    w->OpenOrSwitchFile(a);
    const int before = Left()->Count();
    prompt.ExpectPath(b).ExpectAnswer(Answer::Cancel);
    w->SaveFileAs();
    EXPECT_EQ(Left()->Count(), before);
    EXPECT_EQ(Read(b), QByteArray("module b; endmodule\n"));
    // The last prompt logged must be the question, not the request for a path, and it has to name
    // the file at stake.
    ASSERT_EQ(prompt.Log().back().kind, QStringLiteral("ask"));
    EXPECT_TRUE(prompt.Log().back().text.contains(QStringLiteral("b.v")));
}

// ---- undecodable bytes

TEST_F(WindowFaults, LossyFileWarnsAtOpenAndAsksAtFirstSave) {
    static constexpr char kLossy[] = "module a; // \xFF\xFE x\nendmodule\n\xA1";
    // sizeof counts the literal's closing zero byte, so one less is the exact content of the file.
    const QByteArray lossy(kLossy, sizeof kLossy - 1);
    const QString path = PathUtil::NormPath(Write(QStringLiteral("lossy.v"), lossy));
    w->OpenOrSwitchFile(path);
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("⚠️ 含无法解码的字节"));
    ed->InsertText(0, QStringLiteral("// x\n"));

    // No keeps the file as it is.
    prompt.ExpectAnswer(Answer::No);
    w->SaveFile();
    EXPECT_EQ(Read(path), lossy);
    // Refusing the save must not drop the edit: the tab stays dirty, and the next SaveFile asks
    // again.
    EXPECT_TRUE(Left()->ActiveDirty());
    // Yes writes; the next save asks no more.
    prompt.ExpectAnswer(Answer::Yes);
    w->SaveFile();
    EXPECT_NE(Read(path), lossy);
    EXPECT_FALSE(Left()->ActiveDirty());
    ed->InsertText(0, QStringLiteral("// y\n"));
    w->SaveFile();
    EXPECT_TRUE(prompt.Done());
    // Only the start is compared; what the save writes in place of the undecodable bytes is left
    // open here.
    EXPECT_TRUE(Read(path).startsWith("// y\n// x\n"));
}

TEST_F(WindowFaults, CleanFilesAreNeverAskedAbout) {
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"utf8.v", QByteArray("// \xE4\xB8\xAD\nmodule u; endmodule\n")},
        {"gbk.v", QByteArray("// \xD6\xD0\xCE\xC4\nmodule g; endmodule\n")},
        {"ascii.v", QByteArray("module s; endmodule\n")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = Write(QString::fromLatin1(r.name), r.bytes);
        w->OpenOrSwitchFile(path);
        EXPECT_NE(w->MainLabelText(), QStringLiteral("⚠️ 含无法解码的字节"));
        ed->InsertText(0, QStringLiteral("// z\n"));
        w->SaveFile();
        EXPECT_FALSE(Left()->ActiveDirty());
    }
    // The log gathers the prompts of all three rows, so one pass after the loop covers them, and a
    // failure prints the question's text.
    for (const auto& seen : prompt.Log()) EXPECT_NE(seen.kind, QStringLiteral("ask")) << seen.text.toStdString();
}

// ---- Enter and Alt+N

TEST_F(WindowFaults, EnterReplacesEverySelectionAtEveryCaret) {
    struct Row {
        const char* before;
        const char* after;
    };
    // In the first row "bc" is selected: Enter replaces it with a line break and the caret lands
    // before "d". With several carets each one gets its own break. After "begin" the new line is
    // indented by 8 spaces, the 4 of the line above and one level more.
    const Row rows[] = {
        {"a [bc|d", "a \n|d"},
        {"x|1\nx|2\nx|3", "x\n|1\nx\n|2\nx\n|3"},
        {"[ab|1\n[cd|2\n[ef|3", "\n|1\n\n|2\n\n|3"},
        {"    if (a) begin [xx|", "    if (a) begin \n        |"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        Load(QString::fromUtf8(r.before));
        Key(Qt::Key_Return);
        EXPECT_EQ(Marked(), std::string(r.after));
        // One undo step takes it all back.
        ed->DF(SB::SCI_UNDO);
        // Removing the marks gives the text as it was loaded; the comparison after the undo covers
        // characters, not carets.
        QString plain = QString::fromUtf8(r.before);
        plain.remove(QLatin1Char('|')).remove(QLatin1Char('['));
        EXPECT_EQ(ed->Text(), plain);
    }
}

TEST_F(WindowFaults, AltNWithoutFocusMovesTheRightEditor) {
    w->EnsureRightPanelOpen();
    const QString text = QStringLiteral("wire sig;\nassign sig = 1;\nassign x = sig;\n");
    RightEd()->SetText(text);
    // Both editors hold the same text, so a difference in where the carets end up can only come
    // from which editor the key acted on.
    LeftEd()->SetText(text);
    RightEd()->setFocus();
    // "wire " takes positions 0 to 4, so 7 lies inside "sig", and tracking finds the caret resting
    // on that word.
    RightEd()->DF(SB::SCI_GOTOPOS, 7);
    QTest::qWait(MainForm::kTrackDelayMs + 50);  // tracking runs once the caret rests
    // Neither editor has the focus: the menu bar takes it.
    w->MenuBar()->setFocus();
    QTest::qWait(0);
    ASSERT_FALSE(LeftEd()->hasFocus());
    ASSERT_FALSE(RightEd()->hasFocus());
    // Both carets return to 0 while neither editor has the focus, so any position above 0
    // afterwards shows which one moved.
    LeftEd()->DF(SB::SCI_GOTOPOS, 0);
    RightEd()->DF(SB::SCI_GOTOPOS, 0);
    QTest::keyClick(w->MenuBar(), Qt::Key_N, Qt::AltModifier);
    QTest::qWait(0);
    EXPECT_EQ(LeftEd()->CurrentPosition(), 0);
    EXPECT_GT(RightEd()->CurrentPosition(), 0);
}

// ---- window size

TEST_F(WindowFaults, RestoredSizeFitsTheScreen) {
    w->showNormal();
    QTest::qWait(50);

    const QRect avail = w->screen()->availableGeometry();
    // The frame includes the title bar and borders, so the size is checked on it; the position
    // check further down uses the area inside the frame.
    EXPECT_LE(w->frameGeometry().width(), avail.width());
    EXPECT_LE(w->frameGeometry().height(), avail.height());
    EXPECT_TRUE(avail.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
}

// ---- the completion list near the screen's edge

TEST_F(WindowFaults, CompletionListOnlyOnAScreen) {
    // The 400 spaces push the caret far to the right of its line, while the two names above give
    // "co" something to complete.
    Load(QStringLiteral("reg counter_value;\nreg counter_next;\n") + QString(400, QLatin1Char(' ')) + QStringLiteral("|"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The caret's point lies right of every screen.
    w->showNormal();
    QTest::qWait(20);
    // Undoes the sideways scrolling that may have followed the caret, which could otherwise bring
    // its point back onto the screen.
    ed->DF(SB::SCI_SETXOFFSET, 0);
    w->move(screen.right() - 100, screen.top() + 10);
    QTest::qWait(20);
    const int x = static_cast<int>(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, ed->CurrentPosition()));
    const int y = static_cast<int>(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, ed->CurrentPosition()));
    // screenAt gives null when no screen holds the point. A second monitor on the right could hold
    // it, and the test then stops here instead of checking the wrong case.
    ASSERT_EQ(QGuiApplication::screenAt(ed->viewport()->mapToGlobal(QPoint(x, y))), nullptr);
    Type(ed, QStringLiteral("co"));
    EXPECT_FALSE(ed->AutoCActive());
    // Holding back the list must not swallow the typed letters.
    EXPECT_TRUE(ed->Text().endsWith(QStringLiteral("co")));
    // Back on the screen the list shows again.
    w->move(screen.topLeft());
    Load(QStringLiteral("reg counter_value;\nreg counter_next;\n|"));
    Type(ed, QStringLiteral("co"));
    EXPECT_TRUE(ed->AutoCActive());
    // Closes the list, so that it is not left open when the test ends.
    ed->AutoCCancel();
}

}  // namespace
