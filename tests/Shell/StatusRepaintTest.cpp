// Typing repaints what changed: the status bar's items that keep their text and place are left
// alone, the save buttons keep their colour, and the items still follow a label that grows.
#include "PanesFixture.h"

#include "Base/ColorTheme.h"
#include "Base/UIHelpers.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void Watch(QWidget* w) { w->installEventFilter(this); }
    int Count(QObject* o) const { return m_counts.count(o) ? m_counts.at(o) : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_counts[watched];
        return false;
    }

private:
    std::map<QObject*, int> m_counts;
};

class StatusRepaint : public panes_test::PanesFixture {
protected:
    QToolButton* Button(const QString& tip) {
        for (auto* b : w->ToolBar()->findChildren<QToolButton*>())
            if (b->toolTip() == tip) return b;
        return nullptr;
    }
};

TEST_F(StatusRepaint, TypingLeavesUnchangedItemsAlone) {
    panes_test::LoadMarked(LeftEd(), QStringLiteral("module m;\nwire abc;\nassign abc = 1;\nendmodule\n|"));
    QTest::qWait(50);
    QLabel* language = w->StatusLabel(MainForm::StatusSlot::Language);
    QLabel* cursor = w->StatusLabel(MainForm::StatusSlot::Cursor);
    QToolButton* saveAll = Button(QStringLiteral("全部保存"));
    ASSERT_TRUE(language && cursor && saveAll);
    Type(LeftEd(), QStringLiteral("x"));  // the document becomes unsaved
    QTest::qWait(50);
    const QString languageText = language->text();
    PaintCounter paints;
    paints.Watch(language);
    paints.Watch(saveAll);
    paints.Watch(cursor);
    for (int i = 0; i < 6; ++i) {
        Type(LeftEd(), QStringLiteral("y"));
        QTest::qWait(30);
    }
    EXPECT_EQ(language->text(), languageText);
    EXPECT_GT(paints.Count(cursor), 0) << "the caret's column is shown";
    EXPECT_EQ(cursor->text(), QStringLiteral("行:5  列:8"));
    EXPECT_EQ(paints.Count(language), 0);
    EXPECT_EQ(paints.Count(saveAll), 0);
    // Nothing else is unsaved: the plain button keeps the tool bar's colour.
    EXPECT_EQ(saveAll->palette().color(QPalette::ButtonText), Theme::ColorTheme::Current().ToolbarFg);
}

TEST_F(StatusRepaint, ItemsFollowALabelThatGrows) {
    QLabel* main = w->StatusLabel(MainForm::StatusSlot::Main);
    QLabel* cursor = w->StatusLabel(MainForm::StatusSlot::Cursor);
    ASSERT_TRUE(main && cursor);
    w->SetMainLabel(QStringLiteral("short"));
    QTest::qWait(30);
    const int before = cursor->x();
    w->SetMainLabel(QStringLiteral("a much longer text in the main slot of the status bar"));
    QTest::qWait(30);
    EXPECT_GT(cursor->x(), before);
    EXPECT_GE(cursor->x(), main->geometry().right());
    w->SetMainLabel(QStringLiteral("short"));
    QTest::qWait(30);
    EXPECT_EQ(cursor->x(), before);
}

}  // namespace
