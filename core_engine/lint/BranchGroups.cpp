// Branch groups: the line ranges of if/else chains and case items, by a byte scanner that knows
// strings, parentheses, begin/end and semicolons. Walks are answered from tables built once.
// The same scanner finds the module spans and the alternatives of generate constructs.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace orvane::lint {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
// Statements nested deeper than this end at their next ';'; generate alternatives nested deeper
// count as the one that holds them.
constexpr int kMaxNesting = 64;

bool ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_case_word(std::string_view w) { return w == "case" || w == "casex" || w == "casez"; }
// Words that open or close a module, a procedural body or a generate construct.
bool is_scope_word(std::string_view w) {
    switch (w.size()) {
        case 2: return w == "if";
        case 3: return w == "for";
        case 4: return w == "case" || w == "task";
        case 5: return w == "final";
        case 6: return w == "always" || equals_ci(w, "module");
        case 7: return w == "initial" || w == "specify" || w == "program";
        case 8: return w == "function";
        case 9: return w == "always_ff" || w == "interface" || equals_ci(w, "endmodule");
        case 10: return w == "endprogram";
        case 11: return w == "always_comb";
        case 12: return w == "always_latch" || w == "endinterface";
        default: return false;
    }
}

bool is_procedural_word(std::string_view w) {
    return w == "always" || w == "always_ff" || w == "always_comb" || w == "always_latch" || w == "initial" ||
           w == "final";
}

// Opening positions in text order with the position their match gives (kNone while unmatched);
// looked up by position, so no table spans every byte of the text.
class Openings {
public:
    std::size_t open(std::size_t p) {
        at_.push_back(static_cast<std::uint32_t>(p));
        value_.push_back(kNone);
        return at_.size() - 1;
    }
    void close(std::size_t ordinal, std::size_t v) { value_[ordinal] = static_cast<std::uint32_t>(v); }
    std::uint32_t operator[](std::size_t p) const {
        auto it = std::lower_bound(at_.begin(), at_.end(), static_cast<std::uint32_t>(p));
        return it != at_.end() && *it == p ? value_[static_cast<std::size_t>(it - at_.begin())] : kNone;
    }

private:
    std::vector<std::uint32_t> at_, value_;
};

class Scanner {
public:
    Scanner(std::string_view text, std::string_view literal, LintModel& model)
        : t_(text), lit_(literal.size() == text.size() ? literal : text), n_(text.size()), lines_(text, model.index),
          model_(model) {
        if (text.data() != model.index.text.data() || text.size() != model.index.text.size()) {
            own_index_ = index_text(text);
            index_ = &own_index_;
        }
        build();
    }

    void run() {
        walk_words_and_marks(
            *index_, LintTextIndex::Block,
            [&](std::size_t p, std::size_t j) {
                const std::string_view w = t_.substr(p, j - p);
                if (w == "if") if_chain(p, j);
                else if (w == "case") case_items(j);
                return j;
            },
            [&](std::size_t p) { return t_[p] == '"' ? string_end(p) : p + 1; });
    }

    // Where a block's declarations can stand: after a ';' (at any parenthesis depth, so that an
    // unbalanced parenthesis before does not hide them), after begin (and its label) and after fork.
    void block_locals() {
        if (model_.scopes.blocks.empty()) return;
        BlockLocalsReader reader(t_, model_);
        for (const auto& [depth, semis] : semis_by_depth_)
            for (const std::uint32_t p : semis) reader.statement(p + 1);
        for (const std::uint32_t p : begin_at_) reader.statement(reader.after_label(p + 5));
        for (const std::uint32_t p : fork_at_) reader.statement(p);
    }

