// Always blocks: event control, body, assigned names, counts, items and the latch verdict.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace orvane::lint {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

// For each '(' the ')' that brings the count back to zero, by one stack pass (no strings).
std::vector<std::uint32_t> paren_matches(std::string_view text) {
    std::vector<std::uint32_t> close(text.size(), kNone);
    std::vector<std::uint32_t> stack;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            stack.push_back(static_cast<std::uint32_t>(i));
        } else if (text[i] == ')' && !stack.empty()) {
            close[stack.back()] = static_cast<std::uint32_t>(i);
            stack.pop_back();
        }
    }
    return close;
}

struct WordHit {
    std::uint32_t pos;
    std::uint32_t len;
    bool begin;  // spelled "begin", "Begin" or "BEGIN"; any other spelling of begin, or end, counts down
};

// The words the always extractor reads, in text order, found in one walk: the always keywords
// (\balways(_(comb|ff|latch))?\b, any case) with their ends, the always, initial and final keywords,
// and the matches of \bbegin\b|\bend\b (any case).
struct BlockWords {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> always;
    std::vector<std::uint32_t> procedures;
    std::vector<WordHit> begin_end;
};

BlockWords block_words(std::string_view text, const LintTextIndex& index) {
    BlockWords out;
    for (const std::uint32_t k : index.kinds[LintTextIndex::BeginEnd]) {
        const LintWord& w = index.words[k];
        const std::string_view s = text.substr(w.pos, w.end - w.pos);
        if (s.size() == 5) out.begin_end.push_back({w.pos, 5, s == "begin" || s == "Begin" || s == "BEGIN"});
        else out.begin_end.push_back({w.pos, 3, false});
    }
    for (const std::uint32_t k : index.kinds[LintTextIndex::Procedure]) {
        const LintWord& w = index.words[k];
        out.procedures.push_back(w.pos);
        if (lower_byte(text[w.pos]) == 'a') out.always.emplace_back(w.pos, w.end);
    }
    return out;
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// ^\s*begin\b and \bend\s*$ (any case) taken off.
std::string_view strip_begin_end(std::string_view b) {
    std::size_t k = 0;
    while (k < b.size() && is_space(b[k])) ++k;
    std::size_t from = 0;
    if (starts_with_word_ci(b, k, "begin")) from = k + 5;
    std::size_t e = b.size();
    while (e > 0 && is_space(b[e - 1])) --e;
    std::size_t to = b.size();
    if (e >= 3 && equals_ci(b.substr(e - 3, 3), "end") && (e == 3 || !is_word_byte(b[e - 4]))) to = e - 3;
    if (to < from) to = from;
    return b.substr(from, to - from);
}

// Drops every bracketed part (open..close, both included); an unmatched close drops until balanced.
template <class Keep>
void drop_groups(std::string_view s, char open, char close, Keep&& keep) {
    long depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == open) ++depth;
        else if (c == close) --depth;
        else if (depth == 0) keep(i);
    }
}

// Start of the first name of the member chain whose last word starts at i (a.b.c: the a).
std::size_t member_chain_start(std::string_view x, std::size_t i) {
    while (true) {
        const std::size_t d = skip_spaces_back(x, i);
        if (d == 0 || x[d - 1] != '.') return i;
        const std::size_t e = skip_spaces_back(x, d - 1);
        std::size_t s = e;
        while (s > 0 && is_word_byte(x[s - 1])) --s;
        if (s == e) return i;
        i = s;
    }
}

std::size_t back_over_spaces(std::string_view v, std::size_t k) { return skip_spaces_back(v, k); }

// The keyword of a procedural continuous assignment ("assign" or "force") right before the target
// starting at s, or empty.
std::string_view continuous_keyword(std::string_view v, std::size_t s) {
    const std::size_t k = back_over_spaces(v, s);
    std::size_t w = k;
    while (w > 0 && is_word_byte(v[w - 1])) --w;
    const std::string_view word = v.substr(w, k - w);
    return word == "assign" || word == "force" ? word : std::string_view();
}

