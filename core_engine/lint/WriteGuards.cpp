// What must hold of the parameters for an always block to write each of its targets: the
// conditions over constants of the if and case statements that every write of the name stands in.
#include "lint/CheckPairing.h"
#include "lint/LintText.h"

#include <optional>

namespace orvane::lint::checks {

namespace {

class WriteGuardReader {
public:
    WriteGuardReader(std::string_view body, int module, const ConstantNames& constants, const LintModel& m)
        : b_(body), n_(body.size()), module_(module), constants_(constants), m_(m) {
        charge(m_, n_ + 1);
        for (std::size_t k = 0; (k = skip_spaces(b_, k)) < n_ && known_;) k = statement(k, 0);
    }

    struct Writes {
        std::size_t count = 0;
        bool open = false;  // some write stands under no condition on constants
        LintGuard guard;
    };
    bool known() const { return known_; }
    const Writes* writes_of(std::string_view name) const { return writes_.find_name(name); }

private:
    static constexpr int kMaxDepth = 32;

    std::string_view word(std::size_t k) const { return b_.substr(k, word_end(b_, k) - k); }
    bool is(std::size_t k, std::string_view w) const { return word(k) == w; }

    // After the group opening at k ('(', '[' or '{'), or the end.
    std::size_t group_end(std::size_t k) const {
        long depth = 0;
        for (std::size_t q = k; q < n_; ++q) {
            const char c = b_[q];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if ((c == ')' || c == ']' || c == '}') && --depth == 0) return q + 1;
        }
        return n_;
    }

    // The text inside the parenthesised group at k, and the position after it.
    std::string_view inside(std::size_t k, std::size_t& after) const {
        after = group_end(k);
        return b_.substr(k + 1, after > k + 1 ? after - k - 2 : 0);
    }

    // The terms of a guard whose subjects are constants: the parameters' values hold there.
    std::vector<LintTerm> constant_terms(const LintGuard& g) const {
        std::vector<LintTerm> out;
        for (const LintTerm& t : g.terms)
            if (constants_.holds_only_constants(t.subject, module_)) out.push_back(t);
        return out;
    }

    // Reads the statement at k with `terms` holding there; gives the position after it.
    std::size_t under(const std::vector<LintTerm>& terms, std::size_t k, int depth) {
        const std::size_t kept = held_.size();
        held_.insert(held_.end(), terms.begin(), terms.end());
        k = statement(k, depth);
        held_.resize(kept);
        return k;
    }

