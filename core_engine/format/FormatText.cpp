/*
 * Byte-level helpers for white space, lines, indents and screen columns, working on string views
 * that the caller keeps alive. The trims return views into the caller's text, while functions that
 * change or assemble text return new strings. limit_indent_growth splits two layouts of one text,
 * compares their leads line by line and lets indent_for rebuild those grown too long. Both width
 * functions step through UTF-8 with decode_at and price each character with char_columns; they
 * differ in how they count a TAB.
 */
#include "format/FormatText.h"

#include <algorithm>
#include <iterator>

namespace orvane {

// Empty text counts as blank, since the loop finds nothing to reject; Format then answers it with
// a lone LF.
bool is_blank_text(std::string_view text) {
    for (char c : text)
        if (!is_ws(c)) return false;
    return true;
}

std::string_view trim_left_ws(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_ws(text[i])) ++i;
    // For text of blanks alone i equals the size, which substr accepts, giving an empty view.
    return text.substr(i);
}

// n is unsigned, so n > 0 must be tested before n - 1 is used as an index.
std::string_view trim_right_ws(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && is_ws(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view trim_ws(std::string_view text) { return trim_right_ws(trim_left_ws(text)); }

std::string_view trim_right_chars(std::string_view text, std::string_view chars) {
    std::size_t n = text.size();
    while (n > 0 && chars.find(text[n - 1]) != std::string_view::npos) --n;
    return text.substr(0, n);
}

// Yields one piece more than there are LFs: "a\r\nb\n" gives "a", "b" and "", and empty text gives
// one empty piece. join_lines thus restores a final LF, but not the CRs removed here.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        std::string_view piece = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        lines.emplace_back(piece);
        // Leave before lf + 1 is computed from npos. After a final LF, start equals the size and
        // the next round adds the empty last piece.
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    // One LF fewer than lines; the empty list is handled apart because size() - 1 would wrap.
    std::size_t total = lines.empty() ? 0 : lines.size() - 1;
    for (const auto& l : lines) total += l.size();
    std::string out;
    out.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// A plain byte search that knows no string literals: a "//" inside quotes cuts the line as well.
std::string_view strip_line_comment(std::string_view line) {
    const std::size_t p = line.find("//");
    return p == std::string_view::npos ? line : line.substr(0, p);
}

std::size_t line_comment_start(std::string_view line) {
    // A comment runs to the line's LF: a CR inside it is comment text.
    return line.find("//");
}

bool is_line_start_directive(std::string_view t) {
    if (t.size() < 2 || t.front() != '`') return false;
    std::size_t e = 1;
    while (e < t.size() && is_word_char(t[e])) ++e;
    // Icarus reads these only where blanks alone stand before them on the line, and «`line» only
    // behind at most one blank; Verilator reads «`line» only at a line's start.
    static constexpr std::string_view kWords[] = {
        "line", "include", "timescale", "resetall", "celldefine", "endcelldefine", "unconnected_drive",
        "nounconnected_drive", "begin_keywords", "end_keywords", "pragma", "default_decay_time",
        "default_trireg_strength", "delay_mode_distributed", "delay_mode_path", "delay_mode_unit",
        "delay_mode_zero", "disable_portfaults", "enable_portfaults", "suppress_faults", "nosuppress_faults",
        "uselib"};
    const std::string_view word = t.substr(1, e - 1);
    for (std::string_view w : kWords)
        if (word == w) return true;
    return false;
}

std::string indent_for(std::string_view want, std::string_view lead) {
    const std::size_t ceiling = static_cast<std::size_t>(kIndentCeiling);
    // Sizes are bytes, not columns: a wanted indent within the ceiling, or no longer than the
    // line's own, is taken as it is.
    if (want.size() <= std::max(ceiling, lead.size())) return std::string(want);
    const int column = indent_width(want);
    std::string out;
    int k = 0;
    for (char ch : lead) {
        const int next = ch == '\t' ? (k / 4 + 1) * 4 : k + 1;
        // Stop before a TAB that would overshoot. With a lead of 100 tabs and 202 blanks wanted,
        // 50 tabs reach column 200 and the next would reach 204.
        if (next > column) break;
        out += ch;
        k = next;
    }
    // Blanks fill what the last TAB could not reach, two in that example and never more than
    // three.
    if (out.size() < lead.size()) return out.append(static_cast<std::size_t>(column - k), ' ');
    // The whole own indent stands left of the column.
    if (k >= kIndentCeiling) return out;
    // The own indent ends short of the ceiling, so the line moves right only as far as the
    // ceiling: 10 tabs (column 40) with 200 blanks wanted become 128 blanks.
    return std::string(ceiling, ' ');
}

std::string limit_indent_growth(std::string_view before, std::string after) {
    const std::vector<std::string> old_lines = split_lines(before);
    std::vector<std::string> lines = split_lines(after);
    // Lines are paired by index, so with differing counts no old indent can be assigned and the
    // layout is returned untouched.
    if (lines.size() != old_lines.size()) return after;
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view lead = lead_of(lines[i]);
        const std::string_view old_lead = lead_of(old_lines[i]);
        if (lead.size() <= std::max(static_cast<std::size_t>(kIndentCeiling), old_lead.size())) continue;
        // Both views point into strings of the two lists; the new line is fully built before the
        // assignment replaces the one that lead refers to.
        lines[i] = indent_for(lead, old_lead) + lines[i].substr(lead.size());
        changed = true;
    }
    // With nothing changed the input itself is returned, which keeps CRs that splitting dropped.
    return changed ? join_lines(lines) : after;
}

namespace {

// Both ends belong to the range.
struct CharRange {
    char32_t first, last;
};

// Characters a monospaced screen gives two columns.
constexpr CharRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FA},
    {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},
    {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};
// Characters that take no column of their own.
constexpr CharRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

template <std::size_t N>
bool in_ranges(const CharRange (&ranges)[N], char32_t c) {
    // Finds the first range ending at or after c, so a table must stay ascending and free of
    // overlaps. For 0x2616 that is 0x2648 to 0x2653, which starts past it, so the answer is false.
    const auto it = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                                     [](const CharRange& r, char32_t v) { return r.last < v; });
    return it != std::end(ranges) && it->first <= c;
}

