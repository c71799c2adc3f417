// Byte-level helpers shared by the lint's extractors: character classes, keywords, tokens, lines.
#pragma once

#include "lint/LintModel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

// Bytes of a name after its first: letters, digits, '_' and '$'. A run that starts with '$' is a
// system task or function, never a name.
inline constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == '_' || c == '$';
    return t;
}();
inline bool is_word_byte(unsigned char c) { return kWordBytes[c]; }
inline bool is_word_byte(char c) { return is_word_byte(static_cast<unsigned char>(c)); }
inline bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The regex class \s: space, TAB, LF, VT, FF, CR.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Space, TAB and CR: what most trims take away.
inline bool is_trim_byte(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline char lower_byte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The base a literal's base letter names (b, o, d, h in either case); 0 for another byte.
inline unsigned literal_base(char c) {
    switch (lower_byte(c)) {
        case 'b': return 2;
        case 'o': return 8;
        case 'd': return 10;
        case 'h': return 16;
        default: return 0;
    }
}

// The value of digits in `base` with underscores after the first digit; false on another byte, on
// no digit, or on a value above `limit`.
inline bool digits_value(std::string_view d, unsigned base, std::uint64_t limit, std::int64_t& value) {
    std::uint64_t v = 0;
    bool any = false;
    for (char ch : d) {
        const char c = lower_byte(ch);
        if (c == '_' && any) continue;
        unsigned k;
        if (is_digit(c)) k = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') k = static_cast<unsigned>(c - 'a' + 10);
        else return false;
        if (k >= base || v > (limit - k) / base) return false;
        v = v * base + k;
        any = true;
    }
    if (any) value = static_cast<std::int64_t>(v);
    return any;
}

// End of the run of word bytes starting at pos (pos itself when there is none).
inline std::size_t word_end(std::string_view s, std::size_t pos) {
    while (pos < s.size() && is_word_byte(s[pos])) ++pos;
    return pos;
}

// After the string literal opening at pos: behind its closing quote, or the text's end.
inline std::size_t string_literal_end(std::string_view t, std::size_t pos) {
    std::size_t k = pos + 1;
    while (k < t.size() && t[k] != '"') k += t[k] == '\\' ? 2 : 1;
    return k + 1 < t.size() ? k + 1 : t.size();
}

// find_first_of for a set of a few bytes, without a library call per byte of the text.
inline std::size_t find_any(std::string_view s, std::string_view set, std::size_t pos = 0) {
    if (set.size() == 1) return s.find(set[0], pos);
    for (; pos < s.size(); ++pos)
        for (const char c : set)
            if (s[pos] == c) return pos;
    return std::string_view::npos;
}

// Eight spaces: runs of them (indentation, blanked comments) are passed a word at a time.
inline constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;

// Past the whole groups of eight spaces from k on.
inline std::size_t skip_eight_spaces(std::string_view t, std::size_t k) {
    for (std::uint64_t w; k + 8 <= t.size(); k += 8) {
        std::memcpy(&w, t.data() + k, 8);
        if (w != kEightSpaces) break;
    }
    return k;
}

// The first position at or after k that is no \s byte.
inline std::size_t skip_spaces(std::string_view t, std::size_t k) {
    k = skip_eight_spaces(t, k);
    while (k < t.size() && is_space(t[k])) ++k;
    return k;
}

// The first position at or before k after which, up to k, only \s bytes stand.
inline std::size_t skip_spaces_back(std::string_view t, std::size_t k) {
    for (std::uint64_t w; k >= 8; k -= 8) {
        std::memcpy(&w, t.data() + k - 8, 8);
        if (w != kEightSpaces) break;
    }
    while (k > 0 && is_space(t[k - 1])) --k;
    return k;
}

// The identifier starting at k, or empty.
inline std::string_view ident_at(std::string_view t, std::size_t k) {
    if (k >= t.size() || !is_ident_start(t[k])) return {};
    return t.substr(k, word_end(t, k) - k);
}

// Calls f(begin, end) for each run of word bytes, left to right. f returns where the scan goes
// on: end, or further past what it has taken.
template <class F>
void for_each_word(std::string_view text, F&& f) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (!is_word_byte(text[i])) {
            ++i;
            continue;
        }
        i = f(i, word_end(text, i));
    }
}

// The runs of word bytes of the text, as for_each_word meets them.
std::vector<LintWord> find_words(std::string_view text);