    // Module spans, then the generate constructs of each module: an if chain or case statement
    // outside every always, initial, function, task and specify body.
    void scopes() {
        LintScopes& sc = model_.scopes;
        find_modules(sc);
        for (const auto& [b, e] : sc.modules) sc.module_lines.emplace_back(lines_.line_of(b), lines_.line_of(e));
        std::size_t next = 0, mod = 0;
        for (const std::uint32_t p : scope_words_) {
            if (p < next) continue;
            while (mod < sc.modules.size() && sc.modules[mod].second <= p) ++mod;
            const std::size_t j = word_end(t_, p);
            const std::string_view w = t_.substr(p, j - p);
            const bool routine_word = w == "function" || w == "task";
            const bool routine = routine_word && !is_prototype(p);
            // A prototype's port list is a scope of its own.
            if (routine_word && !routine) prototype_ports(j);
            if (mod == sc.modules.size() || sc.modules[mod].first > p) {
                // A function or task of a package or class holds its own ports and locals.
                const std::size_t stop = mod < sc.modules.size() ? sc.modules[mod].first : n_;
                if (routine) {
                    const std::size_t e = routine_end(j, w, stop);
                    blocks_.push_back({j, e, -1});
                    sc.routines.emplace_back(p, e);
                    next = e;
                } else if (is_procedural_word(w)) {
                    sc.procedures.emplace_back(p, std::min(stmt_end(j, 0), stop));  // a fragment of a module
                }
                continue;
            }
            const std::size_t limit = sc.modules[mod].second;
            std::size_t skip_to = j;
            if (is_procedural_word(w)) {
                skip_to = stmt_end(j, 0);
                sc.procedures.emplace_back(p, std::min(skip_to, limit));
            } else if (routine) skip_to = routine_end(j, w, limit);
            else if (w == "specify") skip_to = after_word(j, "endspecify");
            else if (w == "if" && !follows_else(p)) generate_if(j, limit);
            else if (w == "case") generate_case(p, j, limit);
            else if (w == "for") generate_for(j, limit);
            if (routine) {
                blocks_.push_back({j, std::min(skip_to, limit), -1});
                sc.routines.emplace_back(p, std::min(skip_to, limit));
            }
            next = std::max(j, std::min(skip_to, limit));
        }
        nest(sc);
        // Every begin-end block of a module, cut at the module's end, and every alternative.
        std::size_t m = 0;
        for (const std::uint32_t p : begin_at_) {
            while (m < sc.modules.size() && sc.modules[m].second <= p) ++m;
            if (m == sc.modules.size() || sc.modules[m].first > p) continue;
            const std::size_t e = block_end_[p] != kNone ? block_end_[p] : n_;
            blocks_.push_back({p, std::min(e, sc.modules[m].second), -1});
        }
        for (const LintScopes::Alternative& a : sc.alternatives) blocks_.push_back({a.begin, a.end, -1});
        nest_blocks(sc);
    }

private:
    // Position after the string literal opening at p (the end of the text when unterminated).
    std::size_t string_end(std::size_t p) const { return string_literal_end(t_, p); }

    void build() {
        std::vector<std::size_t> parens, begins, cases, forks;  // ordinals of open ones
        long depth = 0;
        auto mark = [&](std::size_t p) {
            const char c = t_[p];
            if (c == '"') return string_end(p);
            if (c == '(') {
                parens.push_back(close_.open(p));
                ++depth;
                depth_at_.emplace_back(static_cast<std::uint32_t>(p), depth);
            } else if (c == ')') {
                if (!parens.empty()) {
                    close_.close(parens.back(), p);
                    parens.pop_back();
                }
                --depth;
                depth_at_.emplace_back(static_cast<std::uint32_t>(p), depth);
            } else {
                semis_by_depth_[depth].push_back(static_cast<std::uint32_t>(p));
            }
            return p + 1;
        };
        auto word = [&](std::size_t p, std::size_t j) {
            const std::string_view w = t_.substr(p, j - p);
            auto close_block = [&](std::vector<std::size_t>& open) {
                if (open.empty()) return;
                block_end_.close(open.back(), w == "endcase" ? j : after_end_label(j));
                open.pop_back();
            };
            const char c0 = w[0];
            if (c0 != 'b' && c0 != 'e' && c0 != 'c' && c0 != 'f' && c0 != 'j') {
                // None of the words below.
            } else if (w == "begin") {
                begins.push_back(block_end_.open(p));
                begin_at_.push_back(static_cast<std::uint32_t>(p));
            } else if (w == "end") {
                close_block(begins);
            } else if (is_case_word(w)) {
                cases.push_back(block_end_.open(p));
            } else if (w == "endcase") {
                endcases_.push_back(static_cast<std::uint32_t>(p));
                close_block(cases);
            } else if (w == "fork") {
                forks.push_back(block_end_.open(p));
                fork_at_.push_back(static_cast<std::uint32_t>(j));
            } else if (w == "join" || w == "join_any" || w == "join_none") {
                close_block(forks);
            }
            if (is_scope_word(w)) scope_words_.push_back(static_cast<std::uint32_t>(p));
            return j;
        };
        walk_words_and_marks(*index_, LintTextIndex::Block, word, mark);
    }

