/*
 * Builds per-line tables of a text: where each line starts and how long it is in UTF-8 bytes,
 * where its directive lies, and whether it is inactive or a comment. Build takes a decoded string,
 * while BuildUtf8 decodes the bytes slice by slice so that the whole text is never held as UTF-16.
 * In both, entry i of each table belongs to line i. ScanLine answers in characters, and Utf8Length
 * turns that into the byte offsets used for drawing.
 */
#include "Editor/PreprocAnalysis.h"

#include "Editor/CondCompAnalyzer.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>


int Utf8Length(QStringView s) {
    int n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80) n += 1;
        else if (u < 0x800) n += 2;
        else if (QChar::isHighSurrogate(u)) n += 4;
        else if (QChar::isLowSurrogate(u)) n += 0;
        else n += 3;
    }
    return n;
}

// Only the first non-blank character can open a directive. The hit includes the backtick: for "
// `ifdef X", with ifdef a directive word, it starts at 2 and has length 6.
PreprocScanner::Hit PreprocScanner::ScanLine(QStringView line) {
    int p = 0;
    while (p < line.size() && (line[p] == u' ' || line[p] == u'\t')) ++p;
    if (p >= line.size() || line[p] != u'`') return {};
    int e = p + 1;
    while (e < line.size() && CondCompAnalyzer::IsIdentChar(line[e])) ++e;
    if (e == p + 1 || !CondCompAnalyzer::IsDirectiveWord(line.mid(p + 1, e - p - 1))) return {};
    return {true, p, e - p};
}

PreprocAnalysis PreprocAnalysis::Build(const QString& text) {
    const std::vector<QStringView> lines = CondCompAnalyzer::LineViews(text);
    CondCompResult cc = CondCompAnalyzer::AnalyzeViews(lines);
    PreprocAnalysis a;
    const int n = static_cast<int>(lines.size());
    a.InactiveLines = std::move(cc.InactiveLines);
    a.CommentLines = std::move(cc.CommentLines);
    a.InCommentAtStart = std::move(cc.InCommentAtStart);
    a.LineStart.resize(n);
    a.LineLength.resize(n);
    // -1 marks a line without a directive, which drawing tests for; other values count from the
    // line's start, not the text's.
    a.DirectiveStart.assign(n, -1);
    a.DirectiveLength.assign(n, 0);
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const QStringView line = lines[i];
        a.LineStart[i] = pos;
        a.LineLength[i] = Utf8Length(line);
        // The 1 is the line feed: in "é\nab" the first line has 2 bytes, so the second starts at
        // 3.
        pos += a.LineLength[i] + 1;
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        if (hit.found) {
            a.DirectiveStart[i] = Utf8Length(line.left(hit.start));
            a.DirectiveLength[i] = Utf8Length(line.mid(hit.start, hit.length));
        }
    }
    return a;
}

PreprocAnalysis PreprocAnalysis::BuildUtf8(QByteArrayView utf8, qsizetype sliceBytes) {
    const char* const data = utf8.data();
    const qsizetype size = utf8.size();
    const auto lineFeed = [&](qsizetype from, qsizetype to) -> qsizetype {
        const void* p = from < to ? std::memchr(data + from, '\n', size_t(to - from)) : nullptr;
        return p ? static_cast<const char*>(p) - data : -1;
    };
    // One more line than line feeds, so an empty text still has one empty line.
    const std::size_t lines = std::size_t(std::count(data, data + size, '\n')) + 1;
    PreprocAnalysis a;
    for (auto* v : {&a.LineStart, &a.LineLength, &a.DirectiveStart, &a.DirectiveLength}) v->reserve(lines);
    CondCompAnalyzer::Stream cc(lines);
    const auto add = [&](QStringView line, qsizetype start, qsizetype length) {
        a.LineStart.push_back(int(start));
        // The length comes from the bytes themselves, so it holds even where decoding replaced
        // malformed input.
        a.LineLength.push_back(int(length));
        cc.Add(line);
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        a.DirectiveStart.push_back(hit.found ? Utf8Length(line.left(hit.start)) : -1);
        a.DirectiveLength.push_back(hit.found ? Utf8Length(line.mid(hit.start, hit.length)) : 0);
    };
    // With 0 the search below would find the line feed that ended the previous slice, and the loop
    // would never advance.
    sliceBytes = std::max<qsizetype>(1, sliceBytes);
    for (qsizetype from = 0;;) {
        // Whole lines: the slice ends after the first line feed from `sliceBytes` on, or at the end.
        qsizetype end = size;
        // With sliceBytes 4, "ab\ncd\nef" is searched from byte 3 and cut after byte 5. A line
        // feed byte is never part of a longer UTF-8 character, so no character is split and each
        // slice can have a fresh decoder.
        if (size - from > sliceBytes)
            if (const qsizetype lf = lineFeed(from + sliceBytes - 1, size); lf >= 0) end = lf + 1;
        const bool last = end == size;
        // A byte-order mark is a character of the line, as the editor holds it.
        const QString slice =
            QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)(QByteArrayView(data + from, end - from));
        // A line feed is one byte and one character, so the slice's lines pair with its byte lines.
        qsizetype c = 0;
        qsizetype b = from;
        // c counts characters in the slice and b bytes in the text; they drift apart after
        // non-ASCII text but step over the same line feeds.
        for (;;) {
            const qsizetype lfChar = slice.indexOf(u'\n', c);
            const qsizetype lfByte = lineFeed(b, end);
            if (lfChar < 0 || lfByte < 0) break;
            add(QStringView(slice).mid(c, lfChar - c), b, lfByte - b);
            c = lfChar + 1;
            b = lfByte + 1;
        }
        if (last) {
            // The text's last line, after its last line feed.
            add(QStringView(slice).mid(c), b, size - b);
            break;
        }
        from = end;
    }
    CondCompResult r = cc.Finish();
    a.InactiveLines = std::move(r.InactiveLines);
    a.CommentLines = std::move(r.CommentLines);
    a.InCommentAtStart = std::move(r.InCommentAtStart);
    return a;
}

// Covers one screen above the view and one below, so short scrolls need no new drawing: first 100,
// n 40, count 1000 gives 60 to 180. The sum is made in long long so that it cannot overflow, and
// {0, 0} means nothing to draw.
std::pair<int, int> PreprocAnalysis::VisibleRange(int first, int n, int count) {
    if (n <= 0 || count <= 0 || first < 0) return {0, 0};
    const int start = std::max(0, first - n);
    const int end = static_cast<int>(std::min<long long>(static_cast<long long>(first) + 2LL * n, count));
    if (start >= end) return {0, 0};
    return {start, end};
}
