// Guards of generate alternatives: what their conditions say of constant expressions, read from
// equalities, inequalities and comparisons against literals, negations and conjunctions.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace orvane::lint {

namespace {

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// Literal values are kept well inside the 64-bit range, so v - 1 and v + 1 never wrap.
constexpr std::int64_t kLimit = std::int64_t(1) << 62;

// The text without blanks outside string literals.
std::string compact(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '"') {
            const std::size_t e = string_literal_end(s, i);
            out.append(s.substr(i, e - i));
            i = e;
            continue;
        }
        if (!is_space(s[i])) out.push_back(s[i]);
        ++i;
    }
    return out;
}

// Byte positions at parenthesis, bracket and brace depth 0, strings skipped; f(i) returns false to stop.
template <class F>
void for_each_top(std::string_view s, F&& f) {
    long depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            i = string_literal_end(s, i) - 1;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (depth == 0 && !f(i)) return;
    }
}

// Outer parentheses that enclose the whole text, taken off; the parentheses are matched once.
std::string_view strip_parens(std::string_view s) {
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return s;
    std::vector<std::size_t> open, match(s.size(), 0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') {
            open.push_back(i);
        } else if (s[i] == ')' && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    std::size_t lo = 0, hi = s.size() - 1;
    while (lo < hi && s[lo] == '(' && s[hi] == ')' && match[lo] == hi) {
        ++lo;
        --hi;
    }
    return s.substr(lo, hi + 1 - lo);
}

// The text cut at each top-level occurrence of `sep`.
std::vector<std::string_view> split_top(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for_each_top(s, [&](std::size_t i) {
        if (i >= from && s.compare(i, sep.size(), sep) == 0) {
            out.push_back(s.substr(from, i - from));
            from = i + sep.size();
        }
        return true;
    });
    out.push_back(s.substr(from));
    return out;
}

bool has_top(std::string_view s, std::string_view what) {
    bool found = false;
    for_each_top(s, [&](std::size_t i) {
        found = s.compare(i, what.size(), what) == 0;
        return !found;
    });
    return found;
}

struct Value {
    bool text = false;
    std::int64_t number = 0;
    std::string literal;
};

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Digits of one base, underscores allowed; x, z and ? are no value.
std::optional<std::int64_t> digits(std::string_view s, int base) {
    if (s.empty() || s[0] == '_') return std::nullopt;
    std::int64_t v = 0;
    for (const char c : s) {
        if (c == '_') continue;
        const int d = digit_value(c);
        if (d >= base || v > (kLimit - d) / base) return std::nullopt;
        v = v * base + d;
        if (v >= kLimit) return std::nullopt;
    }
    return v;
}

// A decimal, sized or based number, or a string literal, as the whole text.
std::optional<Value> literal_value(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '"') {
        if (string_literal_end(s, 0) != s.size() || s.size() < 2 || s.back() != '"') return std::nullopt;
        return Value{true, 0, std::string(s)};
    }
    bool minus = false;
    if (s.front() == '-') {
        minus = true;
        s.remove_prefix(1);
    }
    const std::size_t tick = s.find('\'');
    std::optional<std::int64_t> v;
    if (tick == std::string_view::npos) {
        v = digits(s, 10);
    } else {
        if (tick > 0 && !digits(s.substr(0, tick), 10)) return std::nullopt;
        std::size_t k = tick + 1;
        if (k < s.size() && (s[k] == 's' || s[k] == 'S')) ++k;
        if (k >= s.size()) return std::nullopt;
        const char b = lower_byte(s[k]);
        const int base = b == 'b' ? 2 : b == 'o' ? 8 : b == 'd' ? 10 : b == 'h' ? 16 : 0;
        if (base == 0) return std::nullopt;
        v = digits(s.substr(k + 1), base);
    }
    if (!v) return std::nullopt;
    return Value{false, minus ? -*v : *v, {}};
}

Ranges complement(const Ranges& r) {
    Ranges out;
    std::int64_t from = kMin;
    bool open = true;
    for (const auto& [lo, hi] : r) {
        if (lo > from) out.emplace_back(from, lo - 1);
        if (hi == kMax) {
            open = false;
            break;
        }
        from = hi + 1;
    }
    if (open) out.emplace_back(from, kMax);
    return out;
}

