#pragma once

#include <QColor>

class Sci;

// Styles JSON text itself (container lexer, styles 76-83).
class JsonHighlighter {
public:
    // Prepares styles 76-83 for the given background. Does nothing yet.
    static void InitStyles(Sci* editor, const QColor& background);
    // Styles the editor's whole text. Does nothing yet.
    static void Highlight(Sci* editor);
};
