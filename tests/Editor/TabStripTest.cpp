/*
 * Checks the tab strip of an editor pane on two levels: static rules called directly with tables
 * of values, and live widgets driven by mouse, wheel, drop and menu events. The widget tests share
 * a fixture with two panes, in which a TabManager joins a scroll area to an editor and hands out
 * its strip through StripView. Drags do not run for real: the fixture's StartDrag keeps the mime
 * data, and a test then delivers it to a strip with SendDrop. Callbacks set on the managers play
 * the window's part, and their return value decides whether a tab leaves its pane.
 */
#include "Editor/TabStrip.h"

#include "Editor/Sci.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Base/ColorTheme.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// Pure rules

TEST(TabStripRules, WheelScrollTarget) {
    // maximum counts the page in, so the furthest target is maximum - page + 1. With 1199 and 400
    // that is 800, which is why a step of 200 from 790 stops there instead of reaching 990. A
    // negative delta moves towards the maximum, a positive one towards the minimum.
    const struct {
        int current, delta, minimum, maximum, page;
        bool scroll;
        int target;
    } cases[] = {
        {0, -120, 0, 400, 400, false, 0},   // page covers everything
        {0, -120, 0, 300, 400, false, 0},
        {0, -120, 0, 1199, 400, true, 200},  // step page / 2
        {600, 120, 0, 1199, 400, true, 400},
        {0, -120, 0, 999, 50, true, 30},     // never less than 30
        {0, -7, 0, 999, 50, true, 30},       // one step whatever the delta
        {790, -120, 0, 1199, 400, true, 800},  // held at maximum - page + 1
        {100, 120, 0, 1199, 400, true, 0},     // held at minimum
        {0, 120, 0, 1199, 400, true, 0},
    };
    for (const auto& c : cases) {
        const TabStrip::WheelStep s = TabStrip::WheelScrollTarget(c.current, c.delta, c.minimum, c.maximum, c.page);
        EXPECT_EQ(s.scroll, c.scroll) << c.current << " " << c.delta << " " << c.maximum << " " << c.page;
        // Rows that do not scroll leave the target open; their 0 is just a filler.
        if (c.scroll) EXPECT_EQ(s.target, c.target) << c.current << " " << c.delta << " " << c.page;
    }
}

// The limit is 30 characters, counted with the dirty mark but without the outer spaces. Anything
// longer keeps its first 27 characters and gets "...", so a cut label is 30 long again. A 28
// character title plus " ●" makes exactly 30 and still fits.
TEST(TabStripRules, LabelText) {
    const QString t29 = QString(29, QLatin1Char('a'));
    const QString t30 = QString(30, QLatin1Char('b'));
    const QString t31 = QString(31, QLatin1Char('c'));
    EXPECT_EQ(TabStrip::LabelText("top.v", false), " top.v ");
    EXPECT_EQ(TabStrip::LabelText("top.v", true), QString::fromUtf8(" top.v ● "));
    // 29 + " ●" is 31: cut, and the mark goes with the cut.
    EXPECT_EQ(TabStrip::LabelText(t29, true), " " + t29.left(27) + "... ");
    EXPECT_EQ(TabStrip::LabelText(t30, false), " " + t30 + " ");
    EXPECT_EQ(TabStrip::LabelText(t31, false), " " + t31.left(27) + "... ");
    EXPECT_EQ(TabStrip::LabelText(QString(28, 'd'), true), " " + QString(28, 'd') + QString::fromUtf8(" ● "));
}

