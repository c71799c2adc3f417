#include "Tools/PythonFormatter.h"

#include "Tools/PythonIndentEngine.h"
#include "Tools/TextLines.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

bool IsImportLine(const QString& line) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(import\s+\w|from\s+\w+\s+import\s+))"));
    return re.match(line).hasMatch();
}

bool EndsWithBackslash(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    return end > 0 && line.at(end - 1) == u'\\';
}

// Lines that belong to a statement spanning several lines: an import that leaves a bracket open
// or ends in a backslash, and the lines continuing it. Sorting must not part them.
std::vector<bool> ContinuedImports(const QStringList& lines) {
    std::vector<bool> held(lines.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsImportLine(lines.at(i))) continue;
        int depth = 0;
        const auto continues = [&](qsizetype k) {
            for (int d : PythonIndentEngine::OpenBrackets(lines.at(k))) depth += d;
            return depth > 0 || EndsWithBackslash(lines.at(k));
        };
        if (!continues(i)) continue;
        qsizetype j = i;
        while (j + 1 < lines.size() && continues(++j)) {}
        for (qsizetype k = i; k <= j; ++k) held[k] = true;
        i = j;
    }
    return held;
}

QString TrimEnd(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace()) --end;
    return s.left(end);
}

}  // namespace

QString PythonFormatter::Format(const QString& text) {
    if (TextLines::IsBlank(text)) return text;
    QStringList lines = TextLines::Split(text);
    SortImports(lines);
    for (QString& line : lines) line = TextLines::IsBlank(line) ? QString("") : TrimEnd(FixCommaSpacing(line));
    while (lines.size() >= 2 && lines.at(lines.size() - 1).isEmpty() && lines.at(lines.size() - 2).isEmpty())
        lines.removeLast();
    if (!lines.last().isEmpty()) lines.append(QString(""));
    return lines.join(QStringLiteral("\r\n"));
}

void PythonFormatter::SortImports(QStringList& lines) {
    const std::vector<bool> held = ContinuedImports(lines);
    const auto inRun = [&](qsizetype i) { return !held[i] && IsImportLine(lines.at(i)); };
    qsizetype end = lines.size();
    while (end > 0) {
        if (!inRun(end - 1)) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && inRun(start - 1)) --start;
        if (end - start > 1)
            std::stable_sort(lines.begin() + start, lines.begin() + end, [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
        end = start;
    }
}

QString PythonFormatter::FixCommaSpacing(const QString& line) {
    QString out;
    out.reserve(line.size() + 8);
    QChar quote;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == u'\\' && i + 1 < n) out += line.at(++i);
            else if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'#') {
            out += QStringView(line).mid(i);
            break;
        }
        out += c;
        if (c == u'\'' || c == u'"') quote = c;
        else if (c == u',' && i + 1 < n && line.at(i + 1) != u' ' && line.at(i + 1) != u'\t') out += u' ';
    }
    return out;
}
