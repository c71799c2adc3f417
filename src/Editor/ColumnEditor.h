#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class Sci;

// Multi-caret mode for one editor: Ctrl+Alt+Up and Ctrl+Alt+Down add a caret on the line above
// or below, at the main caret's column. Lives as a child of its editor.
class ColumnEditor : public QObject {
    Q_OBJECT
public:
    // What the editor needs of the main window, which previews every key.
    struct Host {
        QObject* Window = nullptr;
        // Hands each previewed key to `handler` for as long as `receiver` lives.
        std::function<void(QObject* receiver, std::function<void(QKeyEvent*)> handler)> HookKeyDown;
    };

    ColumnEditor(Sci* editor, Host host);

    // Acts only when its editor has the focus; accepts the event when it handled the key.
    void OnFormKeyDown(QKeyEvent* event);
    void AddCaretAbove();
    void AddCaretBelow();

private:
    void AddCaret(int lineStep);

    Sci* m_editor;
    Host m_host;
};
