// Internal interface of the Verilog formatter: the pipeline and each pass, reachable by the tests.
#pragma once

#include "format/FormatRegex.h"
#include "format/FormatText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Tag of a line for blank-line grouping; empty for a line of no kind.
using LineKind = std::string_view;

// Column rule: start[0] = 0, start[k+1] = ((start[k] + width[k] + 4) / 4) * 4. The result holds n + 1
// starts; the last is where a trailing comment goes.
std::vector<int> column_starts(const std::vector<int>& widths);
// Where each cell of a row starts behind its prefix, in screen columns, and (last) where its comment goes:
// a cell wider than its column pushes the cells behind it one blank past its end.
std::vector<std::size_t> cell_columns(const std::vector<std::string>& cells, const std::vector<int>& widths);
// One aligned row: prefix, each cell padded to its column, the comment at start[n]; trailing blanks removed.
// Widths and padding count screen columns.
std::string render_row(std::string_view prefix, const std::vector<std::string>& cells,
                       const std::vector<int>& widths, std::string_view comment = {});

// How far past the median of its column a cell may reach and still set the column's width.
constexpr std::size_t kSimilarReach = 40;
// The lower median of the widths (0 for none).
std::size_t median_width(std::vector<std::size_t> widths);
// The widest of the widths within reach of their median; a wider cell stands apart and pads no row.
std::size_t similar_width(const std::vector<std::size_t>& widths, std::size_t reach = kSimilarReach);
// Per group, the column it takes when groups share one layout: the widest similar one of all groups
// (own holds each group's similar width), unless its own is far past theirs or theirs is far past the
// median of its own rows; then it keeps its own.
std::vector<std::size_t> shared_widths(const std::vector<std::size_t>& own, const std::vector<std::size_t>& medians,
                                       std::size_t reach = kSimilarReach);

struct PackedRangeParts {
    bool ok = false;
    std::string msb;
    std::string lsb;
    bool has_colon = false;
};
PackedRangeParts split_packed_range(std::string_view range);
std::string pad_packed_range(std::string_view range, std::size_t msb_width, std::size_t lsb_width);

// Pads the first packed dimension of every row whose range has a split colon, so the colons line up.
template <class Row>
void align_packed_ranges(std::vector<Row>& rows) {
    std::size_t msb_w = 0, lsb_w = 0;
    std::vector<bool> takes_part(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].packed_range.empty()) continue;
        const PackedRangeParts p = split_packed_range(rows[i].packed_range);
        if (!p.ok || !p.has_colon) continue;
        takes_part[i] = true;
        msb_w = std::max(msb_w, p.msb.size());
        lsb_w = std::max(lsb_w, p.lsb.size());
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (takes_part[i]) rows[i].packed_range = pad_packed_range(rows[i].packed_range, msb_w, lsb_w);
}

// True when every existing line from a to b is empty after trimming or starts with "//"; true for a > b.
bool only_blank_or_comment_lines(const std::vector<std::string>& lines, int a, int b);
// Cuts ascending accepted line indexes into declaration groups.
std::vector<std::vector<int>> declaration_groups(const std::vector<std::string>& lines,
                                                 const std::vector<int>& accepted);

// Rows of the alignment passes; fields hold the text as written.
struct AnsiPortRow {
    std::string direction, net_type, signed_text, packed_range, name, unpacked, comma, comment;
    std::string line;  // the whole line, kept for non-port rows (empty direction)
};
struct PortNameRow {
    std::string name, comma, comment, line;
    bool matched = false;
};
struct PortDeclRow {
    int line_index = 0;
    std::string direction, net_type, signed_text, packed_range, name, unpacked, comment;
};
struct SignalDeclRow {
    int line_index = 0;
    std::string type, signed_text, packed_range, name, unpacked, comment;
};
struct ParamDeclRow {
    int line_index = 0;
    std::string keyword, packed_range, name, value, separator, comment;
    bool list_mark = false;
};

// Where the first module header's port list lies: the lines of its "(" and of its closing ")".
struct PortListLocation {
    bool found = false;
    int head_line = -1;
    int open_line = -1;
    std::size_t open_column = 0;  // the "(" in the open line
    int close_line = -1;
};

