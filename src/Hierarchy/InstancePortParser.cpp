/*
 * Reads the text of one instantiation into a PortMap. Parse first drops a leading "#(...)" list so
 * that parameters are not taken for ports, then collects named connections with one regular
 * expression, and only when there are none splits the first parenthesised list at its outer
 * commas. Both routes pass a connection's text through ExtractSignalName, so an expression, a
 * concatenation or a literal leaves no entry.
 */
#include "Hierarchy/InstancePortParser.h"

#include "Hierarchy/HdlPattern.h"

namespace {

// A named connection, or «.port» alone before "," or ")" (group 3), or «.*» (group 4). The
// implicit forms follow no word character, so a number such as «1.5» is none.
const QRegularExpression& ConnectionPattern() {
    // Group 2 ends at the first ")", so ".a(f(x))" captures "f(x", which is no plain name and is
    // dropped later.
    static const QRegularExpression re =
        HdlPattern(R"(\.(\w+)\s*\(([^)]*)\)|(?<![\w.])\.(\w+)(?=\s*[,)])|(?<![\w.])\.\s*(\*))");
    return re;
}

const QRegularExpression& SignalNamePattern() {
    // One select at most is accepted: "data[7:0]" matches with "data" in group 1, "mem[1][2]" does
    // not match.
    static const QRegularExpression re = HdlPattern(R"(^(\w+)(\s*\[[^\]]*\])?\s*$)");
    return re;
}

// Index of the ")" that closes the "(" at `open`, or -1 when the text ends first.
qsizetype MatchingParen(QStringView text, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // The "(" at `open` has raised the depth to 1, so a ")" met at depth 1 is its partner.
            if (depth == 1) return i;
            --depth;
        }
    }
    return -1;
}

// The text after a parameter list that the first "(" opens, "#" ahead of it; else the text.
QStringView SkipParameterList(QStringView text) {
    const qsizetype open = text.indexOf(u'(');
    if (open < 0) return text;
    qsizetype before = open - 1;
    while (before >= 0 && text.at(before).isSpace()) --before;
    // Without "#" the first "(" already opens the connections. "fifo #(8) u1 (a, b)" gives " u1
    // (a, b)", while "fifo u1 (a, b)" comes back whole.
    if (before < 0 || text.at(before) != u'#') return text;
    const qsizetype close = MatchingParen(text, open);
    return close < 0 ? text : text.mid(close + 1);
}

}  // namespace

void PortMap::Set(const QString& key, const QString& value) {
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        // Overwriting in place keeps the entry's position; the indexes in m_index stay right
        // because entries are never removed or reordered.
        m_entries[static_cast<std::size_t>(*it)].second = value;
        return;
    }
    m_index.insert(key, static_cast<qsizetype>(m_entries.size()));
    m_entries.emplace_back(key, value);
}

std::optional<QString> PortMap::Value(QStringView key) const {
    const auto it = m_index.constFind(key.toString());
    if (it == m_index.cend()) return std::nullopt;
    return m_entries[static_cast<std::size_t>(*it)].second;
}

PortMap InstancePortParser::Parse(const QString& text) {
    PortMap map;
    if (text.isEmpty()) return map;
    const QStringView connections = SkipParameterList(text);
    bool named = false;
    // Every named connection ends with a ")": past the last one no match can end, so none is tried.
    auto it = ConnectionPattern().globalMatch(connections.left(connections.lastIndexOf(u')') + 1));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Set even when the connection yields no entry, as for ".rst()" or ".d({a, b})": one named
        // form is enough to rule out the positional reading.
        named = true;
        // A group that took no part in the match starts at -1, which tells the three forms apart.
        if (m.capturedStart(4) >= 0)
            map.SetWildcard(true);
        else if (m.capturedStart(3) >= 0)
            map.Set(m.captured(3), m.captured(3));
        else if (const auto signal = ExtractSignalName(m.capturedView(2).trimmed()))
            map.Set(m.captured(1), *signal);
    }
    if (named) return map;
    const QStringList positional = ExtractPositionalSignals(connections);
    for (qsizetype i = 0; i < positional.size(); ++i)
        map.Set(QStringLiteral("__pos_") + QString::number(i), positional[i]);
    return map;
}

QStringList InstancePortParser::ExtractPositionalSignals(QStringView text) {
    QStringList out;
    const qsizetype open = text.indexOf(u'(');
    if (open < 0) return out;
    // A list that is never closed gives no signals rather than a guess at where it ends.
    const qsizetype close = MatchingParen(text, open);
    if (close < 0) return out;
    for (const QString& part : SplitByCommaIgnoreBraces(text.mid(open + 1, close - open - 1)))
        if (const auto signal = ExtractSignalName(QStringView(part).trimmed())) out.append(*signal);
    return out;
}

// "a[3:0], {b, c}, d" gives "a[3:0]", " {b, c}" and "d": only the last part is trimmed, so callers
// trim the others.
QStringList InstancePortParser::SplitByCommaIgnoreBraces(QStringView text) {
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u'(': case u'[': case u'{': ++depth; break;
        // One depth serves all three bracket kinds, without checking that they pair up.
        case u')': case u']': case u'}': --depth; break;
        case u',':
            if (depth == 0) {
                parts.append(text.mid(start, i - start).toString());
                start = i + 1;
            }
            break;
        default: break;
        }
    }
    const QStringView rest = text.mid(start).trimmed();
    // A blank last part is dropped, so empty text gives no parts; an empty part between two commas
    // is kept.
    if (!rest.isEmpty()) parts.append(rest.toString());
    return parts;
}

std::optional<QString> InstancePortParser::ExtractSignalName(QStringView text) {
    // The emptiness test must precede front(). The digit test turns away a bare "0", which the
    // pattern would accept as a word, and the brace test turns away a select such as "a[{b}]".
    if (text.isEmpty() || text.contains(u'{') || text.contains(u'}') || text.front().isDigit()) return std::nullopt;
    const QRegularExpressionMatch m = SignalNamePattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}
