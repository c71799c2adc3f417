/*
 * Checks which bytes of an editor are shaded as inactive code or as directive words, by reading
 * the indicators back from the control. RefreshPreproc shades a document of up to kSyncLineLimit
 * lines in whole before it returns; a larger one is analysed in the background, cached and drawn
 * around the view, so those tests let the thread pool and the posted events finish before they
 * look. The tests with random edits compare the drawn runs with a full analysis of the same text.
 * Two more tests cover the styles and colours of the constraint highlighter.
 */
#include "Text/PreprocAnalysis.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/XdcHighlighter.h"
#include "Base/ColorTheme.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

class ShadedEditor : public ::testing::Test {
protected:
    void SetUp() override {
        sci = std::make_unique<Sci>();
        sci->resize(600, 400);
        sci->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
    }
    void TearDown() override {
        // Background runs end here, while the editor still exists, instead of reaching into the
        // next test.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        sci.reset();
    }
    bool Has(int indicator, int pos) { return sci->DF(Sci::SCI_INDICATORVALUEAT, uintptr_t(indicator), pos) != 0; }
    // The column counts bytes, not characters. A column of -1 is the line feed that ends the line
    // before.
    bool Dead(int line, int col = 0) { return Has(SciRes::IndicPreprocDead, sci->PositionFromLine(line) + col); }
    bool Directive(int line, int col = 0) {
        return Has(SciRes::IndicPreprocDirective, sci->PositionFromLine(line) + col);
    }
    // A text of `lines` lines whose lines 1 to lines-2 lie in an inactive branch.
    static QString Inactive(int lines) {
        QString t = "`ifdef NOT_SET\n";
        for (int i = 1; i < lines - 1; ++i) t += "wire w;\n";
        // No line feed follows: it would add an empty line, and the tests at the limit need the
        // exact number of lines.
        return t + "`endif";
    }
    void Load(const QString& text) { sci->SetText(text); }
    // Lets every background analysis finish and its continuation run.
    static void Settle() {
        // This handles posted events but does not wait for the timer of the typing pause, so tests
        // that edit a large document let the event loop run first.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<Sci> sci;
};

TEST_F(ShadedEditor, SmallDocumentIsShadedAtOnce) {
    const QString text = QString::fromUtf8("// \xE6\x97\xB6\xE9\x92\x9F\n`ifdef A\n// note\nwire x;\n`else\ny\n`endif");
    Load(text);
    PreprocShading::RefreshPreproc(sci.get(), text);
    EXPECT_TRUE(Directive(1)) << "the directive word after CJK text sits at its byte offset";
    // The word `ifdef fills columns 0 to 5.
    EXPECT_TRUE(Directive(1, 5));
    EXPECT_FALSE(Directive(1, 6)) << "only the word is coloured, not the macro name";
    EXPECT_FALSE(Dead(2)) << "a comment line in an inactive branch carries no shading";
    EXPECT_FALSE(Directive(2));
    EXPECT_TRUE(Dead(3));
    EXPECT_TRUE(Dead(3, 6));
    EXPECT_FALSE(Dead(4));
    EXPECT_FALSE(Dead(5));
    EXPECT_TRUE(Directive(6));
    // The direct path leaves no analysis behind; the cache belongs to large documents.
    EXPECT_FALSE(PreprocShading::HasCachedAnalysis(sci.get()));

    // A define above removes the shading.
    const QString defined = "`define A\n" + text;
    Load(defined);
    PreprocShading::RefreshPreproc(sci.get(), defined);
    EXPECT_FALSE(Dead(4));
    EXPECT_TRUE(Dead(6));
}

TEST_F(ShadedEditor, TenThousandLinesAreDrawnSynchronously) {
    // The largest document still shaded directly; one line more takes the background path.
    const QString text = Inactive(PreprocShading::kSyncLineLimit);
    Load(text);
    ASSERT_EQ(sci->LinesCount(), PreprocShading::kSyncLineLimit);
    PreprocShading::RefreshPreproc(sci.get(), text);
    EXPECT_TRUE(Dead(1));
    EXPECT_TRUE(Dead(9000)) << "the whole document, not just the view";
}

TEST_F(ShadedEditor, LargerDocumentIsDrawnAroundTheViewAfterTheBackgroundRun) {
    const QString text = Inactive(PreprocShading::kSyncLineLimit + 1);
    Load(text);
    PreprocShading::RefreshPreproc(sci.get(), text);
    EXPECT_FALSE(Dead(1)) << "nothing is drawn before the continuation";
    Settle();
    ASSERT_TRUE(PreprocShading::HasCachedAnalysis(sci.get()));
    EXPECT_TRUE(Dead(1));
    EXPECT_TRUE(Directive(0));
    EXPECT_FALSE(Dead(9000)) << "lines far below the view are left alone";

    // No Settle is needed after a scroll: the cached analysis is drawn at once.
    sci->SetFirstVisibleLine(8990);
    PreprocShading::OnScrolled(sci.get());
    EXPECT_TRUE(Dead(9000));
    EXPECT_FALSE(Dead(1)) << "each draw covers the lines around the view only";
    const auto range = PreprocShading::DrawnRange(sci.get());
    EXPECT_LE(range.first, 8990);
    EXPECT_GE(range.second, 8990 + sci->LinesOnScreen());

    sci->SetFirstVisibleLine(PreprocShading::kSyncLineLimit);
    PreprocShading::OnScrolled(sci.get());
    EXPECT_TRUE(Directive(PreprocShading::kSyncLineLimit)) << "the last line's `endif";
}

// A byte-order mark opening the text takes bytes of the first line: both paths shade where the lines are.
TEST_F(ShadedEditor, AByteOrderMarkAtTheStartMovesNoShading) {
    for (const int lines : {PreprocShading::kSyncLineLimit, PreprocShading::kSyncLineLimit + 1}) {
        SCOPED_TRACE(lines);
        // Both rounds use the same editor, so what the first one left is dropped before the next
        // text is loaded.
        PreprocShading::Invalidate(sci.get());
        Load(QString(QChar(0xFEFF)) + "// c\n" + Inactive(lines - 1));
        PreprocShading::RefreshPreproc(sci.get());
        Settle();
        EXPECT_TRUE(Directive(1, 0));
        EXPECT_TRUE(Directive(1, 5));
        // Column 13 is the last letter of "`ifdef NOT_SET". Shading that ignored the three bytes
        // of the mark would start too early and reach it, and would miss the end of the line
        // below.
        EXPECT_FALSE(Dead(1, 13));
        EXPECT_TRUE(Dead(2, 0));
        EXPECT_TRUE(Dead(2, 6)) << "the end of the first inactive line";
        EXPECT_FALSE(Dead(3, -1)) << "its line feed";
    }
}

// A text of more than one slice changed while it is being read: the slices left would not continue
// those read, so it is analysed afresh and shaded where its lines now are.
TEST_F(ShadedEditor, AChangeWhileALargeTextIsReadIsAnalysedAfresh) {
    const int lines = int(PreprocShading::kSliceBytes / 8) * 2;  // "wire w;\n": two slices and more
    Load(Inactive(lines));
    PreprocShading::RefreshPreproc(sci.get());
    // Before the second slice is read; one letter, so that a mixed read would hold as many lines.
    sci->InsertText(sci->PositionFromLine(5), "a");
    PreprocShading::RefreshPreproc(sci.get());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Settle();
            // Having the analysis is not enough, since the checks below read what has been drawn.
            return PreprocShading::HasCachedAnalysis(sci.get()) && PreprocShading::DrawnRange(sci.get()).second > 0;
        },
        10000));
    EXPECT_TRUE(Dead(5, 7)) << "the end of the changed line";
    const int far = lines - 10;
    sci->SetFirstVisibleLine(far);
    PreprocShading::OnScrolled(sci.get());
    EXPECT_TRUE(Dead(far, 0));
    EXPECT_TRUE(Dead(far, 6));
    EXPECT_FALSE(Dead(far + 1, -1)) << "its line feed";
}

