/*
 * Shows the active tabs of two editors as aligned views and puts the tabs' own documents back
 * afterwards. DiffCompare computes the rows through DiffEngine, ShowView puts a temporary document
 * into each editor, and MarkRows marks the differing rows. Both views start with one line per row,
 * which marking, stepping and scrolling together build on. ClearDiff ends the comparison: Restore
 * returns each tab's document and saved state and carries over what was typed into the view.
 * m_syncing is set while the service itself changes or scrolls the editors, so that
 * EndBeforeChange and SyncScroll do not react.
 */
#include "Tools/DiffService.h"

#include "Text/PreprocAnalysis.h"
#include "Editor/EditorControl.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace {

using SB = QsciScintillaBase;

// Markers 10 to 13: any mark of a differing row.
constexpr unsigned kDiffRowMask = SciRes::MarginDiffMask | (1u << SciRes::MarkerDiffLine);
// 1024 + 2048 + 4096 + 8192, one bit per marker. The build stops if the marker constants move,
// since GotoDiff searches with this mask.
static_assert(kDiffRowMask == 15360);

// DiffCompare refuses a right tab with exactly this title.
const QString kOutputTitle = QStringLiteral("📋 输出");

long Msg(EditorControl* ed, unsigned msg, unsigned long w = 0, long l = 0) {
    return ed->SendMessage(msg, w, l);
}

void AddMarker(EditorControl* ed, int line, int marker) {
    Msg(ed, SB::SCI_MARKERADD, static_cast<unsigned long>(line), marker);
}

// Start of line, or the end of the text past the last line.
long LineStart(EditorControl* ed, int line, int lineCount) {
    return line < lineCount ? Msg(ed, SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))
                            : Msg(ed, SB::SCI_GETLENGTH);
}

