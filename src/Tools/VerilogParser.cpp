/*
 * Reads the header of the first module, or of a named interface, from Verilog text and derives
 * parameter tables, port lists and a ready instance from it. Text passes through Expand, which
 * pastes in included files, then Lexer, which resolves conditionals and macros into tokens, then
 * HeaderReader, which fills one Header in its constructor. The public functions turn that Header
 * into tables, with Closure and InDependencyOrder choosing and sorting the parameters. Tokens are
 * offsets into the lexer's own text and mean nothing without it. Functions that need a module or
 * ports throw HdlError when there are none.
 */
#include "Tools/VerilogParser.h"

#include "Hierarchy/HdlTextCleaner.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

using RE = QRegularExpression;

// Only plain decimal bounds match: [7:0] does, [W-1:0] and [8'd7:0] do not. None of the three
// patterns is anchored, so NumericSize and LeftPart are given one bracket group at a time.
const RE kNumericRange(QStringLiteral("\\[(\\d+)\\s*:\\s*(\\d+)\\]"));
const RE kSingleSize(QStringLiteral("\\[(\\d+)\\]"));
// The lazy group stops at the first colon and leaves out the blanks before it, so [W-1 : 0] gives
// W-1.
const RE kRangeLeft(QStringLiteral("\\[(.+?)\\s*:\\s*.+?\\]"));

// ---- tokens ----------------------------------------------------------------------------------

struct Token {
    // Ident also covers escaped names, system names such as $clog2 and macro uses left unexpanded,
    // with their backslash, dollar or backtick kept. A Punct is one character, so :: arrives as
    // two tokens.
    enum Kind : quint8 { Ident, Number, String, Punct };
    // Offset into Lexer::Source(), which grows beyond the input as macro texts are appended; an
    // offset past the input's end belongs to a token that came from a macro.
    int pos;
    int len;
    Kind kind;
    bool spaceBefore;  // blanks or a comment stood before it
};

bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The active tokens of a Verilog text: comments, attributes and compiler directives skipped,
// `ifdef / `ifndef / `elsif / `else / `endif evaluated with the macros the text itself defines.
// A macro of the text that stands for whole items of a list or statements (its text holds a
// declaration word, "=" or ",") is read as its text where an item starts, its arguments put in;
// every other macro use stays one token, as written.
class Lexer {
public:
    // The bound is fixed before lexing starts, because Run appends macro texts to m_s; a limit
    // that followed m_s.size() would make the outer run go on into those texts and read them
    // again.
    explicit Lexer(const QString& text) : m_s(text), m_end(text.size()) { Run(0, m_end, 0); }
    const QList<Token>& Tokens() const { return m_tokens; }
    // The text the tokens point into: the text, then the macro texts read in.
    const QString& Source() const { return m_s; }
    // The text of each macro without arguments that the text defines (and keeps defined).
    const QHash<QString, QString>& ObjectMacros() const { return m_objectMacros; }

private:
    // Bounds chains of different macros; a macro that leads back to itself is already stopped by
    // m_expanding.
    static constexpr int kMaxMacroDepth = 16;
    QString m_s;
    const qsizetype m_end;  // the end of the text itself
    QList<Token> m_tokens;
    // Holds only names defined by the text and its pasted includes, so a macro set on a tool's
    // command line counts as undefined in `ifdef.
    QSet<QString> m_defined;
    struct ItemMacro {
        QString Text;
        bool Function = false;  // takes arguments
        QStringList Formals;
    };
    QHash<QString, ItemMacro> m_itemMacros;  // the macros that stand for items
    QHash<QString, QString> m_objectMacros;
    QStringList m_expanding;
    // One open conditional. With A undefined and B defined, `ifdef A pushes {true, false, false},
    // `elsif B turns active and taken to true, and a following `else finds taken set and stays
    // inactive.
    struct Cond {
        bool parentActive;
        bool active;
        bool taken;
    };
    QList<Cond> m_conds;

    // Looking at the innermost entry is enough, since each branch folds the activity of its
    // surroundings into its own active flag through parentActive.
    bool Active() const { return m_conds.isEmpty() || m_conds.last().active; }
    // Past the end it gives a null character, which lets the lexer look one character ahead
    // without a bounds check.
    QChar At(qsizetype i) const { return i < m_s.size() ? m_s.at(i) : QChar(); }

    qsizetype SkipBlanksInLine(qsizetype i) const {
        while (i < m_s.size() && m_s.at(i) != u'\n' && m_s.at(i).isSpace()) ++i;
        return i;
    }
    // Moves i past the word so that the caller goes on from there; when no identifier character
    // stands at i, the word is empty and i does not move.
    QString WordAt(qsizetype& i) const {
        const qsizetype start = i;
        while (i < m_s.size() && IsIdentChar(m_s.at(i))) ++i;
        return m_s.mid(start, i - start);
    }
    // The end of the line, honouring backslash continuations.
    qsizetype LineEnd(qsizetype i) const {
        // The result is the index of the line break itself, not the one after it, so Run still
        // meets the break as white space.
        while (i < m_s.size()) {
            if (m_s.at(i) == u'\n' && (i == 0 || m_s.at(i - 1) != u'\\')) return i;
            ++i;
        }
        return i;
    }

