#pragma once

class Sci;

// Column commands over a rectangular selection.
class ColumnSequenceApplier {
public:
    // Throws std::invalid_argument naming "sci" for a null editor.
    explicit ColumnSequenceApplier(Sci* sci);

    // A rectangle whose anchor and caret differ and lie on different lines.
    bool IsColumnSelection() const;

private:
    Sci* m_sci;
};
