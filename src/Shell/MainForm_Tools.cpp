// HDL tool commands and the calculator commands of the window.
#include "Shell/MainForm.h"

#include "Calc/CalcForm.h"
#include "Calc/Korrins.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Tools/CharCounter.h"
#include "Tools/DiffService.h"
#include "Tools/FormatService.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace {

void ShowFormatFailure(MainForm& w, const QString& message) {
    w.SetOutput(QStringLiteral("# Format error: ") + message, 0);
    w.SetTimedStatus(QStringLiteral("❌ ") + message);
}

void ShowFormatCount(MainForm& w, const QString& message, bool equal) {
    QLabel* label = w.StatusLabel(MainForm::StatusSlot::Format);
    if (!label) return;
    label->setText(message);
    const QColor colour = equal ? QColor(0, 180, 0) : QColor(255, 100, 100);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
}

// Puts the text into the right pane's first (output) tab without touching the status bar.
void ShowInOutputTab(MainForm& w, const QString& text) {
    TabManager* tabs = w.RightTabs();
    if (!tabs) return;
    if (tabs->Count() == 0) {
        tabs->AddReadOnlyTab(MainForm::kOutputTitle, text, true);
        return;
    }
    TabInfo* first = tabs->GetTabDataNoSave(0);
    if (first->Title != MainForm::kOutputTitle) {
        first->Title = MainForm::kOutputTitle;
        tabs->UpdateTabLabels();
    }
    tabs->SwitchAndSetText(0, text);
}

}  // namespace

void MainForm::NotImplemented(const QString& caption) {
    SetMainLabel(QStringLiteral("⚠️ ") + caption + QStringLiteral(" 尚未实现"));
}

void MainForm::RunLint() { NotImplemented(QStringLiteral("语法Lint")); }
void MainForm::RunAsyncLint(const QString&, const QString&) {}
void MainForm::RunLintFile(const QString&) { NotImplemented(QStringLiteral("语法Lint")); }
void MainForm::RunLintAll(HierarchyNode*) { NotImplemented(QStringLiteral("语法Lint")); }

bool MainForm::TryParseLintNav(const QString& lineText, QString& file, int& line) const {
    // The three report line forms: "file:line: error:", a lint line about the left document, and a
    // device-check line about the left pane's constraint document.
    static const QRegularExpression fileLine(QStringLiteral("^\\s*(.+?):(\\d+):\\s*(error|warning):"));
    static const QRegularExpression leftLine(QStringLiteral("^(error|warning):\\.v_(\\d+): "));
    static const QRegularExpression xdcLine(QStringLiteral("\\(line (\\d+)\\)"));
    const auto take = [&](const QString& name, const QString& digits) {
        bool ok = false;
        const int n = digits.toInt(&ok, 10);
        if (!ok) return false;
        file = name;
        line = n;
        return true;
    };
    if (const auto m = fileLine.match(lineText); m.hasMatch()) return take(m.captured(1).trimmed(), m.captured(2));
    if (const auto m = leftLine.match(lineText); m.hasMatch()) return take(QString(), m.captured(2));
    if (const auto m = xdcLine.match(lineText); m.hasMatch()) return take(QStringLiteral("XDC"), m.captured(1));
    return false;
}

void MainForm::ApplyLintHighlighting() {}
void MainForm::ApplyDeviceCheckHighlighting() {}

void MainForm::GenInst(const std::optional<QString>&) { NotImplemented(QStringLiteral("生成例化")); }

void MainForm::GenTestbench(const std::optional<QString>&, bool) {
    NotImplemented(QStringLiteral("生成 Testbench"));
}

void MainForm::FormatCode(const std::optional<QString>& path) {
    const QColor green(0, 128, 0);
    const QColor warning(180, 150, 40);
    QString input;
    FormatService::Formatter formatter = FormatService::Formatter::Verilog;
    std::optional<FormatService::SourceFile> writeBack;  // set for a file no tab holds
    QString name;
    if (path) {
        if (!QFileInfo(*path).isFile()) {
            SetTimedStatus(QStringLiteral("⚠️ 文件不存在"), warning);
            return;
        }
        name = QFileInfo(*path).fileName();
        formatter = FormatService::ForPath(*path);
        try {
            FormatService::SourceFile source = FormatService::Read(*path);
            input = source.Text;
            const bool held = (m_leftTabs && m_leftTabs->FindTabByPath(*path) >= 0) ||
                              (m_rightTabs && m_rightTabs->FindTabByPath(*path) >= 0);
            if (!held) writeBack = std::move(source);
        } catch (const std::exception& e) {
            ShowFormatFailure(*this, QString::fromUtf8(e.what()));
            return;
        }
    } else {
        input = GetActiveSource();
        formatter = FormatService::ForDocument(IsActivePython(), m_docIsConstraint);
    }

    EnsureRightPanelOpen();
    if (input.trimmed().isEmpty()) {
        // Emptied directly: SetOutput would also clear the character-count label.
        ShowInOutputTab(*this, QString());
        SetTimedStatus(QStringLiteral("⚠️ Source file is empty"));
        return;
    }

    try {
        const QString output = FormatService::Run(formatter, input);
        const CharCounter::Comparison count = CharCounter::Compare(input, output);
        if (writeBack && count.Equal) {
            FormatService::WriteBack(*path, *writeBack, output);
            SetTimedStatus(QStringLiteral("📐 格式化完成！已写回 ") + name, green);
        } else if (writeBack) {
            // A formatter that lost code must not overwrite a file nobody can undo in a tab.
            SetOutput(output, 2);
            SetTimedStatus(QStringLiteral("⚠️ 未写回 ") + name + QStringLiteral("：非空字符数不一致"), warning);
        } else {
            SetOutput(output, 2);
            SetTimedStatus(QStringLiteral("📐 格式化完成！"), green);
        }
        ShowFormatCount(*this, count.Message, count.Equal);
    } catch (const std::exception& e) {
        ShowFormatFailure(*this, QString::fromUtf8(e.what()));
    }
}


void MainForm::GenXdcOrTemplate(const std::optional<QString>& path) {
    if (path || !QuickCommands()) {
        NotImplemented(QStringLiteral("生成管脚约束"));
        return;
    }
    QuickCommands()->GenXdc();
}

void MainForm::CheckVerilogXdc() { NotImplemented(QStringLiteral("检查端口约束")); }

void MainForm::DiffCompare() {
    if (m_diff) m_diff->DiffCompare();
}

void MainForm::RefreshDeviceMenu(QMenu*) {}

void MainForm::RadixConvert() {
    if (QuickCommands()) QuickCommands()->RadixConvert();
}

void MainForm::MathCalcExpr() {
    if (QuickCommands()) QuickCommands()->MathCalcExpr();
}

void MainForm::SetCalcFormFactory(CalcFormFactory factory) { m_makeCalcForm = std::move(factory); }

CalcForm* MainForm::CalcWindow() const { return m_calcForm; }

void MainForm::ShowCalcForm() {
    try {
        if (!m_calcForm) {
            CalcForm* form = m_makeCalcForm ? m_makeCalcForm(this) : new CalcForm(this);
            if (!form) return;
            // The held pointer empties itself when the closed window is destroyed.
            m_calcForm = form;
        }
        if (!m_calcForm->isVisible()) m_calcForm->show();
        m_calcForm->raise();
        m_calcForm->activateWindow();
    } catch (const std::exception& e) {
        Prompt::Current().Message(this, QStringLiteral("计算器"),
                                  QStringLiteral("打开计算器失败：") + QString::fromUtf8(e.what()), Prompt::Icon::Warning);
    }
}
