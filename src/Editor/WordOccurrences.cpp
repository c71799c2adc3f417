/*
 * Finds the places of a word in a document held as two memory blocks around a gap, and sorts out
 * which of them are whole words outside comments. FindAll collects every match, overlapping ones
 * included; FromAll walks them in ascending order and asks a CommentCursor, which reads the
 * document forwards only as far as needed. DeclarationWindows takes the same list and returns the
 * stretches of text in which the word may be declared. Positions are byte offsets into the joined
 * text, and ranges exclude their end.
 */
#include "Editor/WordOccurrences.h"

#include "Text/HdlReader.h"
#include "Text/Utf8Decode.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// ---- DocBytes

qsizetype DocBytes::Find(qsizetype from, qsizetype to, char c) const {
    // Bytes [0, gap) lie in `before` and the rest in `after`, whose first byte is document
    // position gap. Each block is searched by itself.
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, size);
    if (from < std::min(gap, to)) {
        const qsizetype end = std::min(gap, to);
        if (const void* p = std::memchr(before + from, c, size_t(end - from))) return static_cast<const char*>(p) - before;
        from = end;
    }
    if (from < to) {
        if (const void* p = std::memchr(after + (from - gap), c, size_t(to - from)))
            return gap + (static_cast<const char*>(p) - after);
    }
    // Nothing found: the result is at or past the clamped end, not -1, so callers compare it with
    // their limit.
    return std::max(from, to);
}

namespace {

// The first of [p, p + n) equal to `a` or `b`; n when none.
qsizetype FindEitherIn(const char* p, qsizetype n, char a, char b) {
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    const auto hits = [&](qsizetype at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return _mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb));
    };
    // Four blocks are tested at once only to learn whether a hit is among them; the 16-byte loop
    // below then starts at the same i and finds the exact place.
    for (; i + 64 <= n; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(hits(i), hits(i + 16)), _mm_or_si128(hits(i + 32), hits(i + 48)));
        if (_mm_movemask_epi8(any)) break;
    }
    for (; i + 16 <= n; i += 16)
        if (const int mask = _mm_movemask_epi8(hits(i))) return i + __builtin_ctz(unsigned(mask));
#endif
    // The rest of fewer than 16 bytes, or the whole range without SSE2.
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b) return i;
    return n;
}

// The first place in [p, p + n) where the `m` bytes of `w` start; -1 when none. Blocks are
// screened by the needle's first and last byte together.
qsizetype FindBytesIn(const char* p, qsizetype n, const char* w, qsizetype m) {
    if (m == 0 || m > n) return -1;
    if (m == 1) {
        const void* hit = std::memchr(p, w[0], size_t(n));
        return hit ? static_cast<const char*>(hit) - p : -1;
    }
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(w[0]), last = _mm_set1_epi8(w[m - 1]);
    // The bound keeps the second load, which starts m - 1 bytes later, inside the range.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(z, last))));
        // Bits are taken from the lowest up, so the first confirmed candidate is the earliest
        // match.
        while (mask) {
            const qsizetype at = i + __builtin_ctz(mask);
            // First and last byte are known to agree, which leaves the m - 2 between them; for a
            // two-byte needle that is none.
            if (std::memcmp(p + at + 1, w + 1, size_t(m - 2)) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (p[i] == w[0] && p[i + m - 1] == w[m - 1] && std::memcmp(p + i + 1, w + 1, size_t(m - 2)) == 0) return i;
    return -1;
}

}  // namespace

qsizetype DocBytes::FindEither(qsizetype from, qsizetype to, char a, char b) const {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, size);
    // Same split at the gap as in Find; a hit in the first block is told from a miss by comparing
    // with the block's length.
    if (from < std::min(gap, to)) {
        const qsizetype end = std::min(gap, to);
        const qsizetype i = FindEitherIn(before + from, end - from, a, b);
        if (i < end - from) return from + i;
        from = end;
    }
    if (from < to) return from + FindEitherIn(after + (from - gap), to - from, a, b);
    return std::max(from, to);
}

