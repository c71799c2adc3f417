// Documents the program styles itself keep, through random edits in the real window, exactly the
// styles their styler gives for the whole current text once pending work has run.
#include "PanesFixture.h"

#include "Editor/DocTypeHighlighter.h"
#include "Editor/JsonHighlighter.h"
#include "Editor/StyleRuns.h"
#include "Editor/VhdlHighlighter.h"
#include "Editor/XdcHighlighter.h"
#include "Editor/XdcHighlighterQueue.h"

#include <QThreadPool>

#include <random>

namespace {

using panes_test::SB;

// GetStyles gives codes without the editor's offset, so each is shifted by kFirstStyle to match
// the style bytes read back: code 0 becomes kFirstStyle itself. The unsigned cast keeps a code
// above 127 from turning negative before the sum.
QByteArray XdcStyles(const QString& text) {
    QByteArray s = XdcHighlighter::GetStyles(text);
    for (char& c : s) c = static_cast<char>(XdcStyleCode::kFirstStyle + static_cast<unsigned char>(c));
    return s;
}

// The styler must return one style per UTF-8 byte, since Check compares its result with the editor
// byte by byte. Neither list may be empty: an index is drawn modulo its size.
struct Language {
    const char* ext;
    QByteArray (*styles)(const QString&);
    std::vector<const char*> lines;      // the document repeats these
    std::vector<const char*> fragments;  // what edits insert
};

// A function-local static is built on first call and lasts to the end of the program, so the
// reference a Case keeps stays valid. Most fragments open or close a string, literal or comment,
// so one insertion can change the styles of text well after it.
const Language& Vhdl() {
    static const Language l{
        "vhd",
        &VhdlHighlighter::Styles,
        {"library ieee; -- 库 comment", "entity e is port (clk : in std_logic);", "  s <= x\"1F\" & '1'; -- c",
         "  report \"a \"\"q\"\" -- no\" severity note;", "  r <= 16#FF#e2 + 2.5e-3; clk'event",
         "  c <= '\n' when a = b else 'z'; -- a literal holding the line feed", "end architecture rtl;"},
        {"\"", "'", "--", "\n", "'\n'", "x\"0", "\"\"", "'a'", "a'b", "16#F", "signal ", " and ", "é", "-"}};
    return l;
}

// Lines are drawn at random, so the string opened by "multi" runs on into whatever line comes
// next.
const Language& Json() {
    static const Language l{
        "json",
        &JsonHighlighter::Styles,
        {"{", "  \"name\": \"value with \\\"escapes\\\"\",", "  \"url\": \"https://example.com/a\",",
         "  \"n\": -12.5e3, \"t\": true, \"z\": null,", "  \"list\": [1, 2, {\"k\": \"multi", "line\"}],",
         "  \"键\": \"值\"", "},"},
        {"\"", "\\\"", ":", "{", "}", "\"key\": ", "true", "https://x.y/z ", "\n", "-1.5e3", ",", "\\"}};
    return l;
}

// Comment signs inside strings and braces inside quotes make the styles depend on what was opened
// earlier, not on the single line.
const Language& Xdc() {
    static const Language l{
        "xdc",
        &XdcStyles,
        {"# pins 引脚", "set_property PACKAGE_PIN A12 [get_ports clk]",
         "set_property -dict {PACKAGE_PIN B3 IOSTANDARD LVCMOS33} [get_ports {led[0] led[1]}]",
         "create_clock -period 10.000 -name sys [get_ports clk]", "puts \"text with # and {brace\"",
         "set_input_delay 2 -clock sys [get_ports \"d_in\"]"},
        {"#", "\"", "{", "}", "[get_ports a]", "get_ports {x y}", "\n", "LVCMOS18 ", "set_property ", " 12"}};
    return l;
}

// Draws from the caller's generator before any edit does, so the seed fixes both the document and
// the edits after it. An entry that holds its own line feed makes the text longer than the given
// number of lines.
QByteArray Document(const Language& l, int lines, std::mt19937& rng) {
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += l.lines[rng() % l.lines.size()];
        text += '\n';
    }
    return text;
}

