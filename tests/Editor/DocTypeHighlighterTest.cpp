/*
 * Tests how the styling of two editor panes follows the active tab and its text. The fixture
 * connects tab activation and left-hand text changes to a DocTypeHighlighter, which picks the
 * lexer, fills the labels and writes three mode flags that the tests read directly. Part of the
 * work runs on pool threads or as posted events, so tests call Settle() before they look at a
 * result. The second fixture adds preprocessor shading and checks what a tab shows when it comes
 * back after being hidden, changed or closed.
 */
#include "Editor/DocTypeHighlighter.h"

#include "Editor/HighlightConfig.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Editor/XdcHighlighter.h"
#include "Editor/XdcHighlighterQueue.h"
#include "common/ShadedView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two panes over real editors and tab managers, wired the way the main window wires them.
class Panes : public ::testing::Test {
protected:
    // The callbacks use `doc`, so they are set after it is built, but before the first tabs are
    // added, so that those are activated through them too.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        left = new Sci;
        right = new Sci;
        // The layout makes the window the parent of both editors, so the window deletes them and
        // the fixture keeps plain pointers.
        layout->addWidget(left);
        layout->addWidget(right);
        window->resize(1000, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        HighlightConfig::Host hh;
        hh.IsDark = [] { return true; };
        hh.MarkJsonMode = [this] { json = true; };
        highlight = std::make_unique<HighlightConfig>(std::vector<Sci*>{left, right}, hh);

        leftTabs = std::make_unique<TabManager>(left, new QScrollArea(window.get()));
        rightTabs = std::make_unique<TabManager>(right, new QScrollArea(window.get()));
        leftTabs->DisableTabReuse = true;
        rightTabs->DisableTabReuse = true;

        DocTypeHighlighter::Host h;
        h.Left = left;
        h.Right = right;
        h.LeftTabs = leftTabs.get();
        h.RightTabs = rightTabs.get();
        h.Highlight = highlight.get();
        // The highlighter works on the fixture's own flags through these pointers, so a test can
        // read a flag or set one by hand.
        h.Constraint = &constraint;
        h.Json = &json;
        h.Vhdl = &vhdl;
        h.LanguageLabel = [this] { return &language; };
        h.FileNameLabel = [this] { return &fileName; };
        h.CursorLabel = [this] { return &cursor; };
        // The left editor is the answer whenever the right one has no focus, also when neither
        // has.
        h.FocusedEditor = [this] { return right->hasFocus() ? right : left; };
        doc = std::make_unique<DocTypeHighlighter>(h);

        leftTabs->ActiveTabChanged = [this] {
            doc->HighlightLeftActivation();
            doc->UpdateFileTypeHint(true);
            doc->UpdateStatusFileName();
        };
        // Unlike the left pane, activation here refreshes neither the type hint nor the file name.
        rightTabs->ActiveTabChanged = [this] { doc->HighlightRightActivation(); };
        QObject::connect(left, &Sci::TextChanged, [this] {
            // Uses the flag as it was before this change; the detection after it may then switch
            // the mode.
            if (constraint) doc->QueueXdcHighlight(left);
            doc->RedetectLeftContent();
        });
        // Each pane starts with an untitled tab at index 0, so the tabs a test adds begin at 1.
        leftTabs->AddTab(QString::fromUtf8("📥 输入"), "", "", false);
        rightTabs->AddTab(QString::fromUtf8("📋 输出"), "", "", false);
        Settle();
    }
    // Pending work is finished first, because its callbacks reach into these objects. The
    // highlighter goes before the tab managers and the configuration it points to, and the window
    // goes last since it owns the editors. The cache is static and would otherwise carry over into
    // the next test.
    void TearDown() override {
        Settle();
        doc.reset();
        leftTabs.reset();
        rightTabs.reset();
        highlight.reset();
        window.reset();
        XdcHighlightCache::Clear();
    }
    // A pool job can post an event, and handling that event can start another job, so waiting and
    // delivering are repeated for three rounds.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }
    int StyleAt(Sci* e, int pos) {
        // Scintilla styles text only when it is needed, so the whole document is styled before the
        // byte is read.
        e->DF(Sci::SCI_COLOURISE, 0, -1);
        return int(e->DF(Sci::SCI_GETSTYLEAT, uintptr_t(pos)));
    }
    // Always three characters in the order constraint, JSON, VHDL, with a dash for a flag that is
    // off.
    std::string Flags() const { return std::string(constraint ? "C" : "-") + (json ? "J" : "-") + (vhdl ? "V" : "-"); }
    // Replaces the whole text in one go and does not type it letter by letter. The focus is set
    // first so that the left pane counts as the focused editor.
    void Type(const QString& text) {
        left->setFocus();
        left->SetText(text);
        Settle();
    }

