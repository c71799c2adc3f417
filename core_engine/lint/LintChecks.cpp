// The eleven checks that read the model, in their fixed order.
#include "lint/LintEngine.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>

namespace orvane::lint {

namespace {

using Findings = std::vector<LintDiagnostic>;

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string line_list(const std::vector<int>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(lines[i] + 1);
    }
    return out;
}

// Whole-word, ASCII case-insensitive search of an identifier.
bool contains_word_ci(std::string_view text, std::string_view word) {
    if (word.empty() || text.size() < word.size()) return false;
    const char first = lower_byte(word[0]);
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (lower_byte(text[i]) != first) continue;
        if (i > 0 && is_word_byte(text[i - 1])) continue;
        const std::size_t e = i + word.size();
        if (e < text.size() && is_word_byte(text[e])) continue;
        if (equals_ci(text.substr(i, word.size()), word)) return true;
    }
    return false;
}

// The first declaration of each name in the whole text.
NameMap<const LintDecl*> first_decls(const LintModel& m) {
    NameMap<const LintDecl*> out;
    for (const LintDecl& d : m.decls) out.insert(d.name, &d);
    return out;
}

void charge(const LintModel& m, std::uint64_t units) { m.budget.charge(units); }

// One record of a name: where it stands, the line it reports and its index among the name's records.
struct Place {
    const LintPlace* at;
    int line;
    std::size_t index = 0;
};
using Places = std::vector<Place>;
using PlaceSpan = std::span<const Place>;

// Which places of the text can exist in one elaborated module: places of one module that no
// generate construct puts in two different alternatives.
class Elaboration {
public:
    explicit Elaboration(const LintModel& m) : m_(m), s_(m.scopes) {}

    bool together(const LintPlace& a, const LintPlace& b) const {
        if (a.module != b.module) return false;
        if (a.alternative < 0 || b.alternative < 0 || a.alternative == b.alternative) return true;
        const std::vector<int> pa = path(a), pb = path(b);
        // From the outside in: the first alternatives that differ decide.
        auto ia = pa.rbegin(), ib = pb.rbegin();
        while (ia != pa.rend() && ib != pb.rend() && *ia == *ib) ++ia, ++ib;
        return ia == pa.rend() || ib == pb.rend() || construct(*ia) != construct(*ib);
    }

    // The places cut by module, modules in text order (places outside every module first); the
    // spans view `p`, or `storage` when `p` was not in module order.
    std::vector<PlaceSpan> groups(const Places& p, Places& storage) const {
        std::vector<PlaceSpan> out;
        const Places* src = &p;
        for (std::size_t k = 1; k < p.size(); ++k) {
            if (p[k].at->module >= p[k - 1].at->module) continue;
            storage = p;
            std::stable_sort(storage.begin(), storage.end(),
                             [](const Place& x, const Place& y) { return x.at->module < y.at->module; });
            src = &storage;
            break;
        }
        std::size_t start = 0;
        for (std::size_t k = 1; k <= src->size(); ++k) {
            if (k < src->size() && (*src)[k].at->module == (*src)[start].at->module) continue;
            out.emplace_back(src->data() + start, k - start);
            start = k;
        }
        return out;
    }

    // Of the places `of`, those that can exist together with at least one place of `with` other
    // than themselves (`same_list`: `of` is `with`); all of one module. The result is `of` itself
    // or lies in `kept`.
    PlaceSpan paired(PlaceSpan of, PlaceSpan with, bool same_list, Places& kept) const {
        const std::size_t total = with.size() - (same_list && !with.empty() ? 1 : 0);
        if (total == 0) return {};
        bool any_alternative = false;
        for (const Place& x : with) any_alternative |= x.at->alternative >= 0;
        if (!any_alternative) return of;
        // A place is exclusive with every place that lies in another alternative of a construct
        // on its own path; those counts come from per-alternative and per-construct tallies.
        std::unordered_map<int, std::size_t> in_alt, in_construct;
        for (const Place& x : with)
            for (const int a : path(*x.at)) {
                ++in_alt[a];
                ++in_construct[construct(a)];
            }
        kept.clear();
        for (const Place& x : of) {
            std::size_t exclusive = 0;
            for (const int a : path(*x.at)) exclusive += in_construct[construct(a)] - in_alt[a];
            if (total > exclusive) kept.push_back(x);
        }
        return kept;
    }

private:
    int construct(int alt) const { return s_.alternatives[static_cast<std::size_t>(alt)].construct; }

