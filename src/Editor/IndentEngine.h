#pragma once

#include <QString>

class Sci;

// Verilog indentation of a new line after Enter.
class IndentEngine {
public:
    // Empty for a line outside the document.
    static QString GetAutoIndent(Sci* editor, int line);
    // Empty when the caret lies within the line's leading blanks.
    static QString ComputeEnterIndent(Sci* editor, int caret, int line);
    static QString ComputeIndent(const QString& lineText);
    // Strings blanked (quotes kept) and a line comment blanked.
    static QString MaskCode(const QString& text);
};
