// A large design's tab left for a small one and taken back, by keys and by a click on its label:
// it shows the view, styles and shading it had, drawn from the analysis it had.
#include "PanesFixture.h"

#include "Editor/PreprocShading.h"
#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "common/ShadedView.h"

#include <QLabel>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using shaded_view::Dead;
using shaded_view::ViewOf;

class TabReturn : public panes_test::PanesFixture {
protected:
    static void Wait() {
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QTest::qWait(20);
        }
    }
    void ClickLabel(int index) {
        QLabel* label = Left()->StripView()->TitleLabel(index);
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, label->mapTo(w.get(), QPoint(5, 5)));
    }
};

TEST_F(TabReturn, ALargeTabComesBackAsItWasWithoutANewAnalysis) {
    const int lines = PreprocShading::kSyncLineLimit + 2000;
    const int line = 1 + 10 * (lines / 20);  // an `ifdef in the middle
    w->OpenOrSwitchFile(Write("big.v", shaded_view::Blocks(lines).toUtf8()));
    Wait();
    const int big = Left()->ActiveIndex();
    LeftEd()->setFocus();
    LeftEd()->SetFirstVisibleLine(line - 3);
    LeftEd()->SetSelection(LeftEd()->PositionFromLine(line + 1), LeftEd()->PositionFromLine(line + 1));
    Wait();
    ASSERT_TRUE(Dead(LeftEd(), line + 1)) << "shaded where the view went";
    const std::vector<long> before = ViewOf(LeftEd());
    w->OpenOrSwitchFile(Write("s.v", "module s;\nendmodule\n"));
    Wait();
    const int small = Left()->ActiveIndex();

    const struct {
        const char* name;
        std::function<void()> away, back;
    } ways[] = {
        {"Ctrl+Tab",
         [&] { QTest::keyClick(LeftEd(), Qt::Key_Tab, Qt::ControlModifier); },
         [&] { QTest::keyClick(LeftEd(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a click on the label", [&] { ClickLabel(small); }, [&] { ClickLabel(big); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.back();
        Wait();
        ASSERT_EQ(Left()->ActiveIndex(), big);
        EXPECT_EQ(ViewOf(LeftEd()), before);
        way.away();
        Wait();
        ASSERT_EQ(Left()->ActiveIndex(), small);
        // The activation invalidates the shading once; no analysis starts after it.
        const int request = PreprocShading::RequestNumber(LeftEd());
        way.back();
        Wait();
        ASSERT_EQ(Left()->ActiveIndex(), big);
        EXPECT_EQ(ViewOf(LeftEd()), before);
        EXPECT_EQ(PreprocShading::RequestNumber(LeftEd()), request + 1) << "drawn from the analysis it had";
        way.away();
        Wait();
    }
}

}  // namespace
