// Restyles after an edit read the text where it lies and end with the whole-text styles.
#include "Editor/JsonHighlighter.h"
#include "Editor/Sci.h"
#include "Editor/StyleRuns.h"
#include "Editor/VhdlHighlighter.h"
#include "common/ShownEditor.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

// Scintilla keeps one style per UTF-8 byte, so the result has one entry for each byte of the
// document and compares directly with what a highlighter's own Styles returns.
QByteArray Styles(Sci* ed) {
    QByteArray s(int(ed->DF(SB::SCI_GETLENGTH)), '\0');
    for (int p = 0; p < s.size(); ++p) s[p] = char(ed->DF(SB::SCI_GETSTYLEAT, uintptr_t(p)));
    return s;
}

QByteArray Repeat(const char* line, int lines) {
    QByteArray t;
    for (int i = 0; i < lines; ++i) t += line;
    return t;
}

struct Row {
    const char* name;
    void (*full)(Sci*);
    void (*change)(Sci*);
    QByteArray (*styles)(const QString&);
    QByteArray text;
    const char* typed;
    bool paused;  // the whole pass waits for a pause
};

TEST(StyleRunsChange, EditRestyleLeavesTheGapAndEndsWithWholeTextStyles) {
    // The VHDL text is well over kLargeLines lines long and still expects no waiting pass. For
    // JSON the size decides: kLargeLines + 10 lines wait for a pause, 50 lines are finished at
    // once.
    const Row rows[] = {
        {"vhdl", VhdlHighlighter::Highlight, VhdlHighlighter::HighlightChange, VhdlHighlighter::Styles,
         Repeat("  s <= x\"1F\"; -- c\n  c <= '\n' ;\n", StyleRuns::kLargeLines), "\"open", false},
        {"json large", JsonHighlighter::Highlight, JsonHighlighter::HighlightChange, JsonHighlighter::Styles,
         Repeat("{\"k\": \"v\", \"n\": 1},\n", StyleRuns::kLargeLines + 10), "\"open", true},
        {"json small", JsonHighlighter::Highlight, JsonHighlighter::HighlightChange, JsonHighlighter::Styles,
         Repeat("{\"k\": \"v\", \"n\": 1},\n", 50), "\"open", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto ed = TestEditors::Shown(600, 300);
        ed->SetLexer(0);
        ed->SetTextBytes(r.text);
        r.full(ed.get());
        // Typing in the middle leaves the gap away from both ends of the buffer, so a restyle that
        // asked for the text as one contiguous block would have to move it and be noticed.
        const int at = ed->PositionFromLine(ed->LinesCount() / 2);
        ed->InsertText(at, QString::fromUtf8(r.typed));
        const long gap = ed->DF(SB::SCI_GETGAPPOSITION);
        r.change(ed.get());
        EXPECT_EQ(ed->DF(SB::SCI_GETGAPPOSITION), gap) << "the text is read without moving the gap";
        EXPECT_EQ(StyleRuns::PassPending(ed.get()), r.paused);
        if (r.paused) {
            EXPECT_NE(Styles(ed.get()), r.styles(ed->Text())) << "the quote opens a string to the end";
            ASSERT_TRUE(QTest::qWaitFor([&] { return !StyleRuns::PassPending(ed.get()); }, 5000));
        }
        EXPECT_EQ(Styles(ed.get()), r.styles(ed->Text()));
        EXPECT_EQ(ed->DF(SB::SCI_GETGAPPOSITION), gap);
    }
}

TEST(StyleRunsChange, PassIsDroppedWhenForgottenOrTheLexerChanges) {
    auto ed = TestEditors::Shown(600, 300);
    ed->SetLexer(0);
    ed->SetTextBytes(Repeat("{\"k\": 1},\n", StyleRuns::kLargeLines + 10));
    JsonHighlighter::Highlight(ed.get());
    ed->InsertText(0, "\"");
    JsonHighlighter::HighlightChange(ed.get());
    ASSERT_TRUE(StyleRuns::PassPending(ed.get()));
    // Dropping the first pass by hand leaves nothing pending, so the second half starts a pass of
    // its own and tests the lexer change alone.
    StyleRuns::Forget(ed.get());
    EXPECT_FALSE(StyleRuns::PassPending(ed.get()));

    ed->InsertText(0, "\"");
    JsonHighlighter::HighlightChange(ed.get());
    ed->SetLexer(3);  // another document type took the editor
    // Styling from 0 to -1 covers the whole document, so the snapshot below is complete before the
    // wait starts.
    ed->DF(SB::SCI_COLOURISE, 0, -1);
    const QByteArray lexed = Styles(ed.get());
    // Waiting 100 ms beyond the pause gives a surviving pass time to run and overwrite the lexer's
    // styles, which the comparison would then show.
    QTest::qWait(StyleRuns::kPauseMs + 100);
    EXPECT_EQ(Styles(ed.get()), lexed);
}

}  // namespace
