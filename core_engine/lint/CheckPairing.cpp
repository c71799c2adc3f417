// Pairing of the records of one name by elaboration and by the bits they drive.
#include "lint/CheckPairing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::lint::checks {

// An empty path counts as constant, since the loop then finds no variable step.
bool is_constant(const LintSelectPath& p) {
    for (const LintSelect& s : p)
        if (s.kind == LintSelect::Variable) return false;
    return true;
}

// Compares step by step over the length of the shorter path only, so a path meets each longer path
// that starts with it, and an empty path meets every path. Range bounds are inclusive: 0 to 3
// meets 3 to 5 but not 4 to 7.
bool paths_meet(const LintSelectPath& a, const LintSelectPath& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const LintSelect& x = a[k];
        const LintSelect& y = b[k];
        if (x.kind != y.kind) return false;  // a member beside an index: unknown
        if (x.kind == LintSelect::Member) {
            if (!name_equal(x.member, y.member)) return false;
        } else if (x.hi < y.lo || y.hi < x.lo) {
            return false;
        }
    }
    return true;
}

// Each step gets a kind letter and a closing semicolon, so that neighbouring steps don't run
// together: the range 0 to 7 followed by member a gives "r0:7;ma;".
std::string path_key(const LintSelectPath& p) {
    std::string k;
    for (const LintSelect& s : p) {
        if (s.kind == LintSelect::Member) {
            k += 'm';
            k += s.member;
        } else {
            k += 'r';
            k += std::to_string(s.lo);
            k += ':';
            k += std::to_string(s.hi);
        }
        k += ';';
    }
    return k;
}

namespace {

// The labels of one case item, cut at the commas outside brackets and strings.
std::vector<std::string_view> label_values(std::string_view labels) {
    std::vector<std::string_view> out;
    long depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const char c = labels[i];
        if (c == '"') {
            // Steps back by one because the loop's increment then lands on the first character
            // after the string.
            i = string_literal_end(labels, i) - 1;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(labels.substr(from, i - from));
            from = i + 1;
        }
    }
    // The last piece has no comma after it, so it is added here. Empty input therefore yields one
    // empty label, not an empty list.
    out.push_back(labels.substr(from));
    return out;
}

// An empty view is blank too. The caller reads a blank condition as the branch that needs no test.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return is_space(c); });
}

}  // namespace

// Returns 1 if this alternative is the one its construct takes, 0 if it is not, and -1 if that
// can't be decided. The choice is worked out once per construct and kept in taken_, so sibling
// alternatives share it.
int Elaboration::taken_at_defaults(int alt) const {
    const LintScopes::Alternative& a = s_.alternatives[static_cast<std::size_t>(alt)];
    auto [it, added] = taken_.try_emplace(a.construct, -2);
    if (added) {
        // The alternative the construct takes: -1 none, -2 unknown.
        const LintScopes::Construct& c = s_.constructs[static_cast<std::size_t>(a.construct)];
        const int module = m_.scopes.module_of(a.begin);
        auto value = [&](std::string_view e) { return values_.value(e, module, a.begin); };
        charge(m_, c.subject.size() + c.conditions.size());
        int taken = -1;
        if (!c.is_case) {
            for (std::size_t i = 0; i < c.conditions.size() && taken == -1; ++i) {
                if (blank(c.conditions[i])) {
                    taken = static_cast<int>(i);
                    break;
                }
                const std::optional<std::int64_t> v = value(c.conditions[i]);
                // An unknown condition ends the search, because whether a later branch is reached
                // depends on it. Conditions 0, unknown, 1 give unknown, while 0, 1, unknown take
                // the second branch.
                if (!v) taken = -2;
                else if (*v != 0) taken = static_cast<int>(i);
            }
        } else if (const std::optional<std::int64_t> subject = value(c.subject)) {
            int fallback = -1;
            for (std::size_t i = 0; i < c.conditions.size() && taken == -1; ++i) {
                if (blank(c.conditions[i])) {
                    // Only remembered here, because a label in a later item can still match; the
                    // blank item is used once all the others have failed.
                    fallback = static_cast<int>(i);
                    continue;
                }
                // Labels are tried in order: with subject 2, a match on 2 ahead of an unknown
                // label decides the case, but an unknown label ahead of it makes the result
                // unknown.
                for (const std::string_view l : label_values(c.conditions[i])) {
                    const std::optional<std::int64_t> v = value(l);
                    if (!v) {
                        taken = -2;
                        break;
                    }
                    if (*v == *subject) {
                        taken = static_cast<int>(i);
                        break;
                    }
                }
            }
            if (taken == -1) taken = fallback;
        } else {
            taken = -2;
        }
        it->second = taken;
    }
    return it->second == -2 ? -1 : it->second == a.branch ? 1 : 0;
}

