/*
 * Puts macro bodies and included files into a Verilog text and records which document line each
 * output line came from. Expansion::File first has the conditional branches decided for the whole
 * text, then copies it, handing backtick words to Backtick. That records a `define, expands a use,
 * or passes an `include to Include, which calls File again for the file found. The nested runs
 * share the output, the line map, the macro table and one budget, so a macro defined in an
 * included file is known to the text after the `include.
 */
#include "Tools/VerilogPreprocessor.h"

#include "Text/HdlReader.h"
#include "Text/IfdefEvaluator.h"
#include "Tools/UsageWords.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {

namespace W = UsageWords;

// The document is depth 0 and a file is read while depth is below 16, so includes nest 16 deep.
// Apart from its own `ifndef guard, only this and the budget stop a file that includes itself.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxMacroDepth = 32;
// Past this many characters of macro bodies put in, or of text read in, further uses and
// includes are left as written (a guard against bodies or includes that multiply).
constexpr qsizetype kMaxExpansion = 1 << 22;

// Params and Defaults run in parallel: Substitute indexes Defaults with a position in Params, so
// both must grow together.
struct Macro {
    bool Function = false;  // has a parameter list
    QStringList Params;
    QList<std::optional<QString>> Defaults;
    QString Body;  // comments and line continuations gone, on one line
};

// Past the string at `p`: its closing quote, or its line's end.
qsizetype SkipString(QStringView s, qsizetype p) { return HdlReader::StringEnd(s, p, HdlReader::StringEnds::BeforeLf); }

// Gives p itself when no word starts there, so callers get an empty name and not an error.
qsizetype WordEnd(QStringView s, qsizetype p) {
    while (p < s.size() && W::IsWordChar(s[p])) ++p;
    return p;
}

// The arguments of a macro use, from the "(" at `p`: split at the commas outside brackets and
// strings, comments blanked, each trimmed. `end` is set after the ")"; false when none closes.
bool ReadArguments(QStringView s, qsizetype p, QStringList& args, qsizetype& end) {
    int depth = 0;
    QString arg;
    for (qsizetype q = p; q < s.size();) {
        const QChar c = s[q];
        const HdlReader::Opens opens = HdlReader::At(s, q);
        if (opens == HdlReader::Opens::String) {
            const qsizetype e = SkipString(s, q);
            arg += s.mid(q, e - q);
            q = e;
            continue;
        }
        if (opens == HdlReader::Opens::LineComment) {
            q = HdlReader::LineCommentEnd(s, q);
            arg += u' ';
            continue;
        }
        if (opens == HdlReader::Opens::BlockComment) {
            // A comment's line ends stay.
            const qsizetype e = HdlReader::BlockCommentEnd(s, q);
            arg += QString(s.mid(q, e - q).count(u'\n'), u'\n');
            q = e;
            arg += u' ';
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            // Only the outermost bracket is left out of the argument. (a, f(b,c)) gives a and
            // f(b,c), the inner comma being at depth 2.
            if (depth++ == 0) {
                ++q;
                continue;
            }
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                // Empty brackets give one empty argument, not none, which matches the single
                // nameless parameter Define stores for an empty list.
                args << arg.trimmed();
                end = q + 1;
                return true;
            }
        } else if (c == u',' && depth == 1) {
            args << arg.trimmed();
            arg.clear();
            ++q;
            continue;
        }
        arg += c;
        ++q;
    }
    return false;
}

