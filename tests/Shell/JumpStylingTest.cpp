// A jump to the end of a large Verilog document styles what it shows as a lexer that read all
// the text before it would, whatever runs across lines in that text; so does the text jumped over
// once it is shown.
#include "PanesFixture.h"

#include "Editor/JumpStyling.h"

#include <random>

namespace {

using namespace panes_test;

class JumpToEnd : public PanesFixture {
protected:
    // Styles of [from, to) as the editor holds them now.
    static QByteArray Styles(Sci* ed, long from, long to) {
        QByteArray s;
        for (long p = from; p < to; ++p) s += char(ed->DF(SB::SCI_GETSTYLEAT, uintptr_t(p)));
        return s;
    }
    static long LineStart(Sci* ed, int line) { return ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(line)); }
    // What the lexer gives the range after styling the whole text from the start.
    static QByteArray Reference(Sci* ed, long from, long to) {
        ed->DF(SB::SCI_COLOURISE, 0, -1);
        return Styles(ed, from, to);
    }
};

// Netlist lines with character literals, keywords and numbers; from line `carriersFrom` on, now and
// then a line that carries something across its end, or marks the lexer must see.
QByteArray Netlist(int lines, std::mt19937& rng, int carriersFrom) {
    static const char* const across[] = {
        "  /* open comment\n", "  */ wire c;\n", "  `define M(x) x \\\n", "  $display(\"a \\\n", "  b\");\n",
        "  // note */ \n", "  /x/ y;\n", "  R\"(raw\n", "  )\";\n", "  @\"verbatim\n", "  $display(\"%d\", n);\n",
        "  // a comment\n", "  assign y = a / 2; // half\n", "  wire \\esc[0] ;\n", "/ 3;\n", "  \n"};
    QByteArray t = "module netlist(input clk, input [63:0] d, output [63:0] q);\n";
    for (int i = 0; i < lines; ++i) {
        if (i >= carriersFrom && rng() % (i >= lines - 200 ? 20 : 4000) == 0) t += across[rng() % std::size(across)];
        t += "  wire n" + QByteArray::number(i) + "; LUT4 #(.INIT(16'h" + QByteArray::number(int(rng() % 65536), 16) +
             ")) u_lut" + QByteArray::number(i) + " (.I0(d[" + QByteArray::number(i % 64) + "]), .O(n" +
             QByteArray::number(i) + "));\n";
    }
    return t + "endmodule\n";
}

}  // namespace

TEST_F(JumpToEnd, CtrlEndStylesTheEndAsAWholeLexDoes) {
    std::mt19937 rng(64);
    for (int round = 0; round < 9; ++round) {
        SCOPED_TRACE(round);
        // None, only in the lines the jump shows, anywhere.
        const int n = 30000;
        const QByteArray text = Netlist(n, rng, round % 3 == 0 ? n : round % 3 == 1 ? n - 200 : 0);
        ASSERT_GT(text.size(), 2 * JumpStyling::kMinSkipBytes);
        w->OpenOrSwitchFile(Write(QString("n%1.v").arg(round), text));
        Sci* ed = LeftEd();
        ed->setFocus();
        QTest::qWait(20);
        QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(20);
        const int lines = int(ed->DF(SB::SCI_GETLINECOUNT));
        const long from = LineStart(ed, lines - 60);
        const long to = ed->DF(SB::SCI_GETLENGTH);
        const QByteArray shown = Styles(ed, from, to);
        const long mid = LineStart(ed, lines / 2);
        const long midEnd = LineStart(ed, lines / 2 + 20);
        // Plain text in between is passed over unstyled.
        if (round % 3 == 0) EXPECT_EQ(Styles(ed, mid, midEnd), QByteArray(int(midEnd - mid), '\0'));
        // The middle, shown later: styled then as a whole lex styles it.
        ed->DF(SB::SCI_SETFIRSTVISIBLELINE, uintptr_t(lines / 2));
        QTest::qWait(20);
        const QByteArray middle = Styles(ed, mid, midEnd);
        EXPECT_EQ(shown, Reference(ed, from, to));
        EXPECT_EQ(middle, Reference(ed, mid, midEnd));
        w->LeftTabs()->RemoveTabSilent(w->LeftTabs()->ActiveIndex());
    }
}

// An edit above the text jumped over, then a look at it: styled from the edit on.
TEST_F(JumpToEnd, AnEditBeforeTheSkippedTextStylesItWhenShown) {
    std::mt19937 rng(65);
    const QByteArray text = Netlist(30000, rng, 30000);
    w->OpenOrSwitchFile(Write("e.v", text));
    Sci* ed = LeftEd();
    ed->setFocus();
    QTest::qWait(20);
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(20);
    // A comment opened near the top, by an edit the view does not show.
    const long at = LineStart(ed, 3);
    ed->DF(SB::SCI_INSERTTEXT, uintptr_t(at), reinterpret_cast<intptr_t>("/* "));
    QTest::qWait(20);
    const int lines = int(ed->DF(SB::SCI_GETLINECOUNT));
    ed->DF(SB::SCI_SETFIRSTVISIBLELINE, uintptr_t(lines / 2));
    QTest::qWait(20);
    const long mid = LineStart(ed, lines / 2);
    const long midEnd = LineStart(ed, lines / 2 + 20);
    const QByteArray middle = Styles(ed, mid, midEnd);
    EXPECT_EQ(middle, Reference(ed, mid, midEnd));
    EXPECT_EQ(middle.count(char(1)), middle.size()) << "the comment runs on to the end";
}
