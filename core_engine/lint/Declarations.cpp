// Text cleaning, the module name, declarations, parameters and declared widths.
#include "lint/LintExtract.h"
#include "lint/LintRegex.h"
#include "lint/LintText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::lint {

std::string clean_text(std::string_view blanked) {
    std::string out = blank_comments(blanked);
    for (char& c : out) c = c == '\t' ? ' ' : c;
    blank_assertions(out);
    return out;
}

std::string find_module_name(std::string_view text) {
    static const LintRegex re("\\bmodule\\s+([\\w$]+)", true);
    RegexMatch m;
    if (!re.search(text, 0, m)) return {};
    return std::string(m.group(text, 1));
}

namespace {

bool is_decl_keyword(std::string_view w) {
    return equals_ci(w, "input") || equals_ci(w, "output") || equals_ci(w, "inout") || equals_ci(w, "wire") ||
           equals_ci(w, "reg") || equals_ci(w, "logic");
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_byte(c);
    return out;
}

// The word run at pos (may be empty).
std::string_view word_at(std::string_view s, std::size_t pos) { return s.substr(pos, word_end(s, pos) - pos); }

// The word w at the start of s, followed by spaces or a range's '[': the rest after the spaces.
bool take_word_and_spaces(std::string_view& s, std::string_view w) {
    if (s.size() < w.size() || !equals_ci(s.substr(0, w.size()), w)) return false;
    std::size_t k = w.size();
    if (k < s.size() && s[k] == '[') {
        s.remove_prefix(k);
        return true;
    }
    if (k >= s.size() || !is_space(s[k])) return false;
    while (k < s.size() && is_space(s[k])) ++k;
    s.remove_prefix(k);
    return true;
}

bool is_simple_name(std::string_view s) {
    if (s.empty() || !is_ident_start(s[0])) return false;
    for (char c : s)
        if (!is_word_byte(c)) return false;
    return true;
}

// Trailing ';', ')', ',', space, TAB and CR in any mix.
std::string_view trim_statement_end(std::string_view s) {
    while (!s.empty()) {
        const char c = s.back();
        if (c == ';' || c == ')' || c == ',' || c == ' ' || c == '\t' || c == '\r')
            s.remove_suffix(1);
        else
            break;
    }
    return s;
}

// The piece's name: no initial value, no bracket groups, trimmed.
std::string piece_name(std::string_view piece) {
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos) piece = piece.substr(0, eq);
    std::string out;
    out.reserve(piece.size());
    std::size_t i = 0;
    while (i < piece.size()) {
        if (piece[i] == '[') {
            const std::size_t close = piece.find(']', i + 1);
            if (close == std::string_view::npos) {
                out.append(piece.substr(i));
                break;
            }
            i = close + 1;
            continue;
        }
        out.push_back(piece[i++]);
    }
    return std::string(trim_view(out));
}

// The length of a user type at the start of s that a declared name follows: a type name,
// pkg::name or a class specialisation (C#(8)::t), then packed dimensions; 0 for none.
std::size_t user_type_length(std::string_view s) {
    std::string_view w = ident_at(s, 0);
    if (w.empty() || is_lint_keyword(w)) return 0;
    std::size_t k = w.size();
    for (;;) {
        const std::size_t b = skip_spaces(s, k);
        if (s.substr(b, 2) == "::") {
            w = ident_at(s, skip_spaces(s, b + 2));
            if (w.empty()) return 0;
            k = skip_spaces(s, b + 2) + w.size();
        } else if (b < s.size() && s[b] == '#') {
            const std::size_t open = skip_spaces(s, b + 1);
            if (open >= s.size() || s[open] != '(') return 0;
            long depth = 0;
            std::size_t e = open;
            for (; e < s.size(); ++e) {
                if (s[e] == '(') ++depth;
                else if (s[e] == ')' && --depth == 0) break;
            }
            if (e >= s.size()) return 0;
            k = e + 1;
        } else {
            break;
        }
    }
    const std::size_t name = skip_spaces(s, skip_brackets(s, k));
    const std::string_view n = ident_at(s, name);
    return name > k && !n.empty() && !is_lint_keyword(n) ? name : 0;
}

