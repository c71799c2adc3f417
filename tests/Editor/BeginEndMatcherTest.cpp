/*
 * Tests the pairing of Verilog block words such as begin and end, and the marks drawn for it in a
 * real editor. A test sets the text, asks HighlightPair about the byte range of one word, then
 * checks the result and the indicators; JumpToPair relies on the pair found last. The matcher
 * keeps static state between calls, so the cache has to be invalidated before a repeated range is
 * asked afresh. The final test compares the matcher with a simple reading of the whole text, built
 * by AllTokens over the generated NestedBlocks.
 */
#include "Editor/BeginEndMatcher.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "common/ShownEditor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using SB = QsciScintillaBase;

// Gives each test a fresh shown editor and an empty matcher cache. The cache outlives a test
// because it is static, so it is cleared on both ends, and before the editor is destroyed.
class BeginEndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sci = TestEditors::Shown();
        BeginEndMatcher::InvalidateCache();
    }
    void TearDown() override {
        BeginEndMatcher::InvalidateCache();
        sci.reset();
    }

    // The byte range of the n-th (0-based) whole-word occurrence of word.
    std::pair<int, int> Find(const QString& word, int n) {
        const QByteArray bytes = sci->TextBytes();
        const QByteArray w = word.toUtf8();
        int from = 0;
        for (;;) {
            const int at = static_cast<int>(bytes.indexOf(w, from));
            if (at < 0) return {-1, -1};
            const auto isWord = [&](int i) {
                if (i < 0 || i >= bytes.size()) return false;
                const char c = bytes[i];
                // isalnum is undefined for negative values, and the bytes of UTF-8 text can be
                // negative as plain char.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            };
            // n goes down only when both neighbours have passed, so partial hits do not use up an
            // occurrence.
            if (!isWord(at - 1) && !isWord(at + static_cast<int>(w.size())) && n-- == 0) return {at, at + static_cast<int>(w.size())};
            from = at + 1;
        }
    }
    bool Marked(int indicator, int pos) {
        return sci->DF(SB::SCI_INDICATORVALUEAT, static_cast<uintptr_t>(indicator), pos) != 0;
    }

    std::unique_ptr<Sci> sci;
};

// One question to the matcher and its expected answer. For an unmatched row the partner fields are
// not compared, but line still is.
struct Row {
    const char* name;
    const char* text;
    const char* word;
    int occurrence;  // which occurrence of word is asked
    bool matched;
    int line;
    int partnerLine;
    const char* partnerWord;
};

const Row kRows[] = {
    {"begin in a line comment is not counted", "begin\n// begin\nend\n", "begin", 0, true, 0, 2, "end"},
    {"begin in a block comment is not counted", "begin\n/* begin */ x\nend\n", "begin", 0, true, 0, 2, "end"},
    {"begin in a string is not counted", "begin\n$display(\"begin\");\nend\n", "begin", 0, true, 0, 2, "end"},
    {"a comment over several lines hides its begin", "begin\n/* a\nbegin\n*/ end\n", "begin", 0, true, 0, 3, "end"},
    {"fork finds join_any as one word", "fork\n  a;\njoin_any\n", "fork", 0, true, 0, 2, "join_any"},
    {"inner end pairs with its own begin", "begin\n  begin\n  end\nend\n", "end", 0, true, 2, 1, "begin"},
    {"outer begin skips the nested pair", "begin\n  begin\n  end\nend\n", "begin", 0, true, 0, 3, "end"},
    {"an end without an opening is unmatched", "x;\nend\n", "end", 0, false, 1, 0, ""},
    {"upper case is no block word", "BEGIN\nEND\n", "BEGIN", 0, false, 0, 0, ""},
    {"case pairs with endcase", "casez (s)\n 1: x;\nendcase\n", "endcase", 0, true, 2, 0, "casez"},
    {"CJK text before a keyword", "/* 中文 */ begin\n  // 注释\nend\n", "begin", 0, true, 0, 2, "end"},
};

}  // namespace