TEST(TabStripRules, HoverBgAndClamp) {
    Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    // The theme is one shared object, so the colour is put back after the loop; otherwise later
    // tests would see the last row's colour. The loop uses EXPECT, not ASSERT, so that a failing
    // row cannot skip the restore.
    const QColor kept = theme.TabInactiveBg;
    // The mean of the three channels picks the direction: below 100 each channel gains 20, from
    // 100 on it loses 22. For (240, 10, 250) the mean is 166, giving 218, -12 and 228, and the -12
    // is held at 0.
    const struct {
        QColor bg, want;
    } cases[] = {
        {QColor(30, 30, 30), QColor(50, 50, 50)},       // mean below 100: lighter
        {QColor(99, 99, 100), QColor(119, 119, 120)},   // mean 99
        {QColor(100, 100, 100), QColor(78, 78, 78)},    // mean 100: darker
        {QColor(240, 10, 250), QColor(218, 0, 228)},    // clamped at 0
        {QColor(250, 0, 0), QColor(255, 20, 20)},       // mean 83: clamped at 255
    };
    for (const auto& c : cases) {
        theme.TabInactiveBg = c.bg;
        EXPECT_EQ(TabStrip::HoverBg(), c.want) << c.bg.name().toStdString();
    }
    theme.TabInactiveBg = kept;
    EXPECT_EQ(TabStrip::Clamp255(-3), 0);
    EXPECT_EQ(TabStrip::Clamp255(256), 255);
    EXPECT_EQ(TabStrip::Clamp255(17), 17);
}

TEST(TabStripRules, DragFormatIsPerProcess) {
    const QString f = TabStrip::DragFormat();
    EXPECT_TRUE(f.startsWith("application/x-tarvik-tab-"));
    EXPECT_EQ(f.size(), QString("application/x-tarvik-tab-").size() + 36);
    // A second call has to return the same string: a strip can recognise the data of a drag by
    // this format only if it does not change between the start and the drop.
    EXPECT_EQ(TabStrip::DragFormat(), f);
}

// ---------------------------------------------------------------------------------------------
// Widgets: two panes as the window wires them, the right one an output pane with its fixed tab 0.