    std::unique_ptr<QWidget> window;
    Sci* left = nullptr;
    Sci* right = nullptr;
    std::unique_ptr<HighlightConfig> highlight;
    std::unique_ptr<TabManager> leftTabs, rightTabs;
    std::unique_ptr<DocTypeHighlighter> doc;
    bool constraint = false, json = false, vhdl = false;
    QLabel language, fileName, cursor;
};

// The two a.v rows differ only in their text: "library ieee;" makes a .v file VHDL, so the content
// can outweigh the extension. Each row also has to clear the flag set by the one before it.
TEST_F(Panes, LeftActivationChoosesLexerAndFlags) {
    const struct {
        const char* path;
        const char* text;
        int lexer;
        const char* flags;
    } rows[] = {
        {"/w/a.py", "x = 1", SciRes::LexerPython, "---"},
        {"/w/pins.xdc", "set_property PACKAGE_PIN W5 [get_ports clk]", SciRes::LexerContainer, "C--"},
        {"/w/a.c", "int x;", SciRes::LexerCFamily, "---"},
        {"/w/a.h", "int x;", SciRes::LexerCFamily, "---"},
        {"/w/a.json", "{\"a\": 1}", SciRes::LexerContainer, "-J-"},
        {"/w/a.vhd", "entity e is end;", SciRes::LexerContainer, "--V"},
        {"/w/a.v", "library ieee;", SciRes::LexerContainer, "--V"},
        {"/w/a.v", "module m; endmodule", SciRes::LexerCFamily, "---"},
    };
    // Each row opens its own tab after the one at index 0, so pins.xdc ends up at index 2.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        leftTabs->AddTab(QString(r.path).section('/', -1), r.text, r.path, false);
        Settle();
        EXPECT_EQ(left->Lexer(), r.lexer);
        EXPECT_EQ(Flags(), r.flags);
    }
    // The constraint document was styled by the background run; switching back restyles it.
    leftTabs->SwitchTo(2, true, false);
    Settle();
    EXPECT_EQ(StyleAt(left, 0), 64 + 3) << "set_property";
    // "set_property " takes 13 bytes and "PACKAGE_PIN " 12, so W5 starts at 25.
    EXPECT_EQ(StyleAt(left, 25), 64 + 6) << "W5";
    EXPECT_EQ(language.text(), QString::fromUtf8("📄 XDC"));
    EXPECT_EQ(fileName.text(), "pins.xdc");
}

TEST_F(Panes, UnknownExtensionGetsCFamilyWithoutKeywords) {
    leftTabs->AddTab("notes.txt", "module m;", "/w/notes.txt", false);
    Settle();
    EXPECT_EQ(left->Lexer(), SciRes::LexerCFamily);
    EXPECT_EQ(StyleAt(left, 0), SciRes::CIdentifier) << "no keyword set holds module";
    // The label has no page sign when the type does not come from the extension; top.V and run.tcl
    // below get the sign.
    EXPECT_EQ(language.text(), "Verilog");
    // The upper-case extension has to count as .v.
    leftTabs->AddTab("top.V", "module m;", "/w/top.V", false);
    Settle();
    EXPECT_EQ(StyleAt(left, 0), SciRes::CWord);
    EXPECT_EQ(language.text(), QString::fromUtf8("📄 Verilog"));
    leftTabs->AddTab("run.tcl", "puts hi", "/w/run.tcl", false);
    Settle();
    EXPECT_TRUE(constraint) << "a Tcl file is styled as constraint text";
    EXPECT_EQ(language.text(), QString::fromUtf8("📄 Tcl"));
}

