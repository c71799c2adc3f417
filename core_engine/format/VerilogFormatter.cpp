// The formatter pipeline and the module-level pass.
#include "format/VerilogFormatter.h"

#include "format/FormatPatterns.h"
#include "format/orvane.h"

#include <algorithm>

namespace orvane {

long long output_bound(std::string_view src) {
    return orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'));
}

namespace {

// The text with LF line ends: every CR among the blanks in front of an LF or the end is removed
// (the blanks stay). Removing only one CR of «\r\r\n» would leave «\r\n», and a CR left among the
// trailing blanks («// x\r \n») hides the line from the patterns until a pass trims it; either way
// the next format would change the output again.
std::string drop_line_end_crs(std::string_view src) {
    auto trailing = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::string out;
    out.reserve(src.size());
    for (std::size_t i = 0; i < src.size();) {
        if (src[i] != '\r') {
            out += src[i++];
            continue;
        }
        std::size_t j = i;
        while (j < src.size() && trailing(src[j])) ++j;
        const bool line_end = j == src.size() || src[j] == '\n';
        for (; i < j; ++i)
            if (!line_end || src[i] != '\r') out += src[i];
    }
    return out;
}

}  // namespace

bool VerilogFormatter::is_python_script(std::string_view text) {
    const auto& P = Patterns();
    if (!m_.Search(P.python_guard, text)) return false;
    return !m_.Search(P.sv_import, text);
}

std::string VerilogFormatter::Format(std::string_view src) {
    if (is_blank_text(src)) return "\n";
    if (is_python_script(src)) return std::string(src);

    // No pass may lay out more than the whole formatted text may hold.
    budget_.set_limit(static_cast<std::size_t>(output_bound(src)));
    // Literals are hidden first, so that no pass, the splitting included, sees or cuts them.
    // Line ends become LF before anything is hidden, so that no hidden piece keeps a CR.
    HiddenText hidden;
    const std::string source = drop_line_end_crs(src);
    std::string text = hide_block_comments(source, hidden);
    const std::string hidden_source = text;
    const std::vector<PieceLayout> pieces = piece_layouts(hidden);
    text = split_multi_decl_lines(text);
    std::vector<int> written_indents;
    for (const std::string& line : split_lines(text)) written_indents.push_back(indent_width(line));
    const std::string unaligned = text;
    if (!is_name_list_header(text)) text = align_ansi_ports(text);
    text = align_port_decls(text);
    text = align_signal_decls(text);
    text = align_parameters(text);
    // A row laid out under a head far right of it stands no further right than the ceiling allows.
    text = limit_indent_growth(unaligned, std::move(text));
    text = indent_blocks(text, written_indents, pieces);
    text = group_blank_lines(text);
    text = align_instances(text);
    text = module_level_pass(text, pieces);
    text = group_blank_lines(text);
    text = restore_block_comments(text, hidden);
    text = keep_comment_continuations(source, hidden_source, hidden, std::move(text));

    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    text.resize(n);
    text += '\n';
    return text;
}

std::string VerilogFormatter::indent_blocks(std::string_view text, const std::vector<int>& written,
                                            const std::vector<PieceLayout>& pieces) {
    std::vector<std::string> lines = split_lines(text);
    indent_by_nesting(lines, written, pieces);
    return join_lines(lines);
}

std::string VerilogFormatter::module_level_pass(std::string_view text, const std::vector<PieceLayout>& pieces) {
    const auto& P = Patterns();
    std::vector<std::string> lines = split_lines(text);
    for (auto& line : lines) {
        const std::string_view t = trim_ws(line);
        if (t.empty() || !m_.Matches(P.endmodule_line, t)) continue;
        // The keyword as written, then whatever followed it (an end label, a second item), then the
        // comment; only the blanks between them change.
        const std::size_t kw = m_.End(0);
        const std::size_t cpos = line_comment_start(t);
        const std::string_view comment = cpos == std::string_view::npos ? std::string_view{} : t.substr(cpos);
        std::string_view rest = t.substr(kw, (cpos == std::string_view::npos ? t.size() : cpos) - kw);
        rest = trim_ws(rest);
        // The indent stays for the walk below, which places the line from it.
        std::string out(std::string_view(line).substr(0, line.size() - trim_left_ws(line).size()));
        out += t.substr(0, kw);
        if (!rest.empty()) (out += ' ') += rest;
        if (!comment.empty()) (out += ' ') += comment;
        line = std::move(out);
    }
    // The instance pass rebuilt lines at their head's depth; the walk settles the rest.
    indent_by_nesting(lines, {}, pieces);
    return join_lines(lines);
}

}  // namespace orvane
