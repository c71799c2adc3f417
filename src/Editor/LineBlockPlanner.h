#pragma once

#include <QString>

#include <vector>

// Byte positions of a line move or duplicate, planned before the editor is touched.
struct LineBlockPlan {
    int BlockStart = 0;
    int BlockLength = 0;
    int OtherStart = 0;
    int OtherLength = 0;
    int InsertPosition = 0;
    int NewSelectionStart = 0;
    int NewSelectionEnd = 0;
};

enum class LineBlockOp { MoveUp = 0, MoveDown = 1, DuplicateAbove = 2, DuplicateBelow = 3 };

// Pure planning of line-block moves and copies. lineStarts holds the start of every line; `eol` is
// the document's line end, written where a line gains one.
class LineBlockPlanner {
public:
    static int NormalizeEndLine(int startLine, int endLine, int selectionStart, int selectionEnd,
                                const std::vector<int>& lineStarts);
    static int BlockLen(int startLine, int endLine, const std::vector<int>& lineStarts, int textLength);
    // Throws std::out_of_range naming "op" for an op outside 0..3.
    static LineBlockPlan Plan(int startLine, int endLine, int lineCount, LineBlockOp op,
                              const std::vector<int>& lineStarts, int textLength, int selectionStart,
                              int selectionEnd, int eolLength = 1);
    static QString EnsureEol(const QString& text, const QString& eol = QStringLiteral("\n"));
    static QString BuildInsertText(LineBlockOp op, const QString& blockText, const QString& otherText,
                                   bool atDocumentEnd, bool endsWithLineFeed, const QString& eol = QStringLiteral("\n"));
};
