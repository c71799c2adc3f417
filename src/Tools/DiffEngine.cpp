/*
 * Finds the line differences of two texts and carries edits made in an aligned view back into the
 * plain text. ComputeDiff turns lines into integers and walks from the ends of both texts to their
 * starts, through a full table or a linear-space search; PairSteps then turns that walk into steps
 * in file order. AlignRows lays the steps out as rows in which a missing line becomes a filler.
 * After an edit, WithoutFillers takes the leftover fillers out again, and LineReplacement reduces
 * the result to a single replacement in the text. No state is kept between calls.
 */
#include "Tools/DiffEngine.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

using Ids = std::vector<std::int32_t>;

// The steps of a walk from the ends of both texts back to their starts.
enum class Op : std::uint8_t { Equal, Delete, Insert };
using Walk = std::vector<Op>;

// Equal lines get equal numbers, so the searches compare integers.
void NumberLines(const QStringList& left, const QStringList& right, Ids& a, Ids& b) {
    // One map serves both texts, so a line has the same number on either side: left a, b, a
    // becomes 0, 1, 0 and right b, c then becomes 1, 2.
    QHash<QString, std::int32_t> ids;
    ids.reserve(left.size() + right.size());
    const auto number = [&ids](const QStringList& lines, Ids& out) {
        out.reserve(lines.size());
        for (const QString& line : lines) {
            auto it = ids.constFind(line);
            if (it == ids.cend()) it = ids.insert(line, static_cast<std::int32_t>(ids.size()));
            out.push_back(*it);
        }
    };
    number(left, a);
    number(right, b);
}

// Cell (i, j) of the flat table holds the length of the longest common subsequence of the first i
// left and the first j right lines. Row and column 0 stay 0, so the fill needs no border case.
Walk TableWalk(const Ids& a, const Ids& b) {
    const std::size_t n = a.size(), m = b.size(), w = m + 1;
    std::vector<std::uint32_t> t((n + 1) * w, 0);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            t[i * w + j] = a[i - 1] == b[j - 1] ? t[(i - 1) * w + j - 1] + 1
                                                : std::max(t[(i - 1) * w + j], t[i * w + j - 1]);
    Walk walk;
    walk.reserve(n + m);
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        // Matching two equal last lines never shortens the result, so the table is consulted only
        // when they differ.
        if (i >= 1 && j >= 1 && a[i - 1] == b[j - 1]) {
            walk.push_back(Op::Equal);
            --i;
            --j;
        } else if (j == 0 || (i >= 1 && t[i * w + j - 1] < t[(i - 1) * w + j])) {
            walk.push_back(Op::Delete);
            --i;
        } else {
            // A tie lands here as an insertion. Left x against right y walks Insert, then Delete,
            // which PairSteps joins into one change.
            walk.push_back(Op::Insert);
            --j;
        }
    }
    return walk;
}

// Divide and conquer over the middle snake of the O(ND) search; space grows with n + m only.
class MiddleSnakeLcs {
public:
    MiddleSnakeLcs(const Ids& a, const Ids& b) : m_a(a), m_b(b) {
        // Diagonals run from -maxD to maxD, with a spare slot at each end. Texts of 5 and 4 lines
        // give maxD 5, offset 6 and 13 slots; the smaller ranges of the recursion reuse the same
        // arrays.
        const std::size_t maxD = (a.size() + b.size() + 1) / 2;
        m_off = maxD + 1;
        m_vf.assign(2 * maxD + 3, 0);
        m_vb.assign(2 * maxD + 3, 0);
    }

    // The matched (left, right) line pairs in file order.
    std::vector<std::pair<int, int>> Run() {
        Solve(0, static_cast<int>(m_a.size()), 0, static_cast<int>(m_b.size()));
        // The list is moved out, so an object serves one Run.
        return std::move(m_matches);
    }

private:
    struct Snake {
        int x0, y0, x1, y1;
    };

