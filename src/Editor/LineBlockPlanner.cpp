/*
 * Works out, as positions and text, how a run of whole lines moves past its neighbour or is
 * copied, without touching an editor. NormalizeEndLine settles the last line, Plan gives the
 * ranges and the new selection, and BuildInsertText joins the block and neighbour texts. When the
 * document's last line is open, Plan's shift counts the line end that BuildInsertText adds, so the
 * two must change together.
 */
#include "Editor/LineBlockPlanner.h"

#include <stdexcept>

namespace {

int LineEnd(int line, const std::vector<int>& starts, int textLength) {
    return line + 1 < static_cast<int>(starts.size()) ? starts[line + 1] : textLength;
}

}  // namespace

int LineBlockPlanner::NormalizeEndLine(int startLine, int endLine, int selectionStart, int selectionEnd,
                                       const std::vector<int>& lineStarts) {
    if (selectionStart != selectionEnd && endLine > startLine && endLine < static_cast<int>(lineStarts.size()) &&
        selectionEnd == lineStarts[endLine])
        return endLine - 1;
    return endLine;
}

int LineBlockPlanner::BlockLen(int startLine, int endLine, const std::vector<int>& lineStarts, int textLength) {
    return LineEnd(endLine, lineStarts, textLength) - lineStarts[startLine];
}

LineBlockPlan LineBlockPlanner::Plan(int startLine, int endLine, int lineCount, LineBlockOp op,
                                     const std::vector<int>& lineStarts, int textLength, int selectionStart,
                                     int selectionEnd, int eolLength) {
    const int opValue = static_cast<int>(op);
    if (opValue < 0 || opValue > 3) throw std::out_of_range("op");
    LineBlockPlan p;
    const int f = lineStarts[startLine];
    const int g = BlockLen(startLine, endLine, lineStarts, textLength);
    p.BlockStart = f;
    p.BlockLength = g;
    // A document whose last line holds text has no final line end; the insert text then gains
    // a line end that the selection must step over.
    const bool lastLineOpen = lineCount > 0 && lineStarts[lineCount - 1] < textLength;
    int shift = 0;
    switch (op) {
    case LineBlockOp::MoveUp:
        // Needs a line above the block; startLine 0 would index before the table.
        p.OtherStart = lineStarts[startLine - 1];
        p.OtherLength = f - p.OtherStart;
        p.InsertPosition = p.OtherStart;
        shift = p.InsertPosition;
        break;
    case LineBlockOp::MoveDown:
        p.OtherStart = f + g;
        p.OtherLength = LineEnd(endLine + 1, lineStarts, textLength) - p.OtherStart;
        p.InsertPosition = f;
        shift = p.InsertPosition + p.OtherLength + (endLine + 1 == lineCount - 1 && lastLineOpen ? eolLength : 0);
        break;
    case LineBlockOp::DuplicateAbove:
        p.OtherStart = f;
        p.InsertPosition = f;
        shift = f;
        break;
    case LineBlockOp::DuplicateBelow:
        p.OtherStart = f + g;
        p.InsertPosition = f + g;
        shift = p.InsertPosition + (p.InsertPosition == textLength && lastLineOpen ? eolLength : 0);
        break;
    }
    // The selection keeps its offset from the block's start, now counted from shift.
    p.NewSelectionStart = selectionStart + shift - f;
    p.NewSelectionEnd = selectionEnd + shift - f;
    return p;
}

QString LineBlockPlanner::EnsureEol(const QString& text, const QString& eol) {
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')) ? text : text + eol;
}

QString LineBlockPlanner::BuildInsertText(LineBlockOp op, const QString& blockText, const QString& otherText,
                                          bool atDocumentEnd, bool endsWithLineFeed, const QString& eol) {
    switch (op) {
    case LineBlockOp::MoveUp:
    case LineBlockOp::MoveDown: {
        // Both parts are closed first because an open last line may end up on top; the chop below
        // therefore has a line end to remove.
        QString s = op == LineBlockOp::MoveUp ? EnsureEol(blockText, eol) + EnsureEol(otherText, eol)
                                              : EnsureEol(otherText, eol) + EnsureEol(blockText, eol);
        // The final line end goes, whichever it is.
        if (atDocumentEnd && !endsWithLineFeed) s.chop(s.endsWith(QLatin1String("\r\n")) ? 2 : 1);
        return s;
    }
    case LineBlockOp::DuplicateAbove:
    case LineBlockOp::DuplicateBelow:
        // Text added after an open last line needs the line end in front: "\nab" after "ab" makes
        // two lines.
        if (atDocumentEnd && !endsWithLineFeed) return eol + blockText;
        return EnsureEol(blockText, eol);
    }
    throw std::out_of_range("op");
}
