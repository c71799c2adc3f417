// Document type detection and the highlighting choice of both panes, the three status labels, the
// background constraint styling and the deferred preprocessor refresh.
#include "Shell/MainForm.h"

#include "Editor/DocType.h"
#include "Editor/DocTypeHighlighter.h"
#include "Editor/HighlightConfig.h"
#include "Editor/TabManager.h"

DocTypeHighlighter* MainForm::DocHighlighter() {
    if (!m_docHighlighter) {
        DocTypeHighlighter::Host h;
        h.Left = m_leftEditor;
        h.Right = m_rightEditor;
        h.LeftTabs = m_leftTabs;
        h.RightTabs = m_rightTabs;
        h.Highlight = m_highlight.get();
        h.Constraint = &m_docIsConstraint;
        h.Json = &m_docIsJson;
        h.Vhdl = &m_docIsVhdl;
        h.LanguageLabel = [this] { return StatusLabel(StatusSlot::Language); };
        h.FileNameLabel = [this] { return StatusLabel(StatusSlot::FileName); };
        h.CursorLabel = [this] { return StatusLabel(StatusSlot::Cursor); };
        h.FocusedEditor = [this] { return GetFocusedEditor(); };
        m_docHighlighter = new DocTypeHighlighter(h, this);
    }
    return m_docHighlighter;
}

QString MainForm::DetectByExtension(const QString& path) { return DocType::DetectByExtension(path); }

QString MainForm::DetectByContent(const QString& text) { return DocType::DetectByContent(text); }

bool MainForm::IsVhdlTab(const TabInfo* tab, const QString& text) {
    if (!tab) return false;
    return DocType::IsVhdlDocument(tab->FilePath, text.isNull() ? tab->Text.ToString() : text);
}

QString MainForm::GetFileTypeLabel() { return DocHighlighter()->GetFileTypeLabel(); }

void MainForm::UpdateFileTypeHint(bool force) { DocHighlighter()->UpdateFileTypeHint(force); }

void MainForm::UpdateStatusFileName() { DocHighlighter()->UpdateStatusFileName(); }

void MainForm::UpdateCursorStatus() { DocHighlighter()->UpdateCursorStatus(); }

void MainForm::ClearMultiClickLineSelection(EditorControl* editor) {
    DocTypeHighlighter::ClearMultiClickLineSelection(editor);
}

void MainForm::HighlightLeftActivation() { DocHighlighter()->HighlightLeftActivation(); }

void MainForm::HighlightRightActivation() { DocHighlighter()->HighlightRightActivation(); }

void MainForm::RedetectLeftContent() { DocHighlighter()->RedetectLeftContent(); }

void MainForm::QueueXdcHighlight(EditorControl* editor) { DocHighlighter()->QueueXdcHighlight(editor); }

void MainForm::SchedulePreprocRefresh(EditorControl* editor) { DocHighlighter()->SchedulePreprocRefresh(editor); }

void MainForm::DoPreprocRefresh(EditorControl* editor) { DocHighlighter()->DoPreprocRefresh(editor); }

void MainForm::RefreshPreprocForMgr(TabManager* mgr) { DocHighlighter()->RefreshPreprocForMgr(mgr); }
