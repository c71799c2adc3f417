// Declaration splitting, the column rule, packed-range padding and declaration groups.
#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"

namespace orvane {

namespace {

// Breaks a line holding several port declarations or named connections into one line per item, and
// supplies the arithmetic that sets declarations in columns. Splitting runs from the whole text
// down to one line, where an empty result means the line stays as it is. For a table row, widths
// become column starts, these become the cell offsets of that row, and the offsets become padding.
// Range padding and grouping stand apart: they work on plain strings and line indices and keep no
// state between calls.
bool starts_with_direction(std::string_view rest) {
    for (std::string_view kw : {"input", "output", "inout"}) {
        if (rest.size() < kw.size()) continue;
        if (equals_lower_ascii(rest.substr(0, kw.size()), kw)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> VerilogFormatter::split_decl_items(std::string_view rest) {
    const auto& P = Patterns();
    // The indentation must already be off: both tests look at the very first character.
    const bool port = !rest.empty() && starts_with_direction(rest);
    const bool conn = !rest.empty() && rest.front() == '.';
    if (!port && !conn) return {};
    const std::size_t cpos = line_comment_start(rest);
    const std::string_view comment = cpos == std::string_view::npos ? std::string_view{} : rest.substr(cpos);
    const std::string_view code = rest.substr(0, cpos == std::string_view::npos ? rest.size() : cpos);
    const FormatRegex& re = port ? P.split_keyword : P.split_connection;
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (pos <= code.size() && m_.Search(re, code, pos)) {
        starts.push_back(m_.Start(0));
        // An empty match moves on by one character, otherwise the same spot would match forever.
        // The step may pass the end of the code, which the loop condition catches.
        pos = m_.End(0) > m_.Start(0) ? m_.End(0) : m_.End(0) + 1;
    }
    if (starts.size() < 2) return {};
    // Each piece runs to the start of the next match, so no text of the line is lost; text ahead of
    // the first match joins the first piece. The comment stays behind the code it followed: on the
    // last piece.
    std::vector<std::string> pieces;
    // With matches at 0 and 9 in 16 characters of code, the pieces are [0, 9) and [9, 16).
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t from = i == 0 ? 0 : starts[i];
        const std::size_t to = i + 1 < starts.size() ? starts[i + 1] : code.size();
        std::string piece(trim_right_ws(code.substr(from, to - from)));
        if (i + 1 == starts.size() && !comment.empty()) (piece += ' ') += comment;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::string VerilogFormatter::split_multi_decl_lines(std::string_view text) {
    const std::vector<std::string> lines = split_lines(text);
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& raw : lines) {
        const std::string_view line = trim_right_chars(raw, "\r");
        std::size_t ind = 0;
        while (ind < line.size() && is_re_space(line[ind])) ++ind;
        const std::vector<std::string> pieces = split_decl_items(line.substr(ind));
        if (pieces.empty()) {
            // The untrimmed line goes out, so a line that is not split keeps its carriage return.
            out.push_back(raw);
            continue;
        }
        for (const std::string& piece : pieces) out.push_back(std::string(line.substr(0, ind)) + piece);
    }
    return join_lines(out);
}

std::vector<int> column_starts(const std::vector<int>& widths) {
    std::vector<int> starts(widths.size() + 1, 0);
    // The next start is the first multiple of 4 beyond the cell's end, so at least one blank
    // follows. Widths 3 and 4 give starts 0, 4 and 12; a width of 0 still takes 4.
    for (std::size_t k = 0; k < widths.size(); ++k) starts[k + 1] = ((starts[k] + widths[k] + 4) / 4) * 4;
    return starts;
}

std::vector<std::size_t> cell_columns(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    const std::vector<int> starts = column_starts(widths);
    std::vector<std::size_t> out(widths.size() + 1, 0);
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const std::size_t cell = k < cells.size() ? display_width(cells[k]) : 0;
        const std::size_t span = static_cast<std::size_t>(starts[k + 1] - starts[k]);
        // A cell wider than its column pushes the later ones right but keeps one blank: span 4
        // with a cell of 6 advances by 7.
        out[k + 1] = out[k] + std::max(span, cell + 1);
    }
    return out;
}

std::string render_row(std::string_view prefix, const std::vector<std::string>& cells,
                       const std::vector<int>& widths, std::string_view comment) {
    const std::vector<std::size_t> at = cell_columns(cells, widths);
    std::string row(prefix);
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const std::string_view cell = k < cells.size() ? std::string_view(cells[k]) : std::string_view{};
        row += cell;
        // This unsigned difference cannot wrap, because cell_columns advances by at least the
        // cell's width plus one.
        row.append(at[k + 1] - at[k] - display_width(cell), ' ');
    }
    row += comment;
    row.resize(trim_right_ws(row).size());
    return row;
}

PackedRangeParts split_packed_range(std::string_view range) {
    PackedRangeParts r;
    if (range.size() < 2 || range.front() != '[') return r;
    const std::size_t close = range.find(']');
    if (close == std::string_view::npos) return r;
    const std::string_view inner = range.substr(1, close - 1);
    int depth = 0;
    std::size_t split = std::string_view::npos;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '(') ++depth;
        else if (c == ')') depth = std::max(0, depth - 1);
        else if (c == ':' && depth == 0) {
            // Both halves of a «::» are passed over. In «pkg::W-1:0» only the colon at 8 splits,
            // giving «pkg::W-1» and «0».
            const bool before = i > 0 && inner[i - 1] == ':';
            const bool after = i + 1 < inner.size() && inner[i + 1] == ':';
            if (!before && !after) split = i;
        }
    }
    r.ok = true;
    if (split == std::string_view::npos) {
        r.msb = std::string(trim_ws(inner));
        return r;
    }
    r.has_colon = true;
    r.msb = std::string(trim_ws(inner.substr(0, split)));
    r.lsb = std::string(trim_ws(inner.substr(split + 1)));
    return r;
}

std::string pad_packed_range(std::string_view range, std::size_t msb_width, std::size_t lsb_width) {
    const PackedRangeParts p = split_packed_range(range);
    if (!p.ok || !p.has_colon) return std::string(range);
    std::string out = "[";
    // Bounds are right-aligned: «[7:0]» with widths 2 and 1 becomes «[ 7:0]». The size test keeps
    // the subtraction from wrapping when a bound is wider.
    if (p.msb.size() < msb_width) out.append(msb_width - p.msb.size(), ' ');
    out += p.msb;
    out += ':';
    if (p.lsb.size() < lsb_width) out.append(lsb_width - p.lsb.size(), ' ');
    out += p.lsb;
    out += ']';
    // Whatever follows the first bracket pair, such as a further dimension, is carried over
    // unchanged.
    out += range.substr(range.find(']') + 1);
    return out;
}

// Both ends are inclusive and clamped to the text; an empty span counts as true.
bool only_blank_or_comment_lines(const std::vector<std::string>& lines, int a, int b) {
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(lines.size()); ++i) {
        const std::string_view t = trim_ws(lines[i]);
        if (!t.empty() && t.substr(0, 2) != "//") return false;
    }
    return true;
}

std::vector<std::vector<int>> declaration_groups(const std::vector<std::string>& lines,
                                                 const std::vector<int>& accepted) {
    std::vector<std::vector<int>> groups;
    for (int idx : accepted) {
        if (!groups.empty()) {
            const int prev = groups.back().back();
            if (idx == prev + 1 || only_blank_or_comment_lines(lines, prev + 1, idx - 1)) {
                groups.back().push_back(idx);
                continue;
            }
        }
        groups.push_back({idx});
    }
    return groups;
}

}  // namespace orvane
