#include "Tools/DiffService.h"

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

void DiffService::DiffCompare() {
    if (m_setMainStatus) m_setMainStatus(QStringLiteral("⚠️ 对比差异 尚未实现"));
}

void DiffService::GotoPrevDiff() {
    if (m_setMainStatus) m_setMainStatus(QStringLiteral("⚠️ 上一处差异 尚未实现"));
}

void DiffService::GotoNextDiff() {
    if (m_setMainStatus) m_setMainStatus(QStringLiteral("⚠️ 下一处差异 尚未实现"));
}

void DiffService::SyncScroll(EditorControl* source, EditorControl* other, int) {
    if (!m_compareMode || m_syncing || !source || !other) return;
    m_syncing = true;
    const long first = source->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    other->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, first);
    m_syncing = false;
}
