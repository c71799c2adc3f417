// Design sources, hierarchy and navigation commands of the window.
#include "Shell/MainForm.h"

#include "Editor/BeginEndMatcher.h"
#include "Editor/SciResources.h"

#include <QApplication>
#include <QLabel>

namespace {

using SB = QsciScintillaBase;

void ClearMarks(EditorControl* editor) {
    const long length = editor->SendScintilla(SB::SCI_GETLENGTH);
    editor->SendScintilla(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(SciRes::IndicSignal));
    editor->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0UL, length);
    BeginEndMatcher::ClearPairHighlights(editor);
}

}  // namespace

void MainForm::LoadDesignSourcesConfig() {
    // No project file yet: the defaults stand.
    m_treeVisible = m_designSourcesConfig.PanelVisible;
    m_treeWidthToRestore = m_designSourcesConfig.PanelWidth;
}

void MainForm::SaveDesignSourcesConfig() {
    m_designSourcesConfig.PanelVisible = m_treeVisible;
}

void MainForm::RefreshHierarchy() { NotImplemented(QStringLiteral("刷新层次树")); }

void MainForm::CheckHierarchyFileChanges() {}

void MainForm::AddFilesToHierarchy(const QStringList&) { NotImplemented(QStringLiteral("添加文件")); }
void MainForm::OnFilelistDropped(const QStringList&) { NotImplemented(QStringLiteral("添加 Filelist")); }
void MainForm::OnAddFilelistClick() { NotImplemented(QStringLiteral("添加 Filelist")); }
void MainForm::OnXdcDropped(const QStringList&) { NotImplemented(QStringLiteral("添加约束文件")); }
void MainForm::OnReloadFileSet(const FileSet*) { NotImplemented(QStringLiteral("重新加载")); }
void MainForm::OnRemoveFileSet(const FileSet*) { NotImplemented(QStringLiteral("移除文件集")); }
void MainForm::OnDesignSourcesAddFiles() { NotImplemented(QStringLiteral("添加文件")); }
void MainForm::OnDesignSourcesAddFolder() { NotImplemented(QStringLiteral("添加文件夹")); }
void MainForm::OnSetHierarchyTop(const FileSet*, const QString&) { NotImplemented(QStringLiteral("设为顶层")); }
void MainForm::OnRemoveHierarchyFile(const QString&) { NotImplemented(QStringLiteral("移除文件")); }
void MainForm::OnRemoveHierarchyTree(HierarchyNode*) { NotImplemented(QStringLiteral("移除")); }
void MainForm::OnRemoveHierarchyMulti(const QList<HierarchyNode*>&) { NotImplemented(QStringLiteral("移除")); }
void MainForm::OnClearHierarchyPanel() { NotImplemented(QStringLiteral("清空")); }
void MainForm::OnCloseFileFromTree(const QString&) { NotImplemented(QStringLiteral("关闭文件")); }
void MainForm::OnCloseAllChildrenFromTree(HierarchyNode*) { NotImplemented(QStringLiteral("关闭全部子文件")); }
void MainForm::OnExportFilelist(HierarchyNode*) { NotImplemented(QStringLiteral("导出 Filelist")); }

void MainForm::ClearJumpSourceSelection() {
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        const long caret = ed->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        ed->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
    }
}

void MainForm::TrackSignal(EditorControl* editor) {
    if (!editor) return;
    if (QApplication::keyboardModifiers() & Qt::AltModifier) return;
    if (m_mouse.Dragged) return;
    ClearMultiClickLineSelection(editor);
    const int caret = editor->CurrentPosition();
    if (caret == m_lastCaretPos) return;
    m_lastCaretPos = caret;
    if (m_jumpInProgress) return;
    const bool left = editor == m_leftEditor;
    const auto clear = [&] {
        ClearMarks(editor);
        if (left) {
            ClearStatusLabel(StatusSlot::Signal);
            ClearStatusLabel(StatusSlot::CrossFile);
        }
        m_trackedSignal.clear();
        RestoreFormatStatus();
    };
    const int start = static_cast<int>(editor->SendScintilla(SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L));
    const int end = static_cast<int>(editor->SendScintilla(SB::SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1L));
    if (start >= end || caret <= start || caret >= end) {
        clear();
        return;
    }
    const QString word = editor->GetTextRange(start, end - start);
    if (!BeginEndMatcher::IsBlockWord(word)) return;
    ClearMarks(editor);
    // The marks were just cleared: a remembered answer would not draw them again.
    BeginEndMatcher::InvalidateCache();
    const BeginEndMatcher::PairResult r = BeginEndMatcher::HighlightPair(editor, start, end, word);
    m_trackedSignal.clear();
    if (!left) return;
    QString text;
    QColor colour;
    if (r.Matched) {
        text = word + (r.IsOpen ? QStringLiteral(" → ") : QStringLiteral(" ← ")) + r.PartnerWord +
               QStringLiteral(" (行") + QString::number(r.PartnerLine + 1) + QStringLiteral(")");
        colour = QColor(150, 150, 150);
    } else {
        text = QStringLiteral("❌ 行") + QString::number(r.Line + 1) + QLatin1Char(' ') + word + QStringLiteral(": No ") +
               BeginEndMatcher::GetPairCloseName(word);
        colour = QColor(255, 90, 90);
    }
    SetMainLabel(text);
    if (QLabel* label = StatusLabel(StatusSlot::Main))
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
}

void MainForm::JumpSignalFind(bool) { NotImplemented(QStringLiteral("信号查找")); }

void MainForm::OnJumpClick(EditorControl*, bool, int, int) {}

bool MainForm::ExtractWordAt(EditorControl*, int, QString&, int&) const { return false; }

void MainForm::JumpHorizontalAt(EditorControl*, const QString&, int, bool) {
    NotImplemented(QStringLiteral("横向跳转"));
}

void MainForm::ClearJumpHighlight(EditorControl* editor) {
    if (!editor) return;
    const long len = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, 12UL);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, len);
}

void MainForm::JumpToDefinitionMenu(EditorControl*) { NotImplemented(QStringLiteral("转到定义")); }
void MainForm::JumpForwardMenu(EditorControl*) { NotImplemented(QStringLiteral("向前跳转（父文件）")); }
void MainForm::JumpBackwardMenu(EditorControl*) { NotImplemented(QStringLiteral("向后跳转（子文件）")); }
void MainForm::JumpHorizontal(EditorControl*) { NotImplemented(QStringLiteral("横向跳转（本文件）")); }

bool MainForm::HasParentForCurrent(EditorControl*) const { return false; }
bool MainForm::HasChildForCurrent(EditorControl*) const { return false; }
bool MainForm::HorizontalAvailable(EditorControl*) const { return false; }
bool MainForm::DefinitionAvailable(EditorControl*) const { return false; }

void MainForm::ExportDesignDoc() { NotImplemented(QStringLiteral("导出设计文档")); }
void MainForm::ExportDesignDoc(HierarchyNode*) { NotImplemented(QStringLiteral("导出设计文档")); }
void MainForm::ExportPortList(const std::optional<QString>&) { NotImplemented(QStringLiteral("导出端口列表")); }
