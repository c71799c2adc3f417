// Continuous assignments: targets and right-hand sides, found by one forward scan.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>

namespace orvane::lint {

// All four fields count, whatever the kind. Selects that could not be read as constants keep their
// default fields, so a match between two of them does not prove that they pick the same bits.
bool LintSelect::operator==(const LintSelect& o) const {
    return kind == o.kind && lo == o.lo && hi == o.hi && name_equal(member, o.member);
}

namespace {

// A select longer than this is no constant number and is not read further.
constexpr std::size_t kMaxSelectText = 256;

std::string_view trim_space_view(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// A constant number: decimal digits, or a based literal ([size]'[s]b|o|d|h digits) without x, z
// or ?; underscores after the first digit. Values above 2^53 are not taken.
bool constant_number(std::string_view s, std::int64_t& value) {
    s = trim_space_view(s);
    const std::size_t n = s.size();
    std::size_t i = 0;
    unsigned base = 10;
    // The size before the quote is checked for form only and never applied: 4'hFF gives 255, and a
    // missing size passes too.
    if (const std::size_t q = s.find('\''); q != std::string_view::npos) {
        for (std::size_t k = 0; k < q; ++k)
            if (!is_digit(s[k]) && s[k] != '_' && !is_space(s[k])) return false;
        i = q + 1;
        while (i < n && is_space(s[i])) ++i;
        // The sign mark is skipped without effect, so 4'sb1111 gives 15, not -1.
        if (i < n && (s[i] == 's' || s[i] == 'S')) ++i;
        if (i >= n) return false;
        base = literal_base(s[i]);
        if (base == 0) return false;
        ++i;
        while (i < n && is_space(s[i])) ++i;
    }
    // The 2^53 limit also keeps the sums and differences in select_of far from overflowing 64
    // bits.
    return digits_value(s.substr(i), base, std::uint64_t{1} << 53, value);
}

// The text inside one pair of brackets: [i], [a:b], [b+:w], [b-:w].
LintSelect select_of(std::string_view c) {
    // Each early return hands this back untouched, because the kind is set only after the bounds
    // have been read.
    LintSelect s;  // not constant
    // An index that itself holds a select, as in [idx[2]], is given up here.
    if (find_any(c, "[]") != std::string_view::npos) return s;
    std::int64_t a = 0, b = 0;
    // These are looked for before the plain ':' since both contain one.
    const std::size_t plus = c.find("+:"), minus = c.find("-:");
    if (plus != std::string_view::npos || minus != std::string_view::npos) {
        const std::size_t at = plus != std::string_view::npos ? plus : minus;
        // A width below 1 would give a range whose hi lies under its lo, so it counts as not
        // constant.
        if (!constant_number(c.substr(0, at), a) || !constant_number(c.substr(at + 2), b) || b < 1) return s;
        // Both forms become inclusive bounds: [8+:4] gives 8 to 11, and [11-:4] gives 11 - 4 + 1 =
        // 8 to 11.
        s.lo = plus != std::string_view::npos ? a : a - b + 1;
        s.hi = plus != std::string_view::npos ? a + b - 1 : a;
    } else if (const std::size_t colon = c.find(':'); colon != std::string_view::npos) {
        if (!constant_number(c.substr(0, colon), a) || !constant_number(c.substr(colon + 1), b)) return s;
        // Direction is dropped: [7:0] and [0:7] both become 0 to 7.
        s.lo = std::min(a, b);
        s.hi = std::max(a, b);
    } else {
        if (!constant_number(c, a)) return s;
        s.lo = s.hi = a;
    }
    s.kind = LintSelect::Range;
    return s;
}

}  // namespace

// Reads the chain that follows a name, left to right: "[3].data[7:0]" gives the range 3 to 3, the
// member data and the range 0 to 7. The first byte that continues no chain ends it, and what was
// read so far is kept.
LintSelectPath select_path(std::string_view r) {
    LintSelectPath out;
    const std::size_t n = r.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && is_space(r[i])) ++i;
        if (i >= n) break;
        if (r[i] == '[') {
            const std::size_t stop = std::min(n, i + kMaxSelectText);
            long depth = 0;
            std::size_t k = i;
            for (; k < stop; ++k) {
                if (r[k] == '[') ++depth;
                else if (r[k] == ']' && --depth == 0) break;
            }
            // No matching bracket within the limit: a non-constant entry records that a select
            // stood here, and the path ends because the place to go on from is unknown.
            if (k >= stop) {
                out.push_back(LintSelect{});
                break;
            }
            out.push_back(select_of(r.substr(i + 1, k - i - 1)));
            i = k + 1;
        } else if (r[i] == '.') {
            ++i;
            while (i < n && is_space(r[i])) ++i;
            const std::size_t e = word_end(r, i);
            if (e == i) break;
            LintSelect m;
            m.kind = LintSelect::Member;
            // Only the stored name is cut at the limit; the walk still goes on from the real end
            // of the word.
            m.member = std::string(r.substr(i, std::min(e - i, kMaxSelectText)));
            out.push_back(std::move(m));
            i = e;
        } else {
            break;
        }
    }
    return out;
}

