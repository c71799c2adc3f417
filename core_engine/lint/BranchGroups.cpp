// Branch groups: the line ranges of if/else chains and case items, by a byte scanner that knows
// strings, parentheses, begin/end and semicolons. Walks are answered from tables built once.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace orvane::lint {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

bool ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Scanner {
public:
    Scanner(std::string_view text, LintModel& model) : t_(text), n_(text.size()), lines_(text), model_(model) {
        build();
    }

    void run() {
        std::size_t p = 0;
        while (p < n_) {
            const char c = t_[p];
            if (c == '"') {
                p = string_end(p);
                continue;
            }
            if (!is_word_byte(c)) {
                ++p;
                continue;
            }
            const std::size_t j = word_end(t_, p);
            const std::string_view w = t_.substr(p, j - p);
            if (w == "if") if_chain(p, j);
            else if (w == "case") case_items(j);
            p = j;
        }
    }

private:
    // Position after the string literal opening at p (the end of the text when unterminated).
    std::size_t string_end(std::size_t p) const {
        std::size_t i = p + 1;
        while (i < n_) {
            if (t_[i] == '\\') {
                i += 2;
                continue;
            }
            if (t_[i] == '"') return i + 1;
            ++i;
        }
        return n_;
    }

    void build() {
        close_.assign(n_, kNone);
        begin_end_.assign(n_, kNone);
        std::vector<std::uint32_t> parens, begins;
        long depth = 0;
        std::size_t p = 0;
        while (p < n_) {
            const char c = t_[p];
            if (c == '"') {
                p = string_end(p);
                continue;
            }
            if (c == '(') {
                parens.push_back(static_cast<std::uint32_t>(p));
                ++depth;
                depth_at_.emplace_back(static_cast<std::uint32_t>(p), depth);
            } else if (c == ')') {
                if (!parens.empty()) {
                    close_[parens.back()] = static_cast<std::uint32_t>(p);
                    parens.pop_back();
                }
                --depth;
                depth_at_.emplace_back(static_cast<std::uint32_t>(p), depth);
            } else if (c == ';') {
                semis_by_depth_[depth].push_back(static_cast<std::uint32_t>(p));
            } else if (is_word_byte(c)) {
                const std::size_t j = word_end(t_, p);
                const std::string_view w = t_.substr(p, j - p);
                if (w == "begin") {
                    begins.push_back(static_cast<std::uint32_t>(p));
                } else if (w == "end") {
                    if (!begins.empty()) {
                        begin_end_[begins.back()] = static_cast<std::uint32_t>(j);
                        begins.pop_back();
                    }
                } else if (w == "endcase") {
                    endcases_.push_back(static_cast<std::uint32_t>(p));
                }
                p = j;
                continue;
            }
            ++p;
        }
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
        const std::size_t from = p;
        while (p < n_ && ws(t_[p])) ++p;
        model_.budget.charge(p - from + 1);
        return p;
    }

    bool word_at(std::size_t p, std::string_view w) const {
        if (t_.compare(p, w.size(), w) != 0) return false;
        if (p > 0 && is_word_byte(t_[p - 1])) return false;
        return p + w.size() >= n_ || !is_word_byte(t_[p + w.size()]);
    }

    // Position after the statement starting at s.
    std::size_t statement_end(std::size_t s) const {
        if (word_at(s, "begin")) return begin_end_[s] != kNone ? begin_end_[s] : n_;
        auto it = semis_by_depth_.find(depth_before(s));
        if (it == semis_by_depth_.end()) return n_;
        auto k = std::lower_bound(it->second.begin(), it->second.end(), static_cast<std::uint32_t>(s));
        return k == it->second.end() ? n_ : *k + 1;
    }

    void if_chain(std::size_t at, std::size_t after) {
        std::size_t b = at;
        while (b > 0 && ws(t_[b - 1])) --b;
        if (b >= 4 && t_.compare(b - 4, 4, "else") == 0 && (b == 4 || !is_word_byte(t_[b - 5]))) return;
        LintBranchGroup g;
        std::size_t p = skip_ws(after);
        if (p >= n_ || t_[p] != '(' || close_[p] == kNone) return;
        std::size_t start = skip_ws(close_[p] + 1);
        std::size_t end = statement_end(start);
        g.ranges.emplace_back(lines_.line_of(start), lines_.line_of(end));
        while (true) {
            p = skip_ws(end);
            if (!word_at(p, "else")) break;
            p = skip_ws(p + 4);
            if (word_at(p, "if")) {
                p = skip_ws(p + 2);
                if (p >= n_ || t_[p] != '(' || close_[p] == kNone) break;
                start = skip_ws(close_[p] + 1);
            } else {
                start = p;
            }
            end = statement_end(start);
            model_.budget.charge(8);  // nested chains may walk the same branches again
            g.ranges.emplace_back(lines_.line_of(start), lines_.line_of(end));
        }
        if (g.ranges.size() >= 2) model_.branch_groups.push_back(std::move(g));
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

    std::string_view t_;
    std::size_t n_;
    LineIndex lines_;
    LintModel& model_;
    std::vector<std::uint32_t> close_;
    std::vector<std::uint32_t> begin_end_;
    std::vector<std::uint32_t> endcases_;
    std::unordered_map<long, std::vector<std::uint32_t>> semis_by_depth_;
    std::vector<std::pair<std::uint32_t, long>> depth_at_;
};

}  // namespace

void scan_branch_groups(std::string_view text, LintModel& model) {
    Scanner s(text, model);
    s.run();
}

}  // namespace orvane::lint
