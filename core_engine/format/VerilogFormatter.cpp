// The formatter pipeline, block detection and indentation, and the module-level pass.
#include "format/VerilogFormatter.h"

#include "format/FormatPatterns.h"

namespace orvane {

namespace {

// The text as split_lines and join_lines give it: one CR before each LF and at the end removed.
std::string drop_line_end_crs(std::string_view src) {
    std::string out;
    out.reserve(src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
        if (src[i] != '\r' || (i + 1 < src.size() && src[i + 1] != '\n')) out += src[i];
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

    // Literals are hidden first, so that no pass, the splitting included, sees or cuts them.
    // Line ends become LF before anything is hidden, so that no hidden piece keeps a CR.
    HiddenText hidden;
    std::string text = hide_block_comments(drop_line_end_crs(src), hidden);
    kept_pieces_.clear();
    for (const HiddenPiece& piece : hidden.pieces) kept_pieces_.push_back(piece.keeps_lead);
    text = split_multi_decl_lines(text);
    written_indents_.clear();
    for (const std::string& line : split_lines(text)) written_indents_.push_back(indent_width(line));
    if (!is_name_list_header(text)) text = align_ansi_ports(text);
    text = align_port_decls(text);
    text = align_signal_decls(text);
    text = align_parameters(text);
    text = indent_blocks(text);
    text = group_blank_lines(text);
    text = align_instances(text);
    text = module_level_pass(text);
    text = group_blank_lines(text);
    text = restore_block_comments(text, hidden);

    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    text.resize(n);
    text += '\n';
    return text;
}

namespace {

// A line that holds nothing but a comment: a line comment, or a hidden block comment (with at most a
// line comment behind it).
bool is_comment_only(std::string_view t, const PlaceholderHead& placeholders) {
    if (t.substr(0, 2) == "//") return true;
    std::size_t index = 0, end = 0;
    if (!placeholders.parse(t, 0, index, end)) return false;
    const std::string_view rest = trim_ws(t.substr(end));
    return rest.empty() || rest.substr(0, 2) == "//";
}

// A line that holds no statement: a comment, or a compiler directive (a macro call is a statement).
bool is_aside(std::string_view t, const PlaceholderHead& placeholders) {
    if (is_comment_only(t, placeholders)) return true;
    if (t.empty() || t.front() != '`') return false;
    static constexpr std::string_view kDirectives[] = {
        "ifdef", "ifndef", "elsif", "else", "endif", "undef", "undefineall", "include", "timescale",
        "default_nettype", "resetall", "celldefine", "endcelldefine", "pragma", "line", "begin_keywords",
        "end_keywords", "unconnected_drive", "nounconnected_drive"};
    std::size_t e = 1;
    while (e < t.size() && is_word_char(t[e])) ++e;
    const std::string_view word = t.substr(1, e - 1);
    for (std::string_view d : kDirectives)
        if (word == d) return true;
    return false;
}

}  // namespace

bool VerilogFormatter::is_control_head(std::string_view code) {
    const auto& P = Patterns();
    // «end else» leaves its statement to the next line as a bare else does.
    const bool has_else = code.find("else") != std::string_view::npos;
    return m_.Search(P.if_head, code) ||
           (has_else && (m_.Search(P.else_head, code) || m_.Search(P.else_tail, code))) ||
           m_.Search(P.for_head, code) || m_.Search(P.while_head, code) || m_.Search(P.repeat_head, code) ||
           m_.Search(P.foreach_head, code) || m_.Search(P.forever_head, code) || m_.Search(P.do_head, code);
}

bool VerilogFormatter::statement_goes_on(const std::vector<std::string>& lines, int k) {
    const std::string_view code = trim_ws(strip_line_comment(lines[k]));
    if (is_control_head(code)) return true;
    for (int j = k + 1; j < static_cast<int>(lines.size()); ++j) {
        const std::string_view t = trim_ws(lines[j]);
        if (t.empty() || is_aside(t, placeholders_)) continue;
        return t.substr(0, 4) == "else" && (t.size() == 4 || !is_word_char(t[4]));
    }
    return false;
}

int VerilogFormatter::find_always_end(const std::vector<std::string>& lines, int head) {
    const int last = static_cast<int>(lines.size()) - 1;
    if (head < 0 || head > last) return last;
    const auto& P = Patterns();
    // A begin-less block ends at its last non-blank line: the empty lines that grouping puts behind
    // a one-line block must not make it a block on the next run.
    auto last_filled = [&](int k) {
        while (k > head && trim_ws(lines[k]).empty()) --k;
        return k;
    };
    int depth = 0, nest = 0;  // nest: open case and fork statements
    bool seen_begin = false;
    for (int k = head; k <= last; ++k) {
        const std::string_view code = strip_line_comment(lines[k]);
        const int b = m_.Count(P.begin_word, code);
        if (!seen_begin && b > 0) seen_begin = true;
        depth += b - m_.Count(P.end_word, code);
        int closes = 0;
        if (code.find("case") != std::string_view::npos || code.find("fork") != std::string_view::npos ||
            code.find("join") != std::string_view::npos) {
            closes = m_.Count(P.endcase_word, code) + m_.Count(P.join_word, code);
            nest += m_.Count(P.case_word, code) + m_.Count(P.fork_open, code) - closes;
        }
        const std::string_view t = trim_ws(lines[k]);
        if (seen_begin) {
            if (depth != 0) continue;
            if (k > head && nest > 0 && m_.Matches(P.block_stop, t)) return last_filled(k - 1);
            if (nest > 0) continue;  // a begin inside a case item: the block goes on to its endcase
            // An "end" that an else follows closes a branch, not the block: it runs on to the last branch.
            if (k > head && (t.empty() || is_aside(t, placeholders_))) continue;  // between an else and its statement
            if (k == head || !statement_goes_on(lines, k)) return k;
            continue;
        }
        // Without begin, the block ends before an end that closes the block around it, and behind its
        // one statement once that is complete and no else follows.
        if (k > head && (depth < 0 || m_.Matches(P.block_stop, t))) return last_filled(k - 1);
        const std::string_view c = trim_ws(code);
        const bool complete = !c.empty() && (c.back() == ';' || closes > 0);
        if (nest <= 0 && complete && !statement_goes_on(lines, k)) return k;
    }
    return seen_begin ? last : last_filled(last);
}

int VerilogFormatter::find_generate_end(const std::vector<std::string>& lines, int gen) {
    const auto& P = Patterns();
    const int last = static_cast<int>(lines.size()) - 1;
    // Counted as words, so that «end endgenerate» on one line ends the block too.
    int depth = 1;
    for (int k = gen + 1; k <= last; ++k) {
        const std::string_view code = strip_line_comment(lines[k]);
        depth += m_.Count(P.generate_word, code) - m_.Count(P.endgenerate_word, code);
        if (depth <= 0) return k;
    }
    return last;
}

std::string VerilogFormatter::indent_blocks(std::string_view text) {
    std::vector<std::string> lines = split_lines(text);
    indent_by_nesting(lines, written_indents_);
    written_indents_.clear();
    return join_lines(lines);
}

std::string VerilogFormatter::module_level_pass(std::string_view text) {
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
        std::string out(t.substr(0, kw));
        if (!rest.empty()) (out += ' ') += rest;
        if (!comment.empty()) (out += ' ') += comment;
        line = std::move(out);
    }
    // The instance pass rebuilt lines at their head's depth; the walk settles the rest.
    indent_by_nesting(lines);
    return join_lines(lines);
}

}  // namespace orvane
