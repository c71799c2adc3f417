#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/XdcHighlighter.h"
#include "Shell/ColorTheme.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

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
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        sci.reset();
    }
    bool Has(int indicator, int pos) { return sci->DF(Sci::SCI_INDICATORVALUEAT, uintptr_t(indicator), pos) != 0; }
    bool Dead(int line, int col = 0) { return Has(SciRes::IndicPreprocDead, sci->PositionFromLine(line) + col); }
    bool Directive(int line, int col = 0) {
        return Has(SciRes::IndicPreprocDirective, sci->PositionFromLine(line) + col);
    }
    // A text of `lines` lines whose lines 1 to lines-2 lie in an inactive branch.
    static QString Inactive(int lines) {
        QString t = "`ifdef NOT_SET\n";
        for (int i = 1; i < lines - 1; ++i) t += "wire w;\n";
        return t + "`endif";
    }
    void Load(const QString& text) { sci->SetText(text); }
    // Lets every background analysis finish and its continuation run.
    static void Settle() {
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
    EXPECT_TRUE(Directive(1, 5));
    EXPECT_FALSE(Directive(1, 6)) << "only the word is coloured, not the macro name";
    EXPECT_FALSE(Dead(2)) << "a comment line in an inactive branch carries no shading";
    EXPECT_FALSE(Directive(2));
    EXPECT_TRUE(Dead(3));
    EXPECT_TRUE(Dead(3, 6));
    EXPECT_FALSE(Dead(4));
    EXPECT_FALSE(Dead(5));
    EXPECT_TRUE(Directive(6));
    EXPECT_FALSE(PreprocShading::HasCachedAnalysis(sci.get()));

    // A define above removes the shading.
    const QString defined = "`define A\n" + text;
    Load(defined);
    PreprocShading::RefreshPreproc(sci.get(), defined);
    EXPECT_FALSE(Dead(4));
    EXPECT_TRUE(Dead(6));
}

TEST_F(ShadedEditor, TenThousandLinesAreDrawnSynchronously) {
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

TEST_F(ShadedEditor, InvalidateDropsARunningAnalysis) {
    const QString text = Inactive(PreprocShading::kSyncLineLimit + 1);
    Load(text);
    PreprocShading::RefreshPreproc(sci.get(), text);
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
    ASSERT_EQ(styles.size(), sci->TextLength());
    XdcHighlighter::ApplyStyles(sci.get(), styles);
    for (int i = 0; i < styles.size(); ++i)
        ASSERT_EQ(sci->DF(Sci::SCI_GETSTYLEAT, uintptr_t(i)), 64 + styles[i]) << "byte " << i;
    EXPECT_NE(styles.indexOf(char(10)), -1);
    EXPECT_NE(styles.indexOf(char(9)), -1);
}

TEST_F(ShadedEditor, ConstraintColoursFollowTheBackground) {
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
