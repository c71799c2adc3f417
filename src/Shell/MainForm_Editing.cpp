// Editing aids of the left editor: editing commands, column editor, right-click menu.
#include "Shell/MainForm.h"

#include "Editor/ColumnEditor.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/EditorActions.h"
#include "Editor/EditorContextMenu.h"

#include <QKeyEvent>

// Connects the editors to their helpers: shared editing actions, the column editor, column case
// changes and the left context menu. The actions get callbacks into the window, so the focused
// editor and comment style are looked up at call time.
void MainForm::BuildEditorActions() {
    m_editorActions = std::make_shared<EditorActions>();
    m_editorActions->FocusedEditor = [this] { return GetFocusedEditor(); };
    m_editorActions->HashComments = [this] { return m_docIsConstraint; };
    m_editorActions->Status = [this](const QString& text) { SetMainLabel(text); };
}

ColumnEditor::Host MainForm::ColumnEditorHost() {
    ColumnEditor::Host host;
    host.Window = this;
    host.HookKeyDown = [this](QObject* receiver, std::function<void(QKeyEvent*)> handler) {
        // The receiver is the connection's context, so Qt drops the handler when it is destroyed.
        connect(this, &MainForm::KeyDown, receiver, std::move(handler));
    };
    return host;
}

void MainForm::AttachColumnEditor() {
    if (!m_leftEditor) return;
    m_leftColumnEditor = new ColumnEditor(m_leftEditor, ColumnEditorHost());
    m_leftColumnApplier = std::make_shared<ColumnSequenceApplier>(m_leftEditor);
}

// The applier stays owned by the window. The null test matters: a null editor would otherwise
// match a pane not yet created.
ColumnSequenceApplier* MainForm::ColumnApplier(const EditorControl* editor) const {
    if (editor && editor == m_leftEditor) return m_leftColumnApplier.get();
    if (editor && editor == m_rightEditor) return m_rightColumnApplier.get();
    return nullptr;
}

// True means a column selection was present, even if the change failed; false leaves the case
// command to the caller.
bool MainForm::TryColumnCase(EditorControl* editor, bool upper) {
    ColumnSequenceApplier* applier = ColumnApplier(editor);
    if (!applier || !applier->IsColumnSelection()) return false;
    QString message;
    applier->TryApplyCase(upper, message);
    return true;
}

void MainForm::BuildLeftEditorMenu() {
    if (m_leftEditor && m_leftActions && !m_leftMenu)
        m_leftMenu = new EditorContextMenu(m_leftEditor, m_leftActions.get(), this);
}
