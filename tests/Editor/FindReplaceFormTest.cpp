/*
 * Drives FindReplaceForm on a live Sci editor. Open puts text, caret and box contents in place; a
 * test then calls DoFind, ReplaceOne or ReplaceAll and reads the selection, the text and the
 * status message the form hands to its callback. Replace-all is also held against SplicedMatches,
 * a reference that searches an unchanged copy of the text and joins the pieces itself.
 * ReplaceAllTest::Check adds what undo and the TextChanged signal must do, for hand-written and
 * generated cases alike.
 */
#include "Editor/FindReplaceForm.h"

#include "Editor/Sci.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using SB = QsciScintillaBase;

class FindReplaceFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        sci = std::make_unique<Sci>();
        sci->resize(600, 300);
        sci->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
        form = std::make_unique<FindReplaceForm>(sci.get(), [this](const QString& s) { status = s; }, nullptr);
    }
    // The order matters: the caret is a byte position in the new text, and it must be set before
    // Show, which takes the search anchor from the caret.
    void Open(const QString& text, int caret, const QString& find, const QString& replace = {}) {
        sci->SetText(text);
        sci->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(caret));
        form->Show(find);
        form->ReplaceBox()->setText(replace);
    }
    // Byte positions as Scintilla counts them, with the lower end first whichever way the search
    // ran.
    std::pair<int, int> Sel() { return {sci->SelectionStart(), sci->SelectionEnd()}; }

    std::unique_ptr<Sci> sci;
    std::unique_ptr<FindReplaceForm> form;
    QString status;
};