QByteArray EditorStyles(Sci* ed) {
    const int n = static_cast<int>(ed->DF(SB::SCI_GETLENGTH));
    QByteArray s(n, '\0');
    for (int p = 0; p < n; ++p) s[p] = static_cast<char>(ed->DF(SB::SCI_GETSTYLEAT, static_cast<uintptr_t>(p)));
    return s;
}

// Holds a reference, so the language must outlive the case.
struct Case {
    const char* name;
    const Language& language;
    int lines;
    int edits;
    bool right = false;  // edited in the right pane
};

// googletest finds this by argument lookup and prints the name instead of the object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StyledEditProperty : public panes_test::PanesFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Lets the per-edit restyle, the pause's restyle and background styling finish.
    Sci* Ed() const { return GetParam().right ? RightEd() : LeftEd(); }
    // The order matters within a round: the wait lets the pause's timer fire, the pool then
    // finishes any worker that started, and the event loop delivers what it posted. That may start
    // more work, hence the loop. After 100 rounds it gives up without failing and leaves the
    // verdict to Check.
    void Settle() {
        Sci* ed = Ed();
        XdcHighlightQueue& queue = w->DocHighlighter()->XdcQueue();
        for (int round = 0; round < 100; ++round) {
            QTest::qWait(StyleRuns::kPauseMs + 30);
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            if (!StyleRuns::PassPending(ed) && !queue.XdcStyling() && !queue.XdcWaiting()) break;
        }
        QCoreApplication::processEvents();
    }
    // A byte position at a character start.
    static int CharStart(Sci* ed, int p) {
        // Asking for the position before p + 1 gives the start of the character that covers byte
        // p. With a two-byte character at 4 and 5, both p = 4 and p = 5 give 4. The end of the
        // text is returned as it is.
        const int n = static_cast<int>(ed->DF(SB::SCI_GETLENGTH));
        p = std::clamp(p, 0, n);
        if (p == n) return p;
        return static_cast<int>(ed->DF(SB::SCI_POSITIONBEFORE, static_cast<uintptr_t>(p + 1)));
    }
    void Check(const Language& l, const std::string& step) {
        Sci* ed = Ed();
        const QByteArray text = ed->TextBytes();
        const QByteArray want = l.styles(QString::fromUtf8(text));
        const QByteArray got = EditorStyles(ed);
        // Sizes must agree before the loop indexes both arrays.
        ASSERT_EQ(got.size(), want.size()) << step;
        for (int p = 0; p < want.size(); ++p) {
            if (got[p] != want[p]) {
                // Shows up to 60 bytes from 30 before the mismatch: p = 100 shows from 70, p = 10
                // from 0.
                const int from = std::max(0, p - 30);
                FAIL() << step << ": style " << int(static_cast<unsigned char>(got[p])) << " at " << p << ", whole text gives "
                       << int(static_cast<unsigned char>(want[p])) << "; text about it: \""
                       << text.mid(from, 60).toStdString() << "\"";
            }
        }
    }
};

