// What must hold of the parameters for an always block to write each of its targets: the
// conditions over constants of the if and case statements that every write of the name stands in.
#include "lint/BodyWalker.h"
#include "lint/CheckPairing.h"
#include "lint/LintText.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace orvane::lint::checks {

namespace {

// Follows the writes of a body with the conditions over constants that hold at each.
class WriteGuardReader : public BodyVisitor {
public:
    WriteGuardReader(std::string_view body, int module, const ConstantNames& constants, const DeclaredValues& values,
                     std::size_t pos, const LintModel& m)
        : module_(module), pos_(pos), constants_(constants), values_(values) {
        known_ = walk_body(body, m.budget, *this);
    }

    struct Writes {
        std::size_t count = 0;
        bool open = false;  // some write stands under no condition on constants
        LintGuard guard;
        int at_defaults = 0;  // 1: the terms of some write all hold at the declared values; else -1 when
                              // some write's cannot be told; else 0
        std::size_t version = 0;  // of the held terms at its last write
    };
    bool known() const { return known_; }
    const Writes* writes_of(std::string_view name) const { return writes_.find_name(name); }

    void write(std::string_view name, std::string_view) override {
        Writes& w = *writes_.insert(name, {}).first;
        const bool first = w.count++ == 0;
        if (w.open) return;
        if (held_.empty()) {
            w.open = true;
            return;
        }
        // Under the same held terms again, the name's guard stays as it is.
        if (!first && w.version == version_) return;
        w.version = version_;
        if (held_version_ != version_) {
            held_version_ = version_;
            held_guard_ = guard_of_terms(held_);
            // A false term rules the write out; one that cannot be told leaves it unknown.
            held_here_ = 1;
            for (const int h : held_at_defaults_)
                if (h == 0 || (h == -1 && held_here_ == 1)) held_here_ = h;
        }
        const int here = held_here_;
        if (first || here == 1 || (here == -1 && w.at_defaults == 0)) w.at_defaults = here;
        w.guard = first ? held_guard_ : either_guard(w.guard, held_guard_);
        w.guard.at_defaults = static_cast<std::int8_t>(w.at_defaults);
        w.open = w.guard.terms.empty();
    }
    void open_if(std::string_view cond) override {
        frames_.push_back({held_.size(), {}});
        if (constants_.mentions_any(cond, module_)) frames_.back().guards = if_chain_guards({cond, {}});
    }
    bool wants_labels(std::string_view keyword, std::string_view subject) override {
        return keyword == "case" && constants_.holds_only_constants(subject, module_);
    }
    void open_case(std::string_view subject, const std::vector<std::string_view>* labels) override {
        frames_.push_back({held_.size(), labels ? case_guards(subject, *labels) : std::vector<LintGuard>{}});
    }
    void open_optional() override { frames_.push_back({held_.size(), {}}); }
    // An alternative holds the constant terms of its guard.
    void branch(int index) override {
        const Frame& f = frames_.back();
        held_.resize(f.kept);
        held_at_defaults_.resize(f.kept);
        ++version_;
        if (static_cast<std::size_t>(index) >= f.guards.size()) return;
        for (const LintTerm& t : f.guards[static_cast<std::size_t>(index)].terms)
            if (constants_.holds_only_constants(t.subject, module_)) {
                held_.push_back(t);
                held_at_defaults_.push_back(values_.holds(t, module_, pos_));
            }
    }
    void close(bool) override {
        held_.resize(frames_.back().kept);
        held_at_defaults_.resize(frames_.back().kept);
        ++version_;
        frames_.pop_back();
    }

private:
    struct Frame {
        std::size_t kept;               // terms held outside the construct
        std::vector<LintGuard> guards;  // by alternative
    };

    int module_;
    std::size_t pos_;
    const ConstantNames& constants_;
    const DeclaredValues& values_;
    bool known_ = true;
    std::vector<LintTerm> held_;
    std::vector<int> held_at_defaults_;  // by held term: whether it holds at the declared values
    std::size_t version_ = 1;            // changes whenever the held terms may change
    std::size_t held_version_ = 0;       // of the guard below
    LintGuard held_guard_;               // the held terms as one guard
    int held_here_ = 1;                  // whether they all hold at the declared values
    std::vector<Frame> frames_;
    NameMap<Writes> writes_;
};

}  // namespace

ConstantNames::ConstantNames(const LintModel& m) {
    for (const LintParam& p : m.params) add(ScopedName{m.scopes.module_of(p.place.pos), p.name});
    // Each name of a parameter list stands before its "=": the names after a type, and those of
    // the further items of one list.
    const std::string_view t = m.index.text;
    for_each_word_of_kind(m.index, LintTextIndex::Parameter, [&](std::size_t i, std::size_t j) {
        const int module = m.scopes.module_of(i);
        std::string_view last;
        long depth = 0;
        std::size_t k = j;
        for (; k < t.size(); ++k) {
            const char c = t[k];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if (c == ')' || c == ']' || c == '}') {
                if (--depth < 0) break;
            } else if (c == ';' && depth == 0) {
                break;
            } else if (is_ident_start(c) && (k == 0 || !is_word_byte(t[k - 1]))) {
                last = t.substr(k, word_end(t, k) - k);
                k += last.size() - 1;
            } else if (c == '=' && depth == 0 && k + 1 < t.size() && t[k + 1] != '=') {
                const std::size_t from = k + 1;
                // Past the value, to the next item or the list's end.
                long d = 0;
                for (++k; k < t.size(); ++k) {
                    const char v = t[k];
                    if (v == '(' || v == '[' || v == '{') ++d;
                    else if ((v == ')' || v == ']' || v == '}') && --d < 0) break;
                    else if ((v == ',' || v == ';') && d == 0) break;
                }
                if (!last.empty() && !is_lint_keyword(last)) {
                    add(ScopedName{module, last});
                    declared_.push_back({module, last, trim_view(t.substr(from, k - from)), i});
                }
                if (k >= t.size() || t[k] != ',') break;
                last = {};
            }
        }
        charge(m, k - j + 1);
        return k;
    });
}