TEST_F(FindReplaceFormTest, FindsWrapAndGoOnFromTheLastMatch) {
    struct Row {
        const char* text;
        int caret;
        const char* find;
        bool backward, matchCase, wholeWord;
        std::vector<std::pair<int, int>> matches;  // successive selections
    };
    // In the first row the caret is at the end, so the forward search wraps to 0..2 and then goes
    // on to 5..7. The backward row wraps from 0 to 10..12 and wraps again after 0..2. Where only
    // one match fits, the second search finds it again. In the last row the underscore counts as
    // part of the word, so clk_div is passed over.
    const Row rows[] = {
        {"ab x ab x ab", 12, "ab", false, false, false, {{0, 2}, {5, 7}}},
        {"ab x ab x ab", 0, "ab", true, false, false, {{10, 12}, {5, 7}, {0, 2}, {10, 12}}},
        {"ABC abc", 0, "abc", false, false, false, {{0, 3}, {4, 7}}},
        {"ABC abc", 0, "abc", false, true, false, {{4, 7}, {4, 7}}},
        {"clk_div clk", 0, "clk", false, false, true, {{8, 11}, {8, 11}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.find);
        form->MatchCase()->setChecked(r.matchCase);
        form->WholeWord()->setChecked(r.wholeWord);
        Open(r.text, r.caret, r.find);
        // Each DoFind starts from where the one before it ended, so these pairs must stay in
        // order.
        for (const auto& m : r.matches) {
            form->DoFind(r.backward);
            EXPECT_EQ(Sel(), m);
            EXPECT_EQ(status.toStdString(), "已找到");
        }
    }
    form->MatchCase()->setChecked(false);
    form->WholeWord()->setChecked(false);
}

TEST_F(FindReplaceFormTest, AMissReportsAndTheCaretDoesNotMoveTheAnchor) {
    // The miss leaves the anchor at 0, so the next search for "a" finds 0..1.
    Open("a b a", 0, "x");
    form->DoFind(false);
    EXPECT_EQ(status.toStdString(), "未找到: x");
    form->FindBox()->setText("a");
    form->DoFind(false);
    EXPECT_EQ(Sel(), std::make_pair(0, 1));
    // The caret is moved to the end by hand. A search from there would wrap to 0..1; going on from
    // the last match gives 4..5.
    sci->DF(SB::SCI_GOTOPOS, 5);
    form->DoFind(false);
    EXPECT_EQ(Sel(), std::make_pair(4, 5));
    // Showing the form with an empty string keeps the text already in the find box and takes the
    // anchor from the caret afresh.
    form->Show({});
    EXPECT_EQ(form->Anchor(), sci->CurrentPosition());
    EXPECT_EQ(form->FindBox()->text().toStdString(), "a");
}

TEST_F(FindReplaceFormTest, ReplaceGoesOnAfterTheNewText) {
    // The first call gives "aa a". The second must start behind the inserted text; starting inside
    // it would give "aaa a" instead of "aa aa".
    Open("a a", 0, "a", "aa");
    form->ReplaceOne();
    form->ReplaceOne();
    EXPECT_EQ(sci->Text().toStdString(), "aa aa");

    // One call is enough to find and replace, and with the case option off "abc" matches "ABC".
    Open("ABC", 0, "abc", "x");
    form->ReplaceOne();
    EXPECT_EQ(sci->Text().toStdString(), "x");
}

TEST_F(FindReplaceFormTest, ReplaceAllCountsAndOneUndoBringsAllBack) {
    // The replacement contains the find text, so searching inserted text again would never end.
    // Each of the three letters is replaced once, giving six.
    Open("aaa", 0, "a", "aa");
    form->ReplaceAll();
    EXPECT_EQ(sci->Text().toStdString(), "aaaaaa");
    EXPECT_EQ(status.toStdString(), "已替换 3 处");
    sci->Undo();
    EXPECT_EQ(sci->Text().toStdString(), "aaa");

    Open("x clk y clk", 0, "clk", "");
    form->ReplaceAll();
    EXPECT_EQ(sci->Text().toStdString(), "x  y ");
    EXPECT_EQ(status.toStdString(), "已替换 2 处");

    form->WholeWord()->setChecked(true);
    // Only the second and the last clk are whole words: the underscore and the Chinese character
    // both count as word characters. The caret at 3 comes before the first replacement at 8, so it
    // must not move.
    Open("clk_div clk 中clk clk", 3, "clk", "ck");
    form->ReplaceAll();
    EXPECT_EQ(sci->Text().toStdString(), "clk_div ck 中clk ck");
    EXPECT_EQ(sci->SelectionStart(), 3);
    form->FindBox()->setText("zz");
    form->ReplaceAll();
    EXPECT_EQ(status.toStdString(), "已替换 0 处");
    form->WholeWord()->setChecked(false);
}

// Replace-all as one splice of the matches the text has before any replacement: the matches
// searched first, left to right, each going on after the last one's end.
std::pair<std::string, int> SplicedMatches(const std::string& text, const std::string& find, const std::string& with,
                                           int flags) {
    // A second editor does the searching, so case and whole-word rules are Scintilla's own, while
    // its text stays as it was. It is loaded as bytes, so target positions can index the
    // std::string directly.
    Sci ref;
    ref.SetTextBytes(QByteArray::fromStdString(text));
    ref.DF(SB::SCI_SETSEARCHFLAGS, static_cast<uintptr_t>(flags));
    std::string out;
    int at = 0, count = 0;
    const int length = ref.TextLength();
    for (int from = 0; from <= length;) {
        ref.SetTargetStart(from);
        ref.SetTargetEnd(length);
        if (ref.DF(SB::SCI_SEARCHINTARGET, find.size(), reinterpret_cast<intptr_t>(find.data())) < 0) break;
        // The end is read from the target and not computed from find.size(), since a match that
        // ignores case can have another byte length than the find text.
        const int start = ref.TargetStart(), end = ref.TargetEnd();
        // Adds the unchanged stretch since the last match, then the replacement. For "aaa" with
        // "aa" to "x", the match 0..2 gives "x", nothing is found from 2 on, and the remaining "a"
        // makes "xa" with a count of 1.
        out += text.substr(size_t(at), size_t(start - at)) + with;
        at = end;
        ++count;
        // Moves on by at least one byte, so the loop ends even if a match were empty.
        from = std::max(end, start + 1);
    }
    return {out + text.substr(size_t(at)), count};
}

// Holds plain pointers, so the strings behind them must outlive the case; the generated test keeps
// them as locals of the round.
struct ReplaceCase {
    const char* text;
    const char* find;
    const char* with;
    bool matchCase, wholeWord;
    const char* expected;
    int count;
};

class ReplaceAllTest : public FindReplaceFormTest {
protected:
    // Replace-all of one case: its text, its count, and one undo bringing the text back whole.
    void Check(const ReplaceCase& c) {
        form->MatchCase()->setChecked(c.matchCase);
        form->WholeWord()->setChecked(c.wholeWord);
        Open(QString::fromUtf8(c.text), 0, QString::fromUtf8(c.find), QString::fromUtf8(c.with));
        // Without this, setting up the text could itself be undone, and the check that nothing is
        // left to undo after one step would mean nothing.
        sci->EmptyUndoBuffer();
        const std::uint64_t changes = sci->ChangeCount();
        int raised = 0;
        // The handler writes to a local variable, so it has to be disconnected before returning.
        // For that reason Check uses EXPECT and not ASSERT, which would return early and leave it
        // connected.
        const QMetaObject::Connection counting = QObject::connect(sci.get(), &Sci::TextChanged, [&] { ++raised; });
        form->ReplaceAll();
        EXPECT_EQ(sci->TextBytes().toStdString(), c.expected);
        EXPECT_EQ(status.toStdString(), "已替换 " + std::to_string(c.count) + " 处");
        // One signal for the whole operation, however many matches there are, and none when the
        // change count did not move.
        EXPECT_EQ(raised, sci->ChangeCount() == changes ? 0 : 1);
        raised = 0;
        sci->Undo();
        EXPECT_EQ(sci->TextBytes().toStdString(), c.text);
        EXPECT_EQ(raised, c.count > 0 ? 1 : 0);
        EXPECT_FALSE(sci->DF(SB::SCI_CANUNDO));
        QObject::disconnect(counting);
    }
};

TEST_F(ReplaceAllTest, SameTextCountAndOneUndoStep) {
    // Several replacements contain the find text again, as "ab" to "abab"; the inserted copies
    // must be neither searched nor counted.
    const ReplaceCase cases[] = {
        {"aaa", "a", "aa", false, false, "aaaaaa", 3},
        {"aaaa", "aa", "b", false, false, "bb", 2},        // overlapping: each goes on after the last
        {"aaa", "aa", "x", false, false, "xa", 1},
        {"ab ab", "ab", "abab", false, false, "abab abab", 2},
        {"x clk y clk", "clk", "", false, false, "x  y ", 2},  // empty replacement deletes
        {"clk", "clk", "", false, false, "", 1},
        {"ab x ab", "ab", "c", false, false, "c x c", 2},      // at both ends of the text
        {"时钟 clk 时钟", "时钟", "时钟信号", false, false, "时钟信号 clk 时钟信号", 2},
        {"中a中", "a", "文", false, false, "中文中", 1},
        {"Clk clk CLK", "clk", "q", false, false, "q q q", 3},
        {"Clk clk CLK", "clk", "q", true, false, "Clk q CLK", 1},
        {"clk clk_div clk", "clk", "c", false, true, "c clk_div c", 2},
        // The second match is whole in the text as found; the replacement before it does not undo that.
        {"a.a.", "a.", "ab", false, true, "abab", 2},
        {"line1\r\nline2\r\n", "line", "L", true, false, "L1\r\nL2\r\n", 2},
        {"nothing here", "zz", "y", false, false, "nothing here", 0},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find + " -> " + c.with);
        Check(c);
    }
}

