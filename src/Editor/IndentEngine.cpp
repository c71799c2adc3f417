/*
 * Works out the leading blanks for the line that Enter opens, from the text of one line alone.
 * ComputeEnterIndent checks the caret, GetAutoIndent fetches the line, and ComputeIndent keeps,
 * adds or removes one step of four characters by the keywords left after MaskCode has blanked
 * strings and line comments. No state is kept and the editor is only read.
 */
#include "Editor/IndentEngine.h"

#include "Text/HdlReader.h"
#include "Editor/Sci.h"

#include <QRegularExpression>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

QString IndentEngine::GetAutoIndent(Sci* editor, int line) {
    if (!editor || line < 0 || line >= editor->LinesCount()) return {};
    QString text = editor->Lines()[line].Text();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return ComputeIndent(text);
}

QString IndentEngine::ComputeEnterIndent(Sci* editor, int caret, int line) {
    if (!editor || line < 0 || line >= editor->LinesCount()) return {};
    int p = editor->PositionFromLine(line);
    const int end = editor->GetLineEndPosition(line);
    while (p < end && IsBlank(QChar(editor->GetCharAt(p)))) ++p;
    // p is the first non-blank position or the line end. With four blanks before the code, a caret
    // at column 6 gets the indent and one at 4 or less gets none.
    return p < caret ? GetAutoIndent(editor, line) : QString();
}

QString IndentEngine::ComputeIndent(const QString& lineText) {
    if (lineText.isEmpty()) return {};
    int n = 0;
    while (n < lineText.size() && IsBlank(lineText[n])) ++n;
    const QString indent = lineText.left(n);
    const QString code = MaskCode(lineText.mid(n));
    static const QRegularExpression closer(QStringLiteral("^\\s*(end|endcase|endgenerate)\\b\\s*$"));
    static const QRegularExpression opener(QStringLiteral(
        "\\b(?:begin|if|else|case|casex|casez|for|while|repeat|forever|do|foreach|always|always_comb|always_ff|"
        "always_latch|initial|generate|module|function|task|fork|property|sequence)\\b"));
    // Tested first, and only for a line holding nothing else: end after 8 blanks gives 4, after 2
    // it stays at 2, while "end else begin" goes on to the opener and gains 4.
    if (closer.match(code).hasMatch()) return indent.size() < 4 ? indent : indent.left(indent.size() - 4);
    if (opener.match(code).hasMatch()) return indent + QStringLiteral("    ");
    return indent;
}

QString IndentEngine::MaskCode(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size();) {
        const HdlReader::Opens opens = HdlReader::At(text, i);
        if (opens == HdlReader::Opens::String) {
            // The characters after the opening quote, to the end where none closes.
            const qsizetype end = HdlReader::StringEnd(text, i, HdlReader::StringEnds::Quote);
            // Blanking keeps each character's index. A quote survives only as the last character,
            // so an escaped quote inside is blanked too.
            for (qsizetype j = i + 1; j < end; ++j)
                if (j + 1 < end || text[j] != u'"') out[j] = u' ';
            i = end;
        } else if (opens == HdlReader::Opens::LineComment) {
            for (qsizetype j = i; j < out.size(); ++j) out[j] = u' ';
            break;
        } else {
            ++i;
        }
    }
    return out;
}
