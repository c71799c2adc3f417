/*
 * Checks bytes against UTF-8 and ASCII, searches ASCII text for a word, and relates UTF-8 lengths
 * to UTF-16 ones. The full classification backs the yes-or-no UTF-8 checks, while the prefix check
 * walks the bytes itself because it must tell a cut-off character from a wrong one. The word
 * search expects a lower-cased, non-empty ASCII word, which both of its callers make sure of
 * first.
 */
#include "Text/FileUtil.h"

#include "Text/FileBytes.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <iterator>

// UTF-8 and ASCII checks over bytes, and the UTF-8 widths of UTF-16 text.

using FileBytes::AllBelow80;
using FileBytes::FirstHighByte;

namespace {

// Bytes a UTF-8 sequence takes by its lead byte; 0 for a byte that cannot lead.
inline int SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they cannot lead.
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    // 0xF5 to 0xF7 pass here although they lie above U+10FFFF; ClassifyUtf8 then reports them as
    // Loose.
    if (b >= 0xF0 && b <= 0xF7) return 4;
    return 0;
}

inline bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Whether the ASCII `word` occurs in the ASCII characters, ignoring case.
template <typename C>
bool HoldsAsciiWord(const C* p, qsizetype n, const QByteArray& w) {
    if constexpr (sizeof(C) == 1) {
        const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
        // Starts at the second character, as memchr has already matched the first.
        const auto at = [&](qsizetype i) {
            for (qsizetype k = 1; k < w.size(); ++k)
                if (lower(p[i + k]) != w[k]) return false;
            return true;
        };
        const char first = w[0];
        const char other = first >= 'a' && first <= 'z' ? char(first - 32) : first;
        // One pass for each case of the first letter; a first character without a case needs only
        // one.
        for (const char c : {first, other}) {
            for (qsizetype i = 0; i + w.size() <= n;) {
                // Covers only starts where the whole word still fits: 10 bytes and a word of 4
                // give 7 starts, 0 to 6.
                const void* hit = std::memchr(p + i, c, size_t(n - w.size() + 1 - i));
                if (!hit) break;
                i = static_cast<const C*>(hit) - p;
                if (at(i)) return true;
                ++i;
            }
            if (other == first) break;
        }
    } else {
        // Skips ahead by up to the word's length at a time (Horspool): most characters are never
        // looked at.
        const auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        const qsizetype m = w.size();
        qsizetype skip[128];
        std::fill(std::begin(skip), std::end(skip), m);
        // For "begin" the shifts are b 4, e 3, g 2, i 1 and 5 for the rest. The last letter is
        // left out, since its shift would be 0 and the search would stand still. A repeated letter
        // keeps its smallest shift, so no match is jumped over.
        for (qsizetype k = 0; k + 1 < m; ++k) {
            const unsigned c = static_cast<unsigned char>(w[k]);
            skip[c] = m - 1 - k;
            if (c >= 'a' && c <= 'z') skip[c - 32] = m - 1 - k;
        }
        for (qsizetype i = 0; i + m <= n;) {
            qsizetype k = m - 1;
            while (k >= 0 && fold(p[i + k]) == static_cast<unsigned char>(w[k])) --k;
            if (k < 0) return true;
            const unsigned last = p[i + m - 1];
            // A unit of 128 or more cannot be in the word, so the window moves past it whole.
            i += last < 128 ? skip[last] : m;
        }
    }
    return false;
}

// The word lower-cased, or empty when it is empty or not ASCII.
QByteArray AsciiLower(const QString& word) {
    for (QChar c : word)
        if (c.unicode() >= 0x80) return {};
    return word.toLatin1().toLower();
}

}  // namespace

FileUtil::Utf8Form FileUtil::ClassifyUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = FirstHighByte(p, n);
    if (i >= n) return Utf8Form::Ascii;
    bool exact = true;
    while (i < n) {
        const unsigned char b = p[i];
        const int len = SequenceLength(b);
        // A sequence cut off by the end is invalid here, because these bytes are taken as
        // complete.
        if (len == 0 || i + len > n) return Utf8Form::Invalid;
        for (int k = 1; k < len; ++k)
            if (!IsContinuation(p[i + k])) return Utf8Form::Invalid;
        // In range: `i` always stands on a byte of 0x80 or above, so `len` is at least 2.
        const unsigned char c = p[i + 1];
        // Overlong three- and four-byte forms, surrogates, code points above U+10FFFF.
        if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) || b > 0xF4 ||
            (b == 0xF4 && c > 0x8F))
            exact = false;
        i += len;
        i += FirstHighByte(p + i, n - i);
    }
    return exact ? Utf8Form::Exact : Utf8Form::Loose;
}

qsizetype FileUtil::Utf16Length(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // The lead byte carries the whole count, so the counts of split pieces add up: C3 A9 gives
        // 1, F0 9F 98 80 gives 2.
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units;  // a surrogate pair
    }
    return units;
}

bool FileUtil::IsValidUtf8(const QByteArray& bytes) { return ClassifyUtf8(bytes) != Utf8Form::Invalid; }

bool FileUtil::IsExactUtf8(QByteArrayView bytes) {
    const Utf8Form form = ClassifyUtf8(bytes);
    return form == Utf8Form::Ascii || form == Utf8Form::Exact;
}

int FileUtil::ValidateUtf8Prefix(const QByteArray& bytes, qsizetype length) {
    if (length <= 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = qMin(length, bytes.size());
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int len = SequenceLength(b);
        if (len == 0) return 1;
        // Checks the bytes that are there before calling the sequence cut off: a prefix ending in
        // E4 B8 gives 2, one ending in E4 41 gives 1.
        const qsizetype avail = qMin<qsizetype>(len, n - i);
        for (qsizetype k = 1; k < avail; ++k)
            if (!IsContinuation(p[i + k])) return 1;
        if (avail < len) return 2;
        i += len;
    }
    return 0;
}

bool FileUtil::IsAscii(QByteArrayView bytes) {
    return AllBelow80(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool FileUtil::AsciiWithout(const QByteArray& bytes, const QString& word) {
    const QByteArray w = AsciiLower(word);
    // False means "not ruled out", so a word that cannot be searched for gets that answer.
    if (w.isEmpty()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (FirstHighByte(p, n) != n) return false;
    return !HoldsAsciiWord(p, n, w);
}

bool FileUtil::AsciiWithout(QStringView asciiText, const QString& word) {
    const QByteArray w = AsciiLower(word);
    if (w.isEmpty()) return false;
    return !HoldsAsciiWord(asciiText.utf16(), asciiText.size(), w);
}

std::vector<int> FileUtil::BuildCharToByteMap(const QString& text) {
    const qsizetype n = text.size();
    std::vector<int> map(static_cast<size_t>(n) + 1);
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    int count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        map[i] = count;
        bool pair = false;
        count += Utf8Width(u, n, i, &pair);
        // The second half of a pair gets the offset after the character: "a", an emoji and "b" map
        // to 0, 1, 5, 5, 6.
        if (pair) map[++i] = count;
    }
    map[n] = count;
    return map;
}