// Returns the leading name of each target, in order. The caller should pass selects empty: it is
// indexed like the result but grows only when a target has a path, so it may end up shorter.
std::vector<std::string> split_targets(std::string_view lhs, std::vector<LintSelectPath>* selects) {
    std::vector<std::string> out;
    lhs = trim_view(lhs);
    if (lhs.empty()) return out;
    auto add = [&](std::string_view piece) {
        piece = trim_left_view(piece);
        const std::string_view id = piece.substr(0, word_end(piece, 0));
        if (id.empty()) return;
        out.emplace_back(id);
        if (!selects) return;
        LintSelectPath path = select_path(piece.substr(id.size()));
        if (path.empty()) return;
        // Pads the targets before this one with empty paths. For {a, b[3], c} the result has three
        // names and selects two entries: an empty one for a and [3] for b; c has none.
        selects->resize(out.size());
        selects->back() = std::move(path);
    };
    if (lhs[0] != '{') {
        add(lhs);
        return out;
    }
    // Counts only braces inside the outer pair, so a '}' met at depth 0 closes the whole list.
    int depth = 0;
    std::size_t piece_start = 1;
    for (std::size_t i = 1; i < lhs.size(); ++i) {
        const char c = lhs[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                // The last piece is cut once more at every ',' (nested braces leave some inside).
                const std::string_view last = lhs.substr(piece_start, i - piece_start);
                std::size_t s = 0;
                while (true) {
                    const std::size_t comma = last.find(',', s);
                    add(last.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s));
                    if (comma == std::string_view::npos) break;
                    s = comma + 1;
                }
                return out;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            add(lhs.substr(piece_start, i - piece_start));
            piece_start = i + 1;
        }
    }
    return out;  // no closing brace: the last piece is dropped
}