// A declaration keyword at k of the line, followed by a blank or a range's '['.
bool decl_keyword_at(std::string_view line, std::size_t k) {
    if (k >= line.size()) return false;
    // The first letters of input, output, inout, wire, reg and logic.
    switch (lower_byte(line[k])) {
        case 'i': case 'o': case 'w': case 'r': case 'l': break;
        default: return false;
    }
    const std::string_view w = word_at(line, k);
    if (!is_decl_keyword(w) || (k > 0 && is_word_byte(line[k - 1]))) return false;
    const std::size_t e = k + w.size();
    return e < line.size() && (is_space(line[e]) || line[e] == '[');
}

// Declarations that start inside a line: a keyword after '(' (an ANSI header or a function's
// ports), ',' (the next port) or ';' (the next statement), strings skipped.
void inline_starts(std::string_view line, std::size_t from, std::vector<std::size_t>& out) {
    static constexpr auto kStop = [] {
        std::array<bool, 256> t{};
        for (const unsigned char c : {'(', ',', ';', '"'}) t[c] = true;
        return t;
    }();
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (!kStop[static_cast<unsigned char>(c)]) continue;
        if (c == '"') {
            i = string_literal_end(line, i) - 1;
            continue;
        }
        std::size_t k = i + 1;
        while (k < line.size() && is_space(line[k])) ++k;
        if (k < line.size() && decl_keyword_at(line, k)) out.push_back(k);
    }
}

// Calls f(piece) for the name list of a declaration, cut at the commas outside parentheses,
// brackets and braces (an initial value may hold some); a ';' or a ')' that closes nothing
// opened in the list ends it.
template <class F>
void for_each_piece(std::string_view body, F&& f) {
    long depth = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') {
            i = string_literal_end(body, i) - 1;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0 && c == ')') break;
            --depth;
        } else if (depth <= 0 && c == ',') {
            f(body.substr(start, i - start));
            start = i + 1;
        } else if (c == ';') {
            break;
        }
    }
    f(body.substr(start, i - start));
}

// The items of a clocking block («input grant;», «output #1 req;») and of a modport's list, on
// one line or many, name signals declared elsewhere: they declare nothing.
void drop_clocking_items(std::string_view text, LintModel& model) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = text.find("modport"); i != std::string_view::npos; i = text.find("modport", i + 1)) {
        const std::size_t j = i + 7;
        if ((i > 0 && is_word_byte(text[i - 1])) || (j < text.size() && is_word_byte(text[j]))) continue;
        const std::size_t e = text.find(';', j);
        spans.emplace_back(j, e == std::string_view::npos ? text.size() : e);
        if (e == std::string_view::npos) break;
        i = e;
    }
    const auto body_at = [&](std::size_t j) -> std::size_t {
        std::size_t k = skip_spaces(text, j);
        k = skip_spaces(text, k + ident_at(text, k).size());
        if (k >= text.size() || text[k] != '@') return j;  // «default clocking cb;» has no body
        for (std::size_t e = text.find("endclocking", k); e != std::string_view::npos;
             e = text.find("endclocking", e + 1))
            if (!is_word_byte(text[e - 1]) && (e + 11 == text.size() || !is_word_byte(text[e + 11]))) {
                spans.emplace_back(k, e);
                return e + 11;
            }
        spans.emplace_back(k, text.size());
        return text.size();
    };
    for (std::size_t i = text.find("clocking"); i != std::string_view::npos; i = text.find("clocking", i + 1)) {
        const std::size_t j = i + 8;
        if ((i > 0 && is_word_byte(text[i - 1])) || (j < text.size() && is_word_byte(text[j]))) continue;
        i = body_at(j) - 1;
    }
    if (spans.empty()) return;
    std::sort(spans.begin(), spans.end());
    model.budget.charge(model.decls.size() + spans.size());
    std::size_t next = 0;
    std::erase_if(model.decls, [&](const LintDecl& d) {
        while (next < spans.size() && spans[next].second <= d.place.pos) ++next;
        return next < spans.size() && spans[next].first <= d.place.pos;
    });
}

}  // namespace

