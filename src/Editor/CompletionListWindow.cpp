/*
 * Hosts successive list widgets in one lasting window by making each a child and filtering its
 * events. Showing, moving or resizing a list drives Place, while hiding or destroying it schedules
 * a check that hides the window unless a list is showing.
 */
#include "Editor/CompletionListWindow.h"

#include <QEvent>
#include <QListWidget>
#include <QTimer>

CompletionListWindow::CompletionListWindow(QWidget* editor)
    : QWidget(editor, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The list covers it whole.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void CompletionListWindow::Adopt(QListWidget* list) {
    if (!list || list->parentWidget() == this || !list->isWindow() || list->isVisible()) return;
    const QRect placed = list->geometry();
    // A child widget now: the geometry the component gives it is taken for this window's.
    list->setParent(this);
    list->setGeometry(placed);
    list->installEventFilter(this);
    m_list = list;
    m_listObject = list;
    // Waiting for the event loop lets a following list be adopted and shown first, so the window
    // doesn't blink off between the two.
    connect(list, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { HideUnlessShowing(); }); });
}

bool CompletionListWindow::eventFilter(QObject* watched, QEvent* event) {
    // Compared as an object: while the list is torn down it is no QListWidget any more.
    if (watched == m_listObject && !m_placing) {
        switch (event->type()) {
        case QEvent::ShowToParent:
            Place();
            if (!isVisible()) show();
            break;
        case QEvent::HideToParent:
            QTimer::singleShot(0, this, [this] { HideUnlessShowing(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!static_cast<QWidget*>(watched)->isHidden()) Place();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CompletionListWindow::Place() {
    // Keeps the list's own move below from re-entering Place through eventFilter.
    m_placing = true;
    const QRect placed = m_list->geometry();
    // A list put at (300, 200) takes the window there and is then set to (0, 0), so a later resize
    // reports (0, 0) and must leave the window's position alone.
    if (placed.topLeft() == QPoint(0, 0)) resize(placed.size());
    else setGeometry(placed);
    m_list->move(0, 0);
    m_placing = false;
}

void CompletionListWindow::HideUnlessShowing() {
    if (!m_list || m_list->isHidden()) hide();
}
