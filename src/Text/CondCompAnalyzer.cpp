/*
 * Reads HDL source line by line and records for each line whether conditional compilation switches
 * it off and whether it is a comment, a directive or protected text. Step does the work for one
 * line, and State carries open comments, continued defines, open conditionals and the macro table
 * to the next, so lines must arrive in order. Close comes last and reports the conditionals still
 * open. With a context, macro values are kept and includes are run through the same macro table
 * but without a result, so an included file affects its includer only through macros.
 */
#include "Text/CondCompAnalyzer.h"

#include "Text/HdlReader.h"


namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

int SkipBlanks(QStringView s, int from) {
    while (from < s.size() && IsBlank(s[from])) ++from;
    return from;
}

bool OnlyBlanksFrom(QStringView s, int from) { return SkipBlanks(s, from) >= s.size(); }

// Blanks after the backslash are ignored, so a line ending in a backslash and two spaces still
// continues.
bool EndsWithBackslash(QStringView line) {
    while (!line.isEmpty() && IsBlank(line.back())) line.chop(1);
    return line.endsWith(u'\\');
}

// A macro's value from the text after its name: a line comment and a continuing backslash
// removed, blanks trimmed. A backslash that the comment follows continues nothing.
QString MacroValueText(QStringView rest) {
    const bool continues = EndsWithBackslash(rest);
    rest = HdlReader::BeforeLineComment(rest).trimmed();
    if (continues && rest.endsWith(u'\\')) rest = rest.chopped(1).trimmed();
    return rest.toString();
}

// The outermost file has depth 0 and a file at depth 16 includes nothing more, which ends a file
// that includes itself.
constexpr int kMaxIncludeDepth = 16;

// The views point into the strings of the list, which must outlive them.
std::vector<QStringView> Views(const QStringList& lines) {
    std::vector<QStringView> views;
    views.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& l : lines) views.emplace_back(l);
    return views;
}

// The lines of a text cut at CR LF, a lone CR or a lone LF.
std::vector<QStringView> SplitLines(const QString& text) {
    std::vector<QStringView> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.emplace_back(QStringView(text).mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise give an extra empty line:
        // "a\r\nb" is cut into "a" and "b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    // The rest is added even when empty, so an empty text has one line and a final line break is
    // followed by an empty one.
    lines.emplace_back(QStringView(text).mid(start));
    return lines;
}

}  // namespace

// The word comes without its backtick and case matters. ProcessDirective takes an unlisted name
// for a possible macro use, so this list also decides what can enter LeadingMacros.
bool CondCompAnalyzer::IsDirectiveWord(QStringView word) {
    static constexpr QLatin1StringView words[] = {
        QLatin1StringView("define"), QLatin1StringView("undef"), QLatin1StringView("undefineall"),
        QLatin1StringView("ifdef"), QLatin1StringView("ifndef"), QLatin1StringView("elsif"),
        QLatin1StringView("else"), QLatin1StringView("endif"), QLatin1StringView("include"),
        QLatin1StringView("timescale"), QLatin1StringView("resetall"), QLatin1StringView("celldefine"),
        QLatin1StringView("endcelldefine"), QLatin1StringView("default_nettype"),
        QLatin1StringView("unconnected_drive"), QLatin1StringView("nounconnected_drive"),
        QLatin1StringView("pragma"), QLatin1StringView("line"), QLatin1StringView("begin_keywords"),
        QLatin1StringView("end_keywords"), QLatin1StringView("protected"), QLatin1StringView("endprotected"),
        QLatin1StringView("uselib"), QLatin1StringView("libmap"), QLatin1StringView("filelist"),
        QLatin1StringView("__FILE__"), QLatin1StringView("__LINE__")};
    // Compared ordinally, without making a string of the word.
    for (const QLatin1StringView w : words)
        if (word == w) return true;
    return false;
}

CondCompResult CondCompAnalyzer::AnalyzeLines(const QStringList& lines) { return AnalyzeViews(Views(lines)); }