void extract_decls(std::string_view text, LintModel& model) {
    const std::vector<std::string_view> lines = split_lines_no_cr(text, model.index);
    std::vector<std::size_t> starts;
    // The statement whose keyword is at k of line v, its text ending at `end` of that line (npos:
    // the line's end, and the statement may go on over the next lines); returns its last line.
    auto statement = [&](std::size_t v, std::size_t k, std::size_t end) {
        const std::string_view line = end == std::string_view::npos ? lines[v] : lines[v].substr(0, end);
        const std::string_view kw = word_at(line, k);
        std::size_t p = k + kw.size();
        const std::size_t ws = p;
        while (p < line.size() && is_space(line[p])) ++p;
        std::string_view group2;
        if (p < line.size()) {
            group2 = line.substr(p);
            if (group2.find('\r') != std::string_view::npos) return v;
        } else {
            if (p - ws < 2) return v;
            group2 = line.substr(p - 1);
        }
        const std::string keyword = lower(kw);
        std::string_view rest = trim_right_view(group2);

        const bool port = keyword == "input" || keyword == "output" || keyword == "inout";
        // A port declared a variable by var, with a data type or none (logic).
        const bool var_port = port && take_word_and_spaces(rest, "var");
        std::string type_word;
        for (std::string_view tw : {"wire", "reg", "logic"}) {
            if (take_word_and_spaces(rest, tw)) {
                type_word = std::string(tw);
                break;
            }
        }
        // A port net of a data type (wire logic): the net keyword says what it is.
        if (port && type_word == "wire")
            for (std::string_view tw : {"logic", "reg"})
                if (take_word_and_spaces(rest, tw)) break;
        // A port of a variable type: every name of its list has the type.
        const VariableType* var_type = nullptr;
        if (type_word.empty() && port)
            if (const VariableType* vt = variable_type(word_at(rest, 0)); vt && take_word_and_spaces(rest, vt->word))
                var_type = vt;
        // A port of a user type (a typedef name, pkg::type_t), of unknown width; an output or a
        // var port without a net keyword is a variable.
        bool user_type = false;
        if (port && !var_type && (type_word.empty() || type_word == "wire"))
            if (const std::size_t n = user_type_length(rest)) {
                rest.remove_prefix(n);
                user_type = true;
            }
        for (std::string_view sw : {"signed", "unsigned"})
            if (take_word_and_spaces(rest, sw)) break;
        // The packed dimensions, every one of "[7:0][3:0]".
        std::string range;
        while (!rest.empty() && rest[0] == '[') {
            const std::size_t close = rest.find(']');
            if (close == std::string_view::npos) break;
            range += rest.substr(0, close + 1);
            rest.remove_prefix(close + 1);
            std::size_t s = 0;
            while (s < rest.size() && (is_space(rest[s]) || rest[s] == '\t' || rest[s] == '\r')) ++s;
            rest.remove_prefix(s);
        }

        const int first_line = static_cast<int>(v);
        const std::size_t keyword_pos = static_cast<std::size_t>(line.data() - text.data()) + k;
        std::string joined;
        bool use_joined = false;
        // Only the newly added text can bring the first ';' or ')'; a statement that another one
        // follows on its line ends there.
        bool closed = end != std::string_view::npos || find_any(rest, ";)") != std::string_view::npos;
        while (!closed && v + 1 < lines.size()) {
            const std::string_view next = trim_left_view(lines[v + 1]);
            if (next.empty() || next[0] == ')') break;
            if (is_decl_keyword(word_at(next, 0))) break;
            if (!use_joined) {
                joined.assign(rest);
                use_joined = true;
            }
            const std::string_view add = trim_right_view(next);
            model.budget.charge(add.size() + 1);
            joined.push_back(' ');
            joined.append(add);
            closed = find_any(add, ";)") != std::string_view::npos;
            ++v;
        }
        std::string_view body = use_joined ? std::string_view(joined) : rest;
        body = trim_statement_end(body);

        int kind = 0;
        if (keyword == "input") kind = 3;
        else if (keyword == "output") kind = 4;
        else if (keyword == "inout") kind = 5;
        else if (keyword == "reg") kind = 1;
        else if (keyword == "logic") kind = 2;
        if (kind <= 2) {
            if (type_word == "reg") kind = 1;
            else if (type_word == "logic") kind = 2;
        }
        const bool is_reg = keyword == "reg" || type_word == "reg" || (var_type && !var_type->sv);
        const bool variable = var_port || (user_type && type_word.empty() && kind == 4);
        const bool is_logic =
            keyword == "logic" || type_word == "logic" || (var_type && var_type->sv) || (variable && !is_reg);
        const int type_width = user_type ? 0 : var_type ? var_type->width : 1;

        model.budget.charge(body.size() + 1);
        for_each_piece(body, [&](std::string_view piece) {
            std::string name = piece_name(piece);
            if (is_simple_name(name) && !is_lint_keyword(name))
                model.decls.push_back(
                    LintDecl{std::move(name), range, first_line, kind, is_reg, is_logic, {keyword_pos}, type_width});
        });
        return v;
    };
    // A line without any declaration keyword starts no declaration.
    LintTextIndex own_index;
    const LintTextIndex& index = index_of(text, model, own_index);
    const std::vector<std::uint32_t>& keywords = index.kinds[LintTextIndex::Declaration];
    std::size_t next_keyword = 0;
    for (std::size_t v = 0; v < lines.size(); ++v) {
        const std::string_view line = lines[v];
        const std::size_t line_at = static_cast<std::size_t>(line.data() - text.data());
        while (next_keyword < keywords.size() && index.words[keywords[next_keyword]].pos < line_at) ++next_keyword;
        if (next_keyword == keywords.size() || index.words[keywords[next_keyword]].pos >= line_at + line.size()) continue;
        // ^\s*(keyword)\b\s+(.+) over the whole line, or the keyword followed by a range.
        std::size_t k = 0;
        while (k < line.size() && is_space(line[k])) ++k;
        const std::string_view kw = word_at(line, k);
        const bool at_start = decl_keyword_at(line, k);
        starts.clear();
        // A modport's list names ports of the interface's own variables.
        if (kw != "modport") inline_starts(line, at_start ? k + kw.size() : k, starts);
        model.budget.charge(line.size() / 8 + starts.size());
        std::size_t last = v;
        if (at_start) last = statement(v, k, starts.empty() ? std::string_view::npos : starts.front());
        for (std::size_t i = 0; i < starts.size(); ++i)
            last = std::max(last, statement(v, starts[i], i + 1 < starts.size() ? starts[i + 1] : std::string_view::npos));
        v = last;
    }
    drop_clocking_items(text, model);
}