TEST_F(BeginEndFixture, FindsThePartnerAndMarksThePair) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // Several rows ask about bytes 0 to 5. Without this the matcher would answer from the
        // previous row's text.
        BeginEndMatcher::InvalidateCache();
        sci->SetText(QString::fromUtf8(r.text));
        const auto [start, end] = Find(QString::fromUtf8(r.word), r.occurrence);
        // Guards against a table row naming a word its text does not have; -1 would go on as a
        // position.
        ASSERT_GE(start, 0);
        const auto result = BeginEndMatcher::HighlightPair(sci.get(), start, end, QString::fromUtf8(r.word));
        EXPECT_EQ(result.Matched, r.matched);
        EXPECT_EQ(result.Line, r.line);
        if (r.matched) {
            EXPECT_EQ(result.PartnerLine, r.partnerLine);
            EXPECT_EQ(result.PartnerWord.toStdString(), std::string(r.partnerWord));
            // Line start plus the byte offset in the line. This takes the first occurrence there,
            // so a row's partner word must not appear earlier on its line.
            const int partnerStart = sci->PositionFromLine(r.partnerLine) +
                                     static_cast<int>(sci->Lines()[r.partnerLine].Text().toUtf8().indexOf(result.PartnerWord.toUtf8()));
            EXPECT_TRUE(Marked(SciRes::IndicPairMatched, start));
            EXPECT_TRUE(Marked(SciRes::IndicPairMatched, partnerStart));
            EXPECT_FALSE(Marked(SciRes::IndicPairUnmatched, start));
        } else {
            // A block word without a partner gets the unmatched mark, whereas a word that is none,
            // like BEGIN in capitals, gets no mark at all.
            const bool blockWord = BeginEndMatcher::IsBlockWord(QString::fromUtf8(r.word));
            EXPECT_EQ(Marked(SciRes::IndicPairUnmatched, start), blockWord);
            EXPECT_FALSE(Marked(SciRes::IndicPairMatched, start));
        }
    }
}

TEST_F(BeginEndFixture, CjkBeforeTheKeywordGivesByteOffsets) {
    sci->SetText(QStringLiteral("中文 begin\nend\n"));
    // The first group has to be the one with begin and end.
    const auto tokens = BeginEndMatcher::CollectTokens(sci.get(), BeginEndMatcher::Groups()[0]);
    ASSERT_EQ(tokens.size(), 2u);
    // Two three-byte characters and a space come before it.
    EXPECT_EQ(tokens[0].Start, 7);
    EXPECT_EQ(tokens[0].End, 12);
    EXPECT_EQ(sci->GetTextRange(tokens[0].Start, 5), QStringLiteral("begin"));
}

// A repeated range is answered from memory: Matched and Line are filled, but the partner's word is
// empty and nothing is drawn. A caller that clears the marks must therefore invalidate the cache
// to get them back.
TEST_F(BeginEndFixture, SecondAskForTheSameRangeIsRememberedWithoutRedrawing) {
    sci->SetText(QStringLiteral("begin\nend\n"));
    ASSERT_TRUE(BeginEndMatcher::HighlightPair(sci.get(), 0, 5, QStringLiteral("begin")).Matched);
    // Clears the marks but not the memory, so a mark seen later could only come from the second
    // call.
    BeginEndMatcher::ClearPairHighlights(sci.get());
    const auto again = BeginEndMatcher::HighlightPair(sci.get(), 0, 5, QStringLiteral("begin"));
    EXPECT_TRUE(again.Matched);
    EXPECT_EQ(again.Line, 0);
    EXPECT_TRUE(again.PartnerWord.isEmpty());
    EXPECT_FALSE(Marked(SciRes::IndicPairMatched, 0));
}

TEST_F(BeginEndFixture, JumpPutsThePartnerOnTheFifthVisibleLine) {
    QString text = QStringLiteral("begin\n");
    for (int i = 0; i < 40; ++i) text += QStringLiteral("  x;\n");
    text += QStringLiteral("end\n");
    // Room below, so the view can scroll that far.
    for (int i = 0; i < 60; ++i) text += QStringLiteral("\n");
    sci->SetText(text);
    ASSERT_TRUE(BeginEndMatcher::HighlightPair(sci.get(), 0, 5, QStringLiteral("begin")).Matched);
    EXPECT_TRUE(BeginEndMatcher::JumpToPair(sci.get()));
    EXPECT_EQ(sci->CurrentPosition(), sci->PositionFromLine(41));
    EXPECT_EQ(sci->FirstVisibleLine(), 37);

    // An unmatched keyword leaves nothing to jump to.
    sci->SetText(QStringLiteral("end\n"));
    BeginEndMatcher::InvalidateCache();
    EXPECT_FALSE(BeginEndMatcher::HighlightPair(sci.get(), 0, 3, QStringLiteral("end")).Matched);
    // Puts the caret away from the keyword's start, so a jump that should not happen would show.
    sci->DF(SB::SCI_GOTOPOS, 2);
    EXPECT_FALSE(BeginEndMatcher::JumpToPair(sci.get()));
    EXPECT_EQ(sci->CurrentPosition(), 2);
}

// The lookup works both ways, from an opening word to its closers and back, and joins alternatives
// with a slash.
TEST(BeginEndMatcher, PairCloseNames) {
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("fork")), QStringLiteral("join/join_any/join_none"));
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("endcase")), QStringLiteral("case/casez/casex"));
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("foo")), QStringLiteral("?"));
}

