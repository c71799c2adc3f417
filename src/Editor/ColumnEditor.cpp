/*
 * Lets the keyboard build a stack of carets: the constructor puts the editor into multi-selection
 * mode and subscribes to the window's key previews, and each matching key ends in AddCaret, which
 * works out the new caret from the main one.
 */
#include "Editor/ColumnEditor.h"

#include "Editor/Sci.h"

#include <QKeyEvent>

ColumnEditor::ColumnEditor(Sci* editor, Host host) : QObject(editor), m_editor(editor), m_host(std::move(host)) {
    editor->SetMultipleSelection(true);
    editor->SetAdditionalSelectionTyping(true);
    editor->SetMultiPaste(1);
    editor->SetVirtualSpaceOptions(1);
    if (m_host.HookKeyDown) m_host.HookKeyDown(this, [this](QKeyEvent* event) { OnFormKeyDown(event); });
}

void ColumnEditor::OnFormKeyDown(QKeyEvent* event) {
    if (!event || !m_editor->hasFocus()) return;
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    if ((event->modifiers() & both) != both) return;
    if (event->key() == Qt::Key_Up) {
        AddCaretAbove();
    } else if (event->key() == Qt::Key_Down) {
        AddCaretBelow();
    } else {
        return;
    }
    event->accept();
}

void ColumnEditor::AddCaretAbove() { AddCaret(-1); }
void ColumnEditor::AddCaretBelow() { AddCaret(1); }

void ColumnEditor::AddCaret(int lineStep) {
    const int main = int(m_editor->DF(Sci::SCI_GETMAINSELECTION));
    const int caret = int(m_editor->DF(Sci::SCI_GETSELECTIONNCARET, uintptr_t(main)));
    const int line = m_editor->LineFromPosition(caret);
    const int target = line + lineStep;
    if (target < 0 || target >= m_editor->LinesCount()) return;
    const int pos = m_editor->PositionFromColumn(target, m_editor->GetColumn(caret));
    m_editor->AddSelection(pos, pos);
    m_editor->ScrollCaret();
}
