/*
 * Checks how the two editor panes of the main window answer to typing, focus, mouse gestures,
 * preferences and commands. Each test acts through synthetic events or direct calls and then reads
 * the state back from the editors, the tab managers and the labels. Expected margin widths are
 * measured with the editor's own font, so they hold on any machine. Two tests compare a counter of
 * whole-text copies before and after an action, which makes it matter that earlier delayed work
 * has ended. The last active pane and the line-number preference are static, so a test that
 * depends on one sets it first.
 */
#include "PanesFixture.h"

#include "Editor/EditorActionMap.h"
#include "Editor/PreprocShading.h"
#include "Editor/SciResources.h"
#include "Base/UiPrefs.h"

#include <QFocusEvent>
#include <QLabel>
#include <QThreadPool>

using namespace panes_test;

namespace {

class PanesTest : public PanesFixture {};

// The advance of `text` in the line-number style.
int NumberWidth(Sci* ed, const std::string& text) {
    // Scintilla measures in pixels with the font of the given style, so the result follows the
    // font size.
    return static_cast<int>(ed->SendScintilla(SB::SCI_TEXTWIDTH, static_cast<unsigned long>(SB::STYLE_LINENUMBER), text.c_str()));
}

// The advance of the widest number of `digits` digits.
int WidestNumber(Sci* ed, int digits) {
    int widest = 0;
    // Digits may differ in width in a proportional font, so each is tried as a whole number: for
    // three digits "000", "111" and so on up to "999".
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, NumberWidth(ed, std::string(digits, d)));
    return widest;
}

// Sends the event straight to the editor, so its focus handling runs even when the editor already
// has the focus or the window isn't active.
void FocusIn(Sci* ed) {
    QFocusEvent e(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(ed, &e);
}

}  // namespace

TEST_F(PanesTest, StartState) {
    EXPECT_EQ(Left()->Count(), 1);
    EXPECT_EQ(Left()->ActiveTitle(), QString::fromUtf8("📥 输入"));
    EXPECT_TRUE(Left()->ActiveFile().isEmpty());
    EXPECT_EQ(TabManager::LastActive(), Left());
    EXPECT_EQ(Right()->Count(), 1);
    EXPECT_EQ(Right()->GetTabDataNoSave(0)->Title, QString::fromUtf8("📋 输出"));
    // At the start the right tab carries the output title but isn't flagged as output.
    EXPECT_FALSE(Right()->GetTabDataNoSave(0)->IsOutput);
    EXPECT_FALSE(w->RightPanelOpen());
    EXPECT_TRUE(MainForm::SecondPanelCollapsed(w->MainSplit()));
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::Cursor)->text(), QString::fromUtf8("行:1  列:1"));
    // An empty document shows no line numbers, so the margin has no width.
    EXPECT_EQ(MarginWidth(LeftEd()), 0);
    for (Sci* ed : {LeftEd(), RightEd()}) {
        EditorActionMap* map = w->ActionMap(ed);
        ASSERT_NE(map, nullptr);
        // The count, the test of every id and the size of Ids below belong together: as long as
        // Ids has no duplicates, they show that each map holds exactly these ids. A new action has
        // to raise both numbers.
        EXPECT_EQ(map->Count(), 29);
        for (const QString& id : EditorActionMap::Ids()) EXPECT_TRUE(map->Contains(id)) << id.toStdString();
    }
    EXPECT_EQ(EditorActionMap::Ids().size(), 29);
}

TEST_F(PanesTest, TypingMarksTabModifiedAndSizesLineNumbers) {
    Type(LeftEd(), "wire a;");
    EXPECT_TRUE(Left()->ActiveDirty());
    EXPECT_TRUE(w->windowTitle().startsWith(QString::fromUtf8("📥 输入 ●"))) << w->windowTitle().toStdString();
    // One line needs one digit; 13 is the padding beside the number.
    EXPECT_EQ(MarginWidth(LeftEd()), WidestNumber(LeftEd(), 1) + 13);
    // Emptying the text takes the margin away again, although the tab was edited.
    LeftEd()->SetText("");
    EXPECT_EQ(MarginWidth(LeftEd()), 0);
}

