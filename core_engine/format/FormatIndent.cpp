// Indentation by nesting: one walk over the lines with a stack of the open constructs.
#include "format/VerilogFormatter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace orvane {

namespace {

constexpr int kStep = 4;
// The deepest column that nesting indents to: deeper constructs stand no further right, so text left
// unbalanced cannot grow with the square of its unclosed blocks.
constexpr int kMaxNestColumn = kIndentCeiling;


enum class Frame : unsigned char { File, Module, Generate, Begin, Case, Fork, Routine, Class, Other, Head };
// Case stands for the condition of a case only; no head frame has it.
enum class HeadKind : unsigned char { None, If, Else, Loop, Block, Label, Case };
// What the parentheses being read belong to.
enum class Group : unsigned char { Statement, Condition, Modifier, Header };

struct Open {
    Frame frame = Frame::File;
    HeadKind head = HeadKind::None;
    int level = 0;        // the column of its first line and of its closer
    int body = 0;         // the column of the lines inside
    int begin_level = 0;  // for a head: where a begin that is its statement stands
    bool proc = false;    // inside an always, initial, function or task
    const char* closer = nullptr;  // the end word of an Other frame
};

struct State {
    std::vector<Open> stack{Open{}};
    // The frames of each kind on the stack above its first, so that a closer with nothing to close
    // costs no walk down a deep stack.
    std::array<int, 10> open{};
    int paren = 0;
    Group group = Group::Statement;
    HeadKind cond = HeadKind::None;  // the head whose condition is being read
    bool in_stmt = false;
    bool done = false;           // a statement ended: the heads over it close at the next word unless it is else
    bool modifier = false;       // an @ or # waits for its operand
    bool header = false;         // reading the head of a routine, class or module up to its ";"
    bool header_kept = false;    // a module header: its lines stay as written
    int header_level = 0;        // the column of the head line
    Frame header_frame = Frame::File;
    const char* header_closer = nullptr;
    bool header_event = false;   // the head holds an @ (a clocking block's event)
    bool no_body = false;        // extern, pure: a routine prototype
    bool after_virtual = false;
    bool in_case_stmt = false;   // the statement began as a case item: its first ":" ends the label
    bool labelled = false;       // a label ended on this line and nothing followed yet
    bool label_ended = false;    // a label ended and its statement has not begun
    bool after_label = false;
    int label_words = 0;         // tokens of the statement so far
    int open_ternary = 0;        // «?» whose «:» has not come yet
    bool has_eq = false;
    bool macro_stmt = false;
    bool stmt_word = false;      // the statement began with a word
    bool case_fresh = false;     // a case just opened: «inside» or «matches» may follow
    int cur_level = 0;
    int else_level = -1;
};

struct Token {
    std::string_view text;
    bool word = false;
};

class Lexer {
public:
    // after_at: the line goes on with the operand of an «@» above it.
    Lexer(std::string_view code, const PlaceholderHead& ph, bool after_at = false)
        : s_(code), ph_(ph), after_at_(after_at) {}

    bool next(Token& t) {
        const bool event = after_at_;
        for (;;) {
            while (i_ < s_.size() && is_re_space(s_[i_])) ++i_;
            if (i_ >= s_.size()) return false;
            // An attribute, «(* keep *)», is no code; the event list of «@(*)», «@(* )», «@ (*)» is.
            if (!event && s_[i_] == '(' && i_ + 2 < s_.size() && s_[i_ + 1] == '*' && s_[i_ + 2] != ')') {
                const std::size_t e = s_.find("*)", i_ + 2);
                i_ = e == std::string_view::npos ? s_.size() : e + 2;
                continue;
            }
            if (s_[i_] == '_' && s_.compare(i_, ph_.text().size(), ph_.text()) == 0) {
                std::size_t index = 0, end = 0;
                if (ph_.parse(s_, i_, index, end)) {
                    i_ = end;
                    continue;
                }
            }
            break;
        }
        const std::size_t b = i_;
        const char c = s_[i_];
        if (is_word_char(c) && !(c >= '0' && c <= '9')) {
            while (i_ < s_.size() && (is_word_char(s_[i_]) || s_[i_] == '$')) ++i_;
            t = {s_.substr(b, i_ - b), true};
        } else if (c == '$' || c == '`') {
            ++i_;
            while (i_ < s_.size() && (is_word_char(s_[i_]) || s_[i_] == '$')) ++i_;
            t = {s_.substr(b, i_ - b), false};
        } else if ((c >= '0' && c <= '9') || c == '\'') {
            ++i_;
            while (i_ < s_.size() && (is_word_char(s_[i_]) || s_[i_] == '\'' || s_[i_] == '?' || s_[i_] == '.')) ++i_;
            // «3'b ??1»: the digits of a based number may stand apart from its base.
            if (based_prefix(s_.substr(b, i_ - b))) {
                std::size_t j = i_;
                while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t')) ++j;
                if (j < s_.size() && (is_word_char(s_[j]) || s_[j] == '?')) {
                    i_ = j;
                    while (i_ < s_.size() && (is_word_char(s_[i_]) || s_[i_] == '?')) ++i_;
                }
            }
            t = {s_.substr(b, i_ - b), false};
        } else if (c == ':' && i_ + 1 < s_.size() && s_[i_ + 1] == ':') {
            i_ += 2;
            t = {s_.substr(b, 2), false};
        } else {
            ++i_;
            t = {s_.substr(b, 1), false};
        }
        after_at_ = t.text == "@";
        return true;
    }
    bool peek(Token& t) const {
        Lexer copy = *this;
        return copy.next(t);
    }
    // Passes over the «.name» pieces that follow a name.
    void skip_member_names() {
        for (;;) {
            Lexer ahead = *this;
            Token dot, name;
            if (!ahead.next(dot) || dot.text != "." || !ahead.next(name) || !name.word) return;
            i_ = ahead.i_;
            after_at_ = ahead.after_at_;
        }
    }

private:
    // A size and base without digits: «3'b», «'sh», «8'D».
    static bool based_prefix(std::string_view n) {
        const std::size_t q = n.find('\'');
        if (q == std::string_view::npos) return false;
        std::string_view base = n.substr(q + 1);
        if (!base.empty() && (base.front() == 's' || base.front() == 'S')) base.remove_prefix(1);
        return base.size() == 1 && std::strchr("bBoOdDhH", base.front()) != nullptr;
    }

