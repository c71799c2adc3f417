/*
 * Hands the pick to context as a queued call, posted to its event loop on triggered.
 */
#include "Base/MenuPick.h"

#include <QAction>
#include <QMenu>

QAction* MenuPick::Add(QMenu* menu, const QString& caption, QObject* context, std::function<void()> pick) {
    QAction* action = menu->addAction(caption);
    QObject::connect(action, &QAction::triggered, context, std::move(pick), Qt::QueuedConnection);
    return action;
}
