#pragma once

#include <QObject>

class MainForm;
class QKeyEvent;
class Sci;

// Multi-caret mode for one editor: Ctrl+Alt+Up and Ctrl+Alt+Down add a caret on the line above
// or below, at the main caret's column. Lives as a child of its editor.
class ColumnEditor : public QObject {
    Q_OBJECT
public:
    ColumnEditor(Sci* editor, MainForm* form);

    // Acts only when its editor has the focus; accepts the event when it handled the key.
    void OnFormKeyDown(QKeyEvent* event);
    void AddCaretAbove();
    void AddCaretBelow();

private:
    void AddCaret(int lineStep);

    Sci* m_editor;
    MainForm* m_form;
};
