/*
 * Checks that a menu item's action waits for the posted events after the click, and that it is
 * dropped if its context object dies first.
 */
#include "Base/MenuPick.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MenuPick, RunsAfterTheClickAndOutlivesAMenuThatFreesItself) {
    QObject context;
    QPointer<QMenu> menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int runs = 0;
    QAction* item = MenuPick::Add(menu, QStringLiteral("pick"), &context, [&] { ++runs; });
    EXPECT_EQ(item->text(), "pick");
    item->trigger();
    menu->close();  // as the click closes it: deleted on the next turn of the loop
    EXPECT_EQ(runs, 0);
    QCoreApplication::sendPostedEvents();
    // No event loop is running, so the deferred delete is handled only when asked for by its type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(runs, 1);
}

TEST(MenuPick, IsDroppedWhenItsContextIsGone) {
    auto context = std::make_unique<QObject>();
    QMenu menu;
    int runs = 0;
    MenuPick::Add(&menu, QStringLiteral("pick"), context.get(), [&] { ++runs; })->trigger();
    // The pick is already triggered here but has not run yet.
    context.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
}

}  // namespace
