/*
 * Records, for each line of a text, its byte position, its directive and its
 * conditional-compilation state. Build does so from a whole QString; BuildUtf8 goes through
 * PreprocAnalysisBuilder, which takes bytes in slices. There Add passes on whole lines and keeps
 * the unfinished one in m_tail, AddLines notes positions and decodes only lines with a backtick,
 * and Finish adds the last line and moves the analyzer's results in. Lines must reach m_cc and the
 * arrays in text order, since an entry's index is its line number.
 */
#include "Text/PreprocAnalysis.h"

#include "Text/CondCompAnalyzer.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <span>


namespace {

// A byte-order mark is a character of its line, as the editor holds it.
QString Decode(QByteArrayView utf8) {
    return QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)(utf8);
}

// The first `c` in [p, e), or null. An empty range may have no address at all.
const char* Find(const char* p, const char* e, char c) {
    if (p == e) return nullptr;
    return static_cast<const char*>(std::memchr(p, c, size_t(e - p)));
}

}  // namespace

// A surrogate pair is counted at its high half, 4 + 0, so the count relies on surrogates coming in
// pairs; "é€" gives 2 + 3 = 5.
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

PreprocScanner::Hit PreprocScanner::ScanLine(QStringView line) {
    int p = 0;
    while (p < line.size() && (line[p] == u' ' || line[p] == u'\t')) ++p;
    if (p >= line.size() || line[p] != u'`') return {};
    int e = p + 1;
    while (e < line.size() && CondCompAnalyzer::IsIdentChar(line[e])) ++e;
    // A lone backtick leaves e at p + 1 and is no directive. In "  `ifdef X" p is 2 and e is 8, so
    // a known word gives start 2 and length 6.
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
    a.DirectiveStart.assign(n, -1);
    a.DirectiveLength.assign(n, 0);
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const QStringView line = lines[i];
        a.LineStart[i] = pos;
        a.LineLength[i] = Utf8Length(line);
        // The + 1 is the line feed that LineLength leaves out: in "é\nb" the first line has length
        // 2 and the second starts at 3.
        pos += a.LineLength[i] + 1;
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        if (hit.found) {
            a.DirectiveStart[i] = Utf8Length(line.left(hit.start));
            a.DirectiveLength[i] = Utf8Length(line.mid(hit.start, hit.length));
        }
    }
    return a;
}

PreprocAnalysis PreprocAnalysis::WithoutDirectives(int lines, int bytes) {
    PreprocAnalysis a;
    // LineCount() reads Lines instead of the empty arrays once this is set.
    a.NoDirective = true;
    a.Lines = std::max(0, lines);
    a.Bytes = std::max(0, bytes);
    return a;
}

bool PreprocAnalysis::HoldsBacktick(QByteArrayView utf8) {
    return !utf8.isEmpty() && Find(utf8.data(), utf8.data() + utf8.size(), '`');
}

PreprocAnalysis PreprocAnalysis::BuildUtf8(QByteArrayView utf8, qsizetype sliceBytes) {
    // Starts at 1 because the text after the last line feed counts as a line, even when empty.
    std::size_t lines = 1;
    for (const char *p = utf8.data(), *e = p + utf8.size(); (p = Find(p, e, '\n')); ++p) ++lines;
    PreprocAnalysisBuilder builder(lines);
    // A step of 0 would keep the loop below from ever advancing.
    sliceBytes = std::max<qsizetype>(1, sliceBytes);
    for (qsizetype from = 0; from < utf8.size(); from += sliceBytes)
        builder.Add(utf8.sliced(from, std::min(sliceBytes, utf8.size() - from)));
    return builder.Finish();
}

PreprocAnalysisBuilder::PreprocAnalysisBuilder(std::size_t expectedLines) : m_cc(expectedLines) {
    PreprocAnalysis& a = m_analysis;
    for (auto* v : {&a.LineStart, &a.LineLength, &a.DirectiveStart, &a.DirectiveLength}) v->reserve(expectedLines);
}

void PreprocAnalysisBuilder::Add(QByteArrayView bytes) {
    qsizetype from = 0;
    if (!m_tail.isEmpty()) {
        // The line begun by the pieces before.
        const qsizetype lf = bytes.indexOf('\n');
        if (lf < 0) {
            m_tail += bytes;
            return;
        }
        m_tail += bytes.first(lf + 1);
        // The tail is cleared only after this call, which reads it. With pieces "ab" and "c\nde",
        // "abc\n" is added here and "de" becomes the new tail.
        AddLines(m_tail);
        m_tail.clear();
        from = lf + 1;
    }
    // Without a line feed lastIndexOf gives -1 and end is 0, so the whole piece goes to the tail.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    if (end > from) AddLines(bytes.sliced(from, end - from));
    m_tail = bytes.sliced(std::max(from, end)).toByteArray();
}

