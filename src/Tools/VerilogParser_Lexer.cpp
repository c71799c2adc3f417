// The token reader of a Verilog text: comments, attributes and directives skipped, `ifdef evaluated.
#include "Tools/VerilogParserSupport.h"

#include "Hierarchy/HdlTextCleaner.h"

#include <QRegularExpression>

namespace VerilogParserSupport {

// A `$` may open a name, so a system function such as $clog2 is read as one identifier.
bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

qsizetype Lexer::SkipBlanksInLine(qsizetype i) const {
    while (i < m_s.size() && m_s.at(i) != u'\n' && m_s.at(i).isSpace()) ++i;
    return i;
}

QString Lexer::WordAt(qsizetype& i) const {
    const qsizetype start = i;
    while (i < m_s.size() && IsIdentChar(m_s.at(i))) ++i;
    return m_s.mid(start, i - start);
}

// The line feed itself is not passed, so Run meets it as a blank and marks the next token as
// spaced. A line feed right after a backslash does not end the line, which keeps a continued
// `define in one piece.
qsizetype Lexer::LineEnd(qsizetype i) const {
    while (i < m_s.size()) {
        if (m_s.at(i) == u'\n' && (i == 0 || m_s.at(i - 1) != u'\\')) return i;
        ++i;
    }
    return i;
}

// Gives the position to read on from, or -1 when the word is no directive known here; Run then
// takes it for a macro use. Conditionals step m_conds in branches not taken too, or a nested
// `endif would close the wrong `ifdef.
qsizetype Lexer::Directive(qsizetype i) {
    qsizetype j = i + 1;
    const QString word = WordAt(j);
    static const QSet<QString> skipped = {
        QStringLiteral("include"),       QStringLiteral("timescale"),     QStringLiteral("default_nettype"),
        QStringLiteral("resetall"),      QStringLiteral("celldefine"),    QStringLiteral("endcelldefine"),
        QStringLiteral("unconnected_drive"), QStringLiteral("nounconnected_drive"), QStringLiteral("pragma"),
        QStringLiteral("line"),          QStringLiteral("begin_keywords"), QStringLiteral("end_keywords"),
        QStringLiteral("undefineall"),   QStringLiteral("default_decay_time"), QStringLiteral("default_trireg_strength"),
        QStringLiteral("delay_mode_distributed"), QStringLiteral("delay_mode_path"), QStringLiteral("delay_mode_unit"),
        QStringLiteral("delay_mode_zero")};
    if (word == QLatin1String("define") || word == QLatin1String("undef")) {
        qsizetype k = SkipBlanksInLine(j);
        const QString name = WordAt(k);
        const qsizetype end = LineEnd(k);
        // A `define in a branch not taken is passed over to its end but changes nothing.
        if (Active() && !name.isEmpty()) {
            // Both tables drop the name first, because the new text may fit neither:
            // RecordItemMacro returns early for a plain value, and an old entry would then live
            // on.
            m_itemMacros.remove(name);
            m_objectMacros.remove(name);
            if (word == QLatin1String("define")) {
                m_defined.insert(name);
                RecordItemMacro(name, k, end);
                // A parameter list must touch the name. In `define W (8) the character at k is a
                // blank, so W is an object macro with the text (8).
                if (At(k) != u'(') m_objectMacros.insert(name, MacroText(k, end));
            } else {
                m_defined.remove(name);
            }
        }
        return end;
    }
    if (const IfdefEvaluator::Kind kind = IfdefEvaluator::KindOf(word); kind != IfdefEvaluator::Kind::None) {
        if (kind == IfdefEvaluator::Kind::Else || kind == IfdefEvaluator::Kind::Endif) {
            // These two take no name, so reading goes on right after the word and tokens on the
            // same line still count.
            m_conds.Step(kind);
            return j;
        }
        qsizetype k = SkipBlanksInLine(j);
        // WordAt moves k past the name as it reads it, so the k returned below lies after the name
        // and the name never becomes a token.
        m_conds.Step(kind, m_defined.contains(WordAt(k)));
        return k;
    }
    if (skipped.contains(word)) return LineEnd(j);
    return -1;
}

// Continued lines are joined before the comment is cut, so the result is one trimmed line.
QString Lexer::MacroText(qsizetype from, qsizetype end) const {
    QString text = m_s.mid(from, end - from);
    static const RE continued(QStringLiteral("\\\\\r?\n"));
    text.replace(continued, QStringLiteral(" "));
    return HdlReader::BeforeLineComment(text).trimmed().toString();
}

// Keeps just the macros whose text can hold whole list items: it has a declaration keyword, a `=`
// or a comma. `define P input a, input b is kept; `define W 8 is not, and a use of W stays a
// single Ident token.
void Lexer::RecordItemMacro(const QString& name, qsizetype from, qsizetype end) {
    ItemMacro macro;
    if (At(from) == u'(') {
        const qsizetype close = m_s.indexOf(u')', from);
        if (close < 0 || close >= end) return;
        macro.Function = true;
        // A formal's default is dropped: W=8 is stored as W.
        for (const QString& formal : m_s.mid(from + 1, close - from - 1).split(u','))
            macro.Formals << formal.section(u'=', 0, 0).trimmed();
        from = close + 1;
    }
    const QString text = MacroText(from, end);
    static const RE items(QStringLiteral("\\b(?:parameter|localparam|input|output|inout|ref)\\b|[=,]"));
    if (!items.match(text).hasMatch()) return;
    macro.Text = text;
    m_itemMacros.insert(name, macro);
}

// `open` must be the position of the "(", which takes depth to 1; only commas at that depth split.
// (a, {b,c}) gives a and {b,c}, and () gives one empty argument. `close` is set only on success;
// without a closing bracket before n there is no result.
std::optional<QStringList> Lexer::Arguments(qsizetype open, qsizetype n, qsizetype& close) const {
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < n; ++i) {
        const QChar c = m_s.at(i);
        if (c == u'"') {
            // The loop stops on the closing quote, which the outer ++i then passes. A backslash
            // also skips the character after it, so an escaped quote does not end the string.
            for (++i; i < n && m_s.at(i) != u'"'; ++i)
                if (m_s.at(i) == u'\\') ++i;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                args << m_s.mid(start, i - start).trimmed();
                close = i;
                return args;
            }
        } else if (c == u',' && depth == 1) {
            args << m_s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return std::nullopt;
}

// Replaces whole words only: with W given as 8, [W-1:0] W_x becomes [8-1:0] W_x. A name after a
// backtick is a macro use and is copied as it is, and a formal without an argument keeps its name.
QString Lexer::Substituted(const ItemMacro& macro, const QStringList& args) {
    QString out;
    const QString& t = macro.Text;
    for (qsizetype i = 0; i < t.size();) {
        if (!IsIdentStart(t.at(i)) || (i > 0 && (IsIdentChar(t.at(i - 1)) || t.at(i - 1) == u'`'))) {
            out += t.at(i++);
            continue;
        }
        qsizetype j = i;
        while (j < t.size() && IsIdentChar(t.at(j))) ++j;
        const QString word = t.mid(i, j - i);
        const qsizetype k = macro.Formals.indexOf(word);
        out += k >= 0 && k < args.size() ? args[k] : word;
        i = j;
    }
    return out;
}

// True where a new list item or statement may begin: before the first token or after "(", "," or
// ";". Elsewhere, as in [`W-1:0], a use is kept as one token.
bool Lexer::AtItemStart() const {
    if (m_tokens.isEmpty()) return true;
    const Token& t = m_tokens.last();
    if (t.kind != Token::Punct) return false;
    const QChar c = m_s.at(t.pos);
    return c == u'(' || c == u',' || c == u';';
}

// Reads a macro's text as if it stood at the use. On false nothing has been added and `resume`
// still lies after the name, so Run can store the use as an Ident.
bool Lexer::ExpandItemMacro(qsizetype pos, qsizetype end, qsizetype n, bool& space, int depth, qsizetype& resume) {
    if (!Active() || depth >= kMaxMacroDepth || !AtItemStart()) return false;
    const QString name = m_s.mid(pos + 1, end - pos - 1);
    const auto it = m_itemMacros.constFind(name);
    if (it == m_itemMacros.cend() || m_expanding.contains(name)) return false;
    QString text = it->Text;
    resume = end;
    if (it->Function) {
        qsizetype open = end;
        while (open < n && m_s.at(open).isSpace()) ++open;
        qsizetype close = -1;
        const std::optional<QStringList> args = open < n && m_s.at(open) == u'(' ? Arguments(open, n, close)
                                                                                 : std::nullopt;
        if (!args) return false;
        text = Substituted(*it, *args);
        resume = close + 1;
    }
    // Tokens are offsets into m_s, so the text is appended there and read in place. With 100
    // characters before and 7 in the macro, it is read from 101 to 108. The line feed after it
    // stops the word reads in Directive, which run to the end of m_s and not to `stop`.
    const qsizetype start = m_s.size() + 1;
    m_s += u'\n';
    m_s += text;
    const qsizetype stop = m_s.size();
    m_s += u'\n';
    // While its text is read the name is barred, so a macro that names itself does not expand
    // again.
    m_expanding.append(name);
    const qsizetype before = m_tokens.size();
    Run(start, stop, depth + 1);
    m_expanding.removeLast();
    // The first token of the text stands where the use stood and takes over its spacing. When no
    // token came out there is nothing to mark.
    if (m_tokens.size() > before) m_tokens[before].spaceBefore = space;
    space = true;
    return true;
}

// The space flag is cleared even when a branch not taken drops the token.
void Lexer::Add(Token::Kind kind, qsizetype pos, qsizetype end, bool& space) {
    if (Active()) m_tokens.append({int(pos), int(end - pos), kind, space});
    space = false;
}

// n is fixed at the call, since m_s grows while macros are expanded; a loop up to m_s.size() would
// read the appended texts a second time.
void Lexer::Run(qsizetype from, const qsizetype n, int depth) {
    if (depth == 0) m_tokens.reserve(n / 4 + 16);
    bool space = false;
    qsizetype i = from;
    while (i < n) {
        const QChar c = m_s.at(i);
        if (c.isSpace()) {
            space = true;
            ++i;
        } else if (const HdlReader::Opens opens = HdlReader::At(m_s, i); opens == HdlReader::Opens::LineComment) {
            i = std::min(HdlReader::LineCommentEnd(m_s, i), n);
            space = true;
        } else if (opens == HdlReader::Opens::BlockComment) {
            i = HdlReader::BlockCommentEnd(m_s, i, n);
            space = true;
        } else if (const qsizetype attrEnd = c == u'(' ? HdlTextCleaner::AttributeEnd(m_s, i) : -1;
                   attrEnd >= 0 && attrEnd <= n) {
            // An attribute counts as a blank. One that would end past n is not taken, and its "("
            // is read as punctuation.
            i = attrEnd;
            space = true;
        } else if (opens == HdlReader::Opens::String) {
            const qsizetype j = HdlReader::StringEnd(m_s, i, HdlReader::StringEnds::AfterLf, n);
            Add(Token::String, i, j, space);
            i = j;
        } else if (c == u'`') {
            const qsizetype after = Directive(i);
            if (after >= 0) {
                i = after;
                space = true;
            } else {
                qsizetype j = i + 1;
                while (j < n && IsIdentChar(m_s.at(j))) ++j;
                qsizetype resume = j;
                if (!ExpandItemMacro(i, j, n, space, depth, resume)) Add(Token::Ident, i, j, space);
                i = resume;
            }
        } else if (c == u'\\') {
            // An escaped identifier runs to the next blank, whatever it holds: \a+b is one token,
            // backslash included.
            qsizetype j = i + 1;
            while (j < n && !m_s.at(j).isSpace()) ++j;
            Add(Token::Ident, i, j, space);
            i = j;
        } else if (IsIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsIdentChar(m_s.at(j))) ++j;
            Add(Token::Ident, i, j, space);
            i = j;
        } else if (c.isDigit() || (c == u'\'' && IsIdentChar(At(i + 1)))) {
            // Size, base and digits make one token, as in 8'hFF, 4'b1?0 or '0.
            qsizetype j = i + 1;
            while (j < n && (IsIdentChar(m_s.at(j)) || m_s.at(j) == u'\'' || m_s.at(j) == u'.' || m_s.at(j) == u'?'))
                ++j;
            Add(Token::Number, i, j, space);
            i = j;
        } else {
            // Punctuation is stored one character at a time: <= gives two tokens, the second with
            // no space before it.
            Add(Token::Punct, i, i + 1, space);
            ++i;
        }
    }
}

}  // namespace VerilogParserSupport
