/*
 * Sends key events and typed text to the left editor of a live window and compares its text,
 * carets, selection and status line with what is expected. The tests load marked text, where "|"
 * is a caret, or open a file, then act and read the result back. Positions that are awkward to
 * reach by key are set with Scintilla messages through DF. Rows of a table share one editor, so
 * each row has to load its own document before it acts. The editor needs the focus in an active
 * window, which SetUp arranges before any key is sent.
 */
#include "PanesFixture.h"

#include "Editor/EditorActionMap.h"
#include "Editor/SciResources.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using panes_test::SB;

class EditingKeys : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        // Shortcuts and focus depend on the window being active, and activation happens
        // asynchronously, so the fixture waits for it before giving the editor the focus.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        ed = w->LeftEditor();
        ed->setFocus();
    }
    // "|" marks carets, "[" the anchor of the next caret.
    void Load(const QString& marked) {
        // Scintilla ignores changes to a read-only document, so the flag is cleared before the
        // text is replaced.
        ed->SetReadOnly(false);
        panes_test::LoadMarked(ed, marked);
    }
    // The reverse of Load: writes the current text with its carets in the same notation, so a row
    // can compare before and after as plain strings.
    std::string Marked() { return panes_test::MarkedText(ed); }
    // Belongs to the window and is set in SetUp; it must not be deleted here.
    EditorControl* ed = nullptr;
};

}  // namespace

TEST_F(EditingKeys, TypedBracketsAndQuotes) {
    struct Row {
        const char* before;
        const char* typed;
        const char* after;
    };
    // No closing bracket is added when one already follows, and only an added one is stepped over.
    // With "g|)" and "((a))" both openings find the old ")" and add nothing, so both typed
    // closings are inserted and the old one stays: "g((a))|)". Quotes differ: a quote already in
    // the text is stepped over as well.
    const Row rows[] = {
        {"|x", "(", "(|)x"},
        {"|)", "(", "(|)"},
        {"|", "[", "[|]"},
        {"|", "{", "{|}"},
        {"|", "\"", "\"|\""},
        {"\"x|\"", "\"", "\"x\"|"},
        {"a|\nb|\nc|", "[", "a[|]\nb[|]\nc[|]"},
        {"\"x|\"\n\"y|\"", "\"", "\"x\"|\n\"y\"|"},
        {"|a", "x", "x|a"},
        // The bracket the closing put in is stepped over; one that was there is not.
        {"foo|", "(", "foo(|)"},
        {"foo|", "(x)", "foo(x)|"},
        {"|", "()", "()|"},
        {"|", "[]", "[]|"},
        {"|", "{}", "{}|"},
        {"|", "((a)[b])", "((a)[b])|"},
        {"|", "(]", "(]|)"},
        {"g|)", "((a))", "g((a))|)"},
        {"f(|)", "x)", "f(x)|)"},
        {"|", "(x\ny)", "(x\ny)|"},
        {"a|\nb|", "(x)", "a(x)|\nb(x)|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        Load(QString::fromUtf8(r.before));
        Type(ed, QString::fromUtf8(r.typed));
        EXPECT_EQ(Marked(), std::string(r.after));
    }
}

TEST_F(EditingKeys, HomeCyclesIndentationAndColumnZero) {
    Load(QStringLiteral("    x|"));
    std::vector<int> columns;
    // The text starts at column 4 and the caret at 5. The first Home goes to the indentation, the
    // second to column 0 and the third back to 4.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(ed, Qt::Key_Home);
        columns.push_back(ed->GetColumn(ed->CurrentPosition()));
    }
    EXPECT_EQ(columns, (std::vector<int>{4, 0, 4}));
}

