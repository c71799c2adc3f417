// Concurrent and deferred assertions and property and sequence declarations, blanked before the
// extractors read the text: they instantiate nothing and drive nothing.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace orvane::lint {

namespace {

constexpr std::size_t kNpos = std::string_view::npos;
// An action statement ends this far after its start at most; a longer one is left as it is.
constexpr std::size_t kActionWindow = 1u << 14;

bool is_assertion_word(std::string_view w) {
    return w == "assert" || w == "assume" || w == "cover" || w == "restrict";
}

// A word that stands on its own: not part of a longer name, a system task, a macro or a member.
bool stands_alone(std::string_view t, std::size_t i) {
    if (i == 0) return true;
    const char c = t[i - 1];
    return !is_word_byte(c) && c != '$' && c != '`' && c != '.' && c != '\'';
}

class Blanker {
public:
    explicit Blanker(std::string& text) : s_(text), t_(text) {}

    void run() {
        // Only a quote or the first letter of one of the words at the start of a run of word bytes
        // can do anything: the walk goes from one of those bytes to the next.
        static constexpr std::array<bool, 256> kStarts = [] {
            std::array<bool, 256> t{};
            for (const unsigned char c : {'"', 'a', 'c', 'r', 'p', 's'}) t[c] = true;
            return t;
        }();
        std::size_t p = 0;
        const std::size_t n = t_.size();
        while (p < n) {
            p = skip_eight_spaces(t_, p);
            while (p < n && !kStarts[static_cast<unsigned char>(t_[p])]) ++p;
            if (p >= n) break;
            if (t_[p] == '"') {
                p = string_literal_end(t_, p);
                continue;
            }
            const std::size_t j = word_end(t_, p);
            if (p > 0 && is_word_byte(t_[p - 1])) {  // inside a run: nothing before its end
                p = j;
                continue;
            }
            const std::string_view w = t_.substr(p, j - p);
            std::size_t next = j;
            if (stands_alone(t_, p)) {
                if (is_assertion_word(w)) next = assertion(p, j);
                else if (w == "property") next = declaration(p, j, end_property_);
                else if (w == "sequence") next = declaration(p, j, end_sequence_);
            }
            p = std::max(next, j);
        }
    }

private:
    // Forward search for one closing word whose queries only move forward.
    struct EndWord {
        std::string_view word;
        std::size_t found = kNpos - 1;  // unknown
        std::size_t from = 0;
    };
    EndWord end_property_{"endproperty"}, end_sequence_{"endsequence"};

    std::size_t find_end_word(EndWord& e, std::size_t pos) {
        if (e.found == kNpos - 1 || (e.found != kNpos && e.found < pos) || (e.found == kNpos && pos < e.from)) {
            e.from = pos;
            e.found = kNpos;
            for (std::size_t k = t_.find(e.word, pos); k != kNpos; k = t_.find(e.word, k + 1)) {
                const std::size_t after = k + e.word.size();
                if (stands_alone(t_, k) && (after >= t_.size() || !is_word_byte(t_[after]))) {
                    e.found = k;
                    break;
                }
            }
        }
        return e.found;
    }

    // Tables of the whole text, built once on the first assertion: matching parentheses, matching
    // begin-end words and the ';' bytes, all outside string literals.
    void build_tables() {
        std::vector<std::uint32_t> parens, begins;
        for (std::size_t k = 0; k < t_.size();) {
            const char c = t_[k];
            if (c == '"') {
                k = string_literal_end(t_, k);
                continue;
            }
            if (is_word_byte(c)) {
                const std::size_t e = word_end(t_, k);
                const std::string_view w = t_.substr(k, e - k);
                if (w == "begin") {
                    begins.push_back(static_cast<std::uint32_t>(k));
                } else if (w == "end" && !begins.empty()) {
                    begin_at_.push_back(begins.back());
                    end_at_.push_back(static_cast<std::uint32_t>(e));
                    begins.pop_back();
                }
                k = e;
                continue;
            }
            if (c == '(') {
                parens.push_back(static_cast<std::uint32_t>(k));
            } else if (c == ')' && !parens.empty()) {
                open_at_.push_back(parens.back());
                close_at_.push_back(static_cast<std::uint32_t>(k));
                parens.pop_back();
            } else if (c == ';') {
                semis_.push_back(static_cast<std::uint32_t>(k));
            }
            ++k;
        }
        sort_pairs(open_at_, close_at_);
        sort_pairs(begin_at_, end_at_);
        tables_ = true;
    }