    // A compiler directive at i (the backtick); returns the position after it, or -1 when the
    // backtick starts a macro use.
    qsizetype Directive(qsizetype i) {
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
            // In an inactive branch the definition changes nothing, yet its whole text is still
            // stepped over by returning end.
            if (Active() && !name.isEmpty()) {
                // Both old entries go first: RecordItemMacro stores nothing for a text that holds
                // no items, so an earlier expansion would otherwise survive a redefinition.
                m_itemMacros.remove(name);
                m_objectMacros.remove(name);
                if (word == QLatin1String("define")) {
                    m_defined.insert(name);
                    RecordItemMacro(name, k, end);
                    // A parenthesis directly after the name makes a macro with arguments. In
                    // `define W (8) the blank makes it part of the text, which is stored as (8); a
                    // bare `define FLAG is stored as an empty text.
                    if (At(k) != u'(') m_objectMacros.insert(name, MacroText(k, end));
                } else {
                    m_defined.remove(name);
                }
            }
            return end;
        }
        if (word == QLatin1String("ifdef") || word == QLatin1String("ifndef") || word == QLatin1String("elsif")) {
            qsizetype k = SkipBlanksInLine(j);
            const QString name = WordAt(k);
            const bool defined = m_defined.contains(name);
            const bool wanted = word == QLatin1String("ifndef") ? !defined : defined;
            if (word == QLatin1String("elsif")) {
                if (!m_conds.isEmpty()) {
                    Cond& c = m_conds.last();
                    c.active = c.parentActive && !c.taken && wanted;
                    c.taken = c.taken || c.active;
                }
            } else {
                // An entry is pushed even inside an inactive region, so that the matching `endif
                // removes this entry and not the one around it.
                const bool parent = Active();
                m_conds.append({parent, parent && wanted, parent && wanted});
            }
            // Only the name is consumed; tokens after it on the same line already belong to the
            // branch.
            return k;
        }
        if (word == QLatin1String("else")) {
            if (!m_conds.isEmpty()) {
                Cond& c = m_conds.last();
                c.active = c.parentActive && !c.taken;
                // Marks the group as finished, so a further `else or `elsif in it cannot become
                // active.
                c.taken = true;
            }
            return j;
        }
        if (word == QLatin1String("endif")) {
            // A stray `endif is ignored, as there is no entry to remove.
            if (!m_conds.isEmpty()) m_conds.removeLast();
            return j;
        }
        // The rest of the line is dropped with the directive, since a word such as the argument of
        // `default_nettype would otherwise enter the tokens as a name.
        if (skipped.contains(word)) return LineEnd(j);
        return -1;
    }

    // The text of [from, end): continued lines joined, a line comment dropped, trimmed.
    QString MacroText(qsizetype from, qsizetype end) const {
        QString text = m_s.mid(from, end - from);
        static const RE continued(QStringLiteral("\\\\\r?\n"));
        text.replace(continued, QStringLiteral(" "));
        if (const qsizetype comment = text.indexOf(QStringLiteral("//")); comment >= 0) text.truncate(comment);
        return text.trimmed();
    }

    // Keeps the macro's text when it stands for whole items.
    void RecordItemMacro(const QString& name, qsizetype from, qsizetype end) {
        ItemMacro macro;
        if (At(from) == u'(') {
            const qsizetype close = m_s.indexOf(u')', from);
            if (close < 0 || close >= end) return;
            macro.Function = true;
            // A formal may carry a default, as in W = 8, and only the part before the equals sign
            // is its name. Formals keep their order, because Substituted pairs them with the
            // arguments by index.
            for (const QString& formal : m_s.mid(from + 1, close - from - 1).split(u','))
                macro.Formals << formal.section(u'=', 0, 0).trimmed();
            from = close + 1;
        }
        const QString text = MacroText(from, end);
        static const RE items(QStringLiteral("\\b(?:parameter|localparam|input|output|inout|ref)\\b|[=,]"));
        // `define W 8 fails this test and its uses stay single tokens; `define P parameter W = 8
        // passes, because ReadParamItems has to see its words to find W.
        if (!items.match(text).hasMatch()) return;
        macro.Text = text;
        m_itemMacros.insert(name, macro);
    }

    // The arguments of a macro use whose "(" is at `open`, split at the commas outside brackets;
    // `close` is set to the ")" that ends them. None when the text ends first.
    std::optional<QStringList> Arguments(qsizetype open, qsizetype n, qsizetype& close) const {
        QStringList args;
        int depth = 0;
        qsizetype start = open + 1;
        // Starting on the opening parenthesis brings depth to 1, so the commas that separate
        // arguments are those at depth 1: (a, {b, c}) gives a and {b, c}. An empty pair of
        // parentheses gives one empty argument.
        for (qsizetype i = open; i < n; ++i) {
            const QChar c = m_s.at(i);
            if (c == u'"') {
                // A quoted text is stepped over whole, escaped characters included, so commas and
                // brackets in it neither split nor close anything.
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

    // The macro's text with each formal argument, as a whole word, replaced by its argument.
    static QString Substituted(const ItemMacro& macro, const QStringList& args) {
        QString out;
        const QString& t = macro.Text;
        for (qsizetype i = 0; i < t.size();) {
            // Characters that cannot begin a word are copied singly, and so are those of a word
            // behind a backtick; a nested use `W is thus not mistaken for a formal named W.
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

    // Whether the next token starts an item: the first one, or one after "(", "," or ";".
    bool AtItemStart() const {
        if (m_tokens.isEmpty()) return true;
        // Anywhere else, for example after an equals sign, the use stays a token, so a parameter's
        // value keeps the macro's name instead of its text.
        const Token& t = m_tokens.last();
        if (t.kind != Token::Punct) return false;
        const QChar c = m_s.at(t.pos);
        return c == u'(' || c == u',' || c == u';';
    }

    // Reads the macro's text in place of its use at [pos, end), and its arguments up to `n`, when
    // it stands for items there; `resume` is set past the use.
    bool ExpandItemMacro(qsizetype pos, qsizetype end, qsizetype n, bool& space, int depth, qsizetype& resume) {
        if (!Active() || depth >= kMaxMacroDepth || !AtItemStart()) return false;
        const QString name = m_s.mid(pos + 1, end - pos - 1);
        const auto it = m_itemMacros.constFind(name);
        // A macro met while its own text is being read is left as a token, which ends the
        // recursion.
        if (it == m_itemMacros.cend() || m_expanding.contains(name)) return false;
        QString text = it->Text;
        resume = end;
        if (it->Function) {
            qsizetype open = end;
            while (open < n && m_s.at(open).isSpace()) ++open;
            qsizetype close = -1;
            const std::optional<QStringList> args = open < n && m_s.at(open) == u'(' ? Arguments(open, n, close)
                                                                                     : std::nullopt;
            // A macro with arguments that is used without a complete argument list is not
            // expanded. resume already stands at the end of the name, so the caller continues
            // there.
            if (!args) return false;
            text = Substituted(*it, *args);
            resume = close + 1;
        }
        // The text is appended behind everything held so far, set off by line breaks so that no
        // word or line comment runs into its neighbour. Its tokens then hold offsets into m_s like
        // the others, and Text and Join need no special case.
        const qsizetype start = m_s.size() + 1;
        m_s += u'\n';
        m_s += text;
        const qsizetype stop = m_s.size();
        m_s += u'\n';
        m_expanding.append(name);
        const qsizetype before = m_tokens.size();
        Run(start, stop, depth + 1);
        m_expanding.removeLast();
        // The first token from the macro takes over the gap that stood before the use. The flag is
        // raised afterwards so that Join keeps the token behind the use apart as well.
        if (m_tokens.size() > before) m_tokens[before].spaceBefore = space;
        space = true;
        return true;
    }

    // The flag is cleared even when the token is dropped in an inactive branch; the directive that
    // ends the branch raises it again, so the next kept token is still marked as separate.
    void Add(Token::Kind kind, qsizetype pos, qsizetype end, bool& space) {
        if (Active()) m_tokens.append({int(pos), int(end - pos), kind, space});
        space = false;
    }

    // Lexes [from, n): the text itself, or a macro text read in at `depth`.
    void Run(qsizetype from, const qsizetype n, int depth) {
        // One token per four characters is a rough estimate that saves regrowth; macro runs add to
        // the same list and reserve nothing.
        if (depth == 0) m_tokens.reserve(n / 4 + 16);
        bool space = false;
        qsizetype i = from;
        while (i < n) {
            const QChar c = m_s.at(i);
            if (c.isSpace()) {
                space = true;
                ++i;
            } else if (c == u'/' && At(i + 1) == u'/') {
                while (i < n && m_s.at(i) != u'\n') ++i;
                space = true;
            } else if (c == u'/' && At(i + 1) == u'*') {
                const qsizetype end = m_s.indexOf(QStringLiteral("*/"), i + 2);
                i = end < 0 || end + 2 > n ? n : end + 2;
                space = true;
            } else if (const qsizetype attrEnd = c == u'(' ? HdlTextCleaner::AttributeEnd(m_s, i) : -1;
                       attrEnd >= 0 && attrEnd <= n) {
                // The attribute vanishes like a comment; otherwise its words would be read as part
                // of the port or parameter it stands before.
                i = attrEnd;
                space = true;
            } else if (c == u'"') {
                qsizetype j = i + 1;
                while (j < n && m_s.at(j) != u'"' && m_s.at(j) != u'\n') j += m_s.at(j) == u'\\' ? 2 : 1;
                // An escape steps two characters and can pass n, hence the clamp. A string left
                // open ends with its line, so one missing quote does not swallow the rest of the
                // text.
                j = std::min(j + 1, n);
                Add(Token::String, i, j, space);
                i = j;
            } else if (c == u'`') {
                // Directives are handled even where Active() is false, or the `endif that closes
                // an inactive branch would be missed.
                const qsizetype after = Directive(i);
                if (after >= 0) {
                    i = after;
                    space = true;
                } else {
                    qsizetype j = i + 1;
                    while (j < n && IsIdentChar(m_s.at(j))) ++j;
                    qsizetype resume = j;
                    // When expansion is refused, the use becomes one Ident with its backtick and
                    // resume still equals j.
                    if (!ExpandItemMacro(i, j, n, space, depth, resume)) Add(Token::Ident, i, j, space);
                    i = resume;
                }
            } else if (c == u'\\') {
                // An escaped name runs to the next white space and may hold punctuation. The
                // backslash stays in the token, so \a and a compare as different names.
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
                qsizetype j = i + 1;
                // A based literal such as 8'hFF or 4'b1?0 stays one token, which keeps hFF from
                // being reported as a name by IdentifiersOf. An assignment pattern '{ does not
                // come here, since a brace is no identifier character.
                while (j < n && (IsIdentChar(m_s.at(j)) || m_s.at(j) == u'\'' || m_s.at(j) == u'.' || m_s.at(j) == u'?'))
                    ++j;
                Add(Token::Number, i, j, space);
                i = j;
            } else {
                Add(Token::Punct, i, i + 1, space);
                ++i;
            }
        }
    }
};

// ---- included files ----------------------------------------------------------------------------

constexpr int kMaxIncludeDepth = 16;

// The end of the comment that starts at i (a line comment ends before its line end), or -1 when
// none starts there.
qsizetype CommentEnd(const QString& text, qsizetype i) {
    // A block comment that is not closed reaches to the end of the text. i must be a valid index;
    // a slash as the last character starts no comment.
    const qsizetype n = text.size();
    if (text.at(i) != u'/' || i + 1 >= n) return -1;
    if (text.at(i + 1) == u'/') {
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? n : end;
    }
    if (text.at(i + 1) != u'*') return -1;
    const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
    return end < 0 ? n : end + 2;
}

// Past the string literal that opens at i: its closing quote, or the end of its line.
qsizetype StringEnd(const QString& text, qsizetype i) {
    // Follows the same rule as the lexer's string branch, so both agree on where a string ends and
    // an `include inside one is passed over.
    const qsizetype n = text.size();
    qsizetype j = i + 1;
    while (j < n && text.at(j) != u'"' && text.at(j) != u'\n') j += text.at(j) == u'\\' ? 2 : 1;
    return std::min(j + 1, n);
}

// A text with the files its `include directives name read in, and the spans they fill.
struct Expanded {
    QString text;
    // Offsets into text, which HeaderReader uses to pass over modules that belong to an included
    // file. Nested includes lie inside the span of the outer one and get none of their own.
    QList<std::pair<qsizetype, qsizetype>> included;  // [start, end) of each top-level include
    QSet<QString> read{};                             // each file is read in once, as if guarded
};

// Copies `text` into out, each `include "name" (or <name>) outside comments, strings and macro
// texts that the reader finds replaced by that file's text, read alike; a file already read in is
// left out.
void ExpandInto(const QString& text, const QString& from, const VerilogParser::IncludeSource& includes,
                QStringList& chain, Expanded& out) {
    const qsizetype n = text.size();
    // Everything before copied has been written to out or replaced; the stretch from copied to i
    // waits until an include is replaced or the text ends.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (const qsizetype end = CommentEnd(text, i); end >= 0) {
            i = end;
        } else if (c == u'"') {
            i = StringEnd(text, i);
        } else if (c == u'`' && QStringView(text).mid(i + 1, 6) == QLatin1StringView("define")) {
            // a macro's text is read where the macro is used, not here
            const auto continued = [&](qsizetype k) {
                // Steps over the carriage return of a CRLF line end to find a continuing backslash
                // before it.
                if (k > 0 && text.at(k - 1) == u'\r') --k;
                return k > 0 && text.at(k - 1) == u'\\';
            };
            while (i < n && !(text.at(i) == u'\n' && !continued(i))) ++i;
        } else if (c == u'`' && QStringView(text).mid(i + 1, 7) == QLatin1StringView("include") &&
                   !(i + 8 < n && IsIdentChar(text.at(i + 8)))) {
            // The test above refused a longer word, so `include_dir is a macro use and does not
            // get here.
            qsizetype j = i + 8;
            while (j < n && (text.at(j) == u' ' || text.at(j) == u'\t')) ++j;
            const QChar open = j < n ? text.at(j) : QChar();
            const qsizetype close = open == u'"' || open == u'<'
                                        ? text.indexOf(open == u'"' ? u'"' : u'>', j + 1)
                                        : -1;
            const QString name = close > j ? text.mid(j + 1, close - j - 1).trimmed() : QString();
            std::optional<CondCompInclude> file;
            if (!name.isEmpty() && !name.contains(u'\n') && chain.size() < kMaxIncludeDepth)
                file = includes.Read(name, from);
            // The chain holds the starting file too, which read does not, so a file that includes
            // itself is refused. read leaves out the second copy of a file reached by two paths.
            if (file && !chain.contains(file->Path) && !out.read.contains(file->Path)) {
                out.read.insert(file->Path);
                out.text += QStringView(text).mid(copied, i - copied);
                const qsizetype start = out.text.size();
                chain.append(file->Path);
                ExpandInto(file->Text, file->Path, includes, chain, out);
                chain.removeLast();
                // Closes a last line that has no break of its own, so that a // comment there
                // cannot swallow the including text that follows.
                out.text += u'\n';
                if (chain.size() == 1) out.included.append({start, out.text.size()});
                copied = i = close + 1;
            } else {
                // The directive stays in the text, and the lexer later skips its line. Without a
                // closing mark close is -1, so max gives i + 1 and the scan still moves on.
                i = std::max(i + 1, close + 1);
            }
        } else {
            ++i;
        }
    }
    out.text += QStringView(text).mid(copied);
}

Expanded Expand(const QString& text, const VerilogParser::IncludeSource& includes) {
    // With nothing to read in, the text is returned as it is; without spans, each module in it
    // counts as the text's own.
    if (!includes.Read || !text.contains(QLatin1StringView("`include"))) return {text, {}};
    Expanded out;
    QStringList chain{includes.File};
    ExpandInto(text, includes.File, includes, chain, out);
    return out;
}

// ---- the header -------------------------------------------------------------------------------

// The words of the built-in net and data types, in any letter case.
bool IsBuiltInTypeWord(const QString& word) {
    // Lower-casing the word makes WIRE match too; IdentifiersOf adds its own lower-case test where
    // such a spelling has to remain a name.
    static const QSet<QString> builtIn = {
        QStringLiteral("wire"),     QStringLiteral("wand"),      QStringLiteral("wor"),     QStringLiteral("tri"),
        QStringLiteral("tri0"),     QStringLiteral("tri1"),      QStringLiteral("triand"),  QStringLiteral("trior"),
        QStringLiteral("trireg"),   QStringLiteral("uwire"),     QStringLiteral("supply0"), QStringLiteral("supply1"),
        QStringLiteral("var"),      QStringLiteral("reg"),       QStringLiteral("logic"),   QStringLiteral("bit"),
        QStringLiteral("byte"),     QStringLiteral("shortint"),  QStringLiteral("int"),     QStringLiteral("longint"),
        QStringLiteral("integer"),  QStringLiteral("time"),      QStringLiteral("real"),    QStringLiteral("shortreal"),
        QStringLiteral("realtime"), QStringLiteral("string"),    QStringLiteral("interconnect"), QStringLiteral("const")};
    return builtIn.contains(word.toLower());
}

using Toks = QList<Token>;

struct Param {
    QString name;
    // The text after the equals sign as Join rebuilds it; it is not evaluated.
    QString value;
    bool local = false;
    bool type = false;  // a type parameter: the value is a type
    QString dataType;   // a value parameter's declared data type, or empty
};

struct Header {
    bool hasModule = false;
    QString module;
    QList<Param> params;
    QList<Param> bodyLocals;  // module-level localparams, and the body parameters of a module with a #( ) list
    QList<Param> unitParams;  // the parameters of the file and its includes ahead of the module, outside any unit
    QStringList imports;      // the import statements that apply to the module
    QList<VerilogParser::PortInfo> ports;
    bool listClosed = false;  // the port list (when there is one) ends with its ")"
    // Set by the word logic anywhere among the tokens, those of included files too, not only in
    // the ports.
    bool usesLogic = false;
    QSet<QString> interfaces;  // the interfaces the text defines ahead of the module
};

class HeaderReader {
public:
    // The first module's header, or with `interfaceName` that interface's.
    explicit HeaderReader(const QString& text, const VerilogParser::IncludeSource& includes = {},
                          const QString& interfaceName = {})
        : m_source(Expand(text, includes)), m_lexer(m_source.text), m_s(m_lexer.Source()), m_t(m_lexer.Tokens()),
          m_interface(interfaceName) {
        Read();
    }
    const Header& Result() const { return m_h; }
    const QHash<QString, QString>& Macros() const { return m_lexer.ObjectMacros(); }

private:
    // Declaration order matters here: the lexer is built from m_source, and m_s and m_t refer into
    // the lexer. A copied reader would still refer to the lexer of the original, so a reader is to
    // be used where it was made.
    const Expanded m_source;
    Lexer m_lexer;
    const QString& m_s;
    const Toks& m_t;
    const QString m_interface;
    Header m_h;

    QStringView Text(const Token& t) const { return QStringView(m_s).mid(t.pos, t.len); }
    // An index past the end is simply no match, which lets Read look ahead freely; PunctAt has no
    // such check and needs a valid index.
    bool Is(qsizetype i, QLatin1StringView word) const { return i < m_t.size() && Text(m_t[i]) == word; }
    bool IsPunct(qsizetype i, char c) const {
        return i < m_t.size() && m_t[i].kind == Token::Punct && m_s.at(m_t[i].pos) == QLatin1Char(c);
    }
    static bool Opens(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
    static bool Closes(QChar c) { return c == u')' || c == u']' || c == u'}'; }
    QChar PunctAt(qsizetype i) const { return m_t[i].kind == Token::Punct ? m_s.at(m_t[i].pos) : QChar(); }
    bool Included(qsizetype pos) const {
        return std::any_of(m_source.included.cbegin(), m_source.included.cend(),
                           [pos](const auto& span) { return pos >= span.first && pos < span.second; });
    }

    // Tokens [from, to) joined, a blank where the source had blanks or a comment.
    QString Join(qsizetype from, qsizetype to) const {
        QString out;
        for (qsizetype i = from; i < to; ++i) {
            // Each gap shrinks to one blank, and the first token gets none in front, so "[W-1
            // :0]" becomes "[W-1 :0]".
            if (i > from && m_t[i].spaceBefore) out += QLatin1Char(' ');
            out += Text(m_t[i]);
        }
        return out;
    }

    // The index of the token that closes the group opened at i, or the end.
    qsizetype GroupEnd(qsizetype i) const {
        // i has to stand on an opening bracket, and the three kinds of bracket share one counter.
        // For a group left open the result is the token count, from which Read sees that the port
        // list is not closed.
        int depth = 0;
        for (; i < m_t.size(); ++i) {
            const QChar c = PunctAt(i);
            if (Opens(c)) ++depth;
            if (Closes(c) && --depth == 0) return i;
        }
        return m_t.size();
    }

    // Splits [from, to) at the commas outside any brackets.
    QList<std::pair<qsizetype, qsizetype>> Items(qsizetype from, qsizetype to) const {
        // An empty range still gives one empty item, so callers have to expect items without
        // tokens.
        QList<std::pair<qsizetype, qsizetype>> items;
        int depth = 0;
        qsizetype start = from;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = PunctAt(i);
            if (Opens(c)) ++depth;
            // An unmatched closing bracket is ignored, so depth cannot go below zero and hide the
            // commas that follow.
            if (Closes(c) && depth > 0) --depth;
            if (c == u',' && depth == 0) {
                items.append({start, i});
                start = i + 1;
            }
        }
        items.append({start, to});
        return items;
    }

    // The first "=" of [from, to) outside brackets, or to.
    qsizetype AssignIn(qsizetype from, qsizetype to) const {
        int depth = 0;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = PunctAt(i);
            if (Opens(c)) ++depth;
            if (Closes(c) && depth > 0) --depth;
            if (c == u'=' && depth == 0) return i;
        }
        return to;
    }

    // Parameter items; kind (local or not, type or value) carries from one item to the next.
    void ReadParamItems(qsizetype from, qsizetype to, bool local, QList<Param>& into) {
        // For "parameter int A = 1, B = 2, localparam C = 3" the results are A as int, B as int
        // too, carried over because only the name stands before the equals sign, and C as local
        // with the data type reset to empty.
        bool type = false;
        QString dataType;
        for (const auto& [a, b] : Items(from, to)) {
            // Runs before the test for a value, so a kind word takes effect for later items even
            // when its own item is dropped for having no equals sign.
            for (qsizetype i = a; i < b; ++i) {
                if (Is(i, QLatin1StringView("localparam"))) local = true;
                if (Is(i, QLatin1StringView("parameter"))) local = false;
            }
            const qsizetype eq = AssignIn(a, b);
            if (eq >= b) continue;
            qsizetype n = eq - 1;
            // Walks back from a closing bracket to its partner and repeats, so for P [0:1][0:3] =
            // ... n ends on P.
            while (n >= a && PunctAt(n) == u']') {  // unpacked dimensions after the name
                int depth = 0;
                for (; n >= a; --n) {
                    if (Closes(PunctAt(n))) ++depth;
                    if (Opens(PunctAt(n)) && --depth == 0) break;
                }
                --n;
            }
            if (n < a || m_t[n].kind != Token::Ident) continue;
            // "type" before the name makes a type parameter, a data type a value one; a bare name keeps the kind
            qsizetype k = a;
            while (k < n && (Is(k, QLatin1StringView("parameter")) || Is(k, QLatin1StringView("localparam")))) ++k;
            // With only the name before the equals sign n equals a, and both type and dataType
            // keep what the previous item set.
            if (n > a) type = k < n && Is(k, QLatin1StringView("type"));
            if (n > a) dataType = type ? QString() : Join(k, n);
            into.append({Text(m_t[n]).toString(), Join(eq + 1, b), local, type, dataType});
        }
    }

    static bool IsDirection(QStringView w) {
        return w == QLatin1StringView("input") || w == QLatin1StringView("output") ||
               w == QLatin1StringView("inout") || w == QLatin1StringView("ref");
    }
    bool IsDirectionAt(qsizetype i) const {
        // INPUT matches too, but Direction keeps the spelling of the source, so later comparisons
        // have to fold the case themselves, as FindPortsDetailedInternal does.
        return i < m_t.size() && m_t[i].kind == Token::Ident && IsDirection(Text(m_t[i]).toString().toLower());
    }

    // One port item [a, b): [direction] [type words, signed, packed ranges] name [unpacked] [= value].
    // Without its own direction it carries the previous port's; without its own type and range also
    // its type, signedness and range. False when the item names no port.
    bool ReadPortItem(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried) {
        // The interface forms are tried first, because after another port "my_if.mp bus" would
        // otherwise be taken for a port of a named type with a carried direction.
        if (!IsDirectionAt(a) && ReadInterfacePort(a, b, carried, haveCarried)) return true;
        VerilogParser::PortInfo p;
        qsizetype i = a;
        const bool ownDirection = IsDirectionAt(i);
        if (ownDirection) {
            p.Direction = Text(m_t[i]).toString();
            ++i;
        } else if (!haveCarried) {
            // Without a direction of its own or one to inherit, the item is no ANSI port; Read
            // then takes it as an entry of a non-ANSI list.
            return false;
        }
        // A default value is cut off before the name is sought from the right, so names and
        // brackets in the value are not mistaken for those of the port.
        b = AssignIn(i, b);
        qsizetype n = b - 1;
        qsizetype unpackedStart = b;
        while (n >= i && PunctAt(n) == u']') {
            int depth = 0;
            for (; n >= i; --n) {
                if (Closes(PunctAt(n))) ++depth;
                if (Opens(PunctAt(n)) && --depth == 0) break;
            }
            unpackedStart = n;
            --n;
        }
        if (n < i || m_t[n].kind != Token::Ident) return false;
        p.Name = Text(m_t[n]).toString();
        if (unpackedStart < b) p.Unpacked = Join(unpackedStart, b);
        QStringList type;
        QString packed;
        for (qsizetype k = i; k < n; ++k) {
            if (PunctAt(k) == u'[') {
                // The bound keeps a bracket without a partner from taking in the port's name at n.
                const qsizetype e = std::min(GroupEnd(k), n - 1);
                if (!packed.isEmpty() && m_t[k].spaceBefore) packed += QLatin1Char(' ');
                packed += Join(k, e + 1);
                k = e;
            } else if (Text(m_t[k]) == QLatin1StringView("signed")) {
                p.Signed = true;
            } else if (Text(m_t[k]) != QLatin1StringView("unsigned")) {
                // Tokens that touch form one type word, so pkg::state_t, which the lexer gives as
                // four tokens, is stored whole, while "wire logic" stays two words.
                const qsizetype start = k;
                while (k + 1 < n && PunctAt(k + 1) != u'[' && Text(m_t[k + 1]) != QLatin1StringView("signed") &&
                       Text(m_t[k + 1]) != QLatin1StringView("unsigned") && !m_t[k + 1].spaceBefore)
                    ++k;
                type << Join(start, k + 1);
            }
        }
        p.Type = type.join(QLatin1Char(' '));
        p.Width = packed;
        if (!ownDirection) {
            p.Direction = carried.Direction;
            // In "input [7:0] a, b" the port b takes both the direction and [7:0]. In "input [7:0]
            // a, signed b" it takes the direction only, since it states something of its own.
            if (p.Type.isEmpty() && p.Width.isEmpty() && !p.Signed) {
                p.Type = carried.Type;
                p.Width = carried.Width;
                p.Signed = carried.Signed;
            }
        }
        // p has no interface set, so after an ordinary port a bare name is no longer read as one
        // more port of an earlier interface.
        carried = p;
        haveCarried = true;
        m_h.ports.append(p);
        return true;
    }

    // An interface port [a, b): «I.mp name», «interface[.mp] name», or «I name» where I is an
    // interface of the text or no direction is carried (a type name with none is an interface's);
    // a bare name after an interface port is one of the same interface. Unpacked dimensions may follow.
    bool ReadInterfacePort(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried) {
        // end marks where the name stops and the unpacked dimensions begin; the number of tokens
        // before it then selects the form.
        qsizetype end = b;
        while (end > a && PunctAt(end - 1) == u']') {
            int depth = 0;
            qsizetype k = end - 1;
            for (; k >= a; --k) {
                if (Closes(PunctAt(k))) ++depth;
                if (Opens(PunctAt(k)) && --depth == 0) break;
            }
            if (k < a) return false;
            end = k;
        }
        const auto ident = [&](qsizetype k) { return k < end && m_t[k].kind == Token::Ident; };
        VerilogParser::PortInfo p;
        if (end == a + 1 && ident(a)) {
            // For "my_if.mp a, b" the port b copies the interface and modport of a; its own name
            // and dimensions are filled in below.
            if (!haveCarried || carried.Interface.isEmpty()) return false;
            p = carried;
        } else if (end == a + 4 && ident(a) && IsPunct(a + 1, '.') && ident(a + 2) && ident(a + 3)) {
            p.Interface = Text(m_t[a]).toString();
            p.Modport = Text(m_t[a + 2]).toString();
        } else if (end == a + 2 && ident(a) && ident(a + 1)) {
            const QString type = Text(m_t[a]).toString();
            // An item such as "logic x" or "`T x" has the shape of an interface port but is none,
            // so it is left to ReadPortItem.
            if (IsBuiltInTypeWord(type) || type == QLatin1StringView("signed") ||
                type == QLatin1StringView("unsigned") || type == QLatin1StringView("event") || type.startsWith(u'`'))
                return false;
            const bool known = type == QLatin1StringView("interface") || m_h.interfaces.contains(type);
            // After "input clk", the item "state_t s" is a port of a named type with the carried
            // direction, unless state_t is an interface seen earlier in the text.
            if (!known && haveCarried && carried.Interface.isEmpty()) return false;
            p.Interface = type;
        } else {
            return false;
        }
        p.Name = Text(m_t[end - 1]).toString();
        p.Unpacked = end < b ? Join(end, b) : QString();
        carried = p;
        haveCarried = true;
        m_h.ports.append(p);
        return true;
    }

    // Block keywords that open and close a nesting level in a module body.
    static int Nesting(QStringView w) {
        static const QHash<QString, int> words = {
            {QStringLiteral("begin"), 1},        {QStringLiteral("end"), -1},
            {QStringLiteral("fork"), 1},         {QStringLiteral("join"), -1},
            {QStringLiteral("join_any"), -1},    {QStringLiteral("join_none"), -1},
            {QStringLiteral("function"), 1},     {QStringLiteral("endfunction"), -1},
            {QStringLiteral("task"), 1},         {QStringLiteral("endtask"), -1},
            {QStringLiteral("generate"), 1},     {QStringLiteral("endgenerate"), -1},
            {QStringLiteral("specify"), 1},      {QStringLiteral("endspecify"), -1},
            {QStringLiteral("class"), 1},        {QStringLiteral("endclass"), -1},
            {QStringLiteral("covergroup"), 1},   {QStringLiteral("endgroup"), -1},
            {QStringLiteral("property"), 1},     {QStringLiteral("endproperty"), -1},
            {QStringLiteral("sequence"), 1},     {QStringLiteral("endsequence"), -1},
            {QStringLiteral("clocking"), 1},     {QStringLiteral("endclocking"), -1},
        };
        return words.value(w.toString(), 0);
    }

    // Design units and subroutines that a file may hold ahead of its module.
    static int UnitNesting(QStringView w) {
        static const QHash<QString, int> words = {
            {QStringLiteral("package"), 1},   {QStringLiteral("endpackage"), -1},
            {QStringLiteral("interface"), 1}, {QStringLiteral("endinterface"), -1},
            {QStringLiteral("class"), 1},     {QStringLiteral("endclass"), -1},
            {QStringLiteral("program"), 1},   {QStringLiteral("endprogram"), -1},
            {QStringLiteral("function"), 1},  {QStringLiteral("endfunction"), -1},
            {QStringLiteral("task"), 1},      {QStringLiteral("endtask"), -1},
        };
        return words.value(w.toString(), 0);
    }

    // The index of the ";" ending the statement that starts at i, or the end.
    qsizetype StatementEnd(qsizetype i, qsizetype end) const {
        // Semicolons inside brackets do not count. A loop that sets its index to the result steps
        // past the semicolon with its own increment.
        int depth = 0;
        for (; i < end; ++i) {
            const QChar c = PunctAt(i);
            if (Opens(c)) ++depth;
            if (Closes(c) && depth > 0) --depth;
            if (c == u';' && depth == 0) return i;
        }
        return end;
    }

    // Module-level declarations of the body [from, to): parameters (those of a module without a
    // #( ) list; with one they are local), localparams, and port directions (only wanted for a
    // non-ANSI list).
    void ReadBody(qsizetype from, qsizetype to, bool wantParams, const QStringList& portNames) {
        // Collects the port declarations of the body by name, until the order of the port list can
        // be applied at the end.
        QHash<QString, VerilogParser::PortInfo> declared;
        int depth = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (m_t[i].kind != Token::Ident) continue;
            const QStringView w = Text(m_t[i]);
            if (const int d = Nesting(w)) {
                // "wait fork", "disable fork" and "extern function" open nothing
                if (w == QLatin1StringView("fork") && i > 0 &&
                    (Is(i - 1, QLatin1StringView("wait")) || Is(i - 1, QLatin1StringView("disable"))))
                    continue;
                // Clamping at zero keeps a closing word without an opener from hiding the
                // module-level declarations after it, since a depth of -1 would fail the test
                // below.
                depth = std::max(0, depth + d);
                continue;
            }
            if (depth != 0) continue;
            if (wantParams && w == QLatin1StringView("parameter")) {
                const qsizetype e = StatementEnd(i, to);
                ReadParamItems(i, e, false, m_h.params);
                i = e;
            } else if (w == QLatin1StringView("localparam") || w == QLatin1StringView("parameter")) {
                // the parameters and ports may name it
                const qsizetype e = StatementEnd(i, to);
                const qsizetype before = m_h.bodyLocals.size();
                ReadParamItems(i, e, true, m_h.bodyLocals);
                // ReadParamItems turns the flag off when it meets the word parameter, so a body
                // parameter of a module with a #( ) list needs it set again here.
                for (qsizetype k = before; k < m_h.bodyLocals.size(); ++k) m_h.bodyLocals[k].local = true;
                i = e;
            } else if (!portNames.isEmpty() && IsDirection(w.toString().toLower())) {
                const qsizetype e = StatementEnd(i, to);
                // ReadPortItem appends to m_h.ports, so the new entries are moved into declared
                // and the list is cut back. The first declaration of a name wins, and have starts
                // false for each statement, so no direction carries over from the one before.
                const qsizetype before = m_h.ports.size();
                VerilogParser::PortInfo carried;
                bool have = false;
                for (const auto& [a, b] : Items(i, e)) ReadPortItem(a, b, carried, have);
                for (qsizetype k = before; k < m_h.ports.size(); ++k)
                    if (!declared.contains(m_h.ports[k].Name)) declared.insert(m_h.ports[k].Name, m_h.ports[k]);
                m_h.ports.resize(before);
                i = e;
            }
        }
        // The result follows the order of the port list, not that of the declarations; a listed
        // name without a declaration gives no port.
        for (const QString& n : portNames)
            if (const auto it = declared.constFind(n); it != declared.constEnd()) m_h.ports.append(*it);
    }

    void Read() {
        const qsizetype n = m_t.size();
        for (const Token& t : m_t)
            if (t.len == 5 && t.kind == Token::Ident && Text(t) == QLatin1StringView("logic")) {
                m_h.usesLogic = true;
                break;
            }
        qsizetype i = 0;
        int unitDepth = 0;  // inside a package, interface, class or subroutine of the file
        const auto moduleWord = [&](qsizetype k) {
            return m_t[k].kind == Token::Ident &&
                   (Text(m_t[k]).compare(QLatin1StringView("module"), Qt::CaseInsensitive) == 0 ||
                    Text(m_t[k]) == QLatin1StringView("macromodule"));
        };
        const auto interfaceAt = [&](qsizetype k) {
            // "interface class" opens a class, so the word after interface is checked as well.
            return Is(k, QLatin1StringView("interface")) && k + 1 < n && m_t[k + 1].kind == Token::Ident &&
                   !Is(k + 1, QLatin1StringView("class"));
        };
        const auto wanted = [&](qsizetype k) {
            if (m_interface.isEmpty()) return moduleWord(k);
            if (!interfaceAt(k)) return false;
            const qsizetype name = Is(k + 1, QLatin1StringView("static")) || Is(k + 1, QLatin1StringView("automatic")) ? k + 2 : k + 1;
            return name < n && Text(m_t[name]) == m_interface;
        };
        while (i < n) {
            // Gathered on the way to the module, so that ReadInterfacePort can tell an interface's
            // name from that of a data type.
            if (m_interface.isEmpty() && unitDepth == 0 && interfaceAt(i)) m_h.interfaces.insert(Text(m_t[i + 1]).toString());
            if (wanted(i)) {
                // A named interface ends the search wherever it stands; the test for included text
                // applies to modules alone.
                if (!m_interface.isEmpty() || !Included(m_t[i].pos)) break;
                // a module that an included file holds is not this file's
                while (i < n && !Is(i, QLatin1StringView("endmodule"))) ++i;
            } else if (m_t[i].kind == Token::Ident) {
                const int d = UnitNesting(Text(m_t[i]));
                if (d != 0) {
                    // Parameters and imports inside a package, class or subroutine belong to that
                    // unit, so the branches below ask for depth 0.
                    unitDepth = std::max(0, unitDepth + d);
                } else if (unitDepth == 0 &&
                           (Is(i, QLatin1StringView("localparam")) || Is(i, QLatin1StringView("parameter")))) {
                    const qsizetype e = StatementEnd(i, n);
                    ReadParamItems(i, e, true, m_h.unitParams);
                    // An instance cannot override a parameter that stands outside the module, so
                    // these count as local even when written with the word parameter.
                    for (Param& p : m_h.unitParams) p.local = true;
                    i = e;
                } else if (unitDepth == 0 && Is(i, QLatin1StringView("import"))) {
                    // a package import; a DPI import ("import \"DPI-C\" ...") is none
                    const qsizetype e = StatementEnd(i, n);
                    // Join goes one token past e to keep the semicolon, because GenHdlInst writes
                    // the statement out as it stands.
                    if (i + 1 < n && m_t[i + 1].kind == Token::Ident) m_h.imports << Join(i, std::min(e + 1, n));
                    i = e;
                }
            }
            ++i;
        }
        if (i + 1 >= n) {
            // Without a module the imports have nothing to apply to. hasModule stays false, which
            // ModuleOf reports as an error.
            m_h.imports.clear();
            return;
        }
        ++i;
        if (Is(i, QLatin1StringView("static")) || Is(i, QLatin1StringView("automatic"))) ++i;
        if (i >= n || m_t[i].kind != Token::Ident) return;
        m_h.hasModule = true;
        m_h.module = Text(m_t[i]).toString();
        ++i;
        while (Is(i, QLatin1StringView("import"))) {
            const qsizetype e = StatementEnd(i, n);
            m_h.imports << Join(i, std::min(e + 1, n));
            i = e + 1;
        }
        bool hasParamList = false;
        // The list starts two tokens on, behind # and the parenthesis. If it is not closed, i ends
        // up past the tokens, and the bounds checks in Is and IsPunct make the later steps find
        // nothing.
        if (IsPunct(i, '#') && IsPunct(i + 1, '(')) {
            hasParamList = true;
            const qsizetype e = GroupEnd(i + 1);
            ReadParamItems(i + 2, e, false, m_h.params);
            i = e + 1;
        }
        QStringList listNames;  // the names of a non-ANSI list
        // Starts true so that a module without a port list counts as complete.
        m_h.listClosed = true;
        if (IsPunct(i, '(')) {
            const qsizetype e = GroupEnd(i);
            m_h.listClosed = e < n;
            VerilogParser::PortInfo carried;
            bool have = false;
            for (const auto& [a, b] : Items(i + 1, e)) {
                if (a >= b) continue;
                if (ReadPortItem(a, b, carried, have)) continue;
                // Once an ANSI port has been read, an item that cannot be read is passed over
                // rather than taken as a non-ANSI name.
                if (have) continue;
                // non-ANSI: a name, or .name(expression)
                if (IsPunct(a, '.') && a + 1 < b && m_t[a + 1].kind == Token::Ident)
                    listNames << Text(m_t[a + 1]).toString();
                else if (b == a + 1 && m_t[a].kind == Token::Ident)
                    listNames << Text(m_t[a]).toString();
            }
            i = e + 1;
        }
        const QLatin1StringView endWord(m_interface.isEmpty() ? "endmodule" : "endinterface");
        // If the closing word is absent, the body runs to the last token.
        qsizetype end = i;
        while (end < n && !(m_t[end].kind == Token::Ident && Text(m_t[end]) == endWord)) ++end;
        ReadBody(i, end, !hasParamList, listNames);
    }
};