TEST_F(EditingKeys, EnterIndentsByTheLineAbove) {
    struct Row {
        const char* before;
        const char* after;
    };
    // A line ending in begin adds four columns, but not when the word is in a comment or a string.
    // After "    end" the new line falls back from four columns to none. In the last row the caret
    // is inside the indentation, so the two spaces behind it move down and nothing is added.
    const Row rows[] = {
        {"    if (a) begin|", "    if (a) begin\n        |"},
        {"    end|", "    end\n|"},
        {"    x = 1; // begin|", "    x = 1; // begin\n    |"},
        {"    $display(\"begin\");|", "    $display(\"begin\");\n    |"},
        {"  |  if (a) begin", "  \n|  if (a) begin"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        Load(QString::fromUtf8(r.before));
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_EQ(Marked(), std::string(r.after));
    }
}

TEST_F(EditingKeys, LineMovesAndCopiesAreOneUndoStep) {
    struct Row {
        const char* before;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* after;
    };
    // Moving the first line up or the last line down changes nothing. Ctrl+D leaves the caret on
    // the copy, Ctrl+E on the original.
    const Row rows[] = {
        {"|A\nB", Qt::Key_Down, Qt::AltModifier, "B\n|A"},
        {"A\n|B", Qt::Key_Up, Qt::AltModifier, "|B\nA"},
        {"|A\nB", Qt::Key_Up, Qt::AltModifier, "|A\nB"},
        {"A\n|B", Qt::Key_Down, Qt::AltModifier, "A\n|B"},
        {"|a\nb", Qt::Key_D, Qt::ControlModifier, "a\n|a\nb"},
        {"a\n|b", Qt::Key_D, Qt::ControlModifier, "a\nb\n|b"},
        {"a\n|b\n", Qt::Key_E, Qt::ControlModifier, "a\n|b\nb\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        Load(QString::fromUtf8(r.before));
        QTest::keyClick(ed, r.key, r.mods);
        EXPECT_EQ(Marked(), std::string(r.after));
        QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
        // Lets queued work run before the check, so a late change to the text would show up here.
        QCoreApplication::processEvents();
        EXPECT_EQ(Marked(), std::string(r.before));
        // One undo has to empty the history. This fails if a command is recorded as two steps, or
        // if loading the text leaves a step of its own behind.
        EXPECT_FALSE(ed->DF(SB::SCI_CANUNDO));
    }
}

TEST_F(EditingKeys, SuppressIndentIsOnOnlyWhileTheCopyIsInserted) {
    Load(QStringLiteral("|a\nb"));
    std::vector<bool> seen;
    // Samples the flag during each text change, since it is back to false by the time the key call
    // returns.
    const auto c = QObject::connect(ed, &Sci::TextChanged, [&] { seen.push_back(w->SuppressIndent()); });
    QTest::keyClick(ed, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(ed, Qt::Key_Down, Qt::AltModifier);
    // The slot refers to the local vector, so it must be cut off before the test ends.
    QObject::disconnect(c);
    EXPECT_NE(std::find(seen.begin(), seen.end(), true), seen.end());
    EXPECT_FALSE(w->SuppressIndent());
}

TEST_F(EditingKeys, ARectangleRefusesLineCommands) {
    Load(QStringLiteral("ab\ncd\nef"));
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, 0);
    // Position 4 lies after the "c" of the second line, so the rectangle is one column wide over
    // two lines.
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, 4);
    ASSERT_TRUE(ed->IsRectSelection());
    QTest::keyClick(ed, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(ed, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ed->Text(), QStringLiteral("ab\ncd\nef"));
}

TEST_F(EditingKeys, ToggleLineCommentThroughTheKey) {
    Load(QStringLiteral("    x = 1;|"));
    QTest::keyClick(ed, Qt::Key_Slash, Qt::ControlModifier);
    // The mark goes to column 0, in front of the indentation, and not in front of the x.
    EXPECT_EQ(ed->Text(), QStringLiteral("//    x = 1;"));
    QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ed->Text(), QStringLiteral("    x = 1;"));
}

TEST_F(EditingKeys, CaretInAKeywordShowsItsPartnerAndDoubleClickJumps) {
    QString text = QStringLiteral("module m;\nalways @* begin\n");
    // Nine lines after the first two put end at index 11, which the status line counts from one as
    // 12.
    for (int i = 0; i < 9; ++i) text += QStringLiteral("  x = 1;\n");
    text += QStringLiteral("end\nendmodule\n");
    Load(text);
    const int begin = static_cast<int>(ed->TextBytes().indexOf("begin"));
    ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(begin + 2));
    QLabel* main = w->StatusLabel(MainForm::StatusSlot::Main);
    // The match is not expected at once after the caret moves, so the label is polled for up to
    // two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->text() == QStringLiteral("begin → end (行12)"); }, 2000))
        << main->text().toStdString();
    EXPECT_NE(ed->DF(SB::SCI_INDICATORVALUEAT, SciRes::IndicPairMatched, begin), 0);
    const int endPos = ed->PositionFromLine(11);
    EXPECT_NE(ed->DF(SB::SCI_INDICATORVALUEAT, SciRes::IndicPairMatched, endPos), 0);

    // The signal is emitted directly with the position inside begin, which avoids working out
    // mouse coordinates. The caret must land on the start of end.
    Q_EMIT ed->DoubleClick(DoubleClickEventArgs{begin + 2, 1});
    EXPECT_EQ(ed->CurrentPosition(), endPos);

    // An end with no opening partner.
    Load(QStringLiteral("x;\nend\n"));
    // Position 4 is the "n" of end, just after "x;", the line break and the "e".
    ed->DF(SB::SCI_GOTOPOS, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->text() == QStringLiteral("❌ 行2 end: No begin"); }, 2000))
        << main->text().toStdString();
}

