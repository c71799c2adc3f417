// The places a combinational block gives a value on every path, and whether they cover every
// place it writes: then a branch left out keeps no value and the block infers no latch.
#include "lint/BodyWalker.h"
#include "lint/LatchShapes.h"
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane::lint {

namespace {

struct Place {
    std::string name;
    LintSelectPath path;
    bool derived = false;  // given by a loop over its elements, not written as such
};

// A place as written, without blanks: writes with the same text (an index not constant
// included) write the same place.
std::string place_key(std::string_view name, std::string_view selects) {
    std::string k(name);
    for (const char c : selects)
        if (!is_space(c)) k.push_back(c);
    return k;
}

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

// The place p holds all of w, step by step.
bool holds(const LintSelectPath& p, const LintSelectPath& w) {
    if (p.size() > w.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!contains(p[i], w[i])) return false;
    return true;
}
// The places may share bits.
bool touch(const LintSelectPath& p, const LintSelectPath& w) {
    for (std::size_t i = 0; i < std::min(p.size(), w.size()); ++i)
        if (!overlaps(p[i], w[i])) return false;
    return true;
}

// What the reading of a body may ask of the names in it: the texts of a name's declared
// dimensions, and the width in bits of a case subject (0 when not known).
struct NameShapes {
    std::function<std::vector<std::string>(std::string_view)> dims;
    std::function<int(std::string_view)> width;
};

// The names a body writes whole outside every construct (if, case, loop, fork): given on every
// path, whatever else the body does with them.
class WholeWrites : public BodyVisitor {
public:
    WholeWrites(std::string_view body, LintBudget& budget) { known_ = walk_body(body, budget, *this); }
    bool known() const { return known_; }
    bool writes_whole(std::string_view name) const { return names_.count(name) != 0; }

    void write(std::string_view name, std::string_view selects) override {
        if (depth_ == 0 && std::all_of(selects.begin(), selects.end(), [](char c) { return is_space(c); }))
            names_.insert(name);
    }
    void open_if(std::string_view) override { ++depth_; }
    void open_case(std::string_view, const std::vector<std::string_view>*) override { ++depth_; }
    void open_optional() override { ++depth_; }
    void close(bool) override { --depth_; }

private:
    std::unordered_set<std::string_view> names_;
    int depth_ = 0;
    bool known_ = true;
};

// The places a body gives a value on every path through it: by a statement outside all
// conditions and loops, or in both branches of an if-else, or in every item of a case with a
// default item or labels holding every value of its subject, or in every pass of a loop over
// every index of a dimension (the element at the loop's index gives the whole dimension).
class GivenPlaces : public BodyVisitor {
public:
    // Names of `known` are not followed: they are given on every path already.
    GivenPlaces(std::string_view body, LintBudget& budget, const NameShapes* shapes = nullptr,
                const WholeWrites* known = nullptr)
        : budget_(budget), shapes_(shapes), known_whole_(known) {
        sets_.emplace_back();
        known_ = walk_body(body, budget, *this);
    }

    bool known() const { return known_; }
    // The place as written is given, or one it lies in, written the same way up to a select or
    // member (indices not constant included).
    bool given_as_written(const std::string& key) const {
        const Set& set = sets_.front();
        if (set.count(key)) return true;
        long depth = 0;
        for (std::size_t i = 0; i < key.size(); ++i) {
            const char c = key[i];
            if ((c == '[' || c == '.') && depth == 0 && set.count(std::string_view(key).substr(0, i))) return true;
            if (c == '[') ++depth;
            else if (c == ']') --depth;
        }
        return false;
    }
    // The places that the loops holding every write of a place at their index give in its
    // stead, or null.
    const std::vector<std::pair<std::string, const Place*>>* loop_places(const std::string& key) {
        const auto r = resolved_.find(key);
        const auto w = writes_.find(key);
        if (r == resolved_.end() || w == writes_.end() || r->second.writes != w->second) return nullptr;
        auto& out = loop_places_[key];
        if (out.empty())
            for (const std::string& k : r->second.places) out.emplace_back(k, &places_.at(k));
        return &out;
    }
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
        for (const auto& [key, p] : places_)
            if (!p.derived) out.insert(p.name, {}).first->emplace_back(&key, &p);
        return out;
    }

    void write(std::string_view name, std::string_view selects) override {
        std::string key = place_key(name, selects);
        budget_.charge(key.size());
        if (known_whole_ && known_whole_->writes_whole(name)) {
            // Kept only where a loop asks whether its pass writes its own variable.
            for (Frame& f : frames_)
                if (!f.loop.vars.empty()) f.inside_known.insert(key);
            return;
        }
        const auto it = places_.find(key);
        if (it == places_.end()) places_.emplace(key, Place{std::string(name), select_path(selects)});
        else it->second.derived = false;
        ++writes_[key];
        for (Frame& f : frames_)
            if (!f.loop.vars.empty()) ++f.inside[key];
        sets_.back().insert(std::move(key));
    }
    // The block reads the name, and only where a value was given to it whole on every path before
    // (by blocking writes only).
    bool read_only_set(std::string_view name) const {
        return set_reads_.count(name) != 0 && unset_reads_.count(name) == 0 && deferred_.count(name) == 0;
    }
    void deferred(std::string_view name) override { deferred_.emplace(name); }

    void read(std::string_view text) override {
        budget_.charge(text.size() + 1);
        for (Frame& f : frames_)
            for (const std::string& v : f.loop.vars)
                if (steps(text, v)) f.moved = true;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t e = word_end(text, i);
            if (e == i) {
                // Past a based literal's digits and a member's name.
                i = text[i] == '\'' || text[i] == '.' ? word_end(text, skip_spaces(text, i + 1)) : i + 1;
                continue;
            }
            const std::string_view w = text.substr(i, e - i);
            i = e;
            if (!is_ident_start(w[0]) || is_lint_keyword(w) || unset_reads_.count(w)) continue;
            bool given = false;
            for (const Set& s : sets_)
                if ((given = s.count(w) != 0)) break;
            budget_.charge(sets_.size());
            Set& reads = given ? set_reads_ : unset_reads_;
            if (!reads.count(w)) reads.emplace(w);
        }
    }
    void open_if(std::string_view cond) override {
        read(cond);
        frames_.emplace_back();
    }
    bool wants_labels(std::string_view keyword, std::string_view subject) override {
        keyword_ = keyword;
        width_ = shapes_ ? shapes_->width(subject) : 0;
        return true;
    }
    void open_case(std::string_view subject, const std::vector<std::string_view>* labels) override {
        read(subject);
        if (labels)
            for (const std::string_view l : *labels) read(l);
        frames_.emplace_back();
        if (labels && width_ > 0) frames_.back().full = labels_cover(keyword_, *labels, width_, budget_);
    }
    void open_optional() override { frames_.emplace_back(); }
    void open_loop(std::string_view keyword, std::string_view header) override {
        read(header);
        frames_.emplace_back();
        if (shapes_) frames_.back().loop = loop_indices(keyword, header);
    }
    void jump() override {
        for (Frame& f : frames_) f.loop = {};
    }
    void branch(int) override {
        if (frames_.back().open) fold();
        sets_.emplace_back();
        frames_.back().open = true;
    }
    void close(bool complete) override {
        Frame& f = frames_.back();
        if (f.open) fold();
        if ((complete || f.full) && f.any) sets_.back().insert(f.common.begin(), f.common.end());
        if (!f.loop.vars.empty() && f.any) give_whole(f);
        frames_.pop_back();
    }

private:
    // Looked up by views of names without copying them.
    struct ViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Set = std::unordered_set<std::string, ViewHash, std::equal_to<>>;
    struct Frame {
        Set common;        // given by every alternative read so far
        bool any = false;  // an alternative was read
        bool open = false;
        bool full = false;  // a case whose labels hold every value of its subject
        LoopIndices loop;   // a loop over every index of what it names
        std::unordered_map<std::string, int> inside;  // a loop's writes, by place
        std::unordered_set<std::string> inside_known;  // its writes of names not followed
        bool moved = false;                           // a pass steps the loop's variable
    };

    // The text steps the name: ++, -- or an assignment operator such as +=.
    static bool steps(std::string_view text, std::string_view v) {
        for (std::size_t k = text.find(v); k != std::string_view::npos; k = text.find(v, k + 1)) {
            const std::size_t e = k + v.size();
            if ((k > 0 && is_word_byte(text[k - 1])) || (e < text.size() && is_word_byte(text[e]))) continue;
            const std::size_t b = skip_spaces_back(text, k);
            if (b >= 2 && (text.substr(b - 2, 2) == "++" || text.substr(b - 2, 2) == "--")) return true;
            const std::size_t a = skip_spaces(text, e);
            const std::string_view after = text.substr(a, 4);
            if (after.substr(0, 2) == "++" || after.substr(0, 2) == "--") return true;
            for (const std::string_view op : {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="})
                if (after.substr(0, op.size()) == op) return true;
        }
        return false;
    }

    static bool names_word(std::string_view text, std::string_view w) {
        for (std::size_t k = text.find(w); k != std::string_view::npos; k = text.find(w, k + 1))
            if ((k == 0 || !is_word_byte(text[k - 1])) && (k + w.size() >= text.size() || !is_word_byte(text[k + w.size()])))
                return true;
        return false;
    }

    // The loop's pass gives the element at its index: the loop gives the whole dimension. A
    // loop that runs at least once gives what each pass gives.
    void give_whole(const Frame& f) {
        const LoopIndices& l = f.loop;
        // A pass that moves the loop's variable itself may skip indices.
        if (f.moved) return;
        for (const std::string& v : l.vars)
            if (f.inside.count(v) || f.inside_known.count(v)) return;
        std::vector<std::pair<std::string, std::string>> wholes;  // key, name
        for (const std::string& key : f.common) {
            budget_.charge(key.size() + 1);
            const Place& p = places_.at(key);
            if (!l.array.empty()) {
                // foreach (a[i, j]): a[i], a[i][j] give a.
                if (key.compare(0, l.array.size(), l.array) != 0 || l.array.size() < p.name.size()) continue;
                std::string rest = key.substr(l.array.size());
                for (const std::string& v : l.vars) {
                    const std::string step = "[" + v + "]";
                    if (rest.compare(0, step.size(), step) != 0) break;
                    rest.erase(0, step.size());
                    if (rest.empty()) {
                        wholes.emplace_back(l.array, p.name);
                        break;
                    }
                }
                continue;
            }
            if (!names_word(key, l.vars[0])) {
                // A place not at the loop's index: given when the loop runs at least once.
                if (!loop_values(l).empty()) wholes.emplace_back(key, p.name);
                continue;
            }
            for (std::string& w : visited(key, p.name, l)) wholes.emplace_back(std::move(w), p.name);
        }
        // Each write at the loop's index stands for the places the loop visits.
        if (l.array.empty())
            for (const auto& [key, count] : f.inside) {
                const std::string name = places_.at(key).name;
                std::vector<std::string> touched = visited(key, name, l);
                if (touched.empty()) continue;
                Resolved& r = resolved_[key];
                r.writes += count;
                for (std::string& w : touched) {
                    derive(w, name);
                    r.places.push_back(std::move(w));
                }
            }
        for (auto& [key, name] : wholes) {
            derive(key, name);
            sets_.back().insert(std::move(key));
        }
    }

    void derive(const std::string& key, const std::string& name) {
        if (!places_.count(key)) places_.emplace(key, Place{name, select_path(std::string_view(key).substr(name.size())), true});
    }

    // The places a write of `key` at the index of the for loop `l` can reach over all its
    // passes: the whole dimension the loop runs through, or the elements of numeric bounds.
    std::vector<std::string> visited(const std::string& key, const std::string& name, const LoopIndices& l) {
        const std::string& v = l.vars[0];
        const std::string step = "[" + v + "]";
        if (key.size() < name.size() + step.size() || key.compare(key.size() - step.size(), step.size(), step) != 0)
            return {};
        const std::string prefix = key.substr(0, key.size() - step.size());
        // The index selects one element at a level the declaration tells: no member on the way,
        // the variable nowhere else.
        std::size_t level = 0;
        long depth = 0;
        for (std::size_t i = name.size(); i < prefix.size(); ++i) {
            const char c = prefix[i];
            if (c == '[' && depth++ == 0) ++level;
            else if (c == ']') --depth;
            else if (c == '.' && depth == 0) return {};
            else if (is_ident_start(c) && !is_word_byte(prefix[i - 1])) {
                const std::size_t e = word_end(prefix, i);
                if (std::string_view(prefix).substr(i, e - i) == v) return {};
                i = e - 1;
            }
        }
        if (depth != 0) return {};
        const std::vector<std::string> dims = shapes_->dims(name);
        if (level < dims.size() && loop_spans(l, dims[level])) return {prefix};
        std::vector<std::string> out;
        const std::vector<std::int64_t> values = loop_values(l);
        budget_.charge(values.size() + 1);
        for (const std::int64_t n : values) out.push_back(prefix + "[" + std::to_string(n) + "]");
        return out;
    }

    // The alternative just read joins the construct's: only places every alternative gives stay.
    void fold() {
        Frame& f = frames_.back();
        Set& alt = sets_.back();
        budget_.charge(alt.size() + f.common.size() + 1);
        if (!f.any) {
            f.common = std::move(alt);
        } else {
            // A place one alternative gives stays where the other gives it or a place holding it.
            // Holders are looked for among the places of the same name and first step only.
            const auto group = [](const Place& p, bool whole) {
                std::string g = p.name;
                if (whole || p.path.empty()) return g;
                g.push_back(p.path[0].kind == LintSelect::Member ? '.' : '[');
                if (p.path[0].kind == LintSelect::Member) g.append(p.path[0].member);
                return g;
            };
            const auto keep_held = [&](const Set& from, const Set& other, Set& kept) {
                // Grouped on the first place that the other alternative does not give as well.
                std::unordered_map<std::string, std::vector<const Place*>> groups;
                bool grouped = false;
                for (const std::string& k : from) {
                    if (other.count(k)) {
                        kept.insert(k);
                        continue;
                    }
                    if (!grouped) {
                        grouped = true;
                        for (const std::string& o : other) {
                            const Place& q = places_.at(o);
                            groups[group(q, false)].push_back(&q);
                        }
                    }
                    const Place& p = places_.at(k);
                    bool held = false;
                    for (const bool whole : {true, false}) {
                        const auto it = groups.find(group(p, whole));
                        if (held || it == groups.end()) continue;
                        budget_.charge(it->second.size());
                        for (const Place* q : it->second)
                            if ((held = holds(q->path, p.path))) break;
                    }
                    if (held) kept.insert(k);
                }
            };
            Set kept;
            keep_held(f.common, alt, kept);
            keep_held(alt, f.common, kept);
            f.common = std::move(kept);
        }
        f.any = true;
        f.open = false;
        sets_.pop_back();
    }

    LintBudget& budget_;
    const NameShapes* shapes_;
    const WholeWrites* known_whole_;
    std::string_view keyword_;  // of the case whose labels were asked for
    int width_ = 0;             // of its subject
    bool known_ = true;
    Set set_reads_, unset_reads_, deferred_;
    std::unordered_map<std::string, Place> places_;
    std::unordered_map<std::string, int> writes_;  // by place as written
    struct Resolved {
        int writes = 0;                   // of the place, inside loops that gave these
        std::vector<std::string> places;  // given by those loops
    };
    std::unordered_map<std::string, Resolved> resolved_;
    std::unordered_map<std::string, std::vector<std::pair<std::string, const Place*>>> loop_places_;
    std::vector<Set> sets_;  // the root, then the alternative being read in each open construct
    std::vector<Frame> frames_;
};

// What is known of the shape of a place: packed dimensions of bits (none: one bit), a struct
// or union of the model, or nothing.
struct Layout {
    enum Kind : std::uint8_t { Unknown, Bits, Compound } kind = Unknown;
    std::vector<std::pair<std::int64_t, std::int64_t>> dims;  // Bits: (lo, hi) per dimension, outermost first
    int type = -1;
};

// The widths of the model's structs and unions and the places of their members, each found
// once: a struct's members lie one after the other (the first one highest), a union's over each
// other.
class StructShapes {
public:
    explicit StructShapes(const LintModel& m) : m_(m), widths_(m.structs.size(), kNotRead), members_(m.structs.size()) {}

    struct Member {
        Layout layout;
        std::int64_t offset = 0;  // of its lowest bit within the struct
    };

    // The number of bits of a layout, or 0 when not known.
    std::int64_t width(const Layout& l) const {
        m_.budget.charge(1);
        if (l.kind == Layout::Bits) {
            std::int64_t w = 1;
            for (const auto& [lo, hi] : l.dims) {
                w *= hi - lo + 1;
                if (w > kMaxWidth) return 0;
            }
            return w;
        }
        const LintStruct* st = struct_of(l.type);
        if (l.kind != Layout::Compound || !st) return 0;
        std::int64_t& known = widths_[static_cast<std::size_t>(l.type)];
        if (known != kNotRead) return known == kReading ? 0 : known;
        known = kReading;  // a type holding itself has no width
        std::int64_t w = 0;
        if (st->members_read && !st->members.empty() && (!st->is_union || st->packed))
            for (const LintStruct::Member& mb : st->members) {
                const std::int64_t mw = width(layout_of(mb));
                w = mw == 0 ? 0 : st->is_union ? std::max(w, mw) : w + mw;
                if (w == 0 || w > kMaxWidth) {
                    w = 0;
                    break;
                }
            }
        known = w;
        return w;
    }

    // The member of a struct of known width, or null.
    const Member* member(int type, std::string_view name) const {
        const LintStruct* st = struct_of(type);
        if (!st || width({Layout::Compound, {}, type}) == 0) return nullptr;
        std::optional<NameMap<Member>>& own = members_[static_cast<std::size_t>(type)];
        if (!own) {
            own.emplace();
            std::int64_t after = 0;
            for (std::size_t k = st->members.size(); k-- > 0;) {
                const Layout l = layout_of(st->members[k]);
                own->insert(st->members[k].name, Member{l, st->is_union ? 0 : after});
                after += width(l);
            }
        }
        return own->find_name(name);
    }

    static constexpr std::int64_t kMaxWidth = std::int64_t{1} << 40;

private:
    static constexpr std::int64_t kNotRead = -1, kReading = -2;

    const LintStruct* struct_of(int type) const {
        return type >= 0 && static_cast<std::size_t>(type) < m_.structs.size() ? &m_.structs[static_cast<std::size_t>(type)]
                                                                              : nullptr;
    }
    static Layout layout_of(const LintStruct::Member& mb) {
        switch (mb.shape) {
            case LintStruct::Member::Bit: return {Layout::Bits, {}, -1};
            case LintStruct::Member::Vector: return {Layout::Bits, {{mb.lo, mb.hi}}, -1};
            case LintStruct::Member::Compound: return {Layout::Compound, {}, mb.type};
            default: return {};
        }
    }

    const LintModel& m_;
    mutable std::vector<std::int64_t> widths_;
    mutable std::vector<std::optional<NameMap<Member>>> members_;
};

// The places given to one name as bit spans of its value laid out flat, where its layout tells
// them, and by the first step of their paths.
class Coverage {
public:
    Coverage(const LintModel& m, const std::vector<const Place*>& given, const Layout& root, const StructShapes& shapes)
        : m_(m), root_(root), shapes_(shapes) {
        std::vector<Span> spans;
        for (const Place* g : given) {
            m_.budget.charge(g->path.size() + 1);
            groups_[group(g->path)].push_back(g);
            if (const std::optional<Span> s = span_of(g->path)) spans.push_back(*s);
        }
        std::sort(spans.begin(), spans.end());
        for (const Span& s : spans) {
            if (!merged_.empty() && s.first <= merged_.back().second + 1) merged_.back().second = std::max(merged_.back().second, s.second);
            else merged_.push_back(s);
        }
    }

    // Whether the given places cover the place w: their bits cover its bits, or one holds it;
    // unknown where places sharing bits with it are given and the layout does not tell which.
    Cover cover(const LintSelectPath& w) const {
        const std::optional<Span> target = span_of(w);
        if (target) {
            auto it = std::upper_bound(merged_.begin(), merged_.end(), target->first,
                                       [](std::int64_t b, const Span& s) { return b < s.first; });
            if (it != merged_.begin() && (--it)->second >= target->second) return Cover::Yes;
        }
        bool unsure = false;
        const auto look = [&](const std::vector<const Place*>& places) {
            for (const Place* g : places) {
                m_.budget.charge(g->path.size() + 1);
                if (holds(g->path, w)) return true;
                // An index not known writes some element only: it covers nothing sure.
                if (touch(g->path, w) && !(target && span_of(g->path)) &&
                    std::none_of(g->path.begin(), g->path.end(),
                                 [](const LintSelect& x) { return x.kind == LintSelect::Variable; }))
                    unsure = true;
            }
            return false;
        };
        if (w.empty()) {
            for (const auto& [key, places] : groups_)
                if (look(places)) return Cover::Yes;
        } else {
            for (const std::string& key : {std::string(), group(w)})
                if (const auto it = groups_.find(key); it != groups_.end() && look(it->second)) return Cover::Yes;
        }
        return unsure ? Cover::Unknown : Cover::No;
    }

private:
    using Span = std::pair<std::int64_t, std::int64_t>;  // first and last bit

    // The first step: none, a member, or a select.
    static std::string group(const LintSelectPath& path) {
        if (path.empty()) return {};
        return path[0].kind == LintSelect::Member ? "." + path[0].member : "[";
    }

    // The bits of the place, when its layout tells them.
    std::optional<Span> span_of(const LintSelectPath& path) const {
        Layout l = root_;
        std::int64_t first = 0, w = shapes_.width(l);
        if (w == 0) return std::nullopt;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const LintSelect& s = path[i];
            if (l.kind == Layout::Compound && s.kind == LintSelect::Member) {
                const StructShapes::Member* mb = shapes_.member(l.type, s.member);
                if (!mb) return std::nullopt;
                l = mb->layout;
                w = shapes_.width(l);
                if (w == 0) return std::nullopt;
                first += mb->offset;
            } else if (l.kind == Layout::Bits && !l.dims.empty() && s.kind == LintSelect::Range &&
                       l.dims.front().first <= s.lo && s.hi <= l.dims.front().second) {
                const std::int64_t lo = l.dims.front().first;
                l.dims.erase(l.dims.begin());
                const std::int64_t element = shapes_.width(l);
                first += (s.lo - lo) * element;
                w = (s.hi - s.lo + 1) * element;
                if (s.lo != s.hi && i + 1 < path.size()) return std::nullopt;  // a select of a part
            } else {
                return std::nullopt;
            }
        }
        return Span{first, first + w - 1};
    }

    const LintModel& m_;
    const Layout root_;
    const StructShapes& shapes_;
    std::unordered_map<std::string, std::vector<const Place*>> groups_;
    std::vector<Span> merged_;  // the given bits, as sorted disjoint spans
};

// The layouts of the names of each module, found when first asked.
class NameLayouts {
public:
    explicit NameLayouts(const LintModel& m) : m_(m), unpacked_(m.decls.size(), -1) {}

    const LintModel& model() const { return m_; }
    Layout of(std::string_view name, int module) const {
        // The first few names are looked for one by one; past them the names are indexed.
        if (!indexed_ && ++lookups_ > kUnindexed) {
            for (std::size_t i = 0; i < m_.struct_vars.size(); ++i)
                vars_.insert(m_.struct_vars[i].name, {}).first->push_back(i);
            for (std::size_t i = 0; i < m_.decls.size(); ++i) decls_.insert(m_.decls[i].name, {}).first->push_back(i);
            indexed_ = true;
        }
        if (!indexed_) {
            for (const LintStructVar& v : m_.struct_vars)
                if (name_equal(v.name, name) && m_.scopes.module_of(v.place.pos) == module)
                    return {Layout::Compound, {}, v.type};
            for (std::size_t i = 0; i < m_.decls.size(); ++i)
                if (name_equal(m_.decls[i].name, name) && m_.scopes.module_of(m_.decls[i].place.pos) == module)
                    return layout_of(i);
            return {};
        }
        if (const auto* v = vars_.find_name(name))
            for (const std::size_t i : *v)
                if (m_.scopes.module_of(m_.struct_vars[i].place.pos) == module)
                    return {Layout::Compound, {}, m_.struct_vars[i].type};
        const auto* d = decls_.find_name(name);
        if (!d) return {};
        for (const std::size_t i : *d)
            if (m_.scopes.module_of(m_.decls[i].place.pos) == module) return layout_of(i);
        return {};
    }

private:
    static constexpr int kUnindexed = 16;

    // The layout of the first declaration of a name in its module.
    Layout layout_of(std::size_t i) const {
        const LintDecl& decl = m_.decls[i];
        if (decl.type_width != 1 || unpacked(i)) return {};
        Layout l{Layout::Bits, {}, -1};
        for (const LintSelect& s : select_path(decl.range)) {
            if (s.kind != LintSelect::Range) return {};
            l.dims.emplace_back(s.lo, s.hi);
        }
        return l;
    }

    // The declaration gives its name unpacked dimensions (or the name is not found after it);
    // read once per declaration.
    bool unpacked(std::size_t i) const {
        std::int8_t& known = unpacked_[i];
        if (known < 0) known = read_unpacked(m_.decls[i]) ? 1 : 0;
        return known == 1;
    }
    bool read_unpacked(const LintDecl& d) const {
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
    mutable NameMap<std::vector<std::size_t>> vars_, decls_;
    mutable bool indexed_ = false;
    mutable int lookups_ = 0;
    mutable std::vector<std::int8_t> unpacked_;  // per declaration: -1 not yet read
};

// The bits of a vector or a constant select of one; 0 when not known.
int selected_width(const NameLayouts& layouts, std::string_view subject, int module) {
    const std::size_t k = skip_spaces(subject, 0);
    const std::size_t e = word_end(subject, k);
    if (e == k || !is_ident_start(subject[k])) return 0;
    const std::string_view rest = subject.substr(e);
    if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos && rest[skip_spaces(rest, 0)] != '[') return 0;
    const Layout l = layouts.of(subject.substr(k, e - k), module);
    const LintSelectPath path = select_path(rest);
    if (l.kind != Layout::Bits) {
        // A constant part of a vector whose bounds are not known here.
        if (path.size() != 1 || path[0].kind != LintSelect::Range || path[0].hi - path[0].lo >= 64 ||
            declared_dims(layouts.model(), subject.substr(k, e - k), module).size() != 1)
            return 0;
        return static_cast<int>(path[0].hi - path[0].lo + 1);
    }
    if (path.size() > l.dims.size() || (l.dims.empty() && !path.empty())) return 0;
    std::int64_t w = 1;
    for (std::size_t i = 0; i < l.dims.size(); ++i) {
        const auto [lo, hi] = l.dims[i];
        std::int64_t n = hi - lo + 1;
        if (i < path.size()) {
            const LintSelect& s = path[i];
            if (s.kind != LintSelect::Range || s.lo < lo || s.hi > hi || (i + 1 < path.size() && s.lo != s.hi)) return 0;
            n = s.hi - s.lo + 1;
        }
        w *= n;
        if (w > 64) return 0;
    }
    return static_cast<int>(w);
}

std::string_view trim_blanks(std::string_view t) {
    const std::size_t k = skip_spaces(t, 0);
    const std::size_t e = std::max(k, skip_spaces_back(t, t.size()));
    return t.substr(k, e - k);
}

// The bits of a sized literal (8'hff, 2'sb01) that is the whole text, or 0.
int literal_width(std::string_view t) {
    std::size_t i = 0;
    std::int64_t size = 0;
    while (i < t.size() && is_digit(t[i]) && size <= 64) size = size * 10 + (t[i++] - '0');
    if (i == 0 || size < 1 || size > 64) return 0;
    i = skip_spaces(t, i);
    if (i >= t.size() || t[i] != '\'') return 0;
    i = skip_spaces(t, i + 1);
    if (i < t.size() && lower_byte(t[i]) == 's') ++i;
    if (i >= t.size() || std::string_view("bodh").find(lower_byte(t[i])) == std::string_view::npos) return 0;
    i = skip_spaces(t, i + 1);
    if (i >= t.size() || word_end(t, i) != t.size()) return 0;
    return static_cast<int>(size);
}

// The bits of a case subject: a vector or a constant select of one, or a concatenation or
// replication of such parts and sized literals; 0 when the width of a part is not known.
int subject_width(const NameLayouts& layouts, std::string_view subject, int module, int depth = 0) {
    const std::string_view t = trim_blanks(subject);
    if (t.empty() || t.front() != '{') {
        if (depth > 0 && !t.empty() && is_digit(t.front())) return literal_width(t);  // a part
        return selected_width(layouts, t, module);
    }
    if (t.back() != '}' || depth > 8) return 0;
    const std::string_view in = trim_blanks(t.substr(1, t.size() - 2));
    // A replication: {count{parts}}.
    std::size_t d = 0;
    while (d < in.size() && is_digit(in[d])) ++d;
    if (d > 0 && d <= 2 && skip_spaces(in, d) < in.size() && in[skip_spaces(in, d)] == '{') {
        const std::size_t count = static_cast<std::size_t>(std::stoi(std::string(in.substr(0, d))));
        const int w = subject_width(layouts, in.substr(skip_spaces(in, d)), module, depth + 1);
        return w > 0 && count > 0 && static_cast<std::size_t>(w) * count <= 64 ? w * static_cast<int>(count) : 0;
    }
    int sum = 0;
    long nest = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= in.size(); ++i) {
        const char c = i < in.size() ? in[i] : ',';
        if (c == '(' || c == '[' || c == '{') ++nest;
        else if (c == ')' || c == ']' || c == '}') --nest;
        else if (c == ',' && nest == 0) {
            const int w = subject_width(layouts, in.substr(from, i - from), module, depth + 1);
            if (w == 0 || (sum += w) > 64) return 0;
            from = i + 1;
        }
    }
    return sum;
}

}  // namespace