TEST_F(PanesTest, EveryLineNumberFitsItsMarginInTheMarginsFont) {
    const auto expectFits = [&](int lines) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(LeftEd()->LinesCount(), lines);
        const int digits = static_cast<int>(QString::number(lines).size());
        const int widest = WidestNumber(LeftEd(), digits);
        // Guards the measure itself: the widest number of that many digits must be at least as
        // wide as the last line's own number.
        EXPECT_GE(widest, NumberWidth(LeftEd(), QString::number(lines).toStdString()));
        // The widest number of that many digits, and the padding beside it.
        EXPECT_EQ(MarginWidth(LeftEd()), widest + 13);
        return MarginWidth(LeftEd());
    };
    int previous = 0;
    // Each count has more digits than the one before (1, 2, 4, 6 and 7), so the margin has to grow
    // at every step.
    for (int lines : {9, 10, 1000, 100000, 1000000}) {
        // The last line has no line end: for 9 lines there are 8 times "x\n" and a final "x".
        LeftEd()->SetText(QString("x\n").repeated(lines - 1) + "x");
        const int width = expectFits(lines);
        EXPECT_GT(width, previous);
        previous = width;
    }
    // A larger font is measured anew.
    w->SetFontSize(28);
    // The text is still the one with a million lines, so only the font can have widened the
    // margin.
    EXPECT_GT(MarginWidth(LeftEd()), previous);
    expectFits(1000000);
}

TEST_F(PanesTest, RightLineNumbersFollowThePreference) {
    w->EnsureRightPanelOpen();
    Theme::UiPrefs::ShowRightLineNumbers = false;
    // The preference is a plain static value; the window takes it up through this call.
    w->ApplyRightLineNumbers();
    Type(RightEd(), "a\nb\nc");
    EXPECT_EQ(MarginWidth(RightEd()), 0);
    Theme::UiPrefs::ShowRightLineNumbers = true;
    w->ApplyRightLineNumbers();
    const int width = WidestNumber(RightEd(), 1) + 13;
    EXPECT_EQ(MarginWidth(RightEd()), width);
    // Three lines become four, still one digit, so the width must stay the same.
    Type(RightEd(), "\n");
    EXPECT_EQ(MarginWidth(RightEd()), width);
}

TEST_F(PanesTest, FocusDecidesTheActivePaneExceptOnTheOutputTab) {
    w->EnsureRightPanelOpen();
    // The right pane holds only its start tab here, so focus in it leaves the left pane active.
    FocusIn(RightEd());
    EXPECT_EQ(TabManager::LastActive(), Left());
    EXPECT_EQ(w->ActiveTabMgr(), Left());

    Right()->AddTab("doc", "text", QString(), false);
    // Set back to the left pane, so that the checks below can pass only through the focus event
    // and not through the adding of the tab.
    TabManager::SetLastActive(Left());
    FocusIn(RightEd());
    EXPECT_EQ(TabManager::LastActive(), Right());
    EXPECT_EQ(w->ActiveTabMgr(), Right());
    FocusIn(LeftEd());
    EXPECT_EQ(TabManager::LastActive(), Left());
}

