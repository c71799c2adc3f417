/*
 * Runs the calculator commands through the main window: Ctrl+Enter in either editor, the Tools
 * menu commands and the separate calculator window. Input comes from an editor's selection or
 * text, the report goes to the right editor and a short result to the main status label. The tests
 * therefore set text with Doc, trigger a command and read Output and Status.
 */
#include "PanesFixture.h"

#include "Calc/CalcForm.h"
#include "Tools/Korrins.h"
#include "Calc/RadixConverter.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <stdexcept>

using namespace panes_test;

namespace {

class CalcCommandsTest : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        // An unnamed tab gives Doc a document to fill; the zero wait lets pending events run
        // first.
        Left()->AddTab("calc", QString(), QString(), false);
        QTest::qWait(0);
    }
    // Puts the text in the left document with the caret on the given line.
    void Doc(const QString& text, int caretLine = 0) {
        LeftEd()->SetText(text);
        // Lines count from 0. The focus set next makes the left editor the active one for the
        // command.
        LeftEd()->DF(SB::SCI_GOTOLINE, uintptr_t(caretLine));
        LeftEd()->setFocus();
    }
    void CtrlEnter(QWidget* target) { QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier); }
    QString Output() const { return RightEd()->Text(); }
    QString Status() const { return w->MainLabelText(); }
};

}  // namespace

TEST_F(CalcCommandsTest, CtrlEnterChoosesTheReportByTheInput) {
    struct Row {
        const char* line;
        const char* status;
        const char* contains;  // in the output
    };
    // A lone literal goes to the radix report, anything to be computed to the calculator. "-9"
    // counts as an expression, and its eight-bit form is 256 - 9 = 247, or F7. Mixed bases put a
    // warning in the output, but the status still says finished.
    const Row rows[] = {
        {"8'hFF", "🔢 进制转换完成", " Radix Convert "},
        {"0x1F", "🔢 进制转换完成", "     Hex : 8'h1F"},
        {"3+4", "🧮 计算完成", "   Input : 3+4 = 7"},
        {"sqrt(2)", "🧮 计算完成", " Math Calc "},
        {"-9", "🧮 计算完成", "     Hex : 8'hF7"},
        {"0x10 + 10", "🧮 计算完成", "        ⚠️ 不能混合进制: 十六进制和十进制"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The blanks around the input and the lines above and below show that only the caret's
        // line is taken, trimmed.
        Doc(QStringLiteral("first\n  ") + QString::fromUtf8(row.line) + QStringLiteral("  \nlast"), 1);
        CtrlEnter(LeftEd());
        EXPECT_EQ(Status(), QString::fromUtf8(row.status));
        EXPECT_TRUE(Output().contains(QString::fromUtf8(row.contains))) << Output().toStdString();
        EXPECT_TRUE(Output().startsWith("\r\n\r\n\r\n\r\n"));
    }
    // Centred in the right pane's width.
    const int chars = w->QuickCommands()->CalcPanelWidthChars(RightEd());
    ASSERT_GT(chars, 0);
    Doc("8'hFF");
    CtrlEnter(LeftEd());
    EXPECT_EQ(Output(), RadixConverter::FormatAll("8'hFF", chars));
    // The value of the Input row carries its indicator.
    const int at = static_cast<int>(Output().toUtf8().indexOf("8'hFF"));
    EXPECT_EQ(RightEd()->SendMessage(SB::SCI_INDICATORVALUEAT, 10, at), 1);

    // A selection wins over the caret line.
    Doc("1+1 and more");
    // Selects "1+1" only.
    LeftEd()->SetSelection(0, 3);
    CtrlEnter(LeftEd());
    EXPECT_TRUE(Output().contains("   Input : 1+1 = 2"));
}

TEST_F(CalcCommandsTest, CtrlEnterOnInputItCannotTake) {
    w->SetOutput("kept", 0);
    for (const auto& [line, status] :
         {std::pair{"   ", "⚠️ 请选中或输入数值/表达式"}, std::pair{"α+1", "⚠️ 输入不是合法的数值或表达式"},
          std::pair{"----", "⚠️ 输入不是合法的数值或表达式"}}) {
        Doc(QString::fromUtf8(line));
        CtrlEnter(LeftEd());
        EXPECT_EQ(Status(), QString::fromUtf8(status)) << line;
        // Refused input changes the status alone; the earlier output stays.
        EXPECT_EQ(Output(), "kept");
    }
}

TEST_F(CalcCommandsTest, CtrlEnterInTheRightEditorTakesItsLine) {
    // The left text would give the calculator status, so the radix status below proves that the
    // right line was used. The report then replaces the text it was read from.
    Doc("1+1");
    w->SetOutput("0x1F\nnext", 0);
    RightEd()->DF(SB::SCI_GOTOLINE, 0);
    RightEd()->setFocus();
    ASSERT_TRUE(RightEd()->hasFocus());
    CtrlEnter(RightEd());
    EXPECT_EQ(Status(), "🔢 进制转换完成");
    EXPECT_TRUE(Output().contains("     Dec : 8'd31"));
}

TEST_F(CalcCommandsTest, ToolsMenuCommands) {
    // RadixConvert reads just the first line: the message names xyz, and the valid 5 below it is
    // ignored. MathCalcExpr further down reports on every line, three for three.
    Doc("xyz\n5");
    w->RunCommand("RadixConvert");
    EXPECT_EQ(Output(), "⚠️ 无法解析输入: xyz");
    EXPECT_EQ(Status(), "🔢 进制转换完成");

    Doc("5\n6\n7");
    w->RunCommand("RadixConvert");
    EXPECT_TRUE(Output().contains("   Input : 5\r\n"));
    EXPECT_FALSE(Output().contains("6"));

    w->RunCommand("MathCalcExpr");
    EXPECT_EQ(Output().count("   Input : "), 3);
    EXPECT_EQ(Status(), "🧮 计算完成");

    Doc("  \n ");
    w->RunCommand("MathCalcExpr");
    // Blank input here clears the output, whereas Ctrl+Enter leaves it alone.
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Status(), "⚠️ Please enter an expression on the left");
    w->RunCommand("RadixConvert");
    EXPECT_EQ(Status(), "⚠️ Please enter a value on the left");
}