// The character at text[i] and its byte count; a byte that starts no well-formed character is one
// character of its own.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& len) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Set before any early return, so a caller adding len always moves on, even over a malformed
    // byte.
    len = 1;
    if (b < 0x80) return b;
    // Continuation bytes, 0xC0, 0xC1 and anything from 0xF5 up start no character and give 0.
    const std::size_t n = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return b;
    // The lead byte's payload comes first, then six bits per following byte: E4 B8 AD goes 0x4,
    // 0x138, 0x4E2D.
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char x = static_cast<unsigned char>(text[i + k]);
        if ((x & 0xC0) != 0x80) return b;
        c = (c << 6) | (x & 0x3F);
    }
    len = n;
    return c;
}

}  // namespace

int char_columns(char32_t c) {
    // Both tables start at 0x300 or later, so no search is needed; a malformed byte, returned as
    // its own value below 0x100, also gets its one column here.
    if (c < 0x300) return 1;
    if (in_ranges(kZeroWidth, c)) return 0;
    return in_ranges(kWide, c) ? 2 : 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++w;
            ++i;
            continue;
        }
        std::size_t len = 1;
        w += static_cast<std::size_t>(char_columns(decode_at(text, i, len)));
        i += len;
    }
    return w;
}

int text_width(std::string_view text) {
    int k = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\t') {
            // The stop depends on the column reached so far, so the text must begin at column 0:
            // "ab\tc" goes 1, 2, 4, 5.
            k = (k / 4 + 1) * 4;
            ++i;
            continue;
        }
        std::size_t len = 1;
        k += char_columns(decode_at(text, i, len));
        i += len;
    }
    return k;
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences survive and the length does not
// change.
std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace orvane