namespace {

// "\s+" at pos: the position after the spaces, or npos without any.
std::size_t skip_spaces1(std::string_view s, std::size_t pos) {
    std::size_t k = pos;
    while (k < s.size() && is_space(s[k])) ++k;
    return k == pos ? std::string_view::npos : k;
}

// Forward search whose queries only move forward: each byte is looked at a bounded number of times.
class ForwardFind {
public:
    ForwardFind(std::string_view s, std::string_view set) : s_(s), set_(set) {}
    std::size_t at_or_after(std::size_t pos) {
        if (found_ == kUnknown || (found_ != std::string_view::npos && found_ < pos) ||
            (found_ == std::string_view::npos && pos < searched_from_)) {
            found_ = find_any(s_, set_, pos);
            searched_from_ = pos;
        }
        return found_;
    }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-2);
    std::string_view s_;
    std::string_view set_;
    std::size_t found_ = kUnknown;
    std::size_t searched_from_ = 0;
};

struct ParamMatch {
    std::size_t name_begin = 0, name_end = 0, end = 0, value_begin = 0;
};

// \s+(\w+)\s*=\s*([^;,]+) at pos.
bool param_tail(std::string_view s, std::size_t pos, ForwardFind& stop, ParamMatch& m) {
    std::size_t k = skip_spaces1(s, pos);
    if (k == std::string_view::npos || k >= s.size() || !is_word_byte(s[k])) return false;
    const std::size_t nb = k;
    k = word_end(s, k);
    const std::size_t ne = k;
    while (k < s.size() && is_space(s[k])) ++k;
    if (k >= s.size() || s[k] != '=') return false;
    ++k;
    const std::size_t ws = k;
    while (k < s.size() && is_space(s[k])) ++k;
    const bool value_starts = (k < s.size() && s[k] != ';' && s[k] != ',') || k > ws;
    if (!value_starts) return false;
    const std::size_t from = k > ws && (k >= s.size() || s[k] == ';' || s[k] == ',') ? k - 1 : k;
    std::size_t end = stop.at_or_after(from);
    if (end == std::string_view::npos) end = s.size();
    m = ParamMatch{nb, ne, end, from};
    return true;
}

}  // namespace

