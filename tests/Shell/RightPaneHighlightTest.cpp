// The right pane colours a document by its type exactly as the left pane does, and the status
// labels follow the focused editor.
#include "PanesFixture.h"

#include "Editor/SciResources.h"

#include <QLabel>

#include <set>
#include <string>
#include <vector>

namespace {

using panes_test::SB;

// What two panes are compared by. The colour and italic lists hold one entry per style in use, in
// ascending order of style number, so equal styles line up at equal indexes and the defaulted ==
// can compare the lists directly.
struct Look {
    int lexer = -1;
    std::vector<int> styles;         // style at every byte
    std::vector<long> fore, back;    // colours of the styles used
    std::vector<int> italic;

    bool operator==(const Look&) const = default;
};

// Reads the look from the editor itself, byte by byte: a character of several bytes adds several
// entries to the styles.
Look LookOf(Sci* ed) {
    Look l;
    l.lexer = ed->Lexer();
    const int n = ed->TextLength();
    // Scintilla styles text lazily, as it is shown. Without a pass over the whole document (0 to
    // -1) the styles further down could still be unset, and the result would depend on how much
    // each pane had painted.
    ed->DF(SB::SCI_COLOURISE, 0, -1);
    std::set<int> used;
    for (int p = 0; p < n; ++p) {
        const int s = static_cast<int>(ed->DF(SB::SCI_GETSTYLEAT, static_cast<uintptr_t>(p)));
        l.styles.push_back(s);
        used.insert(s);
    }
    for (int s : used) {
        l.fore.push_back(static_cast<long>(ed->DF(SB::SCI_STYLEGETFORE, static_cast<uintptr_t>(s))));
        l.back.push_back(static_cast<long>(ed->DF(SB::SCI_STYLEGETBACK, static_cast<uintptr_t>(s))));
        l.italic.push_back(static_cast<int>(ed->DF(SB::SCI_STYLEGETITALIC, static_cast<uintptr_t>(s))));
    }
    return l;
}

// Text for failure messages. It names only the lexer and the style numbers, so two looks that
// differ in colour, italics or the place of a style can print alike.
std::string Describe(const Look& l) {
    std::string s = "lexer " + std::to_string(l.lexer) + " styles";
    std::set<int> used(l.styles.begin(), l.styles.end());
    for (int u : used) s += " " + std::to_string(u);
    return s;
}

class RightPaneHighlight : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->EnsureRightPanelOpen();
    }
    // The left pane's look of the file, then the right pane's after the tab moved there.
    std::pair<Look, Look> OpenAndMove(const QString& path) {
        w->OpenOrSwitchFile(path);
        QTest::qWait(200);
        const Look left = LookOf(LeftEd());
        // A copy, not the pointer: the next line removes the tab from the left pane, and the tab's
        // data must outlive it to be handed to the right one. The left look is taken before this
        // for the same reason.
        TabInfo moved = *Left()->GetTabData(Left()->ActiveIndex());
        Left()->RemoveTabSilent(Left()->ActiveIndex());
        w->EnterSplitMode(moved);
        QTest::qWait(200);
        return {left, LookOf(RightEd())};
    }
};

// The tests below pick entries by index: 0 to 2 for the edits, 3 for Python and 4 for Verilog. A
// new type belongs at the end, or those indexes must change too.
const struct File {
    const char* name;
    const char* text;
} kFiles[] = {
    {"pins.xdc", "# clock\nset_property PACKAGE_PIN E3 [get_ports clk]\ncreate_clock -period 10 [get_ports clk]\n"},
    {"e.vhd", "-- note\nentity e is\n  port (a : in std_logic);\nend entity;\n"},
    {"c.json", "{\"key\": \"value\", \"n\": 12, \"ok\": true, \"list\": [1, 2]}\n"},
    {"s.py", "# comment\ndef f(x):\n    return x + 1  # tail\n"},
    {"m.v", "// comment\nmodule m(input wire a, output reg b);\n  always @(posedge a) b <= 1'b0;\nendmodule\n"},
};