CondCompResult CondCompAnalyzer::AnalyzeViews(const std::vector<QStringView>& lines) {
    Stream stream(lines.size());
    for (const QStringView line : lines) stream.Add(line);
    return stream.Finish();
}

CondCompAnalyzer::Stream::Stream(std::size_t expectedLines) {
    // The state points at the stream's own members, so it is valid only while the stream stays at
    // this address.
    m_state.macros = &m_macros;
    m_state.result = &m_result;
    for (auto* v : {&m_result.InactiveLines, &m_result.CommentLines, &m_result.InCommentAtStart,
                    &m_result.DirectiveLines, &m_result.ProtectedLines})
        v->reserve(expectedLines);
}

CondCompResult CondCompAnalyzer::Stream::Finish() {
    Close(m_state);
    // Moves the result out, so this is called once, after the last line.
    return std::move(m_result);
}

// Cuts at LF only, unlike SplitLines: "a\r\nb" gives "a\r" and "b", and Step drops the CR. The
// views point into the caller's text.
std::vector<QStringView> CondCompAnalyzer::LineViews(QStringView text) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) break;
        lines.emplace_back(text.mid(start, end - start));
        start = end + 1;
    }
    lines.emplace_back(text.mid(start));
    return lines;
}

CondCompResult CondCompAnalyzer::AnalyzeLines(const QStringList& lines, CondCompContext& context) {
    return AnalyzeFile(Views(lines), context);
}

CondCompResult CondCompAnalyzer::AnalyzeText(const QString& text, CondCompContext& context) {
    return AnalyzeFile(SplitLines(text), context);
}

CondCompResult CondCompAnalyzer::AnalyzeFile(const std::vector<QStringView>& lines, CondCompContext& context) {
    CondCompResult result;
    State st;
    // The context's own table is used, so macros defined earlier are seen here and changes remain
    // in the context after the call.
    st.macros = &context.Macros;
    st.context = &context;
    st.result = &result;
    st.file = context.File;
    Run(st, lines);
    return result;
}

void CondCompAnalyzer::Run(State& st, const std::vector<QStringView>& lines) {
    if (CondCompResult* const result = st.result)
        for (auto* v : {&result->InactiveLines, &result->CommentLines, &result->InCommentAtStart,
                        &result->DirectiveLines, &result->ProtectedLines})
            v->reserve(lines.size());
    for (const QStringView line : lines) Step(st, line);
    Close(st);
}

