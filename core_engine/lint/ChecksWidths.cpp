// The width check: a target and a right-hand side of known, different widths.
#include "lint/CheckSupport.h"
#include "lint/LintEngine.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane::lint::checks {

namespace {

// The declared widths of one module (or of the text outside every module).
struct WidthTable {
    NameMap<int> widths;
    NameMap<char> parametric;  // the names whose width rests on a parameter
    NameMap<const LintDecl*> firsts;
};

// Per module, by its index plus one: widths of the first declarations, their ranges worked out
// from the parameters and macros of the text (0 where unknown); a port declared without a range
// takes the range of the full declaration that follows it, and a name declared with another
// width in another block has no known width. Built before anything is measured, so a bound out
// of range fails here.
std::vector<WidthTable> width_tables(const LintModel& m, const LintConstants& constants) {
    std::vector<WidthTable> tables(m.scopes.modules.size() + 1);
    for (const LintDecl& d : m.decls) {
        const std::size_t t = static_cast<std::size_t>(d.place.module + 1);
        if (t >= tables.size()) continue;
        WidthTable& table = tables[t];
        const auto [first, added] = table.firsts.insert(d.name, &d);
        if (added) {
            bool p = false;
            table.widths.insert(d.name, range_bit_width(d, &constants, &p));
            if (p) table.parametric.insert(d.name, 1);
            continue;
        }
        const LintDecl& f = **first;
        const bool full_of_port =
            f.kind >= 3 && f.range.empty() && d.kind <= 2 && !d.range.empty() && d.place.block < 0;
        if (!full_of_port && d.place.block == f.place.block) continue;
        int w = 0;
        bool p = false;
        try {
            w = range_bit_width(d, &constants, &p);
        } catch (const std::out_of_range&) {
        }
        int& known = *table.widths.find_name(d.name);
        if (full_of_port) {
            known = w;
            *first = &d;  // only the first full declaration counts
            if (p) table.parametric.insert(d.name, 1);
        } else if (w != known) {
            known = 0;
        }
    }
    return tables;
}

// Labels of a case item, cut at the commas outside parentheses and braces.
template <class F>
bool for_each_label(std::string_view labels, F&& f) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= labels.size(); ++i) {
        const char c = i < labels.size() ? labels[i] : ',';
        if (c == '(' || c == '{') ++depth;
        else if (c == ')' || c == '}') --depth;
        else if (c == ',' && depth == 0) {
            if (!f(labels.substr(start, i - start))) return false;
            start = i + 1;
        }
    }
    return true;
}

// Which alternative of each generate construct the parameters' default values choose, read
// once per construct.
class DefaultChoice {
public:
    DefaultChoice(const LintModel& m, const LintConstants& c)
        : m_(m), c_(c), chosen_(m.scopes.constructs.size(), kUnread) {}

    // Every generate alternative holding the place is the one chosen; false when a condition on
    // the way cannot be worked out.
    bool holds(const LintPlace& at) {
        const LintScopes& sc = m_.scopes;
        for (int alt = at.alternative; alt >= 0; alt = sc.alternatives[static_cast<std::size_t>(alt)].parent) {
            const LintScopes::Alternative& a = sc.alternatives[static_cast<std::size_t>(alt)];
            if (chosen(a.construct, at) != a.branch) return false;
        }
        return true;
    }

private:
    static constexpr int kUnread = -2;

    // The chosen branch, or -1 when none is or it cannot be told.
    int chosen(int construct, const LintPlace& at) {
        int& memo = chosen_[static_cast<std::size_t>(construct)];
        if (memo == kUnread) memo = read(m_.scopes.constructs[static_cast<std::size_t>(construct)], at);
        return memo;
    }

    int read(const LintScopes::Construct& k, const LintPlace& at) const {
        const auto value = [&](std::string_view e) { return c_.value(e, at.module, at.pos); };
        const int n = static_cast<int>(k.conditions.size());
        if (!k.is_case) {
            // The first branch whose condition holds; an else has none.
            for (int b = 0; b < n; ++b) {
                const std::string_view cond = k.conditions[static_cast<std::size_t>(b)];
                if (cond.empty()) return b;
                const std::optional<std::int64_t> v = value(cond);
                if (!v) return -1;
                if (*v) return b;
            }
            return -1;
        }
        // The first item with a label equal to the subject, else the default.
        const std::optional<std::int64_t> subject = value(k.subject);
        if (!subject) return -1;
        int fallback = -1;
        for (int b = 0; b < n; ++b) {
            const std::string_view labels = k.conditions[static_cast<std::size_t>(b)];
            if (labels.empty()) {
                if (fallback < 0) fallback = b;
                continue;
            }
            bool hit = false;
            const bool known = for_each_label(labels, [&](std::string_view l) {
                const std::optional<std::int64_t> v = value(l);
                hit = hit || (v && *v == *subject);
                return v.has_value() && !hit;
            });
            if (hit) return b;
            if (!known) return -1;
        }
        return fallback;
    }

    const LintModel& m_;
    const LintConstants& c_;
    std::vector<int> chosen_;
};


// Widths of the members written as name.member, where the name's struct type is written out in the
// text and declares the member with a known width; -1 where it is not known.
class MemberWidths {
public:
    MemberWidths(const LintModel& m, const LintConstants& c) : m_(m), c_(c), vars_(m.scopes.modules.size() + 1) {
        for (const LintStructVar& v : m.struct_vars) {
            const std::size_t t = static_cast<std::size_t>(v.place.module + 1);
            if (t < vars_.size()) vars_[t].insert(v.name, v.type);
        }
    }