// |m - l| + 1 for [m:l], n for [n], otherwise 0.
qlonglong NumericSize(const QString& bracket) {
    // [7:0] gives 8 and [0:3] gives 4, as the order of the bounds does not matter; [16] gives 16
    // and [W-1:0] gives 0.
    if (const auto m = kNumericRange.match(bracket); m.hasMatch())
        return std::llabs(m.captured(1).toLongLong() - m.captured(2).toLongLong()) + 1;
    if (const auto m = kSingleSize.match(bracket); m.hasMatch()) return m.captured(1).toLongLong();
    return 0;
}

// x of [x:y], otherwise the bracket text itself.
QString LeftPart(const QString& bracket) {
    const auto m = kRangeLeft.match(bracket);
    return m.hasMatch() ? m.captured(1) : bracket;
}

// The bracket groups of a dimensions text.
QStringList Groups(const QString& dims) {
    QStringList groups;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < dims.size(); ++i) {
        // depth++ is reached only for an opening bracket, and start is set only at the outermost
        // one, so [A[1]:0] stays one group.
        if (dims.at(i) == u'[' && depth++ == 0) start = i;
        if (dims.at(i) == u']' && depth > 0 && --depth == 0) groups << dims.mid(start, i - start + 1);
    }
    return groups;
}