// The cases are tried in a fixed order: protected text, a continued define, an open comment, then
// a fresh line. Each path calls mark exactly once, which keeps the entries of the flag lists
// matched to the line numbers.
void CondCompAnalyzer::Step(State& st, QStringView line) {
    const int i = st.line++;
    if (line.endsWith(u'\r')) line.chop(1);
    const bool inCommentAtStart = st.inComment;
    bool inactive = false;
    bool comment = false;
    st.lineDirective = false;
    st.lineDefine = false;
    const auto mark = [&] {
        CondCompResult* const result = st.result;
        if (!result) return;
        result->InactiveLines.push_back(inactive);
        result->CommentLines.push_back(comment);
        result->InCommentAtStart.push_back(inCommentAtStart);
        result->DirectiveLines.push_back(st.lineDirective);
        result->ProtectedLines.push_back(false);
    };
    if (st.envelope.Add(line)) {
        // Encrypted text: no directive, comment or string of it is read.
        inactive = LineInvalid(st);
        mark();
        // mark has just appended false for this line, so that entry is replaced instead of a
        // second one being added.
        if (st.result) st.result->ProtectedLines.back() = true;
        return;
    }

    if (st.continuing) {
        st.lineDirective = true;
        st.continuing = EndsWithBackslash(line);
        // Part of the macro's value, not text of its own: its directives are the macro's.
        if (st.context && !st.continuedName.isEmpty()) {
            // The name is set only for an active define with a context. Parts are joined by one
            // space: "a \" followed by "b" gives "a b", and an empty part adds nothing.
            QString& value = (*st.macros)[st.continuedName];
            const QString more = MacroValueText(line);
            if (!more.isEmpty()) value += (value.isEmpty() ? QString() : QStringLiteral(" ")) + more;
        }
        if (!st.continuing) st.continuedName.clear();
        inactive = LineInvalid(st);
        mark();
        return;
    }

    if (st.inComment) {
        const int close = static_cast<int>(line.indexOf(u"*/"));
        if (close < 0) {
            comment = true;
            inactive = LineInvalid(st);
            mark();
            return;
        }
        st.inComment = false;
        int p = close + 2;
        if (OnlyBlanksFrom(line, p)) comment = true;
        p = SkipBlanks(line, p);
        if (p < line.size() && line[p] == u'`')
            inactive = ProcessDirective(st, line, p, i);
        else
            inactive = LineInvalid(st);
        UpdateBlockState(st, line, p);
    } else {
        const int j = SkipBlanks(line, 0);
        if (IsLineComment(line)) {
            comment = true;
            inactive = LineInvalid(st);
            UpdateBlockState(st, line, 0);
        } else if (j < line.size() && line[j] == u'`') {
            inactive = ProcessDirective(st, line, j, i);
            UpdateBlockState(st, line, j);
        } else {
            inactive = LineInvalid(st);
            UpdateBlockState(st, line, 0);
            if (HdlReader::OpensWithBlockComment(line) && (IsWholeBlockCommentLine(line) || st.inComment))
                comment = true;
        }
    }
    // Holds for a switched-off define too, so that its following lines are not read as directives.
    if (st.lineDefine) st.continuing = EndsWithBackslash(line);
    mark();
}

void CondCompAnalyzer::Close(State& st) {
    // Goes from the last opened to the first, so the innermost conditional is reported first.
    if (st.result)
        for (int k = static_cast<int>(st.open.size()) - 1; k >= 0; --k) st.result->Unclosed.append(st.open[k]);
}

QStringView CondCompAnalyzer::ParseDirectiveName(QStringView line, int backtick, int* end) {
    int e = backtick + 1;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    *end = e;
    return line.mid(backtick + 1, e - backtick - 1);
}

// One opening parenthesis before the name is skipped, so "(FOO)" gives FOO. The result is empty
// when no identifier follows.
QString CondCompAnalyzer::ParseMacroName(QStringView line, int from, int* end) {
    int p = SkipBlanks(line, from);
    if (p < line.size() && line[p] == u'(') ++p;
    int e = p;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    if (end) *end = e;
    return line.mid(p, e - p).toString();
}