    // After the ": label" that may follow an end or join word ending at j (j itself without one).
    std::size_t after_end_label(std::size_t j) const {
        const std::size_t k = skip_blank(j);
        if (k + 1 >= n_ || t_[k] != ':' || t_[k + 1] == ':') return j;
        const std::size_t l = skip_blank(k + 1);
        const std::string_view label = ident_at(t_, l);
        return label.empty() ? j : l + label.size();
    }

    // First `target` at parenthesis depth 0 from `from` on, strings skipped; depth carries over
    // between calls. A result at or past stop means there is none before it.
    std::size_t find_at_depth0(std::size_t from, std::size_t stop, char target, long& depth) const {
        std::size_t q = from;
        while (q < stop) {
            const char c = t_[q];
            if (c == '"') {
                q = string_end(q);
                continue;
            }
            if (c == '(') ++depth;
            else if (c == ')') --depth;
            else if (c == target && depth == 0) return q;
            ++q;
        }
        return q;
    }

    // Parenthesis depth before position p (counted outside strings).
    long depth_before(std::size_t p) const {
        // depth_at_ holds (position, depth after it) for every parenthesis outside strings.
        auto it = std::lower_bound(depth_at_.begin(), depth_at_.end(), p,
                                   [](const std::pair<std::uint32_t, long>& e, std::size_t q) { return e.first < q; });
        if (it == depth_at_.begin()) return 0;
        return std::prev(it)->second;
    }

    std::size_t skip_ws(std::size_t p) {
        const std::size_t q = skip_blank(p);
        model_.budget.charge(q - p + 1);
        return q;
    }

    bool word_at(std::size_t p, std::string_view w) const {
        if (t_.compare(p, w.size(), w) != 0) return false;
        if (p > 0 && is_word_byte(t_[p - 1])) return false;
        return p + w.size() >= n_ || !is_word_byte(t_[p + w.size()]);
    }

    // Position after the statement starting at s.
    std::size_t statement_end(std::size_t s) const {
        if (word_at(s, "begin")) return block_end_[s] != kNone ? block_end_[s] : n_;
        return semi_end(s);
    }

    // Position after the first ';' from s on at the parenthesis depth of s.
    std::size_t semi_end(std::size_t s) const {
        auto it = semis_by_depth_.find(depth_before(s));
        if (it == semis_by_depth_.end()) return n_;
        auto k = std::lower_bound(it->second.begin(), it->second.end(), static_cast<std::uint32_t>(s));
        return k == it->second.end() ? n_ : *k + 1;
    }

    // The if at `at` continues an else of a chain being read.
    bool follows_else(std::size_t at) const {
        std::size_t b = at;
        while (b > 0 && ws(t_[b - 1])) --b;
        return b >= 4 && t_.compare(b - 4, 4, "else") == 0 && (b == 4 || !is_word_byte(t_[b - 5]));
    }

    // The branches of the if chain whose condition follows `after`, as byte ranges from each
    // branch start to end_of(start).
    // With `conditions`, also each branch's condition (empty for the else).
    template <class End>
    void read_chain(std::size_t after, End&& end_of, std::vector<std::pair<std::size_t, std::size_t>>& out,
                    std::vector<std::string_view>* conditions = nullptr) {
        auto condition = [&](std::size_t open) {
            if (conditions) conditions->push_back(lit_.substr(open + 1, close_[open] - open - 1));
        };
        std::size_t p = skip_ws(after);
        if (p >= n_ || t_[p] != '(' || close_[p] == kNone) return;
        condition(p);
        std::size_t start = skip_ws(close_[p] + 1);
        std::size_t end = end_of(start);
        out.emplace_back(start, end);
        while (true) {
            p = skip_ws(end);
            if (!word_at(p, "else")) break;
            p = skip_ws(p + 4);
            if (word_at(p, "if")) {
                p = skip_ws(p + 2);
                if (p >= n_ || t_[p] != '(' || close_[p] == kNone) break;
                condition(p);
                start = skip_ws(close_[p] + 1);
            } else {
                if (conditions) conditions->emplace_back();
                start = p;
            }
            end = end_of(start);
            model_.budget.charge(8);  // nested chains may walk the same branches again
            out.emplace_back(start, end);
        }
    }

