#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The conditional-compilation state of a Verilog text, one flag per line.
struct CondCompResult {
    // The line lies in a branch that is switched off.
    std::vector<bool> InactiveLines;
    // The line holds nothing but comment.
    std::vector<bool> CommentLines;
    // The line begins inside a block comment opened on an earlier line.
    std::vector<bool> InCommentAtStart;
    // Conditionals still open at the end: (directive name without the backtick, 0-based line),
    // innermost first.
    QList<QPair<QString, int>> Unclosed;
};

// One open conditional while analysing.
struct CondCompFrame {
    QString Name;
    int Line = 0;
    bool Active = false;  // lines of the current branch are switched on
    bool Taken = false;   // some branch of this conditional has been chosen
};

// Works out which lines `ifdef / `ifndef / `elsif / `else / `endif switch off, steered by
// `define / `undef / `undefineall in the same text. Needs only QtCore; callable from any thread.
class CondCompAnalyzer {
public:
    // `lines` is the text split at line feeds; a trailing carriage return is ignored.
    static CondCompResult AnalyzeLines(const QStringList& lines);

    // Letter or decimal digit in the Unicode sense, or "_".
    static bool IsIdentChar(QChar c) { return c.isLetter() || c.isDigit() || c == u'_'; }
    // The first characters after spaces and tabs are "//".
    static bool StartsAsLineComment(QStringView line) { return IsLineComment(line); }

private:
    struct State {
        QSet<QString> macros;
        QList<CondCompFrame> stack;
        bool inComment = false;
        bool SwitchedOff() const { return !stack.isEmpty() && !stack.last().Active; }
    };

    static QString ParseDirectiveName(QStringView line, int backtick, int* end);
    static QString ParseMacroName(QStringView line, int from);
    // Returns whether the directive line is inactive.
    static bool ProcessDirective(State& st, QStringView line, int backtick, int lineNo);
    static bool ParentChainActive(const State& st);
    static bool LineInvalid(const State& st) { return st.SwitchedOff(); }
    static bool IsLineComment(QStringView line);
    static bool IsBlockCommentStart(QStringView line);
    static bool IsWholeBlockCommentLine(QStringView line);
    static void UpdateBlockState(State& st, QStringView line, int from);
};
