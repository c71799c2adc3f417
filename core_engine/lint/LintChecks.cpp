// The eleven checks that read the model, in their fixed order.
#include "lint/LintEngine.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <optional>
#include <deque>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

// Whole-word search of an identifier, spelled exactly.
bool contains_word(std::string_view text, std::string_view word) {
    if (word.empty() || text.size() < word.size()) return false;
    for (std::size_t i = text.find(word); i != std::string_view::npos; i = text.find(word, i + 1)) {
        if (i > 0 && is_word_byte(text[i - 1])) continue;
        const std::size_t e = i + word.size();
        if (e < text.size() && is_word_byte(text[e])) continue;
        return true;
    }
    return false;
}

// An index written as a name plus or minus a constant (k, k+1, 2+k, k-1): the name and the
// offset; false for another shape.
bool offset_index(std::string_view e, std::string& var, long& offset) {
    std::string t;
    for (char c : e)
        if (!is_space(c)) t.push_back(c);
    const auto number = [](std::string_view d, long& v) {
        if (d.empty() || d.size() > 9) return false;
        v = 0;
        for (char c : d) {
            if (!is_digit(c)) return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    const std::size_t op = t.find_first_of("+-");
    std::string_view a = t, b;
    char sign = '+';
    if (op != std::string::npos) {
        a = std::string_view(t).substr(0, op);
        b = std::string_view(t).substr(op + 1);
        sign = t[op];
    }
    long v = 0;
    const auto is_name = [](std::string_view w) { return !w.empty() && is_ident_start(w[0]) && word_end(w, 0) == w.size(); };
    if (b.empty() && op == std::string::npos && is_name(a)) {
        offset = 0;
    } else if (is_name(a) && number(b, v)) {
        offset = sign == '+' ? v : -v;
    } else if (sign == '+' && number(a, v) && is_name(b)) {
        offset = v;
        a = b;
    } else {
        return false;
    }
    var = std::string(a);
    return true;
}

// The text inside the first bracket group at k of s (spaces before it skipped), or none.
std::optional<std::string_view> first_index(std::string_view s, std::size_t k) {
    k = skip_spaces(s, k);
    if (k >= s.size() || s[k] != '[') return std::nullopt;
    const std::size_t e = s.find(']', k);
    if (e == std::string_view::npos || s.substr(k + 1, e - k - 1).find('[') != std::string_view::npos)
        return std::nullopt;
    return s.substr(k + 1, e - k - 1);
}

// An assignment to name[v + a] whose right-hand side reads the name only as name[v + b], b != a
// (an element chain in a generate loop): the element it drives is none it reads.
bool other_elements_only(std::string_view lhs, std::string_view name, std::string_view rhs) {
    lhs = trim_view(lhs);
    if (lhs.substr(0, name.size()) != name) return false;
    const std::optional<std::string_view> own = first_index(lhs, name.size());
    std::string own_var, v;
    long at = 0;
    if (!own || !offset_index(*own, own_var, at)) return false;
    bool any = false;
    for (std::size_t i = rhs.find(name); i != std::string_view::npos; i = rhs.find(name, i + 1)) {
        if (i > 0 && (is_word_byte(rhs[i - 1]) || rhs[i - 1] == '.')) continue;
        const std::size_t e = i + name.size();
        if (e < rhs.size() && is_word_byte(rhs[e])) continue;
        const std::optional<std::string_view> read = first_index(rhs, e);
        long off = 0;
        if (!read || !offset_index(*read, v, off) || v != own_var || off == at) return false;
        any = true;
    }
    return any;
}

// The first declaration of each name outside every block: a block's own declarations are not
// the names that the first uses (entered by the line of a body's start) are compared with.
NameMap<const LintDecl*> first_decls(const LintModel& m) {
    NameMap<const LintDecl*> out;
    for (const LintDecl& d : m.decls)
        if (d.place.block < 0) out.insert(d.name, &d);
    return out;
}

void charge(const LintModel& m, std::uint64_t units) { m.budget.charge(units); }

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
};
using Places = std::vector<Place>;
using PlaceSpan = std::span<const Place>;

// Which places of the text can exist in one elaborated module: places of one module that no
// generate construct puts in two different alternatives and whose alternatives' conditions do not
// exclude each other. Places whose alternatives hold conditions that cannot be compared may or may
// not exist together; a certain elaboration keeps them apart, the other pairs them.
class Elaboration {
public:
    explicit Elaboration(const LintModel& m) : m_(m), s_(m.scopes) {}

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
            }
        }
        cache_.emplace(k, r);
        return r;
    }

