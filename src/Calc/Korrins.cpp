#include "Calc/Korrins.h"

Korrins::Korrins(std::function<QString()> activeText, std::function<void()> openRightPane,
                 std::function<void(const QString&)> showOutput,
                 std::function<void(const QString&)> setMainStatus,
                 std::function<EditorControl*()> rightEditor, std::function<EditorControl*()> leftEditor)
    : m_activeText(std::move(activeText)),
      m_openRightPane(std::move(openRightPane)),
      m_showOutput(std::move(showOutput)),
      m_setMainStatus(std::move(setMainStatus)),
      m_rightEditor(std::move(rightEditor)),
      m_leftEditor(std::move(leftEditor)) {}

void Korrins::QuickEval() {
    if (m_setMainStatus) m_setMainStatus(QStringLiteral("⚠️ 快速计算 尚未实现"));
}
