// Which records of one name can exist together in one elaborated module and drive common bits of
// it: the pairing that the driver and duplicate checks share.
#pragma once

#include "lint/CheckSupport.h"
#include "lint/LintExtract.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane::lint::checks {

// What one record of a name drives of it through selects: the constant select paths (none when
// its selects are not constant).
struct Drive {
    std::vector<const LintSelectPath*> paths;
};

// One record of a name: where it stands, the line it reports, its index among the name's records,
// the block whose declaration of the name it means (-1: the module's), and what it drives of the
// name (null: the whole name).
struct Place {
    const LintPlace* at;
    int line;
    std::size_t index = 0;
    int scope = -1;
    const Drive* drive = nullptr;
    std::size_t slot = 0;  // scratch: position in a list being matched
    // What its own conditions say must hold of the parameters for it to drive the name (an always
    // block's if and case statements on constants); null: nothing.
    const LintGuard* guard = nullptr;
};
using Places = std::vector<Place>;
using PlaceSpan = std::span<const Place>;

// The parameters' declared values, read on first use.
class DeclaredValues {
public:
    explicit DeclaredValues(const LintModel& m) : m_(m) {}
    std::optional<std::int64_t> value(std::string_view expr, int module, std::size_t pos) const;
    // Whether the term holds at those values: 1 yes, 0 no, -1 unknown.
    int holds(const LintTerm& t, int module, std::size_t pos) const;

private:
    const LintModel& m_;
    mutable std::unique_ptr<LintConstants> c_;
};

// Which places of the text can exist in one elaborated module: places of one module that no
// generate construct puts in two different alternatives and whose alternatives' conditions do not
// exclude each other. Places whose alternatives hold conditions that cannot be compared may or may
// not exist together; a certain elaboration keeps them apart, the other pairs them. Places
// whose conditions all hold at the parameters' declared values exist together.
class Elaboration {
public:
    explicit Elaboration(const LintModel& m) : m_(m), s_(m.scopes), values_(m) {}

    // Whether paired() keeps apart the places whose conditions cannot be compared.
    void set_certain(bool certain) const { certain_ = certain; }

    enum Relation : std::uint8_t { Apart, Maybe, Together };

    bool together(const LintPlace& a, const LintPlace& b) const {
        return a.module == b.module && relation(a.alternative, b.alternative) != Apart;
    }

    // Module and scope of a place: places pair only within one of them.
    static std::pair<int, int> key(const Place& x) { return {x.at->module, x.scope}; }

