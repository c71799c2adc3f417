// The places a combinational block gives a value on every path, and whether they cover every
// place it writes: then a branch left out keeps no value and the block infers no latch.
#include "lint/BodyWalker.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane::lint {

namespace {

struct Place {
    std::string name;
    LintSelectPath path;
};

// A place as written, without blanks: writes with the same text (an index not constant
// included) write the same place.
std::string place_key(std::string_view name, std::string_view selects) {
    std::string k(name);
    for (const char c : selects)
        if (!is_space(c)) k.push_back(c);
    return k;
}

// The places a body gives a value on every path through it: by a statement outside all
// conditions and loops, or in both branches of an if-else, or in every item of a case with a
// default item.
class GivenPlaces : public BodyVisitor {
public:
    GivenPlaces(std::string_view body, LintBudget& budget) : budget_(budget) {
        sets_.emplace_back();
        known_ = walk_body(body, budget, *this);
    }

    bool known() const { return known_; }
    bool given(const std::string& key) const { return sets_.front().count(key) > 0; }
    // The places given, and those written, by name.
    NameMap<std::vector<const Place*>> given_by_name() const {
        NameMap<std::vector<const Place*>> out;
        for (const std::string& key : sets_.front()) {
            const Place& p = places_.at(key);
            out.insert(p.name, {}).first->push_back(&p);
        }
        return out;
    }
    NameMap<std::vector<std::pair<const std::string*, const Place*>>> written_by_name() const {
        NameMap<std::vector<std::pair<const std::string*, const Place*>>> out;
        for (const auto& [key, p] : places_) out.insert(p.name, {}).first->emplace_back(&key, &p);
        return out;
    }

    void write(std::string_view name, std::string_view selects) override {
        std::string key = place_key(name, selects);
        budget_.charge(key.size());
        if (!places_.count(key)) places_.emplace(key, Place{std::string(name), select_path(selects)});
        sets_.back().insert(std::move(key));
    }
    void open_if(std::string_view) override { frames_.emplace_back(); }
    void open_case(std::string_view, const std::vector<std::string_view>*) override { frames_.emplace_back(); }
    void open_optional() override { frames_.emplace_back(); }
    void branch(int) override {
        if (frames_.back().open) fold();
        sets_.emplace_back();
        frames_.back().open = true;
    }
    void close(bool complete) override {
        Frame& f = frames_.back();
        if (f.open) fold();
        if (complete && f.any) sets_.back().insert(f.common.begin(), f.common.end());
        frames_.pop_back();
    }

private:
    using Set = std::unordered_set<std::string>;
    struct Frame {
        Set common;        // given by every alternative read so far
        bool any = false;  // an alternative was read
        bool open = false;
    };

    // The alternative just read joins the construct's: only places every alternative gives stay.
    void fold() {
        Frame& f = frames_.back();
        Set& alt = sets_.back();
        budget_.charge(alt.size() + f.common.size() + 1);
        if (!f.any) f.common = std::move(alt);
        else std::erase_if(f.common, [&](const std::string& k) { return alt.count(k) == 0; });
        f.any = true;
        f.open = false;
        sets_.pop_back();
    }

    LintBudget& budget_;
    bool known_ = true;
    std::unordered_map<std::string, Place> places_;
    std::vector<Set> sets_;  // the root, then the alternative being read in each open construct
    std::vector<Frame> frames_;
};

// What is known of the shape of a place: a bit, bits [lo, hi] of a vector (a part of one when
// `slice`), a struct or union of the model, or nothing.
struct Layout {
    enum Kind : std::uint8_t { Unknown, Bit, Vector, Compound } kind = Unknown;
    std::int64_t lo = 0, hi = 0;
    int type = -1;
    bool slice = false;
};

enum class Cover : std::uint8_t { No, Yes, Unknown };

bool contains(const LintSelect& outer, const LintSelect& inner) {
    if (outer.kind == LintSelect::Member) return inner.kind == LintSelect::Member && name_equal(outer.member, inner.member);
    return outer.kind == LintSelect::Range && inner.kind == LintSelect::Range && outer.lo <= inner.lo &&
           inner.hi <= outer.hi;
}
bool overlaps(const LintSelect& a, const LintSelect& b) {
    if (a.kind == LintSelect::Variable || b.kind == LintSelect::Variable) return a.kind != LintSelect::Member &&
                                                                                 b.kind != LintSelect::Member;
    if (a.kind != b.kind) return false;
    if (a.kind == LintSelect::Member) return name_equal(a.member, b.member);
    return a.lo <= b.hi && b.lo <= a.hi;
}

class Coverage {
public:
    Coverage(const LintModel& m, const std::vector<const Place*>& given) : m_(m), given_(given) {}