// The body of a macro with its formal arguments replaced; `` pastes, `" quotes.
QString Substitute(const Macro& m, const QStringList& args) {
    if (!m.Function) return m.Body;
    QStringList actual;
    for (qsizetype i = 0; i < m.Params.size(); ++i) {
        QString a = i < args.size() ? args[i] : QString();
        // An argument left empty is treated like a missing one. With the parameters a and b=2, the
        // arguments (1,) give 1 and 2; without a default the text is empty. Arguments beyond the
        // parameters are ignored.
        if (a.isEmpty() && m.Defaults[i]) a = *m.Defaults[i];
        actual << a;
    }
    const QStringView b = m.Body;
    QString out;
    bool macroString = false;
    for (qsizetype q = 0; q < b.size();) {
        const QChar c = b[q];
        const QChar next = q + 1 < b.size() ? b[q + 1] : QChar();
        if (c == u'`' && next == u'`') {
            // Dropping both backticks joins what stands on each side: a``b with x and y gives xy.
            q += 2;
        } else if (c == u'`' && next == u'"') {
            out += u'"';
            macroString = !macroString;
            q += 2;
        } else if (c == u'`' && next == u'\\' && b.mid(q, 4) == u"`\\`\"") {
            out += u"\\\"";
            q += 4;
        } else if (c == u'"' && !macroString) {
            // A plain string is copied whole, so a parameter's name in it stays. Between `" and `"
            // this branch is off and names are replaced: `"a`" with clk for a gives "clk".
            const qsizetype e = SkipString(b, q);
            out += b.mid(q, e - q);
            q = e;
        } else if (c == u'`' && W::IsWordStart(next)) {
            // The name of a nested use is kept even if a parameter has the same name; Expand looks
            // it up later.
            const qsizetype e = WordEnd(b, q + 1);
            out += b.mid(q, e - q);
            q = e;
        } else if (W::IsWordStart(c)) {
            const qsizetype e = WordEnd(b, q);
            const QStringView word = b.mid(q, e - q);
            const qsizetype k = m.Params.indexOf(word);
            // The argument goes straight to the output and is not searched for parameters again,
            // so an argument that spells another parameter's name is not replaced.
            if (k >= 0) out += actual[k];
            else out += word;
            q = e;
        } else if (W::IsDigit(c) || c == u'\'') {
            // The literal takes two turns: the digits up to the quote, then the quote with d3.
            // Without this a parameter named d3 would be replaced inside 4'd3.
            const qsizetype e = WordEnd(b, q + 1);  // 4'd3: no name in a literal
            out += b.mid(q, e - q);
            q = e;
        } else {
            out += c;
            ++q;
        }
    }
    return out;
}

// One run over a text and the files it includes, with the macros defined so far.
class Expansion {
public:
    explicit Expansion(const CondCompContext& context) : m_context(context) {}

    // Moves the collected text and tables out, so call it once, after File has returned.
    PreprocessedText Result() {
        PreprocessedText r;
        r.Text = std::move(m_out);
        r.Lines = std::move(m_lines);
        r.UnreadIncludes = std::move(m_unread);
        return r;
    }