    // The places cut by module and scope, in text order of the modules (places outside every module
    // first), the module's own scope before its blocks; the spans view `p`, or `storage` when `p`
    // was not in that order.
    std::vector<PlaceSpan> groups(const Places& p, Places& storage) const {
        std::vector<PlaceSpan> out;
        const Places* src = &p;
        for (std::size_t k = 1; k < p.size(); ++k) {
            if (key(p[k]) >= key(p[k - 1])) continue;
            storage = p;
            std::stable_sort(storage.begin(), storage.end(),
                             [](const Place& x, const Place& y) { return key(x) < key(y); });
            src = &storage;
            break;
        }
        std::size_t start = 0;
        for (std::size_t k = 1; k <= src->size(); ++k) {
            if (k < src->size() && key((*src)[k]) == key((*src)[start])) continue;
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
        bool any_guard = false;
        for (const Place& x : of) any_guard |= x.guard != nullptr;
        for (const Place& x : with) any_guard |= x.guard != nullptr;
        if (any_guard && of.size() * with.size() <= kPairLimit) return paired_one_by_one(of, with, same_list, kept);
        bool any_alternative = false;
        for (const Place& x : with) any_alternative |= x.at->alternative >= 0;
        if (!any_alternative) return of;
        // Places by innermost alternative; each pair of alternatives is related once.
        std::unordered_map<int, std::size_t> in_with, partners;
        for (const Place& x : with) ++in_with[x.at->alternative];
        for (const Place& x : of) partners.emplace(x.at->alternative, 0);
        charge(m_, with.size() + of.size());
        if (partners.size() * in_with.size() > kPairLimit) return paired_by_path(of, with, same_list, total, kept);
        for (auto& [a, n] : partners)
            for (const auto& [b, count] : in_with) {
                const Relation r = relation(a, b);
                if (r == Together || (r == Maybe && !certain_)) n += count;
            }
        kept.clear();
        for (const Place& x : of)
            if (partners[x.at->alternative] > (same_list ? 1u : 0u)) kept.push_back(x);
        return kept;
    }

    // How places in the innermost alternatives a and b (-1: none) stand to each other.
    Relation relation(int a, int b) const {
        if (a == b || a < 0 || b < 0) return Together;
        const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                static_cast<std::uint32_t>(b);
        if (auto it = cache_.find(k); it != cache_.end()) return it->second;
        std::vector<int> pa = path(a), pb = path(b);
        // From the outside in, past the alternatives both lie in.
        std::reverse(pa.begin(), pa.end());
        std::reverse(pb.begin(), pb.end());
        std::size_t c = 0;
        while (c < pa.size() && c < pb.size() && pa[c] == pb[c]) ++c;
        Relation r = Together;
        if (c < pa.size() && c < pb.size()) {
            if (construct(pa[c]) == construct(pb[c])) {
                r = Apart;
            } else {
                std::vector<std::string_view> ka, kb;
                std::size_t ta = 0, tb = 0;
                for (std::size_t i = c; i < pa.size(); ++i) {
                    ka.push_back(guard(pa[i]).key);
                    ta += guard(pa[i]).terms.size() + 1;
                }
                for (std::size_t j = c; j < pb.size(); ++j) {
                    kb.push_back(guard(pb[j]).key);
                    tb += guard(pb[j]).terms.size() + 1;
                }
                charge(m_, ta * (pb.size() - c) + tb * (pa.size() - c));
                for (std::size_t i = c; i < pa.size() && r != Apart; ++i)
                    for (std::size_t j = c; j < pb.size() && r != Apart; ++j)
                        if (guards_exclude(guard(pa[i]), guard(pb[j]))) r = Apart;
                if (r != Apart) {
                    // Under the same conditions, one exists wherever the other does.
                    std::sort(ka.begin(), ka.end());
                    std::sort(kb.begin(), kb.end());
                    ka.erase(std::unique(ka.begin(), ka.end()), ka.end());
                    kb.erase(std::unique(kb.begin(), kb.end()), kb.end());
                    r = ka == kb ? Together : Maybe;
                }
                if (r == Maybe && hold_at_defaults(pa, c) && hold_at_defaults(pb, c)) r = Together;
            }
        }
        cache_.emplace(k, r);
        return r;
    }

    // How two places stand to each other, their own conditions taken into account: those that
    // exclude a condition of the other keep them apart; beyond the conditions both lie under, one
    // exists wherever the other does when either has none or both have the same.
    Relation relation(const Place& x, const Place& y) const {
        const Relation r = relation(x.at->alternative, y.at->alternative);
        if ((!x.guard && !y.guard) || r == Apart || x.at == y.at) return r;
        std::vector<int> px = path(x.at->alternative), py = path(y.at->alternative);
        charge(m_, (px.size() + py.size() + 1) * 4);
        auto excludes = [&](const LintGuard* own, const std::vector<int>& p) {
            if (!own) return false;
            for (const int a : p)
                if (guards_exclude(*own, guard(a))) return true;
            return false;
        };
        if (excludes(x.guard, py) || excludes(y.guard, px) || (x.guard && y.guard && guards_exclude(*x.guard, *y.guard)))
            return Apart;
        std::reverse(px.begin(), px.end());
        std::reverse(py.begin(), py.end());
        std::size_t c = 0;
        while (c < px.size() && c < py.size() && px[c] == py[c]) ++c;
        auto keys = [&](const std::vector<int>& p, const LintGuard* own) {
            std::vector<std::string_view> k;
            for (std::size_t i = c; i < p.size(); ++i) k.push_back(guard(p[i]).key);
            if (own) k.push_back(own->key);
            std::sort(k.begin(), k.end());
            k.erase(std::unique(k.begin(), k.end()), k.end());
            return k;
        };
        const std::vector<std::string_view> kx = keys(px, x.guard), ky = keys(py, y.guard);
        if (kx.empty() || ky.empty() || kx == ky) return r;
        auto own_holds = [](const LintGuard* g) { return !g || g->at_defaults == 1; };
        return own_holds(x.guard) && own_holds(y.guard) && hold_at_defaults(px, c) && hold_at_defaults(py, c)
                   ? Together
                   : Maybe;
    }

private:
    // Pairs of alternatives related one by one, at most; beyond, places are paired by their paths.
    static constexpr std::size_t kPairLimit = 1u << 16;

    // paired() for places with conditions of their own: each pair related on its own.
    PlaceSpan paired_one_by_one(PlaceSpan of, PlaceSpan with, bool same_list, Places& kept) const {
        charge(m_, of.size() * with.size());
        kept.clear();
        for (const Place& x : of) {
            std::size_t partners = 0;
            for (const Place& y : with) {
                const Relation r = relation(x, y);
                partners += r == Together || (r == Maybe && !certain_);
            }
            if (partners > (same_list ? 1u : 0u)) kept.push_back(x);
        }
        return kept;
    }

    // Without their conditions: a certain elaboration pairs a place with those that lie in its
    // alternative, one holding it, one it holds, or none; the other pairs it with every place
    // that no construct on its path puts in another alternative. Counts come from tallies per
    // alternative and per construct.
    PlaceSpan paired_by_path(PlaceSpan of, PlaceSpan with, bool same_list, std::size_t total, Places& kept) const {
        std::unordered_map<int, std::size_t> in_alt, below, in_construct;
        std::size_t outside = 0;
        for (const Place& x : with) {
            const std::vector<int> p = path(x.at->alternative);
            outside += p.empty();
            if (!p.empty()) ++in_alt[p.front()];
            for (const int a : p) {
                ++below[a];
                ++in_construct[construct(a)];
            }
        }
        kept.clear();
        for (const Place& x : of) {
            const std::vector<int> p = path(x.at->alternative);
            std::size_t partners = 0;
            if (certain_) {
                partners = p.empty() ? with.size() : outside + below[p.front()];
                for (std::size_t i = 1; i < p.size(); ++i) partners += in_alt[p[i]];
                partners -= same_list ? 1 : 0;
            } else {
                std::size_t exclusive = 0;
                for (const int a : p) exclusive += in_construct[construct(a)] - below[a];
                partners = total - exclusive;
            }
            if (partners > 0) kept.push_back(x);
        }
        return kept;
    }

    // Every alternative of the path from index `from` on is the one its construct takes at the
    // parameters' declared values.
    bool hold_at_defaults(const std::vector<int>& path, std::size_t from) const {
        for (std::size_t i = from; i < path.size(); ++i)
            if (taken_at_defaults(path[i]) != 1) return false;
        return true;
    }
    // 1 when its construct takes the alternative at the declared values, 0 when it takes
    // another or none, -1 when a condition or label cannot be evaluated.
    int taken_at_defaults(int alt) const;

    int construct(int alt) const { return s_.alternatives[static_cast<std::size_t>(alt)].construct; }
    // The guard of an alternative, read with those of its construct on first use.
    const LintGuard& guard(int alt) const {
        const LintScopes::Alternative& a = s_.alternatives[static_cast<std::size_t>(alt)];
        std::vector<LintGuard>& g = guards_[a.construct];
        if (g.empty()) {
            const LintScopes::Construct& c = s_.constructs[static_cast<std::size_t>(a.construct)];
            std::size_t size = c.subject.size();
            for (const std::string_view t : c.conditions) size += t.size() + 1;
            charge(m_, size * (c.is_case ? 1 : 4));
            g = c.is_case ? case_guards(c.subject, c.conditions, c.loop_vars)
                          : if_chain_guards(c.conditions, c.loop_vars);
        }
        return g[static_cast<std::size_t>(a.branch)];
    }

    // The alternatives holding a place in alternative `alt`, innermost first.
    std::vector<int> path(int alt) const {
        std::vector<int> out;
        for (int a = alt; a >= 0; a = s_.alternatives[static_cast<std::size_t>(a)].parent) out.push_back(a);
        charge(m_, out.size());
        return out;
    }

    const LintModel& m_;
    const LintScopes& s_;
    mutable bool certain_ = false;
    mutable std::unordered_map<std::uint64_t, Relation> cache_;
    mutable std::unordered_map<int, std::vector<LintGuard>> guards_;  // by construct
    mutable std::unordered_map<int, int> taken_;                     // by construct: its alternative at the defaults
    DeclaredValues values_;
};

// Which declaration a name at a place means: that of the innermost block holding the place that
// declares the name, or the module's when no block does.
class Scoping {
public:
    explicit Scoping(const LintModel& m) : m_(m), declares_(m.scopes.blocks.size(), 0) {
        for (const LintDecl& d : m.decls) {
            if (d.place.block < 0) continue;
            declares_[static_cast<std::size_t>(d.place.block)] = 1;
            declared_.insert(ScopedName{d.place.block, d.name});
        }
        for (const LintLocal& l : m.locals) {
            declares_[static_cast<std::size_t>(l.block)] = 1;
            declared_.insert(ScopedName{l.block, l.name});
        }
    }