void ConstantNames::add(ScopedName n) {
    if (n.name.empty()) return;
    names_.insert(n);
    lengths_[static_cast<unsigned char>(n.name.front())] |= std::uint64_t{1} << std::min<std::size_t>(n.name.size(), 63);
}

bool ConstantNames::mentions_any(std::string_view text, int module) const {
    if (names_.empty()) return false;
    if (text.find("::") != std::string_view::npos) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_word_byte(text[i])) continue;
        const std::size_t e = word_end(text, i);
        if (is_constant_word(text.substr(i, e - i), module)) return true;
        i = e - 1;
    }
    return false;
}

bool ConstantNames::conditions_mention_any(std::string_view body, int module) const {
    if (names_.empty()) return false;
    if (body.find("::") != std::string_view::npos) return true;
    for (std::size_t p = body.find('('); p != std::string_view::npos; p = body.find('(', p + 1)) {
        // The word before the parenthesis: only an if or a case has a condition there.
        std::size_t k = p;
        while (k > 0 && is_space(body[k - 1])) --k;
        std::size_t w = k;
        while (w > 0 && is_word_byte(body[w - 1])) --w;
        const std::string_view kw = body.substr(w, k - w);
        if (kw != "if" && kw != "case" && kw != "casez" && kw != "casex") continue;
        long depth = 0;
        std::size_t i = p;
        for (; i < body.size(); ++i) {
            const char c = body[i];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) break;
            } else if (is_word_byte(c)) {
                const std::size_t e = word_end(body, i);
                if (is_constant_word(body.substr(i, e - i), module)) return true;
                i = e - 1;
            }
        }
        if (i >= body.size()) return false;  // the condition runs to the end
        p = i;
    }
    return false;
}

bool ConstantNames::holds_only_constants(std::string_view text, int module) const {
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'') {
            // A based literal's digits, or a cast's type.
            i = word_end(text, i + 1);
            continue;
        }
        if (c == '"') return false;
        if (!is_word_byte(c)) {
            ++i;
            continue;
        }
        const std::size_t e = word_end(text, i);
        const std::string_view w = text.substr(i, e - i);
        // Numbers, system functions and names of a package (p::X) are constants; so are parameters.
        const bool scoped = (e + 1 < text.size() && text[e] == ':' && text[e + 1] == ':') ||
                            (i >= 2 && text[i - 1] == ':' && text[i - 2] == ':');
        if (scoped) {
            any = true;
        } else if (!is_digit(c) && c != '$') {
            if (!names_.count(ScopedName{module, w})) return false;
            any = true;
        }
        i = e;
        // A constant's members (Cfg.A.B) are constants; its selects are read on as they stand.
        if (!is_digit(c) && c != '$')
            while (i + 1 < text.size() && text[i] == '.' && is_ident_start(text[i + 1])) i = word_end(text, i + 1);
    }
    return any;
}

std::optional<std::int64_t> DeclaredValues::value(std::string_view expr, int module, std::size_t pos) const {
    if (!c_) {
        // The parameters of every kind of statement, typed ones too, with their values.
        c_ = std::make_unique<LintConstants>(m_);
        const ConstantNames names(m_);
        for (const ConstantNames::Declared& d : names.declared()) c_->add_constant(d.name, d.value, d.module, d.pos);
    }
    return c_->value(expr, module, pos);
}

int DeclaredValues::holds(const LintTerm& t, int module, std::size_t pos) const {
    if (t.text) return -1;
    const std::optional<std::int64_t> v = value(t.subject, module, pos);
    if (!v) return -1;
    for (const auto& [lo, hi] : t.ranges)
        if (lo <= *v && *v <= hi) return 1;
    return 0;
}

std::vector<std::optional<LintGuard>> write_guards(const LintModel& m, const LintAlways& b,
                                                   const ConstantNames& constants, const DeclaredValues& values) {
    std::vector<std::optional<LintGuard>> out(b.targets.size());
    // A body whose conditions name no constant writes every name under no condition on them.
    if (constants.empty() || b.body.empty() || !constants.conditions_mention_any(b.body, b.place.module)) return out;
    const WriteGuardReader reader(b.body, b.place.module, constants, values, b.place.pos, m);
    if (!reader.known()) return out;
    // Every write the block's record holds must have been read here.
    NameMap<std::size_t> items;
    for (const LintAlwaysItem& it : b.items) ++*items.insert(it.target, 0).first;
    for (std::size_t i = 0; i < b.targets.size(); ++i) {
        const auto* w = reader.writes_of(b.targets[i]);
        const std::size_t* n = items.find_name(b.targets[i]);
        if (w && !w->open && n && *n == w->count) out[i] = w->guard;
    }
    return out;
}

}  // namespace orvane::lint::checks
