/*
 * Tests the output tab of the right pane and what depends on it: jumps from report lines into the
 * left document, colouring, copying, saving, and undo across reports. Text goes in through
 * SetOutput, and a click on one of its lines leads to a jump whose caret, view and mark are read
 * back from the left editor. Reports count lines from 1 and the editor from 0, so an expected
 * caret is one less than the number in the report. Views are restored by posted events, so the
 * event loop has to turn before a view is compared.
 */
#include "PanesFixture.h"

#include "Text/PathUtil.h"
#include "Editor/SciResources.h"

#include <QClipboard>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace panes_test;

namespace {

class OutputTest : public PanesFixture {
protected:
    // Emits the editor's own click signal for a spot two positions into the 0-based line, so no
    // mouse coordinates are needed. The right editor must be showing the output.
    void ClickOutputLine(int line) {
        const int pos = RightEd()->PositionFromLine(line) + 2;
        Q_EMIT RightEd()->HotspotClick(HotspotClickEventArgs{pos, 0});
        QTest::qWait(0);  // the posted view restore
    }
    // Each of the n lines ends in a newline, so the editor shows one more, empty line: Lines(10)
    // makes 11.
    QString Lines(int n) {
        QString s;
        for (int i = 1; i <= n; ++i) s += QString("assign w%1 = 1'b0;\n").arg(i);
        return s;
    }
};

}  // namespace

TEST_F(OutputTest, ClickOnReportLineOpensFileAndMarksTheLine) {
    const QString path = Write("top.v", Lines(300).toUtf8());
    w->SetOutput(path + ":3: error: x\n" + path + ":9: warning: y\nno reference here\n", 0);

    ClickOutputLine(0);
    EXPECT_EQ(Left()->ActiveFile(), PathUtil::NormPath(path));
    EXPECT_EQ(LeftEd()->Text(), Lines(300));
    EXPECT_EQ(LeftEd()->CurrentPosition(), LeftEd()->PositionFromLine(2));
    EXPECT_TRUE(LeftEd()->SelectedText().isEmpty());
    EXPECT_EQ(LeftEd()->FirstVisibleLine(), 0);
    EXPECT_TRUE(HasGoToMark(LeftEd(), 2));
    EXPECT_EQ(w->GoToMarkLine(), 2);

    // The next line moves the one mark.
    ClickOutputLine(1);
    EXPECT_EQ(CaretLine(LeftEd()), 8);
    EXPECT_EQ(LeftEd()->FirstVisibleLine(), 3);
    EXPECT_TRUE(HasGoToMark(LeftEd(), 8));
    EXPECT_FALSE(HasGoToMark(LeftEd(), 2));

    // A line without a reference changes nothing.
    ClickOutputLine(2);
    EXPECT_EQ(w->GoToMarkLine(), 8);

    // Back to the file's tab from another one: the jump's view wins over the tab's stored view.
    LeftEd()->SetFirstVisibleLine(200);
    Left()->AddTab("other", "x", QString(), false);
    QTest::qWait(0);
    ClickOutputLine(0);
    EXPECT_EQ(Left()->ActiveFile(), PathUtil::NormPath(path));
    // Still three tabs: the jump went to the tab the file already had instead of opening it a
    // second time.
    EXPECT_EQ(Left()->Count(), 3);
    EXPECT_EQ(CaretLine(LeftEd()), 2);
    EXPECT_EQ(LeftEd()->FirstVisibleLine(), 0);
    ClickOutputLine(1);

    // Moving within the line keeps the mark, leaving it removes it.
    LeftEd()->DF(SB::SCI_GOTOPOS, LeftEd()->PositionFromLine(8) + 3);
    QTest::qWait(20);
    EXPECT_TRUE(HasGoToMark(LeftEd(), 8));
    LeftEd()->DF(SB::SCI_GOTOLINE, 12);
    // -1 means that there is no mark. The removal follows the caret's move through events, so it
    // is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GoToMarkLine() == -1; }, 2000));
    EXPECT_FALSE(HasGoToMark(LeftEd(), 8));
}

TEST_F(OutputTest, ReportLinesOutOfRangeOrMissingFilesStayPut) {
    Left()->AddTab("doc", Lines(10), QString(), false);
    w->NavigateToReportLine(dir.filePath("missing.v"), 4);  // not on disk: the left document
    EXPECT_EQ(CaretLine(LeftEd()), 3);
    w->NavigateToReportLine("XDC", 12);  // beyond the document (11 lines)
    EXPECT_EQ(w->GoToMarkLine(), 3);
    w->NavigateToReportLine("XDC", 0);
    w->NavigateToReportLine("x.v", -1);
    EXPECT_EQ(w->GoToMarkLine(), 3);
    EXPECT_TRUE(HasGoToMark(LeftEd(), 3));
}

