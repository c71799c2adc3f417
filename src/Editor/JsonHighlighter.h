#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

class QRegularExpression;
class Sci;

// Styles JSON text itself (container lexer, styles 76-83).
class JsonHighlighter {
public:
    static constexpr int kDefault = 76;
    static constexpr int kString = 77;
    static constexpr int kKey = 78;
    static constexpr int kNumber = 79;
    static constexpr int kLiteral = 80;
    static constexpr int kBrace = 81;
    static constexpr int kPunct = 82;
    static constexpr int kUrl = 83;

    // Styles 76-83 get the dark palette on a background of lightness below 0.5, else the light one.
    static void InitStyles(Sci* editor, const QColor& background);
    // Restyles the editor's whole text; nothing for an empty document.
    static void Highlight(Sci* editor);
    // Restyles after edits: a large document about them at once and whole after a pause.
    static void HighlightChange(Sci* editor);
    // One style (76-83) per UTF-8 byte of the text.
    static QByteArray Styles(const QString& text);
    // Every character of each match gets the style; without overwrite only those still unstyled (0).
    static void WriteByte(std::vector<unsigned char>& styles, const QRegularExpression& pattern, int style,
                          const QString& text, bool overwrite);
};