TEST_F(Panes, RightPaneNeverChangesTheFlags) {
    leftTabs->AddTab("pins.xdc", "create_clock -period 10 [get_ports clk]", "/w/pins.xdc", false);
    Settle();
    // The starting state for the rest of the test: three different document types are opened on
    // the right, and the left pane's flag must outlast them all.
    ASSERT_EQ(Flags(), "C--");
    rightTabs->AddTab("a.json", "{\"a\": 1}", "/w/a.json", false);
    Settle();
    EXPECT_EQ(right->Lexer(), SciRes::LexerContainer);
    EXPECT_EQ(Flags(), "C--") << "JSON styling in the right pane leaves the JSON flag";
    rightTabs->AddTab("b.xdc", "set_property PACKAGE_PIN W5 [get_ports clk]", "/w/b.xdc", false);
    Settle();
    // The fixture connects no text handler to the right editor, so this styling comes from the
    // tab's activation alone.
    EXPECT_EQ(StyleAt(right, 25), 64 + 6) << "styled at once in the right pane";
    rightTabs->AddTab("c.py", "x = 1", "/w/c.py", false);
    Settle();
    EXPECT_EQ(right->Lexer(), SciRes::LexerPython);
    EXPECT_EQ(Flags(), "C--");
}

TEST_F(Panes, UntitledDocumentFollowsItsContent) {
    // The order of the texts matters: each one is judged from the lexer and flags the previous one
    // left behind.
    Type("entity e is");
    EXPECT_EQ(left->Lexer(), SciRes::LexerContainer);
    EXPECT_EQ(Flags(), "--V");
    EXPECT_EQ(language.text(), "VHDL");
    // Emptying the document takes back the VHDL mode as well as its lexer.
    Type("");
    EXPECT_EQ(left->Lexer(), SciRes::LexerCFamily);
    EXPECT_EQ(Flags(), "---");
    Type("module m;");
    EXPECT_EQ(StyleAt(left, 0), SciRes::CWord) << "the Verilog keyword sets are back";

    Type("set_property PACKAGE_PIN W5");
    EXPECT_EQ(left->Lexer(), SciRes::LexerCFamily) << "set_property alone is not constraint text";
    Type("set_property PACKAGE_PIN W5 [get_ports clk]");
    EXPECT_EQ(left->Lexer(), SciRes::LexerContainer);
    EXPECT_TRUE(constraint);
    EXPECT_EQ(language.text(), "XDC");
    EXPECT_EQ(StyleAt(left, 0), 64 + 3);

    Type("def f(x):\n    return x");
    EXPECT_EQ(left->Lexer(), SciRes::LexerPython);
    EXPECT_FALSE(constraint);
    Type("module m; wire w; endmodule");
    EXPECT_EQ(left->Lexer(), SciRes::LexerPython) << "once Python, stays Python";
}

TEST_F(Panes, SwitchingTabsKeepsTheirCaret) {
    leftTabs->AddTab("a.v", "module a;\nwire w;\nendmodule", "/w/a.v", false);
    // "module a;" and its line feed take 10 bytes, so 14 is just after "wire" on the second line.
    left->SetSelection(14, 14);
    leftTabs->AddTab(QString::fromUtf8("new 1"), "x\ny\nz", "", false);
    // Just before the z. This tab has no path, so its type is looked for in its content.
    left->SetSelection(4, 4);
    leftTabs->SwitchTo(1, true, false);
    Settle();
    EXPECT_EQ(left->CurrentPosition(), 14) << "the content check during loading must not save over the caret";
    leftTabs->SwitchTo(2, true, false);
    Settle();
    EXPECT_EQ(left->CurrentPosition(), 4);
}