// Switching tabs posts a restore of the stored view, and the jump comes before that event has run.
// The restore has to give way, or the view would go back to 200.
TEST_F(OutputTest, JumpIntoTabIsNotScrolledBackByItsRestore) {
    Left()->AddTab("big", Lines(400), QString(), false);
    QTest::qWait(0);
    LeftEd()->SetFirstVisibleLine(200);
    Left()->AddTab("other", "x", QString(), false);
    QTest::qWait(0);
    Left()->SwitchTo(1, true, false);  // posts the restore of line 200
    w->NavigateToReportLine("XDC", 3);
    QTest::qWait(0);
    EXPECT_EQ(LeftEd()->FirstVisibleLine(), 0);
    EXPECT_EQ(CaretLine(LeftEd()), 2);
}

TEST_F(OutputTest, HostOperationsFindThePaneAndDocument) {
    w->EnsureRightPanelOpen();
    Right()->AddTab("b", "b", QString(), false);
    Right()->AddTab("c", "c text", QString(), false);
    // Adding a tab makes its pane the last active one. This state is reached through the class,
    // not the window, so it is set by hand again further down.
    EXPECT_EQ(TabManager::LastActive(), Right());
    EXPECT_EQ(w->ActiveTabMgr(), Right());
    EXPECT_EQ(w->GetActiveSource(), "c text");
    Right()->SwitchTo(0, true, false);  // the output tab leaves the left pane active
    EXPECT_EQ(TabManager::LastActive(), Right());
    EXPECT_EQ(w->ActiveTabMgr(), Left());
    TabManager::SetLastActive(Left());

    // With a path the extension alone decides, in either case of letters, so x.v is not Python
    // even with Python text in it. Without a path the text decides.
    struct Row {
        QString path;
        QString text;
        bool python;
    } rows[] = {
        {"/p/x.PY", "", true},
        {"/p/x.v", "def f():\n    pass\n", false},
        {"/p/py", "", false},
        {"", "def f():\n    return 1\n", true},
        {"", "module m;\nendmodule\n", false},
    };
    for (const Row& r : rows) {
        Left()->AddTab("t", r.text, r.path, false);
        EXPECT_EQ(w->IsActivePython(), r.python) << r.path.toStdString();
        EXPECT_EQ(w->GetActiveFilePath().has_value(), !r.path.isEmpty());
    }
    // The left editor comes first; the comparison depends on that order.
    EXPECT_EQ(w->get_Editors(), (std::vector<EditorControl*>{LeftEd(), RightEd()}));
}

TEST_F(OutputTest, SetOutputOpensThePaneAndColoursByTheLeftDocument) {
    Left()->AddTab("top.v", "module top;\nendmodule\n", Write("top.v", "module top;\nendmodule\n"), false);
    // Leaves a status text, a format label and a changed tab title behind, so the checks below can
    // show that a report clears or resets all three.
    w->SetTimedStatus("standing");
    w->StatusLabel(MainForm::StatusSlot::Format)->setText("fmt");
    Right()->GetTabDataNoSave(0)->Title = "renamed";
    ASSERT_FALSE(w->RightPanelOpen());

    w->SetOutput("wire a;\n", 0);
    EXPECT_TRUE(w->RightPanelOpen());
    EXPECT_FALSE(MainForm::SecondPanelCollapsed(w->MainSplit()));
    const auto buttons = w->ToolBar()->findChildren<QToolButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](QToolButton* b) {
        return b->text() == QString::fromUtf8("❮") && b->toolTip() == QString::fromUtf8("关闭右窗");
    }));
    EXPECT_EQ(Right()->ActiveIndex(), 0);
    EXPECT_EQ(Right()->GetTabDataNoSave(0)->Title, QString::fromUtf8("📋 输出"));
    EXPECT_EQ(RightEd()->Text(), "wire a;\n");
    // The left document is Verilog and the report takes over its C-like colouring; the call with 1
    // further down gets the container lexer in spite of the same left document.
    EXPECT_EQ(RightEd()->Lexer(), SciRes::LexerCFamily);
    EXPECT_EQ(w->MainLabelText(), "");
    EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::Format)->text(), "");
    // The standing text set earlier must be forgotten, not just hidden, so restoring the status
    // leaves the label empty.
    w->RestoreFormatStatus();
    EXPECT_EQ(w->MainLabelText(), "");

    w->SetOutput("set_property PACKAGE_PIN E3 [get_ports clk]\n", 1);
    EXPECT_EQ(RightEd()->Lexer(), SciRes::LexerContainer);
    EXPECT_EQ(RightEd()->Text(), "set_property PACKAGE_PIN E3 [get_ports clk]\n");
}

