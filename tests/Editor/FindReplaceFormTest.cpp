#include "Editor/FindReplaceForm.h"

#include "Editor/Sci.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    void Open(const QString& text, int caret, const QString& find, const QString& replace = {}) {
        sci->SetText(text);
        sci->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(caret));
        form->Show(find);
        form->ReplaceBox()->setText(replace);
    }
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
    Open("a b a", 0, "x");
    form->DoFind(false);
    EXPECT_EQ(status.toStdString(), "未找到: x");
    form->FindBox()->setText("a");
    form->DoFind(false);
    EXPECT_EQ(Sel(), std::make_pair(0, 1));
    sci->DF(SB::SCI_GOTOPOS, 5);
    form->DoFind(false);
    EXPECT_EQ(Sel(), std::make_pair(4, 5));
    form->Show({});
    EXPECT_EQ(form->Anchor(), sci->CurrentPosition());
    EXPECT_EQ(form->FindBox()->text().toStdString(), "a");
}

TEST_F(FindReplaceFormTest, ReplaceGoesOnAfterTheNewText) {
    Open("a a", 0, "a", "aa");
    form->ReplaceOne();
    form->ReplaceOne();
    EXPECT_EQ(sci->Text().toStdString(), "aa aa");

    Open("ABC", 0, "abc", "x");
    form->ReplaceOne();
    EXPECT_EQ(sci->Text().toStdString(), "x");
}

TEST_F(FindReplaceFormTest, ReplaceAllCountsAndOneUndoBringsAllBack) {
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
    Open("clk_div clk 中clk clk", 3, "clk", "ck");
    form->ReplaceAll();
    EXPECT_EQ(sci->Text().toStdString(), "clk_div ck 中clk ck");
    EXPECT_EQ(sci->SelectionStart(), 3);
    form->FindBox()->setText("zz");
    form->ReplaceAll();
    EXPECT_EQ(status.toStdString(), "已替换 0 处");
    form->WholeWord()->setChecked(false);
}

}  // namespace
