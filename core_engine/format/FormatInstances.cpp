// Instance formatting: the head on one line, one aligned connection a line, ");" on its own line.
#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"

#include <optional>

namespace orvane {

namespace {

struct InstanceBlock {
    InstanceHead head;
    std::vector<std::string> pieces;
    std::vector<int> row_of_piece;  // index into rows, or -1
    std::vector<ConnectionRow> rows;
    bool first_inline = false;  // the first piece is the rest of the open line, not a line of its own
    bool close_piece = false;   // the last piece is the close line's text before its ")"
};

// The close line behind the ")" of the connection list: whether a ";" follows, the code behind that,
// and where its comment starts (npos when it has none).
struct CloseTail {
    bool semicolon = false;
    std::string_view extra;
    std::size_t comment = std::string::npos;
};

CloseTail close_tail(std::string_view cl, std::size_t close_column) {
    CloseTail t;
    std::size_t q = close_column + 1;
    while (q < cl.size() && is_re_space(cl[q])) ++q;
    t.semicolon = q < cl.size() && cl[q] == ';';
    if (t.semicolon) ++q;
    t.comment = cl.find("//", q);
    t.extra = trim_ws(cl.substr(q, (t.comment == std::string::npos ? cl.size() : t.comment) - q));
    return t;
}

// The line comment behind an opening "(" when nothing else follows it there, so the comment can go
// with the head line; a comment behind a first connection stays with that connection.
std::string comment_behind_paren(std::string_view line, std::size_t paren) {
    const std::string_view rest = trim_ws(line.substr(paren + 1));
    return rest.substr(0, 2) == "//" ? std::string(rest) : std::string();
}

// The head on one line, «type name (», with the comment that stood behind its "(".
std::string one_line_head(const std::string& type, const std::string& name, std::string_view paren_line,
                          std::size_t paren) {
    std::string text = type + " " + name + " (";
    const std::string comment = comment_behind_paren(paren_line, paren);
    if (!comment.empty()) text += " " + comment;
    return text;
}

// Where the head stands, its connection list's "(" and the ")" that closes it.
void place_head(InstanceHead& head, int head_line, LinePos paren, LinePos close) {
    head.head_line = head_line;
    head.open_line = paren.line;
    head.open_column = paren.col;
    head.close_line = close.line;
    head.close_column = close.col;
}

// The non-empty lines from..to-1, trimmed: comments between a head and what follows it.
void keep_lines(const std::vector<std::string>& lines, int from, int to, InstanceHead& head) {
    for (int k = from; k < to; ++k)
        if (!trim_ws(lines[k]).empty()) head.kept_lines.emplace_back(trim_ws(lines[k]));
}

std::string collapse_blanks(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (is_re_space(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Whether a non-empty text holds only comments: hidden block comments, then perhaps a line comment.
bool only_comments(std::string_view t, const PlaceholderHead& ph) {
    if (t.empty()) return false;
    std::size_t index = 0, end = 0;
    while (ph.find(t) == 0 && ph.parse(t, 0, index, end)) t = trim_left_ws(t.substr(end));
    return t.empty() || t.substr(0, 2) == "//";
}

// Pads s with blanks until the text behind its first `from` bytes takes `width` columns on the screen.
void pad_to(std::string& s, std::size_t width, std::size_t from = 0) {
    const std::size_t have = display_width(std::string_view(s).substr(std::min(from, s.size())));
    if (have < width) s.append(width - have, ' ');
}

}  // namespace

bool VerilogFormatter::instance_from_params(const ParenIndex& parens, const std::vector<std::string>& lines,
                                            int index, LinePos hash, const std::string& type, InstanceHead& head) {
    const LinePos group_end = parens.skip_group(hash);
    if (group_end.line == hash.line && group_end.col == hash.col) return false;
    // The group's "(" is the first one behind the "#", blanks between them allowed.
    LinePos gopen = hash;
    {
        const std::size_t p = lines[hash.line].find('(', hash.col);
        if (p == std::string::npos) return false;
        gopen.col = p;
    }
    // The instance name and the "(" of the connection list follow the group.
    LinePos pos = group_end;
    const int last = static_cast<int>(lines.size()) - 1;
    auto skip_blanks = [&](LinePos& q) {
        for (;;) {
            const std::string& l = lines[q.line];
            while (q.col < l.size() && is_re_space(l[q.col])) ++q.col;
            if (q.col < l.size() || q.line == last) return;
            ++q.line;
            q.col = 0;
        }
    };
    skip_blanks(pos);
    const std::string& name_line = lines[pos.line];
    std::size_t e = pos.col;
    while (e < name_line.size() && is_word_char(name_line[e])) ++e;
    if (e == pos.col) return false;
    const std::string name = name_line.substr(pos.col, e - pos.col);
    LinePos paren{pos.line, e};
    skip_blanks(paren);
    if (paren.col >= lines[paren.line].size() || lines[paren.line][paren.col] != '(') return false;

    LinePos close;
    if (!parens.instance_close(paren, close)) return false;

    const std::string comment = comment_behind_paren(lines[paren.line], paren.col);
    const int gclose_line = group_end.col > 0 ? group_end.line : group_end.line - 1;
    if (gclose_line == hash.line) {
        const std::string group = lines[hash.line].substr(hash.col, group_end.col - hash.col);
        head.head_text = type + " " + collapse_blanks(group) + " " + name + " (";
        if (!comment.empty()) head.head_text += " " + comment;
    } else {
        head.head_text = type + " #(";
        const std::string_view first = trim_ws(std::string_view(lines[hash.line]).substr(gopen.col + 1));
        // A comment alone behind the "#(" stays on the head line, as one behind the "(" of the connections.
        if (only_comments(first, placeholders_)) (head.head_text += ' ') += first;
        else if (!first.empty()) head.parameter_lines.emplace_back(first);
        // A line that goes on with the parameter above it keeps its offset from that parameter's line.
        int row_width = -1;
        auto add_line = [&](std::string_view line, std::string_view text) {
            if (text.substr(0, 1) == ".") {
                row_width = indent_width(line);
                head.parameter_lines.emplace_back(text);
                return;
            }
            const int extra = row_width < 0 || text.empty() ? 0 : std::max(0, indent_width(line) - row_width);
            head.parameter_lines.push_back(std::string(static_cast<std::size_t>(extra), ' ') + std::string(text));
        };
        for (int k = hash.line + 1; k < gclose_line; ++k) add_line(lines[k], trim_ws(lines[k]));
        const std::string_view tail = trim_ws(std::string_view(lines[gclose_line]).substr(0, group_end.col - 1));
        if (!tail.empty()) add_line(lines[gclose_line], tail);
        std::vector<std::string> params;
        for (auto& p : head.parameter_lines) {
            std::vector<std::string> items = split_decl_items(p);
            if (items.empty() || items.front().front() != '.') items = {std::move(p)};
            for (auto& item : items) params.push_back(std::move(item));
        }
        head.parameter_lines = std::move(params);
        head.parameter_close = ") " + name + " (";
        if (!comment.empty()) head.parameter_close += " " + comment;
    }
    place_head(head, index, paren, close);
    return true;
}

bool VerilogFormatter::normalize_instance_heads(const std::vector<std::string>& lines, int index, InstanceHead& head) {
    const auto& P = Patterns();
    auto match_text_of = [this](int g) { return std::string(m_.Group(g)); };
    const int last = static_cast<int>(lines.size()) - 1;
    if (index < 0 || index > last) return false;
    const std::string& line = lines[index];
    std::size_t indent = 0;
    while (indent < line.size() && is_ws(line[indent])) ++indent;
    const std::string_view t = trim_ws(line);
    if (t.empty() || t.substr(0, 2) == "//") return false;
    // Every head shape begins with a word; the excluded words begin with one of these bytes.
    const bool word_head = is_word_char(t.front());
    if (word_head && starts_like(t, "acefgimpstuwACEFGIMPSTUW") && m_.Search(P.non_instance_head, t)) return false;
    head = InstanceHead{};
    head.indent = indent;
    if (!word_head) return false;
    // The index of align_instances when it reads these lines, else one of their own.
    std::optional<ParenIndex> own;
    const ParenIndex& parens = parens_ && parens_->over(lines) ? *parens_ : own.emplace(lines);
    // The type word stands alone or has blanks behind it.
    std::size_t type_end = 0;
    while (type_end < t.size() && is_word_char(t[type_end])) ++type_end;
    const bool spaced = type_end < t.size() && is_re_space(t[type_end]);

    if (spaced && t.find('(') != std::string_view::npos && m_.Search(P.head_type_name_paren, t)) {
        const std::string type = match_text_of(1), name = match_text_of(2);
        const std::size_t paren = line.find('(');
        LinePos close;
        if (!parens.instance_close({index, paren}, close)) return false;
        head.head_text = one_line_head(type, name, line, paren);
        place_head(head, index, {index, paren}, close);
        return true;
    }
    if (spaced && t.find('#') != std::string_view::npos && m_.Search(P.head_type_params, t)) {
        const std::string type = match_text_of(1);
        return instance_from_params(parens, lines, index, {index, line.find('#')}, type, head);
    }
    if (spaced && is_word_char(t.back()) && m_.Search(P.head_type_name, t)) {
        const std::string type = match_text_of(1), name = match_text_of(2);
        const int o = find_open_paren_line(lines, index + 1);
        if (o < 0 || trim_ws(lines[o]).substr(0, 1) != "(") return false;
        const std::size_t paren = lines[o].find('(');
        LinePos close;
        if (!parens.instance_close({o, 0}, close)) return false;
        keep_lines(lines, index + 1, o, head);
        head.head_text = one_line_head(type, name, lines[o], paren);
        place_head(head, index, {o, paren}, close);
        return true;
    }
    if (type_end == t.size() && m_.Search(P.head_type, t)) {
        const std::string type = match_text_of(1);
        for (int k = index + 1; k <= std::min(index + 9, last); ++k) {
            const std::string_view u = trim_ws(lines[k]);
            if (u.empty() || u.substr(0, 2) == "//") continue;
            // "#(" or "#", blanks and "(".
            if (u.front() != '#' || trim_left_ws(u.substr(1)).substr(0, 1) != "(") return false;
            if (!instance_from_params(parens, lines, index, {k, lines[k].find('#')}, type, head)) return false;
            keep_lines(lines, index + 1, k, head);
            return true;
        }
        return false;
    }
    return false;
}

std::string VerilogFormatter::align_instances(std::string_view text) {
    const auto& P = Patterns();
    budget_.start_pass();
    auto match_text_of = [this](int g) { return std::string(m_.Group(g)); };
    std::vector<std::string> lines = split_lines(text);
    const int count = static_cast<int>(lines.size());
    std::vector<InstanceBlock> blocks;
    // Every head is read before any line changes, so one index serves them all.
    const ParenIndex parens(lines);
    parens_ = &parens;
    struct Reset {
        const ParenIndex*& p;
        ~Reset() { p = nullptr; }
    } reset{parens_};
    for (int i = 0; i < count;) {
        InstanceHead head;
        if (!normalize_instance_heads(lines, i, head)) {
            ++i;
            continue;
        }
        InstanceBlock b;
        if (head.open_line == head.close_line) {
            b.pieces.push_back(lines[head.open_line].substr(head.open_column + 1));
        } else {
            const std::string rest = lines[head.open_line].substr(head.open_column + 1);
            const std::string_view rt = trim_ws(rest);
            b.pieces.push_back(rt.substr(0, 2) == "//" ? std::string() : rest);
            for (int k = head.open_line + 1; k < head.close_line; ++k) b.pieces.push_back(lines[k]);
            // The close line's piece ends at the ")" that closes the list, whatever its comment holds.
            b.pieces.push_back(lines[head.close_line].substr(0, head.close_column));
            b.close_piece = !is_blank_text(b.pieces.back());
        }
        // A piece holding several connections is cut as the splitting pass cuts such a line, so that the
        // layout made here is the one a second run would make. An instance on one line stays as it is.
        for (std::size_t k = 0; head.open_line != head.close_line && k < b.pieces.size(); ++k) {
            const std::string_view piece = trim_ws(b.pieces[k]);
            if (piece.empty() || piece.front() != '.' || piece.find('.', 1) == std::string_view::npos) continue;
            std::vector<std::string> items = split_decl_items(piece);
            if (items.empty() || items.front().front() != '.') continue;
            b.pieces.erase(b.pieces.begin() + static_cast<std::ptrdiff_t>(k));
            b.pieces.insert(b.pieces.begin() + static_cast<std::ptrdiff_t>(k), items.begin(), items.end());
            k += items.size() - 1;
        }
        b.first_inline = !b.pieces.empty() && !is_blank_text(b.pieces.front());
        while (!b.pieces.empty() && is_blank_text(b.pieces.front())) b.pieces.erase(b.pieces.begin());
        if (head.open_line != head.close_line && !b.pieces.empty() && is_blank_text(b.pieces.back()))
            b.pieces.pop_back();
        // The empty lines behind a hidden block comment are its line breaks: dropping them would pull
        // the ");" onto the comment's last line once it is restored.
        std::size_t keep = b.pieces.size();
        while (keep > 0 && is_blank_text(b.pieces[keep - 1])) --keep;
        if (keep == 0 || placeholders_.find(b.pieces[keep - 1]) == std::string::npos) b.pieces.resize(keep);
        for (std::size_t k = 0; k < b.pieces.size(); ++k) {
            if (!m_.Search(P.connection, b.pieces[k])) {
                b.row_of_piece.push_back(-1);
                continue;
            }
            ConnectionRow r;
            r.piece = static_cast<int>(k);
            r.port = match_text_of(2);
            std::string signal(trim_ws(m_.Group(4)));
            const std::size_t before = signal.size();
            signal = std::string(trim_ws(trim_right_chars(signal, ";")));
            const bool dropped_semicolon = signal.size() != before;
            r.signal = signal;
            r.separator = match_text_of(6);
            if (r.separator.empty() && (m_.Group(3) == ";" || m_.Group(5) == ";" || dropped_semicolon))
                r.separator = ",";
            r.comment = match_text_of(7);
            r.implicit = !m_.Matched(4);
            b.row_of_piece.push_back(static_cast<int>(b.rows.size()));
            b.rows.push_back(std::move(r));
        }
        const int next = head.close_line + 1;
        if (!b.rows.empty()) {
            b.head = std::move(head);
            blocks.push_back(std::move(b));
        }
        i = next;
    }
    parens_ = nullptr;
    if (blocks.empty()) return std::string(text);

    // Each instance's columns come from its connections of similar width, so one long expression pads
    // no other row; the instances share their columns unless one's lie far past the rest, or the shared
    // column far past an instance's own connections.
    std::vector<std::size_t> own_ports, own_signals, port_medians, signal_medians;
    for (const auto& b : blocks) {
        std::vector<std::size_t> ports, signals;
        for (const auto& r : b.rows) {
            ports.push_back(r.port.size() + 1);
            if (!r.implicit) signals.push_back(display_width(r.signal));
        }
        own_ports.push_back(similar_width(ports));
        own_signals.push_back(similar_width(signals));
        port_medians.push_back(median_width(std::move(ports)));
        signal_medians.push_back(median_width(std::move(signals)));
    }
    const std::vector<std::size_t> port_cols = shared_widths(own_ports, port_medians);
    const std::vector<std::size_t> signal_cols = shared_widths(own_signals, signal_medians);

    std::vector<std::string> out;
    out.reserve(lines.size() + 16);
    int cursor = 0;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        const InstanceBlock& b = blocks[bi];
        const InstanceHead& h = b.head;
        for (; cursor < h.head_line; ++cursor) out.push_back(std::move(lines[cursor]));
        const std::size_t first_new = out.size();
        // The head's own indent, tabs as written: the walk that places the lines reads their columns.
        const std::string prefix = lines[h.head_line].substr(0, h.indent);
        const std::string row_prefix = prefix + "    ";
        out.push_back(prefix + h.head_text);
        for (const auto& k : h.kept_lines) out.push_back(row_prefix + k);
        if (!h.parameter_lines.empty() || !h.parameter_close.empty()) {
            for (const auto& p : h.parameter_lines) out.push_back(p.empty() ? std::string() : row_prefix + p);
            out.push_back(prefix + h.parameter_close);
        }
        // A comment behind the last connection and the ");" that share a line stays behind both, so the
        // ");" stays on that connection's row.
        const std::string& cl = lines[h.close_line];
        const CloseTail tail = close_tail(cl, h.close_column);
        const bool closing_row = b.close_piece && b.row_of_piece.back() >= 0 && tail.semicolon && tail.extra.empty() &&
                                 tail.comment != std::string::npos;
        // The rows with "(" at Pw - 1 and ")" at Iw - 1 behind the row prefix; Pw 2 and Iw 3 lay them out
        // unpadded.
        std::vector<std::string> rows;
        std::size_t bytes = 0;
        auto emit = [&](std::string row) {
            bytes += row.size() - std::min(row.size(), row_prefix.size());
            rows.push_back(std::move(row));
        };
        auto lay_out = [&](std::size_t Pw, std::size_t Iw) {
            rows.clear();
            bytes = 0;
            int row_width = -1;  // the indent of the last connection line, when it began a line
            for (std::size_t k = 0; k < b.pieces.size(); ++k) {
                const int ri = b.row_of_piece[k];
                const bool starts_connection = trim_ws(b.pieces[k]).substr(0, 1) == ".";
                if (ri < 0 && is_line_start_directive(trim_ws(b.pieces[k]))) {
                    emit(b.pieces[k]);
                    continue;
                }
                if (starts_connection) row_width = k == 0 && b.first_inline ? -1 : indent_width(b.pieces[k]);
                if (ri < 0 && starts_connection) {
                    emit(row_prefix + std::string(trim_ws(b.pieces[k])));
                    continue;
                }
                if (ri < 0) {
                    // A line that goes on with a connection keeps its offset from that connection.
                    const std::string_view t = trim_ws(b.pieces[k]);
                    const int extra = row_width < 0 ? 0 : std::max(0, indent_width(b.pieces[k]) - row_width);
                    emit(t.empty() ? std::string() : row_prefix + std::string(static_cast<std::size_t>(extra), ' ') + std::string(t));
                    continue;
                }
                const ConnectionRow& r = b.rows[static_cast<std::size_t>(ri)];
                std::string row = row_prefix + "." + r.port;
                if (closing_row && k + 1 == b.pieces.size()) {
                    if (!r.implicit) {
                        pad_to(row, Pw - 2, row_prefix.size());
                        std::string sig = r.signal;
                        pad_to(sig, Iw - Pw - 1);
                        row += " (" + sig + ")";
                    }
                    row += r.separator + ");";
                    const std::size_t column = Iw + 4;
                    if (display_width(std::string_view(row).substr(row_prefix.size())) < column)
                        pad_to(row, column, row_prefix.size());
                    else
                        row += ' ';
                    row += cl.substr(tail.comment);
                    emit(std::move(row));
                    continue;
                }
                if (r.implicit) {
                    // «.clk,» connects clk by name: it never gains an empty "()", which would leave the port open.
                    row += r.separator;
                    if (!r.comment.empty()) {
                        pad_to(row, Iw + 1, row_prefix.size());
                        row += "   " + r.comment;
                    }
                    row.resize(trim_right_ws(row).size());
                    emit(std::move(row));
                    continue;
                }
                pad_to(row, Pw - 2, row_prefix.size());
                row += " (";
                std::string sig = r.signal;
                pad_to(sig, Iw - Pw - 1);
                row += sig;
                row += ")";
                row += r.separator.empty() ? " " : r.separator;
                if (!r.comment.empty()) row += "   " + r.comment;
                row.resize(trim_right_ws(row).size());
                emit(std::move(row));
            }
        };
        const std::size_t Pw = ((port_cols[bi] + 5) / 4) * 4;
        lay_out(Pw, ((signal_cols[bi] + Pw + 4) / 4) * 4);
        if (!budget_.fits(bytes)) lay_out(2, 3);
        for (auto& row : rows) out.push_back(std::move(row));
        // The close line: ");", then what stood behind the ";" there, then its comment. When the ";"
        // stands on a later line it stays there, so the ")" comes without it.
        if (!closing_row) {
            std::string close_text = prefix + (tail.semicolon ? ");" : ")");
            if (!tail.extra.empty()) (close_text += ' ') += tail.extra;
            if (tail.comment != std::string::npos) (close_text += ' ') += cl.substr(tail.comment);
            out.push_back(std::move(close_text));
        }
        // The text keeps its line count; but an instance whose last row closes it ends there, so that no
        // empty line stands between it and what follows.
        const std::size_t old_count = static_cast<std::size_t>(h.close_line - h.head_line + 1);
        while (!closing_row && out.size() - first_new < old_count) out.emplace_back();
        cursor = h.close_line + 1;
    }
    for (; cursor < count; ++cursor) out.push_back(std::move(lines[cursor]));
    return join_lines(out);
}

}  // namespace orvane