void extract_params(std::string_view text, LintModel& model) {
    ForwardFind close_bracket(text, "]");
    ForwardFind stop(text, ";,");
    const LineIndex lines(text, model.index);
    const std::size_t n = text.size();
    LintTextIndex own_index;
    for_each_word_of_kind(index_of(text, model, own_index), LintTextIndex::Parameter, [&](std::size_t i, std::size_t j) {
        ParamMatch m;
        bool ok = false;
        std::size_t after = j;
        bool range_blocks = false;
        // (?:\s+(\[[^\]]*\]))?
        if (std::size_t k = skip_spaces1(text, j); k != std::string_view::npos && k < n && text[k] == '[') {
            const std::size_t close = close_bracket.at_or_after(k + 1);
            if (close == std::string_view::npos) range_blocks = true;
            else after = close + 1;
        }
        if (!range_blocks) {
            // (?:\s+(signed|integer|real|realtime|time))? tried first, then without it.
            if (std::size_t k = skip_spaces1(text, after); k != std::string_view::npos) {
                for (std::string_view tw : {"signed", "integer", "real", "realtime", "time"}) {
                    if (n - k >= tw.size() && equals_ci(text.substr(k, tw.size()), tw) &&
                        param_tail(text, k + tw.size(), stop, m)) {
                        ok = true;
                        break;
                    }
                }
            }
            if (!ok) ok = param_tail(text, after, stop, m);
        }
        if (!ok) return j;
        model.params.push_back(LintParam{std::string(text.substr(m.name_begin, m.name_end - m.name_begin)),
                                         lines.line_of(i), {i},
                                         trim_view(text.substr(m.value_begin, m.end - m.value_begin))});
        return m.end;
    });
}

namespace {

constexpr int kMaxConstDepth = 32;

bool checked(std::int64_t a, std::int64_t b, std::string_view op, std::int64_t& out) {
    if (op == "+") return !__builtin_add_overflow(a, b, &out);
    if (op == "-") return !__builtin_sub_overflow(a, b, &out);
    if (op == "*") return !__builtin_mul_overflow(a, b, &out);
    if (op == "/" || op == "%") {
        if (b == 0 || (a == INT64_MIN && b == -1)) return false;
        out = op == "/" ? a / b : a % b;
        return true;
    }
    if (op == "**") {
        if (b < 0) return false;
        std::int64_t r = 1;
        if (a == 0 || a == 1) {
            out = b == 0 ? 1 : a;
            return true;
        }
        if (a == -1) {
            out = b % 2 ? -1 : 1;
            return true;
        }
        for (std::int64_t k = 0; k < b; ++k)  // |a| >= 2: fewer than 64 rounds before an overflow
            if (__builtin_mul_overflow(r, a, &r)) return false;
        out = r;
        return true;
    }
    if (op == "<<" || op == "<<<") {
        if (a < 0 || b < 0 || b > 62 || a > (INT64_MAX >> b)) return false;
        out = a << b;
        return true;
    }
    if (op == ">>" || op == ">>>") {
        if (a < 0 || b < 0) return false;  // a logical shift of a negative value depends on its width
        out = b > 62 ? 0 : a >> b;
        return true;
    }
    if (op == "<") out = a < b;
    else if (op == "<=") out = a <= b;
    else if (op == ">") out = a > b;
    else if (op == ">=") out = a >= b;
    else if (op == "==" || op == "===") out = a == b;
    else if (op == "!=" || op == "!==") out = a != b;
    else if (op == "&&") out = a && b;
    else if (op == "||") out = a || b;
    else if (op == "&") out = a & b;
    else if (op == "|") out = a | b;
    else if (op == "^") out = a ^ b;
    else return false;
    return true;
}

struct BinaryOp {
    std::string_view text;
    int prec;
};
// Longest spellings first. XNOR is not read: its ones above the operands' width are not known.
constexpr BinaryOp kBinaryOps[] = {
    {"<<<", 8}, {">>>", 8}, {"===", 6}, {"!==", 6}, {"**", 11}, {"<<", 8}, {">>", 8}, {"<=", 7},
    {">=", 7},  {"==", 6},  {"!=", 6},  {"&&", 2},  {"||", 1},  {"*", 10}, {"/", 10}, {"%", 10},
    {"+", 9},   {"-", 9},   {"<", 7},   {">", 7},   {"&", 5},   {"^", 4},  {"|", 3},
};

}  // namespace

// Recursive descent over one expression text; any name without a value, any operator it does
// not know, an overflow or running out of depth or work makes the value unknown.
class ConstExprReader {
public:
    ConstExprReader(const LintConstants& c, std::string_view s, int module, std::size_t pos)
        : c_(c), s_(s), module_(module), pos_(pos) {}