qsizetype DocBytes::Find(qsizetype from, const QByteArray& needle) const {
    const qsizetype m = needle.size();
    from = std::max<qsizetype>(from, 0);
    if (m == 0 || from + m > size) return -1;
    if (from < gap) {
        // Starts whose whole needle lies before the gap come first, then those that straddle it,
        // then those behind it, so the first hit is the lowest position.
        if (from + m <= gap) {
            const qsizetype i = FindBytesIn(before + from, gap - from, needle.constData(), m);
            if (i >= 0) return from + i;
        }
        // Across the gap: a few positions, byte by byte.
        for (qsizetype i = std::max(from, gap - m + 1); i < gap && i + m <= size; ++i) {
            // With the gap at 100 and a 4-byte needle, only the starts 97, 98 and 99 straddle it;
            // At joins the two blocks.
            qsizetype k = 0;
            while (k < m && At(i + k) == static_cast<unsigned char>(needle[k])) ++k;
            if (k == m) return i;
        }
        from = gap;
    }
    if (from + m <= size) {
        const qsizetype i = FindBytesIn(after + (from - gap), size - from, needle.constData(), m);
        if (i >= 0) return from + i;
    }
    return -1;
}

QByteArray DocBytes::Slice(qsizetype from, qsizetype to) const {
    // Both ends are clamped to the document and `to` is not let below `from`, so a reversed range
    // gives an empty result.
    from = std::clamp<qsizetype>(from, 0, size);
    to = std::clamp<qsizetype>(to, from, size);
    QByteArray out;
    out.reserve(to - from);
    if (from < gap) out.append(before + from, std::min(to, gap) - from);
    if (to > gap) {
        const qsizetype s = std::max(from, gap);
        out.append(after + (s - gap), to - s);
    }
    return out;
}

namespace {

int DecodeAt(const DocBytes& d, qsizetype i, char32_t& cp) {
    return Utf8Decode::At([&d](qsizetype k) { return d.At(k); }, d.size, i, cp);
}

// Letters, decimal digits and "_" of the decoded text, one UTF-16 unit at a time: a character
// beyond the first plane stands as two surrogates, neither of them a word character.
bool IdentCodePoint(char32_t cp) {
    if (cp < 0x80) {
        // Setting bit 0x20 folds capitals onto small letters: `Q` (0x51) becomes `q` (0x71).
        const char32_t l = cp | 0x20;
        return (l >= 'a' && l <= 'z') || (cp >= '0' && cp <= '9') || cp == '_';
    }
    if (cp > 0xFFFF) return false;
    const QChar c{char16_t(cp)};
    return c.isLetter() || c.isDigit();
}

bool IdentBefore(const DocBytes& d, qsizetype i) {
    if (i <= 0) return false;
    const unsigned char c = d.At(i - 1);
    // A byte below 0x80 is a whole character in UTF-8, so only other bytes need the decoder to
    // look back.
    if (c < 0x80) return IdentCodePoint(c);
    return Utf8Decode::CharBefore([&d](qsizetype k) { return d.At(k); }, d.size, i, IdentCodePoint);
}

bool IdentAt(const DocBytes& d, qsizetype i) {
    if (i >= d.size) return false;
    char32_t cp = 0;
    return DecodeAt(d, i, cp) > 0 && IdentCodePoint(cp);
}

char32_t Upper(char32_t cp) {
    if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    return QChar::toUpper(cp);
}

// Lead bytes of the characters whose upper case is each ASCII character.
const std::array<std::array<bool, 256>, 128>& AsciiLeads() {
    // Built once, on first use, by going through all code points. It is needed because some
    // characters outside ASCII have an ASCII upper case: U+017F becomes `S`, so 0xC5, its lead
    // byte, must count as a possible start of a match for `s`.
    static const auto table = [] {
        std::array<std::array<bool, 256>, 128> t{};
        for (char32_t c = 0; c < 0x80; ++c) t[Upper(c)][c] = true;
        for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
            // Surrogates have no UTF-8 form and so no lead byte.
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            const char32_t u = Upper(cp);
            if (u >= 0x80) continue;
            const unsigned char lead = cp < 0x800 ? 0xC0 | (cp >> 6) : cp < 0x10000 ? 0xE0 | (cp >> 12) : 0xF0 | (cp >> 18);
            t[u][lead] = true;
        }
        return t;
    }();
    return table;
}

