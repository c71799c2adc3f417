// Port, signal and parameter alignment: each declaration group becomes a table by the column rule.
#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"

#include <algorithm>
#include <iterator>

namespace orvane {

namespace {

// Reads a line list as one text with LF between the lines, passing over line comments: a bracket in
// a comment is no bracket of the code.
class LineCursor {
public:
    LineCursor(const std::vector<std::string>& lines, LinePos p) : lines_(lines), p_(p) { skip_comment(); }
    bool at_end() const {
        const int last = static_cast<int>(lines_.size()) - 1;
        return p_.line > last || (p_.line == last && p_.col >= lines_[last].size());
    }
    char get() const {
        const std::string& l = lines_[p_.line];
        return p_.col < l.size() ? l[p_.col] : '\n';
    }
    void next() {
        if (p_.col < lines_[p_.line].size()) {
            ++p_.col;
        } else {
            ++p_.line;
            p_.col = 0;
        }
        skip_comment();
    }
    LinePos pos() const { return p_; }

private:
    void skip_comment() {
        if (p_.line < 0 || p_.line >= static_cast<int>(lines_.size())) return;
        const std::string& l = lines_[p_.line];
        if (p_.col + 1 < l.size() && l[p_.col] == '/' && l[p_.col + 1] == '/') p_.col = l.size();
    }

    const std::vector<std::string>& lines_;
    LinePos p_;
};

std::string match_text(const FormatMatcher& m, int group) { return std::string(m.Group(group)); }

// A declaration line's code, up to its first "//", and its comment: the patterns read the code alone,
// so that a value never reaches into the comment, whose text the layout must not touch.
std::string_view code_of(std::string_view line) {
    const std::size_t c = line_comment_start(line);
    return c == std::string_view::npos ? line : line.substr(0, c);
}
std::string comment_of(std::string_view line) {
    const std::size_t c = line_comment_start(line);
    return c == std::string_view::npos ? std::string() : std::string(line.substr(c));
}

// Whether some "=" of the code has a word in front of it, blanks between them allowed, as every
// parameter row's "=" has its name.
bool has_named_eq(std::string_view code) {
    for (std::size_t p = code.find('='); p != std::string_view::npos; p = code.find('=', p + 1)) {
        std::size_t q = p;
        while (q > 0 && is_re_space(code[q - 1])) --q;
        if (q > 0 && is_word_char(code[q - 1])) return true;
    }
    return false;
}

// "^\s*\)" replaced by ")".
void strip_before_close_paren(std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && is_re_space(line[i])) ++i;
    if (i < line.size() && line[i] == ')') line.erase(0, i);
}

// A line that no pattern fits: its text without leading blanks, behind the rows' indent. A directive
// that a compiler reads only at a line's start stays as written.
std::string reindent(std::string_view line, std::string_view prefix) {
    const std::string_view t = trim_left_ws(line);
    if (is_line_start_directive(trim_right_ws(t))) return std::string(line);
    return t.empty() ? std::string() : std::string(prefix) + std::string(t);
}

// Where a port list's lines go: the rows in the column of a first port written behind the "(", else one
// step deeper than the module's head; the ")" in the head's column.
struct PortListLayout {
    std::string prefix;
    std::string close_indent;
    std::size_t first = std::string::npos;  // where a first port starts in the open line
};

PortListLayout port_list_layout(const std::vector<std::string>& lines, const PortListLocation& loc,
                                const PlaceholderHead& ph) {
    PortListLayout out;
    const int head = indent_width(lines[static_cast<std::size_t>(loc.head_line)]);
    out.close_indent.assign(static_cast<std::size_t>(head), ' ');
    const std::string& open = lines[static_cast<std::size_t>(loc.open_line)];
    std::size_t q = loc.open_column + 1;
    while (q < open.size() && is_ws(open[q])) ++q;
    const std::string_view rest = std::string_view(open).substr(q);
    if (loc.close_line > loc.open_line && !rest.empty() && rest.substr(0, 2) != "//" && ph.find(rest) != 0) {
        out.first = q;
        out.prefix.assign(static_cast<std::size_t>(text_width(std::string_view(open).substr(0, q))), ' ');
    } else {
        out.prefix.assign(static_cast<std::size_t>(head + 4), ' ');
    }
    return out;
}

// The close line of a port list: ")" goes to the head's column; one that carries the last port
// («output y);») stands with the rows above it.
void place_close_line(std::vector<std::string>& lines, const PortListLocation& loc, const PortListLayout& layout) {
    std::string& close = lines[static_cast<std::size_t>(loc.close_line)];
    const std::string_view t = trim_left_ws(close);
    if (loc.close_line > loc.open_line && !t.empty() && t.front() != ')') {
        close = reindent(close, layout.prefix);
    } else {
        strip_before_close_paren(close);
        if (!close.empty() && close.front() == ')') close.insert(0, layout.close_indent);
    }
}

// Whether a line of a port list goes on with the port above it: that line's code ends in neither ","
// nor "(", and neither line is a comment or a directive.
bool continues_port(std::string_view above_code, std::string_view line) {
    const std::string_view a = trim_ws(above_code);
    const std::string_view t = trim_ws(strip_line_comment(line));
    if (a.empty() || t.empty() || a.front() == '`' || t.front() == '`' || t.front() == ',') return false;
    return a.back() != ',' && a.back() != '(';
}

// Widths of the present columns; a column drops out when no row has text for it and it is optional.
struct Columns {
    std::vector<bool> optional;
    std::vector<std::vector<std::string>> cells{};  // per row, all candidate columns
    std::vector<std::string> comments{};            // per row, behind the last column

