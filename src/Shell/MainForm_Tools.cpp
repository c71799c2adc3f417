// The comparison and calculator commands of the window.
#include "Shell/MainForm.h"

#include "Calc/CalcForm.h"
#include "Tools/Korrins.h"
#include "Platform/Prompt.h"
#include "Tools/DiffService.h"

void MainForm::DiffCompare() {
    if (m_diff) m_diff->DiffCompare();
}

// Forwards to EndBeforeChange, which does nothing here until a diff service has been created.
void MainForm::EndComparison() {
    if (m_diff) m_diff->EndBeforeChange();
}

void MainForm::RadixConvert() {
    if (QuickCommands()) QuickCommands()->RadixConvert();
}

void MainForm::MathCalcExpr() {
    if (QuickCommands()) QuickCommands()->MathCalcExpr();
}

// An empty factory is allowed: ShowCalcForm then builds a plain CalcForm with this window as its
// parent.
void MainForm::SetCalcFormFactory(CalcFormFactory factory) { m_makeCalcForm = std::move(factory); }

CalcForm* MainForm::CalcWindow() const { return m_calcForm; }

// Keeps one calculator at a time: it is created on the first call and reused while it exists, so a
// second call only brings it to the front.
void MainForm::ShowCalcForm() {
    try {
        if (!m_calcForm) {
            CalcForm* form = m_makeCalcForm ? m_makeCalcForm(this) : new CalcForm(this);
            // A factory may decline by returning null; nothing is shown or reported, and the next
            // call asks it again.
            if (!form) return;
            // The held pointer empties itself when the closed window is destroyed.
            m_calcForm = form;
        }
        if (!m_calcForm->isVisible()) m_calcForm->show();
        m_calcForm->raise();
        m_calcForm->activateWindow();
    } catch (const std::exception& e) {
        // If construction threw, m_calcForm is still empty, so the command can be tried again.
        Prompt::Current().Message(this, QStringLiteral("计算器"),
                                  QStringLiteral("打开计算器失败：") + QString::fromUtf8(e.what()), Prompt::Icon::Warning);
    }
}
