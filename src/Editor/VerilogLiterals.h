#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The C-family lexer that styles Verilog reads an apostrophe as the start of a character literal
// (to the next apostrophe, or to the line's end and past a line continuation) and an underscore in
// a number as a C++ literal suffix. Verilog has neither: `'0`, `'hFF`, `8 'b1`, `int'(x)` and
// `32'd49_999_999` are numbers and operators. These rules restyle such a line as the lexer styles
// the rest of Verilog. Stateless; the styles are the lexer's own numbers.
class VerilogLiterals {
public:
    // The lexer's styles that Verilog text only gets when it was misread.
    static constexpr int kCharacter = 7;
    static constexpr int kStringEol = 12;
    static constexpr int kUserLiteral = 25;

    // Whether the line's styles hold a misreading: a number styled as a literal suffix, or a
    // character literal (or its unclosed end) that begins at an apostrophe or at the line's start.
    static bool Misread(QByteArrayView line, QByteArrayView styles);

    // Restyles the line (its bytes with its line end, one style per byte): a suffixed number
    // becomes a number, and from the first misread apostrophe on the line is styled anew, as the
    // lexer styles text without one. Keyword styles come from `wordStyle` (5, 16, 19, or 11 for
    // an identifier). Returns false when nothing was misread.
    using WordStyle = int (*)(QByteArrayView word);
    static bool RestyleLine(QByteArrayView line, QByteArray& styles, WordStyle wordStyle);

    // The styles the lexer gives a line that holds no apostrophe, from `from` on, starting outside
    // any token; the line end gets the style of what is open there (a comment), else default.
    static void StyleFrom(QByteArrayView line, QByteArray& styles, qsizetype from, WordStyle wordStyle);
};