// Every occurrence of `word` with characters compared by their upper case: (start, end) in bytes.
void FindIgnoringCase(const DocBytes& d, const QString& word, std::vector<std::pair<qsizetype, qsizetype>>& out) {
    std::vector<char32_t> key;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t cp = word[i].unicode();
        // A surrogate pair in the word becomes one code point, as the document's UTF-8 decodes to
        // whole characters.
        if (QChar::isHighSurrogate(cp) && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(word[i].unicode(), word[i + 1].unicode());
            ++i;
        }
        key.push_back(Upper(cp));
    }
    if (key.empty()) return;
    std::array<bool, 256> first{};
    if (key[0] < 0x80) {
        first = AsciiLeads()[key[0]];
    } else {
        // The upper case of an ASCII character is ASCII, so such a key can begin only at a
        // multi-byte lead, and those lie in 0xC2 to 0xF4.
        for (int b = 0xC2; b <= 0xF4; ++b) first[b] = true;
    }
    // Gives the end of a match starting at i, or -1. The end must be counted from the document,
    // since a match can differ from the word in byte length: U+017F takes two bytes where `s`
    // takes one.
    const auto matchAt = [&](qsizetype i) -> qsizetype {
        for (char32_t k : key) {
            char32_t cp = 0;
            const int len = i < d.size ? DecodeAt(d, i, cp) : 0;
            if (len == 0 || Upper(cp) != k) return -1;
            i += len;
        }
        return i;
    };
    // Few bytes begin a match of an ASCII first character: they are screened 16 at a time.
    std::vector<char> leads;
    for (int b = 0; b < 256; ++b)
        if (first[b]) leads.push_back(char(b));
    const auto walk = [&](const char* p, qsizetype base, qsizetype n) {
        qsizetype i = 0;
#ifdef __SSE2__
        if (leads.size() <= 4) {
            __m128i want[4];
            // Unused slots repeat the last lead: for `s` they are `S`, `s`, 0xC5 and 0xC5. The
            // list is not empty, as an upper-cased ASCII key is its own lead.
            for (size_t k = 0; k < 4; ++k) want[k] = _mm_set1_epi8(leads[std::min(k, leads.size() - 1)]);
            for (; i + 16 <= n; i += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, want[0]), _mm_cmpeq_epi8(x, want[1])),
                                                 _mm_or_si128(_mm_cmpeq_epi8(x, want[2]), _mm_cmpeq_epi8(x, want[3])));
                for (unsigned mask = unsigned(_mm_movemask_epi8(hit)); mask; mask &= mask - 1) {
                    const qsizetype at = base + i + __builtin_ctz(mask);
                    const qsizetype end = matchAt(at);
                    if (end >= 0) out.emplace_back(at, end);
                }
            }
        }
#endif
        // Takes the tail of the block, or all of it when there are more than four leads or no
        // SSE2.
        for (; i < n; ++i) {
            if (!first[static_cast<unsigned char>(p[i])]) continue;
            const qsizetype end = matchAt(base + i);
            if (end >= 0) out.emplace_back(base + i, end);
        }
    };
    // Each block is screened for starts only. matchAt reads through DocBytes, so a match that
    // begins before the gap may end behind it.
    if (d.gap > 0) walk(d.before, 0, d.gap);
    if (d.size > d.gap) walk(d.after, d.gap, d.size - d.gap);
}

}  // namespace

// ---- CommentCursor

bool CommentCursor::InComment(qsizetype position) {
    // Moves on until the kept range ends after the position. Only the latest range is kept and the
    // scan does not go back here, so positions must be asked in ascending order.
    while (m_end <= position) {
        const bool found = NextRange(position);
        Passed();
        if (!found) return false;
    }
    // The range may also be a string, or begin after the position; neither counts as a comment.
    return m_comment && m_start <= position;
}

void CommentCursor::Passed() {
    // Notes a scan position once at least kCheckpointBytes lie between it and the last one noted.
    // m_pos stands outside the strings and comments found, and the list stays ascending.
    const qsizetype last = m_checkpoints.empty() ? m_origin : m_checkpoints.back();
    if (m_pos - last >= kCheckpointBytes && m_pos < m_doc.size) m_checkpoints.push_back(m_pos);
}

namespace {

// The document's bytes as the HDL reader reads them.
struct DocSource {
    const DocBytes& d;
    qsizetype size() const { return d.size; }
    unsigned char at(qsizetype i) const { return d.At(i); }
    qsizetype find(qsizetype from, char c) const { return d.Find(from, c); }
    qsizetype findBlockClose(qsizetype from) const {
        static const QByteArray close("*/");
        return d.Find(from, close);
    }
};

}  // namespace