    void add(std::vector<std::string> row, std::string comment) {
        cells.push_back(std::move(row));
        comments.push_back(std::move(comment));
    }

    // A cell far wider than the rest of its column sets no width: its row goes on behind it.
    std::vector<int> widths_and_keep(std::vector<bool>& keep) const {
        const std::size_t n = optional.size();
        keep.assign(n, false);
        std::vector<int> widths;
        std::vector<std::size_t> column(cells.size());
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t r = 0; r < cells.size(); ++r) {
                column[r] = display_width(cells[r][k]);
                if (column[r] > 0) keep[k] = true;
            }
            if (!optional[k]) keep[k] = true;
            if (keep[k]) widths.push_back(static_cast<int>(similar_width(column)));
        }
        return widths;
    }
    static std::vector<std::string> pick(const std::vector<std::string>& row, const std::vector<bool>& keep) {
        std::vector<std::string> out;
        for (std::size_t k = 0; k < row.size(); ++k)
            if (keep[k]) out.push_back(row[k]);
        return out;
    }
};

// Lays out rows whose cells are given in full; comments follow the last column. Rows that would pass
// the budget come out unpadded, each cell one column step behind the last.
std::vector<std::string> render_table(const Columns& cols, std::string_view prefix, LayoutBudget& budget) {
    std::vector<bool> keep;
    std::vector<int> widths = cols.widths_and_keep(keep);
    std::vector<std::string> out;
    for (int pass = 0; pass < 2; ++pass) {
        out.clear();
        out.reserve(cols.cells.size());
        std::size_t bytes = 0;
        for (std::size_t r = 0; r < cols.cells.size(); ++r) {
            out.push_back(render_row(prefix, Columns::pick(cols.cells[r], keep), widths, cols.comments[r]));
            bytes += out.back().size() - std::min(out.back().size(), prefix.size());
        }
        if (pass == 1 || budget.fits(bytes)) break;
        std::fill(widths.begin(), widths.end(), 0);
    }
    return out;
}

// Hands each declaration group's rows to fn, their packed ranges aligned within the group; rows hold one
// row per accepted line, in the same order.
template <class Row, class Fn>
void for_each_declaration_group(const std::vector<std::string>& lines, const std::vector<int>& accepted,
                                const std::vector<Row>& rows, Fn fn) {
    std::size_t next = 0;
    for (const auto& group : declaration_groups(lines, accepted)) {
        std::vector<Row> g(rows.begin() + static_cast<std::ptrdiff_t>(next),
                           rows.begin() + static_cast<std::ptrdiff_t>(next + group.size()));
        next += group.size();
        align_packed_ranges(g);
        fn(g);
    }
}

