/*
 * Answers questions about one line with the scanning helpers of the header; the results of the
 * text functions are views into the caller's text.
 */
#include "Text/HdlReader.h"

namespace HdlReader {

namespace {

QStringView AfterBlanks(QStringView line) {
    qsizetype j = 0;
    while (j < line.size() && (line[j] == u' ' || line[j] == u'\t')) ++j;
    return line.mid(j);
}

}  // namespace

bool IsLineCommentLine(QStringView line) { return AfterBlanks(line).startsWith(u"//"); }

bool OpensWithBlockComment(QStringView line) { return AfterBlanks(line).startsWith(u"/*"); }

QStringView BeforeLineComment(QStringView s) {
    for (qsizetype p = 0; p < s.size();) {
        switch (At(s, p)) {
        // Jumping the string hides its slashes: in `"a//b" // c` p goes from 0 to 6, and the cut
        // falls at 7.
        case Opens::String: p = StringEnd(s, p, StringEnds::BeforeLf); break;
        case Opens::LineComment: return s.left(p);
        default: ++p; break;
        }
    }
    return s;
}

}  // namespace HdlReader
