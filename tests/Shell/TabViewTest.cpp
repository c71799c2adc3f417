// Each document's view through the shown window: its horizontal position goes and comes with its
// tab, and a newly shown document starts at its first column.
#include "PanesFixture.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using panes_test::SB;

class TabView : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
    }
    static int XOffset(Sci* ed) { return static_cast<int>(ed->DF(SB::SCI_GETXOFFSET)); }
    static void Key(Sci* ed, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ed->setFocus();
        QTest::keyClick(ed, key, mods);
        QTest::qWait(0);
    }
};

TEST_F(TabView, NewDocumentStartsAtColumnOneAndEachKeepsItsOwn) {
    const QString longFile = Write("long.v", "module m;\nwire " + QByteArray(3000, 'x') + ";\nendmodule\n");
    struct Row {
        const char* name;
        std::function<void(const QString& path)> open;
    };
    const Row rows[] = {
        {"hand-over without a line", [&](const QString& p) { ASSERT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, p)); }},
        {"File open",
         [&](const QString& p) {
             prompt.ExpectPath(p);
             Key(LeftEd(), Qt::Key_O, Qt::ControlModifier);
         }},
        {"moved in from the right pane at exit",
         [&](const QString& p) {
             Right()->AddTab("r.v", QString::fromUtf8(Read(p)), p, false);
             ASSERT_TRUE(w->MainForm::ConfirmExit());
         }},
    };
    int scrolled = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        w->OpenOrSwitchFile(longFile);
        QTest::qWait(0);
        if (scrolled == 0) {
            Key(LeftEd(), Qt::Key_Down);
            Key(LeftEd(), Qt::Key_End);
            scrolled = XOffset(LeftEd());
            ASSERT_GT(scrolled, 0);
        }
        // Back to the long line's tab: its view again, the scroll bar where the view is.
        EXPECT_EQ(XOffset(LeftEd()), scrolled);
        EXPECT_EQ(LeftEd()->horizontalScrollBar()->value(), scrolled);
        r.open(Write(QString("short_%1.v").arg(&r - rows), "module s;\nendmodule\n"));
        QTest::qWait(0);
        EXPECT_EQ(XOffset(LeftEd()), 0);
        EXPECT_EQ(LeftEd()->CurrentPosition(), 0);
    }
}

}  // namespace
