/*
 * Drives the left editor of a two-pane window with real key presses and Scintilla messages to
 * check extra carets, rectangular selections, number sequences and case changes. The fixture fills
 * that editor with twenty numbered rows, and the tests pick carets and rectangles by row and
 * column within them. Results are read back from the caret lines, the main label and the text
 * itself. Later steps in a test often build on text or a selection left by earlier ones, so their
 * order matters.
 */
#include "PanesFixture.h"

#include "Editor/ColumnSequenceApplier.h"
#include "Editor/EditorActionMap.h"

#include <set>

namespace {

using namespace panes_test;

class ColumnWindow : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        QString text;
        for (int i = 0; i < 20; ++i) text += QStringLiteral("line %1\n").arg(i, 2, 10, QLatin1Char('0'));
        LeftEd()->SetText(text);
        LeftEd()->setFocus();
    }
    // Being a set, it shows which lines hold a caret but hides two carets on one line.
    std::set<int> CaretLines() {
        std::set<int> lines;
        const int n = int(LeftEd()->DF(SB::SCI_GETSELECTIONS));
        for (int i = 0; i < n; ++i)
            lines.insert(LeftEd()->LineFromPosition(int(LeftEd()->DF(SB::SCI_GETSELECTIONNCARET, uintptr_t(i)))));
        return lines;
    }
    // Rows and columns count from zero and the larger column is exclusive, so 5 to 7 covers both
    // digits.
    void SetRect(int anchorLine, int anchorCol, int caretLine, int caretCol) {
        Sci* ed = LeftEd();
        ed->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(ed->PositionFromColumn(anchorLine, anchorCol)));
        ed->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(ed->PositionFromColumn(caretLine, caretCol)));
    }
};

}  // namespace

TEST_F(ColumnWindow, CtrlAltUpAndDownAddCaretsAtTheSameColumn) {
    LeftEd()->SetCurrentPosition(LeftEd()->PositionFromColumn(10, 3));
    LeftEd()->SetSelection(LeftEd()->CurrentPosition(), LeftEd()->CurrentPosition());
    for (int i = 0; i < 3; ++i) QTest::keyClick(LeftEd(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(CaretLines(), (std::set<int>{7, 8, 9, 10}));
    const int main = int(LeftEd()->DF(SB::SCI_GETMAINSELECTION));
    const int caret = int(LeftEd()->DF(SB::SCI_GETSELECTIONNCARET, uintptr_t(main)));
    EXPECT_EQ(LeftEd()->LineFromPosition(caret), 7);
    EXPECT_EQ(LeftEd()->GetColumn(caret), 3);

    // Line 0: nothing above it.
    LeftEd()->SetSelection(0, 0);
    QTest::keyClick(LeftEd(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(CaretLines(), (std::set<int>{0}));
    QTest::keyClick(LeftEd(), Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(CaretLines(), (std::set<int>{0, 1}));
    // Multi-caret options are on.
    EXPECT_EQ(LeftEd()->DF(SB::SCI_GETMULTIPLESELECTION), 1);
    EXPECT_EQ(LeftEd()->DF(SB::SCI_GETADDITIONALSELECTIONTYPING), 1);
    EXPECT_EQ(LeftEd()->DF(SB::SCI_GETMULTIPASTE), 1);
}

TEST_F(ColumnWindow, OnlyTheFocusedEditorAddsCarets) {
    RightEd()->SetText("a\nb\nc\n");
    RightEd()->SetSelection(RightEd()->PositionFromLine(2), RightEd()->PositionFromLine(2));
    LeftEd()->SetSelection(LeftEd()->PositionFromLine(5), LeftEd()->PositionFromLine(5));
    LeftEd()->setFocus();
    QTest::keyClick(LeftEd(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(RightEd()->DF(SB::SCI_GETSELECTIONS), 1);
    EXPECT_EQ(CaretLines(), (std::set<int>{4, 5}));
}

TEST_F(ColumnWindow, SequenceCommandReportsAndMenuEnablersFollowTheSelection) {
    EditorActionMap* map = w->ActionMap(LeftEd());
    ASSERT_NE(map, nullptr);
    SetRect(2, 5, 2, 7);  // one line
    EXPECT_FALSE(map->IsColumnSelection());
    // Run returns true even when the command declines; the refusal shows only in the label.
    ASSERT_TRUE(map->Run("column_seq_inc"));
    EXPECT_EQ(w->MainLabelText(), "⚠️ 当前不是列选状态");

    SetRect(2, 0, 4, 4);  // "line" on each row
    EXPECT_TRUE(map->IsColumnSelection());
    EXPECT_FALSE(map->IsAllDigits());
    ASSERT_TRUE(map->Run("column_seq_inc"));
    EXPECT_EQ(w->MainLabelText(), "⚠️ 该列含非数字内容，无法生成序列");

    SetRect(2, 5, 4, 7);  // the numbers 02, 03, 04
    EXPECT_TRUE(map->IsAllDigits());
    // Rows 2 to 4 held 02, 03, 04; counting down from 02 puts 00 on row 4.
    ASSERT_TRUE(map->Run("column_seq_dec"));
    EXPECT_EQ(w->MainLabelText(), "🔢 列数字序列已生成：递减");
    EXPECT_EQ(LeftEd()->Lines()[4].Text().left(7), "line 00");
    // No new rectangle is set, so this relies on the selection surviving the previous command.
    // Flipping brings row 4's 00 up to row 2.
    ASSERT_TRUE(map->Run("column_seq_flip"));
    EXPECT_EQ(w->MainLabelText(), "🔢 列数字序列已生成：翻转");
    EXPECT_EQ(LeftEd()->Lines()[2].Text().left(7), "line 00");

    // The case change of a column selection goes through the applier.
    SetRect(2, 0, 3, 2);
    EXPECT_TRUE(w->TryColumnCase(LeftEd(), true));
    EXPECT_EQ(LeftEd()->Lines()[3].Text().left(4), "LIne");
    LeftEd()->SetSelection(0, 3);
    // A plain stream selection is turned down with false.
    EXPECT_FALSE(w->TryColumnCase(LeftEd(), true));
}

TEST_F(ColumnWindow, CaseCommandsChangeOnlyTheSelectedColumns) {
    SetRect(2, 0, 3, 2);  // "li" of lines 2 and 3
    ASSERT_TRUE(w->ActionMap(LeftEd())->IsColumnSelection());
    w->RunCommand("ToUpper");
    const QStringList lines = LeftEd()->Text().split('\n');
    // Starting at row 1 takes in the untouched neighbours, rows 1 and 4, as well as the changed
    // ones.
    EXPECT_EQ(lines.mid(1, 4), (QStringList{"line 01", "LIne 02", "LIne 03", "line 04"}));
    // Without a column selection the whole selection changes.
    LeftEd()->DF(SB::SCI_SETSEL, uintptr_t(LeftEd()->PositionFromLine(4)), LeftEd()->PositionFromLine(5) - 1);
    // The selection spans positions 32 to 39, which is all of row 4 without its newline.
    w->RunCommand("ToUpper");
    EXPECT_EQ(LeftEd()->Text().split('\n').at(4), "LINE 04");
}
