// Templates, right-click menus, find, go to line and the editing commands of the focused editor.
#include "Shell/MainForm.h"

#include "Base/UIHelpers.h"
#include "Editor/EditorActions.h"
#include "Editor/EditorContextMenu.h"
#include "Text/FileUtil.h"
#include "Editor/FindReplaceForm.h"
#include "Editor/JumpStyling.h"
#include "Editor/TemplateInserter.h"
#include "Editor/TemplateLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using SB = QsciScintillaBase;

// ---------------------------------------------------------------------------------------------
// Templates, right-click menus, find and go to line

void MainForm::InsertBuiltinTemplate(const Templates::TemplateDefinition& t) {
    // The extra test of m_rightTabs keeps two null pointers from comparing equal and choosing the
    // right editor.
    EditorControl* ed = ActiveTabMgr() == m_rightTabs && m_rightTabs ? m_rightEditor : m_leftEditor;
    if (!ed || ed->ReadOnly()) {
        SetMainLabel(QStringLiteral("模板插入失败：编辑器只读或无文件"));
        return;
    }
    Templates::TemplateInserter::Insert(ed, t);
    SetMainLabel(QStringLiteral("📝 已插入模板: ") + t.Trigger + QStringLiteral(" — ") + t.Name);
}

void MainForm::InsertTemplate(const QString& path) {
    // A read-only editor refuses the text: no insertion, and no report of one.
    if (!m_leftEditor || m_leftEditor->ReadOnly()) {
        SetMainLabel(QStringLiteral("模板插入失败：编辑器只读或无文件"));
        return;
    }
    try {
        // The decoded text takes on the document's own line ends before it goes in, so the
        // insertion does not mix styles. A failed read arrives as FileError and leaves the
        // document untouched.
        const QString text = m_leftEditor->WithLineEnd(FileUtil::DecodeText(FileUtil::ReadAllBytes(path)));
        m_leftEditor->InsertText(m_leftEditor->CurrentPosition(), text);
        SetMainLabel(QStringLiteral("📄 已插入: ") + QFileInfo(path).fileName());
    } catch (const FileError& e) {
        SetErrorStatus(e.Message());
    }
}

void MainForm::InsertDivider(EditorControl* editor, const QString& id) {
    if (!editor || editor->ReadOnly()) return;
    // Any id other than the double one gives dashes.
    const QChar c = id == QLatin1String("insert_divider_double") ? QLatin1Char('=') : QLatin1Char('-');
    const QString eol = editor->LineEnd();
    const QString text = eol + QStringLiteral("//") + QString(60, c) + eol;
    const int p = editor->CurrentPosition();
    editor->InsertText(p, text);
    // Positions count bytes, hence the UTF-8 size and not the number of characters. With a
    // one-byte line end the text is 1 + 2 + 60 + 1 = 64 bytes, so a caret at 100 lands on 164, at
    // the start of the line after the divider.
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(p + text.toUtf8().size()));
}

void MainForm::SaveSelectionAsUserComponent(EditorControl* editor) {
    if (!editor) return;
    const QString selected = editor->SelectedText();
    if (selected.isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先选中代码块再保存为用户组件"));
        return;
    }
    SaveUserComponentCore(selected, QString());
}

// Saves code as a user template whose trigger and name come from its own leading comment. Each
// check reports its reason and returns before anything is written. An empty title means the text
// did not come from a tab; otherwise the title is just added to the success message.
void MainForm::SaveUserComponentCore(const QString& text, const QString& title) {
    using Templates::TemplateLibrary;
    if (text.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 内容为空，无法保存为用户组件"));
        return;
    }
    QString trigger, name;
    if (!TemplateLibrary::TryParseTriggerComment(text, trigger, name)) {
        SetMainLabel(QStringLiteral(
            "⚠️ 格式不符合：请在代码首部注释写 // v#xxx - 名称（v#/sv# 开头），注释缺失或格式不对不保存"));
        return;
    }
    const QString body = TemplateLibrary::StripTriggerCommentLine(text);
    // Checked again after stripping: text made up of nothing but the trigger comment passes the
    // first test yet leaves no body to insert.
    if (body.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 触发词注释外没有代码内容，无法保存为用户组件"));
        return;
    }
    Templates::TemplateDefinition t;
    t.Trigger = trigger;
    t.Name = name;
    t.Category = QStringLiteral("用户");
    t.Body = body;
    t.IsUser = true;
    try {
        TemplateLibrary::SaveUserTemplate(t);
    } catch (const Templates::TemplateError& e) {
        SetMainLabel(QStringLiteral("⚠️ 保存失败: ") + e.Message());
        return;
    } catch (const FileError& e) {
        SetMainLabel(QStringLiteral("⚠️ 保存失败: ") + e.Message());
        return;
    }
    // Dropping and reloading the library makes it take in the template just saved. A failed save
    // returns earlier, so the loaded library stays as it was.
    TemplateLibrary::Unload();
    TemplateLibrary::Load();
    QString status = QStringLiteral("📦 已保存为用户组件: ") + trigger + QStringLiteral(" — ") + name;
    if (!title.isEmpty()) status += QStringLiteral("（来自标签 ") + title + QStringLiteral("）");
    SetMainLabel(status);
}

