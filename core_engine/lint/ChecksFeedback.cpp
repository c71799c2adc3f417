// The feedback check: a combinational driver whose bits lead back to what it reads.
#include "lint/BodyWalker.h"
#include "lint/CheckPairing.h"
#include "lint/LatchShapes.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane::lint::checks {

namespace {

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
    const std::size_t op = find_any(t, "+-");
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

// The blocking writes of a body, each with whether it extends a chain: in a loop counting its
// variable one by one from a number, x[v + a] written from elements x[v + b] that the passes
// before gave (b below a counting up, above it counting down) and, for the first passes, from
// elements given before the loop (t[3] = g[3]; for (k = 2; k >= 0; k = k - 1) t[k] = t[k+1] ^ g[k]).
class LoopChains : public BodyVisitor {
public:
    struct Write {
        const char* op;  // the operator, in the body's text
        std::string_view name;
        LintSelectPath path;
        bool chained;
        int line = 0;  // of the operator, filled by the reader
    };

    LoopChains(std::string_view body, LintBudget& budget) : budget_(budget) { known_ = walk_body(body, budget, *this); }
    bool known() const { return known_; }
    std::vector<Write>& writes() { return writes_; }

    void read(std::string_view text) override { statement_ = text; }
    void deferred(std::string_view) override { deferred_ = true; }
    void write(std::string_view name, std::string_view selects) override {
        const bool blocking = !deferred_;
        deferred_ = false;
        if (!blocking) return;
        budget_.charge(selects.size() + 1);
        LintSelectPath path = select_path(selects);
        writes_.push_back({selects.data() + selects.size(), name, path, chains(name, selects)});
        if (is_constant(path)) given_.push_back({name, std::move(path)});
    }
    void open_loop(std::string_view keyword, std::string_view header) override {
        frames_.push_back({loop_indices(keyword, header), given_.size()});
    }
    void open_if(std::string_view) override { open_optional(); }
    void open_case(std::string_view, const std::vector<std::string_view>*) override { open_optional(); }
    void open_optional() override { frames_.push_back({{}, given_.size()}); }
    // What one alternative gives is not given on the paths through the others, nor after them.
    void branch(int index) override {
        if (index > 0 && !frames_.empty()) forget_since(frames_.back().given_before);
    }
    void close(bool) override {
        if (frames_.empty()) return;
        forget_since(frames_.back().given_before);
        frames_.pop_back();
    }
    // A pass left early may leave its element without a value.
    void jump() override {
        for (Frame& f : frames_) f.loop = {};
    }

private:
    struct Frame {
        LoopIndices loop;
        std::size_t given_before = 0;
    };
    struct Given {
        std::string_view name;
        LintSelectPath path;
        bool sure = true;  // on every path from where it was written on
    };

    void forget_since(std::size_t k) {
        budget_.charge(given_.size() - std::min(k, given_.size()) + 1);
        for (; k < given_.size(); ++k)
            if (given_[k].sure) {
                given_[k].sure = false;
                ++forgets_;
            }
    }

    // The one index at k of s, read as a name plus a constant, with nothing selected after it.
    static bool single_index(std::string_view s, std::size_t k, std::string& var, long& offset) {
        const std::optional<std::string_view> own = first_index(s, k);
        if (!own || !offset_index(*own, var, offset)) return false;
        const std::size_t after = skip_spaces(s, static_cast<std::size_t>(own->data() + own->size() - s.data()) + 1);
        return after >= s.size() || (s[after] != '[' && s[after] != '.');
    }

    using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // The bits of the name given on every path before the first `before` writes, as sorted
    // disjoint spans; one span of every bit when the whole name was. The last answer is kept
    // while nothing is forgotten (loops one after the other read the same elements).
    const Spans& given_bits(std::string_view name, std::size_t before) {
        if (cached_.valid && cached_.before == before && cached_.forgets == forgets_ && name_equal(cached_.name, name))
            return cached_.spans;
        cached_ = {true, name, before, forgets_, read_given_bits(name, before)};
        return cached_.spans;
    }
    Spans read_given_bits(std::string_view name, std::size_t before) const {
        Spans spans, merged;
        budget_.charge(before + 1);
        for (std::size_t k = 0; k < before; ++k) {
            const Given& g = given_[k];
            if (!g.sure || !name_equal(g.name, name)) continue;
            if (g.path.empty()) return {{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}};
            if (g.path.size() == 1 && g.path[0].kind == LintSelect::Range) spans.emplace_back(g.path[0].lo, g.path[0].hi);
        }
        std::sort(spans.begin(), spans.end());
        for (const auto& sp : spans) {
            if (!merged.empty() && sp.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, sp.second);
            else merged.push_back(sp);
        }
        return merged;
    }
    static bool holds_bits(const Spans& spans, std::int64_t lo, std::int64_t hi) {
        auto it = std::upper_bound(spans.begin(), spans.end(), lo,
                                   [](std::int64_t b, const std::pair<std::int64_t, std::int64_t>& sp) { return b < sp.first; });
        return it != spans.begin() && (--it)->second >= hi;
    }

