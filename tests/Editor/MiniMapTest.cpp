/*
 * Checks the small map of an editor's text on two levels. The plan tests work on plain numbers:
 * the strokes for the lines, the line under a click and the box of the visible lines. The fixture
 * tests put a map on a shown editor, paint it into an image or its panel, and look at the colours,
 * the number of repaints and the caret after a click.
 */
#include "Editor/MiniMap.h"
#include "Editor/Sci.h"
#include "common/ShownEditor.h"
#include "Base/ColorTheme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::function<QString(int)> Repeat(const QString& line) {
    return [line](int) { return line; };
}

class MiniMapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sci = TestEditors::Shown(600, 300);
        map = std::make_unique<MiniMap>(sci.get());
    }
    void TearDown() override {
        // The map was built on a bare pointer to the editor, so it goes first.
        map.reset();
        sci.reset();
    }
    QImage Render(int w = 200, int h = 100) {
        QImage img(w, h, QImage::Format_RGB32);
        // A colour unlike the panel's: a pixel that Paint leaves out shows up as ink.
        img.fill(Qt::magenta);
        QPainter p(&img);
        map->Paint(p, w, h);
        return img;
    }
    static QColor PanelBg() { return Theme::ColorTheme::Current().PanelBg; }
    // Colours other than the background found in column x.
    static std::set<QRgb> InkInColumn(const QImage& img, int x) {
        std::set<QRgb> ink;
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) != PanelBg().rgb()) ink.insert(img.pixel(x, y));
        return ink;
    }

    std::unique_ptr<Sci> sci;
    std::unique_ptr<MiniMap> map;
};

}  // namespace

TEST(MiniMapPlanTest, StrokesFollowLinesIndentAndPanelHeight) {
    auto fifty = MiniMapPlan::Strokes(50, 200, 500, Repeat("abc\n"));
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_DOUBLE_EQ(fifty[0].Y, 0.5);
    EXPECT_DOUBLE_EQ(fifty[1].Y, 10.5);
    EXPECT_DOUBLE_EQ(fifty[49].Y, 490.5);

    // An even share would be a quarter of a pixel per line; the strokes keep one pixel each
    // instead and stop at the panel's lower edge.
    auto many = MiniMapPlan::Strokes(2000, 200, 500, Repeat("abc\n"));
    ASSERT_EQ(many.size(), 501u);  // line 500 lies at y = 500 and is still drawn
    EXPECT_EQ(many.back().Line, 500);
    EXPECT_DOUBLE_EQ(many.back().Y, 500.0);

    // A stroke starts 3 pixels in per leading blank or tab. For "\t\tab\n" that is 6; the three
    // characters left would take 9, less than the minimum of 20, so it ends at 26. The last row
    // would reach 12 + 240 = 252 and ends at 200.
    struct {
        QString line;
        double x1, x2;
    } rows[] = {
        {"x\n", 0, 20},                            // 10 % of the width
        {QString(40, u'a') + "\n", 0, 123},         // 3 px per character, line end included
        {"\t\tab\n", 6, 26},
        {"    " + QString(80, u'a'), 12, 200},      // cut at the width
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        const auto s = MiniMapPlan::Strokes(1, 200, 100, Repeat(r.line));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_DOUBLE_EQ(s[0].X1, r.x1);
        EXPECT_DOUBLE_EQ(s[0].X2, r.x2);
    }
    // A line of white space alone gets no stroke.
    EXPECT_TRUE(MiniMapPlan::Strokes(3, 200, 100, Repeat(" \t\n")).empty());
    EXPECT_TRUE(MiniMapPlan::Strokes(0, 200, 100, Repeat("a")).empty());
}

