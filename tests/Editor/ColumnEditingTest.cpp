/*
 * Tests column editing at two levels. The ColumnSequence functions are called on plain string
 * lists, with no editor, to check parsing, building and formatting. The fixture tests put a
 * rectangular selection into a shown editor, let the applier rewrite it, and compare the whole
 * text, the message and the selection left behind.
 */
#include "Editor/ColumnSequence.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/Sci.h"
#include "common/ShownEditor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The parentheses of this call let a braced list pass through the gtest macros, which would
// otherwise split it at its commas.
std::vector<std::int64_t> Values(std::initializer_list<std::int64_t> v) { return v; }

class ColumnFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sci = TestEditors::Shown(600, 400);
        applier = std::make_unique<ColumnSequenceApplier>(sci.get());
    }
    // Lines and columns count from 0, and the caret column is exclusive: (0, 2, 2, 6) over "a[ 07
    // ]" takes the four characters " 07 ".
    void SetRect(int anchorLine, int anchorCol, int caretLine, int caretCol) {
        sci->DF(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(sci->PositionFromColumn(anchorLine, anchorCol)));
        sci->DF(Sci::SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(sci->PositionFromColumn(caretLine, caretCol)));
    }
    std::unique_ptr<Sci> sci;
    // Holds a plain pointer to the editor, so it is declared after it and destroyed before it.
    std::unique_ptr<ColumnSequenceApplier> applier;
};

}  // namespace

TEST(ColumnSequenceLogic, ParsesAndBuildsSequences) {
    struct {
        QStringList segments;
        // 0 counts up from the first value, 1 counts down from it, and 2 reverses the segments as
        // text. The later values only have to be numbers: " 07 ", " 8 ", " 10 " gives 07, 08, 09.
        int mode;
        QStringList expected;
    } rows[] = {
        {{" 07 ", " 8 ", " 10 "}, 0, {"07", "08", "09"}},
        {{"3", "1", "1"}, 1, {"3", "2", "1"}},
        {{"1", "1", "1"}, 1, {"1", "0", "-1"}},
        {{"01", "x", "5"}, 2, {"5", "x", "01"}},
        // Computed in 64 bits: past the 32-bit range without wrapping.
        {{"2147483647", "8", "9"}, 0, {"2147483647", "2147483648", "2147483649"}},
        {{"0", "0", "0"}, 1, {"0", "-1", "-2"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.segments.join('|').toStdString());
        // The flip row holds "x" and is never parsed, so it passes zeros, one for each segment.
        std::vector<std::int64_t> values(r.segments.size());
        int width = 0;
        if (r.mode != ColumnSequence::Flip) ASSERT_TRUE(ColumnSequence::TryParseValues(r.segments, values, width));
        EXPECT_EQ(ColumnSequence::BuildSequence(r.segments, values, r.mode, width), r.expected);
    }
}

TEST(ColumnSequenceLogic, RefusesWhatIsNoNumberColumn) {
    // In order: a single line, an empty and a blank segment, a letter, a minus sign, and one more
    // than the largest 32-bit value. The limit holds for input only; a built sequence may run past
    // it.
    const QStringList refused[] = {{"1"}, {"1", ""}, {"1", " "}, {"1", "2a"}, {"1", "-2"}, {"1", "2147483648"}};
    for (const QStringList& segs : refused) {
        std::vector<std::int64_t> values;
        int width = 0;
        EXPECT_FALSE(ColumnSequence::TryParseValues(segs, values, width)) << segs.join('|').toStdString();
    }
    std::vector<std::int64_t> values;
    int width = 0;
    // Other decimal digits count as digits (Arabic-Indic 3 and 4).
    ASSERT_TRUE(ColumnSequence::TryParseValues({QString(QChar(0x663)), "0004"}, values, width));
    EXPECT_EQ(values, Values({3, 4}));
    // The width is the longest digit run with its leading zeros, here the four of "0004".
    EXPECT_EQ(width, 4);
}

TEST(ColumnSequenceLogic, ArgumentErrors) {
    try {
        ColumnSequence::BuildSequence({"1"}, Values({1}), 0, 1);
        // FAIL() returns from the test, so a missing exception also skips the checks below.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "至少 2 行");
    }
    try {
        ColumnSequence::BuildSequence({"1", "2"}, Values({1, 2}), 3, 1);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("mode"), std::string::npos);
    }
    try {
        ColumnSequenceApplier applier(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("sci"), std::string::npos);
    }
    // The width counts digits without the sign, and a longer value is not cut.
    EXPECT_EQ(ColumnSequence::FormatValue(-7, 3), "-007");
    EXPECT_EQ(ColumnSequence::FormatValue(1234, 2), "1234");
}

