// Module instantiations with their connected signals, and the remaining first uses.
#include "lint/LintExtract.h"
#include "lint/LintRegex.h"
#include "lint/LintText.h"

namespace orvane::lint {

namespace {

// Finds module instantiations line by line, records them in the model and notes the signals their
// connections name. extract_instances drops lines by first word and by shape before it runs the
// head pattern, then gathers the lines up to ");" as connection text. That text is read as named
// connections, and as a positional list only when no line held a named one.
// collect_used_identifiers is a separate pass over the model's assignments and always blocks, so
// both lists must be filled before it runs.
bool is_skip_word(std::string_view w) {
    static constexpr std::string_view kSkip[] = {"module", "input",  "output",  "inout", "wire",     "reg",
                                                 "assign", "always", "initial", "end",   "endmodule"};
    for (const std::string_view s : kSkip)
        if (equals_ci(w, s)) return true;
    return false;
}

bool all_word_bytes(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_word_byte(c)) return false;
    return true;
}

// \w+\s*\( anywhere in s.
bool has_call_open(std::string_view s) {
    // Works back from each parenthesis over blanks, so "#(" and "((" are passed over and "u1 (" is
    // accepted.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '(') continue;
        std::size_t k = i;
        while (k > 0 && is_space(s[k - 1])) --k;
        if (k > 0 && is_word_byte(s[k - 1])) return true;
    }
    return false;
}

// Whether the head can match the head pattern at all: a name, blanks, then a '#' or a second name
// followed by '(' after blanks. Spares the pattern the lines that are statements.
bool may_be_head(std::string_view h) {
    if (h.empty() || !is_ident_start(h[0])) return false;
    std::size_t k = word_end(h, 0);
    const std::size_t blanks = k;
    k = skip_spaces(h, k);
    // At least one blank must follow the first name, so a call such as "foo(" is turned away here.
    if (k == blanks || k >= h.size()) return false;
    if (h[k] == '#') return true;
    if (!is_ident_start(h[k])) return false;
    k = skip_spaces(h, word_end(h, k));
    return k < h.size() && h[k] == '(';
}

// Keeps the parenthesis of the last connection: ".q(out));" becomes ".q(out)", because the first
// ");" starts at the second parenthesis. Text without ");" comes back whole.
std::string_view cut_before_close(std::string_view s) {
    const std::size_t c = s.find(");");
    return c == std::string_view::npos ? s : s.substr(0, c);
}

// Serves both positional lists and the inside of a concatenation. Each piece between commas gives
// at most one name, its leading identifier; keywords and numbers are dropped.
void note_piece_uses(LintModel& model, std::string_view text, int line) {
    std::size_t s = 0;
    while (true) {
        const std::size_t comma = text.find(',', s);
        const std::string_view part =
            text.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s);
        const std::string_view id = leading_identifier(part);
        if (!id.empty() && !is_lint_keyword(id) && !is_number_text(id)) note_first_use(model, id, line);
        if (comma == std::string_view::npos) break;
        s = comma + 1;
    }
}

// Matches of \.\w+\s*\(\s*([^)]+?)\s*\) in one connection text; returns whether any was found.
bool named_connections(LintModel& model, std::string_view text, int line) {
    bool found = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        const std::size_t dot = text.find('.', i);
        if (dot == std::string_view::npos) return found;
        std::size_t k = dot + 1;
        while (k < n && is_word_byte(text[k])) ++k;
        // No name after the dot, as in ".*": the search resumes just past it.
        if (k == dot + 1) {
            i = dot + 1;
            continue;
        }
        while (k < n && is_space(text[k])) ++k;
        if (k >= n || text[k] != '(') {
            i = dot + 1;
            continue;
        }
        const std::size_t close = text.find(')', k + 1);
        if (close == std::string_view::npos) return found;  // no later '.' can close either
        // An empty ".q()" does not count as found, so it alone does not rule out the positional
        // reading.
        if (close == k + 1) {
            i = dot + 1;
            continue;
        }
        found = true;
        const std::string_view expr = trim_view(text.substr(k + 1, close - k - 1));
        if (!expr.empty() && expr[0] == '{') {
            // Strips the outer braces, so "{a, b}" is split as "a, b"; the size test keeps a lone
            // '{' from wrapping the subtraction.
            std::string_view inner = expr.size() >= 2 ? expr.substr(1, expr.size() - 2) : std::string_view();
            note_piece_uses(model, inner, line);
        } else {
            note_used_identifiers(model, expr, line);
        }
        i = close + 1;
    }
}

}  // namespace

