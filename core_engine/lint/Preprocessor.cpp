/*
 * Decides line by line which parts of a text its conditional directives leave out, and can blank
 * those parts. The line walk carries two states from line to line, an open block comment and a
 * `define continued by a backslash, and these settle whether a leading backtick counts as a
 * directive at all. Directives that count go to one object holding the stack of open conditionals
 * and the set of defined names, which answers whether the line is active. The resulting flags
 * follow line order, and the blanking step relies on that same order and on LF as the only line
 * break.
 */
#include "lint/Preprocessor.h"

#include "lint/LintModel.h"
#include "lint/LintText.h"

#include <unordered_set>

namespace orvane::lint {

namespace {

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Does the line, walked from `from`, end inside an open block comment?
bool ends_in_block_comment(std::string_view line, std::size_t from) {
    // Only a "/*" opens one: most lines hold no '/' at all.
    if (from >= line.size() || line.find('/', from) == std::string_view::npos) return false;
    bool in_string = false;
    std::size_t i = from;
    while (i < line.size()) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == '"') in_string = false;
            ++i;
            continue;
        }
        if (c == '"') {
            in_string = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < line.size()) {
            if (line[i + 1] == '/') return false;
            if (line[i + 1] == '*') {
                const std::size_t close = line.find("*/", i + 2);
                if (close == std::string_view::npos) return true;
                i = close + 2;
                continue;
            }
        }
        ++i;
    }
    return false;
}

// A `define directive opens the line.
bool starts_define(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size() && is_blank_byte(line[k])) ++k;
    // The byte after the word is tested too, so that a longer word such as "`defines" does not
    // pass.
    return line.substr(k, 7) == "`define" && (k + 7 == line.size() || !is_word_byte(line[k + 7]));
}

// CR bytes at the end are stepped over, so a line of a CRLF text continues just as one of an LF
// text does.
bool ends_with_backslash(std::string_view line) {
    std::size_t e = line.size();
    while (e > 0 && line[e - 1] == '\r') --e;
    return e > 0 && line[e - 1] == '\\';
}

// A frame's active flag already takes in every frame around it, so the top of the stack alone
// tells whether a plain line is compiled. Changes to a frame must keep that: active may be set
// only when the enclosing region is active.
class Conditionals {
public:
    bool current_active() const { return stack_.empty() || stack_.back().active; }
    // The state of the region around the top conditional. Later branches need it because the top's
    // own flag speaks only for the branch just ended.
    bool below_top_active() const { return stack_.size() < 2 || stack_[stack_.size() - 2].active; }

    // Handles the directive whose backtick is at line[pos]; returns whether the line is active.
    bool directive(std::string_view line, std::size_t pos, int line_no) {
        std::size_t i = pos + 1;
        const std::size_t wstart = i;
        while (i < line.size() && is_word_byte(line[i])) ++i;
        const std::string_view word = line.substr(wstart, i - wstart);
        // Gives an empty name when none follows; defined() then answers false, so a bare `ifdef is
        // not met and a bare `ifndef is.
        auto name = [&]() {
            std::size_t k = i;
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
            if (k < line.size() && line[k] == '(') ++k;
            const std::size_t s = k;
            while (k < line.size() && is_word_byte(line[k])) ++k;
            return line.substr(s, k - s);
        };
        auto defined = [&](std::string_view n) { return !n.empty() && macros_.count(n) != 0; };

        if (word == "ifdef" || word == "ifndef") {
            const bool enclosing = current_active();
            const bool d = defined(name());
            const bool cond = word == "ifdef" ? d : !d;
            // The frame opens even in an inactive region, so that its `endif pops the right one.
            // The returned state is the enclosing one: the `ifdef line itself stands outside the
            // branch it opens.
            stack_.push_back(CondFrame{line_no, std::string(word), enclosing && cond, cond});
            return enclosing;
        }
        if (word == "elsif" || word == "else" || word == "endif") {
            // With no conditional open there is nothing to switch or pop, and the line counts as
            // active.
            if (stack_.empty()) return true;
            const bool enclosing = below_top_active();
            CondFrame& top = stack_.back();
            if (word == "elsif") {
                // At most one branch of a conditional is taken. With A and B both defined, `ifdef
                // A sets taken, so `elsif B and a following `else both turn inactive.
                if (top.taken) {
                    top.active = false;
                } else if (defined(name())) {
                    top.taken = true;
                    top.active = enclosing;
                } else {
                    top.active = false;
                }
                return top.active;
            }
            if (word == "else") {
                if (!top.taken) {
                    top.taken = true;
                    top.active = enclosing;
                    return enclosing;
                }
                top.active = false;
                return false;
            }
            // The enclosing state was read before this pop, while its frame was still second from
            // the top; the reference to the top frame must not be used afterwards.
            stack_.pop_back();
            return enclosing;
        }
        if (word == "define" || word == "undef" || word == "undefineall") {
            // A definition in a branch that is not compiled must not sway later conditionals, so
            // the names stay as they are.
            if (!stack_.empty() && !stack_.back().active) return false;
            if (word == "undefineall") {
                macros_.clear();
            } else {
                const std::string_view n = name();
                // Only the name is kept, since conditionals ask whether a macro exists and not
                // what it holds; defining it twice changes nothing.
                if (!n.empty()) {
                    if (word == "define")
                        macros_.emplace(n);
                    else if (auto it = macros_.find(n); it != macros_.end())
                        macros_.erase(it);
                }
            }
            return true;
        }
        return current_active();
    }

