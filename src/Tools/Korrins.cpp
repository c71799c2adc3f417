/*
 * Takes text from an editor, passes it to the calculator, the radix converter or the pin
 * constraint generator, and puts the result in the right pane with a short outcome in the status
 * label. The class reaches the window only through the callbacks given to its constructor. Reports
 * need the pane opened first, because its width in characters decides their layout; text is
 * written next and coloured last. The commands keep no result between calls, and the text measure
 * is the one member that can be replaced after construction.
 */
#include "Tools/Korrins.h"

#include "Calc/MathCalc.h"
#include "Calc/RadixConverter.h"
#include "Editor/EditorControl.h"
#include "Editor/FontResolver.h"
#include "Editor/XdcHighlighter.h"
#include "Tools/PortNameHelper.h"
#include "Tools/XdcGenerator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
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
      m_leftEditor(std::move(leftEditor)) {
    // An empty measure selects the default, so `m_measure` can be called without a check from here
    // on.
    SetTextMeasure({});
}

// An empty function brings back Qt's font metrics instead of being stored, since calling an empty
// `std::function` throws.
void Korrins::SetTextMeasure(TextMeasure measure) {
    if (measure) {
        m_measure = std::move(measure);
        return;
    }
    m_measure = [](const QFont& font, const QString& text) -> std::optional<int> {
        return QFontMetrics(font).horizontalAdvance(text);
    };
}

// Divides the viewport width by the average width of a digit. Ten zeros measuring 84 pixels give
// 84 / 10 = 8 per character, so a viewport 800 pixels wide holds 100 characters.
int Korrins::CalcPanelWidthChars(EditorControl* editor) const {
    if (!editor || !editor->IsHandleCreated()) return 0;
    const QString name = editor->DefaultFontName().isEmpty() ? QStringLiteral("Courier New") : editor->DefaultFontName();
    int size = editor->Styles(32).Size();
    // A size out of range is replaced, not clamped: 48 is measured as 14, not as 40.
    if (size < 6 || size > 40) size = 14;
    QFont font(FontResolver::EditorFamily(name));
    font.setPointSize(size);
    // Stays in use when the measure returns nullopt. The lower bound of 7 on a measured width also
    // keeps the division below from dividing by zero.
    int charWidth = 9;
    if (const std::optional<int> measured = m_measure(font, QStringLiteral("0000000000")))
        charWidth = std::max(7, *measured / 10);
    return std::max(0, editor->viewport()->width() / charWidth);
}

int Korrins::OpenRightPaneWidth() {
    m_openRightPane();
    // A pane just opened gets its geometry from the pending layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The editor is asked for only now, so that both it and its width are those of the opened
    // pane.
    return CalcPanelWidthChars(m_rightEditor());
}

// The first pattern must cover the whole text, the second needs one letter or digit somewhere.
// "8'hFF" passes, "+-" fails the second pattern, and "a$b" and an empty text fail the first.
bool Korrins::IsCalcInput(const QString& text) {
    static const QRegularExpression allowed(
        QStringLiteral("^[\\da-zA-Z\\s\\+\\-\\*\\/\\(\\)\\[\\]\\{\\}\\<\\>\\&\\|\\^~!%\\._,'=:]+$"));
    static const QRegularExpression alnum(QStringLiteral("[\\da-zA-Z]"));
    return allowed.match(text).hasMatch() && alnum.match(text).hasMatch();
}

void Korrins::ShowReport(const QString& report, const QString& status) {
    m_showOutput(report);
    RadixConverter::ApplyColors(m_rightEditor());
    m_setMainStatus(status);
}

// The document is read before the pane opens. A blank document still opens the pane and clears the
// old report, so that no earlier result stands beside the warning.
void Korrins::RunDocumentReport(const QString& emptyStatus,
                                const std::function<QString(const QString& text, int width)>& report,
                                const QString& status) {
    const QString text = m_activeText().trimmed();
    const int width = OpenRightPaneWidth();
    if (text.isEmpty()) {
        m_showOutput(QString());
        m_setMainStatus(emptyStatus);
        return;
    }
    ShowReport(report(text, width), status);
}