// Whether a statement starts at s of v, a body without its parenthesised parts: at the start, after
// a ';', a label or case item ':', an event or delay control, or a word (a control head, a label,
// a delay, a macro call whose arguments are taken out); no expression puts a name after a word.
// Elsewhere a "<=" compares.
bool starts_statement(std::string_view v, std::size_t s) {
    const std::size_t k = back_over_spaces(v, s);
    if (k == 0) return true;
    const char c = v[k - 1];
    if (c == ';' || c == '@' || c == '#') return true;
    if (c == ':') {
        if (k >= 2 && v[k - 2] == ':') return false;  // a package scope
        // The ':' of a ?: has its '?' since the last ';' (looked for not too far back); the ? of a
        // casez label's digits follows its base.
        const std::size_t stop = k - 1 > 256 ? k - 1 - 256 : 0;
        for (std::size_t i = k - 1; i-- > stop && v[i] != ';';) {
            if (v[i] != '?') continue;
            std::size_t d = i;
            while (d > 0 && (is_word_byte(v[d - 1]) || v[d - 1] == '?')) --d;
            if (d == 0 || v[d - 1] != '\'') return false;
        }
        return true;
    }
    if (c == '*') {  // @*
        const std::size_t q = back_over_spaces(v, k - 1);
        return q > 0 && v[q - 1] == '@';
    }
    if (!is_word_byte(c)) return false;
    std::size_t w = k;
    while (w > 0 && is_word_byte(v[w - 1])) --w;
    if (w > 0 && v[w - 1] == '\'') return false;  // the digits of a based number
    const std::string_view word = v.substr(w, k - w);
    return word != "return" && word != "inside" && word != "dist";
}

void latch_verdict(std::string_view b, const LintTextIndex& index, LintAlways& rec, LintBudget& budget) {
    budget.charge(b.size());
    long ifs = 0, elses = 0, else_ifs = 0;
    std::vector<std::uint32_t> case_starts;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> defaults;  // \bdefault\s*: spans
    const std::size_t n = b.size();
    for_each_word(b, index, [&](std::size_t i, std::size_t j) {
        const std::string_view w = b.substr(i, j - i);
        if (equals_ci(w, "if")) {
            ++ifs;
        } else if (equals_ci(w, "else")) {
            ++elses;
            std::size_t k = j;
            while (k < n && is_space(b[k])) ++k;
            if (k > j && equals_ci(b.substr(k, word_end(b, k) - k), "if")) ++else_ifs;
        } else if (equals_ci(w, "case")) {
            case_starts.push_back(static_cast<std::uint32_t>(i));
        } else if (equals_ci(w, "default")) {
            std::size_t k = j;
            while (k < n && is_space(b[k])) ++k;
            if (k < n && b[k] == ':') defaults.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k + 1)});
        }
        return j;
    });
    const long I = ifs - else_ifs, E = elses - else_ifs;
    if (E < I) {
        rec.latch_risk = true;
        rec.latch_detail = "if without else (if:" + std::to_string(I) + " else:" + std::to_string(E) + ")";
    }
    if (case_starts.empty()) return;

    // Depth tokens of the endcase walk: a lower-case word "case" counts up, any text starting with
    // endcase\b counts down. Prefix sums answer each walk's end without walking.
    struct Tok {
        std::uint32_t pos;
        int delta;
    };
    // The word case, and an endcase that ends a run of word bytes, whatever stands before it.
    std::vector<Tok> toks;
    for_each_word(b, index, [&](std::size_t i, std::size_t j) {
        const std::string_view w = b.substr(i, j - i);
        if (w == "case") toks.push_back({static_cast<std::uint32_t>(i), +1});
        else if (w.size() >= 7 && equals_ci(w.substr(w.size() - 7), "endcase"))
            toks.push_back({static_cast<std::uint32_t>(j - 7), -1});
        return j;
    });
    std::vector<long> depth_before(toks.size() + 1, 0);
    std::unordered_map<long, std::vector<std::uint32_t>> ends_at_depth;  // endcase token indexes by depth_before
    for (std::size_t k = 0; k < toks.size(); ++k) {
        depth_before[k + 1] = depth_before[k] + toks[k].delta;
        if (toks[k].delta < 0) ends_at_depth[depth_before[k]].push_back(static_cast<std::uint32_t>(k));
    }
    for (const std::uint32_t m : case_starts) {
        const std::size_t j =
            std::lower_bound(toks.begin(), toks.end(), m, [](const Tok& t, std::uint32_t p) { return t.pos < p; }) -
            toks.begin();
        std::size_t end = n;
        auto it = ends_at_depth.find(depth_before[j] + 1);
        if (it != ends_at_depth.end()) {
            auto k = std::lower_bound(it->second.begin(), it->second.end(), static_cast<std::uint32_t>(j));
            if (k != it->second.end()) end = toks[*k].pos + 7;
        }
        auto d = std::lower_bound(defaults.begin(), defaults.end(), m,
                                  [](const std::pair<std::uint32_t, std::uint32_t>& s, std::uint32_t p) {
                                      return s.first < p;
                                  });
        const bool has_default = d != defaults.end() && d->second <= end;
        if (!has_default) {
            rec.latch_risk = true;
            if (!rec.latch_detail.empty()) rec.latch_detail += "; ";
            rec.latch_detail += "case without default";
        }
    }
}

