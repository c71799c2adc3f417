/*
 * Runs the editor's comment, indent and case commands on a live editor and compares the text they
 * leave. Most cases are rows of a table, each giving a marked text, a command, a lexer and the
 * hash setting; the fixture loads the row, runs the command and checks the result. The commands
 * reach the editor, the hash setting and the status line through callbacks that the fixture fills
 * in. Separate tests cover status messages, undo, several selections at once, and the cases where
 * nothing may change.
 */
#include "Editor/EditorActions.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "common/ShownEditor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SB = QsciScintillaBase;

class EditorActionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sci = TestEditors::Shown();
        sci->SetMultipleSelection(true);
        // The callbacks read the fixture's members when they are called, so a test can change hash
        // or swap the editor between two commands.
        actions.FocusedEditor = [this] { return sci.get(); };
        actions.HashComments = [this] { return hash; };
        actions.Status = [this](const QString& s) { status = s; };
    }

    // "[" and "]" mark the selection (anchor, caret); a lone "|" marks the caret.
    void Load(QString marked) {
        // Offsets count the UTF-8 bytes gathered so far, with the marks left out. "[//a\nb]" gives
        // anchor 0 and caret 5. The mark characters themselves can therefore not be part of a test
        // text.
        int anchor = -1;
        int caret = -1;
        QByteArray bytes;
        for (const QChar c : marked) {
            if (c == QLatin1Char('['))
                anchor = static_cast<int>(bytes.size());
            else if (c == QLatin1Char(']') || c == QLatin1Char('|'))
                caret = static_cast<int>(bytes.size());
            else
                bytes += QString(c).toUtf8();
        }
        // A read-only editor would refuse the new text, so the lock is lifted first.
        sci->SetReadOnly(false);
        sci->SetText(QString::fromUtf8(bytes));
        // Without this, an undo in a test could go back past the loaded text.
        sci->EmptyUndoBuffer();
        if (caret < 0) caret = 0;
        // Without "[" the anchor falls on the caret and nothing is selected; a text with no marks
        // at all has its caret at 0.
        sci->DF(SB::SCI_SETSEL, static_cast<uintptr_t>(anchor < 0 ? caret : anchor), caret);
    }
    std::string Text() { return sci->Text().toStdString(); }

    std::unique_ptr<Sci> sci;
    EditorActions actions;
    bool hash = false;
    QString status;
};

enum class Cmd { Toggle, Block, Indent, Unindent, Upper, Lower };

// The text uses the marks of Load; expected is plain text, since the selection left behind is not
// compared.
struct Row {
    const char* name;
    const char* text;
    Cmd cmd;
    int lexer;
    bool hash;
    const char* expected;
};

const int C = SciRes::LexerCFamily;
const int Py = SciRes::LexerPython;

// Toggle swaps each line by itself, so a mixed selection stays mixed. Block in hash mode judges
// the lines together: a single bare line means all get a prefix, which turns "# a" into "# # a".
// Unindent leaves "  c" alone because two spaces are less than a full step.
const Row kRows[] = {
    {"indented line comment loses its slashes", "    //x|", Cmd::Toggle, C, false, "    x"},
    {"a mixed selection swaps both kinds", "[//a\nb]", Cmd::Toggle, C, false, "a\n//b"},
    {"an empty line gets the prefix", "|", Cmd::Toggle, C, false, "//"},
    {"python: hash and space go", "# x|", Cmd::Toggle, Py, false, "x"},
    {"constraint text comments with a hash", "set x|", Cmd::Toggle, C, true, "# set x"},
    {"selected block comment is unwrapped", "[/* a */]", Cmd::Block, C, false, "a"},
    {"a selection is wrapped", "[a b]", Cmd::Block, C, false, "/* a b */"},
    {"caret in nested comments unwraps the outer one", "/* a /* b| */ c */", Cmd::Block, C, false, "a /* b */ c"},
    {"caret right before the opener wraps the word", "ab|/* c */", Cmd::Block, C, false, "/* ab *//* c */"},
    {"no word, no comment: nothing", "  |  ", Cmd::Block, C, false, "    "},
    {"hash mode, all lines commented: uncommented", "[# a\n#b]", Cmd::Block, C, true, "a\nb"},
    {"hash mode, some lines bare: all commented", "[# a\nb]", Cmd::Block, C, true, "# # a\n# b"},
    {"hash mode, caret alone toggles its line", "x|", Cmd::Block, C, true, "# x"},
    // A selection that ends at a line's start leaves that line, as a line move does.
    {"indent leaves the line the selection only touches", "[a\nb\n]c", Cmd::Indent, C, false, "    a\n    b\nc"},
    {"comments leave the line the selection only touches", "[a\nb\n]c", Cmd::Toggle, C, false, "//a\n//b\nc"},
    {"unindent leaves the line the selection only touches", "[    a\n]    b", Cmd::Unindent, C, false, "a\n    b"},
    {"hash comments leave the line the selection only touches", "[a\n]b", Cmd::Block, C, true, "# a\nb"},
    {"indent takes the end line the selection reaches into", "[a\nb\nc]", Cmd::Indent, C, false, "    a\n    b\n    c"},
    {"unindent takes four spaces or one tab", "[    a\n\tb\n  c]", Cmd::Unindent, C, false, "a\nb\n  c"},
    {"upper case of the selection", "[ab]c", Cmd::Upper, C, false, "ABc"},
    {"lower case of the selection", "[AB]C", Cmd::Lower, C, false, "abC"},
};

