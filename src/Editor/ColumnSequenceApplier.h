#pragma once

#include <QString>
#include <QStringList>

class Sci;

// Works on the rows of an editor's rectangular selection: number sequences, flips and case
// changes, each as one undo step.
class ColumnSequenceApplier {
public:
    // Throws std::invalid_argument naming "sci" for a null editor.
    explicit ColumnSequenceApplier(Sci* sci);

    // A rectangular selection whose anchor and caret differ and lie on different lines.
    bool IsColumnSelection() const;
    // The rows can be read and every one is a number.
    bool IsAllDigits() const;
    // Mode 0 increasing, 1 decreasing, otherwise flip. False with the reason in message.
    bool TryApplySequence(int mode, QString& message);
    bool TryApplyCase(bool upper, QString& message);

    // The rows' segments, top to bottom; false when there is no column selection.
    bool TryGetRowSegs(QStringList& segments) const;
    // Replaces each row's segment (text k on line top + k) in one undo step.
    void ReplaceSegments(const QStringList& texts);
    int ClampToLineEnd(int line, int position) const;

private:
    struct Rect {
        int top = 0, bottom = 0, left = 0, right = 0;
    };
    bool TryGetRect(Rect& r) const;
    bool TryRows(QStringList& segments, QString& message) const;

    Sci* m_sci;
};