// The names declared by `event`, each with the module that declares it.
class EventNames {
public:
    EventNames(std::string_view text, const LintTextIndex& index, const LintScopes& scopes) {
        const std::size_t n = text.size();
        for (const std::uint32_t e : index.kinds[LintTextIndex::Event]) {
            const std::size_t k = index.words[e].pos;
            const int module = scopes.module_of(k);
            // event a, b[0:3], c = null;
            std::size_t q = k + 5;
            while (true) {
                q = skip_spaces(text, q);
                const std::string_view name = ident_at(text, q);
                if (name.empty()) break;
                names_[name].push_back(module);
                long depth = 0;
                for (q += name.size(); q < n; ++q) {
                    const char c = text[q];
                    if (c == '(' || c == '[' || c == '{') ++depth;
                    else if (c == ')' || c == ']' || c == '}') --depth;
                    if (depth < 0 || c == ';' || (depth == 0 && c == ',')) break;
                }
                if (q >= n || text[q] != ',') break;
                ++q;
            }
        }
    }

    bool has(int module, std::string_view name) const {
        const auto it = names_.find(name);
        return it != names_.end() && std::find(it->second.begin(), it->second.end(), module) != it->second.end();
    }

private:
    std::unordered_map<std::string_view, std::vector<int>> names_;
};

// The event control (from its '@') names only events: "@e", "@(e)", "@(a or b)", "@(a, b)".
bool names_only_events(std::string_view sens, const EventNames& events, int module) {
    std::size_t k = skip_spaces(sens, 1);
    std::string_view list = sens.substr(k);
    if (!list.empty() && list.front() == '(') {
        if (list.back() != ')') return false;
        list = list.substr(1, list.size() - 2);
    }
    std::size_t from = 0;
    auto term = [&](std::size_t to) {
        std::size_t a = skip_spaces(list, from), b = to;
        while (b > a && is_space(list[b - 1])) --b;
        const std::string_view t = list.substr(a, b - a);
        return !t.empty() && ident_at(t, 0).size() == t.size() && events.has(module, t);
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == ',') {
            if (!term(i)) return false;
            from = i + 1;
        } else if (is_word_byte(c)) {
            const std::size_t j = word_end(list, i);
            if (list.substr(i, j - i) == "or") {
                if (!term(i)) return false;
                from = j;
            }
            i = j - 1;
        } else if (!is_space(c)) {
            return false;  // an index, a member, an operator: not a plain name
        }
    }
    return term(list.size());
}

}  // namespace