    std::string_view s_;
    const PlaceholderHead& ph_;
    bool after_at_ = false;
    std::size_t i_ = 0;
};

bool is_plain_word(std::string_view w) {
    if (w.empty()) return false;
    for (char c : w)
        if (!is_word_char(c)) return false;
    return true;
}

bool is_directive_line(std::string_view t, std::string_view& word) {
    if (t.empty() || t.front() != '`') return false;
    std::size_t e = 1;
    while (e < t.size() && is_word_char(t[e])) ++e;
    word = t.substr(1, e - 1);
    static constexpr std::string_view kDirectives[] = {
        "ifdef", "ifndef", "elsif", "else", "endif", "undef", "undefineall", "include", "timescale",
        "default_nettype", "resetall", "celldefine", "endcelldefine", "pragma", "line", "begin_keywords",
        "end_keywords", "unconnected_drive", "nounconnected_drive", "define"};
    for (std::string_view d : kDirectives)
        if (word == d) return true;
    return false;
}

// The words that open a module or a unit like it; «virtual interface» is a type, not one.
bool opens_module(std::string_view w, bool after_virtual) {
    return word_in(w, {"module", "macromodule", "program", "package", "primitive"}) ||
           (w == "interface" && !after_virtual);
}

// The heads of procedural blocks, in any letter case.
bool is_block_head(std::string_view w) {
    if (w.size() < 5 || w.size() > 12) return false;
    static constexpr std::string_view kHeads[] = {"always", "always_ff", "always_comb", "always_latch", "initial",
                                                  "final"};
    for (std::string_view h : kHeads)
        if (equals_lower_ascii(w, h)) return true;
    return false;
}

class DepthTracker {
public:
    // written: each line's indent before the alignment passes moved it, or null to read the lines;
    // pieces: how each hidden piece is put back.
    DepthTracker(std::vector<std::string>& lines, const PlaceholderHead& ph, const int* written,
                 const std::vector<PieceLayout>& pieces)
        : lines_(lines), ph_(ph), pieces_(pieces), written_(written) {}

    void run() {
        find_tails();
        for (std::size_t k = 0; k < lines_.size(); ++k) line(k);
        for (const Pending& p : comments_) place_comment_after(p);
        comments_.clear();
    }

private:
    struct Pending {
        std::size_t index;
        int width;
        int fallback;  // where it goes when it did not stand at the depth of the line under it; -1 keeps it
    };

    Open& top() { return st_.stack.back(); }