TEST_F(Panes, CursorLabelCountsBytes) {
    // The two Chinese characters take three bytes each, so the blank is at byte 6 and is shown as
    // column 7, not 3. The second line starts at byte 10, so byte 11 is its column 2.
    Type(QString::fromUtf8("\xE6\x97\xB6\xE9\x92\x9F ab\nx"));
    left->SetCurrentPosition(6);
    left->SetSelection(6, 6);
    doc->UpdateCursorStatus();
    EXPECT_EQ(cursor.text(), QString::fromUtf8("行:1  列:7"));
    left->SetSelection(11, 11);
    doc->UpdateCursorStatus();
    EXPECT_EQ(cursor.text(), QString::fromUtf8("行:2  列:2"));
}

TEST_F(Panes, ActivatingTheOutputTabDropsALargeDocumentsShading) {
    QString big = "`ifdef NOT_SET\n";
    // With the two directive lines the text is two lines longer than the limit, which sends its
    // analysis to the background.
    for (int i = 0; i < PreprocShading::kSyncLineLimit; ++i) big += "wire w;\n";
    big += "`endif";
    rightTabs->AddTab("big.v", big, "/w/big.v", false);
    Settle();
    ASSERT_TRUE(PreprocShading::HasCachedAnalysis(right)) << "analysed in the background";
    ASSERT_NE(right->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, right->PositionFromLine(1)), 0);

    rightTabs->SwitchTo(0, true, false);
    right->SetText("lint report\nline 2\nline 3");
    Settle();
    EXPECT_FALSE(PreprocShading::HasCachedAnalysis(right));
    // Shading is also drawn on scrolling, so the view is scrolled before checking that no byte
    // still carries the mark.
    HighlightConfig::OnScrolled(right);
    for (int pos = 0; pos < right->TextLength(); ++pos)
        ASSERT_EQ(right->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, pos), 0) << pos;
}

TEST_F(Panes, PreprocRefreshIsQueuedOncePerEditor) {
    leftTabs->AddTab("a.v", "`ifdef A\nx\n`endif", "/w/a.v", false);
    Settle();
    EXPECT_NE(left->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, left->PositionFromLine(1)), 0);
    doc->SchedulePreprocRefresh(left);
    // The second request joins the first: one round of events clears the pending state.
    doc->SchedulePreprocRefresh(left);
    EXPECT_TRUE(doc->PreprocPending(left));
    Settle();
    EXPECT_FALSE(doc->PreprocPending(left));
    // Set by hand; the highlighter sees it through the pointer given at setup.
    constraint = true;
    doc->RefreshPreprocForMgr(leftTabs.get());
    EXPECT_FALSE(doc->PreprocPending(left)) << "no refresh while a document-mode flag is set";
    constraint = false;
    doc->RefreshPreprocForMgr(leftTabs.get());
    EXPECT_TRUE(doc->PreprocPending(left));
}

TEST_F(Panes, MultiLineClickSelectionCollapses) {
    Type("aaa\nbbb\nccc\n");
    // Runs from the first line into the second without covering either, so it is collapsed to a
    // caret.
    left->SetSelection(1, 6);
    DocTypeHighlighter::ClearMultiClickLineSelection(left);
    EXPECT_EQ(left->SelectionStart(), left->SelectionEnd());
    // The end, byte 8, already lies on the next line, yet exactly one line is covered. It must not
    // be taken for a selection over two lines.
    left->SetSelection(4, 8);  // a whole line with its line feed stays
    DocTypeHighlighter::ClearMultiClickLineSelection(left);
    EXPECT_EQ(left->SelectionEnd() - left->SelectionStart(), 4);
    // Selecting the whole document is kept too, although it covers several lines.
    left->SetSelection(0, left->TextLength());
    DocTypeHighlighter::ClearMultiClickLineSelection(left);
    EXPECT_EQ(left->SelectionEnd(), left->TextLength());
}