// Finds the next string or comment that starts at or before limit, and leaves m_pos behind it. The
// range itself may reach beyond limit.
bool CommentCursor::NextRange(qsizetype limit) {
    const DocBytes& d = m_doc;
    const DocSource src{d};
    const qsizetype n = d.size;
    // One past limit, so that a token starting exactly there is still seen.
    const qsizetype stop = std::min(limit + 1, n);
    while (m_pos < stop) {
        // A piece at a time, so that the positions passed are noted along the way.
        const qsizetype piece = std::min(stop, m_pos + kCheckpointBytes);
        const qsizetype i = d.FindEither(m_pos, piece, HdlReader::kCommentMark, '"');
        if (i >= piece) {
            m_pos = piece;
            Passed();
            continue;
        }
        // The mark may be the last byte of the piece: the reader looks at the whole document, so
        // an opening split between two pieces is recognised.
        const HdlReader::Opens opens = HdlReader::At(src, i);
        if (opens == HdlReader::Opens::LineComment || opens == HdlReader::Opens::BlockComment) {
            const qsizetype j = opens == HdlReader::Opens::LineComment
                                    ? HdlReader::LineCommentEnd(src, i, HdlReader::LineEnds::LfOrLoneCr)
                                    : HdlReader::BlockCommentEnd(src, i);
            m_start = i, m_end = j, m_comment = true, m_pos = j;
            return true;
        }
        // The mark opens nothing, as in a division; the scan goes on one byte later.
        if (opens == HdlReader::Opens::Nothing) {
            m_pos = i + 1;
            continue;
        }
        // Strings are ranges too, so that a `//` inside quotes is passed over and does not start a
        // comment.
        const qsizetype j = HdlReader::StringEnd(src, i, HdlReader::StringEnds::Quote);
        m_start = i, m_end = j, m_comment = false, m_pos = j;
        return true;
    }
    // The stretch without a token is remembered as passed, so the next call does not read it
    // again.
    m_pos = std::max(m_pos, stop);
    return false;
}

// ---- WordOccurrences

std::vector<std::pair<qsizetype, qsizetype>> WordOccurrences::FindAll(const DocBytes& doc, const QString& word,
                                                                      bool caseSensitive) {
    std::vector<std::pair<qsizetype, qsizetype>> all;
    if (word.isEmpty() || doc.size == 0) return all;
    if (caseSensitive) {
        const QByteArray needle = word.toUtf8();
        // Steps on by one byte, not by the word's length, so overlapping matches are kept: `aa` in
        // `aaa` gives (0, 2) and (1, 3).
        for (qsizetype p = doc.Find(0, needle); p >= 0; p = doc.Find(p + 1, needle)) all.emplace_back(p, p + needle.size());
    } else {
        FindIgnoringCase(doc, word, all);
    }
    return all;
}

WordOccurrences::Result WordOccurrences::FromAll(const DocBytes& doc, std::vector<std::pair<qsizetype, qsizetype>> all,
                                                 int cap, CommentCursor& comments) {
    Result r;
    // The full list is returned whatever cap is; only Hits is limited.
    r.All = std::move(all);
    // After a whole-word hit the search goes on behind it, after any other one character on.
    qsizetype next = 0;
    int counted = 0;
    for (const auto& [start, end] : r.All) {
        if (counted >= cap) break;
        if (start < next) continue;
        // Whole words only: no letter, digit or underscore may touch either end.
        if (IdentBefore(doc, start) || IdentAt(doc, end)) continue;
        // Set before the comment test, so a whole word inside a comment also moves the search
        // behind it.
        next = end;
        // Asked last, so the document is scanned for comments only up to whole-word matches; their
        // ascending starts suit the cursor.
        if (comments.InComment(start)) continue;
        r.Hits.emplace_back(start, end);
        ++counted;
        if (start == 0 || doc.At(start - 1) != '.') ++r.NotAfterDot;
    }
    return r;
}

WordOccurrences::Result WordOccurrences::Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap) {
    CommentCursor comments(doc);
    return FromAll(doc, FindAll(doc, word, caseSensitive), cap, comments);
}

// ---- declaration windows