// The column of a declaration's first name (the head pattern's group 1, or what follows its match)
// behind the line's indent, a TAB reaching the next multiple of 4; -1 when the pattern does not fit.
// head_end is where the words ahead of the name end.
int name_column(FormatMatcher& m, const FormatRegex& head, std::string_view line, std::size_t& head_end) {
    if (!m.Search(head, line)) return -1;
    head_end = m.Matched(1) ? m.Start(1) : m.End(0);
    // Counted from the code's first byte: the indentation pass gives the line its indent, a multiple of
    // 4, so the TABs inside the line reach the same columns then.
    const std::size_t code = line.size() - trim_left_ws(line).size();
    int col = 0;
    for (std::size_t i = code; i < head_end; ++i) col = line[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
    return col;
}

// Whether every line from a to b holds text (a comment does).
bool only_lines_with_text(const std::vector<std::string>& lines, int a, int b) {
    for (int i = a; i <= b; ++i)
        if (trim_ws(lines[static_cast<std::size_t>(i)]).empty()) return false;
    return true;
}

// Whether the author lined a group of declarations up: every line's first name in one column, with
// more than one blank between two words ahead of a name somewhere, so that a column was meant.
bool written_aligned(FormatMatcher& m, const FormatRegex& head, const std::vector<std::string>& lines,
                     const std::vector<int>& group) {
    if (group.size() < 2) return false;
    int col = -1;
    int base = -1;  // the indent of the last line with words ahead of its name
    bool padded = false;
    for (int k : group) {
        std::size_t end = 0;
        int c = name_column(m, head, lines[k], end);
        // A continued row («RUN = 1;» under «localparam IDLE = 0,») counts from the line it goes on.
        if (c == 0 && base >= 0) c = indent_width(lines[k]) - base;
        else if (c > 0) base = indent_width(lines[k]);
        if (c < 0 || (col >= 0 && c != col)) return false;
        col = c;
        const std::string_view words = trim_left_ws(std::string_view(lines[k]).substr(0, end));
        padded = padded || words.find("  ") != std::string_view::npos || words.find('\t') != std::string_view::npos;
    }
    return padded;
}

// Whether a line no row fits has its trailing comment in the column of a row's trailing comment.
bool comments_aligned(const std::vector<std::string>& lines, const std::vector<int>& block,
                      const std::vector<bool>& is_skipped) {
    std::vector<int> rows, others;
    for (int k : block) {
        const std::string_view line = lines[static_cast<std::size_t>(k)];
        const std::size_t c = line_comment_start(line);
        if (c == std::string_view::npos || trim_ws(line.substr(0, c)).empty()) continue;
        (is_skipped[static_cast<std::size_t>(k)] ? others : rows).push_back(text_width(line.substr(0, c)));
    }
    for (int c : others)
        if (std::find(rows.begin(), rows.end(), c) != rows.end()) return true;
    return false;
}

// The lines of the blocks, over accepted and skipped declaration lines together, that hold a line no
// row fits and that the author aligned, their names or their comments in one column: such a block
// stays as written, for aligning only its rows would leave the skipped lines in the old columns. A
// block is a group's run of lines with no empty line between them.
std::vector<bool> groups_left_as_written(FormatMatcher& m, const FormatRegex& head,
                                         const std::vector<std::string>& lines, const std::vector<int>& accepted,
                                         const std::vector<int>& skipped) {
    std::vector<bool> left(lines.size(), false);
    if (skipped.empty()) return left;
    std::vector<int> all;
    all.reserve(accepted.size() + skipped.size());
    std::merge(accepted.begin(), accepted.end(), skipped.begin(), skipped.end(), std::back_inserter(all));
    std::vector<bool> is_skipped(lines.size(), false);
    for (int k : skipped) is_skipped[static_cast<std::size_t>(k)] = true;
    auto judge = [&](const std::vector<int>& block) {
        const bool mixed = std::any_of(block.begin(), block.end(), [&](int k) { return is_skipped[k]; }) &&
                           std::any_of(block.begin(), block.end(), [&](int k) { return !is_skipped[k]; });
        if (mixed && (written_aligned(m, head, lines, block) || comments_aligned(lines, block, is_skipped)))
            for (int k : block) left[static_cast<std::size_t>(k)] = true;
    };
    for (const auto& group : declaration_groups(lines, all)) {
        std::vector<int> block;
        for (int k : group) {
            if (!block.empty() && !only_lines_with_text(lines, block.back() + 1, k - 1)) {
                judge(block);
                block.clear();
            }
            block.push_back(k);
        }
        judge(block);
    }
    return left;
}

// Where the ")" that closes a port list stands in its close line's code: the first ")" outside every
// parenthesis of the line that blanks and a ";" follow; npos when there is none.
std::size_t close_paren_of(std::string_view code) {
    int depth = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '(') {
            ++depth;
        } else if (code[i] == ')') {
            if (depth == 0) {
                std::size_t q = i + 1;
                while (q < code.size() && code[q] == ' ') ++q;
                if (q < code.size() && code[q] == ';') return i;
            }
            depth = std::max(0, depth - 1);
        }
    }
    return std::string_view::npos;
}

// Whether neither the first word of a declaration's type nor that of its name is a keyword: «return x;»
// or «disable blk;» declare nothing.
std::string_view first_word(std::string_view t) {
    std::size_t e = 0;
    while (e < t.size() && is_word_char(t[e])) ++e;
    return t.substr(0, e);
}
bool names_no_keyword(std::string_view type, std::string_view name) {
    return !is_keyword(first_word(type)) && !is_keyword(first_word(name));
}

// Opening minus closing brackets of a code text.
int bracket_depth(std::string_view code) {
    int depth = 0;
    for (char c : code) depth += c == '(' || c == '[' || c == '{' ? 1 : c == ')' || c == ']' || c == '}' ? -1 : 0;
    return depth;
}

// Whether a parameter row's value goes on on the next line: it has text behind its "=" and no separator,
// and it stands in a module body (where only a ";" ends it), or it leaves a bracket open or ends in an
// operator.
bool value_goes_on(const ParamDeclRow& r) {
    if (r.value.size() < 2 || !r.separator.empty()) return false;
    if (!r.list_mark || bracket_depth(r.value) > 0) return true;
    return std::string_view("?:+-*/%&|^~!<>=([{").find(r.value.back()) != std::string_view::npos;
}

// Keeps the rows, and their accepted line indexes, that pass the test.
template <class Row, class Test>
void keep_rows_if(std::vector<Row>& rows, std::vector<int>& accepted, Test test) {
    std::vector<Row> kept_rows;
    std::vector<int> kept_lines;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (test(rows[i])) {
            kept_rows.push_back(std::move(rows[i]));
            kept_lines.push_back(accepted[i]);
        }
    rows = std::move(kept_rows);
    accepted = std::move(kept_lines);
}

// Groups 1 to 6, shared by the ANSI port and the port declaration patterns.
template <class Row>
void read_port_fields(const FormatMatcher& m, Row& r) {
    r.direction = match_text(m, 1);
    r.net_type = match_text(m, 2);
    r.signed_text = std::string(trim_ws(m.Group(3)));
    r.packed_range = match_text(m, 4);
    r.name = match_text(m, 5);
    r.unpacked = match_text(m, 6);
}

}  // namespace