    bool chains(std::string_view name, std::string_view selects) {
        if (frames_.empty() || statement_.data() != selects.data()) return false;
        const Frame& f = frames_.back();
        const LoopIndices& loop = f.loop;
        std::int64_t first = 0;
        if (loop.vars.size() != 1 || !loop.array.empty() || (loop.step != 1 && loop.step != -1) ||
            !decimal_value(loop.first, first))
            return false;
        std::string var;
        long own = 0;
        if (!single_index(selects, 0, var, own) || var != loop.vars[0]) return false;
        // The number of passes, when the bounds are numbers.
        std::int64_t last = 0, passes = -1;
        if (decimal_value(loop.last, last) && (loop.step > 0 ? last >= first : last <= first) &&
            std::abs(last - first) < 1024)
            passes = std::abs(last - first) + 1;
        std::string_view value = statement_.substr(selects.size());
        value.remove_prefix(std::min(value.size(), skip_spaces(value, 0) + 1));  // the '='
        budget_.charge(value.size() + 1);
        const Spans* given = nullptr;
        bool any = false;
        for (std::size_t i = value.find(name); i != std::string_view::npos; i = value.find(name, i + 1)) {
            if ((i > 0 && is_word_byte(value[i - 1])) || after_dot(value, i)) continue;
            const std::size_t e = i + name.size();
            if (e < value.size() && is_word_byte(value[e])) continue;
            std::string v;
            long read = 0;
            if (!single_index(value, e, v, read) || v != var) return false;
            // Pass p reads the element that pass p - gap wrote; the passes before the gap (all of
            // them when it is none) read elements that must be given before the loop.
            const long gap = loop.step > 0 ? own - read : read - own;
            if (passes < 0 && (gap < 1 || gap > 64)) return false;
            const std::int64_t unsure = passes < 0 ? gap : gap < 1 ? passes : std::min<std::int64_t>(gap, passes);
            if (!given) given = &given_bits(name, f.given_before);
            const std::int64_t from = first + read, to = first + loop.step * (unsure - 1) + read;
            if (unsure > 0 && !holds_bits(*given, std::min(from, to), std::max(from, to))) return false;
            any = true;
        }
        return any;
    }

    static bool decimal_value(std::string_view s, std::int64_t& v) {
        if (s.empty() || s.size() > 9) return false;
        v = 0;
        for (const char c : s) {
            if (!is_digit(c)) return false;
            v = v * 10 + (c - '0');
        }
        return true;
    }

    LintBudget& budget_;
    bool known_ = true;
    bool deferred_ = false;
    std::string_view statement_;
    std::vector<Frame> frames_;
    std::vector<Given> given_;
    std::vector<Write> writes_;
    std::uint64_t forgets_ = 0;  // writes found not to be given on every path, so far
    struct {
        bool valid = false;
        std::string_view name;
        std::size_t before = 0;
        std::uint64_t forgets = 0;
        Spans spans;
    } cached_;
};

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
            const LintSelect::Kind step = x.path && !x.path->empty() ? (*x.path)[0].kind : LintSelect::Variable;
            if (step == LintSelect::Range) {
                w.ranged.push_back(static_cast<int>(d));
            } else if (step == LintSelect::Member) {
                w.members[(*x.path)[0].member].push_back(static_cast<int>(d));
                w.member_all.push_back(static_cast<int>(d));
            } else {
                w.general.push_back(static_cast<int>(d));
            }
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
        std::vector<int> general;          // the others but members
        std::unordered_map<std::string_view, std::vector<int>> members;  // by their first member
        std::vector<int> member_all;                                     // every driver of a member
        int hub = -1;                      // the node that stands for every bit of the name
        int unnamed_hub = -1;              // for the drivers that select no member
        int member_hub = -1;               // for the drivers of members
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

