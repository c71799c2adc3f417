#pragma once

#include "Text/CondCompAnalyzer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// Finds the directive word (a backtick and one of the known directive names) at the start of a line.
class PreprocScanner {
public:
    struct Hit {
        bool found = false;
        int start = 0;   // character index of the backtick
        int length = 0;  // characters, backtick included
    };
    static Hit ScanLine(QStringView line);
};

// The conditional-compilation analysis of a whole text with every line's byte position, so that
// any range of lines can be drawn without the text.
struct PreprocAnalysis {
    std::vector<bool> InactiveLines;
    std::vector<bool> CommentLines;
    std::vector<bool> InCommentAtStart;  // the line begins inside an earlier block comment
    std::vector<int> LineStart;        // UTF-8 byte offset of the line in the text
    std::vector<int> LineLength;       // UTF-8 bytes, a trailing CR included, the LF not
    std::vector<int> DirectiveStart;   // byte offset within the line, -1 for none
    std::vector<int> DirectiveLength;  // bytes, backtick included

    // The form of a text without a backtick: it holds no directive, so no line of it is shaded.
    // Only its size is kept; the per-line arrays stay empty.
    bool NoDirective = false;
    int Lines = 0;  // of the form without directives
    int Bytes = 0;

    int LineCount() const { return NoDirective ? Lines : static_cast<int>(LineStart.size()); }

    static PreprocAnalysis Build(const QString& text);
    // The form without directives of a text of `lines` lines and `bytes` bytes.
    static PreprocAnalysis WithoutDirectives(int lines, int bytes);
    // Whether bytes hold a backtick: without one there is no directive, so nothing to shade.
    static bool HoldsBacktick(QByteArrayView utf8);
    // The same from the text's UTF-8 bytes, handed to a Builder `sliceBytes` at a time so that the
    // text is never held as UTF-16 at once.
    static PreprocAnalysis BuildUtf8(QByteArrayView utf8, qsizetype sliceBytes = 1 << 20);
    // Lines to draw around a view: one screen above it, the view and one screen below.
    static std::pair<int, int> VisibleRange(int first, int n, int count);
};

// Builds the analysis from a text's UTF-8 bytes given in pieces, cut anywhere; only the lines of
// the piece at hand are decoded.
class PreprocAnalysisBuilder {
public:
    // `expectedLines` only reserves room.
    explicit PreprocAnalysisBuilder(std::size_t expectedLines = 0);
    PreprocAnalysisBuilder(const PreprocAnalysisBuilder&) = delete;
    PreprocAnalysisBuilder& operator=(const PreprocAnalysisBuilder&) = delete;

    // The next bytes of the text.
    void Add(QByteArrayView bytes);
    // The analysis of all the bytes added; called once.
    PreprocAnalysis Finish();

private:
    // Whole lines, each with its line feed.
    void AddLines(QByteArrayView lines);
    void AddLine(QStringView line, qsizetype bytes);
    // A whole line with its line feed, whose place is recorded already.
    void AddDecodedLine(QByteArrayView bytes);

    PreprocAnalysis m_analysis;
    CondCompAnalyzer::Stream m_cc;
    qsizetype m_pos = 0;  // byte offset of the next line
    QByteArray m_tail;    // the start of a line whose line feed has not come yet
    QString m_text;       // the line being read, decoded
    std::vector<qsizetype> m_ends;  // where the line feeds of the lines being read lie
};

// UTF-8 byte count of UTF-16 text.
int Utf8Length(QStringView s);
