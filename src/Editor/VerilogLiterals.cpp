#include "Editor/VerilogLiterals.h"

#include "Text/HdlReader.h"

#include <algorithm>

namespace {

// The lexer's style numbers.
constexpr char kDefault = 0;
constexpr char kComment = 1;
constexpr char kCommentLine = 2;
constexpr char kCommentDoc = 3;
constexpr char kCommentLineDoc = 15;
constexpr char kNumber = 4;
constexpr char kString = 6;
constexpr char kOperator = 10;
constexpr char kIdentifier = 11;
constexpr char kRegex = 14;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// As the lexer has them: "$" and "@" start a word but do not go on one.
bool IsWordStart(char c) { return IsAlpha(c) || c == '_' || c == '$' || c == '@' || IsHigh(c); }
bool IsWord(char c) { return IsAlpha(c) || c == '_' || IsHigh(c) || IsDigit(c); }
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


// A sized literal the lexer took as a number with a digit separator, but ended early: at a "?"
// digit or at the blank after its base ("4'bx?1", "8'h FF"). Its end, or -1 when it is whole.
qsizetype CutLiteralEnd(QByteArrayView line, QByteArrayView styles, qsizetype at) {
    if (line[at] != '\'' || at == 0) return -1;
    const int st = static_cast<unsigned char>(styles[at]);
    if (st != kNumber && st != VerilogLiterals::kUserLiteral) return -1;
    const qsizetype e = LiteralEnd(line, at, ContentEnd(line));
    for (qsizetype k = at; k < e; ++k) {
        const int sk = static_cast<unsigned char>(styles[k]);
        const bool blank = line[k] == ' ' || line[k] == '\t';
        if (blank ? sk != kDefault : sk != kNumber && sk != VerilogLiterals::kUserLiteral) return e;
    }
    return -1;
}

// A literal's bytes as numbers, the blanks inside it ("8'h FF") as blanks.
void PaintLiteral(QByteArrayView line, char* styles, qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to; ++k) styles[k] = line[k] == ' ' || line[k] == '\t' ? kDefault : kNumber;
}

}  // namespace

bool VerilogLiterals::Misread(QByteArrayView line, QByteArrayView styles) {
    const qsizetype n = std::min(line.size(), styles.size());
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(styles[i]) == kUserLiteral || CutLiteralEnd(line, styles, i) >= 0) return true;
    return CharacterStart(line, styles, 0) >= 0;
}

