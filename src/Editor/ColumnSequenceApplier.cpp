/*
 * Rewrites the text inside a rectangular selection row by row. TryGetRect turns the selection into
 * line and column bounds, TryGetRowSegs reads one string per row, the TryApply methods compute new
 * strings, and ReplaceSegments writes them back. Reading and writing each ask the editor for the
 * rectangle again, so the selection must not change in between.
 */
#include "Editor/ColumnSequenceApplier.h"

#include "Editor/ColumnSequence.h"
#include "Editor/Sci.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

const char* const kNoColumn = "当前不是列选状态";
const char* const kUnreadable = "无法读取列选内容";

// Closes the undo action also when a step throws.
struct UndoGroup {
    explicit UndoGroup(Sci* s) : sci(s) { sci->BeginUndoAction(); }
    ~UndoGroup() { sci->EndUndoAction(); }
    Sci* sci;
};

}  // namespace

ColumnSequenceApplier::ColumnSequenceApplier(Sci* sci) : m_sci(sci) {
    if (!sci) throw std::invalid_argument("sci");
}

bool ColumnSequenceApplier::TryGetRect(Rect& r) const {
    const int a = int(m_sci->DF(Sci::SCI_GETRECTANGULARSELECTIONANCHOR));
    const int c = int(m_sci->DF(Sci::SCI_GETRECTANGULARSELECTIONCARET));
    if (a == c) return false;
    const int la = m_sci->LineFromPosition(a), lc = m_sci->LineFromPosition(c);
    if (la == lc) return false;
    const int ca = m_sci->GetColumn(a), cc = m_sci->GetColumn(c);
    r = {std::min(la, lc), std::max(la, lc), std::min(ca, cc), std::max(ca, cc)};
    return true;
}

bool ColumnSequenceApplier::IsColumnSelection() const {
    Rect r;
    return TryGetRect(r);
}

int ColumnSequenceApplier::ClampToLineEnd(int line, int position) const {
    return std::min(std::max(0, m_sci->GetLineEndPosition(line)), position);
}

bool ColumnSequenceApplier::TryGetRowSegs(QStringList& segments) const {
    segments.clear();
    Rect r;
    if (!TryGetRect(r)) return false;
    for (int line = r.top; line <= r.bottom; ++line) {
        const int from = m_sci->PositionFromColumn(line, r.left);
        const int to = ClampToLineEnd(line, m_sci->PositionFromColumn(line, r.right));
        // A row with no text inside the rectangle still adds an empty string, keeping segment k on
        // line top + k; that entry also makes TryParseValues refuse the column.
        segments << (to > from ? m_sci->GetTextRange(from, to - from) : QString());
    }
    return true;
}

bool ColumnSequenceApplier::IsAllDigits() const {
    QStringList segs;
    std::vector<std::int64_t> values;
    int width = 0;
    return TryGetRowSegs(segs) && ColumnSequence::TryParseValues(segs, values, width);
}

void ColumnSequenceApplier::ReplaceSegments(const QStringList& texts) {
    Rect r;
    if (!TryGetRect(r)) return;
    {
        UndoGroup group(m_sci);
        for (int line = r.bottom; line >= r.top; --line) {
            const qsizetype k = line - r.top;
            const int from = m_sci->PositionFromColumn(line, r.left);
            const int to = ClampToLineEnd(line, m_sci->PositionFromColumn(line, r.right));
            if (to > from) m_sci->DF(Sci::SCI_DELETERANGE, uintptr_t(from), to - from);
            if (k < texts.size() && !texts[k].isEmpty()) m_sci->InsertText(from, texts[k]);
        }
    }
    // The edits can move offsets, so the selection is rebuilt from the original lines and columns,
    // running from top left to bottom right whichever way it was made.
    m_sci->DF(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(m_sci->PositionFromColumn(r.top, r.left)));
    m_sci->DF(Sci::SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(m_sci->PositionFromColumn(r.bottom, r.right)));
}

bool ColumnSequenceApplier::TryRows(QStringList& segments, QString& message) const {
    if (!IsColumnSelection()) {
        message = QString::fromUtf8(kNoColumn);
        return false;
    }
    if (!TryGetRowSegs(segments)) {
        message = QString::fromUtf8(kUnreadable);
        return false;
    }
    return true;
}

bool ColumnSequenceApplier::TryApplySequence(int mode, QString& message) {
    QStringList segs;
    if (!TryRows(segs, message)) return false;
    QStringList texts;
    if (mode == ColumnSequence::Increasing || mode == ColumnSequence::Decreasing) {
        std::vector<std::int64_t> values;
        int width = 0;
        if (!ColumnSequence::TryParseValues(segs, values, width)) {
            message = QStringLiteral("该列含非数字内容，无法生成序列");
            return false;
        }
        texts = ColumnSequence::BuildSequence(segs, values, mode, width);
    } else {
        // Any mode other than the two counting ones flips, with no need for digits, so
        // BuildSequence and its throw for unknown modes aren't involved.
        texts = segs;
        std::reverse(texts.begin(), texts.end());
    }
    ReplaceSegments(texts);
    return true;
}

bool ColumnSequenceApplier::TryApplyCase(bool upper, QString& message) {
    QStringList segs;
    if (!TryRows(segs, message)) return false;
    // The new text may differ in length, as ß becomes SS in upper case; ReplaceSegments allows
    // this because it deletes the old segment and inserts the new one.
    for (QString& s : segs) s = upper ? s.toUpper() : s.toLower();
    ReplaceSegments(segs);
    return true;
}