    // The alternatives holding a place, innermost first.
    std::vector<int> path(const LintPlace& p) const {
        std::vector<int> out;
        for (int a = p.alternative; a >= 0; a = s_.alternatives[static_cast<std::size_t>(a)].parent) out.push_back(a);
        charge(m_, out.size());
        return out;
    }

    const LintModel& m_;
    const LintScopes& s_;
};

// The places of a name, per module, that can exist together with another of the same module.
template <class F>
void for_each_paired_group(const Elaboration& el, const Places& p, F&& f) {
    if (p.size() < 2) return;
    Places storage, kept;
    for (const PlaceSpan group : el.groups(p, storage)) {
        if (group.size() < 2) continue;
        const PlaceSpan k = el.paired(group, group, true, kept);
        if (k.size() >= 2) f(k);
    }
}

std::vector<int> lines_of(PlaceSpan p) {
    std::vector<int> out;
    out.reserve(p.size());
    for (const Place& x : p) out.push_back(x.line);
    return out;
}

void check_latch(const LintModel& m, Findings& out) {
    for (const LintAlways& b : m.always_blocks) {
        if (!b.combinational || !b.latch_risk) continue;
        out.push_back({"warning", b.line, "latch",
                       b.latch_detail.empty() ? "potential latch in combinational always" : b.latch_detail});
    }
}

void check_multi_driver(const LintModel& m, Findings& out) {
    NameMap<Places> assign_places, always_places;
    for (const LintAssign& a : m.assigns)
        for (const std::string& t : a.targets) assign_places.insert(t, {}).first->push_back({&a.place, a.line});
    for (const LintAlways& b : m.always_blocks)
        for (const std::string& t : b.targets) always_places.insert(t, {}).first->push_back({&b.place, b.line});
    charge(m, assign_places.size() + always_places.size());
    const Elaboration el(m);

    auto sorted_lines = [](PlaceSpan p) {
        std::vector<int> s = lines_of(p);
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        return s;
    };
    Places storage_a, storage_b, firsts, kept;
    auto examine = [&](const std::string& name) {
        static const Places kNone;
        const Places* pa = assign_places.find_name(name);
        const Places* pb = always_places.find_name(name);
        const Places& a = pa ? *pa : kNone;
        const Places& b = pb ? *pb : kNone;
        if (b.size() < 2 && (a.empty() || b.empty())) return;
        const std::vector<PlaceSpan> by_a = el.groups(a, storage_a), by_b = el.groups(b, storage_b);
        std::size_t i = 0, j = 0;
        while (i < by_a.size() || j < by_b.size()) {
            // The next module in text order that holds an assign or a block of the name.
            const int ma = i < by_a.size() ? by_a[i].front().at->module : std::numeric_limits<int>::max();
            const int mb = j < by_b.size() ? by_b[j].front().at->module : std::numeric_limits<int>::max();
            const PlaceSpan ga = ma <= mb ? by_a[i++] : PlaceSpan();
            const PlaceSpan gb = mb <= ma ? by_b[j++] : PlaceSpan();
            if (gb.size() >= 2) {
                // The first block on each line: blocks that start on one line count once.
                firsts.assign(gb.begin(), gb.end());
                std::stable_sort(firsts.begin(), firsts.end(),
                                 [](const Place& x, const Place& y) { return x.line < y.line; });
                firsts.erase(std::unique(firsts.begin(), firsts.end(),
                                         [](const Place& x, const Place& y) { return x.line == y.line; }),
                             firsts.end());
                const std::vector<int> blocks = sorted_lines(el.paired(firsts, firsts, true, kept));
                if (blocks.size() >= 2)
                    out.push_back({"error", blocks.front(), "multi-driver",
                                   "signal " + quoted(name) + " driven in " + std::to_string(blocks.size()) +
                                       " always blocks (lines: " + line_list(blocks) + ")"});
            }
            if (ga.empty() || gb.empty()) continue;
            const std::vector<int> la = sorted_lines(el.paired(ga, gb, false, kept));
            const std::vector<int> lb = sorted_lines(el.paired(gb, ga, false, kept));
            if (!la.empty() && !lb.empty())
                out.push_back({"error", std::min(la.front(), lb.front()), "multi-driver",
                               "signal " + quoted(name) + " driven by both assign and always"});
        }
    };
    for (const auto& e : assign_places.entries()) examine(e.name);
    for (const auto& e : always_places.entries())
        if (!assign_places.find_name(e.name)) examine(e.name);
}

