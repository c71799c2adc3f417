#include "Tools/PythonFormatter.h"

#include "Tools/PythonIndentEngine.h"
#include "Base/TextLines.h"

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
std::vector<bool> ContinuedImports(const QStringList& lines, const std::vector<bool>& inCode) {
    std::vector<bool> held(lines.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!inCode[i] || !IsImportLine(lines.at(i))) continue;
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

// What is open at a point of the text: strings and the replacement fields of f-strings,
// innermost last. Nothing open means code.
struct Frame {
    bool Field = false;    // a replacement field "{...}" of an f-string
    char16_t Quote = 0;    // string: ' or "
    bool Triple = false;   // string: three quotes
    bool Format = false;   // string: f or t prefix
    int Depth = 0;         // field: brackets open inside it
    bool InFormat = false;  // field: past the ":" of its format specifier
};
using Open = std::vector<Frame>;

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The prefix letters in front of the quote at i decide whether it is an f-string; letters that
// form no prefix belong to a name.
bool FormatPrefix(const QString& s, qsizetype i) {
    qsizetype k = i;
    while (k > 0 && k > i - 3 && s.at(k - 1).isLetter() && s.at(k - 1).unicode() < 128) --k;
    if (k > 0 && IsWordChar(s.at(k - 1))) return false;
    const QString p = s.mid(k, i - k).toLower();
    static const QStringList kFormat = {"f", "fr", "rf", "t", "tr", "rt"};
    return kFormat.contains(p);
}

// Scans one line from the state `open` left by the line before and leaves the state at its
// end. Calls code(i) for every character outside strings and comments. Gives whether the line
// ends inside a string, also one that is left unterminated there.
template <class Code>
bool ScanLine(const QString& s, Open& open, Code code) {
    const qsizetype n = s.size();
    bool escapedEnd = false;
    const auto openString = [&](qsizetype i) {
        Frame f;
        f.Quote = s.at(i).unicode();
        f.Triple = i + 2 < n && s.at(i + 1) == s.at(i) && s.at(i + 2) == s.at(i);
        f.Format = FormatPrefix(s, i);
        open.push_back(f);
        return f.Triple ? i + 3 : i + 1;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        if (open.empty()) {
            if (c == u'#') break;
            if (c == u'\'' || c == u'"') {
                i = openString(i);
                continue;
            }
            code(i);
            ++i;
            continue;
        }
        Frame& top = open.back();
        if (!top.Field) {
            if (c == u'\\') {
                if (i + 1 == n) escapedEnd = true;
                i += 2;
            } else if (c == top.Quote && (!top.Triple || (i + 2 < n && s.at(i + 1) == c && s.at(i + 2) == c))) {
                i += top.Triple ? 3 : 1;
                open.pop_back();
            } else if (top.Format && (c == u'{' || c == u'}')) {
                if (i + 1 < n && s.at(i + 1) == c) i += 2;  // "{{" and "}}" are plain characters
                else {
                    if (c == u'{') open.push_back(Frame{true});
                    ++i;
                }
            } else {
                ++i;
            }
            continue;
        }
        // Inside a replacement field: an expression, then perhaps a format specifier.
        if (top.InFormat) {
            if (c == u'{') open.push_back(Frame{true});
            else if (c == u'}') open.pop_back();
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'\'': case u'"': i = openString(i); continue;
        case u'(': case u'[': case u'{': ++top.Depth; break;
        case u')': case u']': if (top.Depth > 0) --top.Depth; break;
        case u'}':
            if (top.Depth > 0) --top.Depth;
            else open.pop_back();
            break;
        case u':':
            if (top.Depth == 0) top.InFormat = true;
            break;
        default: break;
        }
        ++i;
    }
    const bool inString = !open.empty();
    // A one-line string that reaches the line end without a backslash is unterminated: it ends
    // here, with every field inside it, so the next line starts outside it.
    if (!escapedEnd) {
        for (std::size_t k = 0; k < open.size(); ++k)
            if (!open[k].Field && !open[k].Triple) {
                open.resize(k);
                break;
            }
    }
    return inString;
}

// Comma spacing in the code of one line, from the state left by the line before; inString
// tells whether the line ends inside a string.
QString SpaceCommas(const QString& line, Open& open, bool* inString = nullptr) {
    QList<qsizetype> commas;
    const qsizetype n = line.size();
    const bool endsInString = ScanLine(line, open, [&](qsizetype i) {
        if (line.at(i) == u',' && i + 1 < n && line.at(i + 1) != u' ' && line.at(i + 1) != u'\t') commas.append(i);
    });
    if (inString) *inString = endsInString;
    if (commas.isEmpty()) return line;
    QString out;
    out.reserve(n + commas.size());
    qsizetype from = 0;
    for (qsizetype c : commas) {
        out += QStringView(line).mid(from, c + 1 - from);
        out += u' ';
        from = c + 1;
    }
    out += QStringView(line).mid(from);
    return out;
}

// Per line: whether it starts in code and whether it ends in code.
struct LineStates {
    std::vector<bool> StartsInCode, EndsInCode;
};

LineStates StatesOf(const QStringList& lines) {
    LineStates st;
    Open open;
    for (const QString& line : lines) {
        st.StartsInCode.push_back(open.empty());
        st.EndsInCode.push_back(!ScanLine(line, open, [](qsizetype) {}));
    }
    return st;
}

}  // namespace

QString PythonFormatter::Format(const QString& text) {
    if (TextLines::IsBlank(text)) return text;
    QStringList lines = TextLines::Split(text);
    SortImports(lines);
    // Inside a string nothing changes, not even blanks at a line end.
    Open open;
    bool lastInCode = true;
    for (QString& line : lines) {
        lastInCode = open.empty();
        if (lastInCode && TextLines::IsBlank(line)) {
            line = QString("");
            continue;
        }
        bool inString = false;
        line = SpaceCommas(line, open, &inString);
        if (!inString) line = TrimEnd(line);
    }
    while (lastInCode && lines.size() >= 2 && lines.at(lines.size() - 1).isEmpty() &&
           lines.at(lines.size() - 2).isEmpty())
        lines.removeLast();
    if (!lines.last().isEmpty()) lines.append(QString(""));
    // The script keeps its own line ends: CR LF where it has them, else LF (a CR before the
    // interpreter's name breaks the script's first line).
    return lines.join(text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

void PythonFormatter::SortImports(QStringList& lines) {
    // Only lines of code move: never a line inside a string or one that opens a string.
    const LineStates st = StatesOf(lines);
    std::vector<bool> code(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) code[i] = st.StartsInCode[i] && st.EndsInCode[i];
    const std::vector<bool> held = ContinuedImports(lines, code);
    const auto inRun = [&](qsizetype i) { return code[i] && !held[i] && IsImportLine(lines.at(i)); };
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
    Open open;
    return SpaceCommas(line, open);
}