    int resolve(std::string_view name, int block) const {
        const auto& blocks = m_.scopes.blocks;
        for (int b = block; b >= 0; b = blocks[static_cast<std::size_t>(b)].parent) {
            if (!declares_[static_cast<std::size_t>(b)]) continue;
            charge(m_, 1);
            if (declared_.count(ScopedName{b, name})) return b;
        }
        return -1;
    }

private:
    const LintModel& m_;
    std::vector<char> declares_;  // per block: it declares some name
    std::unordered_set<ScopedName, ScopedNameHash> declared_;
};

// The names whose values are constants of the elaboration: the parameters and localparams, by module.
class ConstantNames {
public:
    explicit ConstantNames(const LintModel& m);
    bool empty() const { return names_.empty(); }
    // The expression names nothing but constants of the module (numbers, parameters and their
    // members, system functions, names of a package), and at least one parameter or name of a package.
    bool holds_only_constants(std::string_view text, int module) const;
    // Some word of the text is a constant of the module or a name of a package: only then can a
    // condition in it say anything of the constants.
    bool mentions_any(std::string_view text, int module) const;
    // The same of the conditions of the if and case statements of a procedural body.
    bool conditions_mention_any(std::string_view body, int module) const;

    // Each name with the text of its declared value, where its statement gives one.
    struct Declared {
        int module;
        std::string_view name, value;
        std::size_t pos;
    };
    const std::vector<Declared>& declared() const { return declared_; }

private:
    void add(ScopedName n);
    bool is_constant_word(std::string_view w, int module) const {
        const std::uint64_t bit = std::uint64_t{1} << std::min<std::size_t>(w.size(), 63);
        return (lengths_[static_cast<unsigned char>(w.front())] & bit) && names_.count(ScopedName{module, w});
    }