// For each keyword, finds the next plain '=' and then the next ';', and takes the text between
// them as the two sides. The lambdas below keep their last result, so that many keywords ahead of
// one distant operator do not each scan the same text again.
void extract_assigns(std::string_view text, LintModel& model) {
    const LineIndex lines(text, model.index);
    const std::size_t n = text.size();
    // The operator and ';' searches move only forward: each occurrence of the keyword
    // starts at or after the previous one, so the found positions can be reused.
    std::size_t op_cache = std::string_view::npos, op_from = 0;
    // Needed beside the cache, where npos already means that a search found nothing.
    bool op_known = false;
    std::size_t semi_cache = std::string_view::npos, semi_from = 0;
    bool semi_known = false;

    auto find_op = [&](std::size_t from) {
        // The last search found no operator between its start and its result, so that result also
        // answers any start within that stretch. A search that found nothing holds for every later
        // start.
        if (op_known && from >= op_from && (op_cache == std::string_view::npos || op_cache >= from)) return op_cache;
        std::size_t q = from;
        std::size_t found = std::string_view::npos;
        while (q < n) {
            q = text.find('=', q);
            if (q == std::string_view::npos) break;
            const char before = q > 0 ? text[q - 1] : '\0';
            // Passes over the second byte of ==, <=, >= and !=. In "===" the first two bytes are
            // skipped together below, and the third is rejected here because '=' precedes it.
            if (before == '=' || before == '<' || before == '>' || before == '!') {
                q += 1;
                continue;
            }
            if (q + 1 < n && text[q + 1] == '=') {
                q += 2;
                continue;
            }
            found = q;
            break;
        }
        op_known = true;
        op_from = from;
        op_cache = found;
        return found;
    };
    auto find_semi = [&](std::size_t from) {
        if (semi_known && from >= semi_from && (semi_cache == std::string_view::npos || semi_cache >= from))
            return semi_cache;
        semi_known = true;
        semi_from = from;
        semi_cache = text.find(';', from);
        return semi_cache;
    };

    // Last '[' or '{' before a position; the operator positions only move forward.
    std::size_t last_brace = std::string_view::npos;
    std::size_t next_square = text.find('['), next_curly = text.find('{');
    // Moves both searches up to end and keeps the later brace passed, so each brace is visited
    // once over the whole scan. Calls must come with non-decreasing ends.
    auto last_brace_before = [&](std::size_t end) {
        while (std::min(next_square, next_curly) < end) {
            if (next_square < next_curly) {
                last_brace = next_square;
                next_square = text.find('[', next_square + 1);
            } else {
                last_brace = next_curly;
                next_curly = text.find('{', next_curly + 1);
            }
        }
        return last_brace;
    };

    // The keyword: the word assign followed by white space or the end.
    LintTextIndex own_index;
    for_each_word_of_kind(index_of(text, model, own_index), LintTextIndex::Assign, [&](std::size_t at, std::size_t j) {
        std::size_t p = j;
        if (p < n && !is_space(text[p])) return j;
        while (p < n && is_space(text[p])) ++p;
        const std::size_t op = find_op(p);
        // Later keywords would search from further on and find nothing either, so the position
        // returned lies past the text.
        if (op == std::string_view::npos) return n + 1;
        const std::size_t semi = find_semi(op + 1);
        if (semi == std::string_view::npos) return n + 1;
        LintAssign a;
        a.lhs = trim_view(text.substr(p, op - p));
        const std::size_t lb = last_brace_before(op);
        // The brace found may belong to an earlier statement; only one at or after the start of
        // this left side counts.
        a.lhs_select = lb != std::string_view::npos && lb >= p;
        a.rhs = trim_view(text.substr(op + 1, semi - op - 1));
        // Charged by length, as splitting a list walks its whole text.
        if (!a.lhs.empty() && a.lhs[0] == '{') model.budget.charge(a.lhs.size());
        a.targets = split_targets(a.lhs, &a.selects);
        if (!a.targets.empty()) a.target = a.targets.front();
        a.line = lines.line_of(at);
        a.place.pos = at;
        model.assigns.push_back(std::move(a));
        // Goes on right after the keyword's white space, not after the ';', so a further keyword
        // before that ';' is still seen.
        return p;
    });
}

// Needs the scopes and the assignments already in the model. Removes each assignment whose keyword
// lies inside a procedure or routine span, the end of a span being exclusive.
void drop_procedural_assigns(LintModel& model) {
    std::vector<std::pair<std::size_t, std::size_t>> spans = model.scopes.procedures;
    spans.insert(spans.end(), model.scopes.routines.begin(), model.scopes.routines.end());
    if (spans.empty()) return;
    // The two lists were joined end to end; the single pass below needs them ordered by start.
    std::sort(spans.begin(), spans.end());
    model.budget.charge(spans.size() + model.assigns.size());
    // Assignments come in text order: the spans begun before one are passed once.
    std::size_t next = 0, reach = 0;
    // The predicate carries state from one element to the next, held by reference so that copies
    // of it share it. Keeping the furthest end handles nesting: with spans 10 to 100 and 20 to 30,
    // an assignment at 50 is still dropped, and one at 100 stays.
    std::erase_if(model.assigns, [&](const LintAssign& a) {
        for (; next < spans.size() && spans[next].first <= a.place.pos; ++next)
            reach = std::max(reach, spans[next].second);
        return a.place.pos < reach;
    });
}

}  // namespace orvane::lint