    // The layout of the place `path` leads to from a name of layout `root`.
    Layout layout_at(Layout l, const LintSelectPath& path) const {
        for (const LintSelect& s : path) {
            if (l.kind == Layout::Compound && s.kind == LintSelect::Member) {
                l = member_layout(l.type, s.member);
            } else if (l.kind == Layout::Vector && !l.slice && s.kind == LintSelect::Range && l.lo <= s.lo &&
                       s.hi <= l.hi) {
                l = s.lo == s.hi ? Layout{Layout::Bit} : Layout{Layout::Vector, s.lo, s.hi, -1, true};
            } else {
                return {};
            }
        }
        return l;
    }

    // Whether the given places cover the place `w` of layout `l`: one holds it, or its parts are
    // covered; unknown where parts of it are given and its layout does not tell them all.
    Cover cover(const LintSelectPath& w, const Layout& l, int depth = 0) const {
        std::vector<const LintSelectPath*> parts;
        for (const Place* g : given_) {
            m_.budget.charge(1);
            const LintSelectPath& p = g->path;
            bool covers = p.size() <= w.size(), touches = true;
            for (std::size_t i = 0; i < std::min(p.size(), w.size()); ++i) {
                covers = covers && contains(p[i], w[i]);
                touches = touches && overlaps(p[i], w[i]);
            }
            if (covers) return Cover::Yes;
            if (touches) parts.push_back(&p);
        }
        if (parts.empty()) return Cover::No;
        if (depth > 16) return Cover::Unknown;
        if (l.kind == Layout::Compound) return cover_members(w, l.type, parts, depth);
        if (l.kind == Layout::Vector) return cover_bits(w, l, parts);
        return Cover::Unknown;
    }

private:
    const LintStruct* struct_of(int type) const {
        return type >= 0 && static_cast<std::size_t>(type) < m_.structs.size() ? &m_.structs[static_cast<std::size_t>(type)]
                                                                              : nullptr;
    }

    Layout member_layout(int type, std::string_view member) const {
        const LintStruct* st = struct_of(type);
        if (!st || !st->members_read) return {};
        for (const LintStruct::Member& mb : st->members) {
            if (!name_equal(mb.name, member)) continue;
            switch (mb.shape) {
                case LintStruct::Member::Bit: return {Layout::Bit};
                case LintStruct::Member::Vector: return {Layout::Vector, mb.lo, mb.hi, -1, false};
                case LintStruct::Member::Compound: return {Layout::Compound, 0, 0, mb.type, false};
                default: return {};
            }
        }
        return {};
    }

    // A struct is covered when every member is; a packed union when one member is.
    Cover cover_members(const LintSelectPath& w, int type, const std::vector<const LintSelectPath*>& parts,
                        int depth) const {
        const LintStruct* st = struct_of(type);
        if (!st || !st->members_read || st->members.empty() || (st->is_union && !st->packed)) return Cover::Unknown;
        // A part given through a step that is no member of the type: the layout is not the one read.
        for (const LintSelectPath* p : parts) {
            if (p->size() <= w.size() || (*p)[w.size()].kind != LintSelect::Member) return Cover::Unknown;
            const std::string& name = (*p)[w.size()].member;
            if (std::none_of(st->members.begin(), st->members.end(),
                             [&](const LintStruct::Member& mb) { return name_equal(mb.name, name); }))
                return Cover::Unknown;
        }
        bool all = true, unknown = false;
        for (const LintStruct::Member& mb : st->members) {
            LintSelectPath sub = w;
            LintSelect step;
            step.kind = LintSelect::Member;
            step.member = mb.name;
            sub.push_back(std::move(step));
            const Cover c = cover(sub, member_layout(type, mb.name), depth + 1);
            if (st->is_union && c == Cover::Yes) return Cover::Yes;
            all = all && c == Cover::Yes;
            unknown = unknown || c == Cover::Unknown;
            if (!st->is_union && c == Cover::No) return Cover::No;
        }
        return all ? Cover::Yes : unknown ? Cover::Unknown : Cover::No;
    }

