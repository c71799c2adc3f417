#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Lays out constraint text (XDC, SDC and similar Tcl-style files) so that the words of consecutive
// "set..." commands stand in columns. Comments, blank lines and other lines are copied unchanged.
// Only blanks between Tcl words and the blank before a closing "]" change: every word stays one
// word. Tcl "set" lines line up only with the "set" lines next to them (comment lines between them
// allowed), and get no blank inside a bracket or before their ";". A line inside a brace body (a proc, foreach or if body) keeps its indentation and lines up
// only with lines at its own depth. The result always has CR LF line ends.
class XdcFormatter {
public:
    // A range of line indexes, both inclusive, aligned as one unit.
    struct Block {
        int First = 0;
        int Last = 0;
        bool operator==(const Block&) const = default;
    };

    // One alignable line: the tokens of its first command, its index, whether that command ended
    // with ";", and what follows that ";" (a comment or further commands) exactly as written.
    struct ParsedLine {
        QStringList Tokens;
        int Index = 0;
        bool HasSemicolon = false;
        bool BlankBeforeSemicolon = false;  // as written
        QString Tail;
    };

    static QString Format(const QString& text);

    static QList<Block> SplitBlocks(const QStringList& lines);
    // Lines whose start lies inside a quoted string or continues a line ending in a backslash:
    // they are text of an earlier command and are copied unchanged.
    static QList<bool> HeldLines(const QStringList& lines);
    // How many brace bodies are open where each line starts: 0 at the top level.
    static QList<int> BodyDepths(const QStringList& lines);
    static void AppendAlignedBlock(QString& output, const QStringList& lines, const Block& block);
    static void AppendAlignedBlock(QString& output, const QStringList& lines, const Block& block,
                                   const QList<bool>& held, const QList<int>& depths);
    static bool IsAlignable(const QString& line);
    // A Tcl variable assignment: its first word is "set".
    static bool IsSetLine(const ParsedLine& line);
    static ParsedLine ParseLine(const QString& line, int index);
    // Tcl words, with ";" as a token of its own. A word runs to a blank or ";" outside brackets,
    // braces and quotes, so "LEDR[0]" and "[get_ports {a b}]" are single tokens.
    static QStringList Tokenize(const QString& line);
    static bool IsDictLine(const ParsedLine& line);
    static bool IsKeyValueLine(const ParsedLine& line);
    // The width of each word position. A word 40 or more columns longer than the shortest of its
    // position is left out: its line leaves the columns there and goes on with single blanks, so
    // no gap holds more than 40 blanks.
    static QList<int> CalcColWidths(const QList<ParsedLine>& group);
    // Over the lines whose words all fit the widths.
    static int MaxSemiCol(const QList<ParsedLine>& group, const QList<int>& widths);
    // Puts the aligned text of every line of the group into result, keyed by line index.
    static void AlignGroup(QMap<int, QString>& result, const QList<ParsedLine>& group, const QList<int>& widths,
                           int semiCol);
};