    bool whole(std::int64_t& v) { return expr(v) && (ws(), i_ == s_.size()); }
    // An expression that a ')' closing an outer list may follow (a parameter's value).
    bool value(std::int64_t& v) { return expr(v) && (ws(), i_ == s_.size() || s_[i_] == ')'); }
    bool range(std::int64_t& a, std::int64_t& b) {
        ws();
        if (!take("[") || !expr(a) || !take(":") || !expr(b) || !take("]")) return false;
        ws();
        return i_ == s_.size();
    }

private:
    // Nesting of expressions, macros and parameters being read, over all readers of the thread.
    struct Depth {
        Depth() { ++depth_; }
        ~Depth() { --depth_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        bool ok() const { return depth_ <= kMaxConstDepth; }
        static thread_local int depth_;
    };

    void ws() {
        while (i_ < s_.size() && is_space(s_[i_])) ++i_;
    }
    bool take(std::string_view t) {
        ws();
        if (s_.substr(i_, t.size()) != t) return false;
        i_ += t.size();
        return true;
    }
    bool spend() {
        if (c_.work_left_ == 0) return false;
        --c_.work_left_;
        return true;
    }

    bool expr(std::int64_t& v) {
        const Depth d;
        if (!d.ok() || !binary(1, v)) return false;
        ws();
        if (i_ < s_.size() && s_[i_] == '?') {
            ++i_;
            std::int64_t a = 0, b = 0;
            if (!expr(a) || !take(":") || !expr(b)) return false;
            v = v ? a : b;
        }
        return true;
    }

    const BinaryOp* peek_op() {
        ws();
        for (const BinaryOp& op : kBinaryOps)
            if (s_.substr(i_, op.text.size()) == op.text) return &op;
        return nullptr;
    }

    bool binary(int min_prec, std::int64_t& v) {
        if (!unary(v)) return false;
        while (true) {
            const BinaryOp* op = peek_op();
            if (!op || op->prec < min_prec) return true;
            if (!spend()) return false;
            i_ += op->text.size();
            std::int64_t rhs = 0;
            // ** groups to the right, the others to the left.
            const Depth d;
            if (!d.ok() || !binary(op->text == "**" ? op->prec : op->prec + 1, rhs)) return false;
            if (!checked(v, rhs, op->text, v)) return false;
        }
    }

    bool unary(std::int64_t& v) {
        ws();
        if (i_ >= s_.size() || !spend()) return false;
        const char c = s_[i_];
        if (c == '+' || c == '-' || c == '!') {
            ++i_;
            const Depth d;
            if (!d.ok() || !unary(v)) return false;
            if (c == '-') {
                if (v == INT64_MIN) return false;
                v = -v;
            } else if (c == '!') {
                v = !v;
            }
            return true;
        }
        return primary(v);
    }

    bool primary(std::int64_t& v) {
        const char c = s_[i_];
        if (c == '(') {
            ++i_;
            return expr(v) && take(")");
        }
        if (is_digit(c) || c == '\'') return number(v);
        if (c == '`') {
            const std::string_view name = ident_at(s_, i_ + 1);
            if (name.empty()) return false;
            i_ += 1 + name.size();
            return macro(name, v);
        }
        if (c == '$') {
            const std::string_view name = s_.substr(i_ + 1, word_end(s_, i_ + 1) - i_ - 1);
            if (name != "clog2") return false;
            i_ += 1 + name.size();
            std::int64_t a = 0;
            if (!take("(") || !expr(a) || !take(")") || a < 0) return false;
            v = 0;
            while (v < 63 && (std::int64_t{1} << v) < a) ++v;
            return true;
        }
        const std::string_view name = ident_at(s_, i_);
        if (name.empty()) return false;
        i_ += name.size();
        ws();
        if (i_ < s_.size() && (s_[i_] == '(' || s_[i_] == '[' || s_[i_] == '.' || s_[i_] == ':')) {
            // A call, a select, a member or a package name: not a plain parameter. A ':' is
            // fine unless it starts "::".
            if (s_[i_] != ':' || s_.substr(i_, 2) == "::") return false;
        }
        return param(name, v);
    }

    // Digits with underscores, in a base, into v; false on another digit or a value above 2^62.
    static bool digits(std::string_view d, unsigned base, std::int64_t& v) {
        return digits_value(d, base, std::uint64_t{1} << 62, v);
    }

