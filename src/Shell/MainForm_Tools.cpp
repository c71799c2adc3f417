// HDL tool commands and the calculator commands of the window.
#include "Shell/MainForm.h"

#include "Tools/DiffService.h"

#include <QMenu>

void MainForm::NotImplemented(const QString& caption) {
    SetMainLabel(QStringLiteral("⚠️ ") + caption + QStringLiteral(" 尚未实现"));
}

void MainForm::RunLint() { NotImplemented(QStringLiteral("语法Lint")); }
void MainForm::RunAsyncLint(const QString&, const QString&) {}
void MainForm::RunLintFile(const QString&) { NotImplemented(QStringLiteral("语法Lint")); }
void MainForm::RunLintAll(HierarchyNode*) { NotImplemented(QStringLiteral("语法Lint")); }

bool MainForm::TryParseLintNav(const QString&, QString&, int&) const { return false; }

void MainForm::ApplyLintHighlighting() {}
void MainForm::ApplyDeviceCheckHighlighting() {}

void MainForm::GenInst(const std::optional<QString>&) { NotImplemented(QStringLiteral("生成例化")); }

void MainForm::GenTestbench(const std::optional<QString>&, bool) {
    NotImplemented(QStringLiteral("生成 Testbench"));
}

void MainForm::FormatCode(const std::optional<QString>&) { NotImplemented(QStringLiteral("格式化代码")); }

void MainForm::GenXdcOrTemplate(const std::optional<QString>&) { NotImplemented(QStringLiteral("生成管脚约束")); }

void MainForm::CheckVerilogXdc() { NotImplemented(QStringLiteral("检查端口约束")); }

void MainForm::DiffCompare() {
    if (m_diff) m_diff->DiffCompare();
}

void MainForm::RefreshDeviceMenu(QMenu*) {}

void MainForm::RadixConvert() { NotImplemented(QStringLiteral("进制转换")); }
void MainForm::MathCalcExpr() { NotImplemented(QStringLiteral("数学计算")); }
void MainForm::ShowCalcForm() { NotImplemented(QStringLiteral("计算器Numerin")); }
