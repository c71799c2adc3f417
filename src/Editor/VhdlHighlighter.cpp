#include "Editor/VhdlHighlighter.h"

// Entry points only until VHDL styling lands.
void VhdlHighlighter::InitStyles(Sci*, const QColor&) {}
void VhdlHighlighter::Highlight(Sci*) {}