    void if_chain(std::size_t at, std::size_t after) {
        if (follows_else(at)) return;
        std::vector<std::pair<std::size_t, std::size_t>> branches;
        read_chain(after, [&](std::size_t start) { return statement_end(start); }, branches);
        if (branches.size() < 2) return;
        LintBranchGroup g;
        for (const auto& [b, e] : branches) g.ranges.emplace_back(lines_.line_of(b), lines_.line_of(e));
        model_.branch_groups.push_back(std::move(g));
    }

    void case_items(std::size_t after) {
        std::size_t p = skip_ws(after);
        if (p >= n_ || t_[p] != '(' || close_[p] == kNone) return;
        const std::size_t body = close_[p] + 1;
        auto ec = std::lower_bound(endcases_.begin(), endcases_.end(), static_cast<std::uint32_t>(body));
        if (ec == endcases_.end()) return;
        const std::size_t stop = *ec;
        model_.budget.charge(stop - body + 1);
        LintBranchGroup g;
        std::size_t s = body;
        long depth = 0;
        std::size_t q = body;
        while ((q = find_at_depth0(q, stop, ':', depth)) < stop) {
            std::size_t k = q;
            while (k > s && t_[k - 1] == ' ') --k;
            if (k > s && t_[k - 1] == '?') {
                ++q;
                continue;
            }
            const std::size_t semi = find_at_depth0(q + 1, stop, ';', depth);
            const std::size_t item_end = semi < stop ? semi + 1 : stop;
            if (item_end > s) {
                g.ranges.emplace_back(lines_.line_of(s), lines_.line_of(item_end));
                s = item_end;
            }
            q = item_end;
        }
        if (g.ranges.size() >= 2) model_.branch_groups.push_back(std::move(g));
    }

    // Words "module" and "endmodule" in any case, outside strings. A module ends at its endmodule,
    // or where the next module starts, or at the end of the text. An interface or a program outside
    // every module is a scope of the same kind, up to its end word.
    void find_modules(LintScopes& sc) const {
        bool open = false;
        std::string_view end_word = "endmodule";
        for (const std::uint32_t p : scope_words_) {
            const std::size_t j = word_end(t_, p);
            const std::string_view w = t_.substr(p, j - p);
            if (equals_ci(w, "module")) {
                if (open) sc.modules.back().second = p;
                sc.modules.emplace_back(p, n_);
                open = true;
                end_word = "endmodule";
            } else if (!open && (w == "interface" || w == "program") && unit_opens(p, j)) {
                sc.modules.emplace_back(p, n_);
                open = true;
                end_word = w == "interface" ? "endinterface" : "endprogram";
            } else if (open && (end_word == "endmodule" ? equals_ci(w, end_word) : w == end_word)) {
                sc.modules.back().second = j;
                open = false;
            }
        }
    }

    // The interface or program word at p (ending at j) opens a unit: it is not «virtual interface»
    // nor «interface class».
    bool unit_opens(std::size_t p, std::size_t j) const {
        std::size_t d = p;
        while (d > 0 && ws(t_[d - 1])) --d;
        std::size_t s = d;
        while (s > 0 && is_word_byte(t_[s - 1])) --s;
        if (t_.substr(s, d - s) == "virtual") return false;
        const std::size_t k = skip_blank(j);
        return !(t_.substr(k, 5) == "class" && (k + 5 >= n_ || !is_word_byte(t_[k + 5])));
    }

    std::size_t skip_blank(std::size_t p) const {
        while (p < n_ && ws(t_[p])) ++p;
        return p;
    }

    // Position after the next word w from p on (strings not skipped), or the end of the text.
    std::size_t after_word(std::size_t p, std::string_view w) const {
        while ((p = t_.find(w, p)) != std::string_view::npos) {
            if (word_at(p, w)) return p + w.size();
            p += w.size();
        }
        return n_;
    }