    // The lines that go back behind the last line of a comment over several lines, and the lines that
    // such a comment starts: the comment's other lines stand as written, so its first line stays as
    // written and the code behind it stands in the column where the comment ends.
    void find_tails() {
        if (std::none_of(pieces_.begin(), pieces_.end(), [](const PieceLayout& p) { return p.tail_column >= 0; }))
            return;  // both lists stay empty
        tail_column_.assign(lines_.size(), -1);
        tail_head_.assign(lines_.size(), false);
        for (std::size_t j = 0; j < lines_.size(); ++j) {
            const std::string_view l = trim_right_ws(lines_[j]);
            std::size_t index = 0, end = 0, at = ph_.find(l);
            for (; at != std::string_view::npos; at = ph_.find(l, end)) {
                if (!ph_.parse(l, at, index, end)) end = at + 1;
                else if (end == l.size()) break;
            }
            if (at == std::string_view::npos || index >= pieces_.size() || pieces_[index].tail_column < 0) continue;
            const std::size_t g = j + static_cast<std::size_t>(pieces_[index].breaks);
            if (g >= lines_.size() || trim_ws(lines_[g]).empty()) continue;
            bool inner_empty = true;
            for (std::size_t x = j + 1; x < g && inner_empty; ++x) inner_empty = lines_[x].empty();
            if (!inner_empty) continue;
            tail_column_[g] = pieces_[index].tail_column;
            tail_head_[j] = trim_left_ws(l).size() == end - at;
        }
    }

    void push(Frame f, int level, int body, HeadKind head = HeadKind::None, const char* closer = nullptr) {
        Open o;
        o.frame = f;
        o.head = head;
        o.level = level;
        o.body = nest_column(level, body);
        o.begin_level = head == HeadKind::Label ? o.body : level;
        o.proc = top().proc || head == HeadKind::Block || f == Frame::Routine;
        o.closer = closer;
        st_.stack.push_back(o);
        ++st_.open[static_cast<std::size_t>(f)];
    }

    // A column one or more steps right of level, kept at the ceiling unless level is already beyond it.
    static int nest_column(int level, int column) { return std::min(column, std::max(level, kMaxNestColumn)); }

    // The frame a closer word ends, searched from the top but not past a module; -1 when none.
    int find_frame(Frame f, const char* closer = nullptr) const {
        if (st_.open[static_cast<std::size_t>(f)] == 0) return -1;
        for (int i = static_cast<int>(st_.stack.size()) - 1; i > 0; --i) {
            const Open& o = st_.stack[i];
            if (o.frame == f && (closer == nullptr || (o.closer && std::strcmp(o.closer, closer) == 0))) return i;
            if (o.frame == Frame::Module && f != Frame::Module) return -1;
        }
        return -1;
    }

    void end_statement() {
        st_.in_stmt = false;
        st_.no_body = false;
        st_.after_virtual = false;
        st_.in_case_stmt = false;
        st_.has_eq = false;
        st_.macro_stmt = false;
        st_.open_ternary = 0;
        st_.done = true;
    }

    void close(Frame f, const char* closer = nullptr) {
        const int i = find_frame(f, closer);
        st_.in_stmt = false;
        st_.paren = 0;
        if (i < 0) return;
        for (std::size_t k = static_cast<std::size_t>(i); k < st_.stack.size(); ++k)
            --st_.open[static_cast<std::size_t>(st_.stack[k].frame)];
        st_.stack.resize(static_cast<std::size_t>(i));
        end_statement();
    }

    // The heads whose statement just ended close, up to the if that an else belongs to.
    void resolve(bool is_else) {
        st_.done = false;
        st_.else_level = -1;
        while (top().frame == Frame::Head) {
            const Open h = top();
            st_.stack.pop_back();
            --st_.open[static_cast<std::size_t>(Frame::Head)];
            if (is_else && h.head == HeadKind::If) {
                st_.else_level = h.level;
                return;
            }
        }
    }

    // The column of a line that starts with token t at a statement's start; `old` is its indent as
    // written, which a line outside every module and block keeps (block heads stand in column 0).
    int level_for(const Token& t, int old) {
        const std::string_view w = t.text;
        auto level_of = [&](Frame f, const char* closer = nullptr) {
            const int i = find_frame(f, closer);
            return i < 0 ? top().body : st_.stack[static_cast<std::size_t>(i)].level;
        };
        if (!t.word) return st_.stack.size() == 1 ? old : top().body;
        if (w == "end") return level_of(Frame::Begin);
        if (w == "join" || w == "join_any" || w == "join_none") return level_of(Frame::Fork);
        if (w == "endcase") return level_of(Frame::Case);
        if (w == "endfunction" || w == "endtask") return level_of(Frame::Routine);
        if (w == "endclass") return level_of(Frame::Class);
        if (closes_module(w)) return level_of(Frame::Module);
        if (w == "endgenerate") return level_of(Frame::Generate);
        if (const char* c = other_closer(w)) return level_of(Frame::Other, c);
        if ((w == "begin" || w == "fork") && top().frame == Frame::Head) return top().begin_level;
        if (w == "else" && st_.else_level >= 0) return st_.else_level;
        if (st_.stack.size() == 1 && !is_block_head(w) && w != "generate") return old;
        return top().body;
    }