namespace {

bool BlankByte(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

qsizetype LineStart(const DocBytes& d, qsizetype i) {
    // Lines are short: back over the bytes one at a time, piece by piece.
    for (qsizetype k = std::min(i, d.size); k > d.gap; --k)
        if (d.after[k - 1 - d.gap] == '\n') return k;
    // Goes on in the block before the gap when the line began there. The result is the position
    // after the nearest line feed, or 0 on the first line.
    for (qsizetype k = std::min(i, d.gap); k > 0; --k)
        if (d.before[k - 1] == '\n') return k;
    return 0;
}

// The line [start, end) holds only blanks.
bool BlankLine(const DocBytes& d, qsizetype start, qsizetype end) {
    for (qsizetype i = start; i < end; ++i)
        if (!BlankByte(d.At(i))) return false;
    return true;
}

// The first word of the line, after blanks and a "," or "(" that may open a port, is a
// declaration keyword (case ignored).
bool KeywordLine(const DocBytes& d, qsizetype start, qsizetype end) {
    static const char* const kWords[] = {"input", "output", "inout", "reg", "wire", "logic", "parameter", "localparam"};
    qsizetype i = start;
    while (i < end && BlankByte(d.At(i))) ++i;
    if (i < end && (d.At(i) == ',' || d.At(i) == '(')) ++i;
    while (i < end && BlankByte(d.At(i))) ++i;
    for (const char* w : kWords) {
        const qsizetype len = qsizetype(std::strlen(w));
        // A keyword that would run past the line's end is skipped, so the comparison stays inside
        // the line.
        if (i + len > end) continue;
        qsizetype k = 0;
        while (k < len && (d.At(i + k) | 0x20) == static_cast<unsigned char>(w[k])) ++k;
        if (k == len) return true;
    }
    return false;
}

// A declaration of a word spans its keyword, a sign, a net type, a range, a sign and the word:
// six non-blank lines at most.
constexpr int kDeclarationLines = 6;
// Blank lines looked through before a declaration's keyword, or before its "=".
constexpr qsizetype kBlankReach = 1 << 16;

}  // namespace

// For each occurrence, walks up the lines above it to a declaration keyword and takes the text
// from there to the end of what follows the word. Occurrences without such a keyword give no
// window. The list must be ascending, because a new window is only compared with the last one.
std::vector<std::pair<qsizetype, qsizetype>> DeclarationWindows(const DocBytes& doc,
                                                                const std::vector<std::pair<qsizetype, qsizetype>>& all) {
    std::vector<std::pair<qsizetype, qsizetype>> out;
    for (const auto& [start, end] : all) {
        const qsizetype own = LineStart(doc, start);
        qsizetype from = own;
        bool keyword = false;
        // The first round looks only at the part of the word's own line before the word.
        qsizetype lineEnd = start;
        qsizetype lineStart = own;
        // Only after white space can a port or net declaration name the word; a parameter's
        // keyword stands on the word's own line.
        const unsigned char before = start > 0 ? doc.At(start - 1) : '\n';
        // After a byte such as `.` or `,` only the word's own line is examined. Bytes from 0x80 up
        // belong to a longer character and get the full reach.
        const int reach = BlankByte(before) || before >= 0x80 ? kDeclarationLines : 1;
        for (int lines = 0; lines < reach;) {
            if (!BlankLine(doc, lineStart, lineEnd)) {
                ++lines;
                if (KeywordLine(doc, lineStart, lineEnd)) {
                    keyword = true;
                    // The walk does not stop at the first keyword, so the window starts at the
                    // topmost one within reach.
                    from = lineStart;
                }
            }
            if (lineStart == 0 || own - lineStart > kBlankReach) break;
            // The line feed that ends the line above is left out of it.
            lineEnd = lineStart - 1;
            lineStart = LineStart(doc, lineEnd);
        }
        if (!keyword) continue;
        // Up to the end of the line of the first non-blank character after the word.
        qsizetype to = end;
        while (to < doc.size && to - end < kBlankReach && BlankByte(doc.At(to))) ++to;
        // Blanks and line feeds after the word were skipped, so for `parameter W` with `= 8;` on
        // the next line the window reaches the end of that second line.
        to = std::min(doc.Find(to, '\n'), doc.size);
        // Windows that overlap or touch become one: both places of the word in `wire a = a;` give
        // a single window.
        if (!out.empty() && from <= out.back().second) {
            out.back().first = std::min(out.back().first, from);
            out.back().second = std::max(out.back().second, to);
        } else {
            out.emplace_back(from, to);
        }
    }
    return out;
}