    // Works on the half-open ranges [a0, a1) and [b0, b1). Appending prefix, first part, snake,
    // second part and suffix in this order keeps m_matches ascending on both sides, which
    // MatchWalk relies on.
    void Solve(int a0, int a1, int b0, int b1) {
        while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0]) m_matches.emplace_back(a0++, b0++);
        // The common suffix is only counted here; its matches must be appended after those still
        // to be found before it.
        int suffix = 0;
        while (a0 < a1 && b0 < b1 && m_a[a1 - 1] == m_b[b1 - 1]) {
            --a1;
            --b1;
            ++suffix;
        }
        // With both ends trimmed the distance is at least 2, so both halves are strictly smaller.
        if (a0 < a1 && b0 < b1) {
            const Snake s = Find(a0, a1, b0, b1);
            Solve(a0, s.x0, b0, s.y0);
            for (int x = s.x0, y = s.y0; x < s.x1; ++x, ++y) m_matches.emplace_back(x, y);
            Solve(s.x1, a1, s.y1, b1);
        }
        for (int k = 0; k < suffix; ++k) m_matches.emplace_back(a1 + k, b1 + k);
    }

    // Runs a forward and a backward search in turn, allowing one more edit per round d, and
    // returns the run of equal lines on which they meet, as indexes into the whole texts. The run
    // may be empty and is then just a split point.
    Snake Find(int a0, int a1, int b0, int b1) {
        const int n = a1 - a0, m = b1 - b0, delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int maxD = (n + m + 1) / 2;
        // Shifted pointers let negative diagonals be used as indexes.
        int* vf = m_vf.data() + m_off;
        int* vb = m_vb.data() + m_off;
        // These seeds make round 0 start at x = 0. Other slots may still hold values of an earlier
        // range, but a round reads only slots this call has written.
        vf[1] = 0;
        vb[1] = 0;
        for (int d = 0; d <= maxD; ++d) {
            for (int k = -d; k <= d; k += 2) {
                // Diagonal k is x - y. It is reached from k + 1 by an inserted line (x stays) or
                // from k - 1 by a deleted one (x + 1), whichever gets further; equal lines then
                // cost no edit.
                int x = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
                int y = x - k;
                const int sx = x, sy = y;
                while (x < n && y < m && m_a[a0 + x] == m_b[b0 + y]) {
                    ++x;
                    ++y;
                }
                vf[k] = x;
                // Counted from the ends, forward diagonal k is backward diagonal delta - k: with 5
                // and 4 lines, forward 0 faces backward 1. The backward values are still those of
                // round d - 1, hence the narrower range in the test.
                const int kb = delta - k;
                if (odd && kb >= -(d - 1) && kb <= d - 1 && x + vb[kb] >= n) return {a0 + sx, b0 + sy, a0 + x, b0 + y};
            }
            // Backwards, x and y count from the ends.
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vb[k - 1] < vb[k + 1])) ? vb[k + 1] : vb[k - 1] + 1;
                int y = x - k;
                const int sx = x, sy = y;
                while (x < n && y < m && m_a[a1 - 1 - x] == m_b[b1 - 1 - y]) {
                    ++x;
                    ++y;
                }
                vb[k] = x;
                // With an even delta the paths meet here, after the forward half of the same
                // round. This snake was followed backwards, so its start comes from x and its end
                // from sx.
                const int kf = delta - k;
                if (!odd && kf >= -d && kf <= d && x + vf[kf] >= n) return {a1 - x, b1 - y, a1 - sx, b1 - sy};
            }
        }
        return {a0, b0, a0, b0};  // not reached: the searches meet by round maxD
    }

    const Ids& m_a;
    const Ids& m_b;
    std::size_t m_off = 0;
    std::vector<int> m_vf;
    std::vector<int> m_vb;
    std::vector<std::pair<int, int>> m_matches;
};

// The walk through the matches, in the order the table walk takes: within a gap between two
// matches it meets the insertions before the deletions.
Walk MatchWalk(const Ids& a, const Ids& b) {
    const std::vector<std::pair<int, int>> matches = MiddleSnakeLcs(a, b).Run();
    Walk walk;
    walk.reserve(a.size() + b.size());
    int i = static_cast<int>(a.size()), j = static_cast<int>(b.size());
    // i and j count the lines not yet walked. With 3 left and 2 right lines and the single match
    // (1, 0), the walk is Insert, Delete, Equal, Delete.
    const auto gapTo = [&](int li, int rj) {
        for (; j > rj; --j) walk.push_back(Op::Insert);
        for (; i > li; --i) walk.push_back(Op::Delete);
    };
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        gapTo(it->first + 1, it->second + 1);
        walk.push_back(Op::Equal);
        --i;
        --j;
    }
    gapTo(0, 0);
    return walk;
}