    static bool closes_module(std::string_view w) {
        return w.size() >= 9 && w.compare(0, 3, "end") == 0 &&
               word_in(w, {"endmodule", "endinterface", "endprogram", "endpackage", "endprimitive"});
    }

    // The column of the innermost module's head; 0 outside every module.
    int module_column() const {
        const int i = find_frame(Frame::Module);
        return i < 0 ? 0 : st_.stack[static_cast<std::size_t>(i)].level;
    }

    static const char* other_closer(std::string_view w) {
        static constexpr const char* kClosers[] = {"endspecify", "endtable", "endgroup", "endproperty",
                                                   "endsequence", "endclocking", "endchecker", "endconfig"};
        for (const char* c : kClosers)
            if (w == c) return c;
        return nullptr;
    }
    static const char* other_opener(std::string_view w) {
        if (w == "covergroup") return "endgroup";
        if (w == "property") return "endproperty";
        if (w == "sequence") return "endsequence";
        if (w == "clocking") return "endclocking";
        if (w == "checker") return "endchecker";
        if (w == "config") return "endconfig";
        return nullptr;
    }

    void skip_label(Lexer& lx) {
        Token t;
        if (!lx.peek(t) || t.text != ":") return;
        lx.next(t);
        if (lx.peek(t) && t.word) lx.next(t);
    }

    // A begin that starts its line stands where its head puts it; one behind a head or a label on the
    // same line opens at that line's depth.
    void open_block(Frame f) {
        const int level = top().frame == Frame::Head && line_start_ ? top().begin_level : st_.cur_level;
        push(f, level, level + kStep);
    }

    void start_header(Frame f, const char* closer, bool kept) {
        st_.header = true;
        st_.header_event = false;
        st_.header_frame = f;
        st_.header_closer = closer;
        st_.header_kept = kept;
        st_.header_level = prev_new_ < 0 ? 0 : prev_new_;
        st_.in_stmt = true;
    }

    void end_header() {
        st_.header = false;
        // «default clocking cb;» names a clocking block; only one with an event has a body.
        const bool body = st_.header_closer == nullptr || std::strcmp(st_.header_closer, "endclocking") != 0 ||
                          st_.header_event;
        if (!body) {
            end_statement();
            return;
        }
        // A module's items stand in the column of its head.
        if (st_.header_frame == Frame::Module)
            push(Frame::Module, st_.header_level, st_.header_level);
        else
            push(st_.header_frame, st_.cur_level, st_.cur_level + kStep, HeadKind::None, st_.header_closer);
        st_.header_kept = false;
        end_statement();
        st_.done = false;
    }

    // A group of parentheses closed at depth 0.
    void group_closed() {
        const Group g = st_.group;
        st_.group = Group::Statement;
        if (g == Group::Condition) {
            if (st_.cond == HeadKind::Case) {
                push(Frame::Case, st_.cur_level, st_.cur_level + kStep);
                st_.case_fresh = true;
            } else {
                push(Frame::Head, st_.cur_level, st_.cur_level + kStep, st_.cond);
            }
            st_.cond = HeadKind::None;
            st_.in_stmt = false;
        } else if (g == Group::Modifier) {
            st_.modifier = false;
        }
    }