// A walk from position 0 over the words and marks of the index's text, in text order, as a byte
// loop over the text would meet them: word(begin, end) and mark(pos) return where the walk goes on,
// at or past what they took; a word that position cuts starts there.
template <class Word, class Mark>
void walk_words_and_marks(const LintTextIndex& index, Word&& word, Mark&& mark) {
    const std::vector<LintWord>& words = index.words;
    const std::vector<std::uint32_t>& marks = index.marks;
    std::size_t wi = 0, mi = 0, p = 0;
    while (true) {
        while (wi < words.size() && words[wi].end <= p) ++wi;
        while (mi < marks.size() && marks[mi] < p) ++mi;
        const bool has_word = wi < words.size(), has_mark = mi < marks.size();
        if (!has_word && !has_mark) return;
        if (has_word && (!has_mark || words[wi].pos < marks[mi])) {
            const std::size_t b = words[wi].pos > p ? words[wi].pos : p;
            p = word(b, static_cast<std::size_t>(words[wi].end));
        } else {
            p = mark(static_cast<std::size_t>(marks[mi]));
        }
    }
}

// The same walk over the words of one kind only, for a word callback that does nothing with the
// others and a walk that never goes on inside a word.
template <class Word, class Mark>
void walk_words_and_marks(const LintTextIndex& index, LintTextIndex::Kind kind, Word&& word, Mark&& mark) {
    const std::vector<std::uint32_t>& listed = index.kinds[kind];
    const std::vector<std::uint32_t>& marks = index.marks;
    std::size_t wi = 0, mi = 0, p = 0;
    while (true) {
        while (wi < listed.size() && index.words[listed[wi]].pos < p) ++wi;
        while (mi < marks.size() && marks[mi] < p) ++mi;
        const bool has_word = wi < listed.size(), has_mark = mi < marks.size();
        if (!has_word && !has_mark) return;
        const LintWord* w = has_word ? &index.words[listed[wi]] : nullptr;
        if (w && (!has_mark || w->pos < marks[mi])) p = word(static_cast<std::size_t>(w->pos), static_cast<std::size_t>(w->end));
        else p = mark(static_cast<std::size_t>(marks[mi]));
    }
}

// for_each_word over the part [from, to) of the text whose words are `words`, from a list of
// them: f gets and returns positions in that part, and a word cut by its edges is cut there too.
template <class F>
void for_each_word(const std::vector<LintWord>& words, std::size_t from, std::size_t to, F&& f) {
    if (from >= to) return;
    auto it = std::lower_bound(words.begin(), words.end(), from,
                               [](const LintWord& w, std::size_t p) { return w.end <= p; });
    std::size_t i = from;
    for (; it != words.end() && it->pos < to; ++it) {
        if (it->end <= i) continue;
        const std::size_t b = it->pos > i ? it->pos : i;
        const std::size_t e = it->end < to ? it->end : to;
        i = from + f(b - from, e - from);
        if (i >= to) return;
    }
}

// for_each_word over the whole text restricted to the index's words of one kind: f(begin, end)
// returns where the walk goes on, and the words before that are passed over. (A walk that goes on
// inside a word would meet the rest of it as a word; none of the kinds' callers do.)
template <class F>
void for_each_word_of_kind(const LintTextIndex& index, LintTextIndex::Kind kind, F&& f) {
    std::size_t resume = 0;
    for (const std::uint32_t k : index.kinds[kind]) {
        const LintWord& w = index.words[k];
        if (w.pos < resume) continue;
        resume = f(static_cast<std::size_t>(w.pos), static_cast<std::size_t>(w.end));
    }
}

// The model's index when it is of `text`, else the text's own, made into `own`.
const LintTextIndex& index_of(std::string_view text, const LintModel& model, LintTextIndex& own);

// for_each_word over `view`: from the index's words when the view lies in its text.
template <class F>
void for_each_word(std::string_view view, const LintTextIndex& index, F&& f) {
    const auto at = reinterpret_cast<std::uintptr_t>(view.data());
    const auto base = reinterpret_cast<std::uintptr_t>(index.text.data());
    if (index.text.data() && at >= base && at + view.size() <= base + index.text.size()) {
        const std::size_t from = at - base;
        for_each_word(index.words, from, from + view.size(), f);
    } else {
        for_each_word(view, f);
    }
}

// The variable types besides reg and logic, with the width each gives without a range (0: not an
// integral type). The SystemVerilog ones are assigned like logic, the others like reg.
struct VariableType {
    std::string_view word;
    int width;
    bool sv;
};
// The type that the word names, or null.
const VariableType* variable_type(std::string_view word);

std::string_view trim_view(std::string_view s);  // spaces, TABs and CRs at both ends
std::string_view trim_left_view(std::string_view s);
std::string_view trim_right_view(std::string_view s);
// Case-insensitive prefix test of a word followed by a non-word byte or the end.
bool starts_with_word_ci(std::string_view s, std::size_t pos, std::string_view word);
inline bool equals_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_byte(a[i]) != lower_byte(b[i])) return false;
    return true;
}

bool is_lint_keyword(std::string_view name);
std::size_t lint_keyword_count();