// The name of a file needs its path and an untitled tab's content only its head: going back to the
// window or an editor copies no document out of the component.
TEST_F(PanesTest, FocusAndWindowActivationCopyNoText) {
    QString body;
    for (int i = 0; i < 3000; ++i) body += QStringLiteral("  FDRE u_ff_%1 (.C(clk), .D(n_%1), .Q(q_%1));\n").arg(i);
    QTemporaryDir dir;
    const QString file = TestFiles::Write(dir, "net.v", ("module m;\n" + body + "endmodule\n").toUtf8());
    w->OpenOrSwitchFile(file);
    // Tab 0 is the start tab, so the file is tab 1 and this one, without a path, is tab 2, as the
    // rows below expect.
    Left()->AddTab("new 9", "module m;\n" + body, QString(), false);
    QWidget other;
    other.show();
    QLabel* name = w->StatusLabel(MainForm::StatusSlot::FileName);
    const struct {
        int tab;
        const char* label;
    } rows[] = {{1, "net.v"}, {2, "🔍 new 9"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        Left()->SwitchTo(r.tab, true, false);
        QTest::qWait(100);  // the shading of the tab shown
        // Read after the wait, so copies made by switching the tab and shading it don't count.
        const std::uint64_t before = LeftEd()->WholeTextCopies();
        other.activateWindow();
        QApplication::processEvents();
        w->activateWindow();
        LeftEd()->setFocus();
        QApplication::processEvents();
        // Sent once more by hand, in case the editor had kept the focus and setFocus raised no
        // event.
        FocusIn(LeftEd());
        EXPECT_EQ(LeftEd()->WholeTextCopies(), before);
        EXPECT_EQ(name->text(), QString::fromUtf8(r.label));
    }
}

// Keys typed inside a word of a large file, each followed by the pause that lets the caret word's
// marks, the shading and the rest settle: none of it copies the document out of the component.
TEST_F(PanesTest, TypingInAWordCopiesNoText) {
    QByteArray text = "module m;\n";
    for (int i = 0; i < 12000; ++i) text += QStringLiteral("  LUT4 u_lut_%1 (.I0(n_%1), .O(o_%1));\n").arg(i).toUtf8();
    text += "endmodule\n";
    QTemporaryDir dir;
    w->OpenOrSwitchFile(TestFiles::Write(dir, "net.v", text));
    const int line = 6001;
    // "u_lut" starts at 7 in the line, after two spaces, "LUT4" and a space; 2 more puts the caret
    // between "u_" and "lut". The text is ASCII, so the index in the string is also a byte offset.
    const int at = int(LeftEd()->PositionFromLine(line) + LeftEd()->GetTextRange(LeftEd()->PositionFromLine(line), 80).indexOf("u_lut") + 2);
    LeftEd()->setFocus();
    LeftEd()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(at));
    // Lets the work started by opening the file and moving the caret end first; otherwise its
    // copies could be blamed on the typing.
    QTest::qWait(300);
    QThreadPool::globalInstance()->waitForDone();
    const std::uint64_t before = LeftEd()->WholeTextCopies();
    for (const char c : std::string("xyz")) {
        QTest::keyClick(LeftEd(), c);
        // Longer than the tracking delay and the shading's debounce together, so both can run
        // after each key and not just after the last. The thread pool and the event queue are then
        // emptied, so their results arrive before the next key.
        QTest::qWait(2 * MainForm::kTrackDelayMs + PreprocShading::kDebounceMs);
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
    }
    // Starts at the "u_" before the caret's first place: 2 bytes, the 3 typed and "lut" make 8.
    EXPECT_EQ(LeftEd()->GetTextRange(at - 2, 8).toStdString(), "u_xyzlut");
    // The word was tracked: its one place is marked.
    EXPECT_EQ(IndicatorRuns(LeftEd(), SciRes::IndicSignal).size(), 1u);
    // Means something only together with the check above, which shows that the tracking really
    // ran.
    EXPECT_EQ(LeftEd()->WholeTextCopies(), before);
}