    void token(Lexer& lx, const Token& t) {
        const std::string_view w = t.text;
        if (st_.done) resolve(t.word && w == "else");
        if (st_.paren > 0) {
            if (w == "(" || w == "[" || w == "{") {
                ++st_.paren;
            } else if (w == ")" || w == "]" || w == "}") {
                if (--st_.paren == 0) group_closed();
            }
            return;
        }
        if (st_.header) {
            if (w == "@") st_.header_event = true;
            if (w == "(" || w == "[" || w == "{") {
                st_.group = Group::Header;
                ++st_.paren;
            } else if (w == ";") {
                end_header();
            }
            return;
        }
        if (st_.modifier) {
            if (w == "(") {
                st_.group = Group::Modifier;
                ++st_.paren;
                return;
            }
            st_.modifier = false;
            if (t.word) {
                // A hierarchical name, «@top.ev», is one event like «@ev».
                lx.skip_member_names();
                return;
            }
            if (w == "*" || (!w.empty() && (w[0] >= '0' && w[0] <= '9'))) return;
        }
        if (st_.cond != HeadKind::None) {
            if (w == "(") {
                st_.group = Group::Condition;
                ++st_.paren;
                return;
            }
            if (!w.empty() && w.front() == '`') {
                // A macro is the whole condition, with its arguments when it takes some.
                st_.group = Group::Condition;
                Token nx;
                if (lx.peek(nx) && nx.text == "(") {
                    lx.next(nx);
                    ++st_.paren;
                } else {
                    group_closed();
                }
                return;
            }
            st_.cond = HeadKind::None;
        }
        if (!st_.in_stmt) {
            st_.after_label = st_.label_ended;
            st_.labelled = false;
            st_.label_ended = false;
        }
        if (w == "(" || w == "[" || w == "{") {
            if (!st_.in_stmt) begin_statement(t);
            st_.group = Group::Statement;
            ++st_.paren;
            return;
        }
        if (w == ")" || w == "]" || w == "}") return;
        if (w == ";") {
            end_statement();
            return;
        }
        if (st_.in_stmt) {
            if (w == "=") st_.has_eq = true;
            if (w == "?") {
                ++st_.open_ternary;
            } else if (w == ":" && st_.open_ternary > 0) {
                --st_.open_ternary;
            } else if (w == ":" && st_.in_case_stmt) {
                // A case item's label of any shape; standing alone, it gives its next line a step.
                st_.in_stmt = false;
                st_.in_case_stmt = false;
                st_.has_eq = false;
                st_.labelled = true;
                st_.label_ended = true;
            } else if (w == ":" && st_.label_words == 1 && st_.stmt_word) {
                // «name:» labels the statement behind it, which is read as if the label were not there;
                // standing alone, it gives its next line a step as a case label does.
                st_.in_stmt = false;
                st_.has_eq = false;
                st_.macro_stmt = false;
                st_.labelled = true;
                st_.label_ended = true;
                return;
            }
            ++st_.label_words;
            return;
        }
        if (st_.case_fresh) {
            st_.case_fresh = false;
            if (w == "inside" || w == "matches") return;
        }
        if (!t.word) {
            if (w == "@" || w == "#") {
                st_.modifier = true;
                return;
            }
            begin_statement(t);
            return;
        }
        keyword(lx, t);
    }

    void begin_statement(const Token& t) {
        st_.in_stmt = true;
        st_.in_case_stmt = top().frame == Frame::Case && !st_.after_label;
        st_.stmt_word = t.word;
        st_.label_words = is_plain_word(t.text) ? 1 : 2;
        st_.open_ternary = 0;
        st_.macro_stmt = !t.text.empty() && t.text.front() == '`';
        st_.has_eq = false;
    }

    void keyword(Lexer& lx, const Token& t) {
        const std::string_view w = t.text;
        Token nx;
        if (w == "begin") {
            open_block(Frame::Begin);
            skip_label(lx);
        } else if (w == "fork") {
            open_block(Frame::Fork);
            skip_label(lx);
        } else if (w == "end") {
            close(Frame::Begin);
            skip_label(lx);
        } else if (w == "join" || w == "join_any" || w == "join_none") {
            close(Frame::Fork);
            skip_label(lx);
        } else if (w == "endcase") {
            close(Frame::Case);
        } else if (w == "if") {
            st_.cond = HeadKind::If;
        } else if (word_in(w, {"assert", "assume", "cover", "restrict", "expect"})) {
            // An assertion takes an action and an else as an if does; «property», «sequence», «final»
            // or «#0» may stand before its condition.
            if (lx.peek(nx)) {
                if (word_in(nx.text, {"property", "sequence", "final"})) {
                    lx.next(nx);
                } else if (nx.text == "#") {
                    lx.next(nx);
                    if (lx.peek(nx) && nx.text == "0") lx.next(nx);
                }
            }
            if (lx.peek(nx) && nx.text == "(") st_.cond = HeadKind::If;
            else begin_statement(t);
        } else if (w == "else") {
            if (st_.else_level >= 0) st_.cur_level = st_.else_level;
            st_.else_level = -1;
            if (!(lx.peek(nx) && nx.text == "if")) push(Frame::Head, st_.cur_level, st_.cur_level + kStep, HeadKind::Else);
        } else if (word_in(w, {"for", "while", "repeat", "foreach"})) {
            st_.cond = HeadKind::Loop;
        } else if (word_in(w, {"case", "casex", "casez"})) {
            st_.cond = HeadKind::Case;
        } else if (w == "randcase") {
            push(Frame::Case, st_.cur_level, st_.cur_level + kStep);
        } else if (word_in(w, {"forever", "do"})) {
            push(Frame::Head, st_.cur_level, st_.cur_level + kStep, HeadKind::Loop);
        } else if (is_block_head(w)) {
            push(Frame::Head, st_.cur_level, st_.cur_level + kStep, HeadKind::Block);
        } else if (word_in(w, {"unique", "unique0", "priority", "static", "protected", "local", "automatic"})) {
        } else if (w == "virtual") {
            st_.after_virtual = true;
        } else if (w == "extern" || w == "pure") {
            st_.no_body = true;
        } else if (w == "wait" && !(lx.peek(nx) && nx.text == "fork")) {
            st_.modifier = true;
        } else if (w == "function" || w == "task") {
            if (st_.no_body) {
                begin_statement(t);
            } else {
                start_header(Frame::Routine, nullptr, false);
            }
        } else if (w == "class") {
            start_header(Frame::Class, nullptr, false);
        } else if (opens_module(w, st_.after_virtual)) {
            start_header(Frame::Module, nullptr, true);
        } else if (closes_module(w)) {
            // Whatever the module left open ends with it; a module around it goes on.
            const int i = find_frame(Frame::Module);
            State rest;
            if (i > 0) rest.stack.assign(st_.stack.begin(), st_.stack.begin() + i);
            for (std::size_t k = 1; k < rest.stack.size(); ++k) ++rest.open[static_cast<std::size_t>(rest.stack[k].frame)];
            st_ = std::move(rest);
            skip_label(lx);
        } else if (w == "endfunction" || w == "endtask") {
            close(Frame::Routine);
            skip_label(lx);
        } else if (w == "endclass") {
            close(Frame::Class);
            skip_label(lx);
        } else if (w == "generate") {
            push(Frame::Generate, st_.cur_level, st_.cur_level + kStep);
        } else if (w == "endgenerate") {
            close(Frame::Generate);
        } else if (w == "specify" || w == "table") {
            push(Frame::Other, st_.cur_level, st_.cur_level + kStep, HeadKind::None,
                 w == "specify" ? "endspecify" : "endtable");
        } else if (const char* closer = other_closer(w)) {
            close(Frame::Other, closer);
            skip_label(lx);
        } else if (const char* opener_end = other_opener(w)) {
            start_header(Frame::Other, opener_end, false);
        } else if ((w == "default" || w == "global") && lx.peek(nx) && nx.text == "clocking") {
        } else if (w == "default" && top().frame == Frame::Case) {
            if (lx.peek(nx) && nx.text == ":") lx.next(nx);
            st_.labelled = true;
            st_.label_ended = true;
        } else {
            begin_statement(t);
        }
    }