TEST_F(ShadedEditor, InvalidateDropsARunningAnalysis) {
    const QString text = Inactive(PreprocShading::kSyncLineLimit + 1);
    Load(text);
    PreprocShading::RefreshPreproc(sci.get(), text);
    // The run may be under way or done by now; in both cases its result must be neither stored nor
    // drawn, and a later scroll finds nothing to draw.
    PreprocShading::Invalidate(sci.get());
    Settle();
    EXPECT_FALSE(PreprocShading::HasCachedAnalysis(sci.get()));
    EXPECT_FALSE(Dead(1));
    PreprocShading::OnScrolled(sci.get());
    EXPECT_FALSE(Dead(1));
}

TEST_F(ShadedEditor, ADestroyedEditorIsNeverDrawn) {
    const QString text = Inactive(PreprocShading::kSyncLineLimit + 1);
    Load(text);
    PreprocShading::RefreshPreproc(sci.get(), text);
    // The address is kept just to ask what is stored under it. Nothing may be left there, as a
    // later editor could be given the same address.
    Sci* gone = sci.get();
    sci.reset();
    Settle();
    EXPECT_FALSE(PreprocShading::HasCachedAnalysis(gone));
    EXPECT_EQ(PreprocShading::RequestNumber(gone), 0);
}

TEST_F(ShadedEditor, ConstraintStylesReadBackPerByte) {
    // CJK bytes in a comment and outside it, braces, strings, every code of one line.
    const QString text = QString::fromUtf8(
        "set_property -dict {PACKAGE_PIN W5 IOSTANDARD LVCMOS33} [get_ports clk] ;# \xE6\x97\xB6\xE9\x92\x9F\n"
        "\xE6\x97\xB6 report_timing read_sdc_file \"s\"");
    Load(text);
    const QByteArray styles = XdcHighlighter::ScanFallback(text);
    // One style per UTF-8 byte, not per character: with CJK text the two counts differ, and styles
    // counted by characters would slide out of place.
    ASSERT_EQ(styles.size(), sci->TextLength());
    XdcHighlighter::ApplyStyles(sci.get(), styles);
    for (int i = 0; i < styles.size(); ++i)
        ASSERT_EQ(sci->DF(Sci::SCI_GETSTYLEAT, uintptr_t(i)), 64 + styles[i]) << "byte " << i;
    // Makes sure that the sample text produced these two codes at all, so that the loop above has
    // checked them.
    EXPECT_NE(styles.indexOf(char(10)), -1);
    EXPECT_NE(styles.indexOf(char(9)), -1);
}

