#include "Editor/VerilogLiterals.h"

#include <algorithm>

namespace {

// The lexer's style numbers.
constexpr char kDefault = 0;
constexpr char kComment = 1;
constexpr char kCommentLine = 2;
constexpr char kNumber = 4;
constexpr char kString = 6;
constexpr char kOperator = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool IsWordStart(char c) { return IsAlpha(c) || c == '_' || c == '$' || IsHigh(c); }
bool IsWord(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsBase(char c) { return c == 'b' || c == 'B' || c == 'o' || c == 'O' || c == 'd' || c == 'D' || c == 'h' || c == 'H'; }
bool IsBasedDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' || c == 'z' ||
           c == 'Z' || c == '?' || c == '_';
}
bool IsFill(char c) { return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z'; }
bool IsOperator(char c) {
    switch (c) {
    case '%': case '^': case '&': case '*': case '(': case ')': case '-': case '+': case '=': case '|':
    case '{': case '}': case '[': case ']': case ':': case ';': case '<': case '>': case ',': case '/':
    case '?': case '!': case '.': case '~':
        return true;
    default: return false;
    }
}

// Where the content of the line ends: before its line end.
qsizetype ContentEnd(QByteArrayView line) {
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    return n;
}

// The end of an apostrophe literal at `at` (the apostrophe): a based number ('hFF, 'sb1, 'd 7) or
// an unsized fill ('0 '1 'x 'z); `at` itself when the apostrophe is a cast or a pattern's.
qsizetype LiteralEnd(QByteArrayView s, qsizetype at, qsizetype end) {
    qsizetype i = at + 1;
    if (i < end && (s[i] == 's' || s[i] == 'S') && i + 1 < end && IsBase(s[i + 1])) ++i;
    if (i < end && IsBase(s[i])) {
        qsizetype j = i + 1;
        while (j < end && (s[j] == ' ' || s[j] == '\t')) ++j;
        if (j < end && IsBasedDigit(s[j])) {
            while (j < end && IsBasedDigit(s[j])) ++j;
            return j;
        }
    }
    if (at + 1 < end && IsFill(s[at + 1]) && (at + 2 >= end || !IsWord(s[at + 2]))) return at + 2;
    return at;
}

}  // namespace

namespace {

// Where a character literal the lexer saw begins: at its apostrophe, after a C prefix (u'0, L'1),
// or carried over from the line before; -1 for none. Starting at `from`.
qsizetype CharacterStart(QByteArrayView line, QByteArrayView styles, qsizetype from) {
    const qsizetype n = std::min(line.size(), styles.size());
    for (qsizetype i = from; i < n; ++i) {
        const int st = static_cast<unsigned char>(styles[i]);
        if (st != VerilogLiterals::kCharacter && st != VerilogLiterals::kStringEol) continue;
        if (i > 0 && static_cast<unsigned char>(styles[i - 1]) == st) continue;
        const char c = line[i];
        if (i == 0 || c == '\'' || ((c == 'u' || c == 'U' || c == 'L') && i + 1 < n && line[i + 1] == '\'')) return i;
    }
    return -1;
}

}  // namespace

bool VerilogLiterals::Misread(QByteArrayView line, QByteArrayView styles) {
    const qsizetype n = std::min(line.size(), styles.size());
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(styles[i]) == kUserLiteral) return true;
    return CharacterStart(line, styles, 0) >= 0;
}

void VerilogLiterals::StyleFrom(QByteArrayView s, QByteArray& styles, qsizetype from, WordStyle wordStyle) {
    const qsizetype end = ContentEnd(s);
    char* st = styles.data();
    const auto paint = [st](qsizetype a, qsizetype b, char style) {
        for (qsizetype k = a; k < b; ++k) st[k] = style;
    };
    char eol = kDefault;
    qsizetype i = from;
    while (i < end) {
        const char c = s[i];
        const char next = i + 1 < end ? s[i + 1] : '\0';
        if (c == '/' && next == '/') {
            // To the line's end, its line end included.
            paint(i, s.size(), kCommentLine);
            return;
        }
        if (c == '/' && next == '*') {
            const qsizetype close = QByteArrayView(s.data() + i + 2, end - i - 2).indexOf("*/");
            if (close < 0) {
                paint(i, end, kComment);
                eol = kComment;
                i = end;
            } else {
                paint(i, i + 2 + close + 2, kComment);
                i += 2 + close + 2;
            }
            continue;
        }
        if (c == '"') {
            qsizetype j = i + 1;
            while (j < end && s[j] != '"') j += s[j] == '\\' && j + 1 < end ? 2 : 1;
            if (j < end) {
                paint(i, j + 1, kString);
                i = j + 1;
            } else {
                // Unclosed: the lexer marks it to the line's end.
                paint(i, s.size(), static_cast<char>(kStringEol));
                return;
            }
            continue;
        }
        if (c == '\'') {
            const qsizetype e = LiteralEnd(s, i, end);
            if (e > i) {
                paint(i, e, kNumber);
                i = e;
            } else {
                st[i++] = kOperator;
            }
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(next))) {
            qsizetype j = i + 1;
            while (j < end) {
                const char d = s[j];
                if (IsWord(d) || d == '.' ||
                    ((d == '+' || d == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E' || s[j - 1] == 'p' || s[j - 1] == 'P'))) {
                    ++j;
                } else if (d == '\'') {
                    const qsizetype e = LiteralEnd(s, j, end);
                    if (e == j) break;
                    j = e;
                } else {
                    break;
                }
            }
            paint(i, j, kNumber);
            i = j;
            continue;
        }
        if (IsWordStart(c) || c == '@') {  // the lexer starts a word at "@" too
            qsizetype j = i + 1;
            while (j < end && IsWord(s[j])) ++j;
            paint(i, j, static_cast<char>(wordStyle(QByteArrayView(s.data() + i, j - i))));
            i = j;
            continue;
        }
        st[i++] = IsOperator(c) ? kOperator : kDefault;
    }
    paint(end, s.size(), eol);
}

bool VerilogLiterals::RestyleLine(QByteArrayView line, QByteArray& styles, WordStyle wordStyle) {
    if (styles.size() != line.size() || !Misread(line, styles)) return false;
    for (char& st : styles)
        if (static_cast<unsigned char>(st) == kUserLiteral) st = kNumber;
    if (const qsizetype at = CharacterStart(line, styles, 0); at >= 0) StyleFrom(line, styles, at, wordStyle);
    return true;
}
