// Output-line navigation: from a report line to the document and line it names.
#include "Shell/MainForm.h"

#include "Editor/ColumnEditor.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/JsonHighlighter.h"
#include "Editor/MiniMap.h"
#include "Editor/TabManager.h"
#include "Editor/VhdlHighlighter.h"

#include <QFileInfo>
#include <QHBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

using SB = QsciScintillaBase;

// Turns a line of the output pane into a jump to the source line it reports, and holds small
// helpers for the minimap, column sequences and highlighting. A hotspot click or double click
// gives a position in the right editor; the text of that line passes through the ParseReportLine
// callback, which yields a file and a number, and NavigateToReportLine picks the document and
// moves its caret. A report line without a file name is resolved through m_reportDocument.
void MainForm::OnOutputHotspotClick(const HotspotClickEventArgs& e) {
    const int line = m_rightEditor->LineFromPosition(e.Position);
    QString text = m_rightEditor->Lines()[line].Text();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    QString file;
    int number = 0;
    if (!m_navigation.ParseReportLine || !m_navigation.ParseReportLine(text, file, number)) return;
    NavigateToReportLine(file, number);
}

void MainForm::OnOutputDoubleClick() {
    // Tab 0 of the right pane is the output; a double click in another tab must not be read as a
    // report line.
    if (!m_rightTabs || m_rightTabs->ActiveIndex() != 0) return;
    OnOutputHotspotClick(HotspotClickEventArgs{m_rightEditor->CurrentPosition(), 0});
}

MainForm::ReportDocument MainForm::ActiveReportDocument() const {
    TabManager* pane = ActiveTabMgr();
    // Holds the tab's pointer, not its index, which shifts as tabs close. NavigateToReportLine
    // merely compares the pointer with the pane's current tabs, so a closed tab is not found and
    // the path takes over.
    return {GetActiveFilePath().value_or(QString()), pane, pane ? pane->GetTabDataNoSave(pane->ActiveIndex()) : nullptr};
}

void MainForm::NavigateToReportLine(QString file, int line) {
    // A line without a file name belongs to the report's document: its tab while open, else its file.
    const auto reportDocument = [this]() -> std::pair<TabManager*, Sci*> {
        if (!m_reportDocument) return {m_leftTabs, m_leftEditor};
        const ReportDocument d = *m_reportDocument;
        if (d.Pane && d.Tab)
            for (int i = 0; i < d.Pane->Count(); ++i)
                if (d.Pane->GetTabDataNoSave(i) == d.Tab) {
                    if (i != d.Pane->ActiveIndex()) d.Pane->SwitchTo(i, true, false);
                    return {d.Pane, d.Pane->Editor()};
                }
        if (!d.Path.isEmpty() && QFileInfo::exists(d.Path)) {
            OpenOrSwitchFile(d.Path);
            return {m_leftTabs, m_leftEditor};
        }
        return {nullptr, nullptr};  // the document is gone
    };
    TabManager* pane = m_leftTabs;
    Sci* ed = m_leftEditor;
    // Captures ed by reference, so it acts on the editor chosen by the time it is called.
    const auto collapse = [&ed] {
        const int caret = ed->CurrentPosition();
        ed->SetSelection(caret, caret);
    };
    int target = 0;
    if (file == QLatin1String("XDC")) {
        target = line - 1;
        if (target < 0) return;
        std::tie(pane, ed) = reportDocument();
        if (!ed) return;
        collapse();
    } else {
        if (!file.isEmpty()) {
            const auto it = m_lintReportFiles.constFind(file);
            if (it != m_lintReportFiles.constEnd()) file = it.value();
        }
        if (line <= 0) return;
        target = line - 1;
        if (file.isEmpty()) {
            std::tie(pane, ed) = reportDocument();
            if (!ed) return;
        } else if (QFileInfo::exists(file)) {
            OpenOrSwitchFile(file);
        }
        collapse();
    }
    const int count = ed->LinesCount();
    // A report can be older than the text: number 120 in a document of 100 lines gives target 119,
    // and no jump or marker follows.
    if (target >= count) return;
    const bool left = ed == m_leftEditor;
    // The old marker goes before the new one is set; its line is checked because the document may
    // have shrunk or been switched since.
    if (left && m_goToMarkLine >= 0 && m_goToMarkLine < count)
        ed->DF(SB::SCI_MARKERDELETE, m_goToMarkLine, kGoToMarker);
    ed->DF(SB::SCI_GOTOPOS, ed->PositionFromLine(target));
    const int first = std::max(target - 5, 0);
    ed->SetFirstVisibleLine(first);
    // A switch to an open tab has posted the restore of its old view: let it keep this one.
    pane->PendingFirstVisibleLine = first;
    if (left) {
        ed->DF(SB::SCI_MARKERADD, target, kGoToMarker);
        // OnEditorUpdateUI removes the marker once the caret leaves this line.
        m_goToMarkLine = target;
    }
    ed->setFocus();
}

void MainForm::BuildMinimap(EditorControl* editor) {
    if (!editor || !editor->parentWidget()) return;
    m_minimap = new MiniMap(editor, this);
    // Beside the editor, in the row that holds it.
    for (auto* row : editor->parentWidget()->findChildren<QHBoxLayout*>()) {
        // indexOf gives -1 for a layout that does not hold the editor.
        if (row->indexOf(editor) >= 0) {
            row->addWidget(m_minimap->Panel());
            break;
        }
    }
}

void MainForm::AttachRightColumnEditor() {
    m_rightColumnEditor = new ColumnEditor(m_rightEditor, ColumnEditorHost());
    m_rightColumnApplier = std::make_shared<ColumnSequenceApplier>(m_rightEditor);
}

void MainForm::ApplyColumnSequence(EditorControl* editor, int mode) {
    ColumnSequenceApplier* applier = editor ? ColumnApplier(editor) : nullptr;
    if (!applier) return;
    QString message;
    if (applier->TryApplySequence(mode, message)) {
        // Mode 0 is reported as ascending, 1 as descending, any other value as a flip.
        const QString kind = mode == 0 ? QStringLiteral("递增") : mode == 1 ? QStringLiteral("递减") : QStringLiteral("翻转");
        SetTimedStatus(QStringLiteral("🔢 列数字序列已生成：") + kind);
    } else {
        SetTimedStatus(QStringLiteral("⚠️ ") + message);
    }
}

void MainForm::HighlightJson(EditorControl* editor) { JsonHighlighter::HighlightChange(editor); }
void MainForm::HighlightVhdl(EditorControl* editor) { VhdlHighlighter::HighlightChange(editor); }