TEST_F(ColumnFixture, SequenceReplacesTheRectangleInOneUndo) {
    const QString text = "a[ 07 ]\nb[ 8  ]\nc[ 10 ]\n";
    sci->SetText(text);
    // Takes the loading of the text out of the history, so that the undo step tested below is the
    // replacement alone.
    sci->EmptyUndoBuffer();
    SetRect(0, 2, 2, 6);
    ASSERT_TRUE(applier->IsColumnSelection());
    EXPECT_TRUE(applier->IsAllDigits());
    QString message;
    // The values are 7, 8 and 10 with width 2, so the lines get 07, 08 and 09. The blanks inside
    // the rectangle go with the old segments.
    ASSERT_TRUE(applier->TryApplySequence(0, message));
    EXPECT_EQ(sci->Text(), "a[07]\nb[08]\nc[09]\n");
    // The rectangle is set again over the changed lines.
    EXPECT_EQ(sci->LineFromPosition(int(sci->DF(Sci::SCI_GETRECTANGULARSELECTIONANCHOR))), 0);
    EXPECT_EQ(sci->LineFromPosition(int(sci->DF(Sci::SCI_GETRECTANGULARSELECTIONCARET))), 2);
    // A single call has to bring back all three lines, which fails if each line is an undo step of
    // its own.
    sci->Undo();
    EXPECT_EQ(sci->Text(), text);
}

TEST_F(ColumnFixture, FlipCaseAndRefusals) {
    sci->SetText("x a \nx bb\nx c \nx\n");
    // Takes "a ", "bb" and "c ". The flip moves them with their trailing blanks, and the fourth
    // line stays outside.
    SetRect(0, 2, 2, 4);
    QString message;
    ASSERT_TRUE(applier->TryApplySequence(2, message));
    EXPECT_EQ(sci->Text(), "x c \nx bb\nx a \nx\n");
    // No new SetRect here: this works only because the flip set the rectangle again.
    ASSERT_TRUE(applier->TryApplyCase(true, message));
    EXPECT_EQ(sci->Text(), "x C \nx BB\nx A \nx\n");

    // A line shorter than the left column gives a blank segment: flip only.
    sci->SetText("x1\nx\nx3\n");
    SetRect(0, 1, 2, 2);
    EXPECT_FALSE(applier->IsAllDigits());
    EXPECT_FALSE(applier->TryApplySequence(0, message));
    EXPECT_EQ(message, "该列含非数字内容，无法生成序列");
    // A refusal leaves the text as it was.
    EXPECT_EQ(sci->Text(), "x1\nx\nx3\n");
    EXPECT_TRUE(applier->TryApplySequence(2, message));
    EXPECT_EQ(sci->Text(), "x3\nx\nx1\n");

    // One line is no column selection.
    sci->SetText("12 34\n");
    SetRect(0, 0, 0, 5);
    EXPECT_FALSE(applier->IsColumnSelection());
    EXPECT_FALSE(applier->TryApplyCase(false, message));
    EXPECT_EQ(message, "当前不是列选状态");
    EXPECT_FALSE(applier->TryApplySequence(1, message));
    EXPECT_EQ(message, "当前不是列选状态");
}