// The text arrives trimmed, so its first line is the document's first line that isn't blank: "\n\n
// 255 \n7" converts "255". The second trim drops blanks left at the end of that line.
void Korrins::RadixConvert() {
    RunDocumentReport(
        QStringLiteral("⚠️ Please enter a value on the left"),
        [](const QString& text, int width) { return RadixConverter::FormatAll(text.section(u'\n', 0, 0).trimmed(), width); },
        QStringLiteral("🔢 进制转换完成"));
}

void Korrins::MathCalcExpr() {
    RunDocumentReport(QStringLiteral("⚠️ Please enter an expression on the left"), MathCalc::Calculate,
                      QStringLiteral("🧮 计算完成"));
}

void Korrins::QuickEval() {
    EditorControl* left = m_leftEditor();
    EditorControl* right = m_rightEditor();
    EditorControl* editor = left;
    // The right editor is used only when it has the focus and the left one doesn't; with the focus
    // elsewhere the left one is read.
    if ((!left || !left->hasFocus()) && right && right->hasFocus()) editor = right;
    if (!editor) return;
    QString input;
    // A selection wins over the caret line even when it is blank; it then ends in the warning
    // below, without falling back to the line.
    if (editor->SelectionEnd() > editor->SelectionStart()) {
        input = editor->SelectedText().trimmed();
    } else {
        const int line = editor->LineFromPosition(editor->CurrentPosition());
        const int start = editor->PositionFromLine(line);
        input = editor->GetTextRange(start, editor->GetLineEndPosition(line) - start).trimmed();
    }
    if (input.isEmpty()) {
        m_setMainStatus(QStringLiteral("⚠️ 请选中或输入数值/表达式"));
        return;
    }
    // Both checks come before the pane is opened, so rejected input leaves the pane and its last
    // report as they were.
    if (!IsCalcInput(input)) {
        m_setMainStatus(QStringLiteral("⚠️ 输入不是合法的数值或表达式"));
        return;
    }
    // Tells an expression from a plain value: "3+4", "sin(1)" and "pi" are calculated, while "255"
    // and "8'hFF" are converted. The word boundaries keep the "e" in "1e3" from counting as the
    // constant. A sign is an operator too, so "-5" is calculated.
    static const QRegularExpression calculation(QStringLiteral("[+\\-*/%&|^~]|<<|>>|\\*\\*|\\w+\\(|\\b(pi|e)\\b"));
    try {
        const int width = OpenRightPaneWidth();
        const bool calc = calculation.match(input).hasMatch();
        ShowReport(calc ? MathCalc::Calculate(input, width) : RadixConverter::FormatAll(input, width),
                   calc ? QStringLiteral("🧮 计算完成") : QStringLiteral("🔢 进制转换完成"));
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        m_showOutput(QStringLiteral("# Calculation error: ") + message);
        m_setMainStatus(QStringLiteral("❌ ") + message);
    }
}

QString Korrins::PinConstraintText(const QString& table, const std::optional<QString>& moduleText) {
    // Stays nullopt without a module text, which tells the generator that there are no declared
    // ports to follow.
    std::optional<PortNameHelper::DeclaredPorts> ports;
    if (moduleText) ports = PortNameHelper::DeclaredPortsOf(*moduleText);
    return XdcGenerator::Generate(table, ports);
}

void Korrins::GenXdc(const std::optional<QString>& moduleText) {
    try {
        const QString text = m_activeText();
        m_openRightPane();
        // Trimming serves this test only; the generator gets the table as it was typed.
        if (text.trimmed().isEmpty()) {
            m_showOutput(QString());
            m_setMainStatus(QStringLiteral("⚠️ 源文件为空"));
            return;
        }
        const QString out = PinConstraintText(text, moduleText);
        m_showOutput(out);
        // Output starting with "#" is a message in place of constraints. It stays whole in the
        // pane, loses its bracketed label for the status, and gets no constraint colouring.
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
