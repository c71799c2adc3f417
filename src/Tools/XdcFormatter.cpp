#include "Tools/XdcFormatter.h"

#include "Base/TextLines.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The number of blank lines that ends a block, as its line ends.
constexpr int kBlockBlankRun = 3;
const QString kBlockGap = kCrLf.repeated(kBlockBlankRun);

// The most blanks one gap between words may hold after alignment.
constexpr int kMaxGap = 40;

// Whether every word of the line fits its column.
bool InColumns(const XdcFormatter::ParsedLine& p, const QList<int>& widths) {
    for (qsizetype i = 0; i < p.Tokens.size(); ++i)
        if (p.Tokens[i].size() > widths.at(i)) return false;
    return true;
}

// A banner comment such as "# =====" starts a block of its own.
bool IsSeparator(const QString& line) {
    static const QRegularExpression re(QStringLiteral(R"(^#\s*([=\-*#])\1{4,}\s*$)"));
    return re.match(line).hasMatch();
}

// Where a bracket, brace or quote group ends: past its closer, or the line end when unclosed.
struct GroupEnd {
    qsizetype End = 0;
    bool Closed = false;
};

// The group that opens at i. Braces count only braces; a quote ends at the next quote; a
// bracket holds a command, where nested brackets and the braces and quotes that open a word
// are skipped whole. A backslash escapes the next character everywhere.
GroupEnd SkipGroup(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    std::vector<char16_t> open{s.at(i).unicode()};
    bool wordStart = true;
    for (++i; i < n;) {
        const QChar c = s.at(i);
        const char16_t top = open.back();
        if (c == u'\\') {
            i += 2;
            wordStart = false;
            continue;
        }
        ++i;
        bool closes = false;
        if (top == u'{') {
            if (c == u'{') open.push_back(u'{');
            else closes = c == u'}';
        } else if (top == u'"') {
            closes = c == u'"';
        } else if (c == u']') {
            closes = true;
        } else if (c == u'[' || (wordStart && (c == u'{' || c == u'"'))) {
            open.push_back(c.unicode());
            wordStart = c == u'[';
            continue;
        }
        if (closes) {
            open.pop_back();
            if (open.empty()) return {i, true};
            wordStart = false;
            continue;
        }
        wordStart = c.isSpace() || c == u';';
    }
    return {n, false};
}

struct Token {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool Semicolon = false;
    bool OneBracket = false;  // exactly one "[...]" group, its closer the last character
};

// A word runs to a blank or ";" outside groups. A "{" opens a group only at the start of a
// word, as in Tcl; "[" and quotes open one anywhere, so "LEDR[0]" stays one word.
QList<Token> ScanTokens(const QString& line) {
    QList<Token> tokens;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.Start = i;
        if (c == u';') {
            t.End = ++i;
            t.Semicolon = true;
            tokens.append(t);
            continue;
        }
        qsizetype groupEnd = -1;
        if (c == u'{' || c == u'[') {
            const GroupEnd g = SkipGroup(line, i);
            i = g.End;
            if (c == u'[' && g.Closed) groupEnd = i;
        }
        while (i < n) {
            const QChar d = line.at(i);
            if (d.isSpace() || d == u';') break;
            if (d == u'\\') i += 2;
            else if (d == u'[' || d == u'"') i = SkipGroup(line, i).End;
            else ++i;
        }
        t.End = std::min(i, n);
        i = t.End;
        t.OneBracket = groupEnd == t.End;
        tokens.append(t);
    }
    return tokens;
}

QStringView LeadingBlanks(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    return QStringView(line).left(i);
}

bool EndsInBackslash(const QString& s) {
    qsizetype k = s.size();
    while (k > 0 && s.at(k - 1) == u'\\') --k;
    return (s.size() - k) % 2 == 1;
}

// Per line: whether it is text of an earlier command, and how many brace bodies are open at its
// start.
struct LineStates {
    QList<bool> Held;
    QList<int> Depth;
};

LineStates ScanLines(const QStringList& lines) {
    LineStates states;
    QList<bool>& held = states.Held;
    QList<int>& depth = states.Depth;
    held.resize(lines.size(), false);
    depth.resize(lines.size(), 0);
    std::vector<char16_t> open;  // groups still open at the end of the line before
    bool continued = false;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        held[k] = continued || (!open.empty() && open.back() == u'"');
        depth[k] = int(std::count(open.begin(), open.end(), u'{'));
        const QString& s = lines.at(k);
        const qsizetype n = s.size();
        // A newline ends a command at the top level and inside a bracket.
        bool commandStart = !continued && (open.empty() || open.back() == u'[');
        bool wordStart = true;
        continued = false;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s.at(i);
            const char16_t top = open.empty() ? 0 : open.back();
            if (c == u'\\') {
                if (i + 1 == n) continued = true;
                ++i;
                wordStart = commandStart = false;
                continue;
            }
            if (top == u'{') {
                if (c == u'{') open.push_back(u'{');
                else if (c == u'}') open.pop_back();
                continue;
            }
            if (top == u'"') {
                if (c == u'"') open.pop_back();
                continue;
            }
            if (commandStart && c == u'#') {
                continued = EndsInBackslash(s);  // a comment goes on past a final backslash
                break;
            }
            if (c.isSpace()) {
                wordStart = true;
                continue;
            }
            if (c == u';' || c == u'[') {
                if (c == u'[') open.push_back(u'[');
                wordStart = commandStart = true;
                continue;
            }
            if (c == u']' && top == u'[') open.pop_back();
            else if (wordStart && (c == u'{' || c == u'"')) open.push_back(c.unicode());
            wordStart = commandStart = false;
        }
    }
    return states;
}

