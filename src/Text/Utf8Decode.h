#pragma once

#include <QtGlobal>

// UTF-8 decoding of one character in bytes read through `at(i)` (an unsigned byte for each
// position below `size`), as the editor's text decoding reads them.
namespace Utf8Decode {

// The code point at byte `i` goes to `cp`; the result is its byte length, or 0 where the bytes are
// no valid character (the decoded text has U+FFFD there).
template <class ByteAt>
int At(const ByteAt& at, qsizetype size, qsizetype i, char32_t& cp) {
    const unsigned char c = at(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    int len = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + len > size) return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char x = at(i + k);
        if ((x & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (x & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Whether the character ending at byte `i` (0 < i <= size, beyond ASCII) decodes whole and its code
// point, in `cp`, passes `accept`.
template <class ByteAt, class Accept>
bool CharBefore(const ByteAt& at, qsizetype size, qsizetype i, const Accept& accept) {
    qsizetype s = i - 1;
    while (s > 0 && i - s < 4 && (at(s) & 0xC0) == 0x80) --s;
    char32_t cp = 0;
    return At(at, size, s, cp) == i - s && accept(cp);
}

}  // namespace Utf8Decode