    // Position after the next word w from p on before stop (strings not skipped), or stop.
    std::size_t after_word(std::size_t p, std::string_view w, std::size_t stop) const {
        const std::string_view hay = t_.substr(0, stop);
        while ((p = hay.find(w, p)) != std::string_view::npos) {
            if (word_at(p, w)) return p + w.size();
            p += w.size();
        }
        return stop;
    }

    // Where the body of the function or task (word w, ending at j) ends: after its end word, or
    // where its class or package ends, or at stop.
    std::size_t routine_end(std::size_t j, std::string_view w, std::size_t stop) const {
        std::size_t e = after_word(j, w == "task" ? "endtask" : "endfunction", stop);
        for (const std::string_view outer : {"endclass", "endpackage", "endinterface"}) {
            const std::size_t o = after_word(j, outer, e);
            if (o < e) e = o - outer.size();
        }
        return e;
    }

    // The function or task word at p declares a body-less prototype: a DPI import or export, an
    // extern or a pure virtual one.
    bool is_prototype(std::size_t p) const {
        bool named = false;  // an '=' was passed: the C name before it may come
        for (int steps = 0; steps < 8; ++steps) {
            while (p > 0 && ws(t_[p - 1])) --p;
            if (p < 2) return false;
            if (t_[p - 1] == '"') {  // the DPI name
                const std::size_t q = t_.rfind('"', p - 2);
                if (q == std::string_view::npos) return false;
                p = q;
                continue;
            }
            if (t_[p - 1] == '=' && !named) {  // export "DPI-C" c_name = function ...
                --p;
                named = true;
                continue;
            }
            std::size_t b = p;
            while (b > 0 && is_word_byte(t_[b - 1])) --b;
            const std::string_view w = t_.substr(b, p - b);
            if (w == "import" || w == "export" || w == "extern" || w == "pure") return true;
            const bool qualifier = w == "virtual" || w == "static" || w == "protected" || w == "local" ||
                                   w == "context" || w == "forkjoin";
            if (w.empty() || (!qualifier && !named)) return false;
            if (!qualifier) named = false;
            p = b;
        }
        return false;
    }

    // The port list of the prototype whose function or task word ends at j, as a block: the first
    // parenthesised group before the prototype's ';'.
    void prototype_ports(std::size_t j) {
        // Prototypes come in text order: each search goes on from where the last one stopped.
        auto next = [&](char c, std::size_t& found) {
            if (found == kUnsearched || (found != std::string_view::npos && found < j)) found = t_.find(c, j);
            return found;
        };
        const std::size_t semi = next(';', proto_semi_);
        const std::size_t open = next('(', proto_open_);
        if (open == std::string_view::npos || open > semi || close_[open] == kNone) return;
        blocks_.push_back({open, static_cast<std::size_t>(close_[open]) + 1, -1});
    }

    // Position after the parenthesised group that follows p, or kNone without one.
    std::size_t after_parens(std::size_t p) const {
        p = skip_blank(p);
        if (p >= n_ || t_[p] != '(' || close_[p] == kNone) return kNone;
        return close_[p] + 1;
    }

    // Position after an event or delay control at p ('@' or '#').
    std::size_t after_control(std::size_t p) const {
        const std::size_t q = skip_blank(p + 1);
        if (q < n_ && t_[q] == '(') return close_[q] != kNone ? close_[q] + 1 : n_;
        if (t_[p] == '@' && q < n_ && t_[q] == '*') return q + 1;
        std::size_t e = q;
        while (e < n_ && (is_word_byte(t_[e]) || t_[e] == '.' || t_[e] == '\'')) ++e;
        return std::max(e, p + 1);
    }