    void line(std::size_t k) {
        std::string_view raw = trim_ws(lines_[k]);
        if (raw.empty()) return;
        const int tail = tail_column_.empty() ? -1 : tail_column_[k];
        if (tail >= 0 && indent_width(lines_[k]) != tail) {
            lines_[k] = indent_for(std::string(static_cast<std::size_t>(tail), ' '), lead_of(lines_[k])) + std::string(raw);
            raw = trim_ws(lines_[k]);
        }
        const int cur = indent_width(lines_[k]);
        const int old = tail >= 0 ? tail : written_ ? written_[k] : cur;
        code_.assign(raw);  // the line is rewritten while its words are read
        const std::string_view t = code_;
        if (t.substr(0, 2) == "//") {
            comments_.push_back({k, old, aside_column(old, cur)});
            return;
        }
        if (t.front() == '`' && is_line_start_directive(t)) {
            keep(k, old);
            return;
        }
        std::string_view dword;
        if (is_directive_line(t, dword)) {
            directive(dword);
            const int column = aside_column(old, cur);
            if (top().proc && column >= 0) {
                set_indent(k, column, old);
            } else {
                keep(k, old);
            }
            return;
        }

        bool continued = st_.paren > 0 || st_.in_stmt || st_.header || st_.cond != HeadKind::None;
        const bool kept = st_.header && st_.header_kept;
        Lexer lx(strip_line_comment(t), ph_, st_.modifier);
        Token tok;
        bool first = true;
        Token last{};
        while (lx.next(tok)) {
            line_start_ = first;
            if (first) {
                first = false;
                if (continued && !st_.header && tok.word && starts_anew(tok.text)) {
                    drop_pending_statement();
                    continued = false;
                }
                if (st_.done && !st_.paren) resolve(tok.word && tok.text == "else");
                if (tail >= 0) {
                    // Code behind a comment's last line stands where the comment ends.
                    if (!continued) st_.cur_level = level_for(tok, old);
                    keep(k, old);
                    if (!continued) {
                        anchor_old_ = old;
                        anchor_cur_ = cur;
                        anchor_new_ = prev_new_;
                        anchor_depth_ = -1;
                    }
                } else if (kept || (!continued && tok.word && opens_module(tok.text, st_.after_virtual))) {
                    keep(k, old);
                    anchor_old_ = old;
                    anchor_cur_ = cur;
                    anchor_new_ = prev_new_;
                    anchor_depth_ = -1;
                } else if (continued) {
                    // A row that an alignment pass put in a column of its statement keeps that offset.
                    const bool aligned = cur != old && cur > anchor_cur_;
                    const int offset = aligned ? cur - anchor_cur_ : old - anchor_old_;
                    set_indent(k, continuation_column(offset), old);
                } else {
                    st_.cur_level = level_for(tok, old);
                    const bool flushed = place(k, st_.cur_level, old);
                    anchor_old_ = old;
                    anchor_cur_ = cur;
                    anchor_new_ = prev_new_;
                    anchor_depth_ = flushed ? st_.cur_level : -1;
                    anchor_head_ = top().level;
                }
            }
            token(lx, tok);
            last = tok;
        }
        if (first) {  // only placeholders: a hidden comment, or a macro definition that stays as written
            std::size_t index = 0, end = 0;
            if ((ph_.parse(t, 0, index, end) && index < pieces_.size() && pieces_[index].keeps_lead) || (!tail_head_.empty() && tail_head_[k])) {
                keep(k, old);
                return;
            }
            comments_.push_back({k, old, aside_column(old, cur)});
            return;
        }
        if (st_.in_stmt && st_.paren == 0 && !st_.header) {
            if (last.text == "}" && !st_.has_eq) end_statement();
            else if (st_.macro_stmt && last.text != "," && last.text != "(") end_statement();
        }
        if (st_.labelled) {
            st_.labelled = false;
            push(Frame::Head, st_.cur_level, st_.cur_level + kStep, HeadKind::Label);
        }
    }