// The element count of the dimensions when all are numeric, else the first one's left part.
QString SizeText(const QString& dims) {
    // [7:0][3:0] gives 8 * 4 = 32. In [W-1:0][3:0] the first factor is 0, which makes the product
    // 0 and the result W-1. A text without brackets comes back unchanged.
    const QStringList groups = Groups(dims);
    qlonglong product = groups.isEmpty() ? 0 : 1;
    for (const QString& g : groups) product *= NumericSize(g);
    return product > 0 ? QString::number(product) : LeftPart(groups.value(0, dims));
}

QString RightTrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

qsizetype Longest(const QStringList& texts) {
    qsizetype n = 0;
    for (const QString& t : texts) n = std::max(n, t.size());
    return n;
}

// Template column stops fall on multiples of four.
qsizetype Stop(qsizetype n) { return n / 4 * 4; }

// Pads but does not cut, so a text longer than its column pushes the rest of the line to the
// right.
QString Pad(const QString& s, qsizetype width) { return s.leftJustified(std::max<qsizetype>(width, 0)); }

// Lines joined by LF, the last one closed with a single space instead of a comma.
QString JoinListLines(const QStringList& lines) {
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += QLatin1Char('\n');
        out += lines[i] + (i + 1 < lines.size() ? QLatin1Char(',') : QLatin1Char(' '));
    }
    return out;
}

