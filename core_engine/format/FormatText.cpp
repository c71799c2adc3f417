#include "format/FormatText.h"

#include <algorithm>

namespace orvane {

bool is_blank_text(std::string_view text) {
    for (char c : text)
        if (!is_ws(c)) return false;
    return true;
}

std::string_view trim_left_ws(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_ws(text[i])) ++i;
    return text.substr(i);
}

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

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        std::string_view piece = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        lines.emplace_back(piece);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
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
    if (want.size() <= std::max(ceiling, lead.size())) return std::string(want);
    const int column = indent_width(want);
    std::string out;
    int k = 0;
    for (char ch : lead) {
        const int next = ch == '\t' ? (k / 4 + 1) * 4 : k + 1;
        if (next > column) break;
        out += ch;
        k = next;
    }
    if (out.size() < lead.size()) return out.append(static_cast<std::size_t>(column - k), ' ');
    // The whole own indent stands left of the column.
    if (k >= kIndentCeiling) return out;
    return std::string(ceiling, ' ');
}

std::string limit_indent_growth(std::string_view before, std::string after) {
    const std::vector<std::string> old_lines = split_lines(before);
    std::vector<std::string> lines = split_lines(after);
    if (lines.size() != old_lines.size()) return after;
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view lead = lead_of(lines[i]);
        const std::string_view old_lead = lead_of(old_lines[i]);
        if (lead.size() <= std::max(static_cast<std::size_t>(kIndentCeiling), old_lead.size())) continue;
        lines[i] = indent_for(lead, old_lead) + lines[i].substr(lead.size());
        changed = true;
    }
    return changed ? join_lines(lines) : after;
}

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace orvane
