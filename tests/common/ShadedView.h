#pragma once

// A design with conditional branches and what an editor's view shows of it, for tests that
// compare a view before and after something happened to it.
#include "Text/PreprocAnalysis.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace shaded_view {

// A design of `lines` lines in blocks of ten from line 1 on: a switched-off branch with a block
// comment, its else branch, a define, plain code and a comment line.
inline QString Blocks(int lines) {
    static const char* const kBlock[] = {"`ifdef NOT_SET", "wire a;", "/* note", " still */ wire b;", "`else",
                                         "wire c;  // tail", "`endif", "`define D 1", "assign x = y;", "// line"};
    QStringList out{"// head"};
    while (out.size() < lines) out << kBlock[(out.size() - 1) % 10];
    return out.join('\n');
}

// What the view shows: per byte its style and shading, per line its fold level, and where the
// view and caret stand.
inline std::vector<long> ViewOf(Sci* e) {
    const int first = e->FirstVisibleLine();
    const int last = std::min(e->LinesCount(), first + e->LinesOnScreen());
    std::vector<long> v{first, e->CurrentPosition()};
    for (int line = first; line < last; ++line) {
        v.push_back(e->DF(Sci::SCI_GETFOLDLEVEL, uintptr_t(line)));
        for (int p = e->PositionFromLine(line); p < e->PositionFromLine(line + 1); ++p)
            v.push_back(e->DF(Sci::SCI_GETSTYLEAT, uintptr_t(p)) * 4 +
                        (e->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, p) ? 2 : 0) +
                        (e->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDirective, p) ? 1 : 0));
    }
    return v;
}

inline bool Dead(Sci* e, int line) {
    return e->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, e->PositionFromLine(line)) != 0;
}

// The (start, end) byte runs that `indicator` covers on lines [first, last) of the editor.
inline std::vector<std::pair<int, int>> ShownRuns(Sci* e, int indicator, int first, int last) {
    const int from = e->PositionFromLine(first);
    const int to = last < e->LinesCount() ? e->PositionFromLine(last) : e->TextLength();
    std::vector<std::pair<int, int>> runs;
    for (int pos = from; pos < to;) {
        int end = int(e->DF(Sci::SCI_INDICATOREND, uintptr_t(indicator), pos));
        if (end <= pos) end = to;
        if (e->DF(Sci::SCI_INDICATORVALUEAT, uintptr_t(indicator), pos)) runs.emplace_back(pos, std::min(end, to));
        pos = end;
    }
    return runs;
}

// The same runs as a fresh analysis of the editor's text shades them.
inline std::vector<std::pair<int, int>> FreshRuns(Sci* e, int indicator, int first, int last) {
    const PreprocAnalysis a = PreprocAnalysis::Build(e->Text());
    const bool directives = indicator == SciRes::IndicPreprocDirective;
    std::vector<std::pair<int, int>> runs;
    for (int i = first; i < std::min(last, a.LineCount()); ++i) {
        if (a.CommentLines[i]) continue;
        int from = a.LineStart[i], length = 0;
        if (directives && a.DirectiveStart[i] >= 0) {
            from += a.DirectiveStart[i];
            length = a.DirectiveLength[i];
        } else if (!directives && a.InactiveLines[i]) {
            length = a.LineLength[i];
        }
        if (length <= 0) continue;
        if (!runs.empty() && runs.back().second == from) runs.back().second = from + length;
        else runs.emplace_back(from, from + length);
    }
    return runs;
}

}  // namespace shaded_view