// Ranges are pairs of start and length. In the first line the string takes 2 to 4 and the comment
// starts at 8, leaving {0, 2} and {5, 3}. The flag is both input and output, so lines must be
// passed in order; here the comment opened in the second call lasts until the fourth, where code
// resumes at index 4.
TEST(BeginEndMatcher, ValidRangesCarryAnOpenBlockComment) {
    bool inComment = false;
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ(BeginEndMatcher::GetValidRanges(QStringLiteral("a \"b\" c // d"), inComment), (R{{0, 2}, {5, 3}}));
    EXPECT_EQ(BeginEndMatcher::GetValidRanges(QStringLiteral("x /* y"), inComment), (R{{0, 2}}));
    EXPECT_TRUE(inComment);
    EXPECT_EQ(BeginEndMatcher::GetValidRanges(QStringLiteral("still"), inComment), R{});
    EXPECT_TRUE(inComment);
    EXPECT_EQ(BeginEndMatcher::GetValidRanges(QStringLiteral("z */ w"), inComment), (R{{4, 2}}));
    EXPECT_FALSE(inComment);
}

namespace {

// Every line read in order, each match of the group's words in the code ranges a token: the
// whole-text reading the matcher must agree with.
std::vector<BeginEndMatcher::Token> AllTokens(const QByteArray& bytes, const BeginEndMatcher::PairGroup& group) {
    QStringList words = group.Opens + group.Closes;
    // Longer words come first in the alternation, so join_any is tried before join.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QRegularExpression pattern(QStringLiteral("\\b(") + words.join(QLatin1Char('|')) + QStringLiteral(")\\b"));
    std::vector<BeginEndMatcher::Token> out;
    // Lives outside the loop, since a block comment can span lines.
    bool inComment = false;
    qsizetype lineStart = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The ranges come from the matcher's own GetValidRanges, so an error in it would show on
        // both sides of the comparison; ValidRangesCarryAnOpenBlockComment checks that function by
        // itself.
        for (const auto& [from, length] : BeginEndMatcher::GetValidRanges(line, inComment)) {
            auto it = pattern.globalMatch(line.mid(from, length));
            while (it.hasNext()) {
                const auto m = it.next();
                BeginEndMatcher::Token tok;
                tok.Word = m.captured(1);
                // The match index is relative to the range and counts UTF-16 units. Adding from
                // makes it relative to the line, and encoding the text before it gives bytes: one
                // 中 ahead of the word moves it by 3, not 1.
                tok.Start = int(lineStart + line.left(from + m.capturedStart(1)).toUtf8().size());
                tok.End = tok.Start + int(tok.Word.toUtf8().size());
                tok.IsOpen = group.Opens.contains(tok.Word);
                out.push_back(tok);
            }
        }
        // The added 1 is the line feed that split removed.
        lineStart += raw.size() + 1;
    }
    return out;
}

// Nested blocks of every group, with block words inside comments and strings, some left open or
// closed twice, and filler so the text spans many of the matcher's checkpoints.
QString NestedBlocks(std::mt19937& rng, int lines) {
    const auto& groups = BeginEndMatcher::Groups();
    // n must be above 0, because it is the divisor.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto word = [&](bool open) {
        const auto& g = groups[size_t(pick(int(groups.size())))];
        const QStringList& list = open ? g.Opens : g.Closes;
        return list[pick(int(list.size()))];
    };
    // A stack of the groups opened on purpose, so that a planned closer fits the innermost one.
    // Words from the other cases do not touch it, which is how stray and missing closers arise.
    std::vector<const BeginEndMatcher::PairGroup*> open;
    QString text;
    for (int i = 0; i < lines; ++i) {
        switch (pick(14)) {
        // Three of the 14 cases open a block and two close one, so blocks tend to pile up and
        // nest.
        case 0: case 1: case 2: {
            const auto& g = groups[size_t(pick(int(groups.size())))];
            open.push_back(&g);
            text += QStringLiteral("  ") + g.Opens[pick(int(g.Opens.size()))] + QStringLiteral(" x;\n");
            break;
        }
        case 3: case 4:
            if (!open.empty()) {
                const auto* g = open.back();
                open.pop_back();
                text += g->Closes[pick(int(g->Closes.size()))] + QStringLiteral("\n");
            }
            break;
        case 5: text += QStringLiteral("// ") + word(true) + QStringLiteral(" /* ") + word(false) + QStringLiteral("\n"); break;
        // Hides two words in a comment over three lines; the word after its end is real again.
        case 6: text += QStringLiteral("a = 1; /* ") + word(pick(2)) + QStringLiteral("\n ") + word(true) + QStringLiteral("\n*/ ") + word(false) + QStringLiteral("\n"); break;
        // The comment opener sits inside a string and must not start a comment, so the closing
        // word behind it counts.
        case 7: text += QStringLiteral("$display(\"/* ") + word(true) + QStringLiteral("\"); ") + word(false) + QStringLiteral("\n"); break;
        // The reverse: a comment end within a string, then a real comment that hides one opening
        // word, and a second opening word that counts.
        case 8: text += QStringLiteral("s = \"") + word(false) + QStringLiteral(" */\" ; /* ") + word(true) + QStringLiteral(" */ ") + word(true) + QStringLiteral("\n"); break;
        // Words extended by _x or 0 are no block words. The one right after 中 is, because \b goes
        // by ASCII word characters unless Unicode properties are switched on.
        case 9: text += word(pick(2)) + QStringLiteral("_x ") + word(true) + QStringLiteral("0 中") + word(false) + QStringLiteral(" end\n"); break;
        default:
            // Writes 1 to 40 filler lines at once, so lines counts passes of the loop and the text
            // grows much longer than that.
            for (int k = pick(40); k >= 0; --k) text += QStringLiteral("  assign w") + QString::number(i) + QStringLiteral(" = r;\n");
        }
    }
    return text;
}

}  // namespace