private:
    // Pairs of alternatives related one by one, at most; beyond, places are paired by their paths.
    static constexpr std::size_t kPairLimit = 1u << 16;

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
};

// Which declaration a name at a place means: that of the innermost block holding the place that
// declares the name, or the module's when no block does.
class Scoping {
public:
    explicit Scoping(const LintModel& m) : m_(m), declares_(m.scopes.blocks.size(), 0) {
        for (const LintDecl& d : m.decls) {
            if (d.place.block < 0) continue;
            declares_[static_cast<std::size_t>(d.place.block)] = 1;
            declared_.insert(Key{d.place.block, d.name});
        }
        for (const LintLocal& l : m.locals) {
            declares_[static_cast<std::size_t>(l.block)] = 1;
            declared_.insert(Key{l.block, l.name});
        }
    }

    int resolve(std::string_view name, int block) const {
        const auto& blocks = m_.scopes.blocks;
        for (int b = block; b >= 0; b = blocks[static_cast<std::size_t>(b)].parent) {
            if (!declares_[static_cast<std::size_t>(b)]) continue;
            charge(m_, 1);
            if (declared_.count(Key{b, name})) return b;
        }
        return -1;
    }

private:
    struct Key {
        int block;
        std::string_view name;
        bool operator==(const Key& o) const { return block == o.block && name_equal(name, o.name); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(name_hash(k.name) * 31 + static_cast<std::uint64_t>(k.block + 1));
        }
    };

    const LintModel& m_;
    std::vector<char> declares_;  // per block: it declares some name
    std::unordered_set<Key, KeyHash> declared_;
};

bool is_constant(const LintSelectPath& p) {
    for (const LintSelect& s : p)
        if (s.kind == LintSelect::Variable) return false;
    return true;
}

// Two constant paths meet when every step they both have selects common bits or the same member.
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

// Equal for equal paths.
std::string path_key(const LintSelectPath& p) {
    std::string k;
    for (const LintSelect& s : p) {
        if (s.kind == LintSelect::Member) {
            k += 'm';
            k += s.member;
        } else {
            k += 'r' + std::to_string(s.lo) + ':' + std::to_string(s.hi);
        }
        k += ';';
    }
    return k;
}

bool drives_whole(const Place& x) { return !x.drive; }