// b: the body as a view into `text`; lines: line table of `text`.
void analyze_always_body(std::string_view text, const LineIndex& lines, std::string_view body, LintAlways& rec,
                         int body_line, LintModel& model) {
    model.budget.charge(body.size());
    const std::string_view b = strip_begin_end(body);

    // First uses of the body.
    note_used_identifiers(model, b, body_line);

    // The body without parenthesised parts, kept in the model: the items' right-hand sides are
    // views into it. Each byte keeps its offset in b.
    // In the same pass, that text without its bracketed parts too (x), each byte keeping its
    // offset in no_paren, where the selects are read.
    model.buffers.emplace_back();
    std::string& no_paren = model.buffers.back();
    // The offset tables are filled before they are read: left uninitialised.
    const std::unique_ptr<std::uint32_t[]> in_b(new std::uint32_t[b.size()]);
    const std::unique_ptr<std::uint32_t[]> at(new std::uint32_t[b.size()]);
    std::size_t in_b_size = 0;
    std::string x;
    {
        std::size_t kept = 0, kept_x = 0;
        long brackets = 0;
        no_paren.resize(b.size());
        x.resize(b.size());
        drop_groups(b, '(', ')', [&](std::size_t i) {
            const char c = b[i];
            no_paren[kept] = c;
            in_b[kept] = static_cast<std::uint32_t>(i);
            if (c == '[') ++brackets;
            else if (c == ']') --brackets;
            else if (brackets == 0) {
                x[kept_x] = c;
                at[kept_x++] = static_cast<std::uint32_t>(kept);
            }
            ++kept;
        });
        no_paren.resize(kept);
        in_b_size = kept;
        x.resize(kept_x);
    }
    const std::size_t b_at = static_cast<std::size_t>(b.data() - text.data());

    // Targets and counts, over the body without parenthesised and then bracketed parts.
    {
        std::unordered_map<std::string_view, std::size_t> seen;
        std::unordered_set<std::string_view> assigned;  // names of assign_targets
        const std::string_view xv(x), np(no_paren);
        const std::size_t n = xv.size();
        // The target whose last word starts at xv[i] and whose operator is at xv[op]: its first
        // name (a member target drives its first name) and the select path up to the operator.
        auto add_target = [&](std::size_t i, std::size_t op) {
            const std::size_t first = member_chain_start(xv, i);
            const std::string_view name = xv.substr(first, word_end(xv, first) - first);
            if (name.empty() || is_lint_keyword(name)) return false;
            const std::size_t from = at[first + name.size() - 1] + 1;
            LintSelectPath path = select_path(np.substr(from, at[op] - from));
            auto [it, added] = seen.try_emplace(name, rec.targets.size());
            if (added) {
                rec.targets.emplace_back(name);
                rec.selects.emplace_back();
                rec.target_blocks.push_back(model.scopes.block_of(b_at + in_b[at[first]]));
            }
            // The whole name stands for every select of it; a repeat of the last path adds nothing.
            auto& paths = rec.selects[it->second];
            if (paths.size() == 1 && paths[0].empty()) return true;
            if (path.empty()) paths.clear();
            if (paths.empty() || !(paths.back() == path)) paths.push_back(std::move(path));
            return true;
        };
        // The words followed by "<=" and those followed by "=" (not "=="), in one walk; the
        // non-blocking ones are taken first.
        struct Operand {
            std::uint32_t word, op;
            bool nonblocking;
        };
        std::vector<Operand> operands;
        for_each_word(xv, [&](std::size_t i, std::size_t j) {
            std::size_t k = j;
            while (k < n && is_space(xv[k])) ++k;
            if (k + 1 < n && xv[k] == '<' && xv[k + 1] == '=') {
                operands.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k), true});
            } else if (k < n && xv[k] == '=') {
                std::size_t e = k + 1;
                while (e < n && is_space(xv[e])) ++e;
                if (e >= n || xv[e] != '=')
                    operands.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k), false});
            }
            return j;
        });
        for (const Operand& o : operands) {
            // (\w+)\s*<=
            if (o.nonblocking && starts_statement(xv, member_chain_start(xv, o.word)) && add_target(o.word, o.op))
                ++rec.nonblocking_count;
        }
        for (const Operand& o : operands) {
            // (\w+)\s*=\s*(?!\s*=)
            if (o.nonblocking) continue;
            const std::size_t first = member_chain_start(xv, o.word);
            const std::string_view kw = continuous_keyword(xv, first);
            if (kw.empty()) {
                if (add_target(o.word, o.op)) ++rec.blocking_count;
            } else if (kw == "assign") {
                const std::string_view name = xv.substr(first, word_end(xv, first) - first);
                if (!is_lint_keyword(name) && assigned.insert(name).second) rec.assign_targets.emplace_back(name);
            }
        }
    }

    if (rec.combinational) latch_verdict(b, model.index, rec, model.budget);

    // Items, over the body stripped once more and without parenthesised parts: the part of
    // no_paren within it, as the strip takes no parenthesis away. An item gets the line of its
    // operator.
    const std::string_view p0 = strip_begin_end(b);
    const std::size_t p0_from = static_cast<std::size_t>(p0.data() - b.data());
    const std::size_t lo = static_cast<std::size_t>(
        std::lower_bound(in_b.get(), in_b.get() + in_b_size, static_cast<std::uint32_t>(p0_from)) - in_b.get());
    const std::size_t hi = static_cast<std::size_t>(
        std::lower_bound(in_b.get(), in_b.get() + in_b_size, static_cast<std::uint32_t>(p0_from + p0.size())) -
        in_b.get());
    const std::string_view pv = std::string_view(no_paren).substr(lo, hi - lo);
    auto text_pos = [&](std::size_t k) { return b_at + in_b[lo + k]; };
    const std::size_t n = pv.size();
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t op_len = pass == 0 ? 2 : 1;
        std::size_t from = 0;
        std::size_t stop_cache = 0;
        bool stop_known = false;
        std::size_t last_stop = static_cast<std::size_t>(-1);
        while (from < n) {
            const std::size_t op = pass == 0 ? pv.find("<=", from) : pv.find('=', from);
            if (op == std::string_view::npos) break;
            if (pass == 1 && op + 1 < n && pv[op + 1] == '=') {
                from = op + 2;
                continue;
            }
            from = op + op_len;
            std::size_t t = op;
            while (t > 0 && is_space(pv[t - 1])) --t;
            bool indexed = false;
            bool member = false;
            std::size_t s = t;
            // Back over bracket groups and .member steps to the first name.
            while (true) {
                while (t > 0 && pv[t - 1] == ']') {
                    indexed = true;
                    long depth = 0;
                    std::size_t q = t;
                    std::size_t steps = 0;
                    while (q > 0) {
                        --q;
                        ++steps;
                        if (pv[q] == ']') ++depth;
                        else if (pv[q] == '[' && --depth == 0) break;
                    }
                    model.budget.charge(steps);
                    t = depth == 0 ? q : 0;
                    while (t > 0 && is_space(pv[t - 1])) --t;
                }
                s = t;
                while (s > 0 && is_word_byte(pv[s - 1])) --s;
                std::size_t d = s;
                while (d > 0 && is_space(pv[d - 1])) --d;
                if (s == t || d == 0 || pv[d - 1] != '.') break;
                t = d - 1;
                while (t > 0 && is_space(pv[t - 1])) --t;
                member = true;
            }
            const std::string_view target = pv.substr(s, word_end(pv, s) - s);
            if (target.empty() || is_lint_keyword(target) || is_number_text(target)) continue;
            if (!continuous_keyword(pv, s).empty()) continue;
            if (pass == 0 && !starts_statement(pv, s)) continue;
            const std::size_t rhs_from = op + op_len;
            if (!stop_known || stop_cache < rhs_from) {
                stop_cache = find_any(pv, ";\n", rhs_from);
                if (stop_cache == std::string_view::npos) stop_cache = n;
                stop_known = true;
            }
            LintAlwaysItem item;
            item.target = std::string(target);
            item.rhs = trim_view(pv.substr(rhs_from, stop_cache - rhs_from));
            item.line = lines.line_of(text_pos(op));
            item.indexed = indexed;
            if (indexed && !member) {
                const std::size_t e = s + target.size();
                item.path = select_path(pv.substr(e, op - e));
            }
            if (member) {
                std::size_t e = op;
                while (e > s && is_space(pv[e - 1])) --e;
                for (std::size_t q = s; q < e; ++q)
                    if (!is_space(pv[q])) item.member.push_back(pv[q]);
            }
            // A later item ending at the same byte has a right-hand side that is a suffix of this
            // one, on a line no earlier: its uses are already entered.
            if (stop_cache != last_stop) {
                note_used_identifiers(model, item.rhs, item.line);
                last_stop = stop_cache;
            }
            rec.items.push_back(std::move(item));
        }
    }
}