// Returns whether the line itself is to be shown as inactive, and updates the conditionals and
// macros on the way.
bool CondCompAnalyzer::ProcessDirective(State& st, QStringView line, int backtick, int lineNo) {
    int nameEnd = 0;
    const QStringView name = ParseDirectiveName(line, backtick, &nameEnd);
    if (name.isEmpty()) return LineInvalid(st);
    st.lineDirective = IsDirectiveWord(name);
    const IfdefEvaluator::Kind kind = IfdefEvaluator::KindOf(name);
    const auto defined = [&] {
        const QString macro = ParseMacroName(line, nameEnd);
        return !macro.isEmpty() && st.macros->contains(macro);
    };
    if (kind == IfdefEvaluator::Kind::Ifdef || kind == IfdefEvaluator::Kind::Ifndef) {
        // Read before Step enters the new branch: the line follows the enclosing code, so an ifdef
        // whose condition fails is itself still active.
        const bool parent = st.cond.Active();
        st.cond.Step(kind, defined());
        st.open.append({name.toString(), lineNo});
        return !parent;
    }
    if (kind != IfdefEvaluator::Kind::None) {
        // An elsif, else or endif with no open conditional changes nothing and counts as active.
        if (!st.cond.Open()) return false;
        // Read before Step, since an endif closes the level this is asked about. With A defined,
        // the lines "`ifdef A", "`else" and "`endif" are active, inactive and active.
        const bool outer = st.cond.OuterActive();
        st.cond.Step(kind, kind == IfdefEvaluator::Kind::Elsif && defined());
        if (kind == IfdefEvaluator::Kind::Endif) {
            st.open.removeLast();
            return !outer;
        }
        return !st.cond.Active();
    }
    if (name == u"define" || name == u"undef" || name == u"undefineall") {
        // Set before the switched-off test, because Step needs it to follow the continuation lines
        // of an inactive define.
        st.lineDefine = name == u"define";
        st.continuedName.clear();
        if (st.SwitchedOff()) return true;
        if (name == u"undefineall") {
            st.macros->clear();
        } else {
            int macroEnd = 0;
            const QString macro = ParseMacroName(line, nameEnd, &macroEnd);
            if (!macro.isEmpty()) {
                if (name == u"define") {
                    // The value starts right after the name, so a parameter list belongs to it:
                    // "`define INC(x) x+1" stores "(x) x+1". Without a context only the name
                    // matters, and the value is left empty.
                    st.macros->insert(macro, st.context ? MacroValueText(line.mid(macroEnd)) : QString());
                    if (st.context) st.continuedName = macro;
                } else {
                    st.macros->remove(macro);
                }
            }
        }
        return false;
    }
    if (st.context && !st.SwitchedOff()) {
        if (name == u"include") {
            Include(st, line, nameEnd);
        } else if (st.result && !st.lineDirective) {
            // Records the value the macro has at this line, so a later redefinition does not alter
            // the entry.
            const auto it = st.macros->constFind(name.toString());
            if (it != st.macros->cend()) st.result->LeadingMacros.insert(lineNo, *it);
        }
    }
    return LineInvalid(st);
}

void CondCompAnalyzer::Include(State& st, QStringView line, int from) {
    if (!st.context->ReadInclude || st.depth >= kMaxIncludeDepth) return;
    const int p = SkipBlanks(line, from);
    // Only a name in quotes or angle brackets is followed; a file named through a macro is passed
    // over.
    if (p >= line.size() || (line[p] != u'"' && line[p] != u'<')) return;
    const QChar close = line[p] == u'"' ? u'"' : u'>';
    const qsizetype e = line.indexOf(close, p + 1);
    if (e < 0) return;
    const QString name = line.mid(p + 1, e - p - 1).trimmed().toString();
    if (name.isEmpty()) return;
    const std::optional<CondCompInclude> file = st.context->ReadInclude(name, st.file);
    if (!file) return;
    // A fresh state keeps comments and conditionals left open in the included file from reaching
    // the includer. The macro table is shared, and with no result set, no line flags are recorded.
    State sub;
    sub.macros = st.macros;
    sub.context = st.context;
    sub.file = file->Path;
    sub.depth = st.depth + 1;
    Run(sub, SplitLines(file->Text));
}

bool CondCompAnalyzer::IsLineComment(QStringView line) { return HdlReader::IsLineCommentLine(line); }

bool CondCompAnalyzer::IsWholeBlockCommentLine(QStringView line) {
    if (!HdlReader::OpensWithBlockComment(line)) return false;
    const int close = static_cast<int>(line.indexOf(u"*/", line.indexOf(u"/*") + 2));
    return close >= 0 && OnlyBlanksFrom(line, close + 2);
}

void CondCompAnalyzer::UpdateBlockState(State& st, QStringView line, int from) {
    using HdlReader::Opens;
    for (qsizetype p = from; p < line.size();) {
        switch (HdlReader::At(line, p)) {
        case Opens::String: p = HdlReader::StringEnd(line, p, HdlReader::StringEnds::BeforeLf); break;
        case Opens::LineComment: return;
        case Opens::BlockComment: {
            const qsizetype close = line.indexOf(u"*/", p + 2);
            if (close < 0) {
                st.inComment = true;
                return;
            }
            p = close + 2;
            break;
        }
        case Opens::Nothing: ++p; break;
        }
    }
}