bool ranges_disjoint(const Ranges& a, const Ranges& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].second < b[j].first) ++i;
        else if (b[j].second < a[i].first) ++j;
        else return false;
    }
    return true;
}

// Single values, sorted and merged into ranges.
Ranges points(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    Ranges out;
    for (const std::int64_t x : v) {
        if (!out.empty() && x <= out.back().second + 1) out.back().second = std::max(out.back().second, x);
        else out.emplace_back(x, x);
    }
    return out;
}

void negate(LintTerm& t) {
    if (t.text) t.negated = !t.negated;
    else t.ranges = complement(t.ranges);
}

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// The comparison at top level: its position, length and kind; none when there is none or more than one.
bool find_comparison(std::string_view s, std::size_t& at, std::size_t& len, Op& op) {
    int found = 0;
    for_each_top(s, [&](std::size_t i) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        const char prev = i > 0 ? s[i - 1] : '\0';
        std::size_t l = 0;
        Op o = Op::Eq;
        if ((c == '=' || c == '!') && next == '=') {
            l = i + 2 < s.size() && s[i + 2] == '=' ? 3 : 2;
            o = c == '=' ? Op::Eq : Op::Ne;
        } else if ((c == '<' || c == '>') && prev != c && next != c) {
            l = next == '=' ? 2 : 1;
            o = c == '<' ? (l == 2 ? Op::Le : Op::Lt) : (l == 2 ? Op::Ge : Op::Gt);
        }
        if (l == 0) return true;
        at = i;
        len = l;
        op = o;
        ++found;
        return found < 2;
    });
    return found == 1;
}

Op mirrored(Op op) {
    switch (op) {
        case Op::Lt: return Op::Gt;
        case Op::Le: return Op::Ge;
        case Op::Gt: return Op::Lt;
        case Op::Ge: return Op::Le;
        default: return op;
    }
}

// One condition without && or || at its top: a comparison with a literal, a negation, or an
// expression that holds when it is not zero.
std::optional<LintTerm> read_term(std::string_view s, int depth = 0) {
    s = strip_parens(s);
    if (s.empty() || depth > 8) return std::nullopt;
    std::size_t at = 0, len = 0;
    Op op = Op::Eq;
    const bool compares = find_comparison(s, at, len, op);
    if (s.front() == '!' && (s.size() < 2 || s[1] != '=')) {
        if (compares) return std::nullopt;
        std::optional<LintTerm> t = read_term(s.substr(1), depth + 1);
        if (t) negate(*t);
        return t;
    }
    LintTerm t;
    if (!compares) {
        if (literal_value(s) || has_top(s, "?")) return std::nullopt;
        t.subject = std::string(s);
        t.ranges = complement({{0, 0}});
        return t;
    }
    std::string_view subject = s.substr(0, at);
    std::optional<Value> v = literal_value(s.substr(at + len));
    if (literal_value(subject)) {
        if (v) return std::nullopt;
        v = literal_value(subject);
        subject = s.substr(at + len);
        op = mirrored(op);
    }
    // Operators that bind looser than a comparison leave it inside an operand.
    for (const std::string_view looser : {"?", "&", "|", "^"})
        if (has_top(subject, looser)) return std::nullopt;
    subject = strip_parens(subject);
    if (!v || subject.empty()) return std::nullopt;
    t.subject = std::string(subject);
    if (v->text) {
        if (op != Op::Eq && op != Op::Ne) return std::nullopt;
        t.text = true;
        t.texts.push_back(v->literal);
        t.negated = op == Op::Ne;
        return t;
    }
    const std::int64_t x = v->number;
    switch (op) {
        case Op::Eq: t.ranges = {{x, x}}; break;
        case Op::Ne: t.ranges = complement({{x, x}}); break;
        case Op::Lt: t.ranges = {{kMin, x - 1}}; break;
        case Op::Le: t.ranges = {{kMin, x}}; break;
        case Op::Gt: t.ranges = {{x + 1, kMax}}; break;
        case Op::Ge: t.ranges = {{x, kMax}}; break;
    }
    return t;
}