VerilogParser::ParamTable ParamTableOf(const QList<Param>& params) {
    VerilogParser::ParamTable t;
    for (const Param& p : params) {
        t.Names.append(p.name);
        t.Values.append(p.value);
        t.Local.append(p.local);
        t.Type.append(p.type);
        t.DataTypes.append(p.dataType);
    }
    return t;
}

VerilogParser::PortTable PortTableOf(const Header& h) {
    // A table that is returned therefore holds at least one port.
    if (h.ports.isEmpty()) throw VerilogParser::HdlError(QStringLiteral("未找到 I/O 端口声明"));
    VerilogParser::PortTable t;
    bool logicType = false;
    for (const VerilogParser::PortInfo& p : h.ports) {
        t.Names.append(p.Name);
        t.Widths.append(p.Width);
        t.Directions.append(p.Direction);
        // The type is split into words so that a named type such as logic_t does not count as
        // logic.
        if (p.Type.split(QLatin1Char(' ')).contains(QLatin1String("logic"), Qt::CaseInsensitive)) logicType = true;
    }
    t.Ports = h.ports;
    t.UsesLogic = logicType || h.usesLogic;
    return t;
}

QString ModuleOf(const Header& h) {
    if (!h.hasModule) throw VerilogParser::HdlError(QStringLiteral("未找到 module 声明"));
    return h.module;
}

