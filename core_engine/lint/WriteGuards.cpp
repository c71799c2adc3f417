// What must hold of the parameters for an always block to write each of its targets: the
// conditions over constants of the if and case statements that every write of the name stands in.
#include "lint/BodyWalker.h"
#include "lint/CheckPairing.h"
#include "lint/LintText.h"

#include <optional>

namespace orvane::lint::checks {

namespace {

// Follows the writes of a body with the conditions over constants that hold at each.
class WriteGuardReader : public BodyVisitor {
public:
    WriteGuardReader(std::string_view body, int module, const ConstantNames& constants, const LintModel& m)
        : module_(module), constants_(constants) {
        known_ = walk_body(body, m.budget, *this);
    }

    struct Writes {
        std::size_t count = 0;
        bool open = false;  // some write stands under no condition on constants
        LintGuard guard;
    };
    bool known() const { return known_; }
    const Writes* writes_of(std::string_view name) const { return writes_.find_name(name); }

    void write(std::string_view name, std::string_view) override {
        Writes& w = *writes_.insert(name, {}).first;
        const bool first = w.count++ == 0;
        if (w.open) return;
        LintGuard g = guard_of_terms(held_);
        if (g.terms.empty()) {
            w.open = true;
            return;
        }
        w.guard = first ? std::move(g) : either_guard(w.guard, g);
        w.open = w.guard.terms.empty();
    }
    void open_if(std::string_view cond) override { frames_.push_back({held_.size(), if_chain_guards({cond, {}})}); }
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
        if (static_cast<std::size_t>(index) >= f.guards.size()) return;
        for (const LintTerm& t : f.guards[static_cast<std::size_t>(index)].terms)
            if (constants_.holds_only_constants(t.subject, module_)) held_.push_back(t);
    }
    void close(bool) override {
        held_.resize(frames_.back().kept);
        frames_.pop_back();
    }

private:
    struct Frame {
        std::size_t kept;               // terms held outside the construct
        std::vector<LintGuard> guards;  // by alternative
    };

    int module_;
    const ConstantNames& constants_;
    bool known_ = true;
    std::vector<LintTerm> held_;
    std::vector<Frame> frames_;
    NameMap<Writes> writes_;
};

}  // namespace

ConstantNames::ConstantNames(const LintModel& m) {
    for (const LintParam& p : m.params) names_.insert(ScopedName{m.scopes.module_of(p.place.pos), p.name});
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
                if (!last.empty() && !is_lint_keyword(last)) names_.insert(ScopedName{module, last});
                // Past the value, to the next item or the list's end.
                long d = 0;
                for (++k; k < t.size(); ++k) {
                    const char v = t[k];
                    if (v == '(' || v == '[' || v == '{') ++d;
                    else if ((v == ')' || v == ']' || v == '}') && --d < 0) break;
                    else if ((v == ',' || v == ';') && d == 0) break;
                }
                if (k >= t.size() || t[k] != ',') break;
                last = {};
            }
        }
        charge(m, k - j + 1);
        return k;
    });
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
    }
    return any;
}

std::vector<std::optional<LintGuard>> write_guards(const LintModel& m, const LintAlways& b,
                                                   const ConstantNames& constants) {
    std::vector<std::optional<LintGuard>> out(b.targets.size());
    if (constants.empty() || b.body.empty()) return out;
    const WriteGuardReader reader(b.body, b.place.module, constants, m);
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
