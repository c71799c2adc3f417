// Typing aids on the real window: template triggers, the completion list and line-break indentation.
#include "PanesFixture.h"

#include "Editor/CompletionWords.h"
#include "Editor/SciResources.h"
#include "Editor/TemplateLibrary.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QListWidget>

namespace {

using namespace panes_test;
using Templates::TemplateLibrary;

class TypingAidsTest : public PanesFixture {
protected:
    // The program directory is switched and the library unloaded before the base fixture starts,
    // so templates loaded earlier from another directory do not reach the test.
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        AppPaths::SetProgramDir(program.path());
        TemplateLibrary::Unload();
        PanesFixture::SetUp();
        LeftEd()->SetText({});
        LeftEd()->EmptyUndoBuffer();
    }
    // An open list is cancelled while the editor still exists. The editor is tested for null
    // because SetUp may have stopped before there was one. The directory and library are reset
    // last, so the next test does not see this temporary folder.
    void TearDown() override {
        if (LeftEd() && LeftEd()->AutoCActive()) LeftEd()->AutoCCancel();
        PanesFixture::TearDown();
        AppPaths::SetProgramDir({});
        TemplateLibrary::Unload();
    }
    // The entries of the open list, walked with Down from the first.
    QStringList ListEntries() {
        // Selecting the empty string goes to the first entry. The walk ends when Down leaves the
        // current text unchanged, which happens on the last entry, and the guard bounds it at 200
        // steps. It moves the selection and leaves the last entry chosen, so read the current
        // entry before calling this. Two equal neighbours would end the walk early.
        Sci* ed = LeftEd();
        QStringList out;
        if (!ed->AutoCActive()) return out;
        ed->SendScintilla(SB::SCI_AUTOCSELECT, 0ul, "");
        for (int guard = 0; guard < 200; ++guard) {
            const QString cur = ed->AutoCGetCurrentText();
            if (!out.isEmpty() && out.last() == cur) break;
            out << cur;
            QTest::keyClick(ed, Qt::Key_Down);
        }
        return out;
    }
    QTemporaryDir program;
};