TEST(MiniMapPlanTest, ClicksAndViewportBox) {
    // The height stands for the whole text: 250 / 500 * 2000 = 1000. Results outside the text are
    // moved to the first or last line, and -1 says there is no line to go to.
    EXPECT_EQ(MiniMapPlan::LineAt(250, 500, 2000), 1000);
    EXPECT_EQ(MiniMapPlan::LineAt(0, 500, 2000), 0);
    EXPECT_EQ(MiniMapPlan::LineAt(500, 500, 2000), 1999);  // the bottom edge
    EXPECT_EQ(MiniMapPlan::LineAt(-3, 500, 2000), 0);
    EXPECT_EQ(MiniMapPlan::LineAt(10, 500, 0), -1);
    EXPECT_EQ(MiniMapPlan::LineAt(10, 0, 20), -1);

    // Ten pixels per line: the box starts at 10 * 10 = 100 and is 20 * 10 = 200 high.
    EXPECT_EQ(MiniMapPlan::Viewport(10, 20, 50, 200, 500), QRect(0, 100, 200, 200));
    EXPECT_TRUE(MiniMapPlan::Viewport(0, 0, 50, 200, 500).isEmpty());
}

TEST_F(MiniMapFixture, PaintsBackgroundStrokesInLineColoursAndTheBoxAfterUpdates) {
    sci->SetText("");
    QImage empty = Render();
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(empty.pixel(x, y), PanelBg().rgb()) << x << "," << y;

    // The stroke has the minimum width of 20 pixels, so column 5 crosses it and column 150 does
    // not. Black text is drawn in the theme's tab text colour, the other colour as it is.
    sci->SetText("abc\n");
    sci->SetStyleFore(0, QColor(0, 0, 0));
    EXPECT_EQ(InkInColumn(Render(), 5), std::set<QRgb>{Theme::ColorTheme::Current().TabTextFg.rgb()});
    sci->SetStyleFore(0, QColor(200, 10, 10));
    EXPECT_EQ(InkInColumn(Render(), 5), std::set<QRgb>{QColor(200, 10, 10).rgb()});
    // No box before the editor's first update; right of the stroke only background.
    EXPECT_TRUE(InkInColumn(Render(), 150).empty());

    Q_EMIT sci->UpdateUI({});
    EXPECT_FALSE(InkInColumn(Render(), 150).empty());
}

TEST_F(MiniMapFixture, CaretMovesRepaintOnceAfterQuietTextChangesAtOnce) {
    QString text;
    for (int i = 0; i < 300; ++i) text += "line\n";
    sci->SetText(text);
    MiniMapPanel* panel = map->Panel();
    panel->resize(200, 300);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    int paints = 0;
    // This handler takes the place of an earlier one, so it has to pass the event on to the map.
    panel->Painted = [&](QPaintEvent* e) {
        ++paints;
        map->OnPaint(e);
    };
    // Lets the paints caused by showing the panel pass before counting starts.
    QTest::qWait(150);
    paints = 0;
    // Each update is followed by the event processing that would deliver a repaint at once.
    for (int i = 0; i < 10; ++i) {
        Q_EMIT sci->UpdateUI({});
        QApplication::processEvents();
    }
    EXPECT_EQ(paints, 0);
    QTest::qWait(250);
    EXPECT_EQ(paints, 1);

    paints = 0;
    sci->InsertText(0, "x");
    QApplication::processEvents();
    EXPECT_EQ(paints, 1);
}

TEST_F(MiniMapFixture, ClickMovesTheCaretToTheLine) {
    QString text;
    for (int i = 0; i < 2000; ++i) text += "l\n";
    sci->SetText(text.left(text.size() - 1));
    MiniMapPanel* panel = map->Panel();
    panel->resize(200, 500);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 250), QPointF(50, 250), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    EXPECT_EQ(sci->LineFromPosition(sci->CurrentPosition()), 1000);
    // The right button moves the caret as the left one does.
    QMouseEvent bottom(QEvent::MouseButtonPress, QPointF(50, 500), QPointF(50, 500), Qt::RightButton,
                       Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &bottom);
    EXPECT_EQ(sci->LineFromPosition(sci->CurrentPosition()), 1999);
}
