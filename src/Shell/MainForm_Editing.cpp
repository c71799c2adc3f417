// Editing aids of the left editor: editing commands, column editor, right-click menu.
#include "Shell/MainForm.h"

#include "Editor/EditorActions.h"
#include "Editor/EditorContextMenu.h"

void MainForm::BuildEditorActions() {
    m_editorActions = std::make_shared<EditorActions>();
    m_editorActions->FocusedEditor = [this] { return GetFocusedEditor(); };
    m_editorActions->HashComments = [this] { return m_docIsConstraint; };
    m_editorActions->Status = [this](const QString& text) { SetMainLabel(text); };
}

void MainForm::AttachColumnEditor() {}
void MainForm::BuildLeftEditorMenu() {
    if (m_leftEditor && m_leftActions && !m_leftMenu)
        m_leftMenu = new EditorContextMenu(m_leftEditor, m_leftActions.get(), this);
}