// ---- a tab shown again

using shaded_view::Blocks;
using shaded_view::Dead;
using shaded_view::ViewOf;

class TabReturn : public Panes {
protected:
    void SetUp() override {
        // Has to come first, as it creates the editor and the highlighter used below. Its own text
        // handler is thereby connected earlier and runs earlier, so the lexer has been chosen
        // again by the time the handler here tests it.
        Panes::SetUp();
        // The window's text handler: a Verilog text is shaded again after each change.
        QObject::connect(left, &Sci::TextChanged, [this] {
            if (left->Lexer() == SciRes::LexerCFamily) doc->SchedulePreprocRefresh(left);
        });
    }
    // Opens the design with its view and caret around `line`, shaded, then a small tab after it.
    int OpenAt(int lines, int line) {
        const int index = leftTabs->AddTab("big.v", Blocks(lines), "/w/big.v", false);
        // Lets the analysis finish, so that the scroll handler below has something to draw.
        Settle();
        leftTabs->ApplyDeferredFirstVisibleLine(false);  // as the window does after a switch
        // Leaves three lines visible above the chosen one, so its directive and both branches can
        // be in view.
        left->SetFirstVisibleLine(line - 3);
        left->SetSelection(left->PositionFromLine(line), left->PositionFromLine(line));
        HighlightConfig::OnScrolled(left);  // the window's scroll handler
        left->viewport()->repaint();
        return index;
    }
    // The address is taken while the tab is open; the first test below asks about it again after
    // the tab is closed.
    void* DocumentOf(int index) { return leftTabs->GetTabDataNoSave(index)->Document.get(); }
};

TEST_F(TabReturn, TheViewComesBackAsItWasAndALargeDocumentIsNotAnalysedAgain) {
    for (const int lines : {400, PreprocShading::kSyncLineLimit + 2000}) {
        SCOPED_TRACE(lines);
        const int line = 1 + 10 * (lines / 20);  // an `ifdef in the middle
        const int big = OpenAt(lines, line);
        ASSERT_TRUE(Dead(left, line + 1));
        const std::vector<long> before = ViewOf(left);
        void* document = DocumentOf(big);
        const bool large = lines > PreprocShading::kSyncLineLimit;

        const int small = leftTabs->AddTab("s.v", "module s;\nendmodule\n", "/w/s.v", false);
        Settle();
        // Hiding the tab puts the analysis aside only for a document above the limit.
        EXPECT_EQ(PreprocShading::HasShelvedAnalysis(document), large);
        leftTabs->SwitchTo(big, true, false);
        // Read before the queued work runs, so a refresh that asked for a new analysis would raise
        // the number by the time of the check below.
        const int request = PreprocShading::RequestNumber(left);
        Settle();
        EXPECT_EQ(ViewOf(left), before);
        if (large) EXPECT_EQ(PreprocShading::RequestNumber(left), request) << "the analysis kept was drawn";

        // A closed tab takes what was kept for it along.
        leftTabs->SwitchTo(small, true, false);
        Settle();
        // The small tab is in front, so the large document is closed while hidden, with its
        // analysis still put aside.
        ASSERT_TRUE(leftTabs->RemoveTabSilent(big));
        leftTabs->SwitchTo(0, true, false);
        EXPECT_FALSE(PreprocShading::HasShelvedAnalysis(document));
        // Removing the large tab moved the small one down by one, so its old index no longer
        // holds; it is now the last tab.
        ASSERT_TRUE(leftTabs->RemoveTabSilent(leftTabs->Count() - 1));
        Settle();
    }
}

