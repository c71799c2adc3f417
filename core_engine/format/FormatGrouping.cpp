// Line classes and the blank lines between runs of different kinds.
#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"

namespace orvane {

namespace {

bool is_block_kind(LineKind k) {
    return k == "ALWAYS" || k == "INITIAL" || k == "GENERATE" || k == "FUNCTION" || k == "INST";
}
bool is_declaration_kind(LineKind k) { return k == "SIGNAL" || k == "PARAM" || k == "INTEGER"; }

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
    if (m_.Matches(P.kind_module, t) || m_.Matches(P.kind_block_word, t) || m_.Matches(P.kind_control, t))
        return {};
    if (t == ");" || t.front() == '.') return {};
    if (m_.Matches(P.kind_port, t)) return "PORT";
    if (m_.Matches(P.kind_signal, t)) return "SIGNAL";
    if (m_.Matches(P.kind_param, t)) return "PARAM";
    if (m_.Matches(P.kind_integer, t)) return "INTEGER";
    if (m_.Matches(P.kind_assign, t)) return "ASSIGN";
    if (m_.Matches(P.kind_always, t)) return "ALWAYS";
    if (m_.Matches(P.kind_initial, t)) return "INITIAL";
    if (m_.Matches(P.kind_generate, t)) return "GENERATE";
    if (m_.Matches(P.kind_function, t)) return "FUNCTION";
    if (m_.Matches(P.kind_instance, t)) return "INST";
    return {};
}

std::string VerilogFormatter::group_blank_lines(std::string_view text) {
    const auto& P = Patterns();
    const std::vector<std::string> lines = split_lines(text);
    std::vector<Run> runs;
    int routine = 0;  // open function and task bodies: their lines are no module items
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const bool inside = routine > 0;
        if (m_.Search(P.routine_head, lines[i])) ++routine;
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
