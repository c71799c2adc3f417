// Caret word tracking on the real editors: marks, status texts and stepping.
#include "PanesFixture.h"

#include "Editor/SciResources.h"

#include <QLabel>

namespace {

using panes_test::SB;
using Runs = std::vector<std::pair<int, int>>;

const QColor kRed(255, 90, 90);
const QColor kGreen(0, 180, 0);
const QColor kPurple(160, 100, 255);

class CaretTracking : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->EnsureRightPanelOpen();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // The text goes in with the given lexer; the caret goes to byte 0.
    static void Load(Sci* ed, const QString& text, int lexer = SciRes::LexerCFamily) {
        ed->SetReadOnly(false);
        ed->SetText(text);
        ed->SetLexer(lexer);
        ed->DF(SB::SCI_GOTOPOS, 0);
    }
    // Puts the caret at a byte position and lets the window track it.
    void Caret(Sci* ed, int pos) {
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(pos));
        w->TrackSignal(ed);
    }
    static int At(Sci* ed, const char* needle, int offset = 0, int from = 0) {
        return static_cast<int>(ed->TextBytes().indexOf(needle, from)) + offset;
    }
    // The (start, end) byte runs of the tracked-signal indicator.
    static Runs Marks(Sci* ed) { return panes_test::IndicatorRuns(ed, SciRes::IndicSignal); }
    QString Label(MainForm::StatusSlot slot) const { return w->StatusLabel(slot)->text(); }
    bool LabelColour(MainForm::StatusSlot slot, const QColor& c) const {
        return w->StatusLabel(slot)->styleSheet().contains(c.name());
    }
};

const char* const kModule =
    "module m(data_in, q);\n"
    "  input [7:0] data_in;\n"
    "  // data_in in a comment\n"
    "  reg [0:15] data_in_reg;\n"
    "  initial $display(\"data_in\");\n"
    "  sub u(.data_in(data_in));\n"
    "endmodule\n";

}  // namespace

TEST_F(CaretTracking, MarksWholeWordsOutsideCommentsAndShowsTheSummary) {
    Sci* ed = LeftEd();
    Load(ed, QString::fromUtf8(kModule));
    Caret(ed, At(ed, "] data_in", 5));
    const int hdr = At(ed, "data_in");
    const int decl = At(ed, "] data_in", 2);
    const int str = At(ed, "\"data_in\"", 1);
    const int port = At(ed, ".data_in", 1);
    const int conn = At(ed, "(data_in)", 1);
    EXPECT_EQ(Marks(ed), (Runs{{hdr, hdr + 7}, {decl, decl + 7}, {str, str + 7}, {port, port + 7}, {conn, conn + 7}}));
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("data_in: 5"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Main, kGreen));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("input 8bit"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Signal, kPurple));

    // Alt+N steps through the marks; a move inside the same word keeps the step.
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), hdr);
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), decl);
    Caret(ed, decl + 2);
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), str);
    EXPECT_EQ(Marks(ed).size(), 5u);

    // Right behind the word: the marks go and the standing message returns.
    w->SetTimedStatus(QStringLiteral("standing"));
    Caret(ed, decl + 7);
    EXPECT_TRUE(Marks(ed).empty());
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("standing"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    // Back into it: marked again.
    Caret(ed, decl + 1);
    EXPECT_EQ(Marks(ed).size(), 5u);

    // The wider name is its own word: a [0:15] range reads 16 bits; one occurrence is red.
    Caret(ed, At(ed, "data_in_reg", 2));
    EXPECT_EQ(Marks(ed).size(), 1u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("data_in_reg: 1"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Main, kRed));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("reg 16bit"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Signal, kRed));
}

TEST_F(CaretTracking, MarksByteRangesAfterMultibyteText) {
    Sci* ed = LeftEd();
    Load(ed, QStringLiteral("// 时钟\nwire clk; /* 注释 clk */ assign x = \"é\" & clk;\n"));
    Caret(ed, At(ed, "clk", 1));
    const int first = At(ed, "clk");
    const int last = At(ed, "& clk", 2);
    EXPECT_EQ(Marks(ed), (Runs{{first, first + 3}, {last, last + 3}}));
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("clk: 2"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("wire 1bit"));
}