    // Position after the statement (or generate item) that starts at or after p.
    std::size_t stmt_end(std::size_t p, int depth) const {
        p = skip_blank(p);
        model_.budget.charge(1);
        if (p >= n_) return n_;
        if (depth > kMaxNesting) return semi_end(p);
        const char c = t_[p];
        if (c == ';') return p + 1;
        if (c == '@' || c == '#') return stmt_end(after_control(p), depth + 1);
        if (!is_word_byte(c)) return semi_end(p);
        const std::size_t j = word_end(t_, p);
        const std::string_view w = t_.substr(p, j - p);
        if (w == "begin" || w == "fork" || is_case_word(w)) return block_end_[p] != kNone ? block_end_[p] : n_;
        if (w == "if") {
            const std::size_t q = after_parens(j);
            if (q == kNone) return semi_end(p);
            const std::size_t e = stmt_end(q, depth + 1);
            const std::size_t r = skip_blank(e);
            return word_at(r, "else") ? stmt_end(r + 4, depth + 1) : e;
        }
        if (w == "for" || w == "while" || w == "repeat" || w == "foreach" || w == "wait") {
            const std::size_t q = after_parens(j);
            return q == kNone ? semi_end(p) : stmt_end(q, depth + 1);
        }
        if (w == "forever" || w == "unique" || w == "unique0" || w == "priority" || is_procedural_word(w))
            return stmt_end(j, depth + 1);
        if (w == "do") return semi_end(stmt_end(j, depth + 1));  // and its while (...);
        return semi_end(p);
    }

    // One alternative is a construct too: its condition can exclude alternatives of others.
    void add_construct(const std::vector<std::pair<std::size_t, std::size_t>>& alts, LintScopes::Construct c) {
        if (alts.empty()) return;
        c.loop_vars = loop_vars(alts.front().first);
        LintScopes& sc = model_.scopes;
        const int id = static_cast<int>(sc.constructs.size());
        c.conditions.resize(alts.size());
        sc.constructs.push_back(std::move(c));
        for (std::size_t i = 0; i < alts.size(); ++i)
            sc.alternatives.push_back({alts[i].first, alts[i].second, id, -1, static_cast<int>(i)});
    }

    // A generate if: each branch of the chain is an alternative.
    void generate_if(std::size_t after, std::size_t limit) {
        std::vector<std::pair<std::size_t, std::size_t>> alts;
        std::vector<std::string_view> conditions;
        read_chain(after, [&](std::size_t start) { return std::min(stmt_end(start, 0), limit); }, alts, &conditions);
        add_construct(alts, {false, {}, std::move(conditions)});
    }

    // A generate case: the item after each label is an alternative.
    void generate_case(std::size_t at, std::size_t after, std::size_t limit) {
        const std::size_t body = after_parens(after);
        if (body == kNone || block_end_[at] == kNone) return;
        const std::size_t stop = std::min<std::size_t>(block_end_[at] - 7, limit);  // the endcase
        const std::size_t open = skip_blank(after);
        std::vector<std::pair<std::size_t, std::size_t>> alts;
        std::vector<std::string_view> labels;
        std::size_t q = body;
        while ((q = skip_blank(q)) < stop) {
            std::size_t item;
            std::string_view label;
            if (word_at(q, "default")) {
                const std::size_t r = skip_blank(q + 7);
                item = r < stop && t_[r] == ':' ? r + 1 : q + 7;
            } else {
                long depth = 0;
                std::size_t colon = q;
                while ((colon = find_at_depth0(colon, stop, ':', depth)) < stop && colon + 1 < n_ &&
                       t_[colon + 1] == ':')
                    colon += 2;
                if (colon >= stop) break;
                item = colon + 1;
                label = lit_.substr(q, colon - q);
            }
            const std::size_t s = skip_blank(item);
            const std::size_t e = std::min(stmt_end(s, 0), stop);
            if (e <= s) break;
            model_.budget.charge(e - q);
            alts.emplace_back(s, e);
            labels.push_back(label);
            q = e;
        }
        add_construct(alts, {true, lit_.substr(open + 1, close_[open] - open - 1), std::move(labels)});
    }

    // A generate loop: its body is a block, and its variable is no constant there.
    void generate_for(std::size_t after, std::size_t limit) {
        const std::size_t body = after_parens(after);
        if (body == kNone) return;
        const std::size_t s = skip_blank(body);
        const std::size_t e = std::min(stmt_end(s, 0), limit);
        if (e <= s) return;
        blocks_.push_back({s, e, -1});
        std::size_t v = skip_blank(skip_blank(after) + 1);
        if (word_at(v, "genvar")) v = skip_blank(v + 6);
        const std::size_t ve = word_end(t_, v);
        if (ve == v) return;
        while (!loops_.empty() && loops_.back().first <= s) loops_.pop_back();
        loops_.emplace_back(e, t_.substr(v, ve - v));
    }

