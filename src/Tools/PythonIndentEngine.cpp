/*
 * Works out the leading blanks of a new Python line from the text of the line above it. The first
 * rule that fits wins: a blank line gives none, a statement such as return or pass steps back, a
 * trailing colon or backslash steps in, an open bracket sets the column, and any other line passes
 * on its own indentation. No state is kept between calls, so brackets and strings opened on
 * earlier lines do not count.
 */
#include "Tools/PythonIndentEngine.h"

#include "Editor/Sci.h"

#include <QRegularExpression>

namespace {
const QString kStep = QStringLiteral("    ");
}

// Openers minus closers for (), [] and {} in that order; a count goes below zero when the line
// closes a bracket from an earlier line, so callers can sum the counts over several lines.
std::array<int, 3> PythonIndentEngine::OpenBrackets(const QString& line) {
    std::array<int, 3> open{0, 0, 0};
    QChar quote;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == u'\\') ++i;
            else if (c == quote) quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case u'\'': case u'"': quote = c; break;
        case u'#': return open;
        case u'(': ++open[0]; break;
        case u')': --open[0]; break;
        case u'[': ++open[1]; break;
        case u']': --open[1]; break;
        case u'{': ++open[2]; break;
        case u'}': --open[2]; break;
        default: break;
        }
    }
    return open;
}

QString PythonIndentEngine::GetEnterIndent(Sci& editor, int line) {
    if (line < 0 || line >= editor.LinesCount()) return {};
    QString text = editor.Lines()[line].Text();
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
    return EnterIndentFor(text);
}

QString PythonIndentEngine::EnterIndentFor(const QString& line) {
    if (line.trimmed().isEmpty()) return {};
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    const QString indentation = line.left(i);
    const QString statement = line.mid(i);
    static const QRegularExpression dedentWords(QStringLiteral(R"(^(return|break|continue|pass|raise|yield)\b)"));
    if (dedentWords.match(statement).hasMatch()) return Dedent(indentation);
    // Trailing blanks after a ":" or "\" must not hide it.
    const QString end = statement.trimmed();
    if (end.endsWith(u':') || end.endsWith(u'\\')) return indentation + kStep;
    return GetBracketAlign(line, indentation).value_or(indentation);
}

std::optional<QString> PythonIndentEngine::GetBracketAlign(const QString& line, const QString& indentation) {
    const auto open = OpenBrackets(line);
    // Brackets that balance within the line, as in f(a), give no alignment and the caller keeps
    // the indentation.
    if (open[0] <= 0 && open[1] <= 0 && open[2] <= 0) return std::nullopt;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && line.at(i) != u'(' && line.at(i) != u'[' && line.at(i) != u'{') ++i;
    for (++i; i < n && line.at(i) == u' ';) ++i;
    if (i >= n || line.at(i) == u')' || line.at(i) == u']' || line.at(i) == u'}') return indentation + kStep;
    // Aligns with the first item after the bracket: in "    foo(a," the bracket is at index 7, so
    // the result is 8 spaces.
    return QString(i, u' ');
}

QString PythonIndentEngine::Dedent(const QString& indentation) {
    // Counts characters: 8 spaces become 4, and 4 or fewer become none.
    return indentation.size() <= 4 ? QString() : indentation.left(indentation.size() - 4);
}