bool IsCommentLine(const QStringList& lines, const QList<bool>& held, int i) {
    return !held.at(i) && lines.at(i).trimmed().startsWith(u'#');
}

// A banner starts a block, except the rule that directly follows a comment line: that one closes
// the comment, as the last rule of a titled banner does.
bool StartsBlock(const QStringList& lines, const QList<bool>& held, int i) {
    return !held.at(i) && IsSeparator(lines.at(i)) && !(i > 0 && IsCommentLine(lines, held, i - 1));
}

QList<XdcFormatter::Block> SplitBlocksHeld(const QStringList& lines, const QList<bool>& held) {
    QList<XdcFormatter::Block> blocks;
    int blankRun = 0;
    int start = -1;
    int lastNonBlank = -1;
    const auto close = [&] {
        if (start >= 0) blocks.append({start, lastNonBlank});
        start = -1;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty() && !held.at(i)) {
            if (++blankRun == kBlockBlankRun) close();
            continue;
        }
        if (StartsBlock(lines, held, i)) close();
        if (start < 0) start = i;
        lastNonBlank = i;
        blankRun = 0;
    }
    close();
    return blocks;
}

}  // namespace

QString XdcFormatter::Format(const QString& text) {
    if (TextLines::IsBlank(text)) return text;
    const QStringList lines = TextLines::Split(text);
    const LineStates states = ScanLines(lines);
    const QList<bool>& held = states.Held;
    QString out;
    out.reserve(text.size() + text.size() / 4);
    bool first = true;
    for (const Block& block : SplitBlocksHeld(lines, held)) {
        // A banner parts the blocks again on the next run, so one blank line goes before it; blocks
        // that a run of blank lines parted keep the shortest run that still parts them.
        if (!first) out += StartsBlock(lines, held, block.First) ? kCrLf : kBlockGap;
        first = false;
        AppendAlignedBlock(out, lines, block, held, states.Depth);
    }
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1) == u'\r' || out.at(end - 1) == u'\n')) --end;
    out.truncate(end);
    out += kCrLf;
    return out;
}

QList<XdcFormatter::Block> XdcFormatter::SplitBlocks(const QStringList& lines) {
    return SplitBlocksHeld(lines, HeldLines(lines));
}

QList<bool> XdcFormatter::HeldLines(const QStringList& lines) { return ScanLines(lines).Held; }

QList<int> XdcFormatter::BodyDepths(const QStringList& lines) { return ScanLines(lines).Depth; }

void XdcFormatter::AppendAlignedBlock(QString& output, const QStringList& lines, const Block& block) {
    const LineStates states = ScanLines(lines);
    AppendAlignedBlock(output, lines, block, states.Held, states.Depth);
}

void XdcFormatter::AppendAlignedBlock(QString& output, const QStringList& lines, const Block& block,
                                      const QList<bool>& held, const QList<int>& depths) {
    // Groups by body depth, then dictionary, key-value and other lines; other lines by their
    // command, as the words of two commands mean different things.
    // "set" lines go by runs: any line but a "set" line or a comment ends one.
    std::map<std::tuple<int, int, QString, int>, QList<ParsedLine>> groups;
    int setRun = 0;
    for (int i = block.First; i <= block.Last; ++i) {
        if (held.at(i) || !IsAlignable(lines.at(i))) {
            if (held.at(i) || !IsCommentLine(lines, held, i)) ++setRun;
            continue;
        }
        ParsedLine p = ParseLine(lines.at(i), i);
        const int kind = IsDictLine(p) ? 0 : IsKeyValueLine(p) ? 1 : 2;
        const QString command = kind == 2 ? p.Tokens.value(0) : QString();
        const bool set = IsSetLine(p);
        if (!set) ++setRun;
        groups[{depths.at(i), kind, command, set ? setRun : -1}].append(std::move(p));
    }
    QMap<int, QString> aligned;
    for (const auto& [key, group] : groups) {
        const QList<int> widths = CalcColWidths(group);
        AlignGroup(aligned, group, widths, MaxSemiCol(group, widths));
    }
    for (int i = block.First; i <= block.Last; ++i) {
        const auto it = aligned.constFind(i);
        if (it == aligned.cend()) {
            output += lines.at(i);
        } else {
            // Inside a body the line keeps its indentation; at the top level it has none.
            if (depths.at(i) > 0) output += LeadingBlanks(lines.at(i));
            output += *it;
        }
        output += kCrLf;
    }
}