TEST_P(StyledEditProperty, StylesEqualWholeTextStylingAfterRandomEdits) {
    const Case& c = GetParam();
    const Language& l = c.language;
    // A fixed seed makes a failure repeatable. Cases of one language with equal line counts, such
    // as VhdlSmall and VhdlRight, start from the same document.
    std::mt19937 rng(1234 + c.lines);
    const QString path = Write(QStringLiteral("doc.") + QLatin1String(l.ext), Document(l, c.lines, rng));
    w->OpenOrSwitchFile(path);
    if (c.right) {
        w->EnsureRightPanelOpen();
        // Copied by value before the tab is removed, so the hand-over does not rest on the
        // pointer.
        TabInfo moved = *Left()->GetTabData(Left()->ActiveIndex());
        Left()->RemoveTabSilent(Left()->ActiveIndex());
        w->EnterSplitMode(moved);
        QTest::qWait(50);
    }
    Sci* ed = Ed();
    ASSERT_EQ(ed->Lexer(), 0) << "styled by the program";
    Settle();
    Check(l, "opened");
    // Edits cluster about a few places, as typing does, with some anywhere.
    int focus = static_cast<int>(ed->DF(SB::SCI_GETLENGTH)) / 2;
    for (int e = 0; e < c.edits; ++e) {
        const int n = static_cast<int>(ed->DF(SB::SCI_GETLENGTH));
        // One edit in eight moves the focus. The + 1 makes the end of the text reachable and
        // avoids a modulo by zero when the text is empty.
        if (rng() % 8 == 0) focus = static_cast<int>(rng() % uint32_t(n + 1));
        // The offset runs from -100 to 99: focus 20 with a draw of 30 gives -50, which CharStart
        // clamps to 0.
        const int at = CharStart(ed, focus + int(rng() % 200) - 100);
        std::string step = "edit " + std::to_string(e);
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2: {
            const char* f = l.fragments[rng() % l.fragments.size()];
            ed->InsertText(at, QString::fromUtf8(f));
            step += " insert \"" + std::string(f) + "\" at " + std::to_string(at);
            break;
        }
        case 3: {  // typed through the window's key handling
            ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(at));
            const char* f = l.fragments[rng() % l.fragments.size()];
            Type(ed, QString::fromUtf8(f).left(3));
            // Closes any completion list, so it cannot take part in the next edit.
            ed->AutoCCancel();
            step += " typed at " + std::to_string(at);
            break;
        }
        case 4:
        case 5: {  // over line ends too
            // The message takes a length, not an end. Snapping back to a character start can make
            // it 0, as it is at the end of the text.
            const int to = CharStart(ed, at + 1 + int(rng() % 80));
            ed->DF(SB::SCI_DELETERANGE, static_cast<uintptr_t>(at), to - at);
            step += " delete " + std::to_string(at) + ".." + std::to_string(to);
            break;
        }
        case 6: {  // paste of a stretch from elsewhere
            // Both ends lie on character starts, so the pasted stretch never splits a character.
            const int from = CharStart(ed, int(rng() % uint32_t(n + 1)));
            const int to = CharStart(ed, from + int(rng() % 300));
            ed->InsertText(at, ed->GetTextRange(from, to - from));
            step += " paste at " + std::to_string(at);
            break;
        }
        case 7:
            ed->DF(SB::SCI_UNDO);
            step += " undo";
            break;
        // Has an effect only while undone edits remain, since a new edit discards them.
        case 8:
            ed->DF(SB::SCI_REDO);
            step += " redo";
            break;
        default: {  // replace a selection
            // May equal the start, which makes this a plain insertion.
            const int to = CharStart(ed, at + int(rng() % 20));
            ed->DF(SB::SCI_SETSEL, static_cast<uintptr_t>(at), to);
            ed->DF(SB::SCI_REPLACESEL, 0, QString::fromUtf8(l.fragments[rng() % l.fragments.size()]));
            step += " replace " + std::to_string(at) + ".." + std::to_string(to);
            break;
        }
        }
        // Several edits sometimes reach one restyle.
        if (rng() % 3) QCoreApplication::processEvents();
        // Settling costs at least one pause, so ten edits share a check. The step names only the
        // latest of them; an earlier one may have caused the mismatch.
        if (e % 10 == 9 || e + 1 == c.edits) {
            Settle();
            Check(l, step);
            // A fatal failure inside Check returns only from Check, so the loop has to stop here.
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Documents, StyledEditProperty,
                         ::testing::Values(Case{"VhdlSmall", Vhdl(), 40, 150}, Case{"VhdlLarge", Vhdl(), 10500, 60},
                                           Case{"JsonSmall", Json(), 60, 80}, Case{"JsonLarge", Json(), 10500, 40},
                                           Case{"XdcSmall", Xdc(), 60, 80}, Case{"XdcLarge", Xdc(), 10500, 40},
                                           Case{"VhdlRight", Vhdl(), 40, 60, true},
                                           Case{"JsonLargeRight", Json(), 10500, 30, true},
                                           Case{"XdcLargeRight", Xdc(), 10500, 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