// The terms of a condition and whether they say all of it.
struct Reading {
    std::vector<LintTerm> terms;
    bool exact = false;
};

// A ranges union, sorted and merged.
Ranges unite(Ranges r) {
    std::sort(r.begin(), r.end());
    Ranges out;
    for (const auto& x : r) {
        if (!out.empty() && (out.back().second == kMax || x.first <= out.back().second + 1))
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

// Alternatives of values of one expression (N == 1 || N == 2): one term.
std::optional<LintTerm> read_disjunction(std::string_view s) {
    std::optional<LintTerm> all;
    for (const std::string_view part : split_top(s, "||")) {
        std::optional<LintTerm> t = read_term(part);
        if (!t || (t->text && t->negated)) return std::nullopt;
        if (!all) {
            all = std::move(t);
            continue;
        }
        if (t->subject != all->subject || t->text != all->text) return std::nullopt;
        all->ranges.insert(all->ranges.end(), t->ranges.begin(), t->ranges.end());
        all->texts.insert(all->texts.end(), t->texts.begin(), t->texts.end());
    }
    if (all) all->ranges = unite(std::move(all->ranges));
    return all;
}

Reading read_condition(std::string_view compacted) {
    Reading r;
    const std::string_view s = strip_parens(compacted);
    if (s.empty() || has_top(s, "?")) return r;
    if (has_top(s, "||")) {
        std::optional<LintTerm> t = read_disjunction(s);
        r.exact = t.has_value();
        if (t) r.terms.push_back(std::move(*t));
        return r;
    }
    r.exact = true;
    for (const std::string_view part : split_top(s, "&&")) {
        std::optional<LintTerm> t = read_term(part);
        if (t) r.terms.push_back(std::move(*t));
        else r.exact = false;
    }
    return r;
}

bool terms_exclude(const LintTerm& a, const LintTerm& b) {
    if (a.subject != b.subject || a.text != b.text) return false;
    if (!a.text) return ranges_disjoint(a.ranges, b.ranges);
    if (a.negated && b.negated) return false;
    const LintTerm& pos = a.negated ? b : a;
    const LintTerm& other = a.negated ? a : b;
    for (const std::string& x : pos.texts) {
        const bool listed = std::find(other.texts.begin(), other.texts.end(), x) != other.texts.end();
        if (other.negated ? !listed : listed) return false;
    }
    return true;
}

Ranges intersect(const Ranges& a, const Ranges& b) {
    Ranges out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::int64_t lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
        if (lo <= hi) out.emplace_back(lo, hi);
        if (a[i].second < b[j].second) ++i;
        else ++j;
    }
    return out;
}

bool listed(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// b's values folded into a, a term on the same subject and of the same kind: what both allow.
void fold(LintTerm& a, const LintTerm& b) {
    if (!a.text) {
        a.ranges = intersect(a.ranges, b.ranges);
        return;
    }
    std::vector<std::string> out;
    if (!a.negated && !b.negated) {
        for (const std::string& x : a.texts)
            if (listed(b.texts, x)) out.push_back(x);
    } else if (a.negated && b.negated) {
        out = a.texts;
        for (const std::string& x : b.texts)
            if (!listed(out, x)) out.push_back(x);
    } else {
        const LintTerm& pos = a.negated ? b : a;
        const LintTerm& neg = a.negated ? a : b;
        for (const std::string& x : pos.texts)
            if (!listed(neg.texts, x)) out.push_back(x);
        a.negated = false;
    }
    a.texts = std::move(out);
}

// The terms ordered by subject, one per subject and kind.
void normalize(std::vector<LintTerm>& terms) {
    std::stable_sort(terms.begin(), terms.end(), [](const LintTerm& x, const LintTerm& y) {
        return x.subject != y.subject ? x.subject < y.subject : x.text < y.text;
    });
    std::vector<LintTerm> out;
    for (LintTerm& t : terms) {
        if (!out.empty() && out.back().subject == t.subject && out.back().text == t.text) fold(out.back(), t);
        else out.push_back(std::move(t));
    }
    terms = std::move(out);
}

// One text for terms that say the same, in any order and spelling of their literals.
std::string canonical(const std::vector<LintTerm>& terms) {
    std::vector<std::string> parts;
    for (const LintTerm& t : terms) {
        std::string p = t.subject + (t.text ? (t.negated ? "!{" : "{") : "[");
        if (t.text) {
            std::vector<std::string> texts = t.texts;
            std::sort(texts.begin(), texts.end());
            texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
            for (const std::string& x : texts) p += x + ",";
        } else {
            for (const auto& [lo, hi] : t.ranges) p += std::to_string(lo) + ":" + std::to_string(hi) + ",";
        }
        parts.push_back(std::move(p));
    }
    std::sort(parts.begin(), parts.end());
    std::string out = "=";
    for (const std::string& p : parts) out += p + ";";
    return out;
}

// Some name of `names` is a word of the text.
bool mentions(std::string_view text, const std::vector<std::string_view>& names) {
    for (const std::string_view n : names) {
        if (n.empty()) continue;
        for (std::size_t p = text.find(n); p != std::string_view::npos; p = text.find(n, p + 1)) {
            const std::size_t e = p + n.size();
            if ((p == 0 || !is_word_byte(text[p - 1])) && (e == text.size() || !is_word_byte(text[e]))) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<LintGuard> if_chain_guards(const std::vector<std::string_view>& conditions,
                                       const std::vector<std::string_view>& loop_vars) {
    std::vector<LintGuard> out;
    // A long chain keeps the first negations only, and its later branches get keys of their own.
    constexpr std::size_t kMaxEarlier = 16;
    std::vector<LintTerm> earlier;  // the negations of the earlier conditions that can be negated
    std::string earlier_key;
    bool earlier_exact = true;  // every earlier condition is negated there
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const std::string_view c = conditions[i];
        LintGuard g;
        g.terms = earlier;
        if (i > kMaxEarlier) {
            normalize(g.terms);
            g.key = '#';
            g.key += std::to_string(reinterpret_cast<std::uintptr_t>(conditions.front().data()));
            g.key += ':';
            g.key += std::to_string(i);
            out.push_back(std::move(g));
            continue;
        }
        g.key = earlier_key;
        bool exact = earlier_exact;
        if (!c.empty() && mentions(c, loop_vars)) {
            // Some iteration of the loop holds it, another one not: it selects no elaboration.
        } else if (!c.empty()) {
            const std::string text(strip_parens(compact(c)));
            Reading r = read_condition(text);
            g.key += "(" + text + ")";
            g.terms.insert(g.terms.end(), r.terms.begin(), r.terms.end());
            exact = exact && r.exact;
            if (r.exact && r.terms.size() == 1) {
                LintTerm n = r.terms.front();
                negate(n);
                earlier.push_back(std::move(n));
            } else {
                earlier_exact = false;
            }
            earlier_key += "!(" + text + ")&&";
        } else {
            if (!earlier_key.empty()) g.key += "else";
        }
        normalize(g.terms);
        if (exact && !g.terms.empty()) g.key = canonical(g.terms);
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<LintGuard> case_guards(std::string_view subject, const std::vector<std::string_view>& labels,
                                   const std::vector<std::string_view>& loop_vars) {
    bool on_loop = mentions(subject, loop_vars);
    for (const std::string_view l : labels) on_loop = on_loop || mentions(l, loop_vars);
    if (on_loop) return std::vector<LintGuard>(labels.size());
    const std::string subj = compact(strip_parens(compact(subject)));
    std::vector<LintGuard> out;
    bool readable = !subj.empty() && !literal_value(subj) && !has_top(subj, "?");
    int kind = -1;  // 0 integers, 1 texts
    std::vector<std::int64_t> all_numbers;
    std::vector<std::string> all_texts;
    std::string all_labels;
    for (const std::string_view l : labels) {
        LintGuard g;
        const std::string text = compact(l);
        if (text.empty()) {
            out.push_back(std::move(g));
            continue;
        }
        all_labels += text + ",";
        g.key = "case(" + subj + "):" + text;
        std::vector<std::int64_t> numbers;
        std::vector<std::string> texts;
        for (const std::string_view v : split_top(text, ",")) {
            const std::optional<Value> x = literal_value(v);
            if (!x || (kind >= 0 && kind != int(x->text))) {
                readable = false;
                break;
            }
            kind = int(x->text);
            if (x->text) texts.push_back(x->literal);
            else numbers.push_back(x->number);
        }
        if (readable) {
            LintTerm t;
            t.subject = subj;
            t.text = kind == 1;
            if (t.text) t.texts = texts;
            else t.ranges = points(numbers);
            g.terms.push_back(std::move(t));
            all_numbers.insert(all_numbers.end(), numbers.begin(), numbers.end());
            all_texts.insert(all_texts.end(), texts.begin(), texts.end());
        }
        out.push_back(std::move(g));
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!compact(labels[i]).empty()) {
            if (!readable) out[i].terms.clear();
            continue;
        }
        out[i].key = "case(" + subj + "):default:" + all_labels;
        if (!readable || kind < 0) continue;
        LintTerm t;
        t.subject = subj;
        t.text = kind == 1;
        if (t.text) {
            t.texts = all_texts;
            t.negated = true;
        } else {
            t.ranges = complement(points(all_numbers));
        }
        out[i].terms.push_back(std::move(t));
    }
    if (readable)
        for (LintGuard& g : out)
            if (!g.terms.empty()) g.key = canonical(g.terms);
    return out;
}

// Guards hold their terms in subject order, at most two a subject (one of each kind).
bool guards_exclude(const LintGuard& a, const LintGuard& b) {
    std::size_t i = 0, j = 0;
    while (i < a.terms.size() && j < b.terms.size()) {
        const int c = a.terms[i].subject.compare(b.terms[j].subject);
        if (c < 0) {
            ++i;
        } else if (c > 0) {
            ++j;
        } else {
            const std::string& subject = a.terms[i].subject;
            std::size_t i2 = i, j2 = j;
            while (i2 < a.terms.size() && a.terms[i2].subject == subject) ++i2;
            while (j2 < b.terms.size() && b.terms[j2].subject == subject) ++j2;
            for (std::size_t x = i; x < i2; ++x)
                for (std::size_t y = j; y < j2; ++y)
                    if (terms_exclude(a.terms[x], b.terms[y])) return true;
            i = i2;
            j = j2;
        }
    }
    return false;
}

LintGuard guard_of_terms(std::vector<LintTerm> terms) {
    LintGuard g;
    normalize(terms);
    g.terms = std::move(terms);
    if (!g.terms.empty()) g.key = canonical(g.terms);
    return g;
}

LintGuard either_guard(const LintGuard& a, const LintGuard& b) {
    std::vector<LintTerm> out;
    for (const LintTerm& x : a.terms) {
        const auto y = std::find_if(b.terms.begin(), b.terms.end(),
                                    [&](const LintTerm& t) { return t.subject == x.subject && t.text == x.text; });
        if (y == b.terms.end()) continue;
        LintTerm t = x;
        if (!x.text) {
            Ranges r = x.ranges;
            r.insert(r.end(), y->ranges.begin(), y->ranges.end());
            t.ranges = unite(std::move(r));
            if (t.ranges.size() == 1 && t.ranges.front() == std::make_pair(kMin, kMax)) continue;
        } else if (!x.negated && !y->negated) {
            for (const std::string& v : y->texts)
                if (!listed(t.texts, v)) t.texts.push_back(v);
        } else {
            // None of N1, or none of N2: none of both. One of P, or none of N: none of N without P.
            const LintTerm& neg = x.negated ? x : *y;
            const LintTerm& other = x.negated ? *y : x;
            t.texts.clear();
            t.negated = true;
            for (const std::string& v : neg.texts)
                if (listed(other.texts, v) == other.negated) t.texts.push_back(v);
            if (t.texts.empty()) continue;
        }
        out.push_back(std::move(t));
    }
    return guard_of_terms(std::move(out));
}

}  // namespace orvane::lint
