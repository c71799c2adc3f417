/*
 * Checks what the main window does with a key press: the decision MatchKey returns, and the effect
 * of the same key sent to a real widget. SetUp shows a window with scripted prompts, SpyAll swaps
 * the commands for counters, and SetText loads a document with carets at marked places. Tests that
 * spy compare the counters; the others read the text, the caret, the scroll position or the status
 * line afterwards. SpyAll and SetText have to come before the key, because one replaces the
 * commands and the other the text together with its undo history.
 */
#include "Shell/MainForm.h"

#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/Prompt.h"
#include "common/QuietForm.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using SB = QsciScintillaBase;
using Outcome = MainForm::KeyOutcome;

// The ids SpyAll replaces. A command missing here keeps its real action in the spying tests, and
// running it by mistake would not show in the counts.
const QStringList kCommands = {
    "NewFile", "OpenFile", "SaveFile", "SaveAll", "SaveFileAs", "Exit", "Undo", "Redo", "Cut", "Copy", "Paste",
    "ShowFind", "GoToLine", "ToggleLineComment", "JumpSignalUp", "JumpSignalDown", "RunLint", "GenInst",
    "GenTestbench", "GenTestbenchPanel", "FormatCode", "GenXdcOrTemplate", "CheckVerilogXdc", "DiffCompare",
    "GotoPrevDiff", "GotoNextDiff", "CopyOutput", "SaveOutput", "QuickEval", "ToggleDesignSources", "MoveLinesUp",
    "MoveLinesDown", "InsertTemplate", "NextTrackedSignal", "SwitchPrev", "SwitchNext", "DuplicateBelow",
    "DuplicateAbove", "CloseActiveTab", "SmartHome"};

// Each test gets a window of its own, so lexer, read-only state and replaced commands do not reach
// the next test.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the window exists, so that a question asked while it starts up is
        // already answered by the script.
        prompt.Install();
        w = ShowQuietForm();
        ASSERT_TRUE(w->FirstShowDone());
        // Qt gives keyboard focus to a widget in the active window, and one test reads
        // QApplication::focusWidget, so activation comes before setFocus.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        left = w->LeftEditor();
        left->setFocus();
    }
    void TearDown() override {
        // The window goes first: its spies write to calls and lastArg through this, and a question
        // asked on closing still has to reach the prompt. Left to the destructors, the prompt
        // would go before the window, as members are destroyed in reverse order.
        w.reset();
        EXPECT_TRUE(prompt.Done());
    }
    void SpyAll() {
        // The id is captured by value, since the command runs long after the loop variable is
        // gone. A command that never runs gets no entry in calls, so an empty map means that no
        // spied command ran.
        for (const QString& id : kCommands) w->SetCommand(id, [this, id](const QVariant& arg) {
            ++calls[id];
            lastArg = arg;
        });
    }
    // Caret markers "|" become carets (several make several selections).
    void SetText(EditorControl* ed, QString marked) {
        // Scintilla positions are byte offsets in UTF-8, so the carets are taken from the length
        // of the bytes so far. For "é|a" the caret is at 2, not 1, because é takes two bytes.
        std::vector<int> carets;
        QByteArray bytes;
        // The text is converted one QChar at a time, which holds for characters of a single UTF-16
        // unit; a surrogate pair would be split.
        for (const QChar c : marked) {
            if (c == QLatin1Char('|'))
                carets.push_back(bytes.size());
            else
                bytes += QString(c).toUtf8();
        }
        // A read-only document refuses changes, so the flag is cleared before the text goes in.
        ed->SetReadOnly(false);
        ed->SetText(QString::fromUtf8(bytes));
        // Without this an Undo in a test could go back past the loaded text into the document
        // before it.
        ed->EmptyUndoBuffer();
        ed->SetMultipleSelection(true);
        // Caret and anchor are equal, so nothing is selected. This call also drops the selections
        // left from before, and the loop then adds the other carets. The text needs at least one
        // marker: at(0) throws on an empty list.
        ed->SendScintilla(SB::SCI_SETSELECTION, carets.at(0), static_cast<long>(carets.at(0)));
        for (size_t i = 1; i < carets.size(); ++i)
            ed->SendScintilla(SB::SCI_ADDSELECTION, carets[i], static_cast<long>(carets[i]));
    }
    // Asks the dispatch alone; no widget receives the key. That keeps a wrong decision apart from
    // a wrong effect of the key.
    Outcome Decide(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return w->MatchKey(&e, nullptr);
    }

    // Declared before the members its commands use, which is why TearDown resets it by hand.
    std::unique_ptr<QuietForm> w;
    EditorControl* left = nullptr;
    std::map<QString, int> calls;
    QVariant lastArg;
    ScriptedPrompt prompt;
};