    void write(std::string_view name) {
        if (probing_) return;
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

    // The items of a case statement whose header ends at k, up to its endcase; `guards` (one a
    // label, in order) hold in the items, none when not yet known. `labels` receives the labels.
    std::size_t case_items(std::size_t k, int depth, const std::vector<LintGuard>* guards,
                           std::vector<std::string_view>& labels) {
        while ((k = skip_spaces(b_, k)) < n_) {
            charge(m_, 1);
            if (is(k, "endcase")) return k + 7;
            std::string_view label;
            if (is(k, "default")) {
                k = skip_spaces(b_, k + 7);
                if (k < n_ && b_[k] == ':') ++k;
            } else {
                // The labels, up to their ':' outside groups (a "::" is a scope).
                const std::size_t from = k;
                long nest = 0;
                for (; k < n_; ++k) {
                    const char c = b_[k];
                    if (c == '(' || c == '[' || c == '{') ++nest;
                    else if (c == ')' || c == ']' || c == '}') --nest;
                    else if (c == ':' && k + 1 < n_ && b_[k + 1] == ':') ++k;
                    else if (c == ':' && nest <= 0) break;
                    else if (c == ';' && nest <= 0) {
                        known_ = false;
                        return n_;
                    }
                }
                if (k >= n_) return n_;
                label = b_.substr(from, k - from);
                ++k;
            }
            const std::size_t item = labels.size();
            labels.push_back(label);
            k = guards && item < guards->size() ? under(constant_terms((*guards)[item]), k, depth + 1)
                                                 : statement(k, depth + 1);
        }
        return n_;
    }

    std::size_t statement(std::size_t k, int depth) {
        charge(m_, 1);
        k = skip_spaces(b_, k);
        if (k >= n_) return n_;
        if (depth > kMaxDepth) {
            known_ = false;
            return n_;
        }
        const char c = b_[k];
        if (c == ';') return k + 1;
        if (c == '#' || c == '@') {
            std::size_t q = skip_spaces(b_, k + 1);
            q = q < n_ && b_[q] == '(' ? group_end(q) : word_end(b_, q + (q < n_ && b_[q] == '*'));
            return statement(q, depth + 1);
        }
        const std::string_view w = word(k);
        const std::size_t after = k + w.size();
        if (w == "begin" || w == "fork") {
            std::size_t q = skip_spaces(b_, after);
            if (q < n_ && b_[q] == ':') q = word_end(b_, skip_spaces(b_, q + 1));
            const bool fork = w == "fork";
            while ((q = skip_spaces(b_, q)) < n_ && known_) {
                const std::string_view e = word(q);
                if (!fork && e == "end") {
                    // Past an end label.
                    const std::size_t l = skip_spaces(b_, q + 3);
                    const bool label = l + 1 < n_ && b_[l] == ':' && b_[l + 1] != ':';
                    return label ? word_end(b_, skip_spaces(b_, l + 1)) : q + 3;
                }
                if (fork && (e == "join" || e == "join_any" || e == "join_none")) return q + e.size();
                q = statement(q, depth + 1);
            }
            return n_;
        }
        if (w == "unique" || w == "unique0" || w == "priority") return statement(after, depth + 1);
        if (w == "if") {
            std::size_t q = skip_spaces(b_, after);
            if (q >= n_ || b_[q] != '(') {
                known_ = false;
                return n_;
            }
            const std::string_view cond = inside(q, q);
            const std::vector<LintGuard> g = if_chain_guards({cond, {}});
            q = under(constant_terms(g[0]), q, depth + 1);
            const std::size_t e = skip_spaces(b_, q);
            if (e >= n_ || !is(e, "else")) return q;
            return under(constant_terms(g[1]), e + 4, depth + 1);
        }
        if (w == "case" || w == "casez" || w == "casex") {
            std::size_t q = skip_spaces(b_, after);
            if (q >= n_ || b_[q] != '(') {
                known_ = false;
                return n_;
            }
            const std::string_view subject = inside(q, q);
            q = skip_spaces(b_, q);
            if (is(q, "inside") || is(q, "matches")) q += word(q).size();
            std::vector<std::string_view> labels;
            if (w != "case" || probing_ || !constants_.holds_only_constants(subject, module_))
                return case_items(q, depth, nullptr, labels);
            // The labels first, read without taking the writes; then the items under their guards.
            probing_ = true;
            case_items(q, depth, nullptr, labels);
            probing_ = false;
            if (!known_) return n_;
            const std::vector<LintGuard> g = case_guards(subject, labels);
            std::vector<std::string_view> again;
            return case_items(q, depth, &g, again);
        }
        if (w == "randcase") {
            known_ = false;
            return n_;
        }
        if (w == "for" || w == "while" || w == "repeat" || w == "foreach") {
            const std::size_t q = skip_spaces(b_, after);
            return statement(q < n_ && b_[q] == '(' ? group_end(q) : q, depth + 1);
        }
        if (w == "forever" || w == "do") return statement(after, depth + 1);
        // A simple statement, up to its ';' outside groups; a write when a name with its selects
        // and members is followed by "=" or "<=".
        std::size_t e = k;
        for (long nest = 0; e < n_; ++e) {
            const char d = b_[e];
            if (d == '(' || d == '[' || d == '{') ++nest;
            else if (d == ')' || d == ']' || d == '}') --nest;
            else if (d == ';' && nest <= 0) break;
        }
        if (!w.empty() && !is_digit(w[0]) && !is_lint_keyword(w)) {
            std::size_t q = skip_spaces(b_, after);
            while (q < n_ && (b_[q] == '[' || b_[q] == '.')) {
                q = b_[q] == '[' ? group_end(q) : word_end(b_, skip_spaces(b_, q + 1));
                q = skip_spaces(b_, q);
            }
            const bool op = q < n_ && ((b_[q] == '=' && (q + 1 >= n_ || b_[q + 1] != '=')) ||
                                       (b_[q] == '<' && q + 1 < n_ && b_[q + 1] == '='));
            if (op) write(w);
        }
        return e < n_ ? e + 1 : n_;
    }

    std::string_view b_;
    std::size_t n_;
    int module_;
    const ConstantNames& constants_;
    const LintModel& m_;
    bool known_ = true;
    bool probing_ = false;
    std::vector<LintTerm> held_;
    NameMap<Writes> writes_;
};

}  // namespace

ConstantNames::ConstantNames(const LintModel& m) {
    for (const LintParam& p : m.params) names_.insert(Key{m.scopes.module_of(p.place.pos), p.name});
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
                if (!last.empty() && !is_lint_keyword(last)) names_.insert(Key{module, last});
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
            if (!names_.count(Key{module, w})) return false;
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