// Widths of the first declarations; built before anything is measured, so a bound out of range fails here.
NameMap<int> width_table(const LintModel& m) {
    NameMap<int> widths;
    for (const LintDecl& d : m.decls)
        if (!widths.find_name(d.name)) widths.insert(d.name, range_bit_width(d));
    return widths;
}

}  // namespace

int rhs_bit_width(std::string_view rhs, const NameMap<int>& widths) {
    const std::string_view t = trim_view(rhs);
    if (t.empty()) return -1;
    // ^(\d+)\s*'\s*[bhdo]
    std::size_t k = 0;
    while (k < t.size() && is_digit(t[k])) ++k;
    if (k > 0) {
        std::size_t q = k;
        while (q < t.size() && is_space(t[q])) ++q;
        if (q < t.size() && t[q] == '\'') {
            ++q;
            while (q < t.size() && is_space(t[q])) ++q;
            if (q < t.size()) {
                const char b = lower_byte(t[q]);
                if (b == 'b' || b == 'h' || b == 'd' || b == 'o') return std::stoi(std::string(t.substr(0, k)));
            }
        }
        if (k == t.size()) return -1;
    }
    for (char c : t)
        if (!is_word_byte(c)) return -1;
    const int* w = widths.find_name(t);
    return w && *w >= 2 ? *w : -1;
}

