/*
 * Drives a shown CalcForm through the events a user would cause and checks what its input,
 * results, history, menu and window size become. A fresh form is built before each test, so
 * history, radix and signed mode start over. Text reaches the input by key presses, by input
 * method commits or by direct insertion, and Return then evaluates it. The tests compare plain
 * text from the input and result fields, so the expected strings depend on exact row labels and
 * leading spaces.
 */
#include "Calc/CalcForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CalcFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<CalcForm>();
        // The unique_ptr owns the form; if closing it also deleted it, the fixture would delete it
        // a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        // Focus and geometry are only dependable once the window is on screen, so a test stops
        // here if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QPlainTextEdit* Input() const { return form->Input(); }
    QString InputText() const { return Input()->toPlainText(); }
    QString Results() const { return form->Results()->toPlainText(); }
    // Appends at the cursor without clearing. ASCII goes through keyClick; other characters have
    // no Latin-1 key to click, so a key press carrying the character as its text is sent instead.
    void Type(const QString& text) {
        Input()->setFocus();
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(Input(), c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(Input(), &press);
            }
        }
    }
    // Replaces the input, then evaluates it. The characters still pass as single key presses, so
    // the current radix can drop some of them.
    void Enter(const QString& text) {
        Input()->clear();
        Type(text);
        QTest::keyClick(Input(), Qt::Key_Return);
    }
    // Delivers the whole string at once as an input method does, with no key press involved.
    void Commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(Input(), &e);
    }
    // Finds an item by its exact text; a missing one is recorded as a failure under its name.
    QAction* Item(const QString& text) const {
        for (QAction* a : form->ContextMenu()->actions()) {
            if (a->text() == text) return a;
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    void ClickRadix(int radix) { QTest::mouseClick(form->RadixLabel(radix), Qt::LeftButton); }

    std::unique_ptr<CalcForm> form;
};

}  // namespace

