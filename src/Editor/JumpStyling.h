#pragma once

class Sci;

// A jump far into a large C-family document styles only what it comes to show. The text jumped
// over is left unstyled when nothing in it runs on across a line end (a block comment, a raw
// string, a continued line), so that the lexer may start where the view lands as it would after
// that text; it is styled for real, from
// where the lexer had stopped, once the view shows any of it or the text before its end changes.
class JumpStyling {
public:
    // Watches the editor's Ctrl+End and its paints.
    static void Install(Sci* editor);
    // Before the editor is made to show the 0-based line.
    static void BeforeJump(Sci* editor, int line);
    // Bytes a jump must pass over before it skips their styling.
    static constexpr long kMinSkipBytes = 1 << 20;
};