void extract_always_blocks(std::string_view text, LintModel& model) {
    const std::size_t n = text.size();
    const LineIndex lines(text, model.index);
    std::vector<std::uint32_t> close;  // the whole text's matches, once a short walk finds none
    std::size_t semi_from = 0, semi_at = 0;  // no ';' in [semi_from, semi_at)
    bool semi_known = false;
    std::optional<EventNames> events;
    LintTextIndex own_index;
    const LintTextIndex& index = index_of(text, model, own_index);
    const BlockWords words = block_words(text, index);
    const std::vector<WordHit>& be = words.begin_end;
    const std::vector<std::uint32_t>& procedure_words = words.procedures;

    // The ')' that closes the '(' at r, or kNone.
    auto closing = [&](std::size_t r) -> std::uint32_t {
        if (close.empty()) {
            long depth = 0;
            const std::size_t stop = std::min(n, r + 4096);
            for (std::size_t k = r; k < stop; ++k) {
                if (text[k] == '(') ++depth;
                else if (text[k] == ')' && --depth == 0) return static_cast<std::uint32_t>(k);
            }
            close = paren_matches(text);
        }
        return close[r];
    };
    // The first ';' at or after p, or kNone.
    auto next_semi = [&](std::size_t p) -> std::uint32_t {
        if (p >= n) return kNone;
        if (!semi_known || p < semi_from || p > semi_at) {
            semi_from = p;
            const std::size_t f = text.find(';', p);
            semi_at = f == std::string_view::npos ? n : f;
            semi_known = true;
        }
        return semi_at < n ? static_cast<std::uint32_t>(semi_at) : kNone;
    };

    auto block = [&](std::size_t m, std::size_t j) {
        LintAlways rec;
        rec.line = lines.line_of(m);
        rec.place.pos = m;
        const std::string_view head = text.substr(m, 20);
        const bool kw_comb = contains(head, "always_comb");
        const bool kw_ff = !kw_comb && contains(head, "always_ff");
        const bool kw_latch = !kw_comb && !kw_ff && contains(head, "always_latch");

        // The block's own event or delay control, directly after the keyword.
        std::size_t q = j;
        while (q < n && is_space(text[q])) ++q;
        std::size_t body = q;
        // The last byte of the event control whose '@' is at q.
        auto control_last = [&](std::size_t q) {
            std::size_t r = q + 1;
            while (r < n && is_space(text[r])) ++r;
            if (r < n && text[r] == '(') {
                const std::uint32_t c = closing(r);
                return c != kNone ? static_cast<std::size_t>(c) : r;
            }
            if (r < n && text[r] == '*') return r;
            if (r < n && is_word_byte(text[r])) return word_end(text, r) - 1;
            return q;
        };
        if (q < n && text[q] == '@') {
            const std::size_t last = control_last(q);
            rec.sensitivity = text.substr(q, last - q + 1);
            body = last + 1;
        } else if (q < n && text[q] == '#') {
            std::size_t r = q + 1;
            while (r < n && is_space(text[r])) ++r;
            if (r < n && text[r] == '(') {
                const std::uint32_t c = closing(r);
                body = (c != kNone ? c : r) + 1;
            } else {
                std::size_t e = r;
                while (e < n && (is_word_byte(text[e]) || text[e] == '.' || text[e] == '\'')) ++e;
                body = e;
            }
        }
        const std::string_view sens = rec.sensitivity;
        // Without a control of its own, the block waits where its first statement does (past
        // "begin", its label and "forever"): always begin @(posedge c); ... end is clocked.
        std::size_t first = q;
        if (sens.empty() && !kw_ff && !kw_comb && !kw_latch) {
            while (true) {
                if (starts_with_word_ci(text, first, "begin")) {
                    first = skip_spaces(text, first + 5);
                    if (first < n && text[first] == ':')
                        first = skip_spaces(text, word_end(text, skip_spaces(text, first + 1)));  // a label
                } else if (text.compare(first, 7, "forever") == 0 && word_end(text, first) == first + 7) {
                    first = skip_spaces(text, first + 7);
                } else {
                    break;
                }
            }
        }
        const std::string_view lead = sens.empty() && first < n && text[first] == '@' && !kw_ff && !kw_comb && !kw_latch
                                          ? text.substr(first, control_last(first) - first + 1)
                                          : std::string_view();
        const std::string_view kind = sens.empty() ? lead : sens;
        rec.sequential = contains(kind, "posedge") || contains(kind, "negedge") || kw_ff;
        rec.combinational = contains(kind, "*") || kw_comb || kw_latch || !rec.sequential;
        while (body < n && is_space(text[body])) ++body;
        if (body < n && text[body] == ':') {
            ++body;
            while (body < n && is_space(text[body])) ++body;
        }

        // A block triggered by named events only, by its own control or by the one its body
        // starts with (always begin @(e); ... end), is no combinational logic.
        if (rec.combinational && !rec.sequential && !kw_comb && !kw_latch && !kind.empty()) {
            if (!events) events.emplace(text, index, model.scopes);
            if (names_only_events(kind, *events, model.scopes.module_of(m))) rec.combinational = false;
        }
        // A block run by delays, its own or the first of its body (always #5 clk = ~clk;
        // always begin #10 ... end), is timed: no combinational logic.
        if (rec.combinational && !rec.sequential && !kw_comb && !kw_latch && sens.empty() && first < n &&
            text[first] == '#')
            rec.combinational = false;
        const int body_line = lines.line_of(body);
        std::size_t body_end;
        if (text.compare(body, 5, "begin") == 0) {
            body_end = n;
            auto it = std::lower_bound(be.begin(), be.end(), body,
                                       [](const WordHit& h, std::size_t p) { return h.pos < p; });
            long depth = 0;
            std::size_t steps = 0;
            for (; it != be.end(); ++it) {
                ++steps;
                if (it->begin) {
                    ++depth;
                } else if (depth == 1) {
                    body_end = it->pos + it->len;
                    break;
                } else {
                    --depth;
                }
            }
            model.budget.charge(steps);
        } else {
            // The one statement that is the body, whole (an if/else chain, a case to its endcase,
            // a loop with its body); without it, up to the first ';'. No ';' at all: no block.
            const std::uint32_t semi = next_semi(body);
            if (semi == kNone) return j;
            const auto& procs = model.scopes.procedures;
            const auto it = std::lower_bound(procs.begin(), procs.end(), m,
                                             [](const std::pair<std::size_t, std::size_t>& e, std::size_t p) {
                                                 return e.first < p;
                                             });
            body_end = semi + 1;
            if (it != procs.end() && it->first == m && it->second > semi + 1) {
                // A statement left open ends where the next procedure starts.
                const auto next = std::upper_bound(procedure_words.begin(), procedure_words.end(), m);
                body_end = std::max<std::size_t>(semi + 1, next != procedure_words.end() ? std::min<std::size_t>(it->second, *next)
                                                                                         : it->second);
            }
        }
        rec.body = text.substr(body, body_end - body);
        analyze_always_body(text, lines, rec.body, rec, body_line, model);
        model.always_blocks.push_back(std::move(rec));
        return j;
    };
    for (const auto& [m, j] : words.always) block(m, j);
    clear_covered_latches(model);
}

}  // namespace orvane::lint