// The identifiers that the ports' ranges and types name.
QStringList PortNamesOf(const QList<VerilogParser::PortInfo>& ports) {
    QStringList names;
    // The blank keeps the last word of the type apart from what follows; the unpacked dimensions
    // begin with a bracket and need none.
    for (const VerilogParser::PortInfo& p : ports) names << VerilogParser::IdentifiersOf(p.Type + u' ' + p.Width + p.Unpacked);
    return names;
}

// The parameters the seed names name, with those their values name, in table order; of two
// parameters of one name the first.
VerilogParser::ParamTable Closure(const VerilogParser::ParamTable& params, QStringList pending) {
    // Works off a stack: with W = 8, D = W * 2 and X = 1, the seed D takes in D, then W through
    // its value, and leaves X out. The wanted set makes a cycle end, and names that the table
    // lacks, such as $clog2, are passed over.
    QSet<QString> wanted;
    while (!pending.isEmpty()) {
        const QString name = pending.takeLast();
        const qsizetype i = params.Names.indexOf(name);
        if (i < 0 || wanted.contains(name)) continue;
        wanted.insert(name);
        pending << params.NamesUsedBy(i);
    }
    VerilogParser::ParamTable used;
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        if (wanted.contains(params.Names[i]) && !used.Names.contains(params.Names[i])) used.Append(params, i);
    }
    return used;
}

}  // namespace