    // `mapLine` 0: the lines of `text` are the document's own; else they all come from that line.
    void File(const QString& text, const QString& path, const MacroTable& before, int mapLine, int depth) {
        const QStringView s = text;
        CondCompContext cc;
        cc.Macros = before;
        cc.File = path;
        cc.ReadInclude = m_context.ReadInclude;
        // The analyzer gets the macros known before this text, so an `ifdef in an included file
        // sees what was defined ahead of the `include. Its flags are indexed by 0-based line, as
        // `line` is below.
        const CondCompResult cond = CondCompAnalyzer::AnalyzeLines(text.split(u'\n'), cc);
        // Lines of branches not taken and of `pragma protect envelopes are read as nothing.
        const auto inactive = [&cond](int line) {
            // A line past the flags counts as active. ProtectedLines is read under the size check
            // of InactiveLines, so the two must be equally long.
            return line < int(cond.InactiveLines.size()) &&
                   (cond.InactiveLines[size_t(line)] || cond.ProtectedLines[size_t(line)]);
        };
        const auto docLine = [mapLine](int line) { return mapLine ? mapLine : line + 1; };
        // Only the outermost text opens the map; an included file starts on a line that Include
        // has already opened.
        if (m_lines.empty()) m_lines.push_back(docLine(0));
        int line = 0;
        bool comment = false;
        qsizetype p = 0;
        while (p < s.size()) {
            const QChar c = s[p];
            const QChar next = p + 1 < s.size() ? s[p + 1] : QChar();
            if (c == u'\n') {
                // Line feeds are handled before the test for inactive lines, so a dropped line
                // leaves an empty one and the lines below keep their places.
                NewLine(docLine(++line));
                ++p;
            } else if (inactive(line)) {
                ++p;
            } else if (comment) {
                // A block comment is copied piece by piece, not in one go, so that its line feeds
                // reach the branch above and are counted.
                if (HdlReader::ClosesBlock(s, p)) {
                    m_out += u"*/";
                    comment = false;
                    p += 2;
                } else {
                    m_out += c;
                    ++p;
                }
            } else if (const HdlReader::Opens opens = HdlReader::At(s, p); opens == HdlReader::Opens::LineComment) {
                const qsizetype end = HdlReader::LineCommentEnd(s, p);
                m_out += s.mid(p, end - p);
                p = end;
            } else if (opens == HdlReader::Opens::BlockComment) {
                m_out += u"/*";
                comment = true;
                p += 2;
            } else if (opens == HdlReader::Opens::String) {
                const qsizetype e = SkipString(s, p);
                m_out += s.mid(p, e - p);
                p = e;
            } else if (c == u'`' && W::IsWordStart(next)) {
                // `line` goes by reference: a continued `define or a use with arguments over
                // several lines moves it on.
                p = Backtick(s, p, path, line, mapLine, depth);
            } else {
                // Most characters open nothing: copy the run up to the next that may.
                qsizetype e = p + 1;
                while (e < s.size() && !Opens(s, e)) ++e;
                // The run holds at least one character, so a backtick that starts no word is
                // copied and the loop still advances.
                m_out += s.mid(p, e - p);
                p = e;
            }
        }
    }

private:
    // Must stop at whatever File's loop reacts to. A line feed missed here would be copied without
    // an entry in m_lines and shift the map for the rest of the text.
    static bool Opens(QStringView s, qsizetype p) {
        return s[p] == u'\n' || s[p] == u'`' || HdlReader::At(s, p) != HdlReader::Opens::Nothing;
    }

    // Each line feed put into m_out goes through here, which keeps one entry in m_lines per output
    // line.
    void NewLine(int docLine) {
        m_out += u'\n';
        m_lines.push_back(docLine);
    }
    // Text of one line of the document: its line feeds come from `docLine`.
    void Emit(QStringView text, int docLine) {
        for (QChar c : text) {
            if (c == u'\n') NewLine(docLine);
            else m_out += c;
        }
    }

    // The names an included file's conditionals start from: those of the context, with the ones
    // defined in this run laid over them.
    MacroTable Names() const {
        MacroTable t = m_context.Macros;
        for (auto it = m_macros.cbegin(); it != m_macros.cend(); ++it) t.insert(it.key(), it->Body);
        return t;
    }