    // The node that the drivers of the lists lead to, made when first asked for.
    bool hub(int& node, std::initializer_list<const std::vector<int>*> lists) {
        if (node >= 0) return true;
        node = static_cast<int>(edges_.size());
        edges_.emplace_back();
        std::size_t n = 1;
        for (const std::vector<int>* list : lists) n += list->size();
        if (!spend(n)) return false;
        for (const std::vector<int>* list : lists)
            for (const int d : *list) edges_[static_cast<std::size_t>(d)].push_back(node);
        return true;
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
            if (after_dot(t, i)) return j;  // u.full reads the instance's signal
            auto it = writers_.find(Key{t.substr(i, j - i), r.module});
            if (it == writers_.end()) return j;
            Writers& w = it->second;
            const LintSelectPath read = select_path(t.substr(j));
            if (read.empty() || read[0].kind == LintSelect::Variable) {
                ok = ok && hub(w.hub, {&w.ranged, &w.general, &w.member_all});
                edges_[static_cast<std::size_t>(w.hub)].push_back(node);
                return j;
            }
            // A member read meets the drivers of that member and all those that select no member.
            if (read[0].kind == LintSelect::Member) {
                ok = ok && hub(w.unnamed_hub, {&w.ranged, &w.general});
                edges_[static_cast<std::size_t>(w.unnamed_hub)].push_back(node);
                if (const auto m = w.members.find(read[0].member); m != w.members.end()) {
                    ok = ok && spend(m->second.size() + 1);
                    for (const int d : m->second)
                        if (meets(d, read)) edges_[static_cast<std::size_t>(d)].push_back(node);
                }
                return j;
            }
            // A bit read meets every driver of a member.
            if (!w.member_all.empty()) {
                ok = ok && hub(w.member_hub, {&w.member_all});
                edges_[static_cast<std::size_t>(w.member_hub)].push_back(node);
            }
            ok = ok && spend(w.general.size() + 1);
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

// The items of a block that extend loop chains only, by line, name and selects: each write of
// the name so selected on the line extends a chain, and the items there are as many.
class ChainedItems {
public:
    ChainedItems(const LintModel& m, const LintAlways& b) {
        const std::string_view t = m.index.text;
        if (b.body.empty() || b.body.data() < t.data() || b.body.data() + b.body.size() > t.data() + t.size()) return;
        LoopChains walk(b.body, m.budget);
        if (!walk.known()) return;
        const std::vector<std::size_t>& lfs = m.index.line_feeds;
        writes_ = std::move(walk.writes());
        for (LoopChains::Write& w : writes_) {
            const auto pos = static_cast<std::size_t>(w.op - t.data());
            w.line = static_cast<int>(std::lower_bound(lfs.begin(), lfs.end(), pos) - lfs.begin());
        }
        charge(m, b.items.size() + 1);
        for (const LintAlwaysItem& i : b.items) items_.push_back(&i);
        std::stable_sort(items_.begin(), items_.end(),
                         [](const LintAlwaysItem* x, const LintAlwaysItem* y) { return x->line < y->line; });
    }

    bool chained(const LintAlwaysItem& item) const {
        const auto [w0, w1] = std::equal_range(writes_.begin(), writes_.end(), item.line, ByLine{});
        int writes = 0, items = 0;
        for (auto w = w0; w != w1; ++w) {
            if (!name_equal(w->name, item.target) || !(w->path == item.path)) continue;
            if (!w->chained) return false;
            ++writes;
        }
        const auto [i0, i1] = std::equal_range(items_.begin(), items_.end(), item.line, ByLine{});
        for (auto i = i0; i != i1; ++i) items += name_equal((*i)->target, item.target) && (*i)->path == item.path;
        return writes > 0 && writes == items;
    }

private:
    struct ByLine {
        bool operator()(const LoopChains::Write& w, int line) const { return w.line < line; }
        bool operator()(int line, const LoopChains::Write& w) const { return line < w.line; }
        bool operator()(const LintAlwaysItem* i, int line) const { return i->line < line; }
        bool operator()(int line, const LintAlwaysItem* i) const { return line < i->line; }
    };

    std::vector<LoopChains::Write> writes_;     // in text order, so by line
    std::vector<const LintAlwaysItem*> items_;  // by line
};

}  // namespace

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
        std::optional<ChainedItems> chained;
        for (const LintAlwaysItem& i : b.items) {
            charge(m, i.rhs.size() + 1);
            rhs.push_back({b.place.module, i.rhs});
            // A name the block has already given a whole value reads that value: no feedback.
            const int* before = written.find_name(i.target);
            const bool fresh = before && *before <= i.line;
            // A member target feeds back only through the same member; it drives its whole first name.
            bool self = !fresh && contains_word(i.rhs, i.member.empty() ? i.target : i.member);
            // An element at a loop's index, read from elements given before it: no feedback.
            if (self && i.indexed && i.member.empty() && !is_constant(i.path)) {
                if (!chained) chained.emplace(m, b);
                self = !chained->chained(i);
            }
            add(b.place.module, i.target, i.member.empty() ? &i.path : nullptr, self, i.line, true);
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

}  // namespace orvane::lint::checks
