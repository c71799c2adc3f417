#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

class QsciScintillaBase;
class Sci;

// Styles VHDL text itself (container lexer, styles 84-92).
class VhdlHighlighter {
public:
    static constexpr int kDefault = 84;
    static constexpr int kComment = 85;
    static constexpr int kNumber = 86;
    static constexpr int kString = 87;
    static constexpr int kKeyword = 88;
    static constexpr int kPortMode = 89;
    static constexpr int kType = 90;
    static constexpr int kBuiltin = 91;
    static constexpr int kOperator = 92;

    // Styles 84-92 get the current theme's foregrounds and the given background.
    static void InitStyles(Sci* editor, const QColor& background);
    // Restyles the editor's whole text; nothing for an empty document.
    static void Highlight(Sci* editor);
    // Restyles after edits: only the lines from a safe start before them to one after them.
    static void HighlightChange(Sci* editor);
    // A line start where no token of the styler crosses: the start of the text, or one after a line
    // feed that a quote does not precede (a character literal may hold the line feed).
    static bool SafeStart(QsciScintillaBase* editor, long position);
    // One style (84-92) per UTF-8 byte of the text.
    static QByteArray Styles(const QString& text);
    // 88-92 by the word classes (case ignored), 0 for any other word.
    static int Classify(const QString& word);
    static bool IsHex(QChar ch);
};