TEST_F(ShadedEditor, ConstraintColoursFollowTheBackground) {
    // The style numbers are the scanner's codes plus 64, so 67 is code 3 and 74 is code 10. On
    // white the colours are fixed ones; on a dark background they come from the current theme.
    XdcHighlighter::InitStyles(sci.get(), QColor(255, 255, 255));
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, 67)), QColor(175, 0, 219));
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, 70)), QColor(152, 118, 0));
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETBACK, 74)), QColor(255, 255, 255));
    const QColor darkBg(30, 30, 30);
    XdcHighlighter::InitStyles(sci.get(), darkBg);
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, 67)), Theme::ColorTheme::Current().XdcKeyword);
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, 71)), Theme::ColorTheme::Current().XdcSignal);
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETBACK, 64)), darkBg);
}

}  // namespace

namespace {

// A large document of nested conditionals, block comments and line comments around plain code.
QString NestedDocument(std::mt19937& rng) {
    // HAVE_A is defined on the first line, while HAVE_B and MISSING are not, so the blocks below
    // hold both active and inactive branches. The line count has to grow by the line feeds added,
    // as it decides when the text is past the limit.
    QString t = "`define HAVE_A\n";
    int lines = 1;
    while (lines < PreprocShading::kSyncLineLimit + 2000) {
        switch (rng() % 24) {
        case 0: t += "`ifdef HAVE_A\n  wire a;\n`ifndef HAVE_B\n  wire b;\n`else\n  wire c;\n`endif\n`endif\n"; lines += 8; break;
        case 1: t += "`ifdef MISSING\n  reg r;\n  // note\n`elsif HAVE_A\n  reg s;\n`else\n  reg t;\n`endif\n"; lines += 8; break;
        // The first `ifdef lies inside the comment and opens no branch; the second follows the end
        // of the comment on the same line, so it does not start at column 0.
        case 2: t += "/* block\n   `ifdef HIDDEN\n*/ `ifdef MISSING\n  wire h;\n`endif\n"; lines += 5; break;
        case 3: t += "  // plain comment\n"; ++lines; break;
        case 4:
        case 5:
            // A long switched-off branch of plain code.
            t += "`ifndef HAVE_A\n";
            for (int i = 0; i < 30; ++i) t += "  assign q = p | r;\n";
            t += "`endif\n";
            lines += 32;
            break;
        case 6:
            t += "/* a long comment\n";
            for (int i = 0; i < 20; ++i) t += "   text of the comment\n";
            t += "*/\n";
            lines += 22;
            break;
        default: t += "  assign y = a & b; // code\n"; ++lines; break;
        }
    }
    return t;
}

const QStringList kTyped = {"x", "abc ", "  ", ";", "\n", "\n  wire z;\n", "// c", "q"};
// These hold a backtick or a block-comment mark and can change the state of all lines below; the
// texts above hold neither.
const QStringList kStructural = {"`ifdef HAVE_A\n", "`endif\n", "/*", "*/", "`define MISSING\n", "`else\n"};

// Lines [start, end) as a full analysis of the text shades them: (start, end) byte runs.
std::vector<std::pair<int, int>> ExpectedRuns(const PreprocAnalysis& a, int start, int end, bool directives) {
    std::vector<std::pair<int, int>> runs;
    for (int i = start; i < end; ++i) {
        if (a.CommentLines[i]) continue;
        int from = -1, length = 0;
        if (directives && a.DirectiveStart[i] >= 0) {
            from = a.LineStart[i] + a.DirectiveStart[i];
            length = a.DirectiveLength[i];
        } else if (!directives && a.InactiveLines[i]) {
            from = a.LineStart[i];
            length = a.LineLength[i];
        }
        // An empty line has no bytes to shade and gives no run.
        if (length <= 0) continue;
        // The control reports touching ranges as one run, so they are joined here too.
        if (!runs.empty() && runs.back().second == from) runs.back().second = from + length;
        else runs.emplace_back(from, from + length);
    }
    return runs;
}

std::vector<std::pair<int, int>> DrawnRuns(Sci* ed, int indicator, int from, int to) {
    std::vector<std::pair<int, int>> runs;
    for (int pos = from; pos < to;) {
        int end = int(ed->DF(Sci::SCI_INDICATOREND, uintptr_t(indicator), pos));
        // If the indicator is set nowhere, the reported end does not move past pos, and the loop
        // would never finish. The rest is then taken as one stretch.
        if (end <= pos) end = to;
        if (ed->DF(Sci::SCI_INDICATORVALUEAT, uintptr_t(indicator), pos)) runs.emplace_back(pos, std::min(end, to));
        pos = end;
    }
    return runs;
}

}  // namespace