// The steps of a walk in file order; a deletion and an insertion met one after the other in the
// walk become one change.
std::vector<DiffEngine::DiffLine> PairSteps(const Walk& walk, int n, int m) {
    using D = DiffEngine;
    std::vector<D::DiffLine> stack;
    stack.reserve(walk.size());
    int i = n, j = m;
    for (const Op op : walk) {
        switch (op) {
        case Op::Equal:
            stack.push_back({D::Equal, i - 1, j - 1});
            --i;
            --j;
            break;
        case Op::Delete:
            if (!stack.empty() && stack.back().Type == D::Inserted)
                stack.back() = {D::Changed, i - 1, stack.back().RightIndex};
            else
                stack.push_back({D::Deleted, i - 1, j - 1});
            --i;
            break;
        case Op::Insert:
            if (!stack.empty() && stack.back().Type == D::Deleted)
                stack.back() = {D::Changed, stack.back().LeftIndex, j - 1};
            else
                stack.push_back({D::Inserted, i - 1, j - 1});
            --j;
            break;
        }
    }
    std::reverse(stack.begin(), stack.end());
    return stack;
}

}  // namespace

QStringList DiffEngine::SplitLines(const QString& text) {
    // A lone CR stays inside its line, and the empty text gives one empty line.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

std::vector<DiffEngine::DiffLine> DiffEngine::ComputeDiff(const QStringList& left, const QStringList& right,
                                                          std::size_t tableBudget) {
    Ids a, b;
    NumberLines(left, right, a, b);
    // The product is formed in 64 bits. The default budget holds 16,777,216 cells, so 4095 lines
    // on each side still use the table and 4096 do not.
    const std::uint64_t cells = (std::uint64_t{a.size()} + 1) * (std::uint64_t{b.size()} + 1);
    const Walk walk = cells <= tableBudget / sizeof(std::uint32_t) ? TableWalk(a, b) : MatchWalk(a, b);
    return PairSteps(walk, static_cast<int>(a.size()), static_cast<int>(b.size()));
}

std::vector<DiffEngine::Row> DiffEngine::AlignRows(const QStringList& left, const QStringList& right,
                                                   const std::vector<DiffLine>& steps) {
    // One row per step gives both sides the same number of lines. The steps must come from
    // ComputeDiff over these same lists, as their indexes are used directly.
    std::vector<Row> rows;
    rows.reserve(steps.size());
    for (const DiffLine& s : steps) {
        Row r;
        switch (s.Type) {
        case Equal:
            r.Left = left.at(s.LeftIndex);
            r.Right = right.at(s.RightIndex);
            break;
        case Inserted:
            r.Right = right.at(s.RightIndex);
            r.LeftFiller = true;
            r.RightMark = '+';
            break;
        case Deleted:
            r.Left = left.at(s.LeftIndex);
            r.RightFiller = true;
            r.LeftMark = '-';
            break;
        default:
            r.Left = left.at(s.LeftIndex);
            r.Right = right.at(s.RightIndex);
            // A change from or to an empty line is marked like an insertion or deletion, yet
            // neither side is a filler: the blank line is real and WithoutFillers keeps it.
            if (r.Left.isEmpty() && !r.Right.isEmpty()) {
                r.RightMark = '+';
            } else if (!r.Left.isEmpty() && r.Right.isEmpty()) {
                r.LeftMark = '-';
            } else {
                r.LeftMark = '!';
                r.RightMark = '!';
            }
            break;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

DiffEngine::Counts DiffEngine::CountSteps(const std::vector<DiffLine>& steps) {
    // Equal steps are not counted, so a total of 0 means the same lines, even if one text used CR
    // LF and the other LF.
    Counts c;
    for (const DiffLine& s : steps) {
        if (s.Type == Deleted) ++c.Deleted;
        else if (s.Type == Inserted) ++c.Inserted;
        else if (s.Type == Changed) ++c.Changed;
    }
    return c;
}

QStringList DiffEngine::WithoutFillers(const QStringList& shown, const std::vector<bool>& filler,
                                       const QStringList& edited) {
    const qsizetype n = shown.size(), m = edited.size();
    const auto isFiller = [&filler](qsizetype i) { return i < qsizetype(filler.size()) && filler[size_t(i)]; };
    // Most of the view is as it was shown: only the part between the common ends is matched.
    qsizetype head = 0;
    while (head < n && head < m && shown[head] == edited[head]) ++head;
    // The limits keep a line from counting in both ends: shown a, a against edited a gives head 1
    // and tail 0.
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && shown[n - 1 - tail] == edited[m - 1 - tail]) ++tail;
    QStringList out;
    out.reserve(m);
    for (qsizetype i = 0; i < head; ++i)
        if (!isFiller(i)) out.append(edited[i]);
    // Step indexes of the middle part start at 0, so head is added before isFiller is asked.
    const QStringList before = shown.mid(head, n - head - tail);
    const QStringList after = edited.mid(head, m - head - tail);
    for (const DiffLine& s : ComputeDiff(before, after)) {
        // An unchanged filler goes; a line kept, typed or typed over stays.
        if (s.Type == Equal && !isFiller(head + s.LeftIndex)) out.append(after[s.RightIndex]);
        else if (s.Type == Inserted || s.Type == Changed) out.append(after[s.RightIndex]);
    }
    // Indexes into the shown lines are needed here because the filler marks follow them; the edit
    // may have shifted the tail.
    for (qsizetype i = n - tail; i < n; ++i)
        if (!isFiller(i)) out.append(shown[i]);
    // A document has at least its one empty line.
    if (out.isEmpty()) out.append(QString());
    return out;
}

std::optional<DiffEngine::Replacement> DiffEngine::LineReplacement(const QString& text, const QStringList& lines,
                                                                   const QString& eol) {
    const QStringList old = SplitLines(text);
    // No line at all is the empty text.
    if (lines.isEmpty()) return LineReplacement(text, QStringList{QString()}, eol);
    const qsizetype n = old.size(), m = lines.size();
    qsizetype head = 0;
    while (head < n && head < m && old[head] == lines[head]) ++head;
    if (head == n && head == m) return std::nullopt;
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && old[n - 1 - tail] == lines[m - 1 - tail]) ++tail;
    // Where each line of the text starts: after its k-th line feed.
    std::vector<qsizetype> starts{0};
    // Every LF starts a line, which matches the lines of SplitLines one to one; a CR before it
    // belongs to the previous line's break.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n')) starts.push_back(i + 1);
    const QStringList middle = lines.mid(head, m - head - tail);
    Replacement r;
    // Turning b into x in "a CR LF b CR LF c" replaces offsets 3 to 6 with x and its break. When
    // lines are only added, Start equals End.
    if (tail > 0) {
        // Whole lines with their breaks, up to the unchanged end.
        r.Start = starts[size_t(head)];
        r.End = starts[size_t(n - tail)];
        for (const QString& line : middle) r.Text += line + eol;
    } else if (head < n && !middle.isEmpty()) {
        // The text's last line has no break after it, so the new lines are joined without a
        // closing one.
        r.Start = starts[size_t(head)];
        r.End = text.size();
        r.Text = middle.join(eol);
    } else if (head < n) {
        // The text ends earlier: the break before the dropped lines goes with them.
        r.End = text.size();
        // At least one line is kept here, so a break precedes the dropped part. Cutting b from "a
        // CR LF b" removes offsets 1 to 4.
        r.Start = starts[size_t(head)] - 1;
        if (r.Start > 0 && text[r.Start - 1] == QLatin1Char('\r')) --r.Start;
    } else {
        // Every old line is kept and the last has no break, so the added text begins with one.
        r.Start = r.End = text.size();
        r.Text = eol + middle.join(eol);
    }
    return r;
}