VerilogParser::HdlError::HdlError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString VerilogParser::StripCommentsInternal(const QString& text) {
    // One pass, so that "//" inside a block comment or a string, or "/*" after "//", is read as
    // the language reads it.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (const qsizetype end = CommentEnd(text, i); end >= 0) {
            // A line comment ends before its line break, so the break is kept and the lines stay
            // apart.
            i = end;
        } else if (c == u'"') {
            const qsizetype j = StringEnd(text, i);
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString VerilogParser::FindModuleInternal(const QString& text, const IncludeSource& includes) {
    // The reader is a temporary that lives to the end of this expression, so the name has to be
    // returned by value and not as a reference into its Header.
    return ModuleOf(HeaderReader(text, includes).Result());
}

VerilogParser::ParamTable VerilogParser::FindParamsInternal(const QString& text) {
    // Reads no includes, and leaves out what Header keeps in bodyLocals and unitParams.
    return ParamTableOf(HeaderReader(text).Result().params);
}

namespace {

// The parameters the port ranges may name (see FindRangeParamsInternal).
VerilogParser::ParamTable RangeParamsOf(const Header& h) {
    if (h.bodyLocals.isEmpty()) return VerilogParser::InDependencyOrder(ParamTableOf(h.params));
    // Each parameter in h.params is made a seed and so remains in the result; one from the body
    // comes in only when a port or a kept parameter names it.
    QStringList seeds = PortNamesOf(h.ports);
    for (const Param& p : h.params) seeds << p.name;
    return VerilogParser::InDependencyOrder(Closure(ParamTableOf(h.params + h.bodyLocals), seeds));
}

}  // namespace

VerilogParser::ParamTable VerilogParser::FindRangeParamsInternal(const QString& text, const IncludeSource& includes) {
    return RangeParamsOf(HeaderReader(text, includes).Result());
}

VerilogParser::ModuleReading VerilogParser::ReadModuleInternal(const QString& text, const IncludeSource& includes,
                                                               bool needName) {
    const HeaderReader reader(text, includes);
    const Header& h = reader.Result();
    ModuleReading r;
    // A text without a module throws in either case, because it has no ports either; needName
    // decides which of the two errors is reported.
    r.Name = needName ? ModuleOf(h) : h.module;
    r.Ports = PortTableOf(h);
    r.Imports = h.imports;
    r.RangeParams = RangeParamsOf(h);
    // The order ranks the scopes: Closure takes the first parameter of a name, so the module's own
    // win over those of the file.
    r.AllParams = ParamTableOf(h.params + h.bodyLocals + h.unitParams);
    r.Macros = reader.Macros();
    return r;
}

VerilogParser::ParamTable VerilogParser::ParamsNamedBy(const ModuleReading& module, const QStringList& names) {
    ParamTable needed = InDependencyOrder(Closure(module.AllParams, names));
    // macros inside macro texts too, in a bounded number of rounds
    static const RE use(QStringLiteral("`(\\w+)"));
    for (QStringList* texts : {&needed.Values, &needed.DataTypes})
        for (QString& value : *texts)
            for (int round = 0; round < 16 && value.contains(u'`'); ++round) {
                QString out;
                qsizetype last = 0;
                bool changed = false;
                for (auto it = use.globalMatch(value); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    const auto macro = module.Macros.constFind(m.captured(1));
                    // last is not moved here, so an unknown use is copied unchanged together with
                    // the next piece.
                    if (macro == module.Macros.constEnd()) continue;
                    out += QStringView(value).mid(last, m.capturedStart() - last);
                    // The parentheses keep precedence: with `define W 4+4, `W*2 becomes (4+4)*2.
                    // An empty macro leaves nothing behind, not an empty pair.
                    if (!macro->isEmpty()) out += u'(' + *macro + u')';
                    last = m.capturedEnd();
                    changed = true;
                }
                // Only macros that the module does not define are left, so another round would
                // find the same text.
                if (!changed) break;
                value = out + value.mid(last);
            }
    return needed;
}

QStringList VerilogParser::FindImportsInternal(const QString& text, const IncludeSource& includes) {
    return HeaderReader(text, includes).Result().imports;
}

VerilogParser::PortTable VerilogParser::FindPortsInternal(const QString& text, const IncludeSource& includes) {
    return PortTableOf(HeaderReader(text, includes).Result());
}

QList<VerilogParser::PortInfo> VerilogParser::GetPortList(const QString& text) {
    QList<PortInfo> ports = FindPortsInternal(text).Ports;
    // Interface ports are dropped here, and the check for an empty list is repeated because a
    // module may have no other ports.
    ports.removeIf([](const PortInfo& p) { return !p.Interface.isEmpty(); });
    if (ports.isEmpty()) throw HdlError(QStringLiteral("未找到 I/O 端口声明"));
    return ports;
}

std::optional<VerilogParser::InterfaceHeader> VerilogParser::FindInterfaceInternal(const QString& text,
                                                                                   const QString& name,
                                                                                   const IncludeSource& includes) {
    // Needed because HeaderReader takes an empty name as a request for the first module.
    if (name.isEmpty()) return std::nullopt;
    const HeaderReader reader(text, includes, name);
    const Header& h = reader.Result();
    // For a reader with an interface name, this flag tells whether that interface was found.
    if (!h.hasModule) return std::nullopt;
    return InterfaceHeader{ParamTableOf(h.params), h.ports};
}

QString VerilogParser::InterfaceInstance(const PortInfo& port) {
    // The generic word interface gives no type to instantiate, and callers test for the empty
    // result. Otherwise a port b of bus_if with the dimension [0:1] gives "bus_if b [0:1] ()".
    if (port.Interface.isEmpty() || port.Interface == QLatin1StringView("interface")) return {};
    return port.Interface + u' ' + port.Name + (port.Unpacked.isEmpty() ? QString() : u' ' + port.Unpacked) +
           QStringLiteral(" ()");
}

VerilogParser::DetailedPorts VerilogParser::FindPortsDetailedInternal(const QString& text) {
    const HeaderReader reader(text);
    const Header& h = reader.Result();
    DetailedPorts result{ModuleOf(h), {}};
    // In an unclosed list the last items may have taken in text of the body, so only the module's
    // name is returned.
    if (!h.listClosed) return result;
    for (const PortInfo& p : h.ports) {
        if (!p.Interface.isEmpty()) continue;
        const QString range = SignalWidthOf(p);
        // A port without a range shows 1; an int gets [31:0] from SignalWidthOf and shows 32.
        PortDetail d{p.Name, p.Direction.toLower(), range, range.isEmpty() ? QStringLiteral("1") : SizeText(range), false};
        if (!p.Unpacked.isEmpty()) {
            // "[7:0] mem [0:3]" shows as 8×4.
            d.Width += QStringLiteral("×") + SizeText(p.Unpacked);
            d.IsArray = true;
        }
        result.Ports.append(d);
    }
    return result;
}

// Names come in order of appearance with repeats, and include system functions and macro uses with
// their dollar or backtick, so callers have to match them against a table or an import.
QStringList VerilogParser::IdentifiersOf(const QString& expression) {
    QStringList names;
    const Lexer lexer(expression);
    const QList<Token>& t = lexer.Tokens();
    const auto punct = [&](qsizetype i, QChar c) {
        return i >= 0 && i < t.size() && t[i].kind == Token::Punct && expression.at(t[i].pos) == c;
    };
    // The lexer gives :: as two tokens, so their offsets must touch; the single colon of a range
    // or of a ? b : c is no scope.
    const auto scope = [&](qsizetype i) { return punct(i, u':') && punct(i + 1, u':') && t[i].pos + 1 == t[i + 1].pos; };
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Names on both sides of :: and members after a dot are resolved elsewhere: "pkg::W +
        // cfg.size + D" gives cfg and D.
        if (t[i].kind != Token::Ident || scope(i + 1) || scope(i - 2) || punct(i - 1, u'.')) continue;
        const QString word = expression.mid(t[i].pos, t[i].len);
        // keywords are lower case: "Logic" is a name
        static const QSet<QString> typeWords = {QStringLiteral("signed"), QStringLiteral("unsigned"), QStringLiteral("type")};
        if ((IsBuiltInTypeWord(word) || typeWords.contains(word)) && word == word.toLower()) continue;
        names << word;
    }
    return names;
}

VerilogParser::ParamTable VerilogParser::ParamsUsedByRanges(const ParamTable& params, const PortTable& ports) {
    // Keeps the order of the table, whereas ParamsUsedByInstance sorts by dependency because its
    // result is written out as declarations.
    return Closure(params, PortNamesOf(ports.Ports));
}

VerilogParser::ParamTable VerilogParser::ParamsUsedByInstance(const ParamTable& params, const PortTable& ports) {
    QStringList seeds = PortNamesOf(ports.Ports);
    // The #( ) list of the instance writes out the values of the overridable parameters, so what
    // those values name has to be declared as well; for W = D * 2 that is D.
    for (qsizetype i = 0; i < params.Names.size(); ++i)
        if (!params.Local.value(i)) seeds << IdentifiersOf(params.Values[i]);
    return InDependencyOrder(Closure(params, seeds));
}