TEST_F(RightPaneHighlight, EveryTypeLooksAsInTheLeftPane) {
    for (const File& f : kFiles) {
        SCOPED_TRACE(f.name);
        const auto [left, right] = OpenAndMove(Write(QString::fromLatin1(f.name), f.text));
        // The comparison of the whole looks covers the lexer as well; checked alone first, a wrong
        // lexer is reported by its number.
        EXPECT_EQ(right.lexer, left.lexer);
        EXPECT_TRUE(right == left) << "left " << Describe(left) << " / right " << Describe(right);
        // Coloured at all: more than one style in use.
        EXPECT_GT(std::set<int>(left.styles.begin(), left.styles.end()).size(), 1u);
    }
}

TEST_F(RightPaneHighlight, EditsAreRestyledAsInTheLeftPane) {
    for (const File& f : {kFiles[0], kFiles[1], kFiles[2]}) {
        SCOPED_TRACE(f.name);
        OpenAndMove(Write(QString::fromLatin1(f.name), f.text));
        // Puts a copy of the file's second line in front of the first. For pins.xdc that is the
        // set_property line, now above "# clock"; c.json has a single line, so section() gives an
        // empty string and only a line break goes in.
        RightEd()->InsertText(0, QString::fromLatin1(f.text).section(QLatin1Char('\n'), 1, 1) + QStringLiteral("\n"));
        QTest::qWait(50);
        const Look edited = LookOf(RightEd());
        // The same text opened in the left pane looks the same.
        const QString again = Write(QStringLiteral("again_") + QString::fromLatin1(f.name), RightEd()->TextBytes());
        // The new name keeps the extension, so the type is the same, but the file is opened afresh
        // and styled from scratch. That is the measure for the styling the right pane did after
        // the edit.
        w->OpenOrSwitchFile(again);
        QTest::qWait(200);
        EXPECT_TRUE(LookOf(LeftEd()) == edited) << Describe(edited);
    }
}

TEST_F(RightPaneHighlight, VerilogAfterConstraintOutput) {
    // Constraint text goes to the output before the Verilog file is opened: what was shown there
    // must not change how either pane colours Verilog.
    w->SetOutput(QStringLiteral("set_property PACKAGE_PIN E3 [get_ports clk]\n"), 1);
    QTest::qWait(50);
    const auto [left, right] = OpenAndMove(Write("after.v", kFiles[4].text));
    EXPECT_TRUE(right == left) << "left " << Describe(left) << " / right " << Describe(right);
}

TEST_F(RightPaneHighlight, PythonCommentsFollowTheItalicSetting) {
    w->RunCommand("ToggleCommentItalic", {});
    const auto [left, right] = OpenAndMove(Write("i.py", kFiles[3].text));
    EXPECT_EQ(right.italic, left.italic);
    RightEd()->DF(SB::SCI_COLOURISE, 0, -1);
    // The file starts with "#", so the style at position 0 is the comment's. Equal italics in both
    // panes would also hold if neither had any; this line proves that one toggle turned them on.
    EXPECT_TRUE(RightEd()->DF(SB::SCI_STYLEGETITALIC, static_cast<uintptr_t>(RightEd()->DF(SB::SCI_GETSTYLEAT, 0))));
}

TEST_F(RightPaneHighlight, LabelsDescribeTheFocusedEditor) {
    w->OpenOrSwitchFile(Write("left.v", "module l; endmodule\n"));
    OpenAndMove(Write("right.xdc", kFiles[0].text));
    // Opened last, so the left pane's active file is neither left.v nor the one moved away. The
    // final check thus tells the active tab from one opened earlier.
    w->OpenOrSwitchFile(Write("left2.v", "module l2; endmodule\n"));
    RightEd()->setFocus();
    // Lets the events of the focus change run before the labels are read.
    QTest::qWait(20);
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::FileName)->text().contains(QStringLiteral("right.xdc")));
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Language)->text().contains(QStringLiteral("XDC")) ||
                w->StatusLabel(MainForm::StatusSlot::Language)->text().contains(QStringLiteral("xdc")))
        << w->StatusLabel(MainForm::StatusSlot::Language)->text().toStdString();
    LeftEd()->setFocus();
    QTest::qWait(20);
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::FileName)->text().contains(QStringLiteral("left2.v")));
}

}  // namespace