// Each row is tested twice, by the decision and by a real key press. Both are needed: Ctrl+Shift+C
// is left to default processing by the dispatch and still runs CopyOutput once, through the menu.
TEST_F(KeysTest, DispatchTableWithRealKeys) {
    SpyAll();
    w->SetMenuTemplateFiles({"/t/a.v", "/t/b.v"});
    bool compare = false;
    // The window asks this when a key arrives, so one window serves the rows with and without
    // compare mode. Ctrl+Up passes to the editor in one and runs GotoPrevDiff in the other.
    w->CompareMode = [&compare] { return compare; };
    const auto C = Qt::ControlModifier;
    const auto S = Qt::ShiftModifier;
    const auto A = Qt::AltModifier;
    const Qt::KeyboardModifiers N = Qt::NoModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool compareMode;
        Outcome outcome;
        const char* command;  // "" when none runs
    };
    // Consume means the dispatch deals with the key, even when no command runs; Pass leaves it to
    // the editor component; Default leaves it to the normal processing, menu shortcuts included.
    const Case cases[] = {
        {Qt::Key_Up, A, false, Outcome::Consume, "MoveLinesUp"},
        {Qt::Key_Down, A, false, Outcome::Consume, "MoveLinesDown"},
        {Qt::Key_2, A, false, Outcome::Consume, "InsertTemplate"},
        {Qt::Key_3, A, false, Outcome::Consume, ""},  // two templates only: nothing, still consumed
        {Qt::Key_H, C | S, false, Outcome::Consume, "ToggleDesignSources"},
        {Qt::Key_S, C | S, false, Outcome::Consume, "SaveFileAs"},
        {Qt::Key_Backtab, C | S, false, Outcome::Consume, "SwitchPrev"},
        {Qt::Key_A, C, false, Outcome::Pass, ""},
        {Qt::Key_C, C, false, Outcome::Pass, ""},
        {Qt::Key_V, C, false, Outcome::Pass, ""},
        {Qt::Key_X, C, false, Outcome::Pass, ""},
        {Qt::Key_Y, C, false, Outcome::Pass, ""},
        {Qt::Key_Z, C, false, Outcome::Pass, ""},
        {Qt::Key_D, C, false, Outcome::Consume, "DuplicateBelow"},
        {Qt::Key_E, C, false, Outcome::Consume, "DuplicateAbove"},
        {Qt::Key_F, C, false, Outcome::Consume, "ShowFind"},
        {Qt::Key_H, C, false, Outcome::Consume, "ShowFind"},
        {Qt::Key_G, C, false, Outcome::Consume, "GoToLine"},
        {Qt::Key_N, C, false, Outcome::Consume, "NewFile"},
        {Qt::Key_O, C, false, Outcome::Consume, "OpenFile"},
        {Qt::Key_S, C, false, Outcome::Consume, "SaveFile"},
        {Qt::Key_W, C, false, Outcome::Consume, "CloseActiveTab"},
        {Qt::Key_Slash, C, false, Outcome::Consume, "ToggleLineComment"},
        {Qt::Key_Up, C, false, Outcome::Pass, ""},
        {Qt::Key_Up, C, true, Outcome::Consume, "GotoPrevDiff"},
        {Qt::Key_Down, C, false, Outcome::Pass, ""},
        {Qt::Key_Down, C, true, Outcome::Consume, "GotoNextDiff"},
        {Qt::Key_Tab, C, false, Outcome::Consume, "SwitchNext"},
        {Qt::Key_Return, C, false, Outcome::Consume, "QuickEval"},
        {Qt::Key_Enter, C | Qt::KeypadModifier, false, Outcome::Consume, "QuickEval"},
        {Qt::Key_Backtab, S, false, Outcome::Consume, ""},
        {Qt::Key_F7, S, false, Outcome::Consume, "GenTestbenchPanel"},
        {Qt::Key_Home, N, false, Outcome::Consume, "SmartHome"},
        {Qt::Key_F3, N, false, Outcome::Consume, "JumpSignalUp"},
        {Qt::Key_F4, N, false, Outcome::Consume, "JumpSignalDown"},
        {Qt::Key_F5, N, false, Outcome::Consume, "RunLint"},
        {Qt::Key_F6, N, false, Outcome::Consume, "GenInst"},
        {Qt::Key_F7, N, false, Outcome::Consume, "GenTestbench"},
        {Qt::Key_F8, N, false, Outcome::Consume, "FormatCode"},
        {Qt::Key_F9, N, false, Outcome::Consume, "GenXdcOrTemplate"},
        {Qt::Key_F10, N, false, Outcome::Consume, "DiffCompare"},
        {Qt::Key_F12, N, false, Outcome::Consume, "CheckVerilogXdc"},
        {Qt::Key_N, A, false, Outcome::Consume, "NextTrackedSignal"},
        {Qt::Key_F11, N, false, Outcome::Default, ""},
        {Qt::Key_Q, C, false, Outcome::Default, ""},
        {Qt::Key_F5, C, false, Outcome::Default, ""},  // only the exact combination matches
        {Qt::Key_C, C | S, false, Outcome::Default, "CopyOutput"},  // through the menu's shortcut
    };
    for (const Case& c : cases) {
        compare = c.compareMode;
        const std::string at = QKeySequence(c.key | c.mods).toString().toStdString() + (c.compareMode ? " (diff)" : "");
        // The decision is checked before the text and the counts are reset, so the counts below
        // come from the real key press alone.
        EXPECT_EQ(Decide(c.key, c.mods), c.outcome) << at;
        SetText(left, "line one\n    line| two\nline three\n");
        left->setFocus();
        calls.clear();
        QTest::keyClick(left, static_cast<Qt::Key>(c.key), c.mods);
        // The whole map is compared, not one entry, so a second command started by the same key
        // fails the row as well. An empty command name leaves the map empty.
        std::map<QString, int> want;
        if (*c.command) want[c.command] = 1;
        EXPECT_EQ(calls, want) << at;
    }
    // Alt+2 inserts the second template.
    calls.clear();
    QTest::keyClick(left, Qt::Key_2, A);
    // The argument counts from 1, like the digit on the key.
    EXPECT_EQ(lastArg.toInt(), 2);
}