TEST_F(CalcFormTest, EnterEvaluatesEveryLineWithoutANewLine) {
    EXPECT_EQ(form->windowTitle(), "计算器 - tarvik");
    EXPECT_TRUE(Input()->hasFocus());
    Type("1+2");
    QTest::keyClick(Input(), Qt::Key_Return);
    // Shift+Enter must evaluate too rather than break the line; the repeated text leaves one
    // history entry.
    QTest::keyClick(Input(), Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(InputText(), "1+2");
    // The result is centred: one character follows 14 spaces here, and the three of "3.5" below
    // follow 13.
    EXPECT_TRUE(Results().startsWith(QString(14, u' ') + "3\n")) << Results().toStdString();
    EXPECT_TRUE(Results().contains("   Dec : 3\n"));
    ASSERT_EQ(form->History().size(), 1);

    // In HEX mode bare digits read as hexadecimal.
    ClickRadix(16);
    Enter("FF+1");
    EXPECT_TRUE(Results().contains("   Dec : 256\n"));
    ClickRadix(10);
    // Above the signed 64-bit maximum and too long for a double to keep every digit.
    Enter("12345678901234567891");
    EXPECT_TRUE(Results().contains("   Dec : 12345678901234567891\n"));

    // Integer expressions with shifts, division and remainder are exact in every mode; in DEC mode
    // the centre keeps a division's fraction over the integer rows.
    Enter("(1 << 100) + 1");
    EXPECT_TRUE(Results().startsWith(QStringLiteral("1267650600228229401496703205377\n"))) << Results().toStdString();
    Enter("7/2");
    EXPECT_TRUE(Results().startsWith(QString(13, u' ') + "3.5\n\n   Dec : 3\n   Hex : 4'h3\n   Bin : 4'b0011\n"))
        << Results().toStdString();
    ClickRadix(16);
    // The bare 41 is hexadecimal, 65 in decimal, so this is 2^65 / 3 with the fraction cut off.
    Enter("(1 << 41) / 3");
    EXPECT_TRUE(Results().contains("   Dec : 12297829382473034410\n")) << Results().toStdString();
    ClickRadix(2);
    // The remainder binds tighter than the shift: 1 % 2 is 1, and -1 shifted right by one stays
    // -1.
    Enter("~0 >> 1 % 10");
    EXPECT_TRUE(Results().contains("   Dec : -1\n")) << Results().toStdString();
}

TEST_F(CalcFormTest, BinModeAndFullWidthParensAreRejected) {
    Type("1（2）");
    EXPECT_EQ(InputText(), "12");
    Commit(QStringLiteral("（3"));
    EXPECT_EQ(InputText(), "123");

    Input()->clear();
    ClickRadix(2);
    EXPECT_EQ(form->InputRadix(), 2);
    // Both 2s are dropped while the operator and the spaces stay, including the trailing one.
    Type("1021 + 2");
    EXPECT_EQ(InputText(), "101 + ");
    Input()->clear();
    Input()->insertPlainText("1021");  // as a paste arrives
    EXPECT_EQ(InputText(), "101");
    Input()->clear();
    Commit(QStringLiteral("12（1"));
    EXPECT_EQ(InputText(), "11");
    Input()->clear();
    Input()->insertPlainText(QStringLiteral("a（b）c"));
    EXPECT_EQ(InputText(), "");  // BIN keeps none of the letters
    ClickRadix(10);
    Input()->insertPlainText(QStringLiteral("a（b）c"));
    EXPECT_EQ(InputText(), "abc");
}

TEST_F(CalcFormTest, HistoryWalk) {
    for (const char* e : {"1", "2", "3", "3"}) Enter(QString::fromLatin1(e));
    ASSERT_EQ(form->History().size(), 3);  // the same text twice is one entry
    // Positions count from 0 at the oldest entry, so 2 is the newest of three.
    EXPECT_EQ(form->HistoryPosition(), 2);
    Item("上个算式")->trigger();
    EXPECT_EQ(InputText(), "2");
    EXPECT_TRUE(Results().contains("   Dec : 2\n"));
    Item("上个算式")->trigger();
    EXPECT_EQ(InputText(), "1");
    Item("上个算式")->trigger();
    EXPECT_EQ(InputText(), "1");
    Item("下个算式")->trigger();
    EXPECT_EQ(InputText(), "2");
    Item("下个算式")->trigger();
    Item("下个算式")->trigger();
    EXPECT_EQ(InputText(), "3");
    ASSERT_EQ(form->History().size(), 3);  // recalls add nothing

    // An edited input leaves the walk: back shows the newest entry.
    Type("9");
    EXPECT_EQ(form->HistoryPosition(), -1);
    Item("下个算式")->trigger();
    EXPECT_EQ(InputText(), "39");
    Item("上个算式")->trigger();
    EXPECT_EQ(InputText(), "3");

    // A recalled entry brings back its radix; the eleventh entry drops the oldest.
    ClickRadix(16);
    Enter("A");
    ClickRadix(10);
    // Back and forward end on "A" again; the click just chose 10, so the 16 can only come from the
    // entry.
    Item("上个算式")->trigger();
    Item("下个算式")->trigger();
    EXPECT_EQ(form->InputRadix(), 16);
    // Ten new entries push out all four older ones, leaving "100" as the oldest.
    for (int i = 0; i < 10; ++i) Enter(QString::number(100 + i));
    ASSERT_EQ(form->History().size(), CalcForm::kHistoryMax);
    EXPECT_EQ(form->History().first().Text, "100");
}

TEST_F(CalcFormTest, RadixClickKeepsTheResultsSignedModeRecomputes) {
    Enter("10");
    // Read in hexadecimal, "10" would be 16, so an unchanged text shows that the click evaluated
    // nothing.
    const QString shown = Results();
    ClickRadix(16);
    EXPECT_EQ(form->RadixLabel(16)->styleSheet().contains("#64ff64"), true);
    EXPECT_EQ(form->RadixLabel(10)->styleSheet().contains("#a0a0a0"), true);
    EXPECT_EQ(Results(), shown);
    Item("有符号数")->trigger();
    EXPECT_TRUE(form->SignedMode());
    EXPECT_TRUE(Results().contains(" BM/2C : ")) << Results().toStdString();
    Item("无符号数")->trigger();
    EXPECT_FALSE(Results().contains(" BM/2C : "));
}

TEST_F(CalcFormTest, MenuItemsChecksAndCopy) {
    QStringList texts;
    for (QAction* a : form->ContextMenu()->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"复制结果", "上个算式", "下个算式", "-", "无符号数", "有符号数", "-", "计算器 V1.42"}));
    EXPECT_FALSE(Item("计算器 V1.42")->isEnabled());
    // Emitted by hand to bring the check marks up to date without opening the menu.
    Q_EMIT form->ContextMenu()->aboutToShow();
    EXPECT_TRUE(Item("无符号数")->isChecked());
    EXPECT_FALSE(Item("有符号数")->isChecked());
    // Set on the form rather than through the menu, so the checks must follow the form's state.
    form->SetSignedMode(true);
    Q_EMIT form->ContextMenu()->aboutToShow();
    EXPECT_FALSE(Item("无符号数")->isChecked());
    EXPECT_TRUE(Item("有符号数")->isChecked());

    QApplication::clipboard()->setText("before");
    Item("复制结果")->trigger();  // nothing to copy yet
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    Enter("5");
    Item("复制结果")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Results());
}

TEST_F(CalcFormTest, LongResultsWidenUpToTheScreenShortOnesNeverNarrow) {
    const QRect area = form->screen()->availableGeometry();
    const int start = form->width();
    Enter("2**40");
    const int wider = form->width();
    EXPECT_GT(wider, start);
    Enter("2**400");
    // width() leaves out the window frame, so the widest client area is the available width less
    // the frame.
    const int frame = form->frameGeometry().width() - form->width();
    EXPECT_EQ(form->width(), area.width() - frame);
    EXPECT_TRUE(area.contains(form->frameGeometry())) << form->frameGeometry().x();
    Enter("1");
    EXPECT_EQ(form->width(), area.width() - frame);
}

TEST_F(CalcFormTest, WideningNearTheRightEdgeMovesTheWindowLeft) {
    const QRect area = form->screen()->availableGeometry();
    // move() places the frame's corner, so the frame's right edge now meets the edge of the
    // available area.
    form->move(area.x() + area.width() - form->frameGeometry().width(), form->y());
    QApplication::processEvents();
    // Read after the events are processed, so it is the position the window really took; widening
    // may shift it sideways only.
    const int top = form->y();
    Enter("2**100");
    EXPECT_GT(form->width(), 450);
    EXPECT_LE(form->frameGeometry().right(), area.right());
    EXPECT_GE(form->frameGeometry().left(), area.left());
    EXPECT_EQ(form->y(), top);
}
