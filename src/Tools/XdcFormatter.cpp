#include "Tools/XdcFormatter.h"

#include "Tools/TextLines.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A banner comment such as "# =====" starts a block of its own.
bool IsSeparator(const QString& line) {
    static const QRegularExpression re(QStringLiteral(R"(^#\s*([=\-*#])\1{4,}\s*$)"));
    return re.match(line).hasMatch();
}

bool IsWordEnd(QChar c) { return c.isSpace() || c == u';' || c == u'[' || c == u'{'; }

}  // namespace

QString XdcFormatter::Format(const QString& text) {
    if (TextLines::IsBlank(text)) return text;
    const QStringList lines = TextLines::Split(text);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    bool first = true;
    for (const Block& block : SplitBlocks(lines)) {
        if (!first) out += kCrLf;
        first = false;
        AppendAlignedBlock(out, lines, block);
    }
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1) == u'\r' || out.at(end - 1) == u'\n')) --end;
    out.truncate(end);
    out += kCrLf;
    return out;
}

QList<XdcFormatter::Block> XdcFormatter::SplitBlocks(const QStringList& lines) {
    QList<Block> blocks;
    int blankRun = 0;
    int start = -1;
    int lastNonBlank = -1;
    const auto close = [&] {
        if (start >= 0) blocks.append({start, lastNonBlank});
        start = -1;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) {
            if (++blankRun == 3) close();
            continue;
        }
        if (IsSeparator(line)) close();
        if (start < 0) start = i;
        lastNonBlank = i;
        blankRun = 0;
    }
    close();
    return blocks;
}

void XdcFormatter::AppendAlignedBlock(QString& output, const QStringList& lines, const Block& block) {
    QList<ParsedLine> dict, keyValue, other;
    for (int i = block.First; i <= block.Last; ++i) {
        if (!IsAlignable(lines.at(i))) continue;
        ParsedLine p = ParseLine(lines.at(i), i);
        if (IsDictLine(p)) dict.append(std::move(p));
        else if (IsKeyValueLine(p)) keyValue.append(std::move(p));
        else other.append(std::move(p));
    }
    QMap<int, QString> aligned;
    for (const QList<ParsedLine>* group : {&dict, &keyValue, &other}) {
        if (group->isEmpty()) continue;
        AlignGroup(aligned, *group, CalcColWidths(*group), MaxSemiCol(*group));
    }
    for (int i = block.First; i <= block.Last; ++i) {
        const auto it = aligned.constFind(i);
        output += it != aligned.cend() ? *it : lines.at(i);
        output += kCrLf;
    }
}

bool XdcFormatter::IsAlignable(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    const QStringView rest = QStringView(line).mid(i);
    return !rest.startsWith(u'#') && rest.size() > 2 && rest.startsWith(u"set");
}

XdcFormatter::ParsedLine XdcFormatter::ParseLine(const QString& line, int index) {
    ParsedLine p;
    p.Index = index;
    p.Tokens = Tokenize(line);
    if (!p.Tokens.isEmpty() && p.Tokens.last() == u";") {
        p.Tokens.removeLast();
        p.HasSemicolon = true;
    }
    // The closing bracket of a trailing command gets a column of its own.
    if (!p.Tokens.isEmpty()) {
        const QString last = p.Tokens.last();
        if (last.startsWith(u'[') && last.endsWith(u']') && last.size() > 2) {
            p.Tokens.last() = last.left(last.size() - 1);
            p.Tokens.append(QStringLiteral("]"));
        }
    }
    return p;
}

QStringList XdcFormatter::Tokenize(const QString& line) {
    QStringList tokens;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == u';') {
            ++i;
        } else if (c == u'[' || c == u'{') {
            // Only brackets of the same kind nest; an unclosed one runs to the line end.
            const QChar close = c == u'[' ? u']' : u'}';
            int depth = 0;
            for (; i < n; ++i) {
                if (line.at(i) == c) ++depth;
                else if (line.at(i) == close && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            // A word; a quoted string inside it is kept whole, blanks and all.
            while (i < n && !IsWordEnd(line.at(i))) {
                if (line.at(i) != u'"') {
                    ++i;
                    continue;
                }
                for (++i; i < n && line.at(i) != u'"'; ++i)
                    if (line.at(i) == u'\\' && i + 1 < n) ++i;
                if (i < n) ++i;  // the closing quote
            }
        }
        tokens.append(line.mid(start, i - start));
    }
    return tokens;
}

bool XdcFormatter::IsDictLine(const ParsedLine& line) {
    const QStringList& t = line.Tokens;
    if (t.size() < 4 || t.at(0) != u"set_property" || t.at(1) != u"-dict" || !t.at(2).startsWith(u'{')) return false;
    return std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith(u'['); });
}

bool XdcFormatter::IsKeyValueLine(const ParsedLine& line) {
    const QStringList& t = line.Tokens;
    if (t.size() <= 3 || t.at(0) != u"set_property" || t.at(1) == u"-dict") return false;
    return std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith(u'['); });
}

QList<int> XdcFormatter::CalcColWidths(const QList<ParsedLine>& group) {
    QList<int> widths;
    for (const ParsedLine& p : group) {
        if (widths.size() < p.Tokens.size()) widths.resize(p.Tokens.size(), 0);
        for (int i = 0; i < p.Tokens.size(); ++i) widths[i] = std::max(widths[i], int(p.Tokens.at(i).size()));
    }
    return widths;
}

int XdcFormatter::MaxSemiCol(const QList<ParsedLine>& group) {
    int col = 0;
    for (const ParsedLine& p : group) {
        if (!p.HasSemicolon) continue;
        int sum = 0;
        for (const QString& t : p.Tokens) sum += int(t.size()) + 1;
        col = std::max(col, sum);
    }
    return col;
}

void XdcFormatter::AlignGroup(QMap<int, QString>& result, const QList<ParsedLine>& group, const QList<int>& widths,
                              int semiCol) {
    for (const ParsedLine& p : group) {
        QString s;
        const int count = int(p.Tokens.size());
        for (int i = 0; i < count; ++i) {
            if (i > 0) s += u' ';
            s += p.Tokens.at(i);
            if (i + 1 < count || p.HasSemicolon) s += QString(std::max(0, widths.at(i) - int(p.Tokens.at(i).size())), u' ');
        }
        if (p.HasSemicolon) {
            if (s.size() < semiCol) s += QString(semiCol - s.size(), u' ');
            s += u';';
        }
        result.insert(p.Index, s);
    }
}
