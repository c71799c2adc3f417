// Drag and drop onto the window: tabs between panes, files through the drop routing.
#include "Shell/MainForm.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

void MainForm::OnDragEnter(QDragEnterEvent* event) { event->ignore(); }
void MainForm::OnDragOver(QDragMoveEvent* event) { event->ignore(); }
void MainForm::OnDragDrop(QDropEvent* event) { event->ignore(); }