    // The variables of the generate loops whose bodies hold position p.
    std::vector<std::string_view> loop_vars(std::size_t p) {
        while (!loops_.empty() && loops_.back().first <= p) loops_.pop_back();
        std::vector<std::string_view> out;
        for (const auto& l : loops_) out.push_back(l.second);
        return out;
    }

    // Orders the blocks by position, drops repeats and links each to the innermost one holding
    // it, cut at its holder's end; blocks nested deeper than kMaxNesting are dropped, their places
    // count as places of the deepest one kept.
    void nest_blocks(LintScopes& sc) {
        auto& a = blocks_;
        std::sort(a.begin(), a.end(), [](const LintScopes::Block& x, const LintScopes::Block& y) {
            return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
        });
        std::vector<LintScopes::Block>& kept = sc.blocks;
        std::vector<int> open;
        std::size_t deep_end = 0;
        for (const LintScopes::Block& blk : a) {
            if (blk.begin < deep_end || blk.end <= blk.begin) continue;
            while (!open.empty() && kept[static_cast<std::size_t>(open.back())].end <= blk.begin) open.pop_back();
            LintScopes::Block x = blk;
            if (!open.empty()) {
                const LintScopes::Block& holder = kept[static_cast<std::size_t>(open.back())];
                if (holder.begin == x.begin && holder.end <= x.end) continue;  // the same block again
                x.parent = open.back();
                x.end = std::min(x.end, holder.end);
            }
            if (open.size() >= static_cast<std::size_t>(kMaxNesting)) {
                deep_end = x.end;
                continue;
            }
            kept.push_back(x);
            open.push_back(static_cast<int>(kept.size() - 1));
        }
        a.clear();
    }

    // Orders the alternatives by position and links each to the innermost one holding it; an
    // alternative that runs past its holder is cut at the holder's end. Alternatives nested deeper
    // than kMaxNesting are dropped: their places count as places of the deepest one kept.
    static void nest(LintScopes& sc) {
        auto& a = sc.alternatives;
        std::sort(a.begin(), a.end(), [](const LintScopes::Alternative& x, const LintScopes::Alternative& y) {
            return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
        });
        std::vector<LintScopes::Alternative> kept;
        std::vector<int> open;  // indexes into kept; one entry per nesting level
        std::size_t deep_end = 0;
        for (const LintScopes::Alternative& alt : a) {
            if (alt.begin < deep_end) continue;  // inside a dropped one
            while (!open.empty() && kept[static_cast<std::size_t>(open.back())].end <= alt.begin) open.pop_back();
            LintScopes::Alternative x = alt;
            if (!open.empty()) {
                x.parent = open.back();
                x.end = std::min(x.end, kept[static_cast<std::size_t>(open.back())].end);
            }
            if (open.size() >= static_cast<std::size_t>(kMaxNesting)) {
                deep_end = x.end;
                continue;
            }
            kept.push_back(x);
            open.push_back(static_cast<int>(kept.size() - 1));
        }
        a.swap(kept);
    }

    std::string_view t_;
    std::string_view lit_;  // t_ with the contents of its string literals
    std::size_t n_;
    LineIndex lines_;
    LintModel& model_;
    LintTextIndex own_index_;                     // when the text is not the model's
    const LintTextIndex* index_ = &model_.index;  // the words and marks of t_
    Openings close_;      // '(' to its ')'
    Openings block_end_;  // begin, case and fork to the position after their end word
    std::vector<std::uint32_t> endcases_;
    std::unordered_map<long, std::vector<std::uint32_t>> semis_by_depth_;
    std::vector<std::pair<std::uint32_t, long>> depth_at_;
    std::vector<std::uint32_t> scope_words_;  // positions of the words of is_scope_word, outside strings
    std::vector<std::uint32_t> begin_at_;     // positions of the word begin, outside strings
    std::vector<std::uint32_t> fork_at_;      // positions after the word fork, outside strings
    std::vector<LintScopes::Block> blocks_;   // found so far, not yet nested
    static constexpr std::size_t kUnsearched = static_cast<std::size_t>(-2);
    std::size_t proto_semi_ = kUnsearched, proto_open_ = kUnsearched;  // the next ';' and '(' of prototype_ports
    std::vector<std::pair<std::size_t, std::string_view>> loops_;  // open generate loops: body end, variable
};

}  // namespace