void extract_instances(std::string_view text, LintModel& model) {
    // Blank runs are taken whole, so a line that fails is read once whatever its blanks.
    static const LintRegex head_re(
        "^([a-zA-Z_][\\w$]*)\\s++(?:#\\s*+\\(.*?\\)\\s++)?([a-zA-Z_][\\w$]*)\\s*+\\(\\s*+(.*)", true);
    const std::vector<std::string_view> lines = split_lines_no_cr(text, model.index);
    std::size_t w = 0;
    std::string joined;
    while (w < lines.size()) {
        const std::string_view line = trim_left_view(lines[w]);
        if (line.empty()) {
            ++w;
            continue;
        }
        {
            std::size_t k = 0;
            while (k < line.size() && is_space(line[k])) ++k;
            std::size_t e = k;
            while (e < line.size() && is_word_byte(line[e])) ++e;
            if (is_skip_word(line.substr(k, e - k))) {
                ++w;
                continue;
            }
        }
        std::string_view head = line;
        std::size_t head_last = w;
        // A type name alone on its line takes in up to four following lines, until a word followed
        // by '(' appears: "fifo" and "u1 (" become "fifo u1 (".
        if (all_word_bytes(line)) {
            joined.assign(line);
            for (std::size_t a = 1; a <= 4 && w + a < lines.size(); ++a) {
                joined.push_back(' ');
                joined.append(trim_right_view(lines[w + a]));
                head_last = w + a;
                if (has_call_open(joined)) break;
            }
            head = joined;
        }
        RegexMatch m;
        // A failed head moves on by one line only, so lines that were joined to it are still tried
        // as heads themselves.
        if (!may_be_head(head) || !head_re.match_at(head, 0, m)) {
            ++w;
            continue;
        }
        const std::string_view type = m.group(head, 1);
        if (is_lint_keyword(type) || type == model.module_name) {
            ++w;
            continue;
        }
        const std::string name(m.group(head, 2));
        struct Conn {
            std::string_view text;
            int line;
        };
        std::vector<Conn> conns;
        std::string first_text(m.group(head, 3));  // head may be the reused join buffer
        model.buffers.push_back(std::move(first_text));
        // Joining stops at the line that brings the parenthesis, so the text after it belongs to
        // head_last, not to w. The view refers to the string the model now owns, since first_text
        // has been moved from.
        conns.push_back({model.buffers.back(), static_cast<int>(head_last)});
        std::size_t last = head_last;
        // Without a ");" this runs to the last line of the text.
        while (conns.back().text.find(");") == std::string_view::npos && last + 1 < lines.size()) {
            ++last;
            conns.push_back({trim_right_view(lines[last]), static_cast<int>(last)});
        }
        // The stored line is that of the last connection, while the position is where the head
        // starts. It is computed from line rather than head, which may point into joined and not
        // into text. A keyword as name records no instance, but its connections are still noted.
        if (!is_lint_keyword(name))
            model.instances.push_back(
                LintInstance{name, conns.back().line, {static_cast<std::size_t>(line.data() - text.data())}});
        bool any_named = false;
        // The |= operator does not short-circuit, so every line is read even after one has
        // matched.
        for (const Conn& c : conns) any_named |= named_connections(model, cut_before_close(c.text), c.line);
        if (!any_named)
            for (const Conn& c : conns) note_piece_uses(model, cut_before_close(c.text), c.line);
        // Resumes after the connection lines, so they are not tried as heads.
        w = last + 1;
    }
}

void collect_used_identifiers(LintModel& model) {
    const char* prev = nullptr;
    std::size_t prev_len = 0;
    // The comparison is by address and length, not by content, and only with the assignment just
    // before: equal text written elsewhere is still noted with its own line.
    for (const LintAssign& a : model.assigns) {
        // Assignments that share one operator share their right-hand side; the first has the smallest line.
        if (a.rhs.data() == prev && a.rhs.size() == prev_len) continue;
        prev = a.rhs.data();
        prev_len = a.rhs.size();
        note_used_identifiers(model, a.rhs, a.line);
    }
    for (const LintAlways& b : model.always_blocks) note_used_identifiers(model, b.sensitivity, b.line);
}

}  // namespace orvane::lint
