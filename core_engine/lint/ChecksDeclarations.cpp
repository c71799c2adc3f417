// Checks against the declaration that a name means: use before it, a continuous assignment to a
// reg and a procedural assignment to a net.
#include "lint/CheckPairing.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane::lint::checks {

namespace {

// The first declaration of each name outside every block, per module (by module index + 1, 0
// outside every module): a block's own declarations are not the names that the first uses
// (entered by the line of a body's start) are compared with, nor are another module's.
std::vector<NameMap<const LintDecl*>> first_decls(const LintModel& m) {
    std::vector<NameMap<const LintDecl*>> out(m.module_first_use.size());
    for (const LintDecl& d : m.decls) {
        const std::size_t unit = static_cast<std::size_t>(d.place.module + 1);
        if (d.place.block < 0 && unit < out.size()) out[unit].insert(d.name, &d);
    }
    return out;
}

// The declarations of each name, per module and block, in text order.
class ModuleDecls {
public:
    ModuleDecls(const LintModel& m, const Elaboration& el)
        : m_(m), el_(el), scoping_(m), next_(m.decls.size(), -1) {
        ends_.reserve(m.decls.size());
        for (std::size_t i = 0; i < m.decls.size(); ++i) {
            const LintDecl& d = m.decls[i];
            auto [it, added] = ends_.try_emplace(Key{d.place.module, d.place.block, d.name}, int(i), int(i));
            if (added) continue;
            next_[static_cast<std::size_t>(it->second.second)] = static_cast<int>(i);
            it->second.second = static_cast<int>(i);
        }
    }

    struct Visible {
        const LintDecl* first = nullptr;  // the first declaration that can exist with the place
        bool later_reg_or_logic = false;  // a later one of those declares reg or logic
    };

    // The declarations that a name at `at` means, looked up from the block `from`.
    Visible visible(std::string_view name, const LintPlace& at, int from, bool want_later) const {
        Visible v;
        const auto it = ends_.find(Key{at.module, scoping_.resolve(name, from), name});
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
        int block;
        std::string_view name;
        bool operator==(const Key& o) const {
            return module == o.module && block == o.block && name_equal(name, o.name);
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>((name_hash(k.name) * 31 + static_cast<std::uint64_t>(k.module + 1)) * 131 +
                                            static_cast<std::uint64_t>(k.block + 1));
        }
    };

    const LintModel& m_;
    const Elaboration& el_;
    const Scoping scoping_;
    std::unordered_map<Key, std::pair<int, int>, KeyHash> ends_;  // first and last declaration
    std::vector<int> next_;                                        // the name's next declaration in its module
};

}  // namespace

void check_used_before_declare(const LintModel& m, Findings& out) {
    const std::vector<NameMap<const LintDecl*>> decls = first_decls(m);
    // Modules in text order, then the text outside every module.
    for (std::size_t k = 1; k <= decls.size(); ++k) {
        const std::size_t unit = k % decls.size();
        for (const auto& e : m.module_first_use[unit].entries()) {
            const LintDecl* const* d = decls[unit].find_name(e.name);
            if (!d || e.value >= (*d)->line) continue;
            out.push_back({"warning", e.value, "used-bef-declare",
                           "signal " + quoted(e.name) + " used at line " + std::to_string(e.value + 1) +
                               " before declaration at line " + std::to_string((*d)->line + 1)});
        }
    }
}

void check_reg_assign(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    const ModuleDecls decls(m, el);
    for (const LintAssign& a : m.assigns) {
        for (const std::string& t : a.targets) {
            const LintDecl* d = decls.visible(t, a.place, a.place.block, false).first;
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
        // The block's targets, then the names it gives a procedural continuous assignment: a net
        // can be forced, never assigned so.
        const std::size_t total = b.targets.size() + b.assign_targets.size();
        std::unordered_set<std::string_view> targets;
        if (!b.assign_targets.empty()) targets.insert(b.targets.begin(), b.targets.end());
        for (std::size_t i = 0; i < total; ++i) {
            const bool assigned = i >= b.targets.size();
            const std::string& t = assigned ? b.assign_targets[i - b.targets.size()] : b.targets[i];
            if (assigned && targets.count(t)) continue;
            const int from = i < b.target_blocks.size() ? b.target_blocks[i] : b.place.block;
            const ModuleDecls::Visible seen = decls.visible(t, b.place, from, true);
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

}  // namespace orvane::lint::checks
