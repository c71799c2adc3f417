#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Menu items whose pick runs once the menu has finished with the click that chose it. A pick may
// run the event loop (a question, a file dialog); that loop frees a closed menu shown with
// WA_DeleteOnClose, or one whose owner went away, while the menu's own click code is still on
// the stack.
class MenuPick {
public:
    // Appends the item. The pick runs on context's thread once the click is over; it is dropped
    // when context is gone by then. Context must outlive the menu when the menu frees itself.
    static QAction* Add(QMenu* menu, const QString& caption, QObject* context, std::function<void()> pick);
};