TEST_F(EditingKeys, AQuoteTypedInAColumnStepsOverTheClosingQuotes) {
    Load(QStringLiteral("\"x\"\n\"y\"\n"));
    // Positions 2 and 6 are both just before a closing quote, so the rectangle has no width: a
    // caret on each of the two lines. The typed quote must move both on and leave the text as it
    // was.
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, 2);
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, 6);
    ASSERT_TRUE(ed->IsRectSelection());
    Type(ed, QStringLiteral("\""));
    EXPECT_EQ(ed->Text(), QStringLiteral("\"x\"\n\"y\"\n"));
    Load(QStringLiteral("ab\ncd\n"));
    // Positions 1 and 4 give a caret between the two letters on each line, so the bracket pair is
    // put in twice.
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
    ed->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, 4);
    Type(ed, QStringLiteral("("));
    EXPECT_EQ(ed->Text(), QStringLiteral("a()b\nc()d\n"));
    // The column's closing brackets are stepped over together.
    Type(ed, QStringLiteral("x)y"));
    EXPECT_EQ(ed->Text(), QStringLiteral("a(x)yb\nc(x)yd\n"));
}

TEST_F(EditingKeys, ABracketIsSteppedOverOnlyWhileTheCaretStaysInItsPair) {
    Load(QStringLiteral("x|"));
    Type(ed, QStringLiteral("("));
    // The caret leaves the pair and comes back to the same place. The pair is forgotten by then,
    // so the typed bracket is inserted. The short waits let the editor take note of each move.
    QTest::keyClick(ed, Qt::Key_Left);
    QTest::qWait(20);
    QTest::keyClick(ed, Qt::Key_Right);
    QTest::qWait(20);
    Type(ed, QStringLiteral(")"));
    EXPECT_EQ(Marked(), "x()|)");
    // Once the bracket the closing put in is gone, one in its place is the text's own.
    Load(QStringLiteral("x|"));
    Type(ed, QStringLiteral("("));
    // The text is "x()", so position 2 is the added bracket. It is replaced by an equal one, which
    // looks the same but must not be stepped over.
    ed->DF(SB::SCI_DELETERANGE, 2, 1);
    ed->InsertText(2, QStringLiteral(")"));
    Type(ed, QStringLiteral(")"));
    EXPECT_EQ(Marked(), "x()|)");
}

TEST_F(EditingKeys, LineCommandsOnAKeyboardSelectionTakeItsLinesAndASecondOneRestoresThem) {
    // These two build the steps of a row: each returns a closure that runs later, so nothing
    // happens while the table is being filled.
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers m) { return [this, k, m] { QTest::keyClick(ed, k, m); }; };
    const auto action = [this](const char* id) { return [this, id] { w->ActionMap(ed)->Run(id); }; };
    struct Row {
        const char* name;
        std::function<void()> first;
        std::function<void()> second;
        const char* after;
    };
    const Row rows[] = {
        {"Ctrl+/", key(Qt::Key_Slash, Qt::ControlModifier), key(Qt::Key_Slash, Qt::ControlModifier),
         "//a;\n//b;\n//c;\nd;\n"},
        {"Tab", key(Qt::Key_Tab, Qt::NoModifier), key(Qt::Key_Tab, Qt::ShiftModifier), "    a;\n    b;\n    c;\nd;\n"},
        {"indent", action("indent"), action("unindent"), "    a;\n    b;\n    c;\nd;\n"},
        {"line comment", action("toggle_line_comment"), action("toggle_line_comment"), "//a;\n//b;\n//c;\nd;\n"},
        {"case", action("to_upper"), action("to_lower"), "A;\nB;\nC;\nd;\n"},
    };
    const QString text = QStringLiteral("a;\nb;\nc;\nd;\n");
    for (const Row& r : rows) {
        // Down from the first line's start, and up from the fourth's.
        for (const bool down : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (down ? " down" : " up"));
            // Both ways select from 0 to the start of the fourth line, with the caret at opposite
            // ends. That line is touched but has nothing selected, so "d;" must stay unchanged.
            Load(down ? QStringLiteral("|") + text : QStringLiteral("a;\nb;\nc;\n|d;\n"));
            for (int i = 0; i < 3; ++i) QTest::keyClick(ed, down ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
            r.first();
            EXPECT_EQ(ed->Text().toStdString(), r.after);
            EXPECT_EQ(ed->SelectionStart(), 0);
            EXPECT_EQ(ed->SelectionEnd(), ed->PositionFromLine(3));
            // The selection has to grow with the text and keep its direction, or the second
            // command would work on other lines than the first.
            EXPECT_EQ(ed->CurrentPosition(), down ? ed->PositionFromLine(3) : 0);
            r.second();
            EXPECT_EQ(ed->Text(), text);
            EXPECT_EQ(ed->SelectionEnd(), ed->PositionFromLine(3));
        }
    }
}

