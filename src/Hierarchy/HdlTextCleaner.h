#pragma once

#include <QString>

#include <utility>
#include <vector>

// Comments and string literals of Verilog and SystemVerilog text. Positions are character
// (UTF-16) indexes; ranges are half-open, in text order, never overlapping.
class HdlTextCleaner {
public:
    using Range = std::pair<qsizetype, qsizetype>;
    using Ranges = std::vector<Range>;

    // The text with every comment and string character blanked except CR and LF: same length,
    // same lines.
    static QString Clean(const QString& text);
    static Ranges FindCommentRanges(const QString& text);
    // A string here also ends at a line end, which belongs to it.
    static Ranges FindStringRanges(const QString& text);
    static bool IsInComment(qsizetype position, const Ranges& ranges);
    static bool IsInString(qsizetype position, const Ranges& ranges);
    // The character holding the editor's UTF-8 byte offset (the text length past the end), with
    // the byte counts of FileUtil::BuildCharToByteMap.
    static qsizetype CharIndexFromBytePos(const QString& text, qsizetype byteOffset);
    // Blanks [start, end) except CR and LF.
    static void Erase(QChar* chars, qsizetype start, qsizetype end);
};
