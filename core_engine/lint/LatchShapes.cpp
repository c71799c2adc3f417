// Loops over every index of a dimension and cases over every value of their subject.
#include "lint/LatchShapes.h"

#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvane::lint {

namespace {

std::string squeeze(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (!is_space(c)) out.push_back(c);
    return out;
}

// A plain decimal number.
std::optional<std::int64_t> decimal(std::string_view s) {
    if (s.empty() || s.size() > 15) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : s) {
        if (!is_digit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Two bound texts (blanks removed) name one index.
bool same_bound(const std::string& a, const std::string& b) {
    const auto x = decimal(a), y = decimal(b);
    if (x && y) return *x == *y;
    return a == b;
}

// `s` plus `delta` (one or minus one), as text.
std::string shifted(const std::string& s, int delta) {
    if (const auto v = decimal(s)) return std::to_string(*v + delta);
    const std::string_view back = delta > 0 ? "-1" : "+1";
    std::string out = s;
    if (out.size() > 2 && std::string_view(out).substr(out.size() - 2) == back) out.resize(out.size() - 2);
    else out.append(delta > 0 ? "+1" : "-1");
    return out;
}

// The parts of a text at its top-level `sep` bytes.
std::vector<std::string_view> split_top(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    long depth = 0;
    std::size_t from = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (c == sep && depth == 0) {
            out.push_back(s.substr(from, k - from));
            from = k + 1;
        }
    }
    out.push_back(s.substr(from));
    return out;
}

bool is_name(const std::string& s) { return !s.empty() && is_ident_start(s[0]) && word_end(s, 0) == s.size(); }

// A for loop's step moves `v` by one: the sign of the move, or 0.
int step_of(const std::string& s, const std::string& v) {
    if (s == v + "++" || s == "++" + v || s == v + "+=1" || s == v + "=" + v + "+1" || s == v + "=1+" + v) return 1;
    if (s == v + "--" || s == "--" + v || s == v + "-=1" || s == v + "=" + v + "-1") return -1;
    return 0;
}

// One case label as bits: the values it matches are those equal to `value` on the `care` bits.
struct Pattern {
    std::uint64_t value = 0, care = 0;
};

// A label read as a number: a plain decimal, or a based literal whose digits may be wildcards
// (? and z for casez and casex, x too for casex).
std::optional<Pattern> pattern_of(std::string_view keyword, std::string_view label, int width) {
    const std::string s = squeeze(label);
    const std::size_t q = s.find('\'');
    Pattern p;
    const std::uint64_t all = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    if (q == std::string::npos) {
        const auto v = decimal(s);
        if (!v || static_cast<std::uint64_t>(*v) > all) return std::nullopt;
        return Pattern{static_cast<std::uint64_t>(*v), all};
    }
    std::size_t k = q + 1;
    if (k < s.size() && (s[k] == 's' || s[k] == 'S')) ++k;
    if (k >= s.size()) return std::nullopt;
    const char base = static_cast<char>(s[k] | 0x20);
    const int bits = base == 'b' ? 1 : base == 'o' ? 3 : base == 'h' ? 4 : base == 'd' ? 0 : -1;
    if (bits < 0) return std::nullopt;
    const std::string_view digits = std::string_view(s).substr(k + 1);
    if (digits.empty()) return std::nullopt;
    if (bits == 0) {
        std::string plain;
        for (const char c : digits)
            if (c != '_') plain.push_back(c);
        const auto v = decimal(plain);
        if (!v || static_cast<std::uint64_t>(*v) > all) return std::nullopt;
        return Pattern{static_cast<std::uint64_t>(*v), all};
    }
    // The literal's size: its digits are cut or extended to it (with a leading wildcard digit
    // extending as that wildcard, else with zeros).
    const auto size = decimal(std::string_view(s).substr(0, q));
    if (q > 0 && (!size || *size < 1)) return std::nullopt;
    const bool z_wild = keyword == "casez" || keyword == "casex";
    const bool x_wild = keyword == "casex";
    int used = 0;
    std::uint64_t never = 0;  // bits of x or z digits where they are no wildcards
    char lead = 0;            // the first digit's kind: 'v' a value, 'w' a wildcard, 'n' never equal
    for (const char c : digits) {
        if (c == '_') continue;
        if (used + bits > 64) return std::nullopt;
        const char d = static_cast<char>(c | 0x20);
        const std::uint64_t digit_mask = (std::uint64_t{1} << bits) - 1;
        p.value <<= bits;
        p.care <<= bits;
        never <<= bits;
        used += bits;
        char k = 'v';
        if (d == '?' || d == 'z' || d == 'x') {
            k = (d == 'x' ? x_wild : z_wild) ? 'w' : 'n';
            if (k == 'n') never |= digit_mask;
        } else {
            const int v = is_digit(d) ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
            if (v > static_cast<int>(digit_mask)) return std::nullopt;
            p.value |= static_cast<std::uint64_t>(v);
            p.care |= digit_mask;
        }
        if (lead == 0) lead = k;
    }
    const int n = size ? static_cast<int>(std::min<std::int64_t>(*size, 64)) : used;
    const auto low = [](int b) { return b >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1; };
    if (used > n) {
        p.value &= low(n);
        p.care &= low(n);
        never &= low(n);
    } else if (lead == 'v') {
        p.care |= low(n) & ~low(used);
    } else if (lead == 'n') {
        never |= low(n) & ~low(used);
    }
    if (never != 0) return std::nullopt;
    // Above its own width the label is zero; bits above the subject's must be zero to match.
    p.care |= ~low(n);
    if ((p.value & p.care & ~all) != 0) return std::nullopt;
    p.value &= all;
    p.care &= all;
    return p;
}

// The patterns hold every value of the bits below `bit`, given the bits above it fixed;
// `left` bounds the work.
bool covers(const std::vector<Pattern>& ps, int bit, long& left) {
    if (--left < 0 || ps.empty()) return false;
    const std::uint64_t below = bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
    for (const Pattern& p : ps)
        if ((p.care & below) == 0) return true;
    // Split on the highest bit below that some pattern cares for.
    int b = bit - 1;
    while (b >= 0 && std::none_of(ps.begin(), ps.end(), [b](const Pattern& p) { return (p.care >> b) & 1; })) --b;
    std::vector<Pattern> zero, one;
    for (const Pattern& p : ps) {
        if (!((p.care >> b) & 1) || !((p.value >> b) & 1)) zero.push_back(p);
        if (!((p.care >> b) & 1) || ((p.value >> b) & 1)) one.push_back(p);
    }
    return covers(zero, b, left) && covers(one, b, left);
}

}  // namespace

std::vector<std::string> declared_dims(const LintModel& m, std::string_view name, int module) {
    const std::string_view t = m.index.text;
    for (const LintDecl& d : m.decls) {
        if (!name_equal(d.name, name) || m.scopes.module_of(d.place.pos) != module) continue;
        std::vector<std::string> dims;
        // The unpacked dimensions, after the name in its declaration.
        for (std::size_t k = d.place.pos; k < t.size() && t[k] != ';';) {
            m.budget.charge(1);
            const std::size_t e = word_end(t, k);
            if (e == k) {
                ++k;
                continue;
            }
            if (name_equal(t.substr(k, e - k), name) && (k == 0 || !is_word_byte(t[k - 1]))) {
                for (std::size_t q = skip_spaces(t, e); q < t.size() && t[q] == '[';) {
                    long depth = 0;
                    std::size_t c = q;
                    for (; c < t.size(); ++c) {
                        if (t[c] == '[') ++depth;
                        else if (t[c] == ']' && --depth == 0) break;
                    }
                    if (c >= t.size()) return {};
                    dims.push_back(squeeze(t.substr(q + 1, c - q - 1)));
                    q = skip_spaces(t, c + 1);
                }
                break;
            }
            k = e;
        }
        const std::string_view r = d.range;
        for (std::size_t q = 0; q < r.size();) {
            const std::size_t c = r.find(']', q);
            if (r[q] != '[' || c == std::string_view::npos) return {};
            dims.push_back(squeeze(r.substr(q + 1, c - q - 1)));
            q = skip_spaces(r, c + 1);
        }
        return dims;
    }
    return {};
}

LoopIndices loop_indices(std::string_view keyword, std::string_view header) {
    LoopIndices out;
    if (keyword == "foreach") {
        // foreach (a[i, j]): the array, then its index variables.
        const std::string h = squeeze(header);
        const std::size_t open = h.rfind('[');
        if (open == std::string::npos || h.back() != ']' || open == 0) return {};
        out.array = h.substr(0, open);
        for (const std::string_view v : split_top(std::string_view(h).substr(open + 1, h.size() - open - 2), ',')) {
            if (!is_name(std::string(v))) return {};
            out.vars.emplace_back(v);
        }
        return out;
    }
    if (keyword != "for") return {};
    const std::vector<std::string_view> parts = split_top(header, ';');
    if (parts.size() != 3) return {};
    // The start: [type] v = A.
    const std::string_view init = parts[0];
    const std::size_t eq = init.find('=');
    if (eq == std::string_view::npos || split_top(init, ',').size() != 1) return {};
    const std::string_view lhs = init.substr(0, skip_spaces_back(init, eq));
    std::size_t w = lhs.size();
    while (w > 0 && is_word_byte(lhs[w - 1])) --w;
    const std::string v(lhs.substr(w));
    const std::string first = squeeze(init.substr(eq + 1));
    if (!is_name(v) || first.empty()) return {};
    const int step = step_of(squeeze(parts[2]), v);
    // The test: v < B, v <= B, B > v, B >= v and the same downward.
    const std::string cond = squeeze(parts[1]);
    std::size_t op = cond.find_first_of("<>");
    if (op == std::string::npos || op == 0) return {};
    const bool eq_too = op + 1 < cond.size() && cond[op + 1] == '=';
    const std::size_t rhs_at = op + (eq_too ? 2 : 1);
    if (rhs_at < cond.size() && (cond[rhs_at] == '<' || cond[rhs_at] == '>')) return {};
    std::string a = cond.substr(0, op), b = cond.substr(rhs_at);
    bool less = cond[op] == '<';
    if (b == v) {
        std::swap(a, b);
        less = !less;
    }
    if (a != v || b.empty() || b.find_first_of("<>=") != std::string::npos) return {};
    std::string last;
    if (step > 0 && less) last = eq_too ? b : shifted(b, -1);
    else if (step < 0 && !less) last = eq_too ? b : shifted(b, 1);
    else return {};
    out.vars.push_back(v);
    out.first = first;
    out.last = last;
    out.step = step;
    return out;
}

bool loop_spans(const LoopIndices& loop, std::string_view dim) {
    if (loop.vars.size() != 1 || !loop.array.empty()) return false;
    const std::vector<std::string_view> ends = split_top(dim, ':');
    if (ends.size() != 1 && ends.size() != 2) return false;
    // [N] runs from 0 to N-1.
    const std::string hi = ends.size() == 1 ? shifted(squeeze(ends[0]), -1) : squeeze(ends[0]);
    const std::string lo = ends.size() == 1 ? std::string(1, '0') : squeeze(ends[1]);
    if (hi.empty() || lo.empty() || dim.find("+:") != std::string_view::npos || dim.find("-:") != std::string_view::npos)
        return false;
    // The loop runs at least once: its bounds are numbers in its direction, or it starts from a
    // number towards a bound that is not one (an empty dimension is no declaration).
    const auto a = decimal(loop.first), b = decimal(loop.last);
    if (a && b ? (loop.step > 0 ? *a > *b : *a < *b) : (loop.step > 0 ? !a || b : a || !b)) return false;
    return (same_bound(loop.first, lo) && same_bound(loop.last, hi)) ||
           (same_bound(loop.first, hi) && same_bound(loop.last, lo));
}

std::vector<std::int64_t> loop_values(const LoopIndices& loop) {
    constexpr std::int64_t kMost = 256;
    const auto a = decimal(loop.first), b = decimal(loop.last);
    if (loop.vars.size() != 1 || !loop.array.empty() || !a || !b || (loop.step > 0 ? *a > *b : *a < *b) ||
        *a - *b > kMost || *b - *a > kMost)
        return {};
    std::vector<std::int64_t> out;
    for (std::int64_t v = std::min(*a, *b); v <= std::max(*a, *b); ++v) out.push_back(v);
    return out;
}

WordPlaces::WordPlaces(const LintModel& m) {
    const std::string_view t = m.index.text;
    m.budget.charge(m.index.words.size() + 1);
    for (const LintWord& w : m.index.words)
        if (w.pos < t.size() && is_ident_start(t[w.pos]))
            places_.insert(t.substr(w.pos, w.end - w.pos), {}).first->push_back(w.pos);
}

bool read_elsewhere(const LintModel& m, const WordPlaces& words, std::string_view body, std::string_view name,
                    int module) {
    const std::string_view t = m.index.text;
    if (module < 0 || static_cast<std::size_t>(module) >= m.scopes.modules.size() || name.empty() ||
        body.data() < t.data() || body.data() + body.size() > t.data() + t.size())
        return true;
    const std::vector<std::size_t>* at = words.of(name);
    if (!at) return true;
    const std::size_t from = static_cast<std::size_t>(body.data() - t.data()), to = from + body.size();
    const auto [begin, end] = m.scopes.modules[static_cast<std::size_t>(module)];
    constexpr std::size_t kLookBack = 1u << 10, kMostWork = 1u << 16;
    std::size_t work = 0;
    for (auto it = std::lower_bound(at->begin(), at->end(), begin); it != at->end() && *it < end; ++it) {
        const std::size_t k = *it;
        if (k >= from && k < to) continue;
        const std::size_t before = skip_spaces_back(t, k);
        if (before > 0 && t[before - 1] == '.') continue;  // a member, a port of an instance
        // A declaration: the statement opens with a declaration word and the name stands before
        // any '='.
        std::size_t s = k;
        const std::size_t stop = k > kLookBack ? k - kLookBack : 0;
        while (s > stop && t[s - 1] != ';' && t[s - 1] != '=') --s;
        work += k - s + 1;
        m.budget.charge(k - s + 1);
        if (work > kMostWork || (s > 0 && t[s - 1] == '=') || (s == stop && stop > 0)) return true;
        for (s = skip_spaces(t, s);;) {
            const std::string_view w = t.substr(s, word_end(t, s) - s);
            if (w.empty() || !(w == "begin" || w.substr(0, 3) == "end")) break;
            s = skip_spaces(t, s + w.size());
            if (s < t.size() && t[s] == ':') s = skip_spaces(t, word_end(t, skip_spaces(t, s + 1)));
        }
        const std::string_view first = t.substr(s, word_end(t, s) - s);
        static constexpr std::string_view kTypes[] = {"reg",      "logic",   "integer", "int",  "bit",   "byte",
                                                      "shortint", "longint", "real",    "time", "var",   "automatic",
                                                      "static",   "wire"};
        if (std::find(std::begin(kTypes), std::end(kTypes), first) == std::end(kTypes)) return true;
    }
    return false;
}

bool labels_cover(std::string_view keyword, const std::vector<std::string_view>& labels, int width, LintBudget& budget) {
    if (width <= 0 || width > 32) return false;
    std::vector<Pattern> ps;
    for (const std::string_view label : labels) {
        budget.charge(label.size() + 1);
        for (const std::string_view piece : split_top(label, ',')) {
            const std::optional<Pattern> p = pattern_of(keyword, piece, width);
            if (p) ps.push_back(*p);
        }
    }
    long left = 64 * static_cast<long>(ps.size() + 1) * width;
    budget.charge(static_cast<std::uint64_t>(ps.size()) * static_cast<std::uint64_t>(width) + 1);
    return covers(ps, width, left);
}

}  // namespace orvane::lint