ParenIndex::ParenIndex(const std::vector<std::string>& lines) : lines_(lines) {
    line_start_.reserve(lines.size());
    std::size_t at = 0;
    for (const std::string& l : lines) {
        line_start_.push_back(at);
        at += l.size() + 1;
    }
    if (lines.empty()) return;
    std::vector<std::size_t> stack;  // indexes into opens_
    std::vector<std::pair<int, std::pair<std::size_t, LinePos>>> found;  // closers with their depth
    int depth = 0, low = 0, high = 0;
    for (LineCursor c(lines, {0, 0}); !c.at_end(); c.next()) {
        const char ch = c.get();
        if (ch == '(') {
            stack.push_back(opens_.size());
            opens_.push_back(offset(c.pos()));
            behind_match_.push_back({-1, 0});
            ++depth;
        } else if (ch == ')') {
            const LinePos here = c.pos();
            closes_.push_back(offset(here));
            LineCursor behind = c;
            behind.next();
            if (!stack.empty()) {
                behind_match_[stack.back()] = behind.pos();
                stack.pop_back();
            }
            while (!behind.at_end() && is_re_space(behind.get())) behind.next();
            if (!behind.at_end() && behind.get() == ';') {
                found.push_back({depth, {offset(here), here}});
                low = std::min(low, depth);
                high = std::max(high, depth);
            }
            --depth;
        }
    }
    depth_shift_ = -low;
    closers_.resize(static_cast<std::size_t>(high - low + 1));
    for (auto& f : found) closers_[static_cast<std::size_t>(f.first + depth_shift_)].push_back(f.second);
}

int ParenIndex::depth_before(std::size_t at) const {
    const auto opened = std::lower_bound(opens_.begin(), opens_.end(), at) - opens_.begin();
    const auto closed = std::lower_bound(closes_.begin(), closes_.end(), at) - closes_.begin();
    return static_cast<int>(opened - closed);
}

LinePos ParenIndex::skip_group(LinePos start) const {
    if (start.line < 0 || start.line >= static_cast<int>(lines_.size())) return start;
    // The cursor passes over a comment that starts where the walk does.
    const LinePos from = LineCursor(lines_, start).pos();
    if (from.line >= static_cast<int>(lines_.size())) return start;
    const auto i = std::lower_bound(opens_.begin(), opens_.end(), offset(from)) - opens_.begin();
    if (i == static_cast<std::ptrdiff_t>(opens_.size())) return start;
    const LinePos behind = behind_match_[static_cast<std::size_t>(i)];
    return behind.line < 0 ? start : behind;
}

bool ParenIndex::instance_close(LinePos start, LinePos& close) const {
    if (start.line < 0 || start.line >= static_cast<int>(lines_.size())) return false;
    const LinePos from = LineCursor(lines_, start).pos();
    if (from.line >= static_cast<int>(lines_.size())) return false;
    // The first ")" behind start that a ";" follows and that stands at start's depth or one deeper.
    const std::size_t at = offset(from);
    const int base = depth_before(at);
    bool any = false;
    std::size_t best = 0;
    for (int d = base; d <= base + 1; ++d) {
        const int slot = d + depth_shift_;
        if (slot < 0 || slot >= static_cast<int>(closers_.size())) continue;
        const auto& list = closers_[static_cast<std::size_t>(slot)];
        const auto it = std::lower_bound(list.begin(), list.end(), at,
                                         [](const std::pair<std::size_t, LinePos>& e, std::size_t v) { return e.first < v; });
        if (it != list.end() && (!any || it->first < best)) {
            any = true;
            best = it->first;
            close = it->second;
        }
    }
    return any;
}

LinePos skip_paren_group(const std::vector<std::string>& lines, LinePos start) {
    return ParenIndex(lines).skip_group(start);
}

int find_open_paren_line(const std::vector<std::string>& lines, int start) {
    const int last = static_cast<int>(lines.size()) - 1;
    for (int k = std::max(start, 0); k <= std::min(start + 4, last); ++k) {
        const std::string_view t = trim_ws(lines[k]);
        if (t.empty() || t.substr(0, 2) == "//") continue;
        return strip_line_comment(t).find('(') != std::string_view::npos ? k : -1;
    }
    return -1;
}

PortListLocation VerilogFormatter::find_port_list(const std::vector<std::string>& lines) {
    const auto& P = Patterns();
    PortListLocation loc;
    int head = -1;
    std::size_t p = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (m_.Search(P.module_head, lines[i])) {
            head = i;
            // The name ends before a comment on the head line, whatever brackets it holds.
            p = std::min(m_.End(0), line_comment_start(lines[i]));
            break;
        }
    }
    if (head < 0) return loc;
    // «module tb;» has no port list; a ";" in a comment on the head line says nothing.
    const std::string_view named = m_.Group(1);
    if (named.substr(0, line_comment_start(named)).find(';') != std::string_view::npos) return loc;
    LinePos pos{head, p};
    {
        LineCursor c(lines, pos);
        while (!c.at_end() && is_ws(c.get())) c.next();
        if (!c.at_end() && c.get() == '#') {
            const LinePos after = skip_paren_group(lines, c.pos());
            if (after.line != c.pos().line || after.col != c.pos().col) pos = after;
        }
    }
    LineCursor c(lines, pos);
    while (!c.at_end() && c.get() != '(' && c.get() != ';') c.next();
    if (c.at_end() || c.get() == ';') return loc;  // «module tb;» has no port list
    const LinePos open = c.pos();
    int depth = 0;
    while (!c.at_end()) {
        const char ch = c.get();
        if (ch == '(') {
            ++depth;
        } else if (ch == ')' && --depth == 0) {
            LineCursor behind = c;
            behind.next();
            while (!behind.at_end() && behind.get() == ' ') behind.next();
            if (!behind.at_end() && behind.get() == ';') {
                loc.found = true;
                loc.head_line = head;
                loc.open_line = open.line;
                loc.open_column = open.col;
                loc.close_line = c.pos().line;
                return loc;
            }
        }
        c.next();
    }
    return loc;
}

