/*
 * Computes a style for each character of JSON text and hands the result to StyleRuns, which
 * restyles the editor with it. Styles works on an array with one entry per UTF-16 unit, where 0
 * means not yet styled; strings are placed before numbers, literals and marks, which fill only
 * free entries, and keys are then picked out of the strings. InitStyles sets the colours those
 * style numbers show in.
 */
#include "Editor/JsonHighlighter.h"

#include "Editor/Sci.h"
#include "Editor/StyleRuns.h"

#include <QRegularExpression>

namespace {

struct Patterns {
    // A backslash is taken together with the character after it, so an escaped quote does not end
    // the string; text without a closing quote does not match.
    QRegularExpression string{QStringLiteral(R"("[^"\\]*(?:\\.[^"\\]*)*")")};
    QRegularExpression number{QStringLiteral(R"(-?\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)")};
    QRegularExpression literal{QStringLiteral(R"(\b(true|false|null)\b)")};
    QRegularExpression url{QStringLiteral(R"(https?://[^\s"]+)")};
};

const Patterns& P() {
    static const Patterns p;
    return p;
}

}  // namespace

void JsonHighlighter::WriteByte(std::vector<unsigned char>& styles, const QRegularExpression& pattern, int style,
                                const QString& text, bool overwrite) {
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        for (qsizetype k = m.capturedStart(); k < m.capturedEnd(); ++k) {
            if (overwrite || styles[k] == 0) styles[k] = static_cast<unsigned char>(style);
        }
    }
}

QByteArray JsonHighlighter::Styles(const QString& text) {
    const Patterns& p = P();
    std::vector<unsigned char> st(static_cast<size_t>(text.size()), 0);
    WriteByte(st, p.url, kUrl, text, true);
    WriteByte(st, p.string, kString, text, true);
    // No overwriting from here on, so digits, true or a brace inside a string keep the string
    // style.
    WriteByte(st, p.number, kNumber, text, false);
    WriteByte(st, p.literal, kLiteral, text, false);
    // The one-character classes, scanned directly: same result as their patterns, without a match
    // object per brace or comma.
    const QChar* u = text.constData();
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (st[k] != 0) continue;
        switch (u[k].unicode()) {
        case u'{': case u'}': case u'[': case u']': st[k] = kBrace; break;
        case u':': case u',': st[k] = kPunct; break;
        default: break;
        }
    }
    // A string that a colon follows, with only white space between, is a key.
    for (qsizetype c = text.indexOf(u':'); c >= 0; c = text.indexOf(u':', c + 1)) {
        qsizetype close = c - 1;
        while (close >= 0 && text[close].isSpace()) --close;
        // In {"a" : 1} the colon is at 5, close lands on 3 and open on 1, so 1 to 3 become the
        // key. The colon in "a:b" has no quote right before it and is skipped.
        if (close < 1 || text[close] != u'"') continue;
        const qsizetype open = text.lastIndexOf(u'"', close - 1);
        if (open < 0) continue;
        for (qsizetype k = open; k <= close; ++k) {
            if (st[k] == kString) st[k] = kKey;
        }
    }
    // Must come last, as 0 marks the free entries in the passes above.
    for (auto& s : st) {
        if (s == 0) s = kDefault;
    }
    return StyleRuns::CharsToBytes(st, text);
}

void JsonHighlighter::InitStyles(Sci* editor, const QColor& background) {
    if (!editor) return;
    static const QColor dark[] = {{212, 212, 212}, {206, 145, 120}, {156, 220, 254}, {181, 206, 168},
                                  {86, 156, 214},  {255, 215, 0},   {200, 200, 200}, {86, 156, 214}};
    static const QColor light[] = {{26, 26, 26}, {163, 21, 21},  {0, 0, 200},     {9, 134, 88},
                                   {0, 0, 255},  {150, 100, 0}, {100, 100, 100}, {0, 0, 200}};
    const QColor* fg = background.lightnessF() < 0.5 ? dark : light;
    // Both palettes follow the order of the constants from kDefault to kUrl, so entry 2 colours
    // kKey.
    for (int k = 0; k <= kUrl - kDefault; ++k) {
        editor->SetStyleFore(kDefault + k, fg[k]);
        editor->SetStyleBack(kDefault + k, background);
    }
}

void JsonHighlighter::Highlight(Sci* editor) { StyleRuns::Restyle(editor, Styles); }

void JsonHighlighter::HighlightChange(Sci* editor) { StyleRuns::RestyleChange(editor, Styles); }