void RunCommand(EditorActions& a, Cmd cmd) {
    switch (cmd) {
    case Cmd::Toggle: a.ToggleLineComment(); break;
    case Cmd::Block: a.BlockComment(); break;
    case Cmd::Indent: a.Indent(); break;
    case Cmd::Unindent: a.Unindent(); break;
    case Cmd::Upper: a.ToUpper(); break;
    case Cmd::Lower: a.ToLower(); break;
    }
}

}  // namespace

TEST_F(EditorActionsFixture, CommandsOnTheFocusedEditor) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // All rows share one editor, so lexer and hash are set anew for each before its text is
        // loaded.
        sci->SetLexer(r.lexer);
        hash = r.hash;
        Load(QString::fromUtf8(r.text));
        RunCommand(actions, r.cmd);
        EXPECT_EQ(Text(), std::string(r.expected));
    }
}

TEST_F(EditorActionsFixture, BlockCommentReportsWhatItDid) {
    Load(QStringLiteral("/* a| */"));
    actions.BlockComment();
    EXPECT_EQ(status, QStringLiteral("🔓 已取消块注释"));
    // With no selection and no comment around the caret, the whole word at the caret is wrapped.
    Load(QStringLiteral("wo|rd"));
    actions.BlockComment();
    EXPECT_EQ(Text(), "/* word */");
    EXPECT_EQ(status, QStringLiteral("📝 已添加块注释"));
}

TEST_F(EditorActionsFixture, UpperCaseOverThreeSelectionsIsOneUndoStep) {
    Load(QStringLiteral("ab cd ef"));
    // These messages take the caret first and the anchor second, so 2, 0 selects "ab" with the
    // caret at its end. The first call replaces the selection, the next two add "cd" and "ef".
    sci->DF(SB::SCI_SETSELECTION, 2, 0);
    sci->DF(SB::SCI_ADDSELECTION, 5, 3);
    sci->DF(SB::SCI_ADDSELECTION, 8, 6);
    actions.ToUpper();
    EXPECT_EQ(Text(), "AB CD EF");
    // The converted text stays selected, so the other case follows.
    EXPECT_EQ(sci->DF(SB::SCI_GETSELECTIONS), 3);
    actions.ToLower();
    EXPECT_EQ(Text(), "ab cd ef");
    // The first undo takes back the lower case on all three words, the second the upper case.
    sci->Undo();
    EXPECT_EQ(Text(), "AB CD EF");
    sci->Undo();
    EXPECT_EQ(Text(), "ab cd ef");
}

TEST_F(EditorActionsFixture, CaseChangesThatResizeTheTextKeepEachSelection) {
    // The ligature ff is three bytes, its capitals two.
    Load(QString::fromUtf8("\xEF\xAC\x80 x"));
    sci->DF(SB::SCI_SETSELECTION, 3, 0);
    // The x sits at 4 to 5, behind the three-byte ligature and a space. Once the capitals save a
    // byte it moves to 3 to 4, and its selection has to move with it.
    sci->DF(SB::SCI_ADDSELECTION, 5, 4);
    actions.ToUpper();
    ASSERT_EQ(Text(), "FF X");
    ASSERT_EQ(sci->DF(SB::SCI_GETSELECTIONS), 2);
    EXPECT_EQ(sci->DF(SB::SCI_GETSELECTIONNSTART, 0), 0);
    EXPECT_EQ(sci->DF(SB::SCI_GETSELECTIONNEND, 0), 2);
    EXPECT_EQ(sci->DF(SB::SCI_GETSELECTIONNSTART, 1), 3);
    EXPECT_EQ(sci->DF(SB::SCI_GETSELECTIONNEND, 1), 4);
    // Lower case yields two plain letters; the ligature does not come back.
    actions.ToLower();
    EXPECT_EQ(Text(), "ff x");
}

TEST_F(EditorActionsFixture, ReadOnlyOrNoEditorChangesNothing) {
    Load(QStringLiteral("[ab]"));
    // Set after Load, which would lift it again.
    sci->SetReadOnly(true);
    for (Cmd c : {Cmd::Toggle, Cmd::Block, Cmd::Indent, Cmd::Unindent, Cmd::Upper, Cmd::Lower}) RunCommand(actions, c);
    EXPECT_EQ(Text(), "ab");
    // Unlocked again, so that the missing editor is the only thing that can stop the next command.
    sci->SetReadOnly(false);
    actions.FocusedEditor = [] { return nullptr; };
    actions.Indent();
    EXPECT_EQ(Text(), "ab");
}