    bool number(std::int64_t& v) {
        std::int64_t size = -1;
        if (is_digit(s_[i_])) {
            const std::size_t e = word_end(s_, i_);
            if (!digits(s_.substr(i_, e - i_), 10, v)) return false;
            i_ = e;
            std::size_t k = i_;
            while (k < s_.size() && is_space(s_[k])) ++k;
            if (k >= s_.size() || s_[k] != '\'') return true;
            size = v;
            i_ = k;
        }
        ++i_;  // the quote
        while (i_ < s_.size() && is_space(s_[i_])) ++i_;
        if (i_ < s_.size() && (s_[i_] == 's' || s_[i_] == 'S')) ++i_;
        if (i_ >= s_.size()) return false;
        const unsigned base = literal_base(s_[i_]);
        if (base == 0) return false;
        ++i_;
        while (i_ < s_.size() && is_space(s_[i_])) ++i_;
        const std::size_t e = word_end(s_, i_);
        if (!digits(s_.substr(i_, e - i_), base, v)) return false;
        i_ = e;
        if (size == 0) return false;
        if (size > 0 && size < 62) v &= (std::int64_t{1} << size) - 1;
        return true;
    }

    [[gnu::noinline]] bool macro(std::string_view name, std::int64_t& v) {
        const std::vector<std::size_t>* defs = c_.defines_.find_name(name);
        if (!defs) return false;
        // The last directive on the name before the use, unless an undefineall follows it.
        const auto before = std::partition_point(defs->begin(), defs->end(),
                                                 [&](std::size_t k) { return c_.m_.defines[k].pos < pos_; });
        const LintDefine* d = before == defs->begin() ? nullptr : &c_.m_.defines[*(before - 1)];
        if (!d || !d->usable) return false;
        const auto clear = std::upper_bound(c_.clears_.begin(), c_.clears_.end(), d->pos);
        if (clear != c_.clears_.end() && *clear < pos_) return false;
        const Depth depth;
        ConstExprReader r(c_, d->body, module_, pos_);
        return depth.ok() && r.whole(v);
    }

    [[gnu::noinline]] bool param(std::string_view name, std::int64_t& v) {
        const std::vector<std::size_t>* list = c_.params_.find_name(name);
        if (!list) return false;
        bool have = false;
        for (const std::size_t k : *list) {
            const LintConstants::Constant& p = c_.consts_[k];
            if (p.module != module_) continue;
            std::uint8_t& state = c_.state_[k];
            if (state == 0) {
                state = 1;
                const Depth depth;
                ConstExprReader r(c_, p.value, p.module, p.pos);
                std::int64_t x = 0;
                const bool ok = depth.ok() && r.value(x);
                state = ok ? 2 : 3;
                c_.values_[k] = x;
            }
            if (state != 2) return false;  // unknown, or read while it is being read: a cycle
            if (have && v != c_.values_[k]) return false;
            v = c_.values_[k];
            have = true;
        }
        c_.parametric_ |= have;
        return have;
    }