void MainForm::SaveAsTemplate(const TabInfo& tab) {
    if (m_templatePath.isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先设置模板路径（设置 → 模板路径设置）"));
        return;
    }
    QString path = QDir(m_templatePath).filePath(tab.Title);
    // The tab title serves as file name, and the suffix test ignores case: "fifo" becomes
    // "fifo.v", "top.SV" stays, and "defs.svh" becomes "defs.svh.v".
    if (!path.endsWith(QLatin1String(".v"), Qt::CaseInsensitive) && !path.endsWith(QLatin1String(".sv"), Qt::CaseInsensitive))
        path += QStringLiteral(".v");
    try {
        FileUtil::WriteText(path, tab.Text);
        SetMainLabel(QStringLiteral("💾 已保存为模板: ") + QFileInfo(path).fileName());
    } catch (const FileError& e) {
        SetErrorStatus(e.Message());
    }
}

EditorContextMenu* MainForm::ContextMenu(const EditorControl* editor) const {
    // Without the null test, a null editor would match a pane whose editor is not set.
    if (editor && editor == m_leftEditor) return m_leftMenu;
    if (editor && editor == m_rightEditor) return m_rightMenu;
    return nullptr;
}

void MainForm::BuildRightEditorMenu() {
    // Needs both the editor and its actions, and does nothing once the menu exists, so repeated
    // calls do not build a second one.
    if (m_rightEditor && m_rightActions && !m_rightMenu)
        m_rightMenu = new EditorContextMenu(m_rightEditor, m_rightActions.get(), this);
}

void MainForm::ShowFind() {
    EditorControl* ed = GetFocusedEditor();
    if (!ed) return;
    // The window is reused while it is visible and was opened for this same editor; in other cases
    // a new one is made.
    if (!m_findForm || !m_findForm->isVisible() || m_findForm->Editor() != ed) {
        // A closed window gives way; one still open for the other editor stays.
        if (m_findForm && !m_findForm->isVisible()) m_findForm->deleteLater();
        m_findForm = new FindReplaceForm(ed, [this](const QString& text) { SetMainLabel(text); }, this);
        // Each find and replace acts where the caret is when it runs, whichever pane that is.
        m_findForm->SetEditorSource([this] { return CaretEditor(); });
    }
    // The search text falls back in steps: the selection, then the tracked signal for the left
    // editor, then the word around the caret.
    QString initial = ed->SelectedText();
    if (initial.isEmpty() && ed == m_leftEditor) initial = m_trackedSignal;
    if (initial.isEmpty()) {
        const int caret = ed->CurrentPosition();
        const int start = static_cast<int>(ed->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(caret), 1));
        const int end = static_cast<int>(ed->DF(SB::SCI_WORDENDPOSITION, static_cast<uintptr_t>(caret), 1));
        // Start equals end when the caret touches no word, which leaves the text empty. A word
        // from position 10 to 16 is read as 6 bytes from 10.
        if (start < end) initial = ed->GetTextRange(start, end - start);
    }
    m_findForm->Show(initial);
}

void MainForm::GoToLine() {
    EditorControl* ed = GetFocusedEditor();
    if (!ed) return;
    GoToLineDialog dialog(ed->LinesCount(), m_dark, this);
    if (dialog.exec() != QDialog::Accepted) return;
    ApplyGoToLineText(ed, dialog.Edit()->text());
}

// Takes the typed text apart from the dialog. ParseLine gets the line count and returns no value
// for input it does not accept, in which case the caret stays put.
void MainForm::ApplyGoToLineText(EditorControl* editor, const QString& text) {
    if (!editor) return;
    const std::optional<int> line = GoToLineDialog::ParseLine(text, editor->LinesCount());
    if (!line) return;
    // Runs before the caret moves. Typed lines count from 1 and the editor's from 0, so 25 becomes
    // 24 in both calls.
    JumpStyling::BeforeJump(editor, *line - 1);
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(editor->PositionFromLine(*line - 1)));
}

// ---------------------------------------------------------------------------------------------
// Editing commands of the focused editor

void MainForm::ToggleLineComment() {
    if (m_editorActions) m_editorActions->ToggleLineComment();
}
void MainForm::BlockComment() {
    if (m_editorActions) m_editorActions->BlockComment();
}
void MainForm::ToUpper() { ApplyEditorCase(true); }
void MainForm::ToLower() { ApplyEditorCase(false); }

void MainForm::ApplyEditorCase(bool upper) {
    EditorControl* ed = GetFocusedEditor();
    if (!ed || ed->ReadOnly() || !m_editorActions) return;
    // A column selection changes case column by column; its message is not shown.
    if (TryColumnCase(ed, upper)) return;
    if (upper)
        m_editorActions->ToUpper();
    else
        m_editorActions->ToLower();
}

void MainForm::Indent() {
    // As with the other forwarding commands, this does nothing until m_editorActions is set.
    if (m_editorActions) m_editorActions->Indent();
}
void MainForm::Unindent() {
    if (m_editorActions) m_editorActions->Unindent();
}
