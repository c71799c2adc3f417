// Checks of the drivers of each name: always blocks and continuous assignments that drive common bits
// together, and a name assigned again by continuous assignments.
#include "lint/CheckPairing.h"
#include "lint/LintText.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

namespace orvane::lint::checks {

// Both checks here sort drivers by name into lists of places, each with its line, its scope and,
// where the target has a select, a pointer to the bits driven. The multi-driver check then
// attaches guards to blocks whose names have another driver, and after that merges the assign and
// always groups of each name by module and scope to test which drives can meet. The
// repeated-assign check pairs assignments alone and drops those that sit in different branches of
// one group. Places point into the model and into local deques, so both must outlive the
// examination.
void check_multi_driver(const LintModel& m, Findings& out) {
    const Scoping scoping(m);
    // A deque, because places keep pointers to its elements while more are appended; a vector
    // would move them as it grows.
    std::deque<Drive> drives;
    std::unordered_set<std::string> seen_paths;
    // Null stands for the whole name, so one empty path outweighs all the others. Paths that are
    // not constant are left out, which can give a Drive without paths; that is not the same as
    // null.
    auto drive_of = [&](const std::vector<LintSelectPath>& paths) -> const Drive* {
        Drive d;
        seen_paths.clear();
        for (const LintSelectPath& p : paths) {
            if (p.empty()) return nullptr;
            // A lone path has no duplicate, so its key is not built; among several, the first of
            // equal paths is kept.
            if (is_constant(p) && (paths.size() == 1 || seen_paths.insert(path_key(p)).second)) d.paths.push_back(&p);
        }
        charge(m, paths.size());
        drives.push_back(std::move(d));
        return &drives.back();
    };
    NameMap<Places> assign_places, always_places;
    for (const LintAssign& a : m.assigns)
        for (std::size_t i = 0; i < a.targets.size(); ++i) {
            const std::string& t = a.targets[i];
            Place x{&a.place, a.line};
            x.scope = scoping.resolve(t, a.place.block);
            if (i < a.selects.size() && !a.selects[i].empty()) {
                drives.emplace_back();
                if (is_constant(a.selects[i])) drives.back().paths.push_back(&a.selects[i]);
                x.drive = &drives.back();
            }
            assign_places.insert(t, {}).first->push_back(x);
        }
    // Where each target of each block went: its name's places and its index among them.
    std::vector<std::pair<Places*, std::size_t>> slots;
    for (const LintAlways& b : m.always_blocks) {
        for (std::size_t i = 0; i < b.targets.size(); ++i) {
            const std::string& t = b.targets[i];
            Place x{&b.place, b.line};
            x.scope = scoping.resolve(t, i < b.target_blocks.size() ? b.target_blocks[i] : b.place.block);
            if (i < b.selects.size()) x.drive = drive_of(b.selects[i]);
            Places* p = always_places.insert(t, {}).first;
            // The size before the push is the index the new place gets. An index is stored because
            // the list may reallocate when later blocks add to it.
            slots.emplace_back(p, p->size());
            p->push_back(x);
        }
    }
    charge(m, assign_places.size() + always_places.size());
    // What the parameters must be for a block to write a name, by its own conditions on them:
    // read for the blocks that write a name some other driver writes too.
    std::optional<ConstantNames> constants;
    const DeclaredValues values(m);
    std::deque<LintGuard> guards;
    // This pass must visit blocks and targets in the same order as the one that filled slots: if
    // the first block has 3 targets, those of the second start at slot 3.
    std::size_t slot = 0;
    for (const LintAlways& b : m.always_blocks) {
        const std::size_t first = slot;
        slot += b.targets.size();
        // Another driver of the name in the block's module (a name of many drivers is taken to
        // have one there).
        auto other = [&](const Places* p, std::size_t self) {
            if (!p) return false;
            // Without this cap, n blocks that drive one name would cost about n * n comparisons.
            if (p->size() > 64) return true;
            for (std::size_t k = 0; k < p->size(); ++k)
                if (k != self && (*p)[k].at->module == b.place.module) return true;
            return false;
        };
        bool shared = false;
        // One shared target is enough, since the guards of a block are read together. Among the
        // assigns there is no place to skip, so the index passed is the largest size_t, which
        // matches none.
        for (std::size_t i = 0; i < b.targets.size() && !shared; ++i)
            shared = other(slots[first + i].first, slots[first + i].second) ||
                     other(assign_places.find_name(b.targets[i]), std::size_t(-1));
        if (!shared) continue;
        // Built at the first block that needs it and then reused for the later ones.
        if (!constants) constants.emplace(m);
        const std::vector<std::optional<LintGuard>> own = write_guards(m, b, *constants, values);
        for (std::size_t i = 0; i < b.targets.size(); ++i)
            if (own[i]) (*slots[first + i].first)[slots[first + i].second].guard = &guards.emplace_back(*own[i]);
    }
    // Drivers that may exist together only under conditions that cannot be compared are warned of.
    const Elaboration el(m);

    auto sorted_lines = [](PlaceSpan p) {
        std::vector<int> s = lines_of(p);
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        return s;
    };
    // Buffers reused from name to name. The two storages are separate because the groups of both
    // sides are in use at once.
    Places storage_a, storage_b, firsts, kept;
    auto examine = [&](const std::string& name) {
        static const Places kNone;
        const Places* pa = assign_places.find_name(name);
        const Places* pb = always_places.find_name(name);
        const Places& a = pa ? *pa : kNone;
        const Places& b = pb ? *pb : kNone;
        // Work remains for two or more always places, or for one beside an assign; assigns alone
        // are left to check_repeated_assign.
        if (b.size() < 2 && (a.empty() || b.empty())) return;
        const std::vector<PlaceSpan> by_a = el.groups(a, storage_a), by_b = el.groups(b, storage_b);
        // A merge of two lists that must be in ascending key order. With assign keys (0,0), (2,0)
        // and always keys (0,0), (1,0), the first step takes a group from both sides, the second
        // from always alone, the third from assign alone. An exhausted side yields kEnd, which
        // loses against a real key, so it is not indexed past its end.
        std::size_t i = 0, j = 0;
        constexpr std::pair<int, int> kEnd{std::numeric_limits<int>::max(), 0};
        while (i < by_a.size() || j < by_b.size()) {
            // The next module and scope in order that holds an assign or a block of the name.
            const auto ma = i < by_a.size() ? Elaboration::key(by_a[i].front()) : kEnd;
            const auto mb = j < by_b.size() ? Elaboration::key(by_b[j].front()) : kEnd;
            const PlaceSpan ga = ma <= mb ? by_a[i++] : PlaceSpan();
            const PlaceSpan gb = mb <= ma ? by_b[j++] : PlaceSpan();
            if (gb.size() >= 2) {
                // The first block on each line: blocks that start on one line count once.
                firsts.assign(gb.begin(), gb.end());
                // unique drops only neighbours, hence the sort by line; its stability keeps the
                // earliest place of the group for each line.
                std::stable_sort(firsts.begin(), firsts.end(),
                                 [](const Place& x, const Place& y) { return x.line < y.line; });
                firsts.erase(std::unique(firsts.begin(), firsts.end(),
                                         [](const Place& x, const Place& y) { return x.line == y.line; }),
                             firsts.end());
                // Certain conflicts are sought first and give an error. If they leave fewer than
                // two distinct lines, the same places are tried again with the uncertain ones
                // admitted, and a hit is then a warning.
                el.set_certain(true);
                std::vector<int> blocks = sorted_lines(driving_together(el, m, firsts, firsts, true, kept));
                el.set_certain(false);
                const char* severity = "error";
                if (blocks.size() < 2) {
                    blocks = sorted_lines(driving_together(el, m, firsts, firsts, true, kept));
                    severity = "warning";
                }
                if (blocks.size() >= 2)
                    out.push_back({severity, blocks.front(), "multi-driver",
                                   "signal " + quoted(name) + " driven in " + std::to_string(blocks.size()) +
                                       " always blocks (lines: " + line_list(blocks) + ")"});
            }
            if (ga.empty() || gb.empty()) continue;
            // Each side is filtered against the other, and both must keep a line. The break after
            // a certain hit prevents a second, weaker finding for the same group.
            for (const bool certain : {true, false}) {
                el.set_certain(certain);
                const std::vector<int> la = sorted_lines(driving_together(el, m, ga, gb, false, kept));
                const std::vector<int> lb = sorted_lines(driving_together(el, m, gb, ga, false, kept));
                if (!la.empty() && !lb.empty()) {
                    out.push_back({certain ? "error" : "warning", std::min(la.front(), lb.front()), "multi-driver",
                                   "signal " + quoted(name) + " driven by both assign and always"});
                    break;
                }
            }
            // The break can leave the certain mode on, and el is shared by all names, so the mode
            // is put back here.
            el.set_certain(false);
        }
    };
    // Names with an assign go first, then those found in always blocks alone, so a name in both
    // maps is examined once.
    for (const auto& e : assign_places.entries()) examine(e.name);
    for (const auto& e : always_places.entries())
        if (!assign_places.find_name(e.name)) examine(e.name);
}

namespace {

// Branch groups indexed by their first and last line, so that only groups that can hold a
// line are tried.
class BranchIndex {
public:
    explicit BranchIndex(const LintModel& m) : m_(m) {
        for (std::size_t g = 0; g < m.branch_groups.size(); ++g) {
            const auto& r = m.branch_groups[g].ranges;
            // Needs at least one range in the group. The span runs from the lowest first line to
            // the highest last line and may include gaps between branches.
            int lo = r.front().first, hi = r.front().second;
            for (const auto& x : r) {
                lo = std::min(lo, x.first);
                hi = std::max(hi, x.second);
            }
            spans_.push_back({lo, hi, g});
        }
        std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        // max_hi_[i] is the highest end among spans 0 to i, which lets a backward search stop
        // early.
        int best = -1;
        for (const Span& s : spans_) {
            best = std::max(best, s.hi);
            max_hi_.push_back(best);
        }
    }