void clear_covered_latches(LintModel& model) {
    std::optional<NameLayouts> layouts;
    std::optional<StructShapes> shapes;
    std::optional<WordPlaces> words;
    for (LintAlways& rec : model.always_blocks) {
        if (!rec.latch_risk) continue;
        // A block that gives each of its targets whole outside every construct gives it on every
        // path; the others are read place by place.
        const WholeWrites whole(rec.body, model.budget);
        if (!whole.known()) continue;
        if (std::all_of(rec.targets.begin(), rec.targets.end(),
                        [&](const std::string& t) { return whole.writes_whole(t); })) {
            rec.latch_risk = false;
            rec.latch_detail.clear();
            continue;
        }
        if (!layouts) {
            layouts.emplace(model);
            shapes.emplace(model);
        }
        const int module = model.scopes.module_of(rec.place.pos);
        const NameShapes names{[&](std::string_view name) { return declared_dims(model, name, module); },
                               [&](std::string_view subject) { return subject_width(*layouts, subject, module); }};
        GivenPlaces given(rec.body, model.budget, &names, &whole);
        if (!given.known()) continue;
        const auto given_places = given.given_by_name();
        const auto written = given.written_by_name();
        const std::vector<const Place*> none;
        bool all = true;
        for (std::size_t i = 0; i < rec.targets.size() && all; ++i) {
            const std::string& t = rec.targets[i];
            if (whole.writes_whole(t)) continue;
            // A target the walk did not see written: its writes are not known.
            const auto* writes = written.find_name(t);
            if (!writes) {
                all = false;
                break;
            }
            const std::vector<const Place*>* g = given_places.find_name(t);
            const Coverage cov(model, g ? *g : none, layouts->of(t, module), *shapes);
            // A select whose index is not constant stands for every element at its level.
            const auto covered = [&](const std::string& key, const Place& place) {
                if (given.given_as_written(key)) return true;
                LintSelectPath w;
                for (const LintSelect& s : place.path) {
                    if (s.kind == LintSelect::Variable) break;
                    w.push_back(s);
                }
                return cov.cover(w) != Cover::No;
            };
            for (const auto& [key, place] : *writes) {
                if (given.given_as_written(*key)) continue;
                // A write at a loop's index: the places the loops visit.
                if (const auto* visited = given.loop_places(*key)) {
                    for (const auto& [k, p] : *visited)
                        if (!(all = covered(k, *p))) break;
                } else {
                    all = covered(*key, *place);
                }
                if (!all) break;
            }
            // A name the block reads, only after giving it a value, and nothing else names: the
            // value it keeps is never seen.
            if (!all && given.read_only_set(t)) {
                if (!words) words.emplace(model);
                all = !read_elsewhere(model, *words, rec.body, t, module);
            }
        }
        if (all) {
            rec.latch_risk = false;
            rec.latch_detail.clear();
        }
    }
}

}  // namespace orvane::lint