// All names ([a-zA-Z_] followed by word bytes), left to right.
std::vector<std::string> identifier_tokens(std::string_view text);
// Every sized literal (\b\d+\s*'\s*[bhdo]\s*\w+, any case) replaced by one space.
std::string strip_sized_literals(std::string_view text);
bool is_number_text(std::string_view text);
// Decimal digits read as a 32-bit signed number; a larger one throws std::out_of_range
// "number too large: <shown> at line <line + 1>" (without the line part when line is negative).
int decimal_int32(std::string_view digits, std::string_view shown, int line);
std::string_view leading_identifier(std::string_view text);
void note_first_use(LintModel& model, std::string_view name, int line);
// The model's first-use map from those of its modules, once every use is noted.
void gather_first_uses(LintModel& model);

// The identifiers of strip_sized_literals(text) that are not keywords or numbers, in text order,
// without building the stripped copy (a literal is bounded by non-word bytes on both sides). A
// name after "." is a member of what precedes it, not a name of its own. With `index`, the words
// come from it when the text lies in its text.
template <class F>
void for_each_used_identifier(std::string_view text, F&& f, const LintTextIndex* index = nullptr);
// Length of the sized literal starting at pos (at a word start), or 0.
std::size_t sized_literal_length(std::string_view text, std::size_t pos);

void note_used_identifiers(LintModel& model, std::string_view text, int line);

// Comments replaced by spaces (LF and CR kept); "//" and "/*" inside a string literal are text.
std::string blank_comments(std::string_view text);
// The bytes between the quotes of every string literal replaced by spaces (CR kept): no scan
// reads their text as code. A literal left open ends at its line's end.
std::string blank_strings(std::string_view text);

// 0-based line of a byte offset: the number of LF bytes before it.
class LineIndex {
public:
    explicit LineIndex(std::string_view text);
    // The index's line breaks when it is of `text`, else the text's own.
    LineIndex(std::string_view text, const LintTextIndex& index);
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;
    int line_of(std::size_t pos) const;

private:
    std::vector<std::size_t> own_;
    const std::vector<std::size_t>* lfs_;
};

// The LF positions of the text.
std::vector<std::size_t> line_feeds(std::string_view text);
// The words, marks and line breaks of the text.
LintTextIndex index_text(std::string_view text);

// Lines cut at LF, trailing CRs removed; the LFs taken from the index when it is of the text.
std::vector<std::string_view> split_lines_no_cr(std::string_view text);
std::vector<std::string_view> split_lines_no_cr(std::string_view text, const LintTextIndex& index);

// After the bracket groups starting at k (spaces between them skipped); k when there is none.
inline std::size_t skip_brackets(std::string_view t, std::size_t k) {
    while (true) {
        const std::size_t b = skip_spaces(t, k);
        if (b >= t.size() || t[b] != '[') return k;
        long depth = 0;
        std::size_t e = b;
        for (; e < t.size(); ++e) {
            if (t[e] == '[') ++depth;
            else if (t[e] == ']' && --depth == 0) break;
        }
        if (e >= t.size()) return t.size();
        k = e + 1;
    }
}

// The names of a declaration list starting at k: each name followed by unpacked dimensions, an
// initial value, then ',' or the list's end (';' or ')'). A piece of another shape (the next port's
// direction and type) ends the list.
template <class F>
void for_each_declared(std::string_view t, std::size_t k, LintBudget& budget, F&& f) {
    while (true) {
        k = skip_spaces(t, k);
        const std::string_view name = ident_at(t, k);
        if (name.empty() || is_lint_keyword(name)) return;
        const std::size_t at = k;
        k = skip_spaces(t, skip_brackets(t, k + name.size()));
        if (k < t.size() && t[k] == '=') {
            long depth = 0;
            for (++k; k < t.size(); ++k) {
                const char c = t[k];
                if (c == '(' || c == '[' || c == '{') ++depth;
                else if (c == ')' || c == ']' || c == '}') {
                    if (depth-- == 0) break;
                } else if ((c == ',' || c == ';') && depth == 0) break;
            }
        }
        budget.charge(k - at);
        if (k >= t.size() || (t[k] != ',' && t[k] != ';' && t[k] != ')')) return;
        f(name, at);
        if (t[k] != ',') return;
        ++k;
    }
}

template <class F>
void for_each_used_identifier(std::string_view text, F&& f, const LintTextIndex* index) {
    static const LintTextIndex kNoIndex;
    for_each_word(text, index ? *index : kNoIndex, [&](std::size_t i, std::size_t j) {
        if (is_digit(text[i])) {
            const std::size_t lit = sized_literal_length(text, i);
            return lit ? i + lit : j;
        }
        if (text[i] == '$') return j;
        std::size_t d = i;
        while (d > 0 && is_trim_byte(text[d - 1])) --d;
        if (d > 0 && text[d - 1] == '.') return j;
        const std::string_view w = text.substr(i, j - i);
        if (!is_lint_keyword(w)) f(w);
        return j;
    });
}

}  // namespace orvane::lint
