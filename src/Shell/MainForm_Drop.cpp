// Drag and drop onto the window: tabs between panes, files through the drop routing.
#include "Shell/MainForm.h"

#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>

void MainForm::OnDragEnter(QDragEnterEvent* event) {
    if (TabDragEnter(event)) return;
    event->ignore();
}

void MainForm::OnDragOver(QDragMoveEvent* event) {
    if (TabDragOver(event)) return;
    event->ignore();
}

void MainForm::OnDragDrop(QDropEvent* event) {
    if (TabDrop(event)) return;
    event->ignore();
}

// ---------------------------------------------------------------------------------------------
// Tabs dragged across the window

namespace {

void AcceptMove(QDropEvent* event) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}  // namespace

bool MainForm::TabDragEnter(QDragEnterEvent* event) {
    if (!TabStrip::FindDragSource(event->mimeData()).source) return false;
    AcceptMove(event);
    return true;
}

bool MainForm::TabDragOver(QDragMoveEvent* event) {
    if (!TabStrip::FindDragSource(event->mimeData()).source) return false;
    AcceptMove(event);
    // The pane opens under a tab dragged over the right half.
    if (event->position().x() > width() / 2.0 && !m_rightPaneOpen) ToggleRightPanel();
    return true;
}

bool MainForm::TabDrop(QDropEvent* event) {
    const TabStrip::DragSource drag = TabStrip::FindDragSource(event->mimeData());
    if (!drag.source) return false;
    AcceptMove(event);
    // The tab the drag names now; one that has gone moves nothing.
    const TabInfo* record = drag.source->GetTabDataNoSave(drag.index);
    if (!record) return true;
    // The drop point, in the window's client coordinates.
    if (event->position().x() > width() / 2.0) {
        if (drag.source == m_rightTabs) return true;
        drag.source->SaveCurrent();
        QPointer<TabManager> source(drag.source);
        if (!EnterSplitMode(TabInfo(*record))) return true;
        // Out of its pane only once the right pane holds it.
        if (source) {
            const TabStrip::DragSource now = TabStrip::FindDragSource(event->mimeData());
            if (now.source == source && now.index >= 0) source->RemoveTabSilent(now.index);
        }
    } else if (drag.source == m_rightTabs) {
        drag.source->SaveCurrent();
        MoveTabToLeft(*drag.source->GetTabDataNoSave(drag.index));
    }
    return true;
}