// The range runs to the start of the next line and so covers the line break; an empty row is
// therefore still filled, except as the last line. The fill applies to the current indicator,
// which has to be chosen first.
void FillLine(EditorControl* ed, int line, int lineCount, int indicator) {
    const long start = LineStart(ed, line, lineCount);
    const long end = LineStart(ed, line + 1, lineCount);
    Msg(ed, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    Msg(ed, SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

// Works on the document the editor shows at that moment. `sideMarker` is the marker used on one
// side only: removed on the left, added on the right.
void ClearMarks(EditorControl* ed, int sideMarker) {
    if (!ed) return;
    for (const int marker : {SciRes::MarkerDiffChanged, sideMarker, SciRes::MarkerDiffLine})
        Msg(ed, SB::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
    const long length = Msg(ed, SB::SCI_GETLENGTH);
    for (const int indicator : {SciRes::IndicDiffA, SciRes::IndicDiffB}) {
        Msg(ed, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        Msg(ed, SB::SCI_INDICATORCLEARRANGE, 0, length);
    }
    ed->Margins(SciRes::MarginDiff).SetWidth(0);
}

// Finds the tab by the identity of its record, because its index may have changed since the
// comparison began; -1 when no tab has it any more. The pointer is only compared, not followed.
int IndexOfRecord(TabManager* tabs, const TabInfo* record) {
    for (int i = 0; i < tabs->Count(); ++i)
        if (tabs->GetTabDataNoSave(i) == record) return i;
    return -1;
}

}  // namespace

// Editors and tab managers are fetched through the callbacks at each use instead of being stored.
// Each callback may be empty and is tested before it is called.
DiffService::DiffService(std::function<EditorControl*()> leftEditor,
                         std::function<EditorControl*()> rightEditor,
                         std::function<TabManager*()> leftTabs, std::function<TabManager*()> rightTabs,
                         std::function<void(const QString&)> setMainStatus,
                         std::function<void(bool)> setCompareChecked,
                         std::function<void(bool)> showStepButtons)
    : m_leftEditor(std::move(leftEditor)),
      m_rightEditor(std::move(rightEditor)),
      m_leftTabs(std::move(leftTabs)),
      m_rightTabs(std::move(rightTabs)),
      m_setMainStatus(std::move(setMainStatus)),
      m_setCompareChecked(std::move(setCompareChecked)),
      m_showStepButtons(std::move(showStepButtons)) {}

void DiffService::Status(const QString& text) const {
    if (m_setMainStatus) m_setMainStatus(text);
}

void DiffService::DiffCompare() {
    // The command is a toggle: a second call ends the running comparison.
    if (m_compareMode) {
        ClearDiff();
        return;
    }
    EditorControl* left = m_leftEditor ? m_leftEditor() : nullptr;
    EditorControl* right = m_rightEditor ? m_rightEditor() : nullptr;
    TabManager* leftTabs = m_leftTabs ? m_leftTabs() : nullptr;
    TabManager* rightTabs = m_rightTabs ? m_rightTabs() : nullptr;
    if (!left || !right || !leftTabs || !rightTabs) return;
    left->Margins(SciRes::MarginDiff).SetWidth(MarginWidthOn);
    right->Margins(SciRes::MarginDiff).SetWidth(MarginWidthOn);

    const TabInfo* leftRecord = leftTabs->GetTabDataNoSave(leftTabs->ActiveIndex());
    const TabInfo* rightRecord = rightTabs->GetTabDataNoSave(rightTabs->ActiveIndex());
    if (!leftRecord || !rightRecord || rightRecord->Title.isEmpty() || rightRecord->Title == kOutputTitle) {
        Status(QStringLiteral("⚠️ 请先将文件'移到另一窗口'后再对比"));
        return;
    }
    // Texts and titles are copied now, before the views replace what the editors show.
    const QString leftText = leftTabs->ActiveText();
    const QString rightText = rightTabs->ActiveText();
    const QString leftTitle = leftRecord->Title;
    const QString rightTitle = rightRecord->Title;

    // Everything that may run out of memory happens before either document changes.
    std::vector<DiffEngine::Row> rows;
    DiffEngine::Counts counts;
    QStringList leftLines, rightLines;
    std::vector<bool> leftFiller, rightFiller;
    try {
        const QStringList l = DiffEngine::SplitLines(leftText);
        const QStringList r = DiffEngine::SplitLines(rightText);
        const std::vector<DiffEngine::DiffLine> steps = DiffEngine::ComputeDiff(l, r);
        counts = DiffEngine::CountSteps(steps);
        rows = DiffEngine::AlignRows(l, r, steps);
        leftLines.reserve(static_cast<qsizetype>(rows.size()));
        rightLines.reserve(static_cast<qsizetype>(rows.size()));
        for (const DiffEngine::Row& row : rows) {
            leftLines.append(row.Left);
            rightLines.append(row.Right);
            leftFiller.push_back(row.LeftFiller);
            rightFiller.push_back(row.RightFiller);
        }
    } catch (const std::exception& e) {
        // Nothing has been swapped yet, so reporting the error is enough and there is nothing to
        // restore.
        Status(QStringLiteral("❌ ") + QString::fromUtf8(e.what()));
        return;
    }

    // Saved text and dirty flag are taken before the views appear, so Restore can hand back the
    // state from before the comparison. ShowView fills the remaining fields.
    m_left = SetAside{leftRecord, leftRecord->SavedText, leftRecord->Dirty, {}, {}, {}};
    m_right = SetAside{rightRecord, rightRecord->SavedText, rightRecord->Dirty, {}, {}, {}};
    m_syncing = true;
    // The tabs' own documents, with their histories, stay out of the comparison.
    ShowView(leftTabs, left, m_left, leftLines, std::move(leftFiller));
    ShowView(rightTabs, right, m_right, rightLines, std::move(rightFiller));
    // Marks go to the document being shown, so both views must be in place first.
    MarkRows(left, right, rows);
    m_syncing = false;

    // Only a comparison with differences stays open.
    if (counts.Total() > 0) {
        m_compareMode = true;
        if (m_setCompareChecked) m_setCompareChecked(true);
        if (m_showStepButtons) m_showStepButtons(true);
        Status(QStringLiteral("📊 对比 ") + leftTitle + QStringLiteral("↔") + rightTitle + QStringLiteral(": ") +
               QString::number(counts.Deleted) + QStringLiteral("处删除 ") + QString::number(counts.Inserted) +
               QStringLiteral("处新增 ") + QString::number(counts.Changed) +
               QStringLiteral("处修改 — Ctrl+↑/↓ 跳差异 | F10 清除"));
        return;
    }
    // The views are already showing, so they are taken down although m_compareMode is still false.
    // ClearDiff writes its own status text, which the last line here replaces.
    ClearDiff();
    Prompt::Current().Message(left->window(), QStringLiteral("对比结果"),
                              QStringLiteral("文件 ") + leftTitle + QStringLiteral(" 和 ") + rightTitle +
                                  QStringLiteral(" 内容完全一样 (match)"),
                              Prompt::Icon::Information);
    Status(QStringLiteral("📊 两个文件完全相同"));
}

// Row r is line r in both views. MarkerDiffLine goes on both sides of a differing row, even where
// one side has no mark of its own, so GotoDiff finds right-only insertions while searching the
// left editor alone.
void DiffService::MarkRows(EditorControl* left, EditorControl* right, const std::vector<DiffEngine::Row>& rows) {
    const int count = static_cast<int>(rows.size());
    for (int r = 0; r < count; ++r) {
        const DiffEngine::Row& row = rows[r];
        if (!row.Differs()) continue;
        AddMarker(left, r, SciRes::MarkerDiffLine);
        AddMarker(right, r, SciRes::MarkerDiffLine);
        if (row.LeftMark == '!') AddMarker(left, r, SciRes::MarkerDiffChanged);
        if (row.LeftMark == '-') AddMarker(left, r, SciRes::MarkerDiffRemoved);
        if (row.RightMark == '!') AddMarker(right, r, SciRes::MarkerDiffChanged);
        if (row.RightMark == '+') AddMarker(right, r, SciRes::MarkerDiffAdded);
        // A row marked '!' gets one indicator and a one-sided row the other. A change from or to
        // an empty line carries only '+' or '-' and so counts as one-sided.
        const bool changed = row.LeftMark == '!' || row.RightMark == '!';
        const int indicator = changed ? SciRes::IndicDiffB : SciRes::IndicDiffA;
        FillLine(left, r, count, indicator);
        FillLine(right, r, count, indicator);
    }
}

// `side` must already hold a value. The lines and filler flags are kept because Restore needs them
// to tell typed text from padding.
void DiffService::ShowView(TabManager* tabs, EditorControl* editor, std::optional<SetAside>& side,
                           const QStringList& lines, std::vector<bool> filler) {
    void* doc = editor->CreateDocument();
    // The service holds the view's document until the comparison ends.
    side->view = std::shared_ptr<void>(doc, editor->DocumentReleaser());
    side->shown = lines;
    side->filler = std::move(filler);
    // The view is joined with LF whatever breaks the tab uses; Restore compares against the same
    // join.
    tabs->ShowAside(doc, lines.join(QLatin1Char('\n')));
}

void DiffService::Restore(TabManager* tabs, EditorControl* editor, std::optional<SetAside>& side) {
    if (!side) return;
    // The record is emptied first, so a repeated call does nothing. The local copy holds the
    // view's document until the function returns, after the editor has switched away from it.
    const SetAside s = std::move(*side);
    side.reset();
    if (!tabs || !editor) return;
    const int index = IndexOfRecord(tabs, s.record);
    // Another document may be in the editor by now; its text must not be taken for an edit of the
    // view.
    const bool viewShown = tabs->ShowingAside() && editor->Document() == s.view.get();
    // Has to be read before ShowOwnDocument, which takes the view out of the editor.
    const QString edited = viewShown ? editor->Text() : QString();
    tabs->ShowOwnDocument();
    // The tab is gone, so there is no state left to restore.
    if (index < 0) return;
    bool changed = false;
    // The tab must also be the active one, since the replacement below goes into whatever document
    // the editor now shows.
    if (viewShown && index == tabs->ActiveIndex() && edited != s.shown.join(QLatin1Char('\n'))) {
        // What was typed into the view, without the fillers, as one step of the tab's history.
        const QStringList lines = DiffEngine::WithoutFillers(s.shown, s.filler, DiffEngine::SplitLines(edited));
        // The editor now returns the tab's own text, and the replacement is computed against that.
        const QString own = editor->Text();
        if (const auto r = DiffEngine::LineReplacement(own, lines, editor->LineEnd())) {
            // Offsets from LineReplacement count UTF-16 units, while the editor's target counts
            // UTF-8 bytes: in "é=1", offset 2 is byte 3.
            const int start = Utf8Length(QStringView(own).left(r->Start));
            const int end = start + Utf8Length(QStringView(own).mid(r->Start, r->End - r->Start));
            // The target has to be set before SCI_REPLACETARGET, which replaces exactly that
            // range. Lines outside it are not touched.
            editor->BeginUndoAction();
            editor->SetTargetStart(start);
            editor->SetTargetEnd(end);
            editor->SendUTF8WithLen(QsciScintillaBase::SCI_REPLACETARGET, r->Text);
            editor->EndUndoAction();
            changed = true;
        }
    }
    // The tab is dirty if it was before or if the view's edit reached its text. Removing only
    // fillers changes nothing and leaves the flag as it was.
    tabs->RestoreSavedState(index, s.savedText, s.dirty || changed);
}

void DiffService::ClearDiff() {
    EditorControl* left = m_leftEditor ? m_leftEditor() : nullptr;
    EditorControl* right = m_rightEditor ? m_rightEditor() : nullptr;
    // m_compareMode is still true while the documents are swapped, so this flag is what keeps
    // EndBeforeChange from starting ClearDiff again.
    m_syncing = true;
    Restore(m_leftTabs ? m_leftTabs() : nullptr, left, m_left);
    Restore(m_rightTabs ? m_rightTabs() : nullptr, right, m_right);
    m_syncing = false;
    // Runs after Restore, so marks and indicators are cleared in the documents the editors are
    // left with.
    ClearMarks(left, SciRes::MarkerDiffRemoved);
    ClearMarks(right, SciRes::MarkerDiffAdded);
    m_compareMode = false;
    if (m_setCompareChecked) m_setCompareChecked(false);
    if (m_showStepButtons) m_showStepButtons(false);
    Status(QStringLiteral("对比标记已清除"));
}

// Ends the comparison ahead of a change from elsewhere; changes made by the service itself pass
// because m_syncing is set.
void DiffService::EndBeforeChange() {
    if (m_compareMode && !m_syncing) ClearDiff();
}

void DiffService::GotoPrevDiff() { GotoDiff(false); }

void DiffService::GotoNextDiff() { GotoDiff(true); }

void DiffService::GotoDiff(bool forward) {
    EditorControl* ed = m_leftEditor ? m_leftEditor() : nullptr;
    if (!ed) return;
    const int line = ed->LineFromPosition(ed->CurrentPosition());
    const int last = static_cast<int>(Msg(ed, SB::SCI_GETLINECOUNT)) - 1;
    // The search starts one line beyond the caret, so that the current row is not found again, and
    // is kept within the document. Neighbouring differing rows are separate stops.
    const int from = forward ? std::min(line + 1, last) : std::max(line - 1, 0);
    const int found = static_cast<int>(Msg(ed, forward ? SB::SCI_MARKERNEXT : SB::SCI_MARKERPREVIOUS,
                                           static_cast<unsigned long>(from), kDiffRowMask));
    if (found < 0) {
        Status(forward ? QStringLiteral("📊 已是最后一处差异") : QStringLiteral("📊 已是第一处差异"));
        return;
    }
    // The caret moves as well, because the next step starts from it.
    Msg(ed, SB::SCI_GOTOPOS, static_cast<unsigned long>(Msg(ed, SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(found))));
    const int first = std::max(0, found - ed->LinesOnScreen() / 2);
    Msg(ed, SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
    // This is the row in the aligned view, counted from 1 with fillers included, not a line number
    // of the file.
    Status(QStringLiteral("📊 差异 ") + QString::number(found + 1));
}

void DiffService::SyncScroll(EditorControl* source, EditorControl* other, int updated) {
    if (!m_compareMode || m_syncing || !source || !other || (updated & SB::SC_UPDATE_V_SCROLL) == 0) return;
    // Scrolling the other editor may report back here; the flag makes such a nested call return at
    // once instead of scrolling the source.
    m_syncing = true;
    Msg(other, SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(Msg(source, SB::SCI_GETFIRSTVISIBLELINE)));
    m_syncing = false;
}