    const LintConstants& c_;
    std::string_view s_;
    int module_;
    std::size_t pos_;
    std::size_t i_ = 0;
};

thread_local int ConstExprReader::Depth::depth_ = 0;

// The names after the first of one parameter statement: ", NAME = value" up to the next ',' or
// ';' outside brackets, or a ')' that closes the parameter list.
void LintConstants::add_list_rest(std::string_view text, const LintParam& p) {
    if (text.empty() || p.value.data() < text.data() || p.value.data() + p.value.size() > text.data() + text.size())
        return;
    std::size_t k = static_cast<std::size_t>(p.value.data() - text.data()) + p.value.size();
    for (int names = 0; names < 4096; ++names) {
        k = skip_spaces(text, k);
        if (k >= text.size() || text[k] != ',') return;
        k = skip_spaces(text, k + 1);
        const std::string_view name = ident_at(text, k);
        if (name.empty() || is_lint_keyword(name)) return;
        k = skip_spaces(text, k + name.size());
        if (k >= text.size() || text[k] != '=' || (k + 1 < text.size() && text[k + 1] == '=')) return;
        const std::size_t from = ++k;
        long depth = 0;
        const std::size_t stop = std::min(text.size(), from + 4096);
        for (; k < stop; ++k) {
            const char c = text[k];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if ((c == ')' || c == ']' || c == '}') && --depth < 0) break;
            else if (depth == 0 && (c == ',' || c == ';')) break;
        }
        if (k == stop && stop < text.size()) return;
        const std::string_view value = trim_view(text.substr(from, k - from));
        params_.insert(name, {}).first->push_back(consts_.size());
        consts_.push_back({value, p.place.module, p.place.pos});
        if (depth < 0) return;
    }
}

LintConstants::LintConstants(const LintModel& model) : m_(model) {
    const std::string_view text = model.buffers.empty() ? std::string_view() : std::string_view(model.buffers.front());
    for (const LintParam& p : model.params) {
        params_.insert(p.name, {}).first->push_back(consts_.size());
        consts_.push_back({p.value, p.place.module, p.place.pos});
        add_list_rest(text, p);
    }
    state_.assign(consts_.size(), 0);
    values_.assign(consts_.size(), 0);
    for (std::size_t k = 0; k < model.defines.size(); ++k) {
        if (model.defines[k].name.empty()) clears_.push_back(model.defines[k].pos);
        else defines_.insert(model.defines[k].name, {}).first->push_back(k);
    }
    std::uint64_t size = 0;
    for (const std::string& b : model.buffers) size += b.size();
    work_left_ = 4 * size + (1u << 16);
}

void LintConstants::add_constant(std::string_view name, std::string_view value, int module, std::size_t pos) {
    params_.insert(name, {}).first->push_back(consts_.size());
    consts_.push_back({value, module, pos});
    state_.push_back(0);
    values_.push_back(0);
}

std::optional<std::int64_t> LintConstants::value(std::string_view expr, int module, std::size_t pos) const {
    std::int64_t v = 0;
    ConstExprReader r(*this, expr, module, pos);
    if (!r.whole(v)) return std::nullopt;
    return v;
}

int LintConstants::range_width(std::string_view range, int module, std::size_t pos, bool* parametric) const {
    std::int64_t a = 0, b = 0, d = 0;
    ConstExprReader r(*this, range, module, pos);
    parametric_ = false;
    const bool known = r.range(a, b);
    if (parametric) *parametric = parametric_;
    if (!known || __builtin_sub_overflow(a, b, &d)) return 0;
    if (d < 0) d = -d;  // a - b did not overflow, so neither does this
    return d >= INT_MAX ? 0 : static_cast<int>(d + 1);
}

namespace {

// Width of one bracket group of a declaration's range.
int dimension_width(const LintDecl& decl, std::string_view r, const LintConstants* constants, bool* parametric) {
    // A range whose bounds are not both numbers: worked out where the constants allow, else unknown.
    const auto evaluated = [&] {
        if (r.find(':') == std::string_view::npos) return 1;  // a single index
        return constants ? constants->range_width(r, decl.place.module, decl.place.pos, parametric) : 0;
    };
    // \[\s*(\d+)\s*:\s*(\d+)\s*\] over the whole range text.
    std::size_t k = 0;
    auto spaces = [&] {
        while (k < r.size() && is_space(r[k])) ++k;
    };
    auto digits = [&](std::string_view& out) {
        const std::size_t s = k;
        while (k < r.size() && is_digit(r[k])) ++k;
        out = r.substr(s, k - s);
        return !out.empty();
    };
    std::string_view a, b;
    if (r[k++] != '[') return 1;
    spaces();
    if (!digits(a)) return evaluated();
    spaces();
    if (k >= r.size() || r[k++] != ':') return evaluated();
    spaces();
    if (!digits(b)) return evaluated();
    spaces();
    if (k >= r.size() || r[k++] != ']' || k != r.size()) return evaluated();
    // Bounds are 32-bit numbers (a larger one throws out_of_range); the width itself is 64-bit.
    const std::int64_t va = decimal_int32(a, r, decl.line);
    const std::int64_t vb = decimal_int32(b, r, decl.line);
    const std::int64_t w = (va > vb ? va - vb : vb - va) + 1;
    return w > INT_MAX ? 0 : static_cast<int>(w);
}

}  // namespace

int range_bit_width(const LintDecl& decl, const LintConstants* constants, bool* parametric) {
    if (parametric) *parametric = false;
    const std::string_view r = decl.range;
    if (r.empty()) return decl.type_width;
    // Packed dimensions multiply: [7:0][3:0] is 32 bits.
    std::int64_t width = 1;
    bool unknown = false;
    for (std::size_t from = 0; from < r.size();) {
        std::size_t close = r.find(']', from);
        close = close == std::string_view::npos ? r.size() : close + 1;
        bool p = false;
        const int w = dimension_width(decl, r.substr(from, close - from), constants, &p);
        if (parametric) *parametric = *parametric || p;
        if (w <= 0) unknown = true;
        else if (!unknown) width = std::min<std::int64_t>(width * w, std::int64_t{INT_MAX} + 1);
        from = close;
    }
    return unknown || width > INT_MAX ? 0 : static_cast<int>(width);
}

}  // namespace orvane::lint