// Of the places `of`, those that drive bits of the name that a place of `with` other than
// themselves also drives and that can exist together with it (`same_list`: `of` is `with`). A
// whole name meets every target of it; constant selects meet when their bits overlap; a select
// that is not constant meets only the whole name. The result is `of` itself or lies in `kept`.
PlaceSpan driving_together(const Elaboration& el, const LintModel& m, PlaceSpan of, PlaceSpan with, bool same_list,
                           Places& kept) {
    if (std::all_of(of.begin(), of.end(), drives_whole) && std::all_of(with.begin(), with.end(), drives_whole))
        return el.paired(of, with, same_list, kept);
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
    if (!of_part.empty() && !with_whole.empty()) mark(el.paired(of_part, with_whole, false, scratch));
    if (!of_part.empty() && !with_part.empty()) {
        // Places by each constant path they drive (paths of part drivers are never empty). Equal
        // paths meet; distinct ones are compared where their first steps overlap, by a sweep in
        // the order of those steps over the paths still in reach. A path whose places have all
        // met is kept apart: it needs no further partner and serves as one at most once.
        struct Bucket {
            const LintSelectPath* path;
            Places of, with;
            std::string cls;  // first steps of one class can overlap: all ranges, or one member
            bool done = false;
        };
        std::vector<Bucket> buckets;
        std::unordered_map<std::string, std::size_t> by_key;
        auto enter = [&](const Place& x, bool of_side) {
            for (const LintSelectPath* p : x.drive->paths) {
                auto [it, added] = by_key.try_emplace(path_key(*p), buckets.size());
                if (added) {
                    const LintSelect& f = p->front();
                    buckets.push_back({p, {}, {}, f.kind == LintSelect::Member ? "m" + path_key({f}) : "r"});
                }
                (of_side ? buckets[it->second].of : buckets[it->second].with).push_back(x);
            }
        };
        for (const Place& x : of_part) enter(x, true);
        for (const Place& y : with_part) enter(y, false);
        charge(m, buckets.size());
        auto meet = [&](Bucket& a, const Places& b, bool same) {
            if (a.done || b.empty()) return;
            mark(el.paired(a.of, b, same, scratch));
            a.done = std::all_of(a.of.begin(), a.of.end(), [&](const Place& x) { return hit[x.slot] != 0; });
        };
        for (Bucket& b : buckets) {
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
        auto remove = [](std::vector<std::size_t>& list, std::size_t i) {
            list[i] = list.back();
            list.pop_back();
        };
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t x = order[k];
            Bucket& bx = buckets[x];
            if (k > 0 && buckets[order[k - 1]].cls != bx.cls) open.clear(), done.clear();
            const std::int64_t lo = first_step(x).lo;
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
    kept.clear();
    for (std::size_t i = 0; i < of.size(); ++i)
        if (hit[i]) kept.push_back(of[i]);
    return kept;
}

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
    const Scoping scoping(m);
    std::deque<Drive> drives;
    std::unordered_set<std::string> seen_paths;
    auto drive_of = [&](const std::vector<LintSelectPath>& paths) -> const Drive* {
        Drive d;
        seen_paths.clear();
        for (const LintSelectPath& p : paths) {
            if (p.empty()) return nullptr;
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
    for (const LintAlways& b : m.always_blocks)
        for (std::size_t i = 0; i < b.targets.size(); ++i) {
            const std::string& t = b.targets[i];
            Place x{&b.place, b.line};
            x.scope = scoping.resolve(t, i < b.target_blocks.size() ? b.target_blocks[i] : b.place.block);
            if (i < b.selects.size()) x.drive = drive_of(b.selects[i]);
            always_places.insert(t, {}).first->push_back(x);
        }
    charge(m, assign_places.size() + always_places.size());
    // Drivers that may exist together only under conditions that cannot be compared are warned of.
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
                std::stable_sort(firsts.begin(), firsts.end(),
                                 [](const Place& x, const Place& y) { return x.line < y.line; });
                firsts.erase(std::unique(firsts.begin(), firsts.end(),
                                         [](const Place& x, const Place& y) { return x.line == y.line; }),
                             firsts.end());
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
            el.set_certain(false);
        }
    };
    for (const auto& e : assign_places.entries()) examine(e.name);
    for (const auto& e : always_places.entries())
        if (!assign_places.find_name(e.name)) examine(e.name);
}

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

}  // namespace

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