class TabStripTest : public ::testing::Test {
protected:
    // Tab 0 of the right pane is added here, so tabs that a test adds on the right start at index
    // 1, while the left pane starts empty.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        auto* row = new QHBoxLayout(window.get());
        // The scroll area and editor become children of the window through the layouts. The
        // fixture's raw pointers to them therefore own nothing.
        const auto pane = [&row](QScrollArea*& strip, Sci*& editor) {
            auto* col = new QVBoxLayout;
            strip = new QScrollArea;
            strip->setFixedHeight(24);
            editor = new Sci;
            col->addWidget(strip);
            col->addWidget(editor);
            row->addLayout(col);
        };
        pane(leftStrip, leftEditor);
        pane(rightStrip, rightEditor);
        left = std::make_unique<TabManager>(leftEditor, leftStrip);
        right = std::make_unique<TabManager>(rightEditor, rightStrip);
        left->DisableTabReuse = true;
        right->DisableTabReuse = true;
        // With this off, a tab dragged from the right pane is refused by the left strip, and the
        // tab menu has no item for moving it over.
        right->AllowMoveToOtherPane = false;
        right->FixedTabTest = [](int i) { return i == 0; };
        // Returning true tells the source pane that the tab was taken, and it then removes its
        // own. The right pane gets a new tab built from the title, text and path.
        left->TabDraggedOut = [this](const TabInfo& t) {
            handedOut << t.Title;
            right->AddTab(t.Title, t.Text, t.FilePath, false);
            return true;
        };
        for (TabManager* m : {left.get(), right.get()}) {
            // A real drag would block in its own event loop until the drop. This replacement
            // returns at once and takes ownership of the data, freeing that of the previous drag.
            m->StripView()->StartDrag = [this, m](QMimeData* data) {
                drags << (m == left.get() ? "left" : "right");
                lastDrag.reset(data);
            };
        }
        // This makes typing in the left editor mark the active tab as dirty, which the label test
        // with 50 tabs relies on. The right editor has no such connection.
        QObject::connect(leftEditor, &Sci::TextChanged, [this] { left->SetActiveDirty(true); });
        right->AddTab("📋 输出", QString(), QString(), false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        prompt.Install();
    }
    void TearDown() override {
        // Fails a test that scripted an answer which the code never asked for, so a dialog that is
        // silently skipped is noticed.
        EXPECT_TRUE(prompt.Done()) << "scripted answers left over";
        // The managers go before the window because they were built on widgets that the window
        // owns.
        left.reset();
        right.reset();
        window.reset();
    }
    static QStringList Titles(TabManager* m) {
        QStringList t;
        for (int i = 0; i < m->Count(); ++i) t << m->GetTabDataNoSave(i)->Title;
        return t;
    }
    // Press, move by d and release on a title label, with real mouse events.
    static void DragBy(QLabel* label, QPoint d) {
        const QPoint start(5, 5);
        QTest::mousePress(label, Qt::LeftButton, {}, start);
        // The move names no changed button but the left one as held, as Qt reports a move during a
        // drag. It is sent straight to the label, so the end point may lie outside it, as with a
        // move of 60 pixels on a short title.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + d), label->mapToGlobal(QPointF(start + d)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, {}, start + d);
    }
    static QStringList MenuTexts(QMenu* menu) {
        QStringList t;
        // Separators show up as "--", so a comparison also covers the grouping of the items.
        for (QAction* a : menu->actions()) t << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return t;
    }
    static QAction* Item(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Picks the item; its action runs once the menu has finished with the click.
    static void Pick(QMenu* menu, const QString& text) {
        QAction* a = Item(menu, text);
        // ASSERT leaves just this helper. The calling test goes on, and its own checks then fail
        // too.
        ASSERT_TRUE(a) << text.toStdString();
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Sends the events to the viewport, where a scroll area receives its drops. A refused enter
    // ends the attempt, as Qt delivers no drop after one. The data stays with the caller, so the
    // same drag can be dropped twice.
    bool SendDrop(QScrollArea* strip, QMimeData* data) {
        const QPointF at(20, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &drop);
        return drop.isAccepted();
    }

    std::unique_ptr<QWidget> window;
    QScrollArea* leftStrip = nullptr;
    QScrollArea* rightStrip = nullptr;
    Sci* leftEditor = nullptr;
    Sci* rightEditor = nullptr;
    std::unique_ptr<TabManager> left;
    std::unique_ptr<TabManager> right;
    // One entry per started drag, naming the pane it came from.
    QStringList drags;
    // Titles passed to the left pane's default TabDraggedOut; a test that replaces that callback
    // records nothing here.
    QStringList handedOut;
    std::unique_ptr<QMimeData> lastDrag;
    ScriptedPrompt prompt;
};

TEST_F(TabStripTest, ShortDragActivatesLongDragStartsMoveDrag) {
    left->AddTab("a.v", "a", QString(), false);
    left->AddTab("b.v", "b", QString(), false);
    // The tab added last is the active one, so the click on tab 0 below has something to change.
    ASSERT_EQ(left->ActiveIndex(), 1);
    const int distance = QApplication::startDragDistance();
    // One pixel short of the platform's drag distance still counts as a click, and the release
    // activates the tab. The full distance starts a drag, here tried downwards to show that the
    // direction does not matter.
    DragBy(left->StripView()->TitleLabel(0), QPoint(distance - 1, 0));
    EXPECT_TRUE(drags.isEmpty());
    EXPECT_EQ(left->ActiveIndex(), 0);
    EXPECT_EQ(TabManager::LastActive(), left.get());

    DragBy(left->StripView()->TitleLabel(1), QPoint(0, distance));
    EXPECT_EQ(drags, QStringList{"left"});
    EXPECT_EQ(left->ActiveIndex(), 0) << "the release after a drag only ends it";
    ASSERT_TRUE(lastDrag);
    EXPECT_TRUE(lastDrag->hasFormat(TabStrip::DragFormat()));

    // Dropped on the other strip: handed on, then taken out of its pane.
    EXPECT_TRUE(SendDrop(rightStrip, lastDrag.get()));
    EXPECT_EQ(handedOut, QStringList{"b.v"});
    EXPECT_EQ(Titles(left.get()), QStringList{"a.v"});
    EXPECT_EQ(Titles(right.get()), (QStringList{"📋 输出", "b.v"}));
}

TEST_F(TabStripTest, DropOnOwnStripOrRefusedHandOverKeepsTheTab) {
    left->AddTab("a.v", "a", QString(), false);
    left->AddTab("b.v", "b", QString(), false);
    DragBy(left->StripView()->TitleLabel(0), QPoint(40, 0));
    // Stops here if 40 pixels did not start a drag, since the drops below need its data.
    ASSERT_TRUE(lastDrag);
    SendDrop(leftStrip, lastDrag.get());
    EXPECT_EQ(Titles(left.get()), (QStringList{"a.v", "b.v"}));
    EXPECT_TRUE(handedOut.isEmpty());

    // A refusal must leave the source pane as it was: removing the tab before asking would lose
    // it.
    left->TabDraggedOut = [](const TabInfo&) { return false; };
    SendDrop(rightStrip, lastDrag.get());
    EXPECT_EQ(Titles(left.get()), (QStringList{"a.v", "b.v"}));
    EXPECT_EQ(Titles(right.get()), QStringList{"📋 输出"});
}

TEST_F(TabStripTest, OutputPaneFixedTabStartsNoDragAndItsTabsStayInThePane) {
    right->AddTab("report.txt", "r", QString(), false);
    DragBy(right->StripView()->TitleLabel(0), QPoint(60, 0));
    EXPECT_TRUE(drags.isEmpty()) << "the fixed tab cannot be dragged";

    DragBy(right->StripView()->TitleLabel(1), QPoint(60, 0));
    ASSERT_EQ(drags, QStringList{"right"});
    // The output pane hands no tab on: the left strip refuses it and both panes keep theirs.
    EXPECT_FALSE(SendDrop(leftStrip, lastDrag.get()));
    EXPECT_EQ(Titles(right.get()), (QStringList{"📋 输出", "report.txt"}));
    EXPECT_EQ(left->Count(), 0);
}

TEST_F(TabStripTest, NewWindowKeepsTheTabWhenTheStartFails) {
    left->AddTab("a.v", "a", QString(), false);
    bool succeed = false;
    int asked = 0;
    left->NewWindowRequested = [&](TabInfo& t) {
        ++asked;
        // The callback gets the tab by reference, so the path written here stays with the tab that
        // remains after the failure.
        t.FilePath = "/tmp/handed/a.v";  // what the hand-over recorded before its start failed
        return succeed;
    };
    // The caller owns the menu that BuildTabMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(left->StripView()->BuildTabMenu(0));
    Pick(menu.get(), "🆕 新窗口打开");
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(Titles(left.get()), QStringList{"a.v"});
    EXPECT_EQ(left->GetTabDataNoSave(0)->FilePath, "/tmp/handed/a.v");

    // The callback captured this flag by reference, so the same callback now reports success and
    // the tab goes.
    succeed = true;
    menu.reset(left->StripView()->BuildTabMenu(0));
    Pick(menu.get(), "🆕 新窗口打开");
    EXPECT_EQ(left->Count(), 0);
}

TEST_F(TabStripTest, MoveToOtherPaneRemovesOnlyWhatWasTaken) {
    left->AddTab("a.v", "a", QString(), false);
    left->AddTab("b.v", "b", QString(), false);
    std::unique_ptr<QMenu> menu(left->StripView()->BuildTabMenu(0));
    Pick(menu.get(), "📤 移到另一窗口");
    EXPECT_EQ(Titles(left.get()), QStringList{"b.v"});
    EXPECT_EQ(Titles(right.get()), (QStringList{"📋 输出", "a.v"}));
    // The same menu item with a refusing callback: b.v has to stay, although the move was
    // requested.
    left->TabDraggedOut = [](const TabInfo&) { return false; };
    menu.reset(left->StripView()->BuildTabMenu(0));
    Pick(menu.get(), "📤 移到另一窗口");
    EXPECT_EQ(Titles(left.get()), QStringList{"b.v"});
}

TEST_F(TabStripTest, TabMenuItemsFollowFixedTabAndOptions) {
    right->AddTab("r.txt", "r", QString(), false);
    const auto noop = [](const TabInfo&) {};
    const QStringList closes = {"❌ 关闭", "🚫 关闭其他", "⬅ 关闭左侧", "➡ 关闭右侧", "🚫 全部关闭"};
    const QStringList saves = {"--", "💾 保存为模板", "📦 保存为用户组件"};
    // The flags say which callbacks are set and whether moving to the other pane is allowed; want
    // is the whole menu in order.
    struct Case {
        const char* name;
        int index;
        bool closeOutput, newWindow, moveBack, replace, allowMove;
        QStringList want;
    };
    // Setting a callback is not enough for its item to appear. The fixed tab has no move back item
    // even with everything set, and an ordinary tab has neither the item that closes the output
    // pane nor the one that replaces the source.
    const Case cases[] = {
        {"fixed, all set", 0, true, true, true, true, false,
         QStringList{"🚫 关闭输出面板", "📄 另存为"} + saves + QStringList{"--", "🆕 新窗口打开", "--", "🔄 替换源文件"}},
        {"fixed, nothing set", 0, false, false, false, false, false, QStringList{"📄 另存为"} + saves},
        {"other, all set", 1, true, true, true, true, false,
         closes + saves + QStringList{"--", "🆕 新窗口打开", "--", "⬅ 退回左窗"}},
        {"other, move allowed", 1, false, false, false, false, true, closes + saves + QStringList{"--", "📤 移到另一窗口"}},
    };
    for (const Case& c : cases) {
        // An empty function means that the option is not offered. Each row sets all five options
        // anew, so no row depends on the one before it.
        right->CloseOutputRequested = c.closeOutput ? std::function<void()>([] {}) : nullptr;
        right->NewWindowRequested = c.newWindow ? std::function<bool(TabInfo&)>([](TabInfo&) { return false; }) : nullptr;
        right->MoveBackRequested = c.moveBack ? std::function<void(const TabInfo&)>(noop) : nullptr;
        right->ReplaceSourceRequested = c.replace ? std::function<void()>([] {}) : nullptr;
        right->AllowMoveToOtherPane = c.allowMove;
        std::unique_ptr<QMenu> menu(right->StripView()->BuildTabMenu(c.index));
        EXPECT_EQ(MenuTexts(menu.get()), c.want) << c.name;
    }
    std::unique_ptr<QMenu> strip(right->StripView()->BuildStripMenu());
    EXPECT_EQ(MenuTexts(strip.get()), (QStringList{"📄 新建文件", "--", "🚫 关闭所有"}));
}

TEST_F(TabStripTest, SaveAsWritesTheOutputTextUnderTheCleanedTitle) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.log");
    right->SwitchAndSetText(0, "line 1\n");
    // Scripts the answer to the path prompt; it has to be queued before the menu item runs.
    prompt.ExpectPath(target);
    std::unique_ptr<QMenu> menu(right->StripView()->BuildTabMenu(0));
    Pick(menu.get(), "📄 另存为");
    ASSERT_FALSE(prompt.Log().empty());
    // The suggested name is the title without its leading icon and space, plus ".log": "📋 输出"
    // gives "输出.log". The tab's own title stays unchanged.
    EXPECT_EQ(prompt.Log().back().text, "输出.log");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("line 1\n"));
    EXPECT_EQ(Titles(right.get()), QStringList{"📋 输出"});
}

