// Line classes and the blank lines between runs of different kinds.
#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"

#include <initializer_list>

namespace orvane {

namespace {

bool is_block_kind(LineKind k) {
    return k == "ALWAYS" || k == "INITIAL" || k == "GENERATE" || k == "FUNCTION" || k == "INST";
}
bool is_declaration_kind(LineKind k) { return k == "SIGNAL" || k == "PARAM" || k == "INTEGER"; }

// Words that the language reserves: a line opening with one is no instance, whatever follows it.
bool is_reserved_head(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "modport",  "interface", "program", "package", "primitive", "macromodule", "property", "sequence",
        "assert",   "assume",    "cover",   "restrict", "expect",   "covergroup",  "checker",  "clocking",
        "class",    "import",    "export",  "return",   "wait",     "disable",     "constraint"};
    for (std::string_view k : kWords)
        if (w == k) return true;
    return false;
}

std::string_view first_word(std::string_view t) {
    std::size_t e = 0;
    while (e < t.size() && is_word_char(t[e])) ++e;
    return t.substr(0, e);
}

// The last word of `code` and what stands before it, trimmed.
std::string_view last_word(std::string_view code, std::string_view& before) {
    std::size_t b = code.size();
    while (b > 0 && is_word_char(code[b - 1])) --b;
    before = trim_right_ws(code.substr(0, b));
    return code.substr(b);
}

// A line that opens a block, a list or a branch: a begin (named or not), fork, generate, else, a
// control head without begin, a case label, an open parenthesis or brace, a list item ending in a
// comma, or a conditional-compilation branch. No blank line stands right behind it.
bool opens_block_or_list(std::string_view line, const PlaceholderHead& ph) {
    std::string_view code = trim_ws(strip_line_comment(line));
    // Hidden comments behind the code count as comments.
    for (std::size_t p; (p = code.rfind(ph.text())) != std::string_view::npos;) {
        std::size_t index = 0, end = 0;
        if (!ph.parse(code, p, index, end) || end != code.size()) break;
        code = trim_right_ws(code.substr(0, p));
    }
    if (code.empty()) return false;
    const char last = code.back();
    if (last == '(' || last == ',' || last == '{') return true;
    // A case label alone on its line opens its item too; «pkg::» ends no label.
    if (last == ':' && !(code.size() >= 2 && code[code.size() - 2] == ':')) return true;
    if (code.front() == '`') {
        const std::string_view d = first_word(code.substr(1));
        return d == "ifdef" || d == "ifndef" || d == "elsif" || d == "else";
    }
    std::string_view before;
    const std::string_view w = last_word(code, before);
    if (w == "begin" || w == "fork" || w == "generate" || w == "else" || w == "forever" || w == "do") return true;
    if (!w.empty() && !before.empty() && before.back() == ':') {
        std::string_view ignored;
        const std::string_view opener = last_word(trim_right_ws(before.substr(0, before.size() - 1)), ignored);
        if (opener == "begin" || opener == "fork") return true;
    }
    if (last == ';') return false;
    // A head whose statement follows on the next line, also one behind «generate».
    std::string_view head = code;
    for (std::string_view lead : {std::string_view("generate"), std::string_view("end"), std::string_view("else")}) {
        if (first_word(head) == lead) head = trim_left_ws(head.substr(lead.size()));
    }
    const std::string lower = to_lower_ascii(first_word(head));
    static constexpr std::string_view kHeads[] = {"if",     "for",       "while",       "repeat",       "foreach",
                                                  "case",   "casex",     "casez",       "always",       "always_ff",
                                                  "always_comb", "always_latch", "initial", "final"};
    for (std::string_view h : kHeads)
        if (lower == h) return true;
    return false;
}

// Whether the line's first byte behind its blanks may begin a routine head (its qualifiers, function, task).
bool opens_routine_like(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_re_space(line[i])) ++i;
    return i < line.size() && std::string_view("vsplft").find(line[i]) != std::string_view::npos;
}

struct Run {
    LineKind kind;
    int first;
    int last;
    int count;
};

}  // namespace