TEST_F(PanesTest, DragFlagNeedsMoreThanFourPixels) {
    LeftEd()->SetText("some text\nmore text\n");
    const QPoint p(60, 10);
    Mouse(LeftEd(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // The limit holds for each axis, not for the distance: (4, 4) is about 5.7 pixels long and
    // still no drag, while (5, 0) is one.
    Mouse(LeftEd(), QEvent::MouseMove, p + QPoint(4, 4), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(w->MouseState().Dragged);
    Mouse(LeftEd(), QEvent::MouseMove, p + QPoint(5, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(w->MouseState().Dragged);
    Mouse(LeftEd(), QEvent::MouseButtonRelease, p + QPoint(5, 0), Qt::LeftButton, Qt::NoButton);
    // The release clears both the flag and the remembered press, so the next press starts afresh.
    EXPECT_FALSE(w->MouseState().Dragged);
    EXPECT_FALSE(w->MouseState().Down.has_value());

    Mouse(LeftEd(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    // The place is noted at the press already, before the button comes up.
    EXPECT_EQ(w->MouseState().LastRightClick, p);
    Mouse(LeftEd(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
}

TEST_F(PanesTest, ModifiedClicksReachTheirOperations) {
    struct Jump {
        Sci* ed;
        bool forward;
        QPoint at;
    };
    std::vector<Jump> jumps;
    std::vector<int> wordQueries;
    std::vector<std::pair<QString, int>> horizontal;
    // The three callbacks are replaced by recorders, so the test checks which gesture leads where
    // and with what arguments, not the jumps themselves.
    w->Navigation().JumpClick = [&](Sci* ed, bool forward, int x, int y) { jumps.push_back({ed, forward, {x, y}}); };
    // Reports the same word and start for any position, so that the arguments of the horizontal
    // jump can be told from those of the query.
    w->Navigation().WordAt = [&](Sci*, int pos, QString& word, int& start) {
        wordQueries.push_back(pos);
        word = "sig";
        start = 4;
        return true;
    };
    w->Navigation().JumpHorizontalAt = [&](Sci*, const QString& word, int pos, bool upward) {
        EXPECT_FALSE(upward);
        horizontal.emplace_back(word, pos);
    };
    LeftEd()->SetText("wire sig;\nassign sig = 1;\n");
    const QPoint p(60, 10);
    // Press and release take separate points, so a small slip of the mouse can be played as well.
    const auto click = [&](QPoint down, QPoint up, Qt::KeyboardModifiers mods) {
        Mouse(LeftEd(), QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton, mods);
        Mouse(LeftEd(), QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton, mods);
        QTest::qWait(0);  // Alt and Shift jumps run after the editor took the release
    };

    click(p, p, Qt::ControlModifier);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].ed, LeftEd());
    EXPECT_TRUE(jumps[0].forward);
    EXPECT_EQ(jumps[0].at, p);

    click(p, p + QPoint(7, 7), Qt::AltModifier);  // moved less than 8 pixels: a backward jump
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_FALSE(jumps[1].forward);
    // The jump gets the point of the release, not that of the press.
    EXPECT_EQ(jumps[1].at, p + QPoint(7, 7));
    // The limit is again one for each axis: (7, 7) still jumped, 8 pixels along x alone don't.
    click(p, p + QPoint(8, 0), Qt::AltModifier);  // moved too far
    EXPECT_EQ(jumps.size(), 2u);

    click(p, p + QPoint(1, 1), Qt::ShiftModifier);
    ASSERT_EQ(wordQueries.size(), 1u);
    // The word is looked up at the release point too, turned into a text position.
    EXPECT_EQ(wordQueries[0], LeftEd()->PositionFromPoint(p.x() + 1, p.y() + 1));
    ASSERT_EQ(horizontal.size(), 1u);
    // 4 is the start that WordAt gave back, not the position it was asked about.
    EXPECT_EQ(horizontal[0], std::make_pair(QString("sig"), 4));
    // Moved 9 pixels: not even the word is asked for, and no Shift click has added to the Ctrl and
    // Alt jumps.
    click(p, p + QPoint(0, 9), Qt::ShiftModifier);
    EXPECT_EQ(wordQueries.size(), 1u);
    EXPECT_EQ(jumps.size(), 2u);
}

TEST_F(PanesTest, ActionMapsActOnTheirOwnEditor) {
    w->EnsureRightPanelOpen();
    Type(LeftEd(), "left");
    Type(RightEd(), "right");
    ASSERT_TRUE(w->ActionMap(RightEd())->Run("select_all"));
    EXPECT_EQ(RightEd()->SelectedText(), "right");
    EXPECT_TRUE(LeftEd()->SelectedText().isEmpty());
    // Cuts what select_all has just selected, so the order of these runs matters.
    w->ActionMap(RightEd())->Run("cut");
    EXPECT_EQ(RightEd()->Text(), "");
    // Takes back the cut as one step; the typed text before it stays.
    w->ActionMap(RightEd())->Run("undo");
    EXPECT_EQ(RightEd()->Text(), "right");
    EXPECT_EQ(LeftEd()->Text(), "left");

    // Only as many template items as there are template files do anything.
    w->SetRightClickTemplateFiles({"a.json", "b.json", "c.json"});
    // Run tells whether the id is known, not whether anything was done: with three files the
    // fourth item returns true and leaves the text alone, while an unknown id returns false.
    EXPECT_TRUE(w->ActionMap(LeftEd())->Run("insert_template_4"));
    EXPECT_EQ(LeftEd()->Text(), "left");
    EXPECT_FALSE(w->ActionMap(LeftEd())->Run("no_such_action"));
}

TEST_F(PanesTest, ReplaceSourceNeedsALeftFile) {
    w->EnsureRightPanelOpen();
    // The left pane still shows its start tab, which has no path, so the request ends in a
    // warning.
    Right()->ReplaceSourceRequested();
    EXPECT_EQ(w->MainLabelText(), QString::fromUtf8("⚠️ 左侧无源文件可替换"));

    // The file really exists on disk, so that the last check can show it was left alone.
    const QString path = Write("a.v", "old\n");
    Left()->AddTab("a.v", "old\n", path, false);
    Type(RightEd(), "formatted");
    Right()->ReplaceSourceRequested();
    // The text goes into the left editor only: the tab becomes dirty, and the file keeps "old\n"
    // until someone saves.
    EXPECT_EQ(LeftEd()->Text(), "formatted");
    EXPECT_TRUE(Left()->ActiveDirty());
    EXPECT_EQ(w->MainLabelText(), QString::fromUtf8("🔄 已替换源文件: a.v"));
    EXPECT_EQ(Read(path), "old\n");
}