// The text of a hidden tab replaced, to one of the same length and lines that flips a branch in
// the view: what it shows is what a fresh analysis gives.
TEST_F(TabReturn, ADocumentChangedBeforeItsReturnIsAnalysedAfresh) {
    const int lines = PreprocShading::kSyncLineLimit + 2000;
    const int line = 1 + 10 * (lines / 20);
    // Turning the condition round swaps the branches: the line after the directive becomes live
    // and the else branch, five lines below the directive, becomes dead.
    QStringList flipped = Blocks(lines).split('\n');
    flipped[line] = "`ifndef NOTSET";  // as long as the `ifdef it replaces
    // The text can change in two ways: written into the tab's record while it is hidden and loaded
    // by the switch, or handed over together with the switch. In both, an analysis put aside for
    // the old text must not be drawn.
    const struct {
        const char* name;
        std::function<void(TabManager&, int, const QString&)> replace;
    } rows[] = {
        {"set into the record, loaded on return",
         [](TabManager& m, int i, const QString& t) {
             m.GetTabDataNoSave(i)->Text = t;
             m.SwitchTo(i, true, false);
         }},
        {"replaced as it is shown again", [](TabManager& m, int i, const QString& t) { m.SwitchAndSetText(i, t, true); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int big = OpenAt(lines, line);
        leftTabs->AddTab("s.v", "module s;\nendmodule\n", "/w/s.v", false);
        Settle();
        row.replace(*leftTabs, big, flipped.join('\n'));
        // The shading checks mean something only if the new text has really arrived.
        ASSERT_EQ(left->Text(), flipped.join('\n'));
        Settle();
        left->SetFirstVisibleLine(line - 3);
        HighlightConfig::OnScrolled(left);
        EXPECT_FALSE(Dead(left, line + 1));
        EXPECT_TRUE(Dead(left, line + 5)) << "the else branch";
        const std::vector<long> shown = ViewOf(left);
        // Throws the analysis away and makes a new one, so the view noted above is compared with a
        // result that owes nothing to the hidden time.
        PreprocShading::Invalidate(left);
        PreprocShading::RefreshPreproc(left);
        Settle();
        EXPECT_EQ(shown, ViewOf(left));
        while (leftTabs->Count() > 1) leftTabs->RemoveTabSilent(1);
        Settle();
    }
}

// A tab whose lexer or words change while it is hidden is styled by the new ones on its return.
TEST_F(TabReturn, ANewLexerOrWordsRestyleTheReturningTab) {
    // A .txt file has the C family lexer with no words, .v adds the Verilog words, and .py brings
    // another lexer. So the first two rows change only the words, and the last two change the
    // lexer.
    const struct {
        const char *from, *to;
        bool defWord, moduleWord;
    } rows[] = {
        {"/w/a.txt", "/w/a.v", false, true},
        {"/w/a.v", "/w/a.txt", false, false},
        {"/w/a.v", "/w/a.py", true, false},
        {"/w/a.py", "/w/a.v", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        const int a = leftTabs->AddTab("a", "def f;\nmodule m;\n", row.from, false);
        Settle();
        leftTabs->AddTab("s.v", "module s;\n", "/w/s.v", false);
        Settle();
        // Written straight into the record, so nothing is told of the change before the switch.
        leftTabs->GetTabDataNoSave(a)->FilePath = row.to;
        leftTabs->SwitchTo(a, true, false);
        // Read before anything is drawn.
        EXPECT_EQ(left->DF(Sci::SCI_GETSTYLEAT, 0) != SciRes::CIdentifier, row.defWord);
        // "def f;" and its line feed take 7 bytes, so this is the start of "module". StyleAt is
        // not used because it would restyle the text itself. The C and Python lexers use the same
        // number for a plain identifier, so one comparison serves all rows.
        EXPECT_EQ(left->DF(Sci::SCI_GETSTYLEAT, 7) != SciRes::CIdentifier, row.moduleWord);
        while (leftTabs->Count() > 1) leftTabs->RemoveTabSilent(1);
        Settle();
    }
}

}  // namespace