TEST_F(CaretTracking, WordsThatAreNotTracked) {
    Sci* ed = LeftEd();
    struct Row {
        const char* text;
        const char* at;
        int lexer;
        const char* main;  // the main status text afterwards
    } rows[] = {
        {"assign a = b;\n", "assign", SciRes::LexerCFamily, ""},
        {"assign a = b;\n", "a =", SciRes::LexerCFamily, ""},
        {"def f(): return len(x)\n", "len", SciRes::LexerPython, ""},
        {"set_property PACKAGE_PIN A1 [get_ports clk]\nset_property x\n", "set_property", SciRes::LexerContainer,
         "set_property: 2"},  // counted, not marked
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        w->SetTimedStatus(QString());
        w->SetMainLabel(QString());
        Load(ed, QString::fromUtf8(r.text), r.lexer);
        Caret(ed, At(ed, r.at, 1));
        EXPECT_TRUE(Marks(ed).empty());
        EXPECT_EQ(Label(MainForm::StatusSlot::Main), QString::fromUtf8(r.main));
        const int caret = ed->CurrentPosition();
        w->NextTrackedSignal();  // nothing to step through
        EXPECT_EQ(ed->CurrentPosition(), caret);
    }
}

TEST_F(CaretTracking, TheRightPaneMarksWithoutStatus) {
    Sci* ed = RightEd();
    Load(ed, QStringLiteral("wire abc;\nassign abc = 1;\n"));
    w->SetMainLabel(QStringLiteral("unchanged"));
    ed->setFocus();
    Caret(ed, At(ed, "abc", 1));
    EXPECT_EQ(Marks(ed).size(), 2u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("unchanged"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    ASSERT_TRUE(ed->hasFocus());
    w->NextTrackedSignal();
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), At(ed, "abc", 0, 10));

    // The left pane tracks the same word on its own.
    Load(LeftEd(), QStringLiteral("abc abc abc\n"));
    Caret(LeftEd(), 1);
    EXPECT_EQ(Marks(LeftEd()).size(), 3u);
}

TEST_F(CaretTracking, ATabSwitchEmptiesTheSignalLabels) {
    const int a = Left()->AddTab(QStringLiteral("a.v"), QStringLiteral("module a;\nwire sig_a;\nendmodule\n"),
                                 dir.filePath(QStringLiteral("a.v")), false);
    const int b = Left()->AddTab(QStringLiteral("b.v"), QStringLiteral("module b;\nendmodule\n"),
                                 dir.filePath(QStringLiteral("b.v")), false);
    Left()->SwitchTo(a, true, true);
    ASSERT_EQ(Left()->ActiveIndex(), a);
    Sci* ed = LeftEd();
    Caret(ed, At(ed, "sig_a", 2));
    ASSERT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("wire 1bit"));
    w->StatusLabel(MainForm::StatusSlot::CrossFile)->setText(QStringLiteral("| 1个文件 1处"));
    Left()->SwitchTo(b, true, true);
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    EXPECT_EQ(Label(MainForm::StatusSlot::CrossFile), QString());
    // Back on the first file, the same caret position tracks anew.
    Left()->SwitchTo(a, true, true);
    Caret(ed, At(ed, "sig_a", 2));
    EXPECT_EQ(Marks(ed).size(), 1u);
}

TEST(SignalSummary, DeclarationKindsAndWidths) {
    struct Row {
        const char* text;
        const char* word;
        const char* summary;
    } rows[] = {
        {"input [WIDTH-1:0] a;", "a", "input [WIDTH-1:0]"},
        {"  reg [3:0] cnt;", "cnt", "reg 4bit"},
        {"parameter W = 8;", "W", "param 1bit"},
        {"assign y = 1;", "y", "NoDeclare"},
        {"output signed reg [0:15] d,", "d", "output 16bit"},
        {"output reg signed [0:15] e,", "e", "NoDeclare"},  // "signed" goes before the range only
        {"wire [7:0] x;\ninput x;", "x", "input 1bit"},  // a port wins over an earlier net
        {"input [99999999999:0] big;", "big", "input [99999999999:0]"},
        {"logic\tL;", "l", "logic 1bit"},
    };
    MainForm* form = nullptr;
    auto w = std::make_unique<panes_test::Window>();
    form = w.get();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(form->ParseSignalInfo(QString::fromUtf8(r.text), QString::fromUtf8(r.word)), QString::fromUtf8(r.summary));
    }
    const char* widths[][2] = {{"[7:0]", "8"}, {"[0:15]", "16"}, {"[N:0]", "0"}, {"[3 : 3]", "1"}, {"[ 3:3]", "0"}, {"[4294967296:0]", "0"}};
    for (const auto& r : widths) EXPECT_EQ(MainForm::ParseBitWidth(QString::fromUtf8(r[0])), QString::fromUtf8(r[1]).toInt()) << r[0];
}