void scan_branch_groups(std::string_view text, std::string_view literal, LintModel& model) {
    Scanner s(text, literal, model);
    s.run();
    s.scopes();
    s.block_locals();
}

namespace {

// The innermost of nested ranges [begin, end) (in begin order) holding positions that come in
// text order; a step back starts over.
template <class Range>
class InnermostCursor {
public:
    explicit InnermostCursor(const std::vector<Range>& r) : r_(r) {}

    int at(std::size_t pos) {
        if (pos < last_) {
            next_ = 0;
            open_.clear();
        }
        last_ = pos;
        while (next_ < r_.size() && r_[next_].begin <= pos) {
            while (!open_.empty() && r_[static_cast<std::size_t>(open_.back())].end <= r_[next_].begin) open_.pop_back();
            open_.push_back(static_cast<int>(next_++));
        }
        while (!open_.empty() && r_[static_cast<std::size_t>(open_.back())].end <= pos) open_.pop_back();
        return open_.empty() ? -1 : open_.back();
    }

private:
    const std::vector<Range>& r_;
    std::size_t last_ = 0, next_ = 0;
    std::vector<int> open_;
};

// Module, innermost alternative and innermost block of positions that come in text order.
class PlaceCursor {
public:
    explicit PlaceCursor(const LintScopes& sc) : sc_(sc), alts_(sc.alternatives), blocks_(sc.blocks) {}

    void fill(LintPlace& pl) {
        if (pl.pos < last_) mod_ = 0;
        last_ = pl.pos;
        const auto& mods = sc_.modules;
        while (mod_ < mods.size() && mods[mod_].second <= pl.pos) ++mod_;
        pl.module = mod_ < mods.size() && mods[mod_].first <= pl.pos ? static_cast<int>(mod_) : -1;
        pl.alternative = alts_.at(pl.pos);
        pl.block = blocks_.at(pl.pos);
    }

private:
    const LintScopes& sc_;
    std::size_t last_ = 0, mod_ = 0;
    InnermostCursor<LintScopes::Alternative> alts_;
    InnermostCursor<LintScopes::Block> blocks_;
};

template <class Records>
void place_all(const LintScopes& sc, Records& records) {
    PlaceCursor cursor(sc);
    for (auto& r : records) cursor.fill(r.place);
}

}  // namespace

void place_records(LintModel& model) {
    place_all(model.scopes, model.decls);
    place_all(model.scopes, model.params);
    place_all(model.scopes, model.assigns);
    place_all(model.scopes, model.always_blocks);
    place_all(model.scopes, model.instances);
    for (LintStruct& st : model.structs) place_all(model.scopes, st.fields);
    place_all(model.scopes, model.struct_vars);
}

int LintScopes::module_of(std::size_t pos) const {
    auto it = std::upper_bound(modules.begin(), modules.end(), pos,
                               [](std::size_t p, const std::pair<std::size_t, std::size_t>& m) { return p < m.first; });
    if (it == modules.begin()) return -1;
    --it;
    return pos < it->second ? static_cast<int>(it - modules.begin()) : -1;
}

int LintScopes::module_of_line(int line) const {
    auto it = std::upper_bound(module_lines.begin(), module_lines.end(), line,
                               [](int l, const std::pair<int, int>& m) { return l < m.first; });
    if (it == module_lines.begin()) return -1;
    --it;
    return line <= it->second ? static_cast<int>(it - module_lines.begin()) : -1;
}

int LintScopes::block_of(std::size_t pos) const {
    auto it = std::upper_bound(blocks.begin(), blocks.end(), pos,
                               [](std::size_t p, const Block& b) { return p < b.begin; });
    int k = static_cast<int>(it - blocks.begin()) - 1;
    while (k >= 0 && blocks[static_cast<std::size_t>(k)].end <= pos) k = blocks[static_cast<std::size_t>(k)].parent;
    return k;
}

int LintScopes::alternative_of(std::size_t pos) const {
    auto it = std::upper_bound(alternatives.begin(), alternatives.end(), pos,
                               [](std::size_t p, const Alternative& a) { return p < a.begin; });
    int k = static_cast<int>(it - alternatives.begin()) - 1;
    while (k >= 0 && alternatives[k].end <= pos) k = alternatives[k].parent;
    return k;
}

}  // namespace orvane::lint
