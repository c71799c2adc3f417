#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>

// Comments and strings of Verilog and SystemVerilog text, read the same way from characters
// (QStringView) and from UTF-8 bytes (QByteArrayView, or any source with the members of
// TextSource). Only ASCII marks open or close them, so bytes and characters agree.
// Positions are indexes into the source; ends are one past the last unit.
namespace HdlReader {

enum class Opens { Nothing, LineComment, BlockComment, String };

// The one byte that opens a comment; with the quote, the only ones a fast skip must stop at.
inline constexpr char kCommentMark = '/';

// Where a line comment stops: before the LF, or also before a CR that no LF follows.
enum class LineEnds { Lf, LfOrLoneCr };

// Where a string that no quote closes stops: at the text's end, before its line's LF, after that
// LF, or after the first CR or LF. A backslash always takes the unit after it.
enum class StringEnds { Quote, BeforeLf, AfterLf, AfterLineEnd };

struct TextSource {
    QStringView s;
    qsizetype size() const { return s.size(); }
    char16_t at(qsizetype i) const { return s[i].unicode(); }
    qsizetype find(qsizetype from, char16_t c) const {
        const qsizetype r = s.indexOf(QChar(c), from);
        return r < 0 ? s.size() : r;
    }
    qsizetype findBlockClose(qsizetype from) const { return s.indexOf(u"*/", from); }
};

struct ByteSource {
    QByteArrayView s;
    qsizetype size() const { return s.size(); }
    unsigned char at(qsizetype i) const { return static_cast<unsigned char>(s[i]); }
    qsizetype find(qsizetype from, char c) const {
        if (from >= s.size()) return s.size();
        const void* p = std::memchr(s.data() + from, c, size_t(s.size() - from));
        return p ? static_cast<const char*>(p) - s.data() : s.size();
    }
    qsizetype findBlockClose(qsizetype from) const { return s.indexOf("*/", from); }
};

// A source of characters or bytes: TextSource, ByteSource or the like.
template <typename Src>
concept Readable = requires(const Src& s) {
    s.size();
    s.at(0);
    s.find(0, '\n');
    s.findBlockClose(0);
};

inline TextSource Source(QStringView s) { return {s}; }
inline ByteSource Source(QByteArrayView s) { return {s}; }

// What opens at `i`: "//", "/*", a quote, or nothing.
template <Readable Src>
Opens At(const Src& src, qsizetype i) {
    const auto c = src.at(i);
    if (c == '"') return Opens::String;
    if (c != '/' || i + 1 >= src.size()) return Opens::Nothing;
    const auto next = src.at(i + 1);
    return next == '/' ? Opens::LineComment : next == '*' ? Opens::BlockComment : Opens::Nothing;
}

// "*/" at `i`.
template <Readable Src>
bool ClosesBlock(const Src& src, qsizetype i) {
    return i + 1 < src.size() && src.at(i) == '*' && src.at(i + 1) == '/';
}

// The end of the line comment opening at `i`.
template <Readable Src>
qsizetype LineCommentEnd(const Src& src, qsizetype i, LineEnds ends = LineEnds::Lf) {
    const qsizetype lf = src.find(i + 2, '\n');
    if (ends == LineEnds::Lf) return lf;
    for (qsizetype j = i + 2; j < lf; ++j)
        if (src.at(j) == '\r' && (j + 1 == src.size() || src.at(j + 1) != '\n')) return j;
    return lf;
}

// Past the "*/" of the block comment opening at `i`; `limit` (the source's end by default) where
// none closes before it.
template <Readable Src>
qsizetype BlockCommentEnd(const Src& src, qsizetype i, qsizetype limit = -1) {
    if (limit < 0) limit = src.size();
    const qsizetype close = src.findBlockClose(i + 2);
    return close < 0 || close + 2 > limit ? limit : close + 2;
}

// The end of the comment opening at `i`, or -1 where none opens there.
template <Readable Src>
qsizetype CommentEnd(const Src& src, qsizetype i, LineEnds ends = LineEnds::Lf) {
    switch (At(src, i)) {
    case Opens::LineComment: return LineCommentEnd(src, i, ends);
    case Opens::BlockComment: return BlockCommentEnd(src, i);
    default: return -1;
    }
}

// The end of the string whose quote is at `i`, up to `limit` (the source's end by default).
template <Readable Src>
qsizetype StringEnd(const Src& src, qsizetype i, StringEnds ends, qsizetype limit = -1) {
    const qsizetype n = limit < 0 ? src.size() : limit;
    qsizetype j = i + 1;
    switch (ends) {
    case StringEnds::Quote:
    case StringEnds::AfterLineEnd:
        while (j < n) {
            const auto c = src.at(j);
            if (c == '\\') {
                j = std::min(j + 2, n);
                continue;
            }
            ++j;
            if (c == '"' || (ends == StringEnds::AfterLineEnd && (c == '\n' || c == '\r'))) break;
        }
        return j;
    case StringEnds::BeforeLf:
    case StringEnds::AfterLf:
        while (j < n && src.at(j) != '"' && src.at(j) != '\n') j += src.at(j) == '\\' ? 2 : 1;
        if (ends == StringEnds::AfterLf || (j < n && src.at(j) == '"')) return std::min(j + 1, n);
        return std::min(j, n);
    }
    return n;
}

// The text overloads.
inline Opens At(QStringView s, qsizetype i) { return At(Source(s), i); }
inline bool ClosesBlock(QStringView s, qsizetype i) { return ClosesBlock(Source(s), i); }
inline qsizetype LineCommentEnd(QStringView s, qsizetype i, LineEnds ends = LineEnds::Lf) {
    return LineCommentEnd(Source(s), i, ends);
}
inline qsizetype BlockCommentEnd(QStringView s, qsizetype i, qsizetype limit = -1) {
    return BlockCommentEnd(Source(s), i, limit);
}
inline qsizetype CommentEnd(QStringView s, qsizetype i, LineEnds ends = LineEnds::Lf) {
    return CommentEnd(Source(s), i, ends);
}
inline qsizetype StringEnd(QStringView s, qsizetype i, StringEnds ends, qsizetype limit = -1) {
    return StringEnd(Source(s), i, ends, limit);
}

// Over bytes [p, e): the first slash (the only byte that opens a comment), or e.
inline const char* FindOpening(const char* p, const char* e) {
    const void* hit = p < e ? std::memchr(p, '/', size_t(e - p)) : nullptr;
    return hit ? static_cast<const char*>(hit) : e;
}
// Over bytes [p, e): the first "*/", or e.
inline const char* FindBlockClose(const char* p, const char* e) {
    while (p < e) {
        const auto* hit = static_cast<const char*>(std::memchr(p, '*', size_t(e - p)));
        if (!hit) return e;
        if (hit + 1 < e && hit[1] == '/') return hit;
        p = hit + 1;
    }
    return e;
}

// Whether a line opens with "//" after spaces and tabs.
bool IsLineCommentLine(QStringView line);
// Whether a line opens with "/*" after spaces and tabs.
bool OpensWithBlockComment(QStringView line);
// The text before the first "//" outside a string; the whole text without one.
QStringView BeforeLineComment(QStringView s);

}  // namespace HdlReader