    // A vector (or a part of one) is covered when the bits and parts given cover its bounds.
    Cover cover_bits(const LintSelectPath& w, const Layout& l, const std::vector<const LintSelectPath*>& parts) const {
        const std::size_t base = l.slice ? w.size() - 1 : w.size();
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        bool unknown = false;
        for (const LintSelectPath* p : parts) {
            const bool same_base = p->size() > base && std::equal(p->begin(), p->begin() + static_cast<std::ptrdiff_t>(base), w.begin());
            if (same_base && p->size() == base + 1 && (*p)[base].kind == LintSelect::Range)
                spans.emplace_back((*p)[base].lo, (*p)[base].hi);
            else if (!same_base || (*p)[base].kind != LintSelect::Variable)  // an index not known covers nothing sure
                unknown = true;
        }
        std::sort(spans.begin(), spans.end());
        std::int64_t next = l.lo;
        for (const auto& [lo, hi] : spans) {
            if (lo > next) break;
            next = std::max(next, hi + 1);
        }
        if (next > l.hi) return Cover::Yes;
        return unknown ? Cover::Unknown : Cover::No;
    }

    const LintModel& m_;
    const std::vector<const Place*>& given_;
};

// The layouts of the names of each module, found when first asked.
class NameLayouts {
public:
    explicit NameLayouts(const LintModel& m) : m_(m) {
        for (std::size_t i = 0; i < m.struct_vars.size(); ++i)
            vars_.insert(m.struct_vars[i].name, {}).first->push_back(i);
        for (std::size_t i = 0; i < m.decls.size(); ++i) decls_.insert(m.decls[i].name, {}).first->push_back(i);
    }

    Layout of(std::string_view name, int module) const {
        if (const auto* v = vars_.find_name(name))
            for (const std::size_t i : *v)
                if (m_.scopes.module_of(m_.struct_vars[i].place.pos) == module)
                    return {Layout::Compound, 0, 0, m_.struct_vars[i].type, false};
        const auto* d = decls_.find_name(name);
        if (!d) return {};
        for (const std::size_t i : *d) {
            const LintDecl& decl = m_.decls[i];
            if (m_.scopes.module_of(decl.place.pos) != module) continue;
            if (decl.type_width != 1 || unpacked(decl)) return {};
            if (decl.range.empty()) return {Layout::Bit};
            const LintSelectPath dims = select_path(decl.range);
            if (dims.size() != 1 || dims[0].kind != LintSelect::Range) return {};
            return {Layout::Vector, dims[0].lo, dims[0].hi, -1, false};
        }
        return {};
    }

private:
    // The declaration gives its name unpacked dimensions (or the name is not found after it).
    bool unpacked(const LintDecl& d) const {
        const std::string_view t = m_.index.text;
        for (std::size_t k = d.place.pos; k < t.size() && t[k] != ';';) {
            m_.budget.charge(1);
            const std::size_t e = word_end(t, k);
            if (e == k) {
                ++k;
                continue;
            }
            if (name_equal(t.substr(k, e - k), d.name) && (k == 0 || !is_word_byte(t[k - 1]))) {
                const std::size_t q = skip_spaces(t, e);
                return q < t.size() && t[q] == '[';
            }
            k = e;
        }
        return true;
    }

    const LintModel& m_;
    NameMap<std::vector<std::size_t>> vars_, decls_;
};

}  // namespace

void clear_covered_latches(LintModel& model) {
    std::optional<NameLayouts> layouts;
    for (LintAlways& rec : model.always_blocks) {
        if (!rec.latch_risk) continue;
        const GivenPlaces given(rec.body, model.budget);
        if (!given.known()) continue;
        if (!layouts) layouts.emplace(model);
        const int module = model.scopes.module_of(rec.place.pos);
        const auto given_places = given.given_by_name();
        const auto written = given.written_by_name();
        const std::vector<const Place*> none;
        bool all = true;
        for (std::size_t i = 0; i < rec.targets.size() && all; ++i) {
            const std::string& t = rec.targets[i];
            // A target the walk did not see written: its writes are not known.
            const auto* writes = written.find_name(t);
            if (!writes) {
                all = false;
                break;
            }
            const std::vector<const Place*>* g = given_places.find_name(t);
            const Coverage cov(model, g ? *g : none);
            const Layout root = layouts->of(t, module);
            for (const auto& [key, place] : *writes) {
                if (given.given(*key)) continue;
                // A select whose index is not constant stands for every element at its level.
                LintSelectPath w;
                for (const LintSelect& s : place->path) {
                    if (s.kind == LintSelect::Variable) break;
                    w.push_back(s);
                }
                if (cov.cover(w, cov.layout_at(root, w)) == Cover::No) {
                    all = false;
                    break;
                }
            }
        }
        if (all) {
            rec.latch_risk = false;
            rec.latch_detail.clear();
        }
    }
}

}  // namespace orvane::lint