bool XdcFormatter::IsSetLine(const ParsedLine& line) { return line.Tokens.value(0) == u"set"; }

bool XdcFormatter::IsAlignable(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    const QStringView rest = QStringView(line).mid(i);
    return !rest.startsWith(u'#') && rest.size() > 2 && rest.startsWith(u"set");
}

XdcFormatter::ParsedLine XdcFormatter::ParseLine(const QString& line, int index) {
    ParsedLine p;
    p.Index = index;
    const QList<Token> tokens = ScanTokens(line);
    bool lastOneBracket = false;
    for (const Token& t : tokens) {
        if (t.Semicolon) {
            // A comment or a further command after the ";" stays exactly as written.
            p.HasSemicolon = true;
            p.BlankBeforeSemicolon = t.Start > 0 && line.at(t.Start - 1).isSpace();
            const QString tail = line.mid(t.End);
            if (!TextLines::IsBlank(tail)) p.Tail = tail;
            break;
        }
        p.Tokens.append(line.mid(t.Start, t.End - t.Start));
        lastOneBracket = t.OneBracket;
    }
    // The closing bracket of a trailing command gets a column of its own; the blanks before it
    // become the one blank of the join, so a second run finds the same tokens. No blank goes inside
    // the bracket of a "set" line, nor between two closers («[info script]]»).
    const auto closesTwice = [](QStringView word) {
        qsizetype k = word.size() - 1;
        while (k > 0 && word.at(k - 1).isSpace()) --k;
        return k > 0 && word.at(k - 1) == u']';
    };
    if (lastOneBracket && p.Tokens.last().size() > 2 && !IsSetLine(p) && !closesTwice(p.Tokens.last())) {
        QString& last = p.Tokens.last();
        last.chop(1);
        while (last.size() > 1 && last.back().isSpace()) last.chop(1);
        p.Tokens.append(QStringLiteral("]"));
    }
    return p;
}

QStringList XdcFormatter::Tokenize(const QString& line) {
    QStringList tokens;
    for (const Token& t : ScanTokens(line)) tokens.append(line.mid(t.Start, t.End - t.Start));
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
    for (const ParsedLine& p : group) widths.resize(std::max(widths.size(), p.Tokens.size()), 0);
    // Column by column over the lines still in the columns: a word too long for the rest of its
    // column takes its line out of the columns from there.
    std::vector<bool> inColumns(group.size(), true);
    for (qsizetype col = 0; col < widths.size(); ++col) {
        int shortest = std::numeric_limits<int>::max();
        for (qsizetype k = 0; k < group.size(); ++k)
            if (inColumns[k] && col < group[k].Tokens.size())
                shortest = std::min(shortest, int(group[k].Tokens[col].size()));
        int width = 0;
        for (qsizetype k = 0; k < group.size(); ++k) {
            if (!inColumns[k] || col >= group[k].Tokens.size()) continue;
            const int size = int(group[k].Tokens[col].size());
            if (size - shortest < kMaxGap) width = std::max(width, size);
        }
        for (qsizetype k = 0; k < group.size(); ++k)
            if (inColumns[k] && col < group[k].Tokens.size() && group[k].Tokens[col].size() > width) inColumns[k] = false;
        widths[col] = width;
    }
    return widths;
}

int XdcFormatter::MaxSemiCol(const QList<ParsedLine>& group, const QList<int>& widths) {
    int col = 0;
    for (const ParsedLine& p : group) {
        if (!p.HasSemicolon || IsSetLine(p) || !InColumns(p, widths)) continue;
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
        // A "set" line's ";" stays behind its last word, with the blank it was written with.
        const bool set = IsSetLine(p);
        bool inColumns = true;  // until a word wider than its column
        for (int i = 0; i < count; ++i) {
            if (i > 0) s += u' ';
            s += p.Tokens.at(i);
            inColumns = inColumns && p.Tokens.at(i).size() <= widths.at(i);
            if (inColumns && (i + 1 < count || (p.HasSemicolon && !set)))
                s += QString(widths.at(i) - int(p.Tokens.at(i).size()), u' ');
        }
        if (p.HasSemicolon && set) {
            if (p.BlankBeforeSemicolon) s += u' ';
            s += u';';
            s += p.Tail;
        } else if (p.HasSemicolon) {
            qsizetype blanks = 0;  // the padding of the last word
            while (blanks < s.size() && s.at(s.size() - 1 - blanks) == u' ') ++blanks;
            if (inColumns && s.size() < semiCol && blanks + semiCol - s.size() <= kMaxGap)
                s += QString(semiCol - s.size(), u' ');
            else if (!inColumns && blanks == 0)
                s += u' ';  // as a line of its own has it
            s += u';';
            s += p.Tail;
        }
        result.insert(p.Index, s);
    }
}