TEST_F(EditingKeys, HomeMakesItsColumnTheOneLineMovesKeep) {
    struct Row {
        const char* name;
        const char* before;
        const char* after;  // after End, Home, Shift+Down, Ctrl+/
    };
    // Home lands on column 0, so Shift+Down ends at column 0 of the next line and only one line is
    // commented. If the column from End were kept, the caret would land inside the next line, and
    // that would be commented too. With two carets the last one's line is taken.
    const Row rows[] = {
        {"one caret", "wire alpha_long_name;|\nwire b;\nwire c;", "//wire alpha_long_name;\nwire b;\nwire c;"},
        {"two carets", "wire alpha_long_name;|\nwire b;\nwire gamma_long_name;|\nwire d;",
         "wire alpha_long_name;\nwire b;\n//wire gamma_long_name;\nwire d;"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Load(QString::fromUtf8(r.before));
        for (auto [key, mods] : {std::pair{Qt::Key_End, Qt::KeyboardModifiers()}, {Qt::Key_Home, {}},
                                 {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Slash, Qt::ControlModifier}})
            QTest::keyClick(ed, key, mods);
        EXPECT_EQ(ed->Text().toStdString(), std::string(r.after));
    }
}

TEST_F(EditingKeys, LineBreaksAreWrittenAsTheDocumentsOwn) {
    const QString tpl = Write("tpl.v", "begin\nend\n");
    struct Row {
        const char* name;
        QByteArray file;  // empty: a new document
        std::function<void()> edit;
        QByteArray saved;
    };
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    const auto keys = [this](Keys list) {
        return [this, list] {
            for (auto [key, mods] : list) QTest::keyClick(ed, key, mods);
        };
    };
    const Qt::KeyboardModifiers none;
    // On "a" and "b" this opens a line after "a", types x and duplicates it, so both the break
    // from Enter and the one from the copy are tested.
    const auto typeLine = keys(Keys{{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, none}, {Qt::Key_Return, none},
                                {Qt::Key_X, none}, {Qt::Key_D, Qt::ControlModifier}});
    const Row rows[] = {
        {"CR LF: Enter, duplicate", "a\r\nb\r\n", typeLine, "a\r\nx\r\nx\r\nb\r\n"},
        {"LF: Enter, duplicate", "a\nb\n", typeLine, "a\nx\nx\nb\n"},
        {"new document: Enter", "", keys(Keys{{Qt::Key_A, none}, {Qt::Key_Return, none}, {Qt::Key_B, none}}), "a\nb"},
        {"CR LF: last line duplicated", "a\r\nb", keys(Keys{{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_D, Qt::ControlModifier}}),
         "a\r\nb\r\nb"},
        {"CR LF: line moved below an open last line", "a\r\nb",
         keys(Keys{{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Down, Qt::AltModifier}}), "b\r\na"},
        {"CR LF: template", "a\r\nb\r\n", [&] { w->InsertTemplate(tpl); }, "begin\r\nend\r\na\r\nb\r\n"},
        {"CR LF: source replaced by the right pane's text", "a\r\nb\r\n",
         [&] {
             Right()->AddTab("tb.v", "module tb;\nendmodule\n", QString(), false);
             Right()->ReplaceSourceRequested();
             // Saving follows the pane that was last active, which the steps above may have left
             // on the right.
             TabManager::SetLastActive(Left());  // back to the source to save it
         },
         "module tb;\r\nendmodule\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QString path;
        if (r.file.isEmpty()) {
            QTest::keyClick(ed, Qt::Key_N, Qt::ControlModifier);
            // The row's index in the table gives each row its own file name.
            path = dir.filePath(QString("new_%1.v").arg(&r - rows));
            // A new document has no path, so Ctrl+S asks for one; the answer has to be queued
            // before the save.
            prompt.ExpectPath(path);
        } else {
            path = Write(QString("f_%1.v").arg(&r - rows), r.file);
            w->OpenOrSwitchFile(path);
        }
        ed->setFocus();
        r.edit();
        ed->setFocus();
        QTest::keyClick(ed, Qt::Key_S, Qt::ControlModifier);
        // Compares the raw bytes on disk, since the editor's text alone would not show how the
        // breaks were written.
        EXPECT_EQ(Read(path), r.saved);
    }
}