bool VerilogFormatter::is_name_list_header(const std::vector<std::string>& lines, const PortListLocation& loc) {
    if (!loc.found) return false;
    for (int k = loc.open_line + 1; k < loc.close_line; ++k)
        if (m_.Search(Patterns().direction_line, lines[k])) return false;
    return true;
}

bool VerilogFormatter::is_name_list_header(std::string_view text) {
    const std::vector<std::string> lines = split_lines(text);
    return is_name_list_header(lines, find_port_list(lines));
}

std::string VerilogFormatter::align_ansi_ports(std::string_view text) {
    const auto& P = Patterns();
    budget_.start_pass();
    std::vector<std::string> lines = split_lines(text);
    const PortListLocation loc = find_port_list(lines);
    if (!loc.found || loc.close_line - loc.open_line < 2) return std::string(text);
    const PortListLayout layout = port_list_layout(lines, loc, placeholders_);
    const std::string& open = lines[static_cast<std::size_t>(loc.open_line)];
    const std::string_view first_port =
        layout.first == std::string::npos ? std::string_view{} : std::string_view(open).substr(layout.first);

    // rows[i] is the row of line row_line[i]: a first port behind the "(", the body lines, and a last
    // port written with the list's ")".
    std::vector<AnsiPortRow> rows;
    std::vector<int> row_line;
    std::vector<int> ports, skipped;  // body lines of the port rows and of port lines no row fits
    const bool open_row = !first_port.empty() && m_.Search(P.ansi_port, code_of(first_port));
    if (open_row) {
        AnsiPortRow r;
        read_port_fields(m_, r);
        r.comma = match_text(m_, 7);
        r.comment = comment_of(first_port);
        r.line = std::string(first_port);
        rows.push_back(std::move(r));
        row_line.push_back(loc.open_line);
    }
    for (int k = loc.open_line + 1; k < loc.close_line; ++k) {
        AnsiPortRow r;
        if (m_.Search(P.ansi_port, code_of(lines[k]))) {
            read_port_fields(m_, r);
            r.comma = match_text(m_, 7);
            r.comment = comment_of(lines[k]);
            ports.push_back(k);
        } else if (m_.Search(P.direction_line, lines[k])) {
            skipped.push_back(k);
        }
        r.line = lines[k];
        rows.push_back(std::move(r));
        row_line.push_back(k);
    }
    // The last port written with the list's ")" («output reg [7:0] q);») is a row of the table too;
    // the ")" and what follows it come right behind its last cell.
    const std::string& close = lines[static_cast<std::size_t>(loc.close_line)];
    const std::size_t close_paren = close_paren_of(code_of(close));
    const bool close_row = close_paren != std::string::npos &&
                           !trim_ws(std::string_view(close).substr(0, close_paren)).empty() &&
                           m_.Search(P.ansi_port, std::string_view(close).substr(0, close_paren)) &&
                           m_.Group(7).empty();
    if (close_row) {
        AnsiPortRow r;
        read_port_fields(m_, r);
        r.line = close;
        rows.push_back(std::move(r));
        row_line.push_back(loc.close_line);
        ports.push_back(loc.close_line);
    }
    // A header the author aligned keeps its layout when some of its ports fit no row.
    if (!skipped.empty() && !ports.empty()) {
        std::vector<int> all;
        std::merge(ports.begin(), ports.end(), skipped.begin(), skipped.end(), std::back_inserter(all));
        if (written_aligned(m_, P.port_head, lines, all)) return std::string(text);
    }
    align_packed_ranges(rows);

    Columns cols{{false, true, true, true, false, true, false}};
    for (const auto& r : rows)
        if (!r.direction.empty())
            cols.add({r.direction, r.net_type, r.signed_text, r.packed_range, r.name, r.unpacked, r.comma}, r.comment);
    // The comma column is one wide even when no port has a comma.
    cols.add({"", "", "", "", "", "", ","}, {});
    std::vector<std::string> table = render_table(cols, layout.prefix, budget_);
    table.pop_back();

    // A line that goes on with the port above it keeps its offset from that port's first line.
    int item_width = first_port.empty() ? -1 : static_cast<int>(layout.prefix.size());
    const std::string first_code(code_of(first_port));
    std::string_view above = first_code;
    std::size_t t = 0;
    if (open_row) lines[static_cast<std::size_t>(loc.open_line)] = open.substr(0, layout.first) + table[t++].substr(layout.prefix.size());
    for (std::size_t i = open_row ? 1 : 0; i < rows.size(); ++i) {
        const int k = row_line[i];
        if (k == loc.close_line) break;
        std::string& line = lines[static_cast<std::size_t>(k)];
        const std::string& written = rows[i].line;
        if (!rows[i].direction.empty()) {
            line = table[t++];
        } else if (item_width >= 0 && continues_port(above, written)) {
            const int extra = std::max(0, indent_width(written) - item_width);
            line = reindent(written, layout.prefix + std::string(static_cast<std::size_t>(extra), ' '));
        } else {
            line = reindent(written, layout.prefix);
        }
        if (trim_ws(written).empty()) continue;
        if (!rows[i].direction.empty() || !continues_port(above, written)) item_width = indent_width(written);
        above = code_of(written);
    }
    if (close_row) {
        // Behind the row: the ")" with what follows it, its comment in the comments' column.
        std::vector<bool> keep;
        const std::vector<int> starts = column_starts(cols.widths_and_keep(keep));
        const std::string_view tail = std::string_view(close).substr(close_paren);
        const std::size_t cpos = line_comment_start(tail);
        std::string out = table[t] + std::string(trim_right_ws(tail.substr(0, cpos)));
        if (cpos != std::string_view::npos) {
            const std::size_t column = layout.prefix.size() + static_cast<std::size_t>(starts.back());
            out.append(std::max<std::size_t>(1, column - std::min(column, display_width(out))), ' ');
            out += tail.substr(cpos);
        }
        lines[static_cast<std::size_t>(loc.close_line)] = std::move(out);
    } else {
        place_close_line(lines, loc, layout);
    }
    return join_lines(lines);
}

