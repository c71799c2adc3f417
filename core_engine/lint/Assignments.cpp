// Continuous assignments: targets and right-hand sides, found by one forward scan.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

namespace orvane::lint {

std::vector<std::string> split_targets(std::string_view lhs) {
    std::vector<std::string> out;
    lhs = trim_view(lhs);
    if (lhs.empty()) return out;
    auto add = [&](std::string_view piece) {
        const std::string_view id = leading_identifier(piece);
        if (!id.empty()) out.emplace_back(id);
    };
    if (lhs[0] != '{') {
        add(lhs);
        return out;
    }
    int depth = 0;
    std::size_t piece_start = 1;
    for (std::size_t i = 1; i < lhs.size(); ++i) {
        const char c = lhs[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                // The last piece is cut once more at every ',' (nested braces leave some inside).
                const std::string_view last = lhs.substr(piece_start, i - piece_start);
                std::size_t s = 0;
                while (true) {
                    const std::size_t comma = last.find(',', s);
                    add(last.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s));
                    if (comma == std::string_view::npos) break;
                    s = comma + 1;
                }
                return out;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            add(lhs.substr(piece_start, i - piece_start));
            piece_start = i + 1;
        }
    }
    return out;  // no closing brace: the last piece is dropped
}

void extract_assigns(std::string_view text, LintModel& model) {
    const LineIndex lines(text);
    const std::size_t n = text.size();
    // The operator and ';' searches move only forward: each occurrence of the keyword
    // starts at or after the previous one, so the found positions can be reused.
    std::size_t op_cache = std::string_view::npos, op_from = 0;
    bool op_known = false;
    std::size_t semi_cache = std::string_view::npos, semi_from = 0;
    bool semi_known = false;

    auto find_op = [&](std::size_t from) {
        if (op_known && from >= op_from && (op_cache == std::string_view::npos || op_cache >= from)) return op_cache;
        std::size_t q = from;
        std::size_t found = std::string_view::npos;
        while (q < n) {
            q = text.find('=', q);
            if (q == std::string_view::npos) break;
            const char before = q > 0 ? text[q - 1] : '\0';
            if (before == '=' || before == '<' || before == '>' || before == '!') {
                q += 1;
                continue;
            }
            if (q + 1 < n && text[q + 1] == '=') {
                q += 2;
                continue;
            }
            found = q;
            break;
        }
        op_known = true;
        op_from = from;
        op_cache = found;
        return found;
    };
    auto find_semi = [&](std::size_t from) {
        if (semi_known && from >= semi_from && (semi_cache == std::string_view::npos || semi_cache >= from))
            return semi_cache;
        semi_known = true;
        semi_from = from;
        semi_cache = text.find(';', from);
        return semi_cache;
    };

    // Last '[' or '{' before a position; the operator positions only move forward.
    std::size_t brace_scan = 0, last_brace = std::string_view::npos;
    auto last_brace_before = [&](std::size_t end) {
        for (; brace_scan < end; ++brace_scan)
            if (text[brace_scan] == '[' || text[brace_scan] == '{') last_brace = brace_scan;
        return last_brace;
    };

    std::size_t p = 0;
    while (true) {
        const std::size_t at = text.find("assign", p);
        if (at == std::string_view::npos) return;
        p = at + 6;
        if (at > 0 && is_word_byte(text[at - 1])) continue;
        if (p < n && !is_space(text[p])) continue;
        while (p < n && is_space(text[p])) ++p;
        const std::size_t op = find_op(p);
        if (op == std::string_view::npos) return;
        const std::size_t semi = find_semi(op + 1);
        if (semi == std::string_view::npos) return;
        LintAssign a;
        a.lhs = trim_view(text.substr(p, op - p));
        const std::size_t lb = last_brace_before(op);
        a.lhs_select = lb != std::string_view::npos && lb >= p;
        a.rhs = trim_view(text.substr(op + 1, semi - op - 1));
        if (!a.lhs.empty() && a.lhs[0] == '{') model.budget.charge(a.lhs.size());
        a.targets = split_targets(a.lhs);
        if (!a.targets.empty()) a.target = a.targets.front();
        a.line = lines.line_of(at);
        a.place.pos = at;
        model.assigns.push_back(std::move(a));
    }
}

}  // namespace orvane::lint