VerilogParser::ParamTable VerilogParser::InDependencyOrder(const ParamTable& params) {
    const qsizetype n = params.Names.size();
    // A parameter that names itself, or something outside the table, gets no entry for it, since
    // such a need could not be met by placing another parameter first.
    QList<QStringList> needs(n);
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& id : params.NamesUsedBy(i))
            if (id != params.Names[i] && params.Names.contains(id)) needs[i] << id;
    ParamTable ordered;
    QList<bool> done(std::max<qsizetype>(n, 0), false);
    // Each round takes the first parameter whose needs are all placed. A = B + 1, C = 3, B = 2
    // comes out as C, B, A, because A is passed over in the first two rounds.
    for (qsizetype count = 0; count < n; ++count) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < n && pick < 0; ++i) {
            if (done[i]) continue;
            if (std::all_of(needs[i].cbegin(), needs[i].cend(),
                            [&](const QString& id) { return ordered.Names.contains(id); }))
                pick = i;
        }
        if (pick < 0) pick = done.indexOf(false);  // a cycle: header order
        done[pick] = true;
        ordered.Append(params, pick);
    }
    return ordered;
}

QString VerilogParser::LocalparamDeclaration(const ParamTable& params, qsizetype i) {
    // A type parameter gives "localparam type T = logic;" and a value one "localparam int W = 8;",
    // with the data type left out when it is empty.
    const QString dataType = params.Type.value(i) ? QStringLiteral("type") : params.DataTypes.value(i);
    return QStringLiteral("localparam ") + (dataType.isEmpty() ? QString() : dataType + u' ') + params.Names[i] +
           QStringLiteral(" = ") + params.Values[i] + u';';
}

QString VerilogParser::NamedTypeOf(const PortInfo& port) {
    // "wire state_t" gives state_t, while "wire logic" gives an empty text.
    QStringList named;
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (!IsBuiltInTypeWord(w)) named << w;
    return named.join(u' ');
}

QString VerilogParser::SignalTypeOf(const PortInfo& port) {
    // A named type comes first. The real types and string follow, because a wire with a range
    // cannot stand for them; an empty result leaves GenHdlInst to write wire.
    if (QString named = NamedTypeOf(port); !named.isEmpty()) return named;
    static const QSet<QString> unpackedTypes = {QStringLiteral("real"), QStringLiteral("realtime"),
                                                QStringLiteral("shortreal"), QStringLiteral("string")};
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (unpackedTypes.contains(w)) return w;
    return {};
}

QString VerilogParser::SignalWidthOf(const PortInfo& port) {
    // A written range wins over the one that a type word implies. A type with neither gives an
    // empty text, which GenHdlInst prints as a blank column.
    if (!port.Width.isEmpty()) return port.Width;
    static const QHash<QString, QString> atoms = {
        {QStringLiteral("byte"), QStringLiteral("[7:0]")},     {QStringLiteral("shortint"), QStringLiteral("[15:0]")},
        {QStringLiteral("int"), QStringLiteral("[31:0]")},     {QStringLiteral("integer"), QStringLiteral("[31:0]")},
        {QStringLiteral("longint"), QStringLiteral("[63:0]")}, {QStringLiteral("time"), QStringLiteral("[63:0]")}};
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (const auto it = atoms.constFind(w); it != atoms.constEnd()) return *it;
    return {};
}

QString VerilogParser::GenHdlInst(const QString& text, const IncludeSource& includes) {
    const HeaderReader reader(text, includes);
    // Throws without a module, as PortTableOf does below without ports, so no partial text is
    // returned.
    const QString module = ModuleOf(reader.Result());
    const ParamTable params = ParamTableOf(reader.Result().params);
    const PortTable ports = PortTableOf(reader.Result());

    QString out;
    // The signals' ranges and types and the values of the #( ) list may name the child's
    // parameters and what its packages hold, which the parent does not have.
    const QStringList& imports = reader.Result().imports;
    const Header& h = reader.Result();
    // The parameters of the file come last, so the module's own take precedence. A data type that
    // the parent could not resolve is blanked, which leaves an untyped localparam of the same
    // value.
    const ParamTable used =
        ParamsUsedByInstance(ParamTableOf(h.params + h.bodyLocals + h.unitParams), ports).WithVisibleTypes(imports);
    for (const QString& statement : imports) out += statement + QLatin1Char('\n');
    for (qsizetype i = 0; i < used.Names.size(); ++i) out += LocalparamDeclaration(used, i) + QLatin1Char('\n');
    if (!imports.isEmpty() || !used.Names.isEmpty()) out += QLatin1Char('\n');

    // The three lists grow together, one entry per declared signal, since the loop that writes the
    // lines uses one index for them; a generic interface port adds to none.
    QStringList declared;
    QStringList types;  // a wire, a signal of the port's own named type, or an interface's instance
    QStringList widths;
    for (const PortInfo& p : ports.Ports) {
        if (!p.Interface.isEmpty()) {
            // a generic interface port names no interface to declare
            if (InterfaceInstance(p).isEmpty()) continue;
            types << p.Interface;
            // InterfaceInstance starts with the interface's name and a blank; cutting both off
            // puts the name in the type column and "b ()" in the name column.
            declared << InterfaceInstance(p).mid(p.Interface.size() + 1);
            widths << QString();
            continue;
        }
        declared << (p.Unpacked.isEmpty() ? p.Name : p.Name + QLatin1Char(' ') + p.Unpacked);
        const QString named = SignalTypeOf(p);
        types << (named.isEmpty() ? QStringLiteral("wire") : named);
        widths << SignalWidthOf(p);
    }
    // a, c and f are the columns where the width, the name and the semicolon start. For wire,
    // [7:0] and clk, a = Stop(4 + 5) = 8, c = Stop(8 + 5 + 5) = 16 and f = Stop(16 + 3 + 4) = 20.
    const qsizetype a = Stop(Longest(types) + 5);
    const qsizetype c = Stop(a + std::max<qsizetype>(Longest(widths), 1) + 5);
    const qsizetype f = Stop(c + Longest(declared) + 4);
    for (qsizetype i = 0; i < declared.size(); ++i) {
        const QString line = Pad(types[i], a - 2) + QStringLiteral("  ") +
                             Pad(widths[i], c - a - 2) + QStringLiteral("  ") + Pad(declared[i], f - c - 1) +
                             QStringLiteral(" ;");
        out += RightTrimmed(line) + QLatin1Char('\n');
    }
    out += QLatin1Char('\n');

    out += module + InstParamBlock(params) + QStringLiteral(" inst1 (\n");
    out += InstPortMap(ports) + QLatin1Char('\n');
    out += QStringLiteral(");\n");
    return out;
}

QString VerilogParser::InstParamBlock(const ParamTable& params) {
    QStringList names;
    QStringList values;
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        // An instance cannot set a local parameter. When no other is left, the empty result makes
        // GenHdlInst write the instance without a #( ) list.
        if (params.Local.value(i)) continue;
        names << params.Names[i];
        values << params.Values[i];
    }
    if (names.isEmpty()) return {};
    // d is the column behind the opening parenthesis and g the end of the line before its comma.
    // For WIDTH and 8, d = Stop(5 + 10) = 12 and g = Stop(12 + 1 + 5) = 16, so the line is "
    // .WIDTH (8  )".
    const qsizetype d = Stop(Longest(names) + 10);
    const qsizetype g = Stop(d + Longest(values) + 5);
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines.append(QStringLiteral("    .") + Pad(names[i], d - 7) + QStringLiteral(" (") + Pad(values[i], g - d - 2) +
                     QStringLiteral(" )"));
    return QStringLiteral(" #(\n") + JoinListLines(lines) + QStringLiteral("\n)");
}

QString VerilogParser::InstPortMap(const PortTable& ports) {
    const QStringList& names = ports.Names;
    // Each port is wired to a signal of its own name, which is how GenHdlInst declares them. For
    // clk, b = Stop(3 + 9) = 12 and e = Stop(12 + 3 + 4) = 16, so the line is "    .clk   (clk)".
    const qsizetype m = Longest(names);
    const qsizetype b = Stop(m + 9);
    const qsizetype e = Stop(b + m + 4);
    QStringList lines;
    for (const QString& n : names)
        lines.append(QStringLiteral("    .") + Pad(n, b - 6) + QLatin1Char('(') + Pad(n, e - b - 1) + QLatin1Char(')'));
    return JoinListLines(lines);
}

// The keys are lower case and ref has none, so a lookup needs a lowered direction and an answer
// for a miss.
const QHash<QString, QString>& VerilogParser::TbNetTypes() {
    static const QHash<QString, QString> types = {
        {QStringLiteral("input"), QStringLiteral("reg")},
        {QStringLiteral("output"), QStringLiteral("wire")},
        {QStringLiteral("inout"), QStringLiteral("wire")},
    };
    return types;
}