// These combinations can start a command in two ways, by the dispatch and by the menu. A count of
// 1 shows that one press does not take both, in either editor.
TEST_F(KeysTest, ShortcutsTheMenuAlsoShowsRunOnce) {
    SpyAll();
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* command;
    } cases[] = {{Qt::Key_N, Qt::ControlModifier, "NewFile"},
                 {Qt::Key_O, Qt::ControlModifier, "OpenFile"},
                 {Qt::Key_S, Qt::ControlModifier, "SaveFile"},
                 {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "SaveFileAs"},
                 {Qt::Key_F, Qt::ControlModifier, "ShowFind"},
                 {Qt::Key_H, Qt::ControlModifier, "ShowFind"},
                 {Qt::Key_G, Qt::ControlModifier, "GoToLine"},
                 {Qt::Key_Slash, Qt::ControlModifier, "ToggleLineComment"}};
    for (const auto& c : cases) {
        for (QWidget* target : {static_cast<QWidget*>(left), static_cast<QWidget*>(w->RightEditor())}) {
            target->setFocus();
            calls.clear();
            QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.mods);
            EXPECT_EQ(calls, (std::map<QString, int>{{c.command, 1}})) << c.command;
        }
    }
}

// No spies here: the keys reach the commands the window itself installed, apart from CopyOutput at
// the end.
TEST_F(KeysTest, RealCommandsBehindKeys) {
    // Ctrl+W with no tab: consumed, nothing happens.
    while (w->LeftTabs()->Count() > 0) w->LeftTabs()->RemoveTabSilent(0);
    // Names the left tabs as the last active ones, now that they are empty, so that Ctrl+W is
    // tried on a group with no tab.
    w->LeftTabs()->SetLastActive(w->LeftTabs());
    EXPECT_EQ(Decide(Qt::Key_W, Qt::ControlModifier), Outcome::Consume);
    QTest::keyClick(left, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(w->LeftTabs()->Count(), 0);

    // A command answers in the status bar: with no document there is nothing to lint.
    QTest::keyClick(left, Qt::Key_F5);
    EXPECT_EQ(w->MainLabelText(), "⚠️ Source file is empty");

    // The pass keys rely on the component's own key map.
    SetText(left, "abc|");
    // SetText emptied the undo history, so the typed d is its only step: Ctrl+Z gives "abc" and
    // Ctrl+Y "abcd" again.
    QTest::keyClicks(left, "d");
    QTest::keyClick(left, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(left->Text(), "abc");
    QTest::keyClick(left, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(left->Text(), "abcd");
    QString many;
    for (int i = 0; i < 200; ++i) many += QString("line %1\n").arg(i);
    SetText(left, "|" + many);
    left->SetFirstVisibleLine(50);
    QTest::keyClick(left, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(left->FirstVisibleLine(), 49);
    QTest::keyClick(left, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(left->FirstVisibleLine(), 50);

    // Shift+Tab is the component's back-tab.
    SetText(left, "        |x");
    // Eight spaces go back by one stop of four, which leaves four.
    QTest::keyClick(left, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(left->Text(), "    x");

    // Home acts on the left editor whatever has the focus.
    SetText(left, "    abc|");
    if (!w->TreeVisible()) w->ToggleDesignSources();
    QWidget* tree = w->DesignSources();
    ASSERT_TRUE(tree);
    tree->setFocusPolicy(Qt::StrongFocus);  // the stand-in panel has no focusable child yet
    tree->setFocus();
    QWidget* focus = QApplication::focusWidget();
    // With the focus still in the left editor the next key would prove nothing about other
    // widgets.
    ASSERT_TRUE(focus && focus != left);
    QTest::keyClick(focus, Qt::Key_Home);
    // The caret was at 7, after "abc", and goes to 4, the first character after the indent.
    EXPECT_EQ(left->CurrentPosition(), 4);

    // Ctrl+Shift+C reaches "复制输出" through the default processing.
    int copies = 0;
    w->SetCommand("CopyOutput", [&copies](const QVariant&) { ++copies; });
    left->setFocus();
    QTest::keyClick(left, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(copies, 1);
}

// F5 and Ctrl+S have commands in the main window, Home too, but here the focus is in a dialog
// whose parent is that window. The line edit must get its own editing keys: from "abc" with the
// cursor at 3, Backspace leaves "ab" and Home goes to 0.
TEST_F(KeysTest, KeysInADialogOfTheWindowAreLeftAlone) {
    SpyAll();
    QDialog dialog(w.get());
    auto* edit = new QLineEdit("abc", &dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_F5);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// A lone caret in leading spaces goes back to the previous multiple of four: 6 to 4, 8 to 4, 1 to
// 0. Several carets share one amount: after 4, 6 and 8 spaces each loses 4, although 6 alone would
// lose 2. If one of them is at a line start, each loses one character, where a line end counts as
// one, CRLF included.
TEST_F(KeysTest, BackspaceTable) {
    const struct {
        const char* name;
        const char* text;  // "|" marks each caret
        bool crlf;
        const char* want;
    } cases[] = {
        {"six spaces lose two", "      |x", false, "    x"},
        {"eight lose four", "        |x", false, "    x"},
        {"one loses one", " |x", false, "x"},
        {"after a tab: ordinary", "\t|x", false, "x"},
        {"blank line above goes in one step", "a\n  \t \n|b", false, "a\nb"},
        {"line with text above joins", "a\nc\n|b", false, "a\ncb"},
        {"first line start: ordinary", "|ab", false, "ab"},
        {"carets after 4, 6, 8 spaces each lose 4", "    |a\n      |b\n        |c", false, "a\n  b\n    c"},
        {"one caret at a line start: one character each", "    |a\n|b\n      |c", false, "   ab\n     c"},
        {"CRLF line ends go whole", "    |a\r\n|b\r\n      |c", true, "   ab\r\n     c"},
        {"UTF-8 character goes whole", "é|a\n  |b", false, "a\n b"},
    };
    for (const auto& c : cases) {
        // Set before the text is loaded, so that the line end mode agrees with the line ends in
        // the row.
        left->SendScintilla(SB::SCI_SETEOLMODE, c.crlf ? SB::SC_EOL_CRLF : SB::SC_EOL_LF);
        SetText(left, QString::fromUtf8(c.text));
        // Read back from the editor, so the caret markers are already gone from the text the undo
        // is compared with.
        const QString before = left->Text();
        left->setFocus();
        QTest::keyClick(left, Qt::Key_Backspace);
        EXPECT_EQ(left->Text(), QString::fromUtf8(c.want)) << c.name;
        // One undo restores all.
        left->Undo();
        // With several carets the deletions must form one undo group, or a single Undo would bring
        // back just a part.
        EXPECT_EQ(left->Text(), before) << c.name;
    }
    left->SendScintilla(SB::SCI_SETEOLMODE, SB::SC_EOL_LF);

    // A selection is the component's: it deletes the selection.
    SetText(left, "      |x");
    // The text is seven characters long, so this selects from 2 to the end and two spaces remain.
    // The indent rule would have left "    x" instead.
    left->SetSelection(2, 7);
    EXPECT_EQ(Decide(Qt::Key_Backspace, Qt::NoModifier), Outcome::Pass);
    QTest::keyClick(left, Qt::Key_Backspace);
    EXPECT_EQ(left->Text(), "  ");

    // Read-only: not intercepted, nothing changes.
    SetText(left, "      |x");
    left->SetReadOnly(true);
    // Default and not Pass: a read-only editor is outside the dispatch, whereas a selection is a
    // case it knows and hands on.
    EXPECT_EQ(Decide(Qt::Key_Backspace, Qt::NoModifier), Outcome::Default);
    QTest::keyClick(left, Qt::Key_Backspace);
    EXPECT_EQ(left->Text(), "      x");
    left->SetReadOnly(false);
}

// Enter is the dispatch's own in a plain, writable document; the later cases show when it steps
// back: suppressed indent, an open completion list and a read-only editor.
TEST_F(KeysTest, EnterTable) {
    // Plain document: a line feed, the (empty) indent, caret after it, one undo.
    SetText(left, "abc|def");
    QTest::keyClick(left, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(left->Text(), "abc\ndef");
    // Three characters and one line feed put the caret at 4.
    EXPECT_EQ(left->CurrentPosition(), 4);
    left->Undo();
    EXPECT_EQ(left->Text(), "abcdef");

    // Python: after a block opener the indent of the indent engine; after a blank line none.
    left->SetLexer(SciRes::LexerPython);
    SetText(left, "if x:|");
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(left->Text(), "if x:\n    ");
    // "if x:" is 5 long, the line feed makes 6 and the indent of four makes 10. The Undo below
    // takes the line feed and the indent back together.
    EXPECT_EQ(left->CurrentPosition(), 10);
    left->Undo();
    EXPECT_EQ(left->Text(), "if x:");
    SetText(left, "if x:\n    |");
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(left->Text(), "if x:\n    \n");
    // The caret was at 10 and moves by the line feed alone. The spaces of the blank line stay, but
    // are not repeated on the new one.
    EXPECT_EQ(left->CurrentPosition(), 11);
    // The cases below are not about Python, so its indent rules are taken out again.
    left->SetLexer(SciRes::LexerCFamily);

    // Suppress-indent: the component's own Enter.
    w->SetSuppressIndent(true);
    SetText(left, "ab|");
    EXPECT_EQ(Decide(Qt::Key_Return, Qt::NoModifier), Outcome::Pass);
    // Left on, it would make Return pass in the next case too, and the completion list would not
    // be what was tested.
    w->SetSuppressIndent(false);

    // Completion list open: the component accepts the entry.
    SetText(left, "al|");
    // The 2 is the number of characters already typed, "al", which the accepted entry replaces.
    // The result is "alpha" with no line break.
    left->SendScintilla(SB::SCI_AUTOCSHOW, 2UL, "alpha beta");
    ASSERT_TRUE(left->AutoCActive());
    EXPECT_EQ(Decide(Qt::Key_Return, Qt::NoModifier), Outcome::Pass);
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(left->Text(), "alpha");

    // Read-only editor: Enter is not the dispatch's.
    left->SetReadOnly(true);
    EXPECT_EQ(Decide(Qt::Key_Return, Qt::NoModifier), Outcome::Default);
    left->SetReadOnly(false);
}

}  // namespace
