/*
 * Carries out the quick editor commands purely through callbacks handed in at construction, so it
 * owns no editor or pane. Generating constraints reads the active text, opens the right pane, and
 * then reports one outcome both in the output and in the status label.
 */
#include "Calc/Korrins.h"

#include "Editor/XdcHighlighter.h"
#include "Tools/XdcGenerator.h"

#include <exception>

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

void Korrins::GenXdc() {
    try {
        // The text is read before the pane opens, so nothing that opening it changes can alter
        // which text is used.
        const QString text = m_activeText();
        m_openRightPane();
        if (text.trimmed().isEmpty()) {
            m_showOutput(QString());
            m_setMainStatus(QStringLiteral("⚠️ 源文件为空"));
            return;
        }
        const QString out = XdcGenerator::Generate(text);
        m_showOutput(out);
        // Output starting with # is a message, not constraints: it stays whole in the pane, loses
        // its tag for the status label, and gets no constraint colouring.
        if (out.startsWith(QLatin1Char('#'))) {
            QString message = out;
            message.remove(QStringLiteral("# [提示] ")).remove(QStringLiteral("# [错误] "));
            m_setMainStatus(QStringLiteral("⚠️ ") + message);
            return;
        }
        XdcHighlighter::ShowAsConstraintText(m_rightEditor());
        m_setMainStatus(QStringLiteral("📌 管脚约束生成成功！"));
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        m_showOutput(QStringLiteral("# Error: ") + message);
        m_setMainStatus(QStringLiteral("❌ ") + message);
    }
}