    int of(const LintPlace& at, std::string_view name, std::string_view member) const {
        const std::size_t t = static_cast<std::size_t>(at.module + 1);
        if (t >= vars_.size()) return -1;
        const int* type = vars_[t].find_name(name);
        if (!type) return -1;
        const LintDecl* field = nullptr;
        for (const LintDecl& f : m_.structs[static_cast<std::size_t>(*type)].fields)
            if (name_equal(f.name, member)) {
                if (field) return -1;  // a member declared twice: unknown
                field = &f;
            }
        if (!field) return -1;
        try {
            const int w = range_bit_width(*field, &c_);
            return w >= 1 ? w : -1;
        } catch (const std::out_of_range&) {
            return -1;
        }
    }

private:
    const LintModel& m_;
    const LintConstants& c_;
    std::vector<NameMap<int>> vars_;  // per module, by its index plus one: name -> struct type
};

// The member of "name.member" (spaces removed), or empty for another shape.
std::string_view single_member(std::string_view path, std::string_view name) {
    if (path.size() <= name.size() + 1 || path.substr(0, name.size()) != name || path[name.size()] != '.') return {};
    const std::string_view member = path.substr(name.size() + 1);
    for (char c : member)
        if (!is_word_byte(c)) return {};
    return member;
}

}  // namespace

void check_width_mismatch(const LintModel& m, Findings& out) {
    const LintConstants constants(m);
    const std::vector<WidthTable> tables = width_tables(m, constants);
    const MemberWidths members(m, constants);
    const auto table_of = [&](const LintPlace& at) -> const WidthTable* {
        const std::size_t t = static_cast<std::size_t>(at.module + 1);
        return t < tables.size() ? &tables[t] : nullptr;
    };
    // Widths that rest on parameters hold for their default values: inside a generate
    // alternative they are compared only where those values choose it.
    DefaultChoice choice(m, constants);
    const auto compared = [&](const WidthTable& t, std::string_view target, std::string_view rhs,
                              const LintPlace& at) {
        if (at.alternative < 0) return true;
        if (!t.parametric.find_name(target) && !t.parametric.find_name(trim_view(rhs))) return true;
        return choice.holds(at);
    };
    const char* rhs_seen = nullptr;
    std::size_t rhs_seen_len = 0;
    int rhs_width = -1;
    for (const LintAssign& a : m.assigns) {
        if (a.lhs_select) continue;
        const WidthTable* t = table_of(a.place);
        if (!t) continue;
        // A member is measured by its own width, never by the whole name's.
        const LintSelectPath* path = a.selects.empty() ? nullptr : &a.selects.front();
        int member_width = -1;
        std::string shown = a.target;
        if (path && !path->empty()) {
            if (path->size() != 1 || path->front().kind != LintSelect::Member) continue;
            member_width = members.of(a.place, a.target, path->front().member);
            if (member_width < 1) continue;
            shown += "." + path->front().member;
        }
        const int* l = member_width >= 1 ? &member_width : t->widths.find_name(a.target);
        if (!l || *l < 1) continue;
        // Assignments that share an operator share their rhs, and so its width.
        if (a.rhs.data() != rhs_seen || a.rhs.size() != rhs_seen_len) {
            rhs_seen = a.rhs.data();
            rhs_seen_len = a.rhs.size();
            rhs_width = rhs_bit_width(a.rhs, t->widths, a.line);
        }
        const int r = rhs_width;
        if (r < 1 || r == *l || !compared(*t, a.target, a.rhs, a.place)) continue;
        out.push_back({"warning", a.line, "width-mismatch",
                       "assign " + quoted(shown) + " LHS=" + std::to_string(*l) + "bit RHS=" + std::to_string(r) +
                           "bit"});
    }
    for (const LintAlways& b : m.always_blocks) {
        const WidthTable* t = table_of(b.place);
        if (!t) continue;
        for (const LintAlwaysItem& i : b.items) {
            if (i.indexed) continue;
            int member_width = -1;
            if (!i.member.empty()) {
                const std::string_view member = single_member(i.member, i.target);
                if (member.empty()) continue;
                member_width = members.of(b.place, i.target, member);
                if (member_width < 1) continue;
            }
            const int* l = member_width >= 1 ? &member_width : t->widths.find_name(i.target);
            if (!l || *l < 1) continue;
            const int r = rhs_bit_width(i.rhs, t->widths, i.line);
            if (r < 1 || r == *l || !compared(*t, i.target, i.rhs, b.place)) continue;
            out.push_back({"warning", i.line, "width-mismatch",
                           "always " + quoted(i.member.empty() ? i.target : i.member) + " LHS=" + std::to_string(*l) + "bit RHS=" +
                               std::to_string(r) + "bit"});
        }
    }
}

}  // namespace orvane::lint::checks

namespace orvane::lint {

int rhs_bit_width(std::string_view rhs, const NameMap<int>& widths, int line) {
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
                if (b == 'b' || b == 'h' || b == 'd' || b == 'o') {
                    const std::size_t lit = sized_literal_length(t, 0);
                    return decimal_int32(t.substr(0, k), t.substr(0, lit ? lit : q + 1), line);
                }
            }
        }
        if (k == t.size()) return -1;
    }
    for (char c : t)
        if (!is_word_byte(c)) return -1;
    const int* w = widths.find_name(t);
    return w && *w >= 2 ? *w : -1;
}

}  // namespace orvane::lint