TEST_F(TabStripTest, LabelsCloseMarkPlusAndUntitledNumbering) {
    QTest::mouseClick(left->StripView()->PlusLabel(), Qt::LeftButton);
    QTest::mouseClick(left->StripView()->PlusLabel(), Qt::LeftButton);
    EXPECT_EQ(Titles(left.get()), (QStringList{"new 1", "new 2"}));
    EXPECT_EQ(left->StripView()->CloseLabel(0)->text(), "×");
    EXPECT_EQ(left->StripView()->PlusLabel()->text(), "＋");
    // Closing from the right keeps index 0 valid for the second click.
    QTest::mouseClick(left->StripView()->CloseLabel(1), Qt::LeftButton);
    QTest::mouseClick(left->StripView()->CloseLabel(0), Qt::LeftButton);
    EXPECT_EQ(left->Count(), 0);
    // A double click on the strip itself also opens a tab. Its number is 3 although no tab is
    // left, so closing tabs does not restart the count.
    QTest::mouseDClick(leftStrip->viewport(), Qt::LeftButton, {}, QPoint(leftStrip->viewport()->width() - 3, 5));
    EXPECT_EQ(Titles(left.get()), QStringList{"new 3"});
}

// The window may free a strip's scroll area before the strip: its teardown sends events to the
// strip's filter on the way, and afterwards the strip draws nothing and touches no freed label.
// (The sanitizer build reports any touch of the half-destroyed area.)
TEST_F(TabStripTest, StripOutlivesItsScrollArea) {
    for (int i = 0; i < 3; ++i) left->AddTab(QString("t%1.v").arg(i), "x", QString(), false);
    TabStrip* view = left->StripView();
    ASSERT_TRUE(view->TitleLabel(2));
    // Puts the mouse over a label first, so the area is torn down right after a hover.
    QTest::mouseMove(view->TitleLabel(1));
    // Deleting a child detaches it from its parent, so the window does not free it again in
    // TearDown.
    delete leftStrip;
    leftStrip = nullptr;
    view->LightRefreshActiveTabLabel();
    view->UpdateTabLabels();
    view->RefreshColors();
    view->ScrollTabIntoView(1);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // With no area left to scroll, the handler reports the wheel as not handled. The tabs belong
    // to the manager and survive, as the count below shows.
    EXPECT_FALSE(view->OnWheelMouse(&wheel));
    QCoreApplication::processEvents();
    EXPECT_EQ(left->Count(), 3);
}