// An instance that starts at a line, as far as its head and connection list go.
struct InstanceHead {
    int head_line = 0;
    int open_line = 0;
    int close_line = 0;
    std::size_t open_column = 0;
    std::size_t close_column = 0;  // the ")" that closes the connection list, in the close line
    std::size_t indent = 0;
    std::string head_text;
    std::vector<std::string> kept_lines;  // comment lines between the head and its "(" line
    std::vector<std::string> parameter_lines;
    std::string parameter_close;
};

struct ConnectionRow {
    int piece = 0;
    std::string port, signal, separator, comment;
    bool implicit = false;  // «.name» without parentheses
};

// Position in a line list read as one text with LF between the lines.
struct LinePos {
    int line = 0;
    std::size_t col = 0;
};

// The parentheses of a line list's code (line comments left out), read once, so that finding the end
// of a group or of an instance from any position costs no walk to the end of the text.
class ParenIndex {
public:
    explicit ParenIndex(const std::vector<std::string>& lines);
    bool over(const std::vector<std::string>& lines) const { return &lines == &lines_; }
    // The position behind the group of the first "(" at or after start (start when unbalanced); and the
    // ")" that closes an instance from start: the first one that a ";" follows, at start's depth or one
    // deeper.
    LinePos skip_group(LinePos start) const;
    bool instance_close(LinePos start, LinePos& close) const;

private:
    std::size_t offset(LinePos p) const { return line_start_[static_cast<std::size_t>(p.line)] + p.col; }
    int depth_before(std::size_t at) const;

    const std::vector<std::string>& lines_;
    std::vector<std::size_t> line_start_;  // offsets, each line followed by one LF
    std::vector<std::size_t> opens_, closes_;  // offsets of the code's "(" and ")"
    std::vector<LinePos> behind_match_;        // per "(": the position behind its ")", or {-1, 0}
    // Per depth before it (shifted by depth_shift_): the ")"s that a ";" follows, as offsets and positions.
    int depth_shift_ = 0;
    std::vector<std::vector<std::pair<std::size_t, LinePos>>> closers_;
};

// The first "(" at or after start and the position behind the ")" balancing it; start when either is missing.
LinePos skip_paren_group(const std::vector<std::string>& lines, LinePos start);
int find_open_paren_line(const std::vector<std::string>& lines, int start);

// The head of one run's placeholders: "__", six base-36 digits (0-9, A-Z) and "_". It is "__BLKCMT_"
// unless the source holds that; then the digits count up from BLKCMT to the first head that the
// source does not hold. So no word of the source reads as a placeholder, and as every head has the
// same length, such a word is laid out as any other word of its length. Every pass that looks for a
// placeholder asks this.
class PlaceholderHead {
public:
    PlaceholderHead() : head_("__BLKCMT_") {}
    static PlaceholderHead For(std::string_view source);

    std::string_view text() const { return head_; }
    // Appends the placeholder of piece `index`, without its LFs.
    void append(std::string& out, std::size_t index) const;
    std::size_t find(std::string_view text, std::size_t from = 0) const { return text.find(head_, from); }
    // A placeholder at pos: its index and the position behind its closing "__".
    bool parse(std::string_view text, std::size_t pos, std::size_t& index, std::size_t& end) const;

private:
    std::string head_;
};

// Text that no pass may see or change. Block comments, strings continued over lines and macro
// definitions become placeholders (head, index, "__" and one LF per line break inside); strings on
// one line and escaped names are masked in place, their ASCII bytes by '~', keeping their length.
struct HiddenPiece {
    std::string text;
    std::string gap;          // the blanks between the piece and the code behind it on its last line
    bool has_gap = false;     // code followed the piece on its last line
    std::string lead;         // a macro definition's indent, kept as written
    bool keeps_lead = false;
};
struct HiddenText {
    std::vector<HiddenPiece> pieces;
    std::vector<std::string> masked;  // in text order
};

// What the indentation walk needs of a hidden piece.
struct PieceLayout {
    bool keeps_lead = false;  // put back at its own indent (a macro definition)
    int breaks = 0;           // its line breaks
    // For a piece over several lines with code behind it: the column that code stands in, behind the
    // piece's last line, which no pass moves; else -1.
    int tail_column = -1;
};
std::vector<PieceLayout> piece_layouts(const HiddenText& hidden);

// The most bytes the formatted text of src may take, its NUL included (the library header's bound).
long long output_bound(std::string_view src);

