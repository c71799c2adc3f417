#pragma once

// A design with conditional branches and what an editor's view shows of it, for tests that
// compare a view before and after something happened to it.
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QStringList>

#include <algorithm>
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

}  // namespace shaded_view