bool drives_whole(const Place& x) { return !x.drive; }

// Collects in kept the places of `of` that find a partner in `with`. If either side is whole,
// el.paired alone decides; two part drivers must also have paths that meet. The slow path
// overwrites kept before its last read of `of`, so `of` must not be a view of kept.
PlaceSpan driving_together(const Elaboration& el, const LintModel& m, PlaceSpan of, PlaceSpan with, bool same_list,
                           Places& kept) {
    if (std::all_of(of.begin(), of.end(), drives_whole) && std::all_of(with.begin(), with.end(), drives_whole))
        return el.paired(of, with, same_list, kept);
    // Indexed by position in `of`. The copies below carry that position in slot, which is how mark
    // finds its way back from a paired result.
    std::vector<char> hit(of.size(), 0);
    Places scratch;
    auto mark = [&](PlaceSpan r) {
        for (const Place& x : r) hit[x.slot] = 1;
    };
    Places of_whole, of_part, with_whole, with_part;
    for (std::size_t i = 0; i < of.size(); ++i) {
        Place x = of[i];
        x.slot = i;
        (drives_whole(x) ? of_whole : of_part).push_back(x);
    }
    for (std::size_t i = 0; i < with.size(); ++i) {
        Place y = with[i];
        y.slot = i;
        (drives_whole(y) ? with_whole : with_part).push_back(y);
    }
    if (!of_whole.empty()) mark(el.paired(of_whole, with, same_list, scratch));
    // The same-list flag is false because no place can be both a part driver and a whole one.
    if (!of_part.empty() && !with_whole.empty()) mark(el.paired(of_part, with_whole, false, scratch));
    if (!of_part.empty() && !with_part.empty()) {
        // Places by each constant path they drive (paths of part drivers are never empty). Equal
        // paths meet; distinct ones are compared where their first steps overlap, by a sweep in
        // the order of those steps over the paths still in reach. A path whose places have all
        // met is kept apart: it needs no further partner and serves as one at most once.
        struct Bucket {
            // Borrowed from the drive of the first place entered with this path.
            const LintSelectPath* path;
            Places of, with;
            std::string cls;  // first steps of one class can overlap: all ranges, or one member
            bool done = false;
        };
        std::vector<Bucket> buckets;
        std::unordered_map<std::string, std::size_t> by_key;
        auto enter = [&](const Place& x, bool of_side) {
            for (const LintSelectPath* p : x.drive->paths) {
                // The map holds indices, not pointers, since buckets may reallocate as it grows.
                auto [it, added] = by_key.try_emplace(path_key(*p), buckets.size());
                if (added) {
                    const LintSelect& f = p->front();
                    std::string kind = f.kind == LintSelect::Member ? "m" : "r";
                    if (f.kind == LintSelect::Member) kind += path_key({f});
                    buckets.push_back({p, {}, {}, std::move(kind)});
                }
                (of_side ? buckets[it->second].of : buckets[it->second].with).push_back(x);
            }
        };
        for (const Place& x : of_part) enter(x, true);
        for (const Place& y : with_part) enter(y, false);
        charge(m, buckets.size());
        // In one list, a place whose paths lie in two buckets (a block writing a part and a part of
        // it) meets itself there: it needs a partner other than itself.
        std::vector<std::size_t> in_b(same_list ? of.size() : 0, 0);
        std::size_t stamp = 0;
        Places own, rest;
        // Marks the places of a that pair with b, and does nothing once a is done. The flag same
        // says that b is the bucket's own partner list.
        auto meet = [&](Bucket& a, const Places& b, bool same) {
            if (a.done || b.empty()) return;
            if (!same_list || same) {
                mark(el.paired(a.of, b, same, scratch));
            } else {
                ++stamp;
                for (const Place& y : b) in_b[y.slot] = stamp;
                own.clear();
                rest.clear();
                for (const Place& x : a.of) (in_b[x.slot] == stamp ? own : rest).push_back(x);
                charge(m, a.of.size() + b.size());
                if (!rest.empty()) mark(el.paired(rest, b, false, scratch));
                if (!own.empty()) mark(el.paired(own, b, true, scratch));
            }
            // Reads hit rather than this call's result, so a place already paired through another
            // of its paths counts as well.
            a.done = std::all_of(a.of.begin(), a.of.end(), [&](const Place& x) { return hit[x.slot] != 0; });
        };
        for (Bucket& b : buckets) {
            // A bucket with no places on the `of` side has nothing to find and serves only as a
            // partner.
            b.done = b.of.empty();
            meet(b, b.with, same_list);
        }
        std::vector<std::size_t> order(buckets.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto first_step = [&](std::size_t i) -> const LintSelect& { return buckets[i].path->front(); };
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            if (buckets[x].cls != buckets[y].cls) return buckets[x].cls < buckets[y].cls;
            return first_step(x).lo < first_step(y).lo;
        });
        std::vector<std::size_t> open, done;  // buckets in reach, by whether their places still need a partner
        // Fills the gap with the last entry. A forward scan must then look at the same index
        // again, while a backward scan has already seen the entry moved in.
        auto remove = [](std::vector<std::size_t>& list, std::size_t i) {
            list[i] = list.back();
            list.pop_back();
        };
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t x = order[k];
            Bucket& bx = buckets[x];
            if (k > 0 && buckets[order[k - 1]].cls != bx.cls) open.clear(), done.clear();
            const std::int64_t lo = first_step(x).lo;
            // Within a class the sweep goes by rising lo, so a range that ends before this one
            // starts can't reach a later one either: 0 to 3 is dropped once lo is 4.
            auto out_of_reach = [&](std::size_t y) { return first_step(y).hi < lo; };
            charge(m, 1);
            // x as the partner of the paths in reach that still need one.
            if (!bx.with.empty()) {
                for (std::size_t i = 0; i < open.size();) {
                    const std::size_t y = open[i];
                    charge(m, 1);
                    if (out_of_reach(y)) {
                        remove(open, i);
                        continue;
                    }
                    // Being in reach concerns the first step only; the deeper steps still have to
                    // agree.
                    if (paths_meet(*bx.path, *buckets[y].path)) meet(buckets[y], bx.with, false);
                    if (buckets[y].done) {
                        done.push_back(y);
                        remove(open, i);
                        continue;
                    }
                    ++i;
                }
            }
            // A partner for x among the paths in reach, latest first.
            for (std::vector<std::size_t>* list : {&done, &open}) {
                // Finished buckets are searched too, since their places can still be partners for
                // x.
                for (std::size_t i = list->size(); i-- > 0 && !bx.done;) {
                    const std::size_t y = (*list)[i];
                    charge(m, 1);
                    if (out_of_reach(y)) {
                        remove(*list, i);
                        continue;
                    }
                    if (paths_meet(*bx.path, *buckets[y].path)) meet(bx, buckets[y].with, false);
                }
            }
            (bx.done ? done : open).push_back(x);
        }
    }
    // Copied from `of` in its own order, so the result has the original slots and no place twice,
    // however many paths matched.
    kept.clear();
    for (std::size_t i = 0; i < of.size(); ++i)
        if (hit[i]) kept.push_back(of[i]);
    return kept;
}

std::vector<int> lines_of(PlaceSpan p) {
    std::vector<int> out;
    out.reserve(p.size());
    for (const Place& x : p) out.push_back(x.line);
    return out;
}

}  // namespace orvane::lint::checks