LineKind VerilogFormatter::classify_line(std::string_view line) {
    const auto& P = Patterns();
    const std::string_view t = trim_left_ws(line);
    if (t.empty()) return {};
    if (t.substr(0, 2) == "//" || t.substr(0, 2) == "/*") return {};
    // Every class opens with a word; a keyword class holds the line exactly when that whole word is one
    // of its words, as written for the block and control words, in any letter case for the others.
    const std::string_view w = first_word(t);
    if (w.empty()) return {};
    if (word_in(w, {"module", "endmodule", "begin", "end", "endcase", "endgenerate", "endif", "else", "if", "case",
                    "casex", "casez", "for", "forever", "while", "repeat"}))
        return {};
    if (word_in(w, {"unique", "unique0", "priority"}) && m_.Matches(P.kind_control, t)) return {};
    char buf[12];  // the longest of the words below, always_latch
    if (w.size() <= sizeof buf) {
        for (std::size_t i = 0; i < w.size(); ++i)
            buf[i] = w[i] >= 'A' && w[i] <= 'Z' ? static_cast<char>(w[i] - 'A' + 'a') : w[i];
        const std::string_view lw(buf, w.size());
        if (word_in(lw, {"input", "output", "inout"})) return "PORT";
        if (word_in(lw, {"wire", "reg", "logic"})) return "SIGNAL";
        if (word_in(lw, {"parameter", "localparam"})) return "PARAM";
        if (word_in(lw, {"integer", "genvar"})) return "INTEGER";
        if (lw == "assign") return "ASSIGN";
        if (word_in(lw, {"always", "always_ff", "always_comb", "always_latch"})) return "ALWAYS";
        if (lw == "initial") return "INITIAL";
        if (lw == "generate") return "GENERATE";
        if (word_in(lw, {"function", "task"})) return "FUNCTION";
    }
    // Both instance shapes hold a "(".
    if (t.find('(') != std::string_view::npos && m_.Matches(P.kind_instance, t) && !is_reserved_head(w)) return "INST";
    return {};
}

std::string VerilogFormatter::group_blank_lines(std::string_view text) {
    const auto& P = Patterns();
    const std::vector<std::string> lines = split_lines(text);
    std::vector<Run> runs;
    int routine = 0;  // open function and task bodies: their lines are no module items
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const bool inside = routine > 0;
        if (opens_routine_like(lines[i]) && m_.Search(P.routine_head, lines[i])) ++routine;
        if (routine > 0 && lines[i].find("end") != std::string::npos)
            routine = std::max(0, routine - m_.Count(P.routine_end, strip_line_comment(lines[i])));
        if (inside) continue;
        const LineKind kind = classify_line(lines[i]);
        if (kind.empty()) continue;
        if (!runs.empty() && runs.back().kind == kind && !is_block_kind(kind)) {
            runs.back().last = i;
            ++runs.back().count;
        } else {
            runs.push_back({kind, i, i, 1});
        }
    }
    if (runs.size() < 2) return std::string(text);

    std::vector<bool> blank_before(lines.size(), false);
    for (std::size_t r = 1; r < runs.size(); ++r) {
        const Run& prev = runs[r - 1];
        const Run& cur = runs[r];
        auto single_decl = [](const Run& run) { return is_declaration_kind(run.kind) && run.count == 1; };
        if (single_decl(prev) || single_decl(cur)) continue;
        bool separated = false;
        for (int k = prev.last + 1; k < cur.first && !separated; ++k) {
            const std::string_view l = trim_right_chars(lines[k], "\r");
            separated = is_blank_text(l) || m_.Matches(P.blank_stop, l);
        }
        if (separated) continue;
        // An empty line behind a continued line would end a multi-line macro early.
        const std::string_view above = trim_right_ws(lines[cur.first - 1]);
        if (!above.empty() && above.back() == '\\') continue;
        // A blank line parts two groups; it never stands right behind the line opening their block or list.
        if (opens_block_or_list(lines[cur.first - 1], placeholders_)) continue;
        blank_before[cur.first] = true;
    }

    std::vector<std::string> out;
    out.reserve(lines.size() + runs.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (blank_before[i]) out.emplace_back();
        out.push_back(lines[i]);
    }
    return join_lines(out);
}

}  // namespace orvane