TEST_F(TabStripTest, DirtyChangeWithManyTabsUpdatesLabelsInPlace) {
    for (int i = 0; i < 50; ++i) left->AddTab(QString("t%1.v").arg(i), "x", QString(), false);
    TabStrip* view = left->StripView();
    // Keeps the label pointers so the end of the test can tell an updated label from a rebuilt
    // one.
    std::vector<QLabel*> before;
    for (int i = 0; i < 50; ++i) before.push_back(view->TitleLabel(i));
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    leftEditor->setFocus();
    // The key reaches the label through TextChanged and SetActiveDirty. Tab 49 was added last and
    // is active, so it gets the mark.
    QTest::keyClick(leftEditor, 'q');
    EXPECT_EQ(view->TitleLabel(49)->text(), QString::fromUtf8(" t49.v ● "));
    EXPECT_EQ(view->TitleLabel(49)->palette().color(QPalette::WindowText), c.TabDirtyFg);
    left->SwitchTo(3, true, false);
    EXPECT_EQ(view->TitleLabel(3)->palette().color(QPalette::Window), c.TabActiveBg);
    // Switching has to repaint two labels: the new active tab and the one that lost that state.
    EXPECT_EQ(view->TitleLabel(49)->palette().color(QPalette::Window), c.TabInactiveBg);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(view->TitleLabel(i), before[i]) << "label " << i << " was recreated";
}

