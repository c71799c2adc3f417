#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Comments and string literals of Verilog and SystemVerilog text. Positions are character
// (UTF-16) indexes; ranges are half-open, in text order, never overlapping.
struct CondCompContext;

class HdlTextCleaner {
public:
    using Range = std::pair<qsizetype, qsizetype>;
    using Ranges = std::vector<Range>;

    // The text with every comment and string character blanked except CR and LF: same length,
    // same lines.
    static QString Clean(const QString& text);
    static Ranges FindCommentRanges(const QString& text);
    // One pass for both: the comment ranges, and every range Clean blanks (comments and strings
    // as Clean reads them) in text order. `enveloped`: the text holds a protected envelope.
    static void FindBlankedRanges(const QString& text, Ranges& comments, Ranges& blanked, bool* enveloped = nullptr);
    // The same from `from`, a position read as code, appending, up to the first position p from
    // `stopFrom` on that is read as code and for which `stop(p)` holds; returns p, or the text's
    // length without one.
    static qsizetype FindBlankedRangesFrom(const QString& text, qsizetype from, qsizetype stopFrom,
                                           const std::function<bool(qsizetype)>& stop, Ranges& comments,
                                           Ranges& blanked, bool* enveloped = nullptr);
    // A string here also ends at a line end, which belongs to it.
    static Ranges FindStringRanges(const QString& text);
    static bool IsInComment(qsizetype position, const Ranges& ranges);
    static bool IsInString(qsizetype position, const Ranges& ranges);
    // The character holding the editor's UTF-8 byte offset (the text length past the end), with
    // the byte counts of FileUtil::BuildCharToByteMap.
    static qsizetype CharIndexFromBytePos(const QString& text, qsizetype byteOffset);
    // Blanks [start, end) except CR and LF.
    static void Erase(QChar* chars, qsizetype start, qsizetype end);
    // Past the "*)" of the attribute instance «(* … *)» that opens at `i`, or -1 where none
    // does: «(*)» and «@(* )» are event controls, and a «(*» without its «*)» is no attribute.
    static qsizetype AttributeEnd(QStringView text, qsizetype i);
    // Blanks every attribute instance of a cleaned text (comments and strings already blank),
    // line ends kept.
    static void BlankAttributes(QString& cleaned);

    // The lines (split at CR LF, CR or LF) that the compiler does not read: those of `ifdef
    // branches not taken and the directive lines. Read with `context` (the macros in effect
    // before the text, its includes; updated to those in effect after it), or without one as a
    // text alone. Empty when nothing is skipped. `leadingMacros` receives, by 0-based line, the
    // value of the defined macro that opens the line.
    static std::vector<bool> SkippedLines(const QString& text, CondCompContext* context = nullptr,
                                          QHash<int, QString>* leadingMacros = nullptr);
    // Empties the lines marked in `skipped`.
    static void BlankLines(QStringList& lines, const std::vector<bool>& skipped);
    // The skipped lines of the text alone as ranges, each without its line end.
    static Ranges FindUncompiledRanges(const QString& text);
    // The same read with `context`, as one file of a design; its macros may change.
    static Ranges FindUncompiledRanges(const QString& text, CondCompContext& context);
    // The text with the skipped lines of the text alone blanked, positions kept.
    static QString BlankUncompiled(const QString& text);
    // The same read with `context`.
    static QString BlankUncompiled(const QString& text, CondCompContext& context);
    // Clean, with the skipped lines of the text alone blanked too.
    static QString CleanCompiled(const QString& text);
};