    // Whether a line that starts with word w begins a statement of its own whatever was left unfinished
    // above it: the closer of an open frame (no statement runs on into it), or, outside every
    // parenthesis, a word that only starts a module item. Text that never finishes its statement, a
    // macro standing for the end of an expression or words in a branch that is not compiled, then
    // leaves the lines below it where their own depth puts them.
    bool starts_anew(std::string_view w) const {
        if (w.size() < 3) return false;
        if (w == "end") return find_frame(Frame::Begin) >= 0;
        if (w == "endcase") return find_frame(Frame::Case) >= 0;
        if (w == "join" || w == "join_any" || w == "join_none") return find_frame(Frame::Fork) >= 0;
        if (w == "endfunction" || w == "endtask") return find_frame(Frame::Routine) >= 0;
        if (w == "endclass") return find_frame(Frame::Class) >= 0;
        if (w == "endgenerate") return find_frame(Frame::Generate) >= 0;
        if (closes_module(w)) return find_frame(Frame::Module) >= 0;
        if (const char* c = other_closer(w)) return find_frame(Frame::Other, c) >= 0;
        return st_.paren == 0 && (is_block_head(w) || word_in(w, {"input", "output", "inout", "assign", "generate",
                                                                  "genvar", "module", "endmodule"}));
    }

    // The statement being read ends where it stands, its open parentheses with it.
    void drop_pending_statement() {
        st_.paren = 0;
        st_.group = Group::Statement;
        st_.cond = HeadKind::None;
        st_.modifier = false;
        st_.labelled = false;
        st_.label_ended = false;
        end_statement();
    }

    // Each branch of a conditional is read from the state before it. After the conditional the walk goes
    // on from its last branch, unless that branch leaves a statement open where the state before it did
    // not (words of a branch that is not compiled, or text that is no code) and another one does not:
    // an earlier branch, or the empty branch of a conditional without `else.
    void directive(std::string_view w) {
        if (w == "ifdef" || w == "ifndef") {
            branches_.push_back({st_, {}, false});
        } else if ((w == "else" || w == "elsif") && !branches_.empty()) {
            Conditional& c = branches_.back();
            if (!leaves_open(c.before, st_)) c.closed_end = st_;
            c.has_else = c.has_else || w == "else";
            st_ = c.before;
        } else if (w == "endif" && !branches_.empty()) {
            Conditional& c = branches_.back();
            if (leaves_open(c.before, st_)) {
                if (!c.has_else) st_ = c.before;
                else if (c.closed_end) st_ = *c.closed_end;
            }
            branches_.pop_back();
        }
    }

    // Whether `after` leaves a statement open that `before` did not: a parenthesis, a statement, a head
    // or a label waiting for its condition or operand. Frames and heads that wait for their statement
    // are no such thing: a branch may well open a block or a condition around what follows it.
    static bool leaves_open(const State& before, const State& after) {
        return after.paren > before.paren || (after.in_stmt && !before.in_stmt) ||
               (after.header && !before.header) || (after.cond != HeadKind::None && before.cond == HeadKind::None) ||
               (after.modifier && !before.modifier) || (after.label_ended && !before.label_ended);
    }

    // Line k stays as it is.
    void keep(std::size_t k, int old) {
        const std::string_view line = lines_[k];
        settle_comments(old, lead_of(line));
        prev_new_ = indent_width(line);
    }

