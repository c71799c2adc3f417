/*
 * Runs the planner on short texts and compares the edited text and the new selection with a table
 * of expected results. Apply plays the window's part: it turns a selection of character positions
 * into a range of lines, asks for the plan, and builds and inserts the text the plan calls for. A
 * last test checks the error for an operation the planner does not know.
 */
#include "Editor/LineBlockPlanner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A text that ends in a line feed has one more, empty line at its end: "a\nb\n" gives 0, 2, 4.
std::vector<int> LineStarts(const QString& text) {
    std::vector<int> starts{0};
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n')) starts.push_back(i + 1);
    return starts;
}

// A position at a line start belongs to that line; one past the last start belongs to the last
// line.
int LineOf(const std::vector<int>& starts, int pos) {
    int line = 0;
    while (line + 1 < static_cast<int>(starts.size()) && starts[line + 1] <= pos) ++line;
    return line;
}

struct Edited {
    QString text;
    int selStart;
    int selEnd;
};

// The edit as the window carries it out: plan, delete the changed range of a move, insert.
Edited Apply(const QString& text, int selStart, int selEnd, LineBlockOp op) {
    const std::vector<int> starts = LineStarts(text);
    const int first = LineOf(starts, selStart);
    const int last = LineBlockPlanner::NormalizeEndLine(first, LineOf(starts, selEnd), selStart, selEnd, starts);
    const int length = static_cast<int>(text.size());
    const LineBlockPlan p = LineBlockPlanner::Plan(first, last, static_cast<int>(starts.size()), op, starts, length,
                                                   selStart, selEnd);
    const QString block = text.mid(p.BlockStart, p.BlockLength);
    const QString other = text.mid(p.OtherStart, p.OtherLength);
    QString out = text;
    const bool move = op == LineBlockOp::MoveUp || op == LineBlockOp::MoveDown;
    // A move replaces the block and its neighbour together, whichever comes first. Both were
    // copied above, before the cut, and the insert position is applied to the text after it.
    const int from = std::min(p.BlockStart, p.OtherStart);
    const int to = std::max(p.BlockStart + p.BlockLength, p.OtherStart + p.OtherLength);
    // At the end of an open text the built text must not gain a line feed: "a\nb" with the last
    // line moved up becomes "b\na".
    const bool atEnd = move ? to == length : p.InsertPosition == length;
    const QString insert = LineBlockPlanner::BuildInsertText(op, block, other, atEnd, text.endsWith('\n'));
    if (move) out.remove(from, to - from);
    out.insert(p.InsertPosition, insert);
    return {out, p.NewSelectionStart, p.NewSelectionEnd};
}

struct Row {
    const char* name;
    const char* text;
    int selStart, selEnd;
    LineBlockOp op;
    const char* expected;
    int newStart, newEnd;
};

const Row kRows[] = {
    {"two lines up change place with the line above", "a\nb\nc\n", 2, 5, LineBlockOp::MoveUp, "b\nc\na\n", 0, 3},
    {"last line up keeps no final line feed", "a\nb", 3, 3, LineBlockOp::MoveUp, "b\na", 1, 1},
    {"selection ending at a line start leaves that line", "a\nb\nc\nd\n", 2, 6, LineBlockOp::MoveDown,
     "a\nd\nb\nc\n", 4, 8},
    {"down over the open last line: the caret stays on the moved line", "A\nB", 0, 0, LineBlockOp::MoveDown, "B\nA", 2,
     2},
    {"down over the open last line keeps a selection on the block", "x\nA\nB", 2, 3, LineBlockOp::MoveDown, "x\nB\nA",
     4, 5},
    {"down in the middle", "a\nb\nc\n", 0, 1, LineBlockOp::MoveDown, "b\na\nc\n", 2, 3},
    {"copy above: selected where the block was", "a\nb\n", 2, 3, LineBlockOp::DuplicateAbove, "a\nb\nb\n", 2, 3},
    {"copy below: one block further down", "a\nb\nc", 2, 3, LineBlockOp::DuplicateBelow, "a\nb\nb\nc", 4, 5},
    {"copy below the open last line adds the line feed before the copy", "a\nb", 2, 3, LineBlockOp::DuplicateBelow,
     "a\nb\nb", 4, 5},
    {"copy of a two-line block below", "a\nb\n", 0, 3, LineBlockOp::DuplicateBelow, "a\nb\na\nb\n", 4, 7},
};

}  // namespace

TEST(LineBlockPlanner, PlansMovesAndCopies) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const Edited e = Apply(QString::fromUtf8(r.text), r.selStart, r.selEnd, r.op);
        EXPECT_EQ(e.text.toStdString(), std::string(r.expected));
        EXPECT_EQ(e.selStart, r.newStart);
        EXPECT_EQ(e.selEnd, r.newEnd);
    }
}

TEST(LineBlockPlanner, AnOpOutsideTheFourIsAnErrorNamingOp) {
    const std::vector<int> starts{0, 2};
    try {
        // The other arguments fit a text such as "a\nb", so the operation alone can be the cause
        // of the error.
        LineBlockPlanner::Plan(0, 0, 2, static_cast<LineBlockOp>(4), starts, 3, 0, 0);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("op"), std::string::npos);
    }
}