TEST_F(TypingAidsTest, TriggersAndLists) {
    struct Row {
        QString typed;
        QString textStart;      // what the editor text begins with afterwards
        QStringList firstEntries;  // the list's first entries; empty: no list
    };
    // A complete trigger such as v#cnt is replaced by its body at once, while v#c still fits four
    // triggers and stays as typed with a list. One plain letter opens nothing, two do. SV#Cn finds
    // sv#cnt regardless of case, but is offered in the list and not expanded.
    const Row rows[] = {
        {"v#cnt", "reg [7:0] cnt;", {}},
        {"v#c", "v#c", {"v#cc1", "v#cc2", "v#cnt", "v#case"}},
        {"v#zz", "v#zz", {}},
        {"a", "a", {}},
        {"al", "al", {"always", "always_ff", "always_comb", "always_latch"}},
        {"中文 v#cnt", "中文 reg [7:0] cnt;", {}},
        {"SV#Cn", "SV#Cn", {"sv#cnt"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        LeftEd()->SetText({});
        Type(LeftEd(), r.typed);
        // Runs the event loop once, so that work the editor has posted is done before the checks.
        QTest::qWait(0);
        EXPECT_TRUE(LeftEd()->Text().startsWith(r.textStart)) << LeftEd()->Text().toStdString();
        const QStringList entries = ListEntries();
        EXPECT_EQ(entries.mid(0, r.firstEntries.size()), r.firstEntries);
        // With no expected entries, the comparison above sets an empty slice against an empty list
        // and cannot fail, so emptiness is checked separately.
        if (r.firstEntries.isEmpty()) EXPECT_TRUE(entries.isEmpty());
        if (r.typed == "v#c") {
            EXPECT_EQ(entries.size(), 4);
            EXPECT_EQ(w->PendingTemplatePrefix().toStdString(), "v#c");
        }
        if (LeftEd()->AutoCActive()) LeftEd()->AutoCCancel();
    }
}

// The keywords come first in their own order, then the document's words sorted by name. The typed
// "al" is not among them, being shorter than the three characters a document word needs.
TEST_F(TypingAidsTest, DocumentWordsFollowKeywordsAndPythonHasItsOwnList) {
    LeftEd()->SetText("alpha_sig alpha albert\n");
    LeftEd()->DF(SB::SCI_DOCUMENTEND);
    Type(LeftEd(), "al");
    EXPECT_EQ(ListEntries(), (QStringList{"always", "always_ff", "always_comb", "always_latch", "albert", "alpha",
                                          "alpha_sig"}));
    LeftEd()->AutoCCancel();
    LeftEd()->SetLexer(SciRes::LexerPython);
    // The text is cleared of words, so the entry found can come from the Python list alone and not
    // from the alpha words above.
    LeftEd()->SetText("\n");
    Type(LeftEd(), "al");
    EXPECT_EQ(ListEntries(), QStringList{"all"});
    LeftEd()->AutoCCancel();
    // Puts the lexer back, since the choice of word list depends on it.
    LeftEd()->SetLexer(SciRes::LexerCFamily);
}

// Letter by letter the list holds the words the whole text offers for the word typed so far; a
// removed letter closes it, and the next letter opens it again. Every list is shown in one window.
TEST_F(TypingAidsTest, TheListIsRefilledInOneWindowAsLettersAreTypedAndRemoved) {
    Sci* ed = LeftEd();
    ed->SetText("counter_a Counter_b count cot co_x always_on\n");
    ed->DF(SB::SCI_DOCUMENTEND);
    // Finds the list among the editor's descendants by visibility, because a closed list may still
    // exist as a hidden widget. Null when none is showing.
    const auto shown = [&]() -> QListWidget* {
        for (QListWidget* l : ed->findChildren<QListWidget*>())
            if (l->isVisible()) return l;
        return nullptr;
    };
    QWidget* window = nullptr;
    // The first call remembers the popup window; later calls require the same one, so a list that
    // is rebuilt in a new window fails here. ASSERT_NE leaves this lambda only, not the test.
    const auto expectList = [&](const QString& typed) {
        SCOPED_TRACE(typed.toStdString());
        const QListWidget* list = shown();
        ASSERT_NE(list, nullptr);
        if (!window) window = list->window();
        EXPECT_EQ(list->window(), window);
        EXPECT_NE(list->window(), list);
        // Where the component puts its list: below the caret's line, from the typed word's start.
        const int caret = ed->CurrentPosition();
        const int start = static_cast<int>(ed->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(caret), 1));
        const QPoint word = ed->viewport()->mapToGlobal(
            QPoint(static_cast<int>(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, static_cast<intptr_t>(start))),
                   static_cast<int>(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, static_cast<intptr_t>(start)))));
        const int lineHeight = static_cast<int>(ed->DF(SB::SCI_TEXTHEIGHT, 0));
        // The position is compared with a tolerance, one line height vertically and three
        // horizontally, because frame and entry margins shift the window slightly.
        EXPECT_NEAR(window->geometry().top(), word.y() + lineHeight, lineHeight);
        EXPECT_NEAR(window->geometry().left(), word.x(), 3 * lineHeight);
        EXPECT_EQ(list->geometry(), QRect(QPoint(0, 0), window->size()));
        // Done last because ListEntries moves the selection. The expected list is computed afresh
        // from the whole text, so a list narrowed step by step must equal one built from scratch.
        EXPECT_EQ(ListEntries(), CompletionWords::Candidates(ed, typed, false));
    };
    QString typed;
    // After "c" no list may be open; from "co" on it must be there and match after each letter.
    for (const QString letter : {"c", "o", "u", "n", "t", "e", "r"}) {
        Type(ed, letter);
        typed += letter;
        QTest::qWait(0);
        if (typed.size() < 2) EXPECT_FALSE(ed->AutoCActive());
        else expectList(typed);
    }
    // "counter" is not in the initial text: it is the word just typed, which now counts as a
    // document word. Sorting puts the capital C before the small one, so the expected order does
    // not depend on the list's own.
    QStringList last = ListEntries();
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (QStringList{"Counter_b", "counter", "counter_a"}));
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_FALSE(ed->AutoCActive());
    // The window may be hidden later than the component reports the list closed, so its visibility
    // is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_EQ(shown(), nullptr);
    // Backspace left "counte", so this makes "counte_". No word of the initial text begins that
    // way, yet the list opens again, in the remembered window.
    Type(ed, "_");
    QTest::qWait(0);
    expectList("counte_");
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_FALSE(ed->AutoCActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
}