    // A directive or a macro use at `p` (its backtick), on the 0-based `line`; the position after it.
    qsizetype Backtick(QStringView s, qsizetype p, const QString& path, int& line, int mapLine, int depth) {
        const auto docLine = [mapLine](int l) { return mapLine ? mapLine : l + 1; };
        const qsizetype wordEnd = WordEnd(s, p + 1);
        const QStringView word = s.mid(p + 1, wordEnd - p - 1);
        if (W::Is(word, "define")) {
            const qsizetype end = Define(s, wordEnd);
            // The `define stays in the output. It is copied by character so that the line feeds of
            // a continued body are mapped; the one that ends it is left to File.
            for (qsizetype q = p; q < end; ++q) {
                if (s[q] == u'\n') NewLine(docLine(++line));
                else m_out += s[q];
            }
            return end;
        }
        if (W::Is(word, "undef")) {
            qsizetype b = wordEnd;
            while (b < s.size() && (s[b] == u' ' || s[b] == u'\t')) ++b;
            // The macro is forgotten, then control falls through to the copy below, so the
            // directive itself stays in the text.
            m_macros.remove(s.mid(b, WordEnd(s, b) - b).toString());
        } else if (W::Is(word, "undefineall")) {
            m_macros.clear();
        } else if (W::Is(word, "include")) {
            return Include(s, p, wordEnd, path, docLine(line), depth);
        }
        // Only macros defined during this run have bodies to put in. A name known just from the
        // context answers `ifdef but its use is left as written.
        const auto it = W::IsDirective(word) ? m_macros.cend() : m_macros.constFind(word.toString());
        if (it == m_macros.cend() || m_budget <= 0) {
            m_out += s.mid(p, wordEnd - p);
            return wordEnd;
        }
        // A use of a known macro: its body, on the line of the use.
        QStringList args;
        qsizetype end = wordEnd;
        if (it->Function) {
            qsizetype q = wordEnd;
            while (q < s.size() && W::IsBlank(s[q])) ++q;
            // A macro with parameters but no complete argument list after it is not a use; the
            // word is copied and reading goes on behind it.
            if (q >= s.size() || s[q] != u'(' || !ReadArguments(s, q, args, end)) {
                m_out += s.mid(p, wordEnd - p);
                return wordEnd;
            }
        }
        const QString name = word.toString();
        m_open.insert(name);
        // The arguments go in and the body's conditionals are settled before nested uses are
        // expanded, so a use in a dropped branch costs nothing.
        Emit(Expand(Body(*it, args), m_open, 1), docLine(line));
        m_open.remove(name);
        const int before = line;
        for (qsizetype q = wordEnd; q < end; ++q)
            if (s[q] == u'\n') ++line;
        if (line != before) NewLine(docLine(line));  // the text after the use keeps its line
        // Keeps the body's last word apart from what follows: `F(1)x must not become 1x.
        m_out += u' ';
        return end;
    }

    // Reads the `define whose name starts after `p`; returns the position at the end of its last line.
    qsizetype Define(QStringView s, qsizetype p) {
        qsizetype q = p;
        while (q < s.size() && (s[q] == u' ' || s[q] == u'\t')) ++q;
        const qsizetype nameEnd = WordEnd(s, q);
        const QString name = s.mid(q, nameEnd - q).toString();
        Macro m;
        q = nameEnd;
        // Only a "(" that touches the name opens a parameter list; after a blank it belongs to the
        // body.
        if (q < s.size() && s[q] == u'(') {
            m.Function = true;
            const qsizetype close = s.indexOf(u')', q);
            const QStringView list = s.mid(q + 1, (close < 0 ? s.size() : close) - q - 1);
            for (QStringView part : list.split(u',')) {
                const qsizetype eq = part.indexOf(u'=');
                m.Params << (eq < 0 ? part : part.left(eq)).trimmed().toString();
                // No default and an empty default are told apart: a stores nothing, a= stores an
                // empty text and a=1 stores 1.
                m.Defaults << (eq < 0 ? std::nullopt : std::optional<QString>(part.mid(eq + 1).trimmed().toString()));
            }
            q = close < 0 ? s.size() : close + 1;
        }
        // The body: each line to its comment, the line continuing after a backslash.
        QString body;
        // Declared outside the loop because a block comment may run on over continued lines.
        bool comment = false;
        while (true) {
            qsizetype e = s.indexOf(u'\n', q);
            if (e < 0) e = s.size();
            qsizetype last = e;
            while (last > q && (s[last - 1] == u'\r' || s[last - 1] == u' ' || s[last - 1] == u'\t')) --last;
            // Blanks and a carriage return after the backslash were dropped first, so a line with
            // CRLF ends continues too.
            const bool continues = last > q && s[last - 1] == u'\\';
            if (continues) --last;
            // Cut from the start of s, so k is the same index in both, and ended before the
            // backslash, so the reader cannot look into the next line.
            const QStringView line = s.first(last);
            for (qsizetype k = q; k < last; ++k) {
                const QChar c = s[k];
                const HdlReader::Opens opens = comment ? HdlReader::Opens::Nothing : HdlReader::At(line, k);
                if (comment) {
                    if (HdlReader::ClosesBlock(line, k)) {
                        comment = false;
                        ++k;
                    }
                } else if (opens == HdlReader::Opens::LineComment) {
                    // Ends this line only. If it ended in a backslash, the next line is still read
                    // as part of the body.
                    break;
                } else if (opens == HdlReader::Opens::BlockComment) {
                    comment = true;
                    body += u' ';
                    ++k;
                } else if (opens == HdlReader::Opens::String) {
                    const qsizetype se = std::min(SkipString(s, k), last);
                    body += s.mid(k, se - k);
                    // One short of the string's end, since the loop's ++k follows.
                    k = se - 1;
                } else {
                    body += c;
                }
            }
            if (!continues || e >= s.size()) {
                // Stops on the line feed without passing it, so that File writes and counts it.
                q = e;
                break;
            }
            body += u' ';
            q = e + 1;
        }
        m.Body = body.trimmed();
        // A later `define of the same name replaces the earlier one; one without a name is copied
        // but not recorded.
        if (!name.isEmpty()) m_macros.insert(name, m);
        return q;
    }