namespace {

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
        for (std::size_t i = 0; i < list.size(); ++i)
            p.push_back({&list[i]->place, list[i]->line, i, list[i]->place.block});
        for_each_paired_group(el, m, p, [&](PlaceSpan kept) {
            bool any_port = false;
            for (const Place& x : kept) any_port |= list[x.index]->kind >= 3;
            if (any_port && list[kept.back().index]->kind <= 2) return;  // a port and then its net or variable
            out.push_back({"warning", kept[1].line, "dupli-define",
                           "signal " + quoted(e.name) + " defined " + std::to_string(kept.size()) + " times"});
        });
    }
    NameMap<Places> params;
    for (const LintParam& p : m.params)
        params.insert(p.name, {}).first->push_back({&p.place, p.line, 0, p.place.block});
    for (const auto& e : params.entries())
        for_each_paired_group(el, m, e.value, [&](PlaceSpan kept) {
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
    const Scoping scoping(m);
    NameMap<Places> plain;
    std::deque<Drive> members;
    for (const LintAssign& a : m.assigns) {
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

// Whether two select paths of one name can select common bits: unless constant steps of the same
// kind tell them apart.
bool selects_may_meet(const LintSelectPath& a, const LintSelectPath& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const LintSelect& x = a[k];
        const LintSelect& y = b[k];
        if (x.kind == LintSelect::Variable || y.kind == LintSelect::Variable || x.kind != y.kind) return true;
        if (x.kind == LintSelect::Member ? !name_equal(x.member, y.member) : (x.hi < y.lo || y.hi < x.lo))
            return false;
    }
    return true;
}

// The combinational drivers of a text as a graph: a driver (one target of an assignment, or one
// item of a block that is not sequential) depends on its right-hand side, and a right-hand side
// on the drivers of the bits it reads. A driver whose own bits lead back to it lies on a loop.
class FeedbackGraph {
public:
    struct Driver {
        int module;
        std::string_view name;
        const LintSelectPath* path;  // null: the whole name
        int rhs;                     // node of its right-hand side
    };
    struct Rhs {
        int module;
        std::string_view text;
    };

    FeedbackGraph(const LintModel& m, const std::vector<Driver>& drivers, const std::vector<Rhs>& rhs)
        : m_(m), drivers_(drivers), rhs_(rhs) {
        std::uint64_t text = 0;
        for (const Rhs& r : rhs) text += r.text.size();
        work_left_ = 8 * text + 16 * drivers.size() + (1u << 16);
    }

    // Per driver: it lies on a loop; empty when the graph grew beyond its work limit.
    std::vector<char> on_loop() {
        const std::size_t nd = drivers_.size();
        edges_.assign(nd + rhs_.size(), {});
        for (std::size_t d = 0; d < nd; ++d) {
            const Driver& x = drivers_[d];
            Writers& w = writers_[Key{x.name, x.module}];
            if (x.path && !x.path->empty() && (*x.path)[0].kind == LintSelect::Range) w.ranged.push_back(static_cast<int>(d));
            else w.general.push_back(static_cast<int>(d));
            edges_[nd + static_cast<std::size_t>(x.rhs)].push_back(static_cast<int>(d));
        }
        for (auto& [key, w] : writers_) {
            std::sort(w.ranged.begin(), w.ranged.end(), [&](int a, int b) { return first(a).lo < first(b).lo; });
            std::int64_t hi = std::numeric_limits<std::int64_t>::min();
            for (const int d : w.ranged) w.max_hi.push_back(hi = std::max(hi, first(d).hi));
        }
        for (std::size_t r = 0; r < rhs_.size(); ++r)
            if (!reads(static_cast<int>(nd + r), rhs_[r])) return {};
        return loops();
    }

private:
    struct Key {
        std::string_view name;
        int module;
        bool operator==(const Key& o) const { return module == o.module && name_equal(name, o.name); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(name_hash(k.name) * 31 + static_cast<std::uint64_t>(k.module + 1));
        }
    };
    struct Writers {
        std::vector<int> ranged;  // drivers whose first select is a constant range, by its low bit
        std::vector<std::int64_t> max_hi;  // the highest bit among ranged[0..k]
        std::vector<int> general;          // the others
        int hub = -1;                      // the node that stands for every bit of the name
    };

    const LintSelect& first(int d) const { return (*drivers_[static_cast<std::size_t>(d)].path)[0]; }
    bool spend(std::uint64_t n) {
        if (n > work_left_) return false;
        work_left_ -= n;
        return true;
    }
    bool meets(int d, const LintSelectPath& read) const {
        const LintSelectPath* p = drivers_[static_cast<std::size_t>(d)].path;
        return !p || selects_may_meet(*p, read);
    }

    // Edges into the right-hand side node `node` from the drivers of what its text reads.
    bool reads(int node, const Rhs& r) {
        const std::string_view t = r.text;
        charge(m_, t.size() + 1);
        bool ok = true;
        for_each_word(t, [&](std::size_t i, std::size_t j) {
            if (!ok) return t.size();
            if (is_digit(t[i])) {
                const std::size_t lit = sized_literal_length(t, i);
                return lit ? i + lit : j;
            }
            auto it = writers_.find(Key{t.substr(i, j - i), r.module});
            if (it == writers_.end()) return j;
            Writers& w = it->second;
            const LintSelectPath read = select_path(t.substr(j));
            if (read.empty() || read[0].kind != LintSelect::Range) {
                if (w.hub < 0) {
                    w.hub = static_cast<int>(edges_.size());
                    edges_.emplace_back();
                    ok = spend(w.ranged.size() + w.general.size() + 1);
                    for (const int d : w.ranged) edges_[static_cast<std::size_t>(d)].push_back(w.hub);
                    for (const int d : w.general) edges_[static_cast<std::size_t>(d)].push_back(w.hub);
                }
                edges_[static_cast<std::size_t>(w.hub)].push_back(node);
                return j;
            }
            ok = spend(w.general.size() + 1);
            for (const int d : w.general)
                if (meets(d, read)) edges_[static_cast<std::size_t>(d)].push_back(node);
            // The ranged drivers whose bits reach the read's: low bit not above its high bit, and
            // high bit not below its low bit.
            const LintSelect& s = read[0];
            std::size_t k = static_cast<std::size_t>(
                std::upper_bound(w.ranged.begin(), w.ranged.end(), s.hi,
                                 [&](std::int64_t v, int d) { return v < first(d).lo; }) -
                w.ranged.begin());
            while (ok && k > 0 && w.max_hi[k - 1] >= s.lo) {
                --k;
                ok = spend(1);
                const int d = w.ranged[k];
                if (first(d).hi >= s.lo && meets(d, read)) edges_[static_cast<std::size_t>(d)].push_back(node);
            }
            return j;
        });
        return ok;
    }

    // Tarjan's components, without recursion; a driver lies on a loop when its component holds
    // more than itself (a driver never depends on itself but through its right-hand side).
    std::vector<char> loops() {
        const std::size_t n = edges_.size();
        std::vector<int> index(n, -1), low(n, 0), stack;
        std::vector<char> on_stack(n, 0), looped(drivers_.size(), 0);
        std::vector<std::pair<int, std::size_t>> frames;
        int next = 0;
        for (std::size_t root = 0; root < n; ++root) {
            if (index[root] >= 0) continue;
            frames.push_back({static_cast<int>(root), 0});
            while (!frames.empty()) {
                auto& [v, e] = frames.back();
                const auto vi = static_cast<std::size_t>(v);
                if (e == 0 && index[vi] < 0) {
                    index[vi] = low[vi] = next++;
                    stack.push_back(v);
                    on_stack[vi] = 1;
                }
                if (e < edges_[vi].size()) {
                    const auto w = static_cast<std::size_t>(edges_[vi][e++]);
                    if (index[w] < 0) frames.push_back({static_cast<int>(w), 0});
                    else if (on_stack[w]) low[vi] = std::min(low[vi], index[w]);
                    continue;
                }
                if (low[vi] == index[vi]) {
                    std::size_t size = 0;
                    const std::size_t from = stack.size();
                    std::size_t k = from;
                    do {
                        --k;
                        ++size;
                    } while (stack[k] != v);
                    for (std::size_t q = k; q < from; ++q) {
                        const auto x = static_cast<std::size_t>(stack[q]);
                        on_stack[x] = 0;
                        if (size > 1 && x < drivers_.size()) looped[x] = 1;
                    }
                    stack.resize(k);
                }
                const int done = v;
                frames.pop_back();
                if (!frames.empty()) {
                    const auto p = static_cast<std::size_t>(frames.back().first);
                    low[p] = std::min(low[p], low[static_cast<std::size_t>(done)]);
                }
            }
        }
        return looped;
    }

    const LintModel& m_;
    const std::vector<Driver>& drivers_;
    const std::vector<Rhs>& rhs_;
    std::unordered_map<Key, Writers, KeyHash> writers_;
    std::vector<std::vector<int>> edges_;
    std::uint64_t work_left_ = 0;
};

void check_comb_loop(const LintModel& m, Findings& out) {
    // Every combinational driver, and whether its right-hand side names what it drives. A
    // right-hand side that several targets share (a concatenation, or assignments that share one
    // operator) is read once into the set of its names.
    std::vector<FeedbackGraph::Driver> drivers;
    std::vector<FeedbackGraph::Rhs> rhs;
    std::vector<char> names_itself;
    std::vector<int> lines;
    std::vector<char> in_always;
    bool bits_told_apart = false;  // some driver that names itself drives constant bits only
    auto add = [&](int module, std::string_view name, const LintSelectPath* path, bool self, int line,
                   bool always) {
        if (path && (path->empty() || !is_constant(*path))) path = nullptr;
        drivers.push_back({module, name, path, static_cast<int>(rhs.size()) - 1});
        names_itself.push_back(self);
        bits_told_apart |= self && path;
        lines.push_back(line);
        in_always.push_back(always);
    };
    static const LintSelectPath kWhole;
    const std::size_t items = m.assigns.size() + std::accumulate(m.always_blocks.begin(), m.always_blocks.end(),
                                                                 std::size_t{0}, [](std::size_t n, const LintAlways& b) {
                                                                     return n + b.items.size();
                                                                 });
    drivers.reserve(items);
    rhs.reserve(items);
    names_itself.reserve(items);
    lines.reserve(items);
    in_always.reserve(items);

    std::unordered_set<std::string_view, NameHash, NameEqual> words;
    const char* words_rhs = nullptr;
    std::size_t words_len = 0;
    const LintAssign* prev = nullptr;
    for (const LintAssign& a : m.assigns) {
        const bool same_rhs = prev && prev->rhs.data() == a.rhs.data() && prev->rhs.size() == a.rhs.size() &&
                              prev->place.module == a.place.module;
        prev = &a;
        if (!same_rhs) rhs.push_back({a.place.module, a.rhs});
        auto path_of = [&](std::size_t t) { return t < a.selects.size() ? &a.selects[t] : &kWhole; };
        if (a.targets.size() == 1 && !same_rhs) {
            charge(m, a.rhs.size() + 1);
            add(a.place.module, a.targets[0], path_of(0),
                contains_word(a.rhs, a.targets[0]) && !other_elements_only(a.lhs, a.targets[0], a.rhs), a.line, false);
            continue;
        }
        if (a.rhs.data() != words_rhs || a.rhs.size() != words_len) {
            charge(m, a.rhs.size() + 1);
            words.clear();
            for_each_word(a.rhs, [&](std::size_t i, std::size_t j) {
                words.insert(a.rhs.substr(i, j - i));
                return j;
            });
            words_rhs = a.rhs.data();
            words_len = a.rhs.size();
        }
        for (std::size_t t = 0; t < a.targets.size(); ++t) {
            charge(m, 1);
            add(a.place.module, a.targets[t], path_of(t), words.count(a.targets[t]) > 0, a.line, false);
        }
    }
    for (const LintAlways& b : m.always_blocks) {
        if (b.sequential || !b.combinational) continue;  // event-triggered blocks hold state
        NameMap<int> written;  // names given a whole value so far, at their first line
        for (const LintAlwaysItem& i : b.items) {
            charge(m, i.rhs.size() + 1);
            rhs.push_back({b.place.module, i.rhs});
            // A name the block has already given a whole value reads that value: no feedback.
            const int* before = written.find_name(i.target);
            const bool fresh = before && *before <= i.line;
            // A member target feeds back only through the same member; it drives its whole first name.
            add(b.place.module, i.target, i.member.empty() ? &i.path : nullptr,
                !fresh && contains_word(i.rhs, i.member.empty() ? i.target : i.member), i.line, true);
            if (!i.indexed && i.member.empty() && !before) written.insert(i.target, i.line);
        }
    }

    // Only a driver of constant bits can be told apart from the bits it reads.
    std::vector<char> looped;
    if (bits_told_apart) looped = FeedbackGraph(m, drivers, rhs).on_loop();
    for (std::size_t d = 0; d < drivers.size(); ++d)
        if (names_itself[d] && (looped.empty() || looped[d] || !drivers[d].path))
            out.push_back({"warning", lines[d], "comb-loop",
                           in_always[d] ? "signal " + quoted(drivers[d].name) + " feeds back to itself in always"
                                        : "assign " + quoted(drivers[d].name) + " feeds back to itself"});
}

void check_dupli_inst(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    NameMap<Places> places;
    for (const LintInstance& i : m.instances)
        places.insert(i.name, {}).first->push_back({&i.place, i.line, 0, i.place.block});
    for (const auto& e : places.entries())
        for_each_paired_group(el, m, e.value, [&](PlaceSpan kept) {
            const std::vector<int> lines = lines_of(kept);
            out.push_back({"error", lines[1], "dupli-inst",
                           "instance " + quoted(e.name) + " instantiated " + std::to_string(lines.size()) +
                               " times (lines: " + line_list(lines) + ")"});
        });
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
