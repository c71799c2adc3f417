// `pragma protect envelopes: the lines they take, and the conditional analysis (behind the
// shading) reading them as nothing, as if they were blank lines.
#include "common/ProtectedShapes.h"
#include "Text/CondCompAnalyzer.h"
#include "Text/ProtectedText.h"

#include <gtest/gtest.h>

namespace {

// Checks which lines an envelope takes, how they are blanked, and that blanking by hand changes
// nothing for the conditional analysis. The last two tests run over the shared table of
// protected_shapes, where a shape's text is the input and its blanked form the expected result or
// the reference to compare with. Q turns their UTF-8 strings into the QString that the code under
// test takes.
QString Q(const std::string& s) { return QString::fromStdString(s); }

TEST(ProtectedText, TakesTheLinesFromTheOpeningPragmaToItsEnd) {
    struct Row {
        const char* name;
        QStringList lines;
        const char* taken;
    } rows[] = {
        {"begin_protected to end_protected",
         {"a", "`pragma protect begin_protected", "x/*", "`pragma protect end_protected", "b"}, "FTTTF"},
        {"a data_block alone opens one", {"  `pragma  protect\tdata_block", "x", "`pragma protect end_protected"}, "TTT"},
        {"left open to the end", {"a", "`pragma protect begin_protected", "x", ""}, "FTTT"},
        {"a second opening inside changes nothing",
         {"`pragma protect begin_protected", "`pragma protect data_block", "`pragma protect end_protected", "b"}, "TTTF"},
        {"CR before the line end", {"`pragma protect begin_protected\r", "x\r", "`pragma protect end_protected\r", "b\r"},
         "TTTF"},
        {"other pragmas and words are no envelope",
         {"`pragma protect begin", "`pragma protect begin_protected_x", "// `pragma protect begin_protected",
          "x `pragma protect begin_protected", "`pragma protected begin_protected", "`PRAGMA protect begin_protected"},
         "FFFFFF"},
    };
    for (const Row& r : rows) {
        // A fresh state for each row: Add remembers an open envelope from one line to the next,
        // and the row left open to its end would otherwise take the lines of the row after it.
        ProtectedText::Lines lines;
        std::string taken;
        for (const QString& l : r.lines) taken += lines.Add(l) ? 'T' : 'F';
        EXPECT_EQ(taken, r.taken) << r.name;
    }
}

TEST(ProtectedText, BlankKeepsPositionsAndLineEnds) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes())
        EXPECT_EQ(ProtectedText::Blank(Q(s.text)), Q(s.blanked)) << s.name;
    EXPECT_EQ(ProtectedText::Blank(QStringLiteral("`pragma protect data_block\rx\r")), QStringLiteral("                          \r \r"));
}

// The analysis reads an envelope as blank lines: its comment opener, conditional and directives
// change nothing, and only its lines are flagged protected.
TEST(ProtectedText, ConditionalAnalysisReadsEnvelopesAsNothing) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        // Two contexts, so that nothing the first analysis defines can reach the second.
        CondCompContext a, b;
        const CondCompResult got = CondCompAnalyzer::AnalyzeText(Q(s.text), a);
        const CondCompResult blank = CondCompAnalyzer::AnalyzeText(Q(s.blanked), b);
        EXPECT_EQ(got.InactiveLines, blank.InactiveLines) << s.name;
        EXPECT_EQ(got.CommentLines, blank.CommentLines) << s.name;
        EXPECT_EQ(got.InCommentAtStart, blank.InCommentAtStart) << s.name;
        EXPECT_EQ(got.DirectiveLines, blank.DirectiveLines) << s.name;
        // A conditional opened inside an envelope must not be left waiting for its end.
        EXPECT_TRUE(got.Unclosed.isEmpty()) << s.name;
        // Each line of an envelope is flagged, no line of code is.
        const QStringList text = Q(s.text).split(u'\n'), blanked = Q(s.blanked).split(u'\n');
        // Fatal on a mismatch, since the loop below indexes ProtectedLines by the lines of the
        // text.
        ASSERT_EQ(got.ProtectedLines.size(), size_t(text.size())) << s.name;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A line that differs from its blanked form lies in an envelope. An empty line looks
            // the same in both, so it cannot tell and is skipped.
            if (text[i] != blanked[i] || !text[i].isEmpty()) {
                EXPECT_EQ(got.ProtectedLines[size_t(i)], text[i] != blanked[i]) << s.name << " line " << i;
            }
        }
    }
}

}  // namespace