    bool in_separate_branches(const std::vector<int>& lines) const {
        if (lines.empty()) return false;
        const int first = lines.front();
        std::size_t i = std::upper_bound(spans_.begin(), spans_.end(), first,
                                         [](int v, const Span& s) { return v < s.lo; }) -
                        spans_.begin();
        std::uint64_t visited = 0;
        bool ok = false;
        while (i-- > 0 && max_hi_[i] >= first) {
            ++visited;
            const Span& s = spans_[i];
            if (s.hi < first) continue;
            if (group_separates(m_.branch_groups[s.group], lines)) {
                ok = true;
                break;
            }
        }
        charge(m_, visited);
        return ok;
    }

private:
    struct Span {
        int lo, hi;
        std::size_t group;
    };

    bool group_separates(const LintBranchGroup& g, const std::vector<int>& lines) const {
        if (g.ranges.size() < lines.size()) return false;
        charge(m_, g.ranges.size() * lines.size());
        std::vector<bool> used(g.ranges.size(), false);
        for (const int line : lines) {
            std::size_t k = 0;
            // A one-line branch ends on its own line, so the end line belongs to the branch.
            while (k < g.ranges.size() && !(g.ranges[k].first <= line && line <= g.ranges[k].second)) ++k;
            if (k == g.ranges.size() || used[k]) return false;
            used[k] = true;
        }
        return true;
    }

