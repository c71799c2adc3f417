#include "Editor/PreprocAnalysis.h"

#include "Editor/CondCompAnalyzer.h"

#include <algorithm>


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
        pos += a.LineLength[i] + 1;
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        if (hit.found) {
            a.DirectiveStart[i] = Utf8Length(line.left(hit.start));
            a.DirectiveLength[i] = Utf8Length(line.mid(hit.start, hit.length));
        }
    }
    return a;
}

std::pair<int, int> PreprocAnalysis::VisibleRange(int first, int n, int count) {
    if (n <= 0 || count <= 0 || first < 0) return {0, 0};
    const int start = std::max(0, first - n);
    const int end = static_cast<int>(std::min<long long>(static_cast<long long>(first) + 2LL * n, count));
    if (start >= end) return {0, 0};
    return {start, end};
}
