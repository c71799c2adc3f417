#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

// The editing control (Editor/EditorControl.h).
class Sci;
using EditorControl = Sci;

// The quick editor commands (Ctrl+Enter evaluation, radix conversion and calculation of the active
// document, pin constraints from a port table). Created once by the main window.
class Korrins {
public:
    Korrins(std::function<QString()> activeText, std::function<void()> openRightPane,
            std::function<void(const QString&)> showOutput, std::function<void(const QString&)> setMainStatus,
            std::function<EditorControl*()> rightEditor, std::function<EditorControl*()> leftEditor);

    // The Radix Convert report of the active document's first line.
    void RadixConvert();
    // The Math Calc report of every line of the active document.
    void MathCalcExpr();
    // Evaluates the focused editor's selection (else its caret line) and reports in the output pane.
    void QuickEval();
    // Only digits, letters, blanks and the calculator's punctuation, with at least one digit or letter.
    static bool IsCalcInput(const QString& text);
    // The editor's client width in characters of its default font; 0 while it has no window.
    int CalcPanelWidthChars(EditorControl* editor) const;

    // Pixel width of a text in a font; nullopt when it cannot be measured. Tests replace it.
    using TextMeasure = std::function<std::optional<int>(const QFont& font, const QString& text)>;
    void SetTextMeasure(TextMeasure measure);

    // Pin constraints for the current vendor from the active document's port table, into the
    // output tab with constraint colouring; the outcome in the status label. The names follow the
    // ports of the module in `moduleText` when one is given and declares ports.
    void GenXdc(const std::optional<QString>& moduleText = std::nullopt);
    // F9's text for a port table, beside the module of `moduleText` when given.
    static QString PinConstraintText(const QString& table, const std::optional<QString>& moduleText);

private:
    // The right pane opened and laid out, then its width in characters.
    int OpenRightPaneWidth();
    // The report into the output pane, coloured, and the status.
    void ShowReport(const QString& report, const QString& status);
    // A report of the active document, or the empty status for a blank one.
    void RunDocumentReport(const QString& emptyStatus, const std::function<QString(const QString& text, int width)>& report,
                           const QString& status);

    std::function<QString()> m_activeText;
    std::function<void()> m_openRightPane;
    std::function<void(const QString&)> m_showOutput;
    std::function<void(const QString&)> m_setMainStatus;
    std::function<EditorControl*()> m_rightEditor;
    std::function<EditorControl*()> m_leftEditor;
    TextMeasure m_measure;
};