namespace {

void check_width_mismatch(const LintModel& m, Findings& out) {
    const NameMap<int> widths = width_table(m);
    const char* rhs_seen = nullptr;
    std::size_t rhs_seen_len = 0;
    int rhs_width = -1;
    for (const LintAssign& a : m.assigns) {
        if (a.lhs_select) continue;
        const int* l = widths.find_name(a.target);
        if (!l || *l < 1) continue;
        // Assignments that share an operator share their rhs, and so its width.
        if (a.rhs.data() != rhs_seen || a.rhs.size() != rhs_seen_len) {
            rhs_seen = a.rhs.data();
            rhs_seen_len = a.rhs.size();
            rhs_width = rhs_bit_width(a.rhs, widths);
        }
        const int r = rhs_width;
        if (r < 1 || r == *l) continue;
        out.push_back({"warning", a.line, "width-mismatch",
                       "assign " + quoted(a.target) + " LHS=" + std::to_string(*l) + "bit RHS=" + std::to_string(r) +
                           "bit"});
    }
    for (const LintAlways& b : m.always_blocks) {
        for (const LintAlwaysItem& i : b.items) {
            if (i.indexed) continue;
            const int* l = widths.find_name(i.target);
            if (!l || *l < 1) continue;
            const int r = rhs_bit_width(i.rhs, widths);
            if (r < 1 || r == *l) continue;
            out.push_back({"warning", i.line, "width-mismatch",
                           "always " + quoted(i.target) + " LHS=" + std::to_string(*l) + "bit RHS=" +
                               std::to_string(r) + "bit"});
        }
    }
}

void check_blocking_assign(const LintModel& m, Findings& out) {
    for (const LintAlways& b : m.always_blocks) {
        if (b.sequential && b.blocking_count > 0)
            out.push_back({"warning", b.line, "blocking-assign",
                           "sequential always uses '=' (" + std::to_string(b.blocking_count) + "x), suggest '<='"});
        if (b.combinational && b.nonblocking_count > 0)
            out.push_back({"warning", b.line, "blocking-assign",
                           "combinational always uses '<=' (" + std::to_string(b.nonblocking_count) +
                               "x), suggest '='"});
    }
}

void check_dupli_define(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    NameMap<std::vector<const LintDecl*>> decls;
    for (const LintDecl& d : m.decls) decls.insert(d.name, {}).first->push_back(&d);
    for (const auto& e : decls.entries()) {
        const std::vector<const LintDecl*>& list = e.value;
        if (list.size() < 2) continue;
        Places p;
        for (std::size_t i = 0; i < list.size(); ++i) p.push_back({&list[i]->place, list[i]->line, i});
        for_each_paired_group(el, p, [&](PlaceSpan kept) {
            bool any_port = false;
            for (const Place& x : kept) any_port |= list[x.index]->kind >= 3;
            if (any_port && list[kept.back().index]->kind <= 2) return;  // a port and then its net or variable
            out.push_back({"warning", kept[1].line, "dupli-define",
                           "signal " + quoted(e.name) + " defined " + std::to_string(kept.size()) + " times"});
        });
    }
    NameMap<Places> params;
    for (const LintParam& p : m.params) params.insert(p.name, {}).first->push_back({&p.place, p.line});
    for (const auto& e : params.entries())
        for_each_paired_group(el, e.value, [&](PlaceSpan kept) {
            out.push_back({"warning", kept[1].line, "dupli-define",
                           "parameter " + quoted(e.name) + " defined " + std::to_string(kept.size()) + " times"});
        });
}

// Branch groups indexed by their first and last line, so that only groups that can hold a
// line are tried.
class BranchIndex {
public:
    explicit BranchIndex(const LintModel& m) : m_(m) {
        for (std::size_t g = 0; g < m.branch_groups.size(); ++g) {
            const auto& r = m.branch_groups[g].ranges;
            int lo = r.front().first, hi = r.front().second;
            for (const auto& x : r) {
                lo = std::min(lo, x.first);
                hi = std::max(hi, x.second);
            }
            spans_.push_back({lo, hi, g});
        }
        std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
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

void check_repeated_assign(const LintModel& m, Findings& out) {
    NameMap<Places> plain;
    for (const LintAssign& a : m.assigns) {
        if (a.lhs_select) continue;
        for (const std::string& t : a.targets) plain.insert(t, {}).first->push_back({&a.place, a.line});
    }
    const BranchIndex branches(m);
    const Elaboration el(m);
    for (const auto& e : plain.entries()) {
        for_each_paired_group(el, e.value, [&](PlaceSpan kept) {
            const std::vector<int> lines = lines_of(kept);
            if (branches.in_separate_branches(lines)) return;
            out.push_back({"warning", lines.front(), "repeated-assig",
                           "signal " + quoted(e.name) + " assigned " + std::to_string(lines.size()) + " times by assign"});
        });
    }
}

void check_used_before_declare(const LintModel& m, Findings& out) {
    const NameMap<const LintDecl*> decls = first_decls(m);
    for (const auto& e : m.first_use.entries()) {
        const LintDecl* const* d = decls.find_name(e.name);
        if (!d || e.value >= (*d)->line) continue;
        out.push_back({"warning", e.value, "used-bef-declare",
                       "signal " + quoted(e.name) + " used at line " + std::to_string(e.value + 1) +
                           " before declaration at line " + std::to_string((*d)->line + 1)});
    }
}

void check_comb_loop(const LintModel& m, Findings& out) {
    const char* prev_rhs = nullptr;
    std::string prev_name;
    bool prev_hit = false;
    for (const LintAssign& a : m.assigns) {
        for (const std::string& t : a.targets) {
            // Assignments that share an operator share their rhs; the answer for one name is the same.
            bool hit;
            if (a.rhs.data() == prev_rhs && equals_ci(t, prev_name)) {
                hit = prev_hit;
            } else {
                charge(m, a.rhs.size() + 1);
                hit = contains_word_ci(a.rhs, t);
                prev_rhs = a.rhs.data();
                prev_name = t;
                prev_hit = hit;
            }
            if (hit) out.push_back({"warning", a.line, "comb-loop", "assign " + quoted(t) + " feeds back to itself"});
        }
    }
    for (const LintAlways& b : m.always_blocks) {
        if (b.sequential) continue;
        for (const LintAlwaysItem& i : b.items) {
            charge(m, i.rhs.size() + 1);
            if (contains_word_ci(i.rhs, i.target))
                out.push_back({"warning", i.line, "comb-loop",
                               "signal " + quoted(i.target) + " feeds back to itself in always"});
        }
    }
}

void check_dupli_inst(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    NameMap<Places> places;
    for (const LintInstance& i : m.instances) places.insert(i.name, {}).first->push_back({&i.place, i.line});
    for (const auto& e : places.entries())
        for_each_paired_group(el, e.value, [&](PlaceSpan kept) {
            const std::vector<int> lines = lines_of(kept);
            out.push_back({"error", lines[1], "dupli-inst",
                           "instance " + quoted(e.name) + " instantiated " + std::to_string(lines.size()) +
                               " times (lines: " + line_list(lines) + ")"});
        });
}

// The declarations of each name, per module, in text order.
class ModuleDecls {
public:
    ModuleDecls(const LintModel& m, const Elaboration& el) : m_(m), el_(el), next_(m.decls.size(), -1) {
        ends_.reserve(m.decls.size());
        for (std::size_t i = 0; i < m.decls.size(); ++i) {
            const LintDecl& d = m.decls[i];
            auto [it, added] = ends_.try_emplace(Key{d.place.module, d.name}, int(i), int(i));
            if (added) continue;
            next_[static_cast<std::size_t>(it->second.second)] = static_cast<int>(i);
            it->second.second = static_cast<int>(i);
        }
    }

    struct Visible {
        const LintDecl* first = nullptr;  // the first declaration that can exist with the place
        bool later_reg_or_logic = false;  // a later one of those declares reg or logic
    };

    Visible visible(std::string_view name, const LintPlace& at, bool want_later) const {
        Visible v;
        const auto it = ends_.find(Key{at.module, name});
        if (it == ends_.end()) return v;
        for (int i = it->second.first; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
            charge(m_, 1);
            const LintDecl& d = m_.decls[static_cast<std::size_t>(i)];
            if (!el_.together(d.place, at)) continue;
            if (!v.first) {
                v.first = &d;
                if (!want_later) break;
            } else if (d.kind == 1 || d.kind == 2) {
                v.later_reg_or_logic = true;
                break;
            }
        }
        return v;
    }

private:
    struct Key {
        int module;
        std::string_view name;
        bool operator==(const Key& o) const { return module == o.module && name_equal(name, o.name); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(name_hash(k.name) * 31 + static_cast<std::uint64_t>(k.module + 1));
        }
    };

    const LintModel& m_;
    const Elaboration& el_;
    std::unordered_map<Key, std::pair<int, int>, KeyHash> ends_;  // first and last declaration
    std::vector<int> next_;                                        // the name's next declaration in its module
};

void check_reg_assign(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    const ModuleDecls decls(m, el);
    for (const LintAssign& a : m.assigns) {
        for (const std::string& t : a.targets) {
            const LintDecl* d = decls.visible(t, a.place, false).first;
            if (!d || !d->is_reg || d->is_logic) continue;
            out.push_back({"error", a.line, "reg-assign",
                           "reg signal " + quoted(t) + " cannot be assigned by continuous assignment (use wire instead)"});
        }
    }
}

void check_wire_always(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    const ModuleDecls decls(m, el);
    for (const LintAlways& b : m.always_blocks) {
        for (const std::string& t : b.targets) {
            const ModuleDecls::Visible seen = decls.visible(t, b.place, true);
            if (!seen.first) continue;
            const LintDecl& d = *seen.first;
            if (d.is_logic) continue;
            const bool plain_output = d.kind == 4 && !d.is_reg;
            if (!(d.kind == 0 || d.kind == 3 || d.kind == 5 || plain_output)) continue;
            // output q; then reg q; declares one reg output: the later declaration counts.
            if (plain_output && seen.later_reg_or_logic) continue;
            out.push_back({"error", b.line, "wire-always",
                           "wire signal " + quoted(t) + " cannot be assigned in always block (use reg instead)"});
        }
    }
}

}  // namespace

const std::vector<LintCheck>& standard_checks() {
    static const std::vector<LintCheck> checks = {
        check_latch,          check_multi_driver,        check_width_mismatch, check_blocking_assign,
        check_dupli_define,   check_repeated_assign,     check_used_before_declare,
        check_comb_loop,      check_dupli_inst,          check_reg_assign,     check_wire_always,
    };
    return checks;
}

std::vector<LintDiagnostic> run_lint_checks(const LintModel& model) {
    std::vector<LintDiagnostic> out;
    for (const LintCheck& check : standard_checks()) check(model, out);
    return out;
}

}  // namespace orvane::lint