TEST_F(CalcCommandsTest, PanelWidthInCharacters) {
    Korrins* k = w->QuickCommands();
    std::vector<int> sizes;
    int measured = 80;
    // Stands in for font measuring and returns the width of ten zeros: 80 pixels make a character
    // 8 wide. A negative value plays a failed measurement.
    k->SetTextMeasure([&](const QFont& font, const QString& text) -> std::optional<int> {
        EXPECT_EQ(text, "0000000000");
        sizes.push_back(font.pointSize());
        if (measured < 0) return std::nullopt;
        return measured;
    });
    Sci* ed = RightEd();
    const int client = ed->viewport()->width();
    ASSERT_GT(client, 0);
    EXPECT_EQ(k->CalcPanelWidthChars(ed), client / 8);

    // Point sizes from 6 to 40 are used as they are; 5 and 41 lie just outside and fall back to
    // 14.
    for (const auto& [size, want] : {std::pair{5, 14}, std::pair{41, 14}, std::pair{6, 6}, std::pair{40, 40}}) {
        ed->Styles(32).SetSize(size);
        sizes.clear();
        k->CalcPanelWidthChars(ed);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0], want) << size;
    }
    measured = 50;  // under seven pixels a character
    // 50 pixels would make a character 5 wide, but 7 is the least. Without a measurement, 9 is
    // assumed.
    EXPECT_EQ(k->CalcPanelWidthChars(ed), client / 7);
    measured = -1;  // no measure at all
    EXPECT_EQ(k->CalcPanelWidthChars(ed), client / 9);
    measured = 80;

    // (800 pixels, 80 for the ten zeros) is 100 characters.
    Sci wide;
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    wide.resize(800, 200);
    QTest::qWait(0);
    // Adds what the frame takes from the viewport: were it 796 wide in an 800 window, 804 would
    // give exactly 800.
    wide.resize(800 + (wide.width() - wide.viewport()->width()), 200);
    QTest::qWait(0);
    ASSERT_EQ(wide.viewport()->width(), 800);
    EXPECT_EQ(k->CalcPanelWidthChars(&wide), 100);

    Sci unborn;
    EXPECT_EQ(k->CalcPanelWidthChars(&unborn), 0);
    // Asking for the width must not create the editor's handle as a side effect.
    EXPECT_FALSE(unborn.IsHandleCreated());
    EXPECT_EQ(k->CalcPanelWidthChars(nullptr), 0);
    // The measure refers to locals of this test, and the window outlives them.
    k->SetTextMeasure({});
}

TEST_F(CalcCommandsTest, OneCalculatorWindow) {
    w->RunCommand("ShowCalcForm");
    // A QPointer turns null when its window is deleted, which is how the close is observed below.
    QPointer<CalcForm> first = w->CalcWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), w.get());
    EXPECT_TRUE(first->isWindow());
    first->Input()->setPlainText("1+1");
    first->Evaluate();
    ASSERT_EQ(first->History().size(), 1);

    // Enter and Ctrl+Enter in the calculator are its own: the output pane stays as it was.
    w->SetOutput("kept", 0);
    first->Input()->setFocus();
    QTest::keyClick(first->Input(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Output(), "kept");
    EXPECT_TRUE(first->Results()->toPlainText().contains("   Dec : 2"));

    w->RunCommand("ShowCalcForm");
    EXPECT_EQ(w->CalcWindow(), first.data());

    first->close();
    // Deletion may come only with later events, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
    EXPECT_EQ(w->CalcWindow(), nullptr);
    w->RunCommand("ShowCalcForm");
    ASSERT_TRUE(w->CalcWindow());
    // The empty history proves a new window, as the first had one entry.
    EXPECT_TRUE(w->CalcWindow()->History().isEmpty());
}

TEST_F(CalcCommandsTest, AFailingWindowIsReported) {
    // The exception must end in a message box, with no window remembered.
    w->SetCalcFormFactory([](QWidget*) -> CalcForm* { throw std::runtime_error("no window"); });
    w->RunCommand("ShowCalcForm");
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().kind, "message");
    EXPECT_EQ(prompt.Log().back().caption, "计算器");
    EXPECT_EQ(prompt.Log().back().text, "打开计算器失败：no window");
    EXPECT_EQ(w->CalcWindow(), nullptr);
}
