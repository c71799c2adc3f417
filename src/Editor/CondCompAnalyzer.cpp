/*
 * Runs once over the lines from top to bottom, carrying the defined macros, the stack of open
 * conditionals and the block-comment flag from each line to the next. Each line is sorted by how
 * it begins, as a comment continued from above, a line comment, a directive or other text, and
 * gets its flags. Directives change the macros and the stack; the scan for comment openings
 * follows, so that the next line starts in the right state. Order matters: a macro counts only
 * from its definition onward.
 */
#include "Editor/CondCompAnalyzer.h"

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

int SkipBlanks(QStringView s, int from) {
    while (from < s.size() && IsBlank(s[from])) ++from;
    return from;
}

bool OnlyBlanksFrom(QStringView s, int from) { return SkipBlanks(s, from) >= s.size(); }

}  // namespace

CondCompResult CondCompAnalyzer::AnalyzeLines(const QStringList& lines) {
    CondCompResult result;
    const int n = static_cast<int>(lines.size());
    result.InactiveLines.assign(n, false);
    result.CommentLines.assign(n, false);
    result.InCommentAtStart.assign(n, false);
    State st;

    for (int i = 0; i < n; ++i) {
        QStringView line(lines[i]);
        if (line.endsWith(u'\r')) line.chop(1);
        // Stored before the line is scanned, since the scan may change the flag for the next line.
        result.InCommentAtStart[i] = st.inComment;

        if (st.inComment) {
            const int close = static_cast<int>(line.indexOf(u"*/"));
            if (close < 0) {
                result.CommentLines[i] = true;
                result.InactiveLines[i] = LineInvalid(st);
                continue;
            }
            st.inComment = false;
            int p = close + 2;
            if (OnlyBlanksFrom(line, p)) result.CommentLines[i] = true;
            p = SkipBlanks(line, p);
            if (p < line.size() && line[p] == u'`')
                result.InactiveLines[i] = ProcessDirective(st, line, p, i);
            else
                result.InactiveLines[i] = LineInvalid(st);
            // Starts behind the closing mark, so a quote or slash inside the finished comment is
            // not taken for code.
            UpdateBlockState(st, line, p);
            continue;
        }

        const int j = SkipBlanks(line, 0);
        if (IsLineComment(line)) {
            result.CommentLines[i] = true;
            result.InactiveLines[i] = LineInvalid(st);
            UpdateBlockState(st, line, 0);
        } else if (j < line.size() && line[j] == u'`') {
            result.InactiveLines[i] = ProcessDirective(st, line, j, i);
            UpdateBlockState(st, line, j);
        } else {
            result.InactiveLines[i] = LineInvalid(st);
            UpdateBlockState(st, line, 0);
            if (IsBlockCommentStart(line) && (IsWholeBlockCommentLine(line) || st.inComment))
                result.CommentLines[i] = true;
        }
    }

    for (int k = static_cast<int>(st.stack.size()) - 1; k >= 0; --k)
        result.Unclosed.append({st.stack[k].Name, st.stack[k].Line});
    return result;
}

QString CondCompAnalyzer::ParseDirectiveName(QStringView line, int backtick, int* end) {
    int e = backtick + 1;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    *end = e;
    return line.mid(backtick + 1, e - backtick - 1).toString();
}

QString CondCompAnalyzer::ParseMacroName(QStringView line, int from) {
    int p = SkipBlanks(line, from);
    // One opening parenthesis is skipped, so "(FOO)" gives FOO. The result is empty when no
    // identifier character follows.
    if (p < line.size() && line[p] == u'(') ++p;
    int e = p;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    return line.mid(p, e - p).toString();
}

bool CondCompAnalyzer::ParentChainActive(const State& st) {
    for (int k = 0; k + 1 < st.stack.size(); ++k)
        if (!st.stack[k].Active) return false;
    return true;
}

bool CondCompAnalyzer::ProcessDirective(State& st, QStringView line, int backtick, int lineNo) {
    int nameEnd = 0;
    const QString name = ParseDirectiveName(line, backtick, &nameEnd);
    if (name.isEmpty()) return LineInvalid(st);
    // The innermost frame is enough here, because Active already includes the state of the frames
    // around it.
    const bool parent = st.stack.isEmpty() || st.stack.last().Active;

    if (name == u"ifdef" || name == u"ifndef") {
        const QString macro = ParseMacroName(line, nameEnd);
        const bool defined = !macro.isEmpty() && st.macros.contains(macro);
        const bool condition = (name == u"ifdef") ? defined : !defined;
        // Taken records the bare condition, even inside a switched-off parent; Active also needs
        // the parent.
        st.stack.append({name, lineNo, parent && condition, condition});
        return !parent;
    }
    if (name == u"elsif" || name == u"else" || name == u"endif") {
        // A branch or end directive without an open conditional changes nothing and counts as
        // active.
        if (st.stack.isEmpty()) return false;
        const bool outer = ParentChainActive(st);
        CondCompFrame& top = st.stack.last();
        if (name == u"endif") {
            st.stack.removeLast();
            return !outer;
        }
        // At most one branch is chosen. With only B defined, `ifdef A leaves Taken false, `elsif B
        // sets it, and a following `else stays off.
        bool choose = !top.Taken;
        if (name == u"elsif") {
            const QString macro = ParseMacroName(line, nameEnd);
            choose = choose && !macro.isEmpty() && st.macros.contains(macro);
        }
        if (choose) {
            top.Taken = true;
            top.Active = outer;
        } else {
            top.Active = false;
        }
        return !top.Active;
    }
    if (name == u"define" || name == u"undef" || name == u"undefineall") {
        // Definitions in a switched-off branch must not affect later conditions.
        if (st.SwitchedOff()) return true;
        if (name == u"undefineall") {
            st.macros.clear();
        } else {
            const QString macro = ParseMacroName(line, nameEnd);
            if (!macro.isEmpty()) {
                if (name == u"define") st.macros.insert(macro);
                else st.macros.remove(macro);
            }
        }
        return false;
    }
    return LineInvalid(st);
}

bool CondCompAnalyzer::IsLineComment(QStringView line) {
    return line.mid(SkipBlanks(line, 0)).startsWith(u"//");
}

bool CondCompAnalyzer::IsBlockCommentStart(QStringView line) {
    return line.mid(SkipBlanks(line, 0)).startsWith(u"/*");
}

bool CondCompAnalyzer::IsWholeBlockCommentLine(QStringView line) {
    const int j = SkipBlanks(line, 0);
    if (!line.mid(j).startsWith(u"/*")) return false;
    const int close = static_cast<int>(line.indexOf(u"*/", j + 2));
    return close >= 0 && OnlyBlanksFrom(line, close + 2);
}

void CondCompAnalyzer::UpdateBlockState(State& st, QStringView line, int from) {
    // String state is local, so each call begins outside a string.
    bool inString = false;
    for (int p = from; p < line.size(); ++p) {
        const QChar c = line[p];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == u'\\') ++p;
            else if (c == u'"') inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'/' && p + 1 < line.size()) {
            if (line[p + 1] == u'/') return;
            if (line[p + 1] == u'*') {
                const int close = static_cast<int>(line.indexOf(u"*/", p + 2));
                if (close < 0) {
                    st.inComment = true;
                    return;
                }
                // The loop's own increment then moves to the first character after the comment.
                p = close + 1;
            }
        }
    }
}