void PreprocAnalysisBuilder::AddLines(QByteArrayView lines) {
    PreprocAnalysis& a = m_analysis;
    const char* const d = lines.data();
    const qsizetype n = lines.size();
    std::vector<qsizetype>& ends = m_ends;
    ends.clear();
    qsizetype start = 0;
    for (const char* p = d; (p = Find(p, d + n, '\n')); ++p) {
        const qsizetype end = p - d;
        ends.push_back(end);
        a.LineStart.push_back(int(m_pos + start));
        a.LineLength.push_back(int(end - start));
        start = end + 1;
    }
    // Moved on only after the loop, whose starts are relative to the block's old position.
    m_pos += n;
    // Only the lines that hold a backtick are decoded; the others hold no directive.
    for (std::size_t k = 0; k < ends.size();) {
        const qsizetype from = k ? ends[k - 1] + 1 : 0;
        const char* const tick = Find(d + from, d + n, '`');
        // The line that holds it, or none.
        const std::size_t m =
            tick ? std::size_t(std::lower_bound(ends.begin() + qsizetype(k), ends.end(), tick - d) - ends.begin())
                 : ends.size();
        if (m > k) {
            m_cc.AddPlainUtf8(lines, from, std::span<const qsizetype>(ends).subspan(k, m - k));
            // Both directive arrays must grow by one entry per line to stay level with LineStart.
            a.DirectiveStart.insert(a.DirectiveStart.end(), m - k, -1);
            a.DirectiveLength.insert(a.DirectiveLength.end(), m - k, 0);
        }
        if (m == ends.size()) break;
        const qsizetype lineFrom = m ? ends[m - 1] + 1 : 0;
        // With its line feed, so that a broken sequence at its end reads as it does in the text.
        AddDecodedLine(lines.sliced(lineFrom, ends[m] + 1 - lineFrom));
        k = m + 1;
    }
}

void PreprocAnalysisBuilder::AddDecodedLine(QByteArrayView bytes) {
    // Into the same buffer for every line: a UTF-8 byte makes at most one UTF-16 unit.
    QString& text = m_text;
    text.resize(bytes.size());
    // Each line gets a new decoder, which would take a byte-order mark at the start of any line as
    // an initial one and drop it; the flag keeps it.
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    text.truncate(decode.appendToBuffer(text.data(), bytes) - text.constData());
    // Drops the line feed, which AddLines always includes.
    const QStringView line = QStringView(text).chopped(1);
    m_cc.Add(line);
    const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
    PreprocAnalysis& a = m_analysis;
    a.DirectiveStart.push_back(hit.found ? Utf8Length(line.left(hit.start)) : -1);
    a.DirectiveLength.push_back(hit.found ? Utf8Length(line.mid(hit.start, hit.length)) : 0);
}

void PreprocAnalysisBuilder::AddLine(QStringView line, qsizetype bytes) {
    PreprocAnalysis& a = m_analysis;
    a.LineStart.push_back(int(m_pos));
    // The byte count comes from the caller because a broken byte decodes to U+FFFD, which
    // Utf8Length would count as 3.
    a.LineLength.push_back(int(bytes));
    m_pos += bytes + 1;
    m_cc.Add(line);
    const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
    a.DirectiveStart.push_back(hit.found ? Utf8Length(line.left(hit.start)) : -1);
    a.DirectiveLength.push_back(hit.found ? Utf8Length(line.mid(hit.start, hit.length)) : 0);
}

PreprocAnalysis PreprocAnalysisBuilder::Finish() {
    // The last line, after the last line feed.
    const QString last = Decode(m_tail);
    // Added even when the tail is empty, so "a\n" has two lines and an empty text has one.
    AddLine(last, m_tail.size());
    m_tail.clear();
    m_text.clear();
    CondCompResult r = m_cc.Finish();
    m_analysis.InactiveLines = std::move(r.InactiveLines);
    m_analysis.CommentLines = std::move(r.CommentLines);
    m_analysis.InCommentAtStart = std::move(r.InCommentAtStart);
    return std::move(m_analysis);
}

std::pair<int, int> PreprocAnalysis::VisibleRange(int first, int n, int count) {
    if (n <= 0 || count <= 0 || first < 0) return {0, 0};
    const int start = std::max(0, first - n);
    // The sum is made in 64 bits so that a large first or n cannot overflow. With first 100, n 40
    // and count 150 the range is [60, 150).
    const int end = static_cast<int>(std::min<long long>(static_cast<long long>(first) + 2LL * n, count));
    // A view far past the end gives nothing: first 300 with the same n and count has start 260 and
    // end 150.
    if (start >= end) return {0, 0};
    return {start, end};
}
