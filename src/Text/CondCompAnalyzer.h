#pragma once

#include "Text/IfdefEvaluator.h"
#include "Text/ProtectedText.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// Macro name (case-sensitive) to its value text: what follows the name on its `define line, a
// line comment and the line-continuing backslashes removed, the continued lines joined.
using MacroTable = QHash<QString, QString>;

// The conditional-compilation state of a Verilog text, one flag per line.
struct CondCompResult {
    // The line lies in a branch that is switched off.
    std::vector<bool> InactiveLines;
    // The line holds nothing but comment.
    std::vector<bool> CommentLines;
    // The line begins inside a block comment opened on an earlier line.
    std::vector<bool> InCommentAtStart;
    // The line is a compiler directive (a backtick and a directive word opening it) or continues
    // a `define.
    std::vector<bool> DirectiveLines;
    // The line lies in a `pragma protect envelope: encrypted text, read as nothing.
    std::vector<bool> ProtectedLines;
    // Read with a context only: 0-based line -> value of the defined macro that opens that line.
    QHash<int, QString> LeadingMacros;
    // Conditionals still open at the end: (directive name without the backtick, 0-based line),
    // innermost first.
    QList<QPair<QString, int>> Unclosed;
};

// A file named by `include, as found.
struct CondCompInclude {
    QString Path;
    QString Text;
};

// What a text is read with when it is one file of a design: the macros in effect before it and
// where its `include files are found.
struct CondCompContext {
    // In effect before the text; after the analysis, those in effect after it.
    MacroTable Macros;
    // The analysed text's path, handed to ReadInclude.
    QString File;
    // The file that `include "name" in `from` names; none leaves the include unread.
    std::function<std::optional<CondCompInclude>(const QString& name, const QString& from)> ReadInclude;
};

// Works out which lines `ifdef / `ifndef / `elsif / `else / `endif switch off, steered by
// `define / `undef / `undefineall in the same text. Needs only QtCore; callable from any thread.
class CondCompAnalyzer {
public:
    // `lines` is the text split at line feeds; a trailing carriage return is ignored.
    static CondCompResult AnalyzeLines(const QStringList& lines);
    // The same over views of the lines (LineViews), which copy nothing.
    static CondCompResult AnalyzeViews(const std::vector<QStringView>& lines);
    // The same analysis fed a line at a time, so that a long text can be read in pieces.
    class Stream;
    // The text cut at each line feed, as QString::split cuts it, as views into the text.
    static std::vector<QStringView> LineViews(QStringView text);
    // As a file of a design: starts from the context's macros, follows `include, takes a
    // `define's continued lines as part of it, and leaves the macros in effect at the end in the
    // context.
    static CondCompResult AnalyzeLines(const QStringList& lines, CondCompContext& context);
    // The same for a whole text, its lines cut at CR LF, a lone CR or a lone LF.
    static CondCompResult AnalyzeText(const QString& text, CondCompContext& context);

    // One of the compiler directive words ("define", "ifdef", "include", "timescale", ...).
    static bool IsDirectiveWord(QStringView word);

    // Letter or decimal digit in the Unicode sense, or "_".
    static bool IsIdentChar(QChar c) { return c.isLetter() || c.isDigit() || c == u'_'; }
    // The first characters after spaces and tabs are "//".
    static bool StartsAsLineComment(QStringView line) { return IsLineComment(line); }

private:
    struct State {
        MacroTable* macros = nullptr;
        CondCompContext* context = nullptr;  // none: the text alone
        CondCompResult* result = nullptr;    // none for an included file
        QString file;
        int depth = 0;  // of `include
        IfdefEvaluator cond;
        QList<QPair<QString, int>> open;  // the conditionals open: directive name, 0-based line
        bool inComment = false;
        QString continuedName;  // the macro whose value a `define's next line continues
        bool lineDirective = false;  // the line being read is a directive
        bool lineDefine = false;     // ... a `define
        bool continuing = false;     // the line before is a `define that goes on
        int line = 0;                // 0-based number of the next line
        ProtectedText::Lines envelope;  // the lines of `pragma protect envelopes
        bool SwitchedOff() const { return !cond.Active(); }
    };

    static CondCompResult AnalyzeFile(const std::vector<QStringView>& lines, CondCompContext& context);
    static void Run(State& st, const std::vector<QStringView>& lines);
    // Reads the next line; a trailing carriage return is ignored.
    static void Step(State& st, QStringView line);
    // Lists the conditionals still open.
    static void Close(State& st);
    static QStringView ParseDirectiveName(QStringView line, int backtick, int* end);
    static QString ParseMacroName(QStringView line, int from, int* end = nullptr);
    // Returns whether the directive line is inactive.
    static bool ProcessDirective(State& st, QStringView line, int backtick, int lineNo);
    static void Include(State& st, QStringView line, int from);
    static bool LineInvalid(const State& st) { return st.SwitchedOff(); }
    static bool IsLineComment(QStringView line);
    static bool IsWholeBlockCommentLine(QStringView line);
    static void UpdateBlockState(State& st, QStringView line, int from);
};

class CondCompAnalyzer::Stream {
public:
    // `expectedLines` only reserves room.
    explicit Stream(std::size_t expectedLines = 0);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads the next line of the text (cut at its line feed); the view need not outlive the call.
    void Add(QStringView line) { Step(m_state, line); }
    // Reads the next lines from UTF-8 bytes, as Add reads them decoded, when none of them holds a
    // backtick: those of `text` from byte `from` on, line k ending at the line feed at ends[k].
    // Lines that hold no slash (within a block comment: no "*/") cost next to nothing.
    void AddPlainUtf8(QByteArrayView text, qsizetype from, std::span<const qsizetype> ends);
    // The result once every line is added, as AnalyzeViews gives it for all of them; called once.
    CondCompResult Finish();

private:
    // One line [b, e) of AddPlainUtf8, its line feed left out, decoded and read as Add reads it.
    void PlainLine(const char* b, const char* e);
    // `count` lines, neither directives nor switching anything, with these flags.
    void Mark(std::size_t count, bool comment, bool isProtected);

    MacroTable m_macros;
    CondCompResult m_result;
    State m_state;
};