TEST_F(TabStripTest, WheelScrollsAnOverfullStripOnly) {
    left->AddTab("only.v", "", QString(), false);
    QTest::qWait(20);
    // Sends one wheel event to the viewport and returns the scroll position after it.
    const auto wheel = [this](int delta) {
        QWidget* target = leftStrip->viewport();
        const QPointF at(20, 10);
        QWheelEvent ev(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &ev);
        return leftStrip->horizontalScrollBar()->value();
    };
    EXPECT_EQ(wheel(-120), 0);
    for (int i = 0; i < 40; ++i) left->AddTab(QString("wide_name_%1.v").arg(i), "", QString(), false);
    left->SwitchTo(0, true, false);
    // Labels get their place only after layout, which a loaded machine may delay.
    ASSERT_TRUE(QTest::qWaitFor([this] { return leftStrip->horizontalScrollBar()->maximum() > 0; }, 5000));
    QTest::qWait(20);
    // Starts from a known position, since adding and switching tabs may have scrolled the strip.
    leftStrip->horizontalScrollBar()->setValue(0);
    const int page = leftStrip->horizontalScrollBar()->pageStep();
    ASSERT_GT(leftStrip->horizontalScrollBar()->maximum(), 0);
    // The step depends on the real viewport width, so it is worked out from the page: a page of
    // 400 gives 200, and one below 60 gives 30.
    EXPECT_EQ(wheel(-120), std::max(30, page / 2));
    EXPECT_EQ(wheel(120), 0);
}

}  // namespace