// Over generated texts of few letters, where matches crowd, overlap and touch: the result and the
// count are those of splicing the matches the text had before.
TEST_F(ReplaceAllTest, GeneratedTextsGiveTheSplicedMatches) {
    // The find and replace boxes hold one line; the text has line breaks too. Half the texts are
    // plain ASCII, the others hold characters beyond it, some of them folding to ASCII letters.
    const std::vector<std::string> ascii = {"a", "b", "A", "k", "S", "s", "_", " ", ".", "\n"};
    const std::vector<std::string> wide = {"中", "\xE2\x84\xAA", "\xC5\xBF"};
    std::mt19937 rng(64);
    // Takes the remainder of the engine's raw output, which the standard fixes, so the cases are
    // the same with every standard library; a distribution would not promise that.
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto word = [&](int minLength, int maxLength, bool breaks, bool plain) {
        std::string s;
        // The line break must stay last in the ascii list: leaving it out is done by shortening
        // the range by one.
        const int kinds = int(ascii.size()) - (breaks ? 0 : 1);
        // The length runs from minLength to maxLength inclusive. A word that is not plain takes
        // about one character in six from the wide list.
        for (int k = minLength + pick(maxLength - minLength + 1); k > 0; --k)
            s += !plain && pick(6) == 0 ? wide[size_t(pick(int(wide.size())))] : ascii[size_t(pick(kinds))];
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        // The find text has at least one character, so an empty search does not occur, while an
        // empty text or replacement does.
        const std::string text = word(0, 40, true, pick(2)), find = word(1, 3, false, pick(3)),
                          with = word(0, 4, false, false);
        const bool matchCase = pick(2), wholeWord = pick(2);
        const auto [expected, count] =
            SplicedMatches(text, find, with, (matchCase ? SB::SCFIND_MATCHCASE : 0) | (wholeWord ? SB::SCFIND_WHOLEWORD : 0));
        SCOPED_TRACE("round " + std::to_string(round));
        const ReplaceCase c{text.c_str(), find.c_str(), with.c_str(), matchCase, wholeWord, expected.c_str(), count};
        Check(c);
        // Stops at the first failing round, whose number is in the trace, rather than repeating
        // similar failures.
        if (HasFailure()) break;
    }
}

}  // namespace