std::string VerilogFormatter::align_port_decls(std::string_view text) {
    const auto& P = Patterns();
    budget_.start_pass();
    std::vector<std::string> lines = split_lines(text);
    const PortListLocation loc = find_port_list(lines);
    if (!is_name_list_header(lines, loc)) return std::string(text);

    // The header's name list, with a first name written behind the "(".
    if (loc.close_line - loc.open_line >= 2) {
        const PortListLayout layout = port_list_layout(lines, loc, placeholders_);
        std::vector<PortNameRow> names;
        std::vector<int> name_line;
        std::size_t w = 0;
        auto add = [&](std::string_view line, int k) {
            PortNameRow r;
            r.line = std::string(line);
            if (m_.Search(P.port_name, line)) {
                r.matched = true;
                r.name = match_text(m_, 1);
                r.comma = match_text(m_, 2);
                r.comment = match_text(m_, 3);
                w = std::max(w, r.name.size());
            }
            if (k != loc.open_line || r.matched) {
                names.push_back(std::move(r));
                name_line.push_back(k);
            }
        };
        if (layout.first != std::string::npos)
            add(std::string_view(lines[static_cast<std::size_t>(loc.open_line)]).substr(layout.first), loc.open_line);
        for (int k = loc.open_line + 1; k < loc.close_line; ++k) add(lines[k], k);
        std::vector<std::size_t> widths;
        for (const PortNameRow& r : names)
            if (r.matched) widths.push_back(r.name.size());
        w = similar_width(std::move(widths));
        const std::size_t c = ((w + 4) / 4) * 4;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const PortNameRow& r = names[i];
            std::string& line = lines[static_cast<std::size_t>(name_line[i])];
            if (!r.matched) {
                line = reindent(r.line, layout.prefix);
                continue;
            }
            // A name far longer than the rest keeps its comma and comment the same steps behind it.
            const std::size_t comma_at = std::max(c, r.name.size() + 1);
            std::string s = r.name;
            s.resize(comma_at, ' ');
            s += r.comma;
            if (!r.comment.empty()) {
                s.resize(comma_at + 4, ' ');
                s += r.comment;
            }
            s.resize(trim_right_ws(s).size());
            if (!budget_.fits(s.size())) s = r.name + r.comma + (r.comment.empty() ? "" : " " + r.comment);
            line = name_line[i] == loc.open_line ? line.substr(0, layout.first) + s : layout.prefix + s;
        }
        place_close_line(lines, loc, layout);
    }

    // The body's port declarations, up to the first endmodule, as one group.
    std::vector<PortDeclRow> rows;
    std::vector<int> accepted, skipped;
    for (int k = loc.close_line + 1; k < static_cast<int>(lines.size()); ++k) {
        if (m_.Search(P.endmodule_line, lines[k])) break;
        if (!m_.Search(P.port_decl, code_of(lines[k]))) {
            if (starts_like(trim_left_ws(lines[k]), "ioIO") && m_.Search(P.direction_line, lines[k]))
                skipped.push_back(k);
            continue;
        }
        PortDeclRow r;
        r.line_index = k;
        read_port_fields(m_, r);
        r.comment = comment_of(lines[k]);
        rows.push_back(std::move(r));
        accepted.push_back(k);
    }
    const std::vector<bool> left = groups_left_as_written(m_, P.port_head, lines, accepted, skipped);
    keep_rows_if(rows, accepted, [&](const PortDeclRow& r) { return !left[static_cast<std::size_t>(r.line_index)]; });
    if (!rows.empty()) {
        align_packed_ranges(rows);
        Columns cols{{false, true, true, true, false, true, false}};
        for (const auto& r : rows)
            cols.add({r.direction, r.net_type, r.signed_text, r.packed_range, r.name, r.unpacked, ";"}, r.comment);
        const std::vector<std::string> table = render_table(cols, "    ", budget_);
        for (std::size_t i = 0; i < rows.size(); ++i) lines[rows[i].line_index] = table[i];
    }
    return join_lines(lines);
}

