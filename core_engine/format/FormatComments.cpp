// Comment lines that go on with the trailing comment of the line above them: each stays in the column
// of that comment, wherever the alignment put it.
#include "format/VerilogFormatter.h"

namespace orvane {

namespace {

struct LineComment {
    std::size_t line = 0;
    int column = -1;     // on the screen; -1 where its line could not be read
    bool whole = false;  // nothing but blanks before it
};

// The line comments of a text in order, read from its hidden form, whose line breaks are the text's
// own and whose bytes are, but where a piece is hidden: a comment's place in its line is found past the
// pieces in front of it.
std::vector<LineComment> line_comments(const std::vector<std::string>& lines, const std::vector<std::string>& hidden,
                                       const HiddenText& pieces, const PlaceholderHead& ph) {
    std::vector<std::size_t> tail(hidden.size(), 0);  // the bytes of a piece's last line in front of a line
    std::vector<LineComment> out;
    for (std::size_t j = 0; j < hidden.size(); ++j) {
        const std::string_view l = hidden[j];
        const std::size_t at = line_comment_start(l);
        std::size_t real = tail[j] + (at == std::string_view::npos ? 0 : at);
        for (std::size_t p = ph.find(l); p != std::string_view::npos; p = ph.find(l, p + 1)) {
            std::size_t index = 0, end = 0;
            if (!ph.parse(l, p, index, end) || index >= pieces.pieces.size()) continue;
            const std::string& text = pieces.pieces[index].text;
            const std::size_t lf = text.rfind('\n');
            if (lf == std::string::npos) {
                if (p < at) real += text.size() - (end - p);
            } else {
                const std::size_t g = j + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
                if (g < tail.size()) tail[g] = text.size() - lf - 1;
            }
        }
        if (at == std::string_view::npos) continue;
        LineComment c;
        c.line = j;
        c.whole = tail[j] == 0 && trim_ws(l.substr(0, at)).empty();
        if (j < lines.size() && real <= lines[j].size() && std::string_view(lines[j]).substr(real, 2) == "//")
            c.column = text_width(std::string_view(lines[j]).substr(0, real));
        out.push_back(c);
    }
    return out;
}

}  // namespace

std::string VerilogFormatter::keep_comment_continuations(std::string_view source, std::string_view hidden_source,
                                                         const HiddenText& hidden, std::string formatted) {
    // Only a comment line directly under another comment in its column can go on with it.
    if (source.find("//") == std::string_view::npos) return formatted;
    const PlaceholderHead source_ph = placeholders_;
    const std::vector<LineComment> before =
        line_comments(split_lines(source), split_lines(hidden_source), hidden, source_ph);
    std::vector<bool> goes_on(before.size(), false);
    bool any = false;
    for (std::size_t i = 1; i < before.size(); ++i) {
        const LineComment& a = before[i - 1];
        const LineComment& c = before[i];
        goes_on[i] = c.whole && c.column >= 0 && a.column == c.column && a.line + 1 == c.line &&
                     (!a.whole || goes_on[i - 1]);
        any = any || goes_on[i];
    }
    if (!any) return formatted;

    HiddenText again;
    const std::string hidden_out = hide_block_comments(formatted, again);
    std::vector<std::string> lines = split_lines(formatted);
    std::vector<LineComment> after = line_comments(lines, split_lines(hidden_out), again, placeholders_);
    placeholders_ = source_ph;
    if (after.size() != before.size()) return formatted;
    std::size_t room = static_cast<std::size_t>(output_bound(source)) - 1;
    room = room > formatted.size() ? room - formatted.size() : 0;
    bool changed = false;
    for (std::size_t i = 1; i < after.size(); ++i) {
        const LineComment& a = after[i - 1];
        LineComment& c = after[i];
        if (!goes_on[i] || !c.whole || c.column < 0 || a.column < 0 || a.line + 1 != c.line || a.column == c.column)
            continue;
        std::string& line = lines[c.line];
        const std::string_view text = trim_left_ws(line);
        const std::size_t lead = line.size() - text.size();
        const std::size_t want = static_cast<std::size_t>(a.column);
        if (want > lead && want - lead > room) continue;
        room = want > lead ? room - (want - lead) : room + (lead - want);
        line = std::string(want, ' ') + std::string(text);
        c.column = a.column;
        changed = true;
    }
    return changed ? join_lines(lines) : formatted;
}

}  // namespace orvane