    // Orders the pairs by their first member, for the lookup.
    static void sort_pairs(std::vector<std::uint32_t>& first, std::vector<std::uint32_t>& second) {
        std::vector<std::size_t> order(first.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return first[a] < first[b]; });
        std::vector<std::uint32_t> f(order.size()), s(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) f[k] = first[order[k]], s[k] = second[order[k]];
        first.swap(f);
        second.swap(s);
    }

    static std::size_t lookup(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second,
                              std::size_t pos) {
        const auto it = std::lower_bound(first.begin(), first.end(), static_cast<std::uint32_t>(pos));
        if (it == first.end() || *it != pos) return kNpos;
        return second[static_cast<std::size_t>(it - first.begin())];
    }

    // The ')' closing the '(' at pos, or npos.
    std::size_t close_of(std::size_t pos) {
        if (!tables_) build_tables();
        return lookup(open_at_, close_at_, pos);
    }

    // The end of one statement starting at or after k: a begin-end block (with its label) or the
    // text up to its ';'; npos when none ends within the window.
    std::size_t statement_end(std::size_t k) {
        k = skip_spaces(t_, k);
        std::size_t e = kNpos;
        if (ident_at(t_, k) == "begin") {
            e = lookup(begin_at_, end_at_, k);
            if (e != kNpos) e = label_end(e);
        } else {
            const auto it = std::lower_bound(semis_.begin(), semis_.end(), static_cast<std::uint32_t>(k));
            if (it != semis_.end()) e = *it + 1;
        }
        return e != kNpos && e - k <= kActionWindow ? e : kNpos;
    }

    // After an end word: its ": label" when one follows.
    std::size_t label_end(std::size_t e) {
        const std::size_t k = skip_spaces(t_, e);
        if (k < t_.size() && t_[k] == ':' && (k + 1 >= t_.size() || t_[k + 1] != ':')) {
            const std::size_t l = skip_spaces(t_, k + 1);
            const std::string_view w = ident_at(t_, l);
            if (!w.empty()) return l + w.size();
        }
        return e;
    }

    // assert|assume|cover|restrict property|sequence|final|#0 (...) with its action block: blanked
    // to a null statement that ends where the statement ended. Returns where the scan goes on.
    std::size_t assertion(std::size_t i, std::size_t j) {
        std::size_t k = skip_spaces(t_, j);
        const std::string_view kind = ident_at(t_, k);
        if (kind == "property" || kind == "sequence" || kind == "final") {
            k += kind.size();
        } else if (k + 1 < t_.size() && t_[k] == '#' && t_[skip_spaces(t_, k + 1)] == '0') {
            k = skip_spaces(t_, k + 1) + 1;
        } else {
            return j;
        }
        k = skip_spaces(t_, k);
        if (k >= t_.size() || t_[k] != '(') return j;
        const std::size_t close = close_of(k);
        if (close == kNpos) return j;
        std::size_t end = close + 1;
        const std::size_t a = skip_spaces(t_, end);
        if (a < t_.size() && t_[a] == ';') {
            end = a + 1;
        } else {
            // A pass statement, an else statement, or both.
            std::size_t e = ident_at(t_, a) == "else" ? a : statement_end(a);
            if (e != kNpos) {
                const std::size_t b = skip_spaces(t_, e);
                if (ident_at(t_, b) == "else") e = statement_end(b + 4);
            }
            if (e != kNpos) end = e;
        }
        blank(i, end);
        s_[end - 1] = ';';  // where the statement ended: what holds it still ends there
        return end;
    }

    // property|sequence name ... endproperty|endsequence [: name], blanked whole.
    std::size_t declaration(std::size_t i, std::size_t j, EndWord& closing) {
        const std::size_t k = skip_spaces(t_, j);
        const std::string_view name = ident_at(t_, k);
        if (name.empty() || k == j) return j;
        const std::size_t a = skip_spaces(t_, k + name.size());
        if (a >= t_.size() || (t_[a] != '(' && t_[a] != ';')) return j;
        const std::size_t e = find_end_word(closing, a);
        if (e == kNpos) return j;
        const std::size_t end = label_end(e + closing.word.size());
        blank(i, end);
        return end;
    }

    void blank(std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (s_[k] != '\n' && s_[k] != '\r') s_[k] = ' ';
    }

    std::string& s_;
    std::string_view t_;  // views s_: blanking only ever writes spaces over what was read
    bool tables_ = false;
    std::vector<std::uint32_t> open_at_, close_at_, begin_at_, end_at_, semis_;
};

}  // namespace

void blank_assertions(std::string& text) {
    // Most texts hold none of the words: those are not scanned.
    static const char* const kWords[] = {"assert", "assume", "cover", "restrict", "property", "sequence"};
    for (const char* w : kWords) {
        if (text.find(w) != std::string::npos) {
            Blanker(text).run();
            return;
        }
    }
}

}  // namespace orvane::lint