    std::unordered_set<ScopedName, ScopedNameHash> names_;
    // By first byte, a bit per name length (63: longer): a word outside it names no constant.
    std::array<std::uint64_t, 256> lengths_{};
    std::vector<Declared> declared_;
};

// Per target of the block: what its if and case statements on constants say must hold wherever it
// writes the name; none where some write stands under no such condition or the body is not read.
std::vector<std::optional<LintGuard>> write_guards(const LintModel& m, const LintAlways& b,
                                                   const ConstantNames& constants, const DeclaredValues& values);

bool is_constant(const LintSelectPath& p);
// Two constant paths meet when every step they both have selects common bits or the same member.
bool paths_meet(const LintSelectPath& a, const LintSelectPath& b);
// Equal for equal paths.
std::string path_key(const LintSelectPath& p);

// Of the places `of`, those that drive bits of the name that a place of `with` other than
// themselves also drives and that can exist together with it (`same_list`: `of` is `with`). A
// whole name meets every target of it; constant selects meet when their bits overlap; a select
// that is not constant meets only the whole name. The result is `of` itself or lies in `kept`.
PlaceSpan driving_together(const Elaboration& el, const LintModel& m, PlaceSpan of, PlaceSpan with, bool same_list,
                           Places& kept);

// The places of a name, per module, that can exist together with another of the same module
// and drive bits or members of the name that it drives too.
template <class F>
void for_each_paired_group(const Elaboration& el, const LintModel& m, const Places& p, F&& f) {
    if (p.size() < 2) return;
    Places storage, kept;
    for (const PlaceSpan group : el.groups(p, storage)) {
        if (group.size() < 2) continue;
        const PlaceSpan k = driving_together(el, m, group, group, true, kept);
        if (k.size() >= 2) f(k);
    }
}

std::vector<int> lines_of(PlaceSpan p);

}  // namespace orvane::lint::checks