// Every keyword of generated texts, asked in a text spanning many checkpoints, before and after
// edits that open and close comments: the partner is the one a reading of the whole text gives.
TEST_F(BeginEndFixture, PartnersEqualAWholeTextReadingOfGeneratedBlocks) {
    // The fixed seed makes a failure repeatable; the trace below names the round, edit and token.
    std::mt19937 rng(7);
    const QStringList edits = {QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("begin\n"), QStringLiteral("\"end"),
                               QStringLiteral("// "), QStringLiteral("\n"), QStringLiteral("endmodule\n")};
    for (int round = 0; round < 3; ++round) {
        sci->SetText(NestedBlocks(rng, 3000));
        for (int edit = 0; edit < 6; ++edit) {
            // The first pass asks about the text as generated. Edits add up after that, so later
            // passes run on text already changed several times.
            if (edit > 0) {
                const int at = int(rng() % unsigned(sci->TextLength()));
                // About one edit in three deletes up to three bytes, limited to what is left
                // before the end of the text.
                if (rng() % 3 == 0)
                    sci->DF(SB::SCI_DELETERANGE, uintptr_t(at), std::min(3, sci->TextLength() - at));
                else
                    sci->InsertText(at, edits[int(rng() % unsigned(edits.size()))]);
            }
            // Taken after the edit, so the reference reads the same bytes as the matcher.
            const QByteArray bytes = sci->TextBytes();
            int asked = 0;
            for (const auto& group : BeginEndMatcher::Groups()) {
                const auto tokens = AllTokens(bytes, group);
                // Moves on by 1 to 7 tokens, a random sample that keeps the number of questions
                // manageable.
                for (int i = 0; i < int(tokens.size()); i += 1 + int(rng() % 7)) {
                    const auto& tok = tokens[size_t(i)];
                    SCOPED_TRACE(testing::Message() << "round " << round << " edit " << edit << " token at " << tok.Start);
                    // Makes the matcher work the answer out again instead of returning a
                    // remembered one without its marks.
                    BeginEndMatcher::InvalidateCache();
                    const auto r = BeginEndMatcher::HighlightPair(sci.get(), tok.Start, tok.End, tok.Word);
                    // The expected partner is found by StackMatch over the full token list; with
                    // fewer than two tokens there can be none.
                    const int partner = tokens.size() >= 2 ? BeginEndMatcher::StackMatch(tokens, i, tok.IsOpen) : -1;
                    ASSERT_EQ(r.Matched, partner >= 0);
                    ASSERT_EQ(r.IsOpen, tok.IsOpen);
                    if (partner >= 0) {
                        EXPECT_EQ(r.PartnerWord, tokens[size_t(partner)].Word);
                        EXPECT_EQ(r.PartnerLine, sci->LineFromPosition(tokens[size_t(partner)].Start));
                        EXPECT_TRUE(Marked(SciRes::IndicPairMatched, tokens[size_t(partner)].Start));
                    }
                    ++asked;
                }
                // The whole-text collection agrees too.
                const auto collected = BeginEndMatcher::CollectTokens(sci.get(), group);
                // Must hold before the loop, which indexes both lists by the same k.
                ASSERT_EQ(collected.size(), tokens.size());
                for (size_t k = 0; k < tokens.size(); ++k) ASSERT_EQ(collected[k].Start, tokens[k].Start);
            }
            // Keeps the test from passing on nothing, should the generated text hold hardly any
            // block words.
            ASSERT_GT(asked, 100);
        }
    }
}
