// The eleven checks that read the model, in their fixed order.
#include "lint/LintEngine.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <string>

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

// The first declaration of each name, and whether a later one declares it reg or logic.
struct FirstDecl {
    const LintDecl* decl;
    bool later_reg_or_logic;
};

NameMap<FirstDecl> first_decls(const LintModel& m) {
    NameMap<FirstDecl> out;
    for (const LintDecl& d : m.decls) {
        auto [slot, added] = out.insert(d.name, FirstDecl{&d, false});
        if (!added && (d.kind == 1 || d.kind == 2)) slot->later_reg_or_logic = true;
    }
    return out;
}

void charge(const LintModel& m, std::uint64_t units) { m.budget.charge(units); }

void check_latch(const LintModel& m, Findings& out) {
    for (const LintAlways& b : m.always_blocks) {
        if (!b.combinational || !b.latch_risk) continue;
        out.push_back({"warning", b.line, "latch",
                       b.latch_detail.empty() ? "potential latch in combinational always" : b.latch_detail});
    }
}

void check_multi_driver(const LintModel& m, Findings& out) {
    NameMap<std::vector<int>> assign_lines, always_lines;
    for (const LintAssign& a : m.assigns)
        for (const std::string& t : a.targets) assign_lines.insert(t, {}).first->push_back(a.line);
    for (const LintAlways& b : m.always_blocks)
        for (const std::string& t : b.targets) always_lines.insert(t, {}).first->push_back(b.line);
    charge(m, assign_lines.size() + always_lines.size());

    auto distinct = [](const std::vector<int>* v) {
        std::vector<int> s = v ? *v : std::vector<int>{};
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        return s;
    };
    auto examine = [&](const std::string& name) {
        const std::vector<int> a = distinct(assign_lines.find_name(name));
        const std::vector<int> b = distinct(always_lines.find_name(name));
        if (b.size() >= 2)
            out.push_back({"error", b.front(), "multi-driver",
                           "signal " + quoted(name) + " driven in " + std::to_string(b.size()) +
                               " always blocks (lines: " + line_list(b) + ")"});
        if (!a.empty() && !b.empty())
            out.push_back({"error", std::min(a.front(), b.front()), "multi-driver",
                           "signal " + quoted(name) + " driven by both assign and always"});
    };
    for (const auto& e : assign_lines.entries()) examine(e.name);
    for (const auto& e : always_lines.entries())
        if (!assign_lines.find_name(e.name)) examine(e.name);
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
    struct Seen {
        std::vector<int> lines;
        bool any_port = false;
        int last_kind = 0;
    };
    NameMap<Seen> decls;
    for (const LintDecl& d : m.decls) {
        Seen* s = decls.insert(d.name, {}).first;
        s->lines.push_back(d.line);
        s->any_port |= d.kind >= 3;
        s->last_kind = d.kind;
    }
    for (const auto& e : decls.entries()) {
        const Seen& s = e.value;
        if (s.lines.size() < 2) continue;
        if (s.any_port && s.last_kind <= 2) continue;  // a port and then its net or variable
        out.push_back({"warning", s.lines[1], "dupli-define",
                       "signal " + quoted(e.name) + " defined " + std::to_string(s.lines.size()) + " times"});
    }
    NameMap<std::vector<int>> params;
    for (const LintParam& p : m.params) params.insert(p.name, {}).first->push_back(p.line);
    for (const auto& e : params.entries())
        if (e.value.size() >= 2)
            out.push_back({"warning", e.value[1], "dupli-define",
                           "parameter " + quoted(e.name) + " defined " + std::to_string(e.value.size()) + " times"});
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
    NameMap<std::vector<int>> plain;
    for (const LintAssign& a : m.assigns) {
        if (a.lhs_select) continue;
        for (const std::string& t : a.targets) plain.insert(t, {}).first->push_back(a.line);
    }
    const BranchIndex branches(m);
    for (const auto& e : plain.entries()) {
        if (e.value.size() < 2 || branches.in_separate_branches(e.value)) continue;
        out.push_back({"warning", e.value.front(), "repeated-assig",
                       "signal " + quoted(e.name) + " assigned " + std::to_string(e.value.size()) + " times by assign"});
    }
}

void check_used_before_declare(const LintModel& m, Findings& out) {
    const NameMap<FirstDecl> decls = first_decls(m);
    for (const auto& e : m.first_use.entries()) {
        const FirstDecl* d = decls.find_name(e.name);
        if (!d || e.value >= d->decl->line) continue;
        out.push_back({"warning", e.value, "used-bef-declare",
                       "signal " + quoted(e.name) + " used at line " + std::to_string(e.value + 1) +
                           " before declaration at line " + std::to_string(d->decl->line + 1)});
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
    NameMap<std::vector<int>> lines;
    for (const LintInstance& i : m.instances) lines.insert(i.name, {}).first->push_back(i.line);
    for (const auto& e : lines.entries())
        if (e.value.size() >= 2)
            out.push_back({"error", e.value[1], "dupli-inst",
                           "instance " + quoted(e.name) + " instantiated " + std::to_string(e.value.size()) +
                               " times (lines: " + line_list(e.value) + ")"});
}

void check_reg_assign(const LintModel& m, Findings& out) {
    const NameMap<FirstDecl> decls = first_decls(m);
    for (const LintAssign& a : m.assigns) {
        for (const std::string& t : a.targets) {
            const FirstDecl* d = decls.find_name(t);
            if (!d || !d->decl->is_reg || d->decl->is_logic) continue;
            out.push_back({"error", a.line, "reg-assign",
                           "reg signal " + quoted(t) + " cannot be assigned by continuous assignment (use wire instead)"});
        }
    }
}

void check_wire_always(const LintModel& m, Findings& out) {
    const NameMap<FirstDecl> decls = first_decls(m);
    for (const LintAlways& b : m.always_blocks) {
        for (const std::string& t : b.targets) {
            const FirstDecl* f = decls.find_name(t);
            if (!f) continue;
            const LintDecl& d = *f->decl;
            if (d.is_logic) continue;
            const bool plain_output = d.kind == 4 && !d.is_reg;
            if (!(d.kind == 0 || d.kind == 3 || d.kind == 5 || plain_output)) continue;
            // output q; then reg q; declares one reg output: the later declaration counts.
            if (plain_output && f->later_reg_or_logic) continue;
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