// With no tabs left, the first report has to create the output tab itself, and creates it
// read-only. Later reports must still replace its text, in the editor and in the record, and leave
// it read-only.
TEST_F(OutputTest, OutputAddedReadOnlyStillShowsEveryReport) {
    while (Right()->Count() > 0) Right()->RemoveTabSilent(0);
    w->SetOutput("first", 0);
    ASSERT_EQ(Right()->Count(), 1);
    EXPECT_TRUE(Right()->GetTabDataNoSave(0)->ReadOnly);
    EXPECT_TRUE(Right()->GetTabDataNoSave(0)->IsOutput);
    EXPECT_EQ(RightEd()->Text(), "first");
    w->SetOutput("second", 0);
    EXPECT_EQ(RightEd()->Text(), "second");
    EXPECT_EQ(Right()->GetTabDataNoSave(0)->Text, "second");
    w->SetOutput("third", 2);
    EXPECT_EQ(Right()->ActiveText(), "third");
    EXPECT_TRUE(RightEd()->ReadOnly());
}

TEST_F(OutputTest, CopyAndSaveOutput) {
    QApplication::clipboard()->setText("keep");
    w->SetMainLabel("before");
    // With no output yet, copying must touch neither the clipboard nor the status; the texts set
    // before would show it.
    w->CopyOutput();
    EXPECT_EQ(QApplication::clipboard()->text(), "keep");
    EXPECT_EQ(w->MainLabelText(), "before");

    w->SetOutput(QString::fromUtf8("报告\n"), 0);
    w->CopyOutput();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("报告\n"));
    EXPECT_EQ(w->MainLabelText(), QString::fromUtf8("📋 输出已复制到剪贴板"));

    // Whatever document the right pane shows is saved.
    Right()->AddTab("doc", QString::fromUtf8("右侧文档\n"), QString(), false);
    const QString target = dir.filePath("out.v");
    prompt.ExpectPath(target);
    w->SaveOutput();
    EXPECT_EQ(Read(target), QString::fromUtf8("右侧文档\n").toUtf8());
    // The path question logs the name it was asked with, output.txt, although the user's choice is
    // out.v.
    EXPECT_EQ(prompt.Log().back().text, "output.txt");
    EXPECT_EQ(w->MainLabelText(), QString::fromUtf8("💾 输出已保存: out.v"));

    // The folder does not exist, so the write fails, and the message names the file without its
    // path.
    prompt.ExpectPath(dir.filePath("no/such/dir/x.txt"));
    w->SaveOutput();
    EXPECT_TRUE(w->MainLabelText().startsWith(QString::fromUtf8("❌ x.txt: "))) << w->MainLabelText().toStdString();

    w->SetMainLabel("kept");
    // An empty path is a cancelled dialog: nothing is written and the status text stays.
    prompt.ExpectPath("");
    w->SaveOutput();
    EXPECT_EQ(w->MainLabelText(), "kept");
}

TEST_F(OutputTest, StatusBarHoldsSevenLabelsInOrder) {
    using S = MainForm::StatusSlot;
    const S order[] = {S::Language, S::FileName, S::Main, S::Signal, S::CrossFile, S::Format, S::Cursor};
    // Gives every label some text and so a width, as empty labels could share one position and
    // fail the strict comparison below.
    for (S s : order) w->StatusLabel(s)->setText("x");
    QTest::qWait(0);
    int lastX = -1;
    for (S s : order) {
        QLabel* l = w->StatusLabel(s);
        ASSERT_NE(l, nullptr);
        EXPECT_GT(l->x(), lastX);
        lastX = l->x();
    }
    // Also catches an eighth label that is not in the list above.
    EXPECT_EQ(w->statusBar()->findChildren<QLabel*>().size(), 7);
}

TEST_F(OutputTest, ReportLineFormsGiveFileAndLine) {
    struct Row {
        const char* text;
        bool parsed;
        const char* file;
        int line;
    };
    const Row rows[] = {
        {"  /p/top.v :12: error: syntax", true, "/p/top.v", 12},
        {"a:b.v:3: warning: w", true, "a:b.v", 3},
        {"/p/top.v:7:error:x", true, "/p/top.v", 7},
        {"warning:.v_41: unused", true, "", 41},
        {"Pin E3 not on device (line 9)", true, "XDC", 9},
        {"/p/top.v:99999999999: error: x", false, "", 0},
        {"/home/u/a b.v:3: error: x", true, "/home/u/a b.v", 3},
        {"/p/top.v:2147483648: error: x", false, "", 0},
        {"warning:.v_12: [blocking-assign] sequential always uses '=' (2x), suggest '<='", true, "", 12},
        {"/p/top.v:12: note: x", false, "", 0},
        {"Warning:.v_4: x", false, "", 0},
        {"plain text", false, "", 0},
    };
    for (const Row& r : rows) {
        // Values no row expects, so the checks below can show that a line that does not parse
        // leaves both outputs alone.
        QString file = "untouched";
        int line = -7;
        EXPECT_EQ(w->TryParseLintNav(QString::fromUtf8(r.text), file, line), r.parsed) << r.text;
        if (r.parsed) {
            EXPECT_EQ(file, QString::fromUtf8(r.file)) << r.text;
            EXPECT_EQ(line, r.line) << r.text;
        } else {
            EXPECT_EQ(file, "untouched") << r.text;
            EXPECT_EQ(line, -7) << r.text;
        }
    }
}

