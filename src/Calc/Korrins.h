#pragma once

#include "Shell/EditorControl.h"

#include <QString>

#include <functional>

// The quick editor commands (Ctrl+Enter evaluation, pin constraints from a port table). Created once
// by the main window.
class Korrins {
public:
    Korrins(std::function<QString()> activeText, std::function<void()> openRightPane,
            std::function<void(const QString&)> showOutput, std::function<void(const QString&)> setMainStatus,
            std::function<EditorControl*()> rightEditor, std::function<EditorControl*()> leftEditor);

    // Evaluates the focused editor's selection (else its caret line) and reports in the output pane.
    void QuickEval();

    // Pin constraints for the current vendor from the active document's port table, into the
    // output tab with constraint colouring; the outcome in the status label.
    void GenXdc();

private:
    std::function<QString()> m_activeText;
    std::function<void()> m_openRightPane;
    std::function<void(const QString&)> m_showOutput;
    std::function<void(const QString&)> m_setMainStatus;
    std::function<EditorControl*()> m_rightEditor;
    std::function<EditorControl*()> m_leftEditor;
};
