#include "Editor/BeginEndMatcher.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "common/ShownEditor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SB = QsciScintillaBase;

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
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            };
            if (!isWord(at - 1) && !isWord(at + static_cast<int>(w.size())) && n-- == 0) return {at, at + static_cast<int>(w.size())};
            from = at + 1;
        }
    }
    bool Marked(int indicator, int pos) {
        return sci->DF(SB::SCI_INDICATORVALUEAT, static_cast<uintptr_t>(indicator), pos) != 0;
    }

    std::unique_ptr<Sci> sci;
};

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
        BeginEndMatcher::InvalidateCache();
        sci->SetText(QString::fromUtf8(r.text));
        const auto [start, end] = Find(QString::fromUtf8(r.word), r.occurrence);
        ASSERT_GE(start, 0);
        const auto result = BeginEndMatcher::HighlightPair(sci.get(), start, end, QString::fromUtf8(r.word));
        EXPECT_EQ(result.Matched, r.matched);
        EXPECT_EQ(result.Line, r.line);
        if (r.matched) {
            EXPECT_EQ(result.PartnerLine, r.partnerLine);
            EXPECT_EQ(result.PartnerWord.toStdString(), std::string(r.partnerWord));
            const int partnerStart = sci->PositionFromLine(r.partnerLine) +
                                     static_cast<int>(sci->Lines()[r.partnerLine].Text().toUtf8().indexOf(result.PartnerWord.toUtf8()));
            EXPECT_TRUE(Marked(SciRes::IndicPairMatched, start));
            EXPECT_TRUE(Marked(SciRes::IndicPairMatched, partnerStart));
            EXPECT_FALSE(Marked(SciRes::IndicPairUnmatched, start));
        } else {
            const bool blockWord = BeginEndMatcher::IsBlockWord(QString::fromUtf8(r.word));
            EXPECT_EQ(Marked(SciRes::IndicPairUnmatched, start), blockWord);
            EXPECT_FALSE(Marked(SciRes::IndicPairMatched, start));
        }
    }
}

TEST_F(BeginEndFixture, CjkBeforeTheKeywordGivesByteOffsets) {
    sci->SetText(QStringLiteral("中文 begin\nend\n"));
    const auto tokens = BeginEndMatcher::CollectTokens(sci.get(), BeginEndMatcher::Groups()[0]);
    ASSERT_EQ(tokens.size(), 2u);
    // Two three-byte characters and a space come before it.
    EXPECT_EQ(tokens[0].Start, 7);
    EXPECT_EQ(tokens[0].End, 12);
    EXPECT_EQ(sci->GetTextRange(tokens[0].Start, 5), QStringLiteral("begin"));
}

TEST_F(BeginEndFixture, SecondAskForTheSameRangeIsRememberedWithoutRedrawing) {
    sci->SetText(QStringLiteral("begin\nend\n"));
    ASSERT_TRUE(BeginEndMatcher::HighlightPair(sci.get(), 0, 5, QStringLiteral("begin")).Matched);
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
    sci->DF(SB::SCI_GOTOPOS, 2);
    EXPECT_FALSE(BeginEndMatcher::JumpToPair(sci.get()));
    EXPECT_EQ(sci->CurrentPosition(), 2);
}

TEST(BeginEndMatcher, PairCloseNames) {
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("fork")), QStringLiteral("join/join_any/join_none"));
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("endcase")), QStringLiteral("case/casez/casex"));
    EXPECT_EQ(BeginEndMatcher::GetPairCloseName(QStringLiteral("foo")), QStringLiteral("?"));
}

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