// The bytes that the aligned rows of one pass may take. Rows that would take more than the whole
// formatted text may hold cannot come out within that bound: the pass lays them out unpadded instead.
class LayoutBudget {
public:
    void set_limit(std::size_t bytes) { limit_ = bytes; }
    void start_pass() { used_ = 0; }
    void take(std::size_t bytes) {
        used_ += bytes;
        if (used_ > limit_) throw FormatError("the aligned rows pass the bound of the formatted text");
    }
    // Takes the bytes when they fit; else takes nothing, and the pass lays its rows out unpadded.
    bool fits(std::size_t bytes) {
        if (used_ + bytes > limit_) return false;
        used_ += bytes;
        return true;
    }

private:
    std::size_t limit_ = static_cast<std::size_t>(-1);
    std::size_t used_ = 0;
};

// One formatter run. It holds the per-call match state, so an instance serves one thread at a time.
class VerilogFormatter {
public:
    // The whole pipeline: blank text gives "\n", a Python script comes back unchanged.
    std::string Format(std::string_view src);

    bool is_python_script(std::string_view text);

    // Lines with several declarations or connections split into one line each.
    std::string split_multi_decl_lines(std::string_view text);
    // The items of one line's text behind its indent, one piece each (the comment with the first), when it
    // begins with a direction or a "." and holds two or more; else nothing.
    std::vector<std::string> split_decl_items(std::string_view rest);
    // Literals and block comments hidden behind placeholders, and put back. Hiding chooses the run's
    // placeholder head; a literal or piece that the passes lost is a FormatError.
    std::string hide_block_comments(std::string_view text, HiddenText& hidden);
    std::string restore_block_comments(std::string_view text, const HiddenText& hidden);
    // A whole-line comment that stood in the column of the trailing comment above it (or of a comment
    // line going on with one) is put in that comment's column in `formatted`. source is the text with
    // LF line ends, hidden_source its hidden form made by hide_block_comments with `hidden`.
    std::string keep_comment_continuations(std::string_view source, std::string_view hidden_source,
                                           const HiddenText& hidden, std::string formatted);
    // Port, signal and parameter alignment.
    PortListLocation find_port_list(const std::vector<std::string>& lines);
    bool is_name_list_header(std::string_view text);
    std::string align_ansi_ports(std::string_view text);
    std::string align_port_decls(std::string_view text);
    std::string align_signal_decls(std::string_view text);
    std::string align_parameters(std::string_view text);
    // Indents the text by nesting; the arguments are those of indent_by_nesting.
    std::string indent_blocks(std::string_view text, const std::vector<int>& written = {},
                              const std::vector<PieceLayout>& pieces = {});
    // Indents every line by the nesting of the constructs around it, in place. `written` holds each
    // line's indent as the author wrote it, when a pass has moved lines since; else it is empty.
    // `pieces` tells per hidden piece how it is put back.
    void indent_by_nesting(std::vector<std::string>& lines, const std::vector<int>& written = {},
                           const std::vector<PieceLayout>& pieces = {});
    // Instance alignment.
    std::string align_instances(std::string_view text);
    bool normalize_instance_heads(const std::vector<std::string>& lines, int index, InstanceHead& head);
    // endmodule lines tidied, then the indent settled once more after the instance pass.
    std::string module_level_pass(std::string_view text, const std::vector<PieceLayout>& pieces = {});
    // Line classes and blank-line grouping.
    LineKind classify_line(std::string_view line);
    std::string group_blank_lines(std::string_view text);

    // Number of successive matches of a shared pattern in a text.
    int count_matches(const FormatRegex& re, std::string_view text) { return m_.Count(re, text); }

private:
    bool is_name_list_header(const std::vector<std::string>& lines, const PortListLocation& loc);
    // Moves the lines that go on with the value of the parameter row at line `row` by delta columns,
    // none to or left of column `least`; depth is the brackets the row's value left open.
    void shift_value_lines(std::vector<std::string>& lines, int row, int depth, int delta, int least,
                           const std::vector<bool>& rows);
    bool instance_from_params(const ParenIndex& parens, const std::vector<std::string>& lines, int index,
                              LinePos hash, const std::string& type, InstanceHead& head);

    FormatMatcher m_;
    PlaceholderHead placeholders_;
    const ParenIndex* parens_ = nullptr;  // the lines align_instances reads
    LayoutBudget budget_;
};

}  // namespace orvane