// Typing into a large document moves the cached analysis along unless a directive, a backtick or a
// block-comment mark is touched; either way the drawn shading equals a full analysis of the text.
TEST_F(ShadedEditor, AfterRandomEditsTheShadingEqualsAFullAnalysis) {
    std::mt19937 rng(11);
    const QString text = NestedDocument(rng);
    Load(text);
    PreprocShading::RefreshPreproc(sci.get());
    Settle();
    ASSERT_TRUE(PreprocShading::HasCachedAnalysis(sci.get()));
    int patched = 0;
    for (int step = 0; step < 30; ++step) {
        const int request = PreprocShading::RequestNumber(sci.get());
        const int edits = 1 + int(rng() % 3);
        // Stays 20 lines away from both ends, so that the lines edited next to this one exist as
        // well.
        const int line = 20 + int(rng() % unsigned(sci->LinesCount() - 40));
        for (int k = 0; k < edits; ++k) {
            const int at = sci->PositionFromLine(line + k) + int(rng() % 3);
            // About one edit in four deletes up to 30 bytes, which can join lines or cut a
            // directive apart.
            if (rng() % 4 == 0) {
                const int end = std::min(at + 1 + int(rng() % 30), sci->TextLength());
                sci->DF(Sci::SCI_DELETERANGE, uintptr_t(at), end - at);
            } else {
                // One step in five draws from the structural texts, so both ways of updating the
                // analysis are taken.
                const QStringList& from = step % 5 == 4 ? kStructural : kTyped;
                sci->InsertText(at, from[int(rng() % from.size())]);
            }
            PreprocShading::RefreshPreproc(sci.get());  // as each change of the window does
        }
        sci->SetFirstVisibleLine(std::max(0, line - 10));
        // The pause ends the typing; on a loaded machine its timer may fire late.
        QTest::qWait(PreprocShading::kDebounceMs + 30);
        (void)QTest::qWaitFor(
            [&] {
                Settle();
                const auto [s0, s1] = PreprocShading::DrawnRange(sci.get());
                return s0 <= line && s1 >= line + edits;
            },
            10000);
        Settle();
        ASSERT_TRUE(PreprocShading::HasCachedAnalysis(sci.get())) << "step " << step;
        // The request number counts the analyses started; if it stands still, the cached one was
        // moved along.
        if (PreprocShading::RequestNumber(sci.get()) == request) ++patched;

        const PreprocAnalysis full = PreprocAnalysis::Build(sci->Text());
        // Runs are compared by line number, so the analysis and the editor must agree on the lines
        // first.
        ASSERT_EQ(full.LineCount(), sci->LinesCount());
        const auto [start, end] = PreprocShading::DrawnRange(sci.get());
        ASSERT_LT(start, end) << "step " << step;
        ASSERT_LE(start, line) << "the edited lines are drawn";
        ASSERT_GE(end, line + edits);
        const int from = full.LineStart[start];
        // The last line has no next line start; its range ends with the text.
        const int to = end < full.LineCount() ? full.LineStart[end] : sci->TextLength();
        EXPECT_EQ(DrawnRuns(sci.get(), SciRes::IndicPreprocDead, from, to), ExpectedRuns(full, start, end, false))
            << "step " << step;
        EXPECT_EQ(DrawnRuns(sci.get(), SciRes::IndicPreprocDirective, from, to), ExpectedRuns(full, start, end, true))
            << "step " << step;
    }
    EXPECT_GE(patched, 10) << "plain typing moves the analysis along instead of analysing again";
    EXPECT_LT(patched, 30) << "edits of directives are analysed afresh";
}