std::string VerilogFormatter::align_signal_decls(std::string_view text) {
    const auto& P = Patterns();
    budget_.start_pass();
    std::vector<std::string> lines = split_lines(text);
    std::vector<SignalDeclRow> rows;
    std::vector<int> accepted;
    std::vector<int> skipped;  // declarations no row fits: several names, a value with blanks, ...
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        // Every row and head pattern wants a word first: a line whose first byte can begin none is
        // neither (a comment at its start leaves the code no such byte either).
        const char first = first_code_byte(lines[k]);
        if (first == 0 || !(is_word_char(first) && !(first >= '0' && first <= '9'))) continue;
        const std::string_view code = code_of(lines[k]);
        // An initial value holding a comma («= {a,b}») reads like several names: not a row.
        const bool one_name = code.find(';') != std::string_view::npos && code.find(',') == std::string_view::npos;
        SignalDeclRow r;
        if (starts_like(trim_left_ws(code), "wrlWRL") && m_.Search(P.kind_signal, trim_left_ws(code))) {
            if (!one_name || !m_.Search(P.signal_decl, code)) {
                skipped.push_back(k);
                continue;
            }
            r.type = match_text(m_, 1);
            r.signed_text = std::string(trim_ws(m_.Group(2)));
            r.packed_range = match_text(m_, 3);
            r.name = match_text(m_, 4);
            r.unpacked = match_text(m_, 5);
        } else if (is_keyword(first_word(trim_left_ws(code)))) {
            // A built-in type other than the three, or a qualifier, opens a declaration no row reads.
            if (opens_declaration(first_word(trim_left_ws(code)))) skipped.push_back(k);
            continue;
        } else if (placeholders_.find(code) != std::string_view::npos) {
            continue;  // a hidden piece, whose text no pattern may read
        } else if (one_name && m_.Search(P.user_decl, code) && names_no_keyword(m_.Group(1), m_.Group(3))) {
            r.type = match_text(m_, 1);
            r.packed_range = match_text(m_, 2);
            r.name = match_text(m_, 3);
            r.unpacked = match_text(m_, 4);
        } else {
            // A declaration of a named type that no row reads: several names, a value with blanks.
            if (m_.Search(P.user_head, code) && names_no_keyword(m_.Group(1), m_.Group(2))) skipped.push_back(k);
            continue;
        }
        r.line_index = k;
        r.comment = comment_of(lines[k]);
        rows.push_back(std::move(r));
        accepted.push_back(k);
    }
    if (rows.empty()) return std::string(text);
    const std::vector<bool> left = groups_left_as_written(m_, P.signal_head, lines, accepted, skipped);
    keep_rows_if(rows, accepted, [&](const SignalDeclRow& r) { return !left[static_cast<std::size_t>(r.line_index)]; });
    if (rows.empty()) return std::string(text);

    for_each_declaration_group(lines, accepted, rows, [&](const std::vector<SignalDeclRow>& g) {
        Columns cols{{false, true, true, false, true, false}};
        for (const auto& r : g) cols.add({r.type, r.signed_text, r.packed_range, r.name, r.unpacked, ";"}, r.comment);
        const std::vector<std::string> table = render_table(cols, "", budget_);
        for (std::size_t i = 0; i < g.size(); ++i) lines[g[i].line_index] = table[i];
    });
    return join_lines(lines);
}