    // An `include at `p`: the directive, then the file's text when it is found.
    qsizetype Include(QStringView s, qsizetype p, qsizetype wordEnd, const QString& path, int docLine, int depth) {
        qsizetype q = wordEnd;
        while (q < s.size() && (s[q] == u' ' || s[q] == u'\t')) ++q;
        const QChar open = q < s.size() ? s[q] : QChar();
        const qsizetype close = open == u'"' || open == u'<' ? s.indexOf(open == u'"' ? u'"' : u'>', q + 1) : -1;
        const qsizetype lineEnd = s.indexOf(u'\n', p);
        // The name must close on the directive's own line. Otherwise only the word is copied and
        // File reads on behind it, so a macro in place of the name is still expanded.
        if (close < 0 || (lineEnd >= 0 && close > lineEnd)) {
            m_out += s.mid(p, wordEnd - p);
            return wordEnd;
        }
        const QString name = s.mid(q + 1, close - q - 1).trimmed().toString();
        std::optional<CondCompInclude> file;
        if (m_context.ReadInclude && depth < kMaxIncludeDepth && !name.isEmpty() && m_budget > 0)
            file = m_context.ReadInclude(name, path);
        // Charged after reading, so one file may take the budget below zero; the next include or
        // use is then left as written.
        if (file) m_budget -= file->Text.size();
        // Marks where the directive will start in the output, so it must come before the append
        // below. An include refused for depth or budget is listed as well.
        if (!file) m_unread.push_back(m_out.size());
        m_out += s.mid(p, close + 1 - p);
        if (file) {
            NewLine(docLine);
            File(file->Text, file->Path, Names(), docLine, depth + 1);
            NewLine(docLine);
        }
        return close + 1;
    }

    // The body of a use, its arguments put in, charged to the budget.
    QString Body(const Macro& m, const QStringList& args) {
        // Works on the body after substitution, so an argument can supply the name an `ifdef
        // tests.
        QString body = Conditionals(Substitute(m, args));
        m_budget -= body.size();
        return body;
    }

    // Names from the context count here although they are never expanded.
    bool Defined(const QString& name) const { return m_macros.contains(name) || m_context.Macros.contains(name); }