// A small document shaded again after each edit: the shading equals a full analysis of the text,
// and a refresh that changes no shading changes no indicator, so it asks for no drawing.
TEST_F(ShadedEditor, ASmallDocumentIsShadedAgainByItsChangesOnly) {
    std::mt19937 rng(23);
    QString text = NestedDocument(rng);
    // Cuts after a whole line, which may leave a branch or a comment open at the end. The text
    // stays well under the limit, so shading is complete when RefreshPreproc returns.
    text.truncate(text.indexOf(u'\n', 40000) + 1);
    Load(text);
    int changes = 0;
    QObject::connect(sci.get(), &QsciScintillaBase::SCN_MODIFIED, sci.get(),
                     [&](int, int type, const char*, int, int, int, int, int, int, int) {
                         changes += (type & QsciScintillaBase::SC_MOD_CHANGEINDICATOR) != 0;
                     });
    const auto shadeAndCompare = [&](const char* what) {
        PreprocShading::RefreshPreproc(sci.get(), sci->Text());
        const PreprocAnalysis full = PreprocAnalysis::Build(sci->Text());
        const int n = full.LineCount(), len = sci->TextLength();
        ASSERT_LE(n, PreprocShading::kSyncLineLimit);
        EXPECT_EQ(DrawnRuns(sci.get(), SciRes::IndicPreprocDead, 0, len), ExpectedRuns(full, 0, n, false)) << what;
        EXPECT_EQ(DrawnRuns(sci.get(), SciRes::IndicPreprocDirective, 0, len), ExpectedRuns(full, 0, n, true)) << what;
    };
    shadeAndCompare("first");
    for (int step = 0; step < 40; ++step) {
        const int line = int(rng() % unsigned(sci->LinesCount()));
        const QStringList& from = step % 3 == 2 ? kStructural : kTyped;
        sci->InsertText(sci->PositionFromLine(line), from[int(rng() % from.size())]);
        shadeAndCompare("after an edit");
        // The edit itself may change indicators; the count starts after it, so that it covers the
        // repeated refresh alone.
        changes = 0;
        shadeAndCompare("again");
        EXPECT_EQ(changes, 0) << "step " << step;
        // A failed ASSERT in the lambda leaves the lambda, not the test, so the test stops here.
        if (HasFailure()) return;
    }
}

// One background run after typing pauses, however many keys came before.
TEST_F(ShadedEditor, TypingIntoALargeDocumentIsAnalysedOnceAfterThePause) {
    Load(Inactive(PreprocShading::kSyncLineLimit + 1));
    PreprocShading::RefreshPreproc(sci.get());
    Settle();
    const int request = PreprocShading::RequestNumber(sci.get());
    for (int i = 0; i < 10; ++i) {
        // A backtick cannot be handled by moving the cached analysis along, so these keys do call
        // for a new run, which has to wait until they stop.
        sci->InsertText(sci->PositionFromLine(5), "`");
        PreprocShading::RefreshPreproc(sci.get());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(PreprocShading::RequestNumber(sci.get()), request) << "nothing runs while typing goes on";
    QTest::qWait(PreprocShading::kDebounceMs + 30);
    (void)QTest::qWaitFor([&] { return PreprocShading::RequestNumber(sci.get()) != request; }, 10000);
    Settle();
    EXPECT_EQ(PreprocShading::RequestNumber(sci.get()), request + 1);
    EXPECT_TRUE(PreprocShading::HasCachedAnalysis(sci.get()));
}