std::string VerilogFormatter::align_parameters(std::string_view text) {
    const auto& P = Patterns();
    budget_.start_pass();
    std::vector<std::string> lines = split_lines(text);
    const int count = static_cast<int>(lines.size());

    // Lines inside an open "#(" list are marked; they stand one step deeper than the line of its "#".
    std::vector<bool> marked(lines.size(), false);
    std::vector<int> list_indent(lines.size(), 0);
    int hash_indent = 0;  // the indent of the line holding the open list's "#"
    bool open = false;
    bool hash_above = false;  // «module m #» with its "(" on the next line
    int depth = 0;
    for (int k = 0; k < count; ++k) {
        const std::string& l = lines[k];
        const std::string_view code = trim_ws(strip_line_comment(l));
        const bool has_hash = l.find('#') != std::string::npos;  // both openers need one
        if (hash_above && code.substr(0, 1) == "(") {
            open = true;
            depth = 0;
        } else if (has_hash && (m_.Search(P.param_list_open, l) || m_.Search(P.param_list_open_word, l))) {
            open = true;
            depth = 0;
            hash_indent = indent_width(l);
        }
        if (!code.empty()) {
            hash_above = code.back() == '#';
            if (hash_above) hash_indent = indent_width(l);
        }
        const int before = depth;
        for (char ch : strip_line_comment(l)) depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        if (open) {
            // A parameter line that closes the list («parameter B = 2)») still lies in it.
            if (depth > 0 || (depth == 0 && before > 0 && code.substr(0, 1) != ")")) {
                marked[k] = true;
                list_indent[k] = hash_indent + 4;
            }
            if (depth == 0) open = false;
        }
    }

    std::vector<ParamDeclRow> rows;
    std::vector<int> accepted, skipped;
    std::vector<bool> is_accepted(lines.size(), false);
    std::vector<std::size_t> value_at(lines.size(), 0);  // where a row's "=" stands in its line
    for (int k = 0; k < count; ++k) {
        const std::string_view t = trim_ws(lines[k]);
        if (t.empty() || t.substr(0, 2) == "//") continue;
        if (t.find('=') == std::string_view::npos) continue;  // cheap: the pattern needs an "="
        const char first = first_code_byte(t);
        if (first != 0 && std::string_view("aeimAEIM").find(first) != std::string_view::npos &&
            m_.Search(P.param_stop, t))
            continue;
        const bool keyword_line = starts_like(t, "plPL") && m_.Search(P.kind_param, t);
        const std::string_view code = code_of(lines[k]);
        if (!has_named_eq(code) || !m_.Search(P.parameter, code) || trim_left_ws(m_.Group(4)).substr(0, 1) != "=" ||
            P.param_context_words.count(to_lower_ascii(m_.Group(3)))) {
            if (keyword_line) skipped.push_back(k);  // «parameter integer N = 4;» and the like
            continue;
        }
        ParamDeclRow r;
        r.keyword = match_text(m_, 1);
        if (r.keyword.empty() && !(k > 0 && is_accepted[k - 1])) continue;
        r.line_index = k;
        r.packed_range = match_text(m_, 2);
        r.name = match_text(m_, 3);
        r.value = std::string(trim_ws(m_.Group(4)));
        value_at[static_cast<std::size_t>(k)] = m_.Start(4) + (m_.Group(4).size() - trim_left_ws(m_.Group(4)).size());
        r.separator = match_text(m_, 5);
        r.comment = comment_of(lines[k]);
        r.list_mark = marked[k];
        rows.push_back(std::move(r));
        accepted.push_back(k);
        is_accepted[k] = true;
    }
    if (rows.empty()) return std::string(text);
    const std::vector<bool> left = groups_left_as_written(m_, P.param_name, lines, accepted, skipped);
    keep_rows_if(rows, accepted, [&](const ParamDeclRow& r) { return !left[static_cast<std::size_t>(r.line_index)]; });
    if (rows.empty()) return std::string(text);

    for_each_declaration_group(lines, accepted, rows, [&](const std::vector<ParamDeclRow>& g) {
        Columns cols{{true, true, false, false, false}};
        for (const auto& r : g) cols.add({r.keyword, r.packed_range, r.name, r.value, r.separator}, r.comment);
        std::vector<bool> keep;
        std::vector<int> widths = cols.widths_and_keep(keep);
        // A body row keeps the indent its keyword row was written with, and a continuation row takes
        // that same indent in front of its cells: the indentation pass then reads the continuation's
        // offset from its keyword row as the one laid out here, whatever indent it was written with.
        std::vector<std::string> prefixes;
        std::string body_prefix;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const std::string& line = lines[g[i].line_index];
            if (!g[i].keyword.empty()) body_prefix = line.substr(0, line.size() - trim_left_ws(line).size());
            prefixes.push_back(g[i].list_mark ? std::string(static_cast<std::size_t>(list_indent[g[i].line_index]), ' ')
                                              : body_prefix);
        }
        std::vector<std::string> rows_out(g.size());
        for (int pass = 0; pass < 2; ++pass) {
            std::size_t bytes = 0;
            for (std::size_t i = 0; i < g.size(); ++i) {
                rows_out[i] = render_row(prefixes[i], Columns::pick(cols.cells[i], keep), widths, cols.comments[i]);
                bytes += rows_out[i].size() - std::min(rows_out[i].size(), prefixes[i].size());
            }
            if (pass == 1 || budget_.fits(bytes)) break;
            std::fill(widths.begin(), widths.end(), 0);  // past the budget: unpadded
        }
        // The lines that go on with a row's value move as far as its first line's value did.
        std::size_t vi = 0;
        for (std::size_t c = 0; c < 3; ++c) vi += keep[c] ? 1 : 0;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const int k = g[i].line_index;
            const std::string& written = lines[static_cast<std::size_t>(k)];
            const int was = text_width(std::string_view(written).substr(0, value_at[static_cast<std::size_t>(k)]));
            const int now = text_width(prefixes[i]) +
                            static_cast<int>(cell_columns(Columns::pick(cols.cells[i], keep), widths)[vi]);
            if (now != was && value_goes_on(g[i]))
                shift_value_lines(lines, k, bracket_depth(g[i].value), now - was, text_width(prefixes[i]) + 1,
                                  is_accepted);
        }
        for (std::size_t i = 0; i < g.size(); ++i) lines[g[i].line_index] = std::move(rows_out[i]);
    });
    return join_lines(lines);
}

void VerilogFormatter::shift_value_lines(std::vector<std::string>& lines, int row, int depth, int delta, int least,
                                         const std::vector<bool>& rows) {
    const auto& P = Patterns();
    std::vector<std::size_t> comments;  // comment lines waiting for the code line they stand above
    auto shift = [&](std::size_t j) {
        const int want = std::max(least, indent_width(lines[j]) + delta);
        if (want == indent_width(lines[j])) return;
        const std::string_view t = trim_left_ws(lines[j]);
        if (want > indent_width(lines[j]) && !budget_.fits(static_cast<std::size_t>(want))) return;
        lines[j] = std::string(static_cast<std::size_t>(want), ' ') + std::string(t);
    };
    for (std::size_t j = static_cast<std::size_t>(row) + 1; j < lines.size() && !rows[j]; ++j) {
        const std::string_view t = trim_ws(lines[j]);
        if (t.empty()) break;
        if (t.substr(0, 2) == "//") {
            comments.push_back(j);
            continue;
        }
        if (t.front() == '`') continue;
        if (starts_like(t, "aeimAEIM") && m_.Search(P.param_stop, t)) break;
        const std::string_view code = trim_ws(strip_line_comment(t));
        // A ")" that closes the list around the value, or the "," or ";" that ends its statement, is
        // no part of it.
        if (depth <= 0 && starts_like(code, ")]},;")) break;
        depth += bracket_depth(code);
        const bool ends = depth < 0 || (depth == 0 && (code.back() == ';' || code.back() == ','));
        for (std::size_t c : comments) shift(c);
        comments.clear();
        shift(j);  // the views into the line end here
        if (ends) break;
    }
}

}  // namespace orvane