void VerilogLiterals::StyleFrom(QByteArrayView s, QByteArray& styles, qsizetype from, WordStyle wordStyle) {
    const qsizetype end = ContentEnd(s);
    // A backslash that ends the line continues it: the lexer carries what is open over it.
    const bool continued = end > from && s[end - 1] == '\\';
    char* st = styles.data();
    const auto paint = [st](qsizetype a, qsizetype b, char style) {
        for (qsizetype k = a; k < b; ++k) st[k] = style;
    };
    // The last character outside blanks and comments, as the lexer keeps it: a "/" after one of
    // these opens a JavaScript pattern in the lexer.
    char prev = '\0';
    for (qsizetype k = from - 1; k >= 0; --k) {
        const int style = static_cast<unsigned char>(st[k]);
        if (s[k] == ' ' || s[k] == '\t' || style <= kCommentDoc || style == kCommentLineDoc) continue;
        prev = s[k];
        break;
    }
    // The lexer's test for "x++ / y": the nearest "+" or "-" before is doubled.
    const auto postfix = [s](qsizetype at) {
        for (qsizetype k = at - 1; k > 0; --k)
            if (s[k] == '+' || s[k] == '-') return s[k - 1] == s[k];
        return false;
    };
    const HdlReader::ByteSource content = HdlReader::Source(s.first(end));
    char eol = kDefault;
    qsizetype prefix = -1;  // where a string's C prefix began
    qsizetype i = from;
    while (i < end) {
        const char c = s[i];
        const char next = i + 1 < end ? s[i + 1] : '\0';
        const qsizetype at = i;
        const QByteArrayView rest(s.data() + i, end - i);
        const HdlReader::Opens opens = HdlReader::At(content, i);
        if (opens == HdlReader::Opens::LineComment) {
            // "///" and "//!" are the lexer's documentation comments; to the line's end, its line
            // end included.
            const bool doc = (rest.startsWith("///") && !rest.startsWith("////")) || rest.startsWith("//!");
            paint(i, s.size(), doc ? kCommentLineDoc : kCommentLine);
            return;
        }
        if (opens == HdlReader::Opens::BlockComment) {
            const bool doc = (rest.startsWith("/**") && !rest.startsWith("/**/")) || rest.startsWith("/*!");
            const char style = doc ? kCommentDoc : kComment;
            const qsizetype close = QByteArrayView(s.data() + i + 2, end - i - 2).indexOf("*/");
            if (close < 0) {
                paint(i, end, style);
                eol = style;
                i = end;
            } else {
                paint(i, i + 2 + close + 2, style);
                i += 2 + close + 2;
            }
            continue;
        }
        if (c == '/' && prev != '\0' && QByteArrayView("([{=,:;!%^&*|?~+-").contains(prev) &&
            !((prev == '+' || prev == '-') && postfix(at))) {
            // The lexer's JavaScript pattern: to the next "/" outside a class, with its flags.
            qsizetype j = i + 1;
            bool inClass = false;
            while (j < end && (inClass || s[j] != '/')) {
                if (s[j] == '\\' && j + 1 < end) ++j;
                else if (s[j] == '[') inClass = true;
                else if (s[j] == ']') inClass = false;
                ++j;
            }
            if (j < end) {
                ++j;
                while (j < end && s[j] >= 'a' && s[j] <= 'z') ++j;
                paint(i, j, kRegex);
                i = j;
            } else {
                paint(i, s.size(), kRegex);
                return;
            }
            prev = s[i - 1];
            continue;
        }
        if (c == '"') {
            const qsizetype first = prefix >= 0 ? prefix : i;
            prefix = -1;
            qsizetype j = i + 1;
            while (j < end && s[j] != '"') j += s[j] == '\\' && j + 1 < end ? 2 : 1;
            if (j < end) {
                // A suffix after the closing quote is a C++ literal's: it goes with the string as
                // a suffixed number goes, restyled as one.
                qsizetype k = j + 1;
                const bool suffixed = k < end && s[k] == '_';
                while (suffixed && k < end && (IsWord(s[k]) || s[k] == '.')) ++k;
                paint(first, j + 1, kString);
                if (suffixed) paint(first, k, kNumber);
                i = k;
                prev = s[k - 1];
                continue;
            }
            // Unclosed: marked to the line's end, unless the line goes on and the string with it.
            paint(first, s.size(), continued ? kString : kStringEol);
            return;
        }
        if (c == '\'') {
            const qsizetype e = LiteralEnd(s, i, end);
            if (e > i) {
                PaintLiteral(s, st, i, e);
                i = e;
            } else {
                st[i++] = kOperator;
            }
            prev = s[i - 1];
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(next))) {
            // Once an underscore came, the lexer reads the rest as a suffix: no exponent sign,
            // no apostrophe.
            bool suffix = false;
            qsizetype j = i + 1;
            while (j < end) {
                const char d = s[j];
                const bool sign = (d == '+' || d == '-') &&
                                  (s[j - 1] == 'e' || s[j - 1] == 'E' || s[j - 1] == 'p' || s[j - 1] == 'P');
                if (d == '_') suffix = true;
                if (IsWord(d) || d == '.' || (sign && !suffix)) {
                    ++j;
                } else if (d == '\'' && !suffix) {
                    const qsizetype e = LiteralEnd(s, j, end);
                    if (e == j) break;
                    j = e;
                } else {
                    break;
                }
            }
            PaintLiteral(s, st, i, j);
            i = j;
            prev = s[i - 1];
            continue;
        }
        if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < end && IsWord(s[j])) ++j;
            const QByteArrayView word(s.data() + i, j - i);
            if (j < end && s[j] == '"' && (word == "L" || word == "u" || word == "U" || word == "u8")) {
                prefix = i;  // a C string prefix: the lexer takes it with the string
                i = j;
                continue;
            }
            // A word the line's continuation runs into is no keyword to the lexer.
            const bool runsOn = continued && j == end - 1;
            paint(i, j, runsOn ? kIdentifier : static_cast<char>(wordStyle(word)));
            i = j;
            prev = s[i - 1];
            continue;
        }
        st[i++] = IsOperator(c) ? kOperator : kDefault;
        if (st[i - 1] == kOperator) prev = c;
    }
    if (continued && end - 1 > from && eol == kDefault) {
        // The token just before the backslash goes on over it and the line end.
        const char before = st[end - 2];
        const char b = s[end - 2];
        if (b != ' ' && b != '\t' && b != '"' && b != '/' &&
            (before == kOperator || before == kNumber || before == kIdentifier)) {
            st[end - 1] = before;
            eol = before;
        }
    }
    paint(end, s.size(), eol);
}

bool VerilogLiterals::RestyleLine(QByteArrayView line, QByteArray& styles, WordStyle wordStyle) {
    if (styles.size() != line.size() || !Misread(line, styles)) return false;
    const qsizetype at = CharacterStart(line, styles, 0);
    const qsizetype upTo = at >= 0 ? at : line.size();
    for (qsizetype i = 0; i < upTo; ++i) {
        if (const qsizetype e = CutLiteralEnd(line, styles, i); e >= 0) PaintLiteral(line, styles.data(), i, e);
    }
    for (char& st : styles)
        if (static_cast<unsigned char>(st) == kUserLiteral) st = kNumber;
    if (at >= 0) StyleFrom(line, styles, at, wordStyle);
    return true;
}
