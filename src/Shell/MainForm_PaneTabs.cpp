// Tab manager handlers of the panes and moving documents between the panes.
#include "Shell/MainForm.h"

#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/Prompt.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <tuple>

// ---------------------------------------------------------------------------------------------
// Tab manager handlers

void MainForm::ResetTrackedSignalState() {
    // Both activation handlers start here because the tracked index, positions and signal names
    // belong to the window, not to a pane. Positions found in one document mean nothing in the
    // next, so a tab change in either pane drops them. The value -1 stands for no index and no
    // caret position.
    m_trackedIndex = -1;
    m_trackedPositions.clear();
    m_trackedSignal.clear();
    m_rightTrackedSignal.clear();
    m_lastCaretPos = -1;
    ClearStatusLabel(StatusSlot::Signal);
    ClearStatusLabel(StatusSlot::CrossFile);
}

void MainForm::OnLeftActiveTabChanged() {
    ResetTrackedSignalState();
    ClearStatusLabel(StatusSlot::Main);
    ClearStatusLabel(StatusSlot::Format);
    UpdateSaveButtonColors();
    QueueExternalCheck(m_leftTabs);
    // With no active tab the record can be null, so it is tested before use. GetTabDataNoSave
    // reads the record as stored and leaves the editor's text alone.
    const TabInfo* r = m_leftTabs->GetTabDataNoSave(m_leftTabs->ActiveIndex());
    // The left pane can hold an output tab too, since MoveTabToLeft passes the flag along. Its
    // text is shown at once by ending the freeze and asking for a repaint.
    if (r && r->IsOutput) {
        FreezeEditor(m_leftEditor, false);
        m_leftEditor->viewport()->update();
    }
    HighlightLeftActivation();
    UpdateFileTypeHint(true);
    UpdateTitle();
    UpdateStatusFileName();
    if (m_designSources) {
        const QString file = m_leftTabs->ActiveFile();
        // A document without a file is passed as nullopt, so the panel can tell "no file" from a
        // path.
        m_designSources->HighlightNodeByFile(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    }
    PostFirstVisibleLineRestore(m_leftTabs);
}

// The counterpart of the left handler. It leaves the window title, the file name in the status bar
// and the file type hint as they are, because those follow the left pane.
void MainForm::OnRightActiveTabChanged() {
    ResetTrackedSignalState();
    ClearStatusLabel(StatusSlot::Main);
    ClearStatusLabel(StatusSlot::Format);
    const int index = m_rightTabs->ActiveIndex();
    const TabInfo* r = m_rightTabs->GetTabDataNoSave(index);
    // Also for the output tab: its activation forgets the shading analysis of the document before.
    HighlightRightActivation();
    QueueExternalCheck(m_rightTabs);
    if (m_designSources) {
        const QString file = m_rightTabs->ActiveFile();
        m_designSources->HighlightNodeByFile(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    }
    if (r && r->IsOutput) {
        FreezeEditor(m_rightEditor, false);
        m_rightEditor->viewport()->update();
    }
    PostFirstVisibleLineRestore(m_rightTabs);
}

void MainForm::PostFirstVisibleLineRestore(TabManager* mgr) {
    // The component lays the new text out after this message, which can move the view.
    QPointer<TabManager> guard(mgr);
    // A zero timer runs on the next turn of the event loop. The window as context cancels the call
    // when the window goes, and the QPointer covers a tab manager deleted before then.
    QTimer::singleShot(0, this, [this, guard] {
        // The active tab is looked up when the timer fires, so after two quick switches the
        // restore applies to the tab then shown.
        if (!guard || guard->ActiveIndex() < 0) return;
        guard->ApplyDeferredFirstVisibleLine(!m_jumpInProgress);
    });
}

void MainForm::NoteFormatSource(const std::shared_ptr<void>& document, const QString& path, const QString& name) {
    m_formatSource.Set = true;
    // The document is kept as a weak reference. Once it expires it locks to null just like one
    // that was never set, so this flag records which of the two cases FindFormatSource has.
    m_formatSource.HadDocument = static_cast<bool>(document);
    m_formatSource.Document = document;
    m_formatSource.Path = path;
    m_formatSource.Name = name;
}

std::pair<TabManager*, int> MainForm::FindFormatSource() const {
    // Locked once for the whole search. If the document has expired this is null, and with
    // HadDocument set no tab can match, even one that shows the same path.
    const std::shared_ptr<void> document = m_formatSource.Document.lock();
    for (TabManager* mgr : {m_leftTabs, m_rightTabs}) {
        if (!mgr) continue;
        for (int i = 0; i < mgr->Count(); ++i) {
            // Fixed tabs are passed over; in the right pane that is the output tab, which holds
            // the result and not the source.
            if (mgr->IsFixed(i)) continue;
            const TabInfo* t = mgr->GetTabDataNoSave(i);
            if (!t) continue;
            // The document itself, wherever it moved; a file's tab when no document was known.
            const bool match = m_formatSource.HadDocument
                                   ? document && t->Document == document
                                   : !m_formatSource.Path.isEmpty() && !t->FilePath.isEmpty() &&
                                         PathUtil::SameFile(t->FilePath, m_formatSource.Path);
            if (match) return {mgr, i};
        }
    }
    return {nullptr, -1};
}

void MainForm::ReplaceSourceFromRight() {
    if (!m_rightTabs || m_rightTabs->Count() == 0) return;
    // Formatted text is the output tab's, whichever tab the pane shows; else the pane's active text.
    const QString text = !m_formatSource.Set || m_rightTabs->ActiveIndex() == 0
                             ? m_rightTabs->ActiveText()
                             : m_rightTabs->GetTabDataNoSave(0)->Text.ToString();
    // The text was read above, before any switch, because switching tabs in the right pane changes
    // what ActiveText returns.
    TabManager* mgr = m_leftTabs;
    int index = m_leftTabs->ActiveIndex();
    if (m_formatSource.Set) {
        // Formatted text goes back into the document it was made from, in either pane.
        std::tie(mgr, index) = FindFormatSource();
        // A closed source ends the command. The active left tab is no substitute, since it may
        // hold another document that would be overwritten.
        if (!mgr) {
            SetMainLabel(QStringLiteral("⚠️ 格式化的源文件已关闭，未替换: ") + m_formatSource.Name);
            return;
        }
    } else if (m_leftTabs->ActiveFile().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 左侧无源文件可替换"));
        return;
    }
    const TabInfo* target = mgr->GetTabDataNoSave(index);
    const QString name = target->FilePath.isEmpty() ? target->Title : QFileInfo(target->FilePath).fileName();
    // The document is brought to the front first, so the replacement goes through the editor and
    // the dirty mark set below lands on this tab.
    if (mgr->ActiveIndex() != index) mgr->SwitchTo(index, true, false);
    if (mgr == m_rightTabs) EnsureRightPanelOpen();
    TabManager::SetLastActive(mgr);
    // The source keeps its line ends; Ctrl+Z in the source brings back the text before.
    mgr->SwitchAndSetText(index, mgr->Editor()->WithLineEnd(text), true);
    mgr->SetActiveDirty(true);
    SetMainLabel(QStringLiteral("🔄 已替换源文件: ") + name);
}

void MainForm::CollapseRightPanel() {
    // The pane is hidden, not destroyed, so its tabs and texts are still there when it opens
    // again.
    if (m_rightPane) m_rightPane->hide();
    m_rightPaneOpen = false;
    UpdateRightToggleButton();
}

// ---------------------------------------------------------------------------------------------
// Moving documents between the panes

bool MainForm::EnterSplitMode(const TabInfo& tab) {
    if (!m_rightTabs) return false;
    // Opened before the tab is added, so the moved document is visible as soon as it arrives.
    EnsureRightPanelOpen();
    AddMovedTab(m_rightTabs, tab, tab.IsOutput);
    return true;
}

// Returns true when the move may go on: nothing to save, "No", or a finished save. Cancel, a
// cancelled save dialog and a failed save give false. Callers pass their own copy of the record
// and hand that same copy to the other pane.
bool MainForm::SettleBeforeMove(TabInfo& tab) {
    if (!tab.IsModified()) return true;
    const QString question = QStringLiteral("保存对 \"") + tab.Title + QStringLiteral("\" 的更改？");
    switch (Prompt::Current().Ask(this, QStringLiteral("MyTarvik"), question, Prompt::Buttons::YesNoCancel,
                                  Prompt::Icon::Question)) {
    // "No" discards nothing: the document moves with its unsaved text.
    case Prompt::Answer::No: return true;
    case Prompt::Answer::Yes:
        try {
            // False: the save dialog was cancelled.
            return SaveTabData(&tab, nullptr, -1);
        } catch (const FileError& e) {
            ShowSaveFailure(e.Message());
            return false;
        }
    default: return false;
    }
}

int MainForm::FindRightRecord(const TabInfo& tab) const {
    if (!m_rightTabs) return -1;
    // Identity is tried first, so two tabs with equal contents are not confused. The comparison of
    // fields below serves a caller that holds a copy. Both loops start at 1 to leave out the
    // output tab.
    for (int i = 1; i < m_rightTabs->Count(); ++i)
        if (m_rightTabs->GetTabDataNoSave(i) == &tab) return i;
    for (int i = 1; i < m_rightTabs->Count(); ++i) {
        const TabInfo* r = m_rightTabs->GetTabDataNoSave(i);
        if (r->Title == tab.Title && r->FilePath == tab.FilePath && r->Text == tab.Text &&
            r->SavedText == tab.SavedText && r->Dirty == tab.Dirty && r->IsOutput == tab.IsOutput)
            return i;
    }
    return -1;
}

void MainForm::MoveTabToLeft(const TabInfo& tab) {
    if (!m_leftTabs) return;
    // Copied because RemoveTabSilent below may destroy the record that the parameter refers to.
    TabInfo copy = tab;
    if (!SettleBeforeMove(copy)) return;
    // The record may be the right pane's own: found before it goes.
    const int index = FindRightRecord(tab);
    // With -1 the record was not found in the right pane, and the document is added on the left
    // without removing anything.
    if (index > 0) m_rightTabs->RemoveTabSilent(index);
    AddMovedTab(m_leftTabs, copy, copy.IsOutput);
    SetMainLabel(QStringLiteral("⬅ 已退回左侧: ") + copy.Title);
}

bool MainForm::HandleRightTabClose(int index, const TabInfo& tab) {
    // Closing the output tab folds the pane away through CloseOutputRequested, which
    // BuildRightPane ties to CollapseRightPanel. The tab itself stays.
    if (index == 0) {
        if (m_rightTabs && m_rightTabs->CloseOutputRequested) m_rightTabs->CloseOutputRequested();
        return true;
    }
    if (!m_rightTabs || !m_leftTabs) return false;
    // The record is read as stored, so the editor's current text has to be written back to it
    // first.
    m_rightTabs->SaveCurrent();
    const TabInfo* live = m_rightTabs->GetTabDataNoSave(index);
    TabInfo copy = live ? *live : tab;
    // A cancelled question also returns true: the request has been dealt with and the tab stays
    // where it is.
    if (!SettleBeforeMove(copy)) return true;
    AddMovedTab(m_leftTabs, copy, false);
    m_rightTabs->RemoveTabSilent(index);
    SetMainLabel(QStringLiteral("↩ 已退回左侧: ") + copy.Title);
    return true;
}