// The list starts at v#cc1, so two Downs reach v#cnt. Comparing the whole text with the template
// body shows both that the typed "v#c" is gone and that Enter added no line. The index 10 ties the
// test to the order of the built-in templates.
TEST_F(TypingAidsTest, EnterOnATriggerEntryInsertsTheTemplateAndNoLineBreak) {
    Type(LeftEd(), "v#c");
    ASSERT_TRUE(LeftEd()->AutoCActive());
    QTest::keyClick(LeftEd(), Qt::Key_Down);
    QTest::keyClick(LeftEd(), Qt::Key_Down);
    ASSERT_EQ(LeftEd()->AutoCGetCurrentText().toStdString(), "v#cnt");
    QTest::keyClick(LeftEd(), Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_FALSE(LeftEd()->AutoCActive());
    EXPECT_EQ(LeftEd()->Text(), TemplateLibrary::GetBuiltInTemplates()[10].Body);
}

TEST_F(TypingAidsTest, ChoosingAWordWithThreeCaretsReplacesAllInOneUndoStep) {
    Sci* ed = LeftEd();
    ed->SetText("clk\nc\nc\nc");
    ed->EmptyUndoBuffer();
    // Positions 5, 7 and 9 are the places right behind the three single c letters: "clk" and its
    // line break fill 0 to 3, and each following line takes two positions.
    ed->DF(SB::SCI_SETSELECTION, 5, 5);
    ed->DF(SB::SCI_ADDSELECTION, 7, 7);
    ed->DF(SB::SCI_ADDSELECTION, 9, 9);
    Type(ed, "l");
    ASSERT_TRUE(ed->AutoCActive());
    ASSERT_EQ(ed->AutoCGetCurrentText().toStdString(), "clk");
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_EQ(ed->Text().toStdString(), "clk\nclk\nclk\nclk");
    // One undo takes back the completion at the three carets together, but not the typed "l",
    // which is a step of its own.
    ed->Undo();
    EXPECT_EQ(ed->Text().toStdString(), "clk\ncl\ncl\ncl");
}

// v#a is also the beginning of v#ab, yet it is expanded at its third character without waiting.
// The following "b" is therefore plain text behind AAA, and v#ab cannot be reached by typing it
// through.
TEST_F(TypingAidsTest, UserTriggersThatPrefixOthersInsertAtOnce) {
    QDir().mkpath(program.filePath("templates"));
    TemplateLibrary::Unload();
    const auto save = [](const char* trigger, const char* body) {
        Templates::TemplateDefinition t;
        t.Trigger = trigger;
        t.Body = body;
        TemplateLibrary::SaveUserTemplate(t);
    };
    save("v#a", "AAA");
    save("v#ab", "BBB");
    TemplateLibrary::Load();
    Type(LeftEd(), "v#a");
    EXPECT_EQ(LeftEd()->Text().toStdString(), "AAA");
    Type(LeftEd(), "b");
    EXPECT_EQ(LeftEd()->Text().toStdString(), "AAAb");
}

// The new line gets the 4 spaces of the line before it plus 4 for the opened block, 8 in all. In
// the second half the caret stands on the empty line after "x", and a blank line adds nothing.
TEST_F(TypingAidsTest, LineBreakIndentsAfterANonBlankLineOnly) {
    Sci* ed = LeftEd();
    // Enter itself goes through the key dispatch; the component's own line break reports its character.
    ed->SetText("    always @(*) begin");
    ed->DF(SB::SCI_DOCUMENTEND);
    ed->DF(SB::SCI_NEWLINE);
    EXPECT_EQ(ed->Text().toStdString(), "    always @(*) begin\n        ");
    ed->SetText("x\n");
    ed->DF(SB::SCI_DOCUMENTEND);
    ed->DF(SB::SCI_NEWLINE);
    EXPECT_EQ(ed->Text().toStdString(), "x\n\n");
}

// Enter has two meanings while the list is open. If the typed word already equals the entry, as
// with "else" or "clk", it closes the list and breaks the line, with the usual indentation. If the
// entry is longer, as "always" for "alw", Enter completes the word and adds no line break.
TEST_F(TypingAidsTest, EnterAfterAWordTheListHasNothingToAddBreaksTheLine) {
    struct Row {
        QString before;  // the text, with the caret at its end
        QString typed;
        QString after;
    };
    const Row rows[] = {
        {"", "else\n", "else\n    "},
        {"    if (a) begin\n        x = 1;\n    ", "end\n", "    if (a) begin\n        x = 1;\n    end\n"},
        {"wire clk;\n", "clk\n", "wire clk;\nclk\n"},
        // A word the entry still adds to is completed, as before.
        {"", "alw\n", "always"},
        {"wire clk_a;\n", "cl\n", "wire clk_a;\nclk_a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        LeftEd()->SetText(r.before);
        LeftEd()->DF(SB::SCI_DOCUMENTEND);
        // The word is typed without its final Enter, so the open list can be asserted before the
        // key under test is sent.
        Type(LeftEd(), r.typed.chopped(1));
        ASSERT_TRUE(LeftEd()->AutoCActive());
        Type(LeftEd(), "\n");
        QTest::qWait(0);
        EXPECT_EQ(LeftEd()->Text().toStdString(), r.after.toStdString());
        EXPECT_FALSE(LeftEd()->AutoCActive());
    }
    // Tab still takes the entry.
    LeftEd()->SetText({});
    Type(LeftEd(), "else");
    ASSERT_TRUE(LeftEd()->AutoCActive());
    QTest::keyClick(LeftEd(), Qt::Key_Tab);
    EXPECT_EQ(LeftEd()->Text().toStdString(), "else");
    EXPECT_FALSE(LeftEd()->AutoCActive());
}

TEST_F(TypingAidsTest, TypedCodeIsSavedAsTyped) {
    const QString path = Write("e3.v", "module e3; reg a; initial begin\nend\nendmodule\n");
    w->OpenOrSwitchFile(path);
    Sci* ed = LeftEd();
    ed->setFocus();
    // Ctrl+Home and then End put the caret behind "initial begin", so the typed lines land inside
    // the block.
    QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(ed, Qt::Key_End);
    // The indentation is the editor's, not typed: 4 after begin, 8 after the if. The line after "a
    // = 0;" keeps 8, so else stays there and its own body gets 12. The result is read from disk
    // after Ctrl+S, which covers saving too.
    Type(ed, "\nif (a)\na = 0;\nelse\na = 1;");
    QTest::keyClick(ed, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Read(path).toStdString(),
              "module e3; reg a; initial begin\n"
              "    if (a)\n"
              "        a = 0;\n"
              "        else\n"
              "            a = 1;\n"
              "end\n"
              "endmodule\n");
}

// If the editor adds a closing quote by itself, the typed one must step over it: the result has
// three characters, not four.
TEST_F(TypingAidsTest, QuotedWordTypedWithBracketClosing) {
    Type(LeftEd(), "\"x\"");
    EXPECT_EQ(LeftEd()->Text().toStdString(), "\"x\"");
}

// Letters are compared regardless of case, and the result keeps the spelling of the first word:
// Clk and clk_a give "Clk". The two sizes pin the word lists, so adding or removing a word means
// changing them here.
TEST(CompletionWordsTest, FindCommonPrefix) {
    EXPECT_EQ(CompletionWords::FindCommonPrefix({}).toStdString(), "");
    EXPECT_EQ(CompletionWords::FindCommonPrefix({"clk"}).toStdString(), "clk");
    EXPECT_EQ(CompletionWords::FindCommonPrefix({"Clk", "clk_a"}).toStdString(), "Clk");
    EXPECT_EQ(CompletionWords::FindCommonPrefix({"ab", "cd"}).toStdString(), "");
    EXPECT_EQ(CompletionWords::VerilogWords().size(), 54);
    EXPECT_EQ(CompletionWords::PythonWords().size(), 106);
}

TEST(CompletionWordsTest, DocumentWordsAreIdentifiersOfThreeOrMore) {
    const QString text = "al a1l _al9 9alx al al_b 中al alx alx Alx";
    // mid(4) skips the four always keywords. Of the text, "al" is too short, a1l, _al9, 9alx and
    // 中al do not begin with "al", and the repeated alx counts once, which leaves al_b, alx and
    // Alx.
    const QStringList words = CompletionWords::Candidates(text, "al", false).mid(4);
    EXPECT_EQ(words.size(), 3);
    EXPECT_TRUE(words.contains("al_b") && words.contains("alx") && words.contains("Alx"));
    EXPECT_TRUE(CompletionWords::Candidates(text, "al", false).startsWith("always"));
    // An accented letter is part of a word and counts as one character, so "alé" reaches the
    // minimum of three.
    EXPECT_EQ(CompletionWords::Candidates("alé x", "al", false).last().toStdString(), "alé");
    // Words that differ only in case are distinct.
    const QStringList alx = CompletionWords::Candidates(text, "ALX", true);
    EXPECT_EQ(alx.size(), 2);
    EXPECT_TRUE(alx.contains("alx") && alx.contains("Alx"));
}

}  // namespace
