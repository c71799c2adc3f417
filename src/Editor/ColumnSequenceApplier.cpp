#include "Editor/ColumnSequenceApplier.h"

#include "Editor/Sci.h"

#include <stdexcept>

ColumnSequenceApplier::ColumnSequenceApplier(Sci* sci) : m_sci(sci) {
    if (!sci) throw std::invalid_argument("sci");
}

bool ColumnSequenceApplier::IsColumnSelection() const {
    if (!m_sci->IsRectSelection()) return false;
    const int anchor = static_cast<int>(m_sci->DF(QsciScintillaBase::SCI_GETRECTANGULARSELECTIONANCHOR));
    const int caret = static_cast<int>(m_sci->DF(QsciScintillaBase::SCI_GETRECTANGULARSELECTIONCARET));
    return anchor != caret && m_sci->LineFromPosition(anchor) != m_sci->LineFromPosition(caret);
}
