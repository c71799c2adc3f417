// Document type detection and the highlighting choice of both panes, the three status labels, the
// background constraint styling and the deferred preprocessor refresh.
#include "Shell/MainForm.h"

#include "Text/DocType.h"
#include "Editor/DocTypeHighlighter.h"
#include "Editor/HighlightConfig.h"
#include "Editor/TabManager.h"

// Passes the window's calls for highlighting, status labels and preprocessor refresh to one shared
// DocTypeHighlighter, and sends plain type detection straight to DocType. DocHighlighter creates
// the shared object on demand and keeps it in m_docHighlighter. The forwarding methods that need
// it ask for it on each call and do nothing while it is null, so they may be called early during
// start-up; such a call is dropped, not queued.
DocTypeHighlighter* MainForm::DocHighlighter() {
    // Built once both panes and the highlight set-up exist; before that there is nothing to
    // choose for, and a host with missing parts would stay incomplete for good.
    if (!m_docHighlighter) {
        // Nothing is stored on this path, so the next call tests the parts again.
        if (!m_leftEditor || !m_rightEditor || !m_leftTabs || !m_rightTabs || !m_highlight) return nullptr;
        DocTypeHighlighter::Host h;
        h.Left = m_leftEditor;
        h.Right = m_rightEditor;
        h.LeftTabs = m_leftTabs;
        h.RightTabs = m_rightTabs;
        h.Highlight = m_highlight.get();
        // These are addresses of the window's own flags, so the window and the highlighter share
        // one value for each and need no syncing.
        h.Constraint = &m_docIsConstraint;
        h.Json = &m_docIsJson;
        h.Vhdl = &m_docIsVhdl;
        // Given as callbacks, so the label or focused editor is looked up at the time of use and
        // not fixed here.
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
    // isNull and not isEmpty: a default QString means "use the tab's stored text", while an empty
    // but non-null text is examined as given.
    return DocType::IsVhdlDocument(tab->FilePath, text.isNull() ? tab->Text.ToString() : text);
}

QString MainForm::GetFileTypeLabel() {
    DocTypeHighlighter* d = DocHighlighter();
    // Callers get an empty label until the highlighter can be built.
    return d ? d->GetFileTypeLabel() : QString();
}

void MainForm::UpdateFileTypeHint(bool force) {
    if (DocTypeHighlighter* d = DocHighlighter()) d->UpdateFileTypeHint(force);
}

void MainForm::UpdateStatusFileName() {
    if (DocTypeHighlighter* d = DocHighlighter()) d->UpdateStatusFileName();
}

void MainForm::UpdateCursorStatus() {
    if (DocTypeHighlighter* d = DocHighlighter()) d->UpdateCursorStatus();
}

void MainForm::ClearMultiClickLineSelection(EditorControl* editor) {
    // A static call, so unlike its neighbours it works before the highlighter exists.
    DocTypeHighlighter::ClearMultiClickLineSelection(editor);
}

void MainForm::HighlightLeftActivation() {
    if (DocTypeHighlighter* d = DocHighlighter()) d->HighlightLeftActivation();
}

void MainForm::HighlightRightActivation() {
    if (DocTypeHighlighter* d = DocHighlighter()) d->HighlightRightActivation();
}

void MainForm::RedetectLeftContent() {
    if (DocTypeHighlighter* d = DocHighlighter()) d->RedetectLeftContent();
}

void MainForm::QueueXdcHighlight(EditorControl* editor) {
    if (DocTypeHighlighter* d = DocHighlighter()) d->QueueXdcHighlight(editor);
}

void MainForm::SchedulePreprocRefresh(EditorControl* editor) {
    if (DocTypeHighlighter* d = DocHighlighter()) d->SchedulePreprocRefresh(editor);
}

void MainForm::DoPreprocRefresh(EditorControl* editor) {
    if (DocTypeHighlighter* d = DocHighlighter()) d->DoPreprocRefresh(editor);
}

void MainForm::RefreshPreprocForMgr(TabManager* mgr) {
    if (DocTypeHighlighter* d = DocHighlighter()) d->RefreshPreprocForMgr(mgr);
}
