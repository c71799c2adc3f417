#pragma once

#include <QColor>

class Sci;

// Styles VHDL text itself (container lexer, styles 84-92).
class VhdlHighlighter {
public:
    // Prepares styles 84-92 with the given background. Does nothing yet.
    static void InitStyles(Sci* editor, const QColor& background);
    static void Highlight(Sci* editor);
};
