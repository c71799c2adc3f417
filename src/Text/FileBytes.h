#pragma once

#include "Text/TextEncoding.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Byte scans the parts of FileUtil share.
namespace FileBytes {

// Index of the first byte >= 0x80, or n when there is none.
inline qsizetype FirstHighByte(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    // 32 bytes a step, one test for all of them: the compiler keeps the loop in vector registers.
    for (; i + 32 <= n; i += 32) {
        quint64 w[4];
        std::memcpy(w, p + i, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
    }
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80) return i;
    return n;
}

// Whether every byte is below 0x80.
inline bool AllBelow80(const unsigned char* p, qsizetype n) {
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        quint64 w[4];
        std::memcpy(w, p + i, 32);
        any |= w[0] | w[1] | w[2] | w[3];
    }
    for (; i < n; ++i) any |= p[i];
    return (any & 0x8080808080808080ULL) == 0;
}

inline bool HasMark(const QByteArray& b, TextEncoding* enc) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    if (b.size() > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        *enc = TextEncoding::Utf8Bom;
        return true;
    }
    if (b.size() > 1 && p[0] == 0xFF && p[1] == 0xFE) {
        *enc = TextEncoding::Utf16Le;
        return true;
    }
    if (b.size() > 1 && p[0] == 0xFE && p[1] == 0xFF) {
        *enc = TextEncoding::Utf16Be;
        return true;
    }
    return false;
}

}  // namespace FileBytes