    const LintModel& m_;
    std::vector<Span> spans_;
    std::vector<int> max_hi_;
};

}  // namespace

void check_repeated_assign(const LintModel& m, Findings& out) {
    const Scoping scoping(m);
    NameMap<Places> plain;
    std::deque<Drive> members;
    for (const LintAssign& a : m.assigns) {
        // Assignments flagged with a select on the left do not take part.
        if (a.lhs_select) continue;
        for (std::size_t i = 0; i < a.targets.size(); ++i) {
            const std::string& t = a.targets[i];
            Place x{&a.place, a.line, 0, scoping.resolve(t, a.place.block)};
            // A member target (s.k1) drives that member of the name only.
            if (i < a.selects.size() && !a.selects[i].empty()) {
                members.push_back(Drive{{&a.selects[i]}});
                x.drive = &members.back();
            }
            plain.insert(t, {}).first->push_back(x);
        }
    }
    const BranchIndex branches(m);
    const Elaboration el(m);
    for (const auto& e : plain.entries()) {
        for_each_paired_group(el, m, e.value, [&](PlaceSpan kept) {
            const std::vector<int> lines = lines_of(kept);
            // One group must separate all the kept lines; otherwise a single warning is placed at
            // the first of them.
            if (branches.in_separate_branches(lines)) return;
            out.push_back({"warning", lines.front(), "repeated-assig",
                           "signal " + quoted(e.name) + " assigned " + std::to_string(lines.size()) + " times by assign"});
        });
    }
}

}  // namespace orvane::lint::checks