    // Moves the stack out, so it belongs after the last line.
    std::vector<CondFrame> take_open() { return std::move(stack_); }

private:
    std::vector<CondFrame> stack_;
    std::unordered_set<std::string, NameHash, NameEqual> macros_;
};

}  // namespace

PreprocessResult preprocess_conditionals(std::string_view text) {
    PreprocessResult out;
    Conditionals cond;
    bool in_comment = false;
    bool in_define = false;  // the line goes on a `define's body
    std::size_t start = 0;
    int line_no = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        const std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        bool active;
        const bool continues_define = in_define;
        // The old state is saved first, because this line may end the body it continues. After
        // "`define A \", a line "`ifdef B" is body and opens no frame, and with no backslash of
        // its own it is the last such line.
        in_define = continues_define || starts_define(line);
        if (in_define) in_define = ends_with_backslash(line);
        if (continues_define) {
            // A directive in a macro's body belongs to the macro, not to this file's branches.
            active = cond.current_active();
            in_comment = ends_in_block_comment(line, 0);
        } else if (!in_comment) {
            std::size_t k = 0;
            while (k < line.size() && is_blank_byte(line[k])) ++k;
            if (k < line.size() && line[k] == '`')
                active = cond.directive(line, k, line_no);
            else
                active = cond.current_active();
            in_comment = ends_in_block_comment(line, k);
        } else {
            const std::size_t close = line.size() >= 2 ? line.find("*/") : std::string_view::npos;
            if (close == std::string_view::npos) {
                active = cond.current_active();
            } else {
                std::size_t k = close + 2;
                while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
                if (k < line.size() && line[k] == '`')
                    active = cond.directive(line, k, line_no);
                else
                    active = cond.current_active();
                in_comment = ends_in_block_comment(line, k);
            }
        }
        // Pushed before the end test so that the last line gets its flag without an LF: "a\n"
        // yields two flags, and an empty text yields one.
        out.inactive.push_back(!active);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
        ++line_no;
    }
    out.open = cond.take_open();
    return out;
}

std::string blank_inactive_lines(std::string_view text, const std::vector<bool>& inactive) {
    std::string out(text);
    // Line by line: only the flagged ones are walked.
    std::size_t start = 0;
    // The flag for the empty line after a final LF has no bytes to blank, so the walk also stops
    // at the end of the text.
    for (std::size_t line = 0; line < inactive.size() && start < out.size(); ++line) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        if (inactive[line])
            for (std::size_t k = start; k < end; ++k)
                if (out[k] != '\r') out[k] = ' ';
        start = end + 1;
    }
    return out;
}

}  // namespace orvane::lint