    // A macro body with the branches of its `ifdef ... `endif that are not taken dropped.
    QString Conditionals(const QString& text) const {
        if (!text.contains(u'`')) return text;
        const QStringView s = text;
        IfdefEvaluator cond;
        const auto nameAfter = [&s](qsizetype& q) {
            while (q < s.size() && W::IsBlank(s[q])) ++q;
            const qsizetype e = WordEnd(s, q);
            const QString n = s.mid(q, e - q).toString();
            q = e;
            return n;
        };
        QString out;
        for (qsizetype p = 0; p < s.size();) {
            const QChar c = s[p];
            if (c == u'"') {
                const qsizetype e = SkipString(s, p);
                if (cond.Active()) out += s.mid(p, e - p);
                p = e;
                continue;
            }
            if (c == u'`' && p + 1 < s.size() && W::IsWordStart(s[p + 1])) {
                qsizetype q = WordEnd(s, p + 1);
                const QStringView word = s.mid(p + 1, q - p - 1);
                const IfdefEvaluator::Kind kind = IfdefEvaluator::KindOf(word);
                // An `else or `endif with no `ifdef open in this body is not taken as a branch and
                // stays in the text.
                if (kind == IfdefEvaluator::Kind::Ifdef || kind == IfdefEvaluator::Kind::Ifndef ||
                    (kind != IfdefEvaluator::Kind::None && cond.Open())) {
                    // nameAfter moves q past the name and runs only for the kinds that take one,
                    // so p = q drops the directive with its name. With A defined, `ifdef A x `else
                    // y `endif leaves just x and the blanks around it.
                    cond.Step(kind, (kind == IfdefEvaluator::Kind::Ifdef || kind == IfdefEvaluator::Kind::Ifndef ||
                                     kind == IfdefEvaluator::Kind::Elsif) &&
                                        Defined(nameAfter(q)));
                    p = q;
                    continue;
                }
            }
            if (cond.Active()) out += c;
            ++p;
        }
        return out;
    }

    // `text` with the uses of known macros not in `open` expanded, again in what they give.
    QString Expand(const QString& text, QSet<QString>& open, int depth) {
        // Past the depth limit the text is returned with its uses still in it.
        if (!text.contains(u'`') || depth > kMaxMacroDepth) return text;
        const QStringView s = text;
        QString out;
        for (qsizetype p = 0; p < s.size();) {
            const QChar c = s[p];
            if (c == u'"') {
                const qsizetype e = SkipString(s, p);
                out += s.mid(p, e - p);
                p = e;
                continue;
            }
            if (c != u'`' || p + 1 >= s.size() || !W::IsWordStart(s[p + 1])) {
                out += c;
                ++p;
                continue;
            }
            const qsizetype wordEnd = WordEnd(s, p + 1);
            const QString name = s.mid(p + 1, wordEnd - p - 1).toString();
            const auto it = m_macros.constFind(name);
            QStringList args;
            qsizetype end = wordEnd;
            // A name in `open` is left as written, so a macro that leads back to itself ends there
            // and does not recurse.
            bool use = it != m_macros.cend() && !open.contains(name) && m_budget > 0;
            if (use && it->Function) {
                qsizetype q = wordEnd;
                while (q < s.size() && W::IsBlank(s[q])) ++q;
                use = q < s.size() && s[q] == u'(' && ReadArguments(s, q, args, end);
            }
            if (!use) {
                out += s.mid(p, wordEnd - p);
                p = wordEnd;
                continue;
            }
            open.insert(name);
            out += Expand(Body(*it, args), open, depth + 1);
            // Closed again after its body, so the same macro can be used a second time further on
            // in the text.
            open.remove(name);
            out += u' ';
            p = end;
        }
        return out;
    }

    // Held by reference, so the context must outlive the Expansion.
    const CondCompContext& m_context;
    QHash<QString, Macro> m_macros;
    QSet<QString> m_open;  // the macros being expanded
    // One allowance for macro bodies and included files together, 4,194,304 characters for the
    // whole run.
    qsizetype m_budget = kMaxExpansion;
    QString m_out;
    // Entry k is the 1-based document line that line k of m_out came from.
    std::vector<int> m_lines;
    std::vector<qsizetype> m_unread;
};

}  // namespace

PreprocessedText VerilogPreprocessor::Run(const QString& text, const CondCompContext& context) {
    // Without a backtick there is nothing to expand. The text goes back unchanged with an empty
    // line map, its lines being the document's own.
    if (!text.contains(u'`')) return {text, {}, {}};
    Expansion e(context);
    e.File(text, context.File, context.Macros, 0, 0);
    return e.Result();
}