namespace {

// A key as the keyboard sends it: to the widget that has the focus.
void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "the keyboard goes nowhere";
    QTest::keyClick(target, key, mods);
}

bool CanUndo(Sci* ed) { return ed->DF(SB::SCI_CANUNDO) != 0; }

}  // namespace

TEST_F(OutputTest, NotesTypedIntoTheOutputTabComeBackWithCtrlZAfterTheNextReport) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const QString path = Write("top.v", "module top(input a, output b);\nassign b = a;\nendmodule\n");
    w->OpenOrSwitchFile(path);
    w->EnsureRightPanelOpen();
    Settle();
    QTest::mouseClick(Right()->StripView()->TitleLabel(0), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), RightEd());
    // Qt's key codes for letters equal the codes of the capitals, so 'n' becomes 78, Key_N; sent
    // without Shift it types a small letter.
    for (const char c : QByteArray("notes")) KeyToFocus(Qt::Key(QChar(c).toUpper().unicode()));
    ASSERT_EQ(RightEd()->Text(), "notes");
    // F5 writes its report over the notes.
    KeyToFocus(Qt::Key_F5);
    // The report arrives some time after the key press, so the change of text is waited for, up to
    // ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RightEd()->Text() != "notes"; }, 10000));
    const QString report = RightEd()->Text();
    ASSERT_EQ(QApplication::focusWidget(), RightEd());
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RightEd()->Text(), "notes");
    KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RightEd()->Text(), report);

    // A second report over one nobody typed into adds no step: one Ctrl+Z still gives the notes.
    w->SetOutput(QStringLiteral("second report\n"), 0);
    RightEd()->setFocus();
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RightEd()->Text(), "notes");
    // Nothing may lie below the notes: the report that was replaced unread by typing is not a step
    // of its own.
    EXPECT_FALSE(CanUndo(RightEd()));

    // Reports over the notes brought back keep them once.
    w->SetOutput(QStringLiteral("third\n"), 0);
    w->SetOutput(QStringLiteral("fourth\n"), 0);
    RightEd()->setFocus();
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RightEd()->Text(), "notes");
    EXPECT_FALSE(CanUndo(RightEd()));

    // F8 on an empty document only empties the output: the notes stay one Ctrl+Z away too.
    w->NewFile();
    KeyToFocus(Qt::Key_F8);
    ASSERT_EQ(RightEd()->Text(), "");
    RightEd()->setFocus();
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RightEd()->Text(), "notes");
}

// Types before each new report and checks that undo reaches back through kOutputUndoDepth typed
// texts and no further.
TEST_F(OutputTest, TheOutputTabKeepsOnlyTheLastFewTypedTexts) {
    w->SetOutput(QStringLiteral("report 0\n"), 0);
    EXPECT_FALSE(CanUndo(RightEd()));
    // Two more than are kept, so the two oldest must have been dropped.
    const int typedTexts = MainForm::kOutputUndoDepth + 2;
    for (int i = 1; i <= typedTexts; ++i) {
        Type(RightEd(), QStringLiteral("n%1 ").arg(i));
        w->SetOutput(QStringLiteral("report %1\n").arg(i), 0);
    }
    // Back through the typed texts, newest first, as far as they are kept.
    QStringList seen;
    RightEd()->setFocus();
    // The size limit ends the loop even if undo never ran out, so the test fails in the comparison
    // instead of hanging.
    while (CanUndo(RightEd()) && seen.size() < 2 * typedTexts) {
        KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        seen << RightEd()->Text();
    }
    QStringList expected;
    // Text i was typed in front of report i - 1. With a depth of 3 there are 5 texts, and the
    // expected ones are n5 before report 4, n4 before report 3 and n3 before report 2.
    for (int i = typedTexts; i > typedTexts - MainForm::kOutputUndoDepth; --i)
        expected << QStringLiteral("n%1 report %2\n").arg(i).arg(i - 1);
    EXPECT_EQ(seen, expected);
}
