// Text helpers shared by the formatter passes. White space here is exactly TAB, LF, CR and SPACE.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline bool is_ws(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// "\s" of the patterns: also VT and FF.
inline bool is_re_space(char c) { return is_ws(c) || c == '\v' || c == '\f'; }
inline bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank_text(std::string_view text);
// Whether the word is one of the words.
inline bool word_in(std::string_view w, std::initializer_list<std::string_view> words) {
    for (std::string_view k : words)
        if (w == k) return true;
    return false;
}
// Whether the text begins with one of the bytes: a cheap test ahead of a pattern anchored at its start.
inline bool starts_like(std::string_view t, std::string_view firsts) {
    return !t.empty() && firsts.find(t.front()) != std::string_view::npos;
}
std::string_view trim_left_ws(std::string_view text);
std::string_view trim_right_ws(std::string_view text);
std::string_view trim_ws(std::string_view text);
// Removes every trailing byte that occurs in `chars`.
std::string_view trim_right_chars(std::string_view text, std::string_view chars);

// The first byte behind the leading "\s" blanks, or 0 when there is none: where a pattern opening
// with "^\s*" must go on.
inline char first_code_byte(std::string_view t) {
    for (char c : t)
        if (!is_re_space(c)) return c;
    return 0;
}

// The text cut at every LF, one CR removed from the end of each piece; the piece after the last LF counts.
std::vector<std::string> split_lines(std::string_view text);
std::string join_lines(const std::vector<std::string>& lines);

// The line with every match of "//[^\n]*" removed (lines hold no LF, so: up to the first "//").
std::string_view strip_line_comment(std::string_view line);
// Start of a line's comment, the first "//" ("." of «//.*$» takes a CR too), or npos.
std::size_t line_comment_start(std::string_view line);

std::string to_lower_ascii(std::string_view text);
// Whether the text equals `lower`, a lower-case word, in any ASCII letter case.
inline bool equals_lower_ascii(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// The columns of a line's indent, a TAB reaching the next multiple of 4.
inline int indent_width(std::string_view line) {
    int k = 0;
    for (char ch : line) {
        if (ch == ' ')
            ++k;
        else if (ch == '\t')
            k = (k / 4 + 1) * 4;
        else
            break;
    }
    return k;
}

// The deepest column that nesting indents to, and the most bytes a line's indent may grow by.
constexpr int kIndentCeiling = 128;

// The leading blanks of a line.
inline std::string_view lead_of(std::string_view line) { return line.substr(0, line.size() - trim_left_ws(line).size()); }

// The blanks that stand a line at the indent `want` asks for, in place of its own `lead`. Past the
// ceiling a line moves no further right than it stands, and keeps the bytes of its own indent (tabs
// stay tabs) as far as they reach: no indent grows past the ceiling or its own size, however often a
// line is laid out, which the output bound leaves room for on every line.
std::string indent_for(std::string_view want, std::string_view lead);
// `after`, a layout of `before` line for line, with every changed indent passed through indent_for.
std::string limit_indent_growth(std::string_view before, std::string after);

// The columns a character takes on the screen: 2 for a wide one (CJK, full-width forms, most
// pictographs), 0 for a combining or zero-width one, 1 for any other.
int char_columns(char32_t c);
// The columns a text takes on the screen, each UTF-8 character by char_columns; a byte that starts no
// well-formed character takes one. A TAB counts as one, as every other byte of a cell does.
std::size_t display_width(std::string_view text);
// The column behind a text that starts a line, a TAB reaching the next multiple of 4 and each
// character taking its columns on the screen.
int text_width(std::string_view text);

// A compiler directive that a compiler reads only at the start of a line («`line», «`include»,
// «`timescale», ...), given the line trimmed: its line keeps the column it was written in.
bool is_line_start_directive(std::string_view t);

}  // namespace orvane
