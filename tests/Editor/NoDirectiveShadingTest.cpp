// A text without a backtick holds no directive: its shading is decided from the editor's bytes,
// without a copy of the text or per-line arrays, and must equal what a fresh analysis shades,
// before and after edits.
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "common/ShadedView.h"
#include "common/ShownEditor.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

using shaded_view::FreshRuns;
using shaded_view::ShownRuns;

// Lines without a backtick: code, line and block comments, a "/*" in a string, CJK, CR LF, blanks.
const char* const kPlain[] = {
    "  wire n5; LUT4 #(.INIT(16'hBEEF)) u_lut5 (.I0(d[5]), .I1(n4), .O(n5));",
    "  // note \xE6\x97\xB6\xE9\x92\x9F",
    "/* block",
    "   inside */ reg r;",
    "  reg [3:0] s = \"/* not a comment\";",
    "",
    "\t assign y = a & b;\r",
    "  assign q = 1'b0; /* one line */",
};
// Lines with one.
const char* const kTicked[] = {
    "`ifdef A", "`ifndef B", "`else", "`endif", "`define A", "  assign z = `A;",
    "/* `ifdef C */", "`elsif A", "`timescale 1ns/1ps", "  `ifdef A // c",
};

QString Generated(std::mt19937& rng, int lines, bool ticks) {
    QStringList out;
    if (rng() % 4 == 0) out << QString(QChar(0xFEFF)) + "// head";
    while (out.size() < lines) {
        if (ticks && rng() % 6 == 0) out << kTicked[rng() % std::size(kTicked)];
        else out << QString::fromUtf8(kPlain[rng() % std::size(kPlain)]);
    }
    return out.join('\n');
}

class NoDirectiveShading : public ::testing::Test {
protected:
    void SetUp() override { sci = TestEditors::Shown(600, 400); }
    void TearDown() override {
        Settle();
        sci.reset();
    }
    static void Settle() {
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    }
    // The lines drawn: around the view for a large document, all of a small one.
    std::pair<int, int> Drawn() {
        if (sci->LinesCount() <= PreprocShading::kSyncLineLimit) return {0, sci->LinesCount()};
        return PreprocShading::DrawnRange(sci.get());
    }
    void ExpectFreshShading(const char* what) {
        const auto [first, last] = Drawn();
        ASSERT_LT(first, last) << what;
        for (const int indicator : {SciRes::IndicPreprocDead, SciRes::IndicPreprocDirective})
            EXPECT_EQ(ShownRuns(sci.get(), indicator, first, last), FreshRuns(sci.get(), indicator, first, last))
                << what << ", indicator " << indicator;
    }

    std::unique_ptr<Sci> sci;
};

// Small and large texts, with and without backticks, shaded as an open does and after a scroll.
TEST_F(NoDirectiveShading, GeneratedTextsAreShadedAsAFreshAnalysisShadesThem) {
    std::mt19937 rng(83);
    for (int round = 0; round < 12; ++round) {
        const bool ticks = round % 2;
        const bool large = round % 4 >= 2;
        const int lines = large ? PreprocShading::kSyncLineLimit + 1 + int(rng() % 3000) : 20 + int(rng() % 400);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << lines << " lines");
        sci->SetText(Generated(rng, lines, ticks));
        const std::uint64_t copies = sci->WholeTextCopies();
        PreprocShading::RefreshPreproc(sci.get());
        if (!ticks) {
            EXPECT_EQ(sci->WholeTextCopies(), copies) << "decided from the bytes where they lie";
            if (large) EXPECT_TRUE(PreprocShading::HasCachedAnalysis(sci.get())) << "decided at once";
        }
        Settle();
        ExpectFreshShading("shaded");
        sci->SetFirstVisibleLine(int(rng() % unsigned(lines)));
        PreprocShading::OnScrolled(sci.get());
        ExpectFreshShading("scrolled");
        if (HasFailure()) return;
    }
}

// Edits of a large text without a backtick: plain ones keep the form without directives, one that
// brings a backtick has the text analysed; either way the shading is a fresh analysis's.
TEST_F(NoDirectiveShading, EditsOfALargeTextWithoutABacktickShadeAsAFreshAnalysis) {
    std::mt19937 rng(7);
    sci->SetText(Generated(rng, PreprocShading::kSyncLineLimit + 500, false));
    PreprocShading::RefreshPreproc(sci.get());
    const QStringList typed = {"x", "/*", "*/ ", "\n  wire w;\n", "`ifdef A\n", "`endif\n", "`define A\n"};
    for (int step = 0; step < 14; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int request = PreprocShading::RequestNumber(sci.get());
        const int line = 10 + int(rng() % unsigned(sci->LinesCount() - 20));
        const QString& text = typed[step % typed.size()];
        sci->InsertText(sci->PositionFromLine(line), text);
        PreprocShading::RefreshPreproc(sci.get());  // as each change of the window does
        sci->SetFirstVisibleLine(std::max(0, line - 10));
        QTest::qWait(PreprocShading::kDebounceMs + 30);
        (void)QTest::qWaitFor(
            [&] {
                Settle();
                const auto [s0, s1] = PreprocShading::DrawnRange(sci.get());
                return PreprocShading::HasCachedAnalysis(sci.get()) && s0 <= line && s1 > line;
            },
            10000);
        Settle();
        ExpectFreshShading("after the pause");
        if (!sci->Text().contains(u'`'))
            EXPECT_EQ(PreprocShading::RequestNumber(sci.get()), request + (text.contains(u'/') ? 1 : 0))
                << "a plain edit is not analysed";
        if (HasFailure()) return;
    }
}

// A branch typed into a large text without a backtick and deleted again: what it shaded goes with it.
TEST_F(NoDirectiveShading, TheShadingOfDeletedDirectivesGoesWithThem) {
    QString text;
    for (int i = 0; i <= PreprocShading::kSyncLineLimit; ++i) text += "  wire w;\n";
    sci->SetText(text);
    PreprocShading::RefreshPreproc(sci.get());
    sci->SetFirstVisibleLine(95);
    const auto settle = [&](const std::function<bool()>& done) {
        PreprocShading::RefreshPreproc(sci.get());
        QTest::qWait(PreprocShading::kDebounceMs + 30);
        return QTest::qWaitFor(done, 10000);
    };
    sci->InsertText(sci->PositionFromLine(100), "`ifdef NOT_SET\n");
    sci->InsertText(sci->PositionFromLine(104), "`endif\n");
    ASSERT_TRUE(settle([&] { return shaded_view::Dead(sci.get(), 101); }));
    for (const int line : {104, 100})
        sci->DF(Sci::SCI_DELETERANGE, uintptr_t(sci->PositionFromLine(line)),
                sci->PositionFromLine(line + 1) - sci->PositionFromLine(line));
    ASSERT_TRUE(settle([&] { return Drawn() == std::pair(0, sci->LinesCount()); }));
    for (const int indicator : {SciRes::IndicPreprocDead, SciRes::IndicPreprocDirective})
        EXPECT_TRUE(ShownRuns(sci.get(), indicator, 0, sci->LinesCount()).empty()) << indicator;
}

}  // namespace