    void set_indent(std::size_t k, int w, int old) {
        std::string out = indent_for(std::string(static_cast<std::size_t>(w), ' '), lead_of(lines_[k]));
        const std::size_t n = out.size();
        out += trim_ws(lines_[k]);
        lines_[k].swap(out);
        const std::string_view indent = std::string_view(lines_[k]).substr(0, n);
        prev_new_ = indent_width(indent);
        settle_comments(old, std::string(static_cast<std::size_t>(prev_new_), ' '));
    }

    // A line at a statement's start: its depth, except the lines that always stand in column 0.
    // A line `offset` columns right of its statement's first line keeps that offset. Under an assign put
    // flush left, a line that would so stand no deeper than the head of the block around it keeps the
    // offset from the depth the assign stands for, and stays inside the block.
    int continuation_column(int offset) const {
        const int column = std::max(0, anchor_new_ + offset);
        if (anchor_depth_ < 0 || column > anchor_head_) return column;
        return std::max(0, anchor_depth_ + offset);
    }

    // True when the line went flush left from a deeper depth.
    bool place(std::size_t k, int w, int old) {
        const std::string_view t = trim_ws(lines_[k]);
        std::size_t e = 0;
        while (e < t.size() && is_word_char(t[e])) ++e;
        const std::string_view word = t.substr(0, e);
        // An assign that is the statement of a control head without begin stands under that head.
        const bool assign = equals_lower_ascii(word, "assign");
        const int depth = w;
        if ((assign && top().frame != Frame::Head) || equals_lower_ascii(word, "endgenerate") ||
            equals_lower_ascii(word, "endmodule"))
            w = module_column();
        set_indent(k, w, old);
        return assign && w < depth;
    }

    // The comments waiting above a line: one that stood at its depth moves with it, the others keep
    // their offset from the line above them.
    void settle_comments(int old, std::string_view indent) {
        for (const Pending& p : comments_) {
            if (p.width == old) {
                std::string out = indent_for(indent, lead_of(lines_[p.index]));
                out += trim_ws(lines_[p.index]);
                lines_[p.index].swap(out);
            } else {
                place_comment_after(p);
            }
        }
        comments_.clear();
    }

    void place_comment_after(const Pending& p) {
        if (p.fallback < 0) return;
        std::string out = indent_for(std::string(static_cast<std::size_t>(p.fallback), ' '), lead_of(lines_[p.index]));
        out += trim_ws(lines_[p.index]);
        lines_[p.index].swap(out);
    }

    // The column of a comment or directive line: inside a statement it keeps its offset from the
    // statement's first line; between statements it stands at the depth of the code around it (a
    // control head gives it no step); outside every module and block it stays (-1).
    int aside_column(int old, int cur) const {
        if (st_.paren > 0 || st_.in_stmt || st_.header) {
            if (st_.header && st_.header_kept) return -1;
            return continuation_column(cur != old && cur > anchor_cur_ ? cur - anchor_cur_ : old - anchor_old_);
        }
        int i = static_cast<int>(st_.stack.size()) - 1;
        if (st_.done) {
            while (i > 0 && st_.stack[static_cast<std::size_t>(i)].frame == Frame::Head) --i;
        } else if (i > 0 && st_.stack[static_cast<std::size_t>(i)].frame == Frame::Head) {
            return st_.stack[static_cast<std::size_t>(i)].level;
        }
        if (i == 0) return -1;
        return st_.stack[static_cast<std::size_t>(i)].body;
    }

    std::vector<std::string>& lines_;
    const PlaceholderHead& ph_;
    const std::vector<PieceLayout>& pieces_;
    // Per line, empty when no piece has code behind it: the column of code behind a comment's last
    // line, or -1; and whether the line holds only the start of such a comment.
    std::vector<int> tail_column_;
    std::vector<bool> tail_head_;
    std::string code_;
    State st_;
    struct Conditional {
        State before;                     // the state at its `ifdef
        std::optional<State> closed_end;  // the end of its last branch so far that leaves nothing open
        bool has_else = false;
    };
    std::vector<Conditional> branches_;
    std::vector<Pending> comments_;
    const int* written_ = nullptr;
    bool line_start_ = false;              // the token being read is the first of its line
    int prev_new_ = -1;                    // the line above: its indent as laid out
    int anchor_old_ = 0, anchor_new_ = 0;  // the first line of the statement being read
    // For an assign put flush left from a block: the depth it stands for and the block head's column.
    int anchor_depth_ = -1, anchor_head_ = 0;
    int anchor_cur_ = 0;                   // its indent after the alignment passes
};

}  // namespace

void VerilogFormatter::indent_by_nesting(std::vector<std::string>& lines, const std::vector<int>& written,
                                         const std::vector<PieceLayout>& pieces) {
    DepthTracker(lines, placeholders_, written.size() == lines.size() ? written.data() : nullptr, pieces).run();
}

}  // namespace orvane
