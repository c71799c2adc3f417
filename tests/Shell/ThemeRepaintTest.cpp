// A theme change repaints the whole window: the tool-bar row, the buttons' glyphs, the menu
// captions and the lint report's colours in the output tab.
#include "PanesFixture.h"

#include "Base/ColorTheme.h"
#include "Base/UIHelpers.h"

#include <QImage>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

using Theme::ColorTheme;
using panes_test::SB;

// Compares pictures of the real window under a dark and a light built-in theme, judging pixels by
// brightness from 0 for black to 255 for white. The helpers translate a widget's place into window
// coordinates, which then index the grabbed picture. The lint test reads styles from the editor
// instead of pixels. The live theme is shared by the whole process, so it is reset after each
// test.
double Luma(const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); }

class ThemeRepaint : public panes_test::PanesFixture {
protected:
    void TearDown() override {
        ColorTheme::Current().ResetToDefault();
        PanesFixture::TearDown();
    }
    QImage Grab() {
        // Gives pending layout and paint events time to run before the picture is taken.
        QTest::qWait(20);
        return w->grab().toImage();
    }
    // The tool bar's background: a pixel of its row right of the last button.
    static QColor ToolBarRow(const QImage& img, QToolBar* bar, QWidget* window) {
        // The middle of the bar: for one of 1000 by 30 pixels this is (500, 15), moved into window
        // coordinates.
        const QPoint p = bar->mapTo(window, QPoint(bar->width() / 2, bar->height() / 2));
        return img.pixelColor(p);
    }
    // Darkest and lightest pixel of a button.
    static std::pair<double, double> Extremes(const QImage& img, QWidget* button, QWidget* window) {
        const QPoint o = button->mapTo(window, QPoint(0, 0));
        // The limits start reversed so that the first pixel sets both. A button without any area
        // would give 0 - 255 and fail a contrast check.
        double lo = 255, hi = 0;
        for (int y = 0; y < button->height(); ++y)
            for (int x = 0; x < button->width(); ++x) {
                const double l = Luma(img.pixelColor(o + QPoint(x, y)));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        return {lo, hi};
    }
    // Hidden buttons are passed over; the caller skips a glyph that has no visible button.
    QWidget* Button(const QString& text) {
        for (auto* b : w->ToolBar()->findChildren<QToolButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
};

TEST_F(ThemeRepaint, ToolBarAndButtonsFollowTheTheme) {
    // Both themes are applied by name, so the result does not depend on the one the window started
    // with.
    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("默认主题")));
    const QImage dark = Grab();
    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("亮色主题")));
    const QImage light = Grab();
    const QColor rowDark = ToolBarRow(dark, w->ToolBar(), w.get());
    const QColor rowLight = ToolBarRow(light, w->ToolBar(), w.get());
    EXPECT_LT(Luma(rowDark), 100) << rowDark.name().toStdString();
    EXPECT_GT(Luma(rowLight), 150) << rowLight.name().toStdString();
    for (const QString& text : {QStringLiteral("❮"), QStringLiteral("🆚"), QStringLiteral("⚠️")}) {
        QWidget* b = Button(text);
        if (!b) continue;
        SCOPED_TRACE(text.toStdString());
        const auto [lo, hi] = Extremes(light, b, w.get());
        // A glyph in nearly the colour of its background would leave the two extremes close
        // together.
        EXPECT_GT(hi - lo, 80);
    }
    // No frame around a menu caption: the strip round the first caption is one colour.
    QMenuBar* bar = w->MenuBar();
    const QRect item = bar->actionGeometry(bar->actions().first());
    const QPoint o = bar->mapTo(w.get(), item.topLeft());
    // The first point lies on the caption's left edge, where a frame would be drawn, the second
    // three pixels inside its top left corner.
    const QColor corner = light.pixelColor(o + QPoint(0, item.height() / 2));
    const QColor inside = light.pixelColor(o + QPoint(3, 3));
    EXPECT_LT(std::abs(Luma(corner) - Luma(inside)), 20) << corner.name().toStdString() << " " << inside.name().toStdString();
}

TEST_F(ThemeRepaint, LintReportKeepsItsColours) {
    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("默认主题")));
    w->SetOutput(QStringLiteral("═══ Lint ═══\n  a.v:3: error: bad [latch]\n"), 0);
    w->ApplyLintHighlighting(true, false);
    Sci* ed = RightEd();
    // Scintilla counts positions in bytes. Each "═" takes three in UTF-8, so "a.v" in this text is
    // at character 15 but at byte 27.
    const int at = static_cast<int>(ed->TextBytes().indexOf("a.v"));
    const int style = static_cast<int>(ed->DF(SB::SCI_GETSTYLEAT, static_cast<uintptr_t>(at)));
    const long before = static_cast<long>(ed->DF(SB::SCI_STYLEGETFORE, static_cast<uintptr_t>(style)));
    // Style 0 would mean the report was not coloured, and the comparison after the theme change
    // would prove nothing.
    ASSERT_NE(style, 0);
    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("亮色主题")));
    QTest::qWait(20);
    EXPECT_EQ(ed->DF(SB::SCI_GETSTYLEAT, static_cast<uintptr_t>(at)), style);
    EXPECT_EQ(static_cast<long>(ed->DF(SB::SCI_STYLEGETFORE, static_cast<uintptr_t>(style))), before);
}

}  // namespace
