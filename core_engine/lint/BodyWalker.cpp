// The statement walk of procedural bodies shared by the readers of their writes.
#include "lint/BodyWalker.h"

#include "lint/LintText.h"

#include <array>
#include <cstdint>

namespace orvane::lint {

namespace {

// The words that open a declaration of a variable in a block.
bool is_declaration_word(std::string_view w) {
    // A simple statement that opens with one of these words and is not taken as a write is passed
    // over: neither its names nor an initial value are told as read.
    static constexpr std::string_view kWords[] = {"integer", "int",  "logic",     "reg",       "bit",   "byte",
                                                  "shortint", "longint", "real", "time",  "var",   "automatic",
                                                  "static",  "const", "typedef", "localparam", "parameter", "genvar"};
    for (const std::string_view k : kWords)
        if (w == k) return true;
    return false;
}

// Bytes the scans to a statement's end look at: openers (1), closers (2) and ';' (3).
constexpr std::array<std::uint8_t, 256> kGroupBytes = [] {
    std::array<std::uint8_t, 256> t{};
    // The cast keeps the index within 0 to 255 where char is signed; bytes left at 0 mean nothing
    // to the scans.
    for (const char c : {'(', '[', '{'}) t[static_cast<unsigned char>(c)] = 1;
    for (const char c : {')', ']', '}'}) t[static_cast<unsigned char>(c)] = 2;
    t[static_cast<unsigned char>(';')] = 3;
    return t;
}();

// Recursive descent over the body: statement() reads one statement at a position and returns the
// position after it, and the compound forms call it again for their parts. Each construct told to
// the visitor as opened is also closed, even when the walk gives up inside it. The texts handed to
// the visitor are views into the body, so a visitor that keeps them needs the body to outlive
// them.
class Walker {
public:
    Walker(std::string_view body, LintBudget& budget, BodyVisitor& visitor)
        : b_(body), n_(body.size()), budget_(budget), v_(visitor) {}

    bool run() {
        // The length is paid once up front, and each statement and case item adds 1 as it is read.
        budget_.charge(n_ + 1);
        std::size_t k = skip_spaces(b_, 0);
        if (k < n_ && b_[k] == ':') k = word_end(b_, skip_spaces(b_, k + 1));  // the block's label
        while ((k = skip_spaces(b_, k)) < n_ && known_) k = statement(k, 0);
        return known_;
    }

private:
    // Levels count nested statement() calls, not only blocks: a begin, a delay control, a unique
    // prefix and each "else if" take one. An if at depth 0 followed by 33 "else if" parts puts the
    // last at depth 33, which is refused.
    static constexpr int kMaxDepth = 32;

    std::string_view word(std::size_t k) const { return b_.substr(k, word_end(b_, k) - k); }
    bool is(std::size_t k, std::string_view w) const { return word(k) == w; }

    // After the group opening at k ('(', '[' or '{'), or the end.
    std::size_t group_end(std::size_t k) const {
        // The three kinds of bracket share one count, so in "(a[1])" the ']' brings it from 2 to 1
        // and the ')' ends the group.
        long depth = 0;
        for (std::size_t q = k; q < n_; ++q) {
            const std::uint8_t g = kGroupBytes[static_cast<unsigned char>(b_[q])];
            if (g == 1) ++depth;
            else if (g == 2 && --depth == 0) return q + 1;
        }
        return n_;
    }

    // The text inside the parenthesised group at k, and the position after it.
    std::string_view inside(std::size_t k, std::size_t& after) const {
        // k is a copy, so callers may pass one variable as both k and after. For "(a)" at 0, after
        // becomes 3 and the text is the 1 byte at position 1.
        after = group_end(k);
        return b_.substr(k + 1, after > k + 1 ? after - k - 2 : 0);
    }

    // Past blanks and attribute instances, "(* ... *)".
    std::size_t skip(std::size_t k) const {
        k = skip_spaces(b_, k);
        // "(*)" is the wildcard of an event control, not the start of an attribute, hence the test
        // for ')'.
        while (k + 1 < n_ && b_[k] == '(' && b_[k + 1] == '*' && (k + 2 >= n_ || b_[k + 2] != ')')) {
            const std::size_t e = b_.find("*)", k + 2);
            if (e == std::string_view::npos) return n_;
            k = skip_spaces(b_, e + 2);
        }
        return k;
    }

    // Gives up on the whole body: the flag is never set back, and the end position returned with
    // it stops every loop above.
    std::size_t unknown() {
        known_ = false;
        return n_;
    }

    // The items of a case statement whose header ends at k, up to its endcase. `labels`, when
    // given, receives the items' labels; `complete` tells whether a default item was among them.
    std::size_t case_items(std::size_t k, int depth, std::vector<std::string_view>* labels, bool& complete) {
        int item = 0;
        while ((k = skip(k)) < n_ && known_) {
            budget_.charge(1);
            if (is(k, "endcase")) return k + 7;
            std::string_view label;
            if (is(k, "default")) {
                complete = true;
                k = skip_spaces(b_, k + 7);
                if (k < n_ && b_[k] == ':') ++k;
            } else {
                // The labels, up to their ':' outside groups (a "::" is a scope).
                const std::size_t from = k;
                // In "pkg::A, s[3:0]: x = 1;" the "::" is stepped over as a pair and the ':' in
                // the brackets stands at nest 1, so the label ends at the ':' before x. A ';' met
                // first means this is no case item.
                long nest = 0;
                for (; k < n_; ++k) {
                    const char c = b_[k];
                    if (c == '(' || c == '[' || c == '{') ++nest;
                    else if (c == ')' || c == ']' || c == '}') --nest;
                    else if (c == ':' && k + 1 < n_ && b_[k + 1] == ':') ++k;
                    else if (c == ':' && nest <= 0) break;
                    else if (c == ';' && nest <= 0) return unknown();
                }
                if (k >= n_) return n_;
                label = b_.substr(from, k - from);
                ++k;
            }
            // A default adds an empty label, which keeps the labels in step with the indexes given
            // to branch().
            if (labels) labels->push_back(label);
            if (!probing_) v_.branch(item);
            ++item;
            k = statement(k, depth + 1);
        }
        return n_;
    }

    // A statement that may run no time, at k: a loop's body when `keyword` is given.
    std::size_t optional(std::size_t k, int depth, std::string_view keyword = {}, std::string_view header = {}) {
        // The body is the single alternative 0, closed as incomplete because the paths may go
        // round it.
        if (!probing_) {
            if (keyword.empty()) v_.open_optional();
            else v_.open_loop(keyword, header);
            v_.branch(0);
        }
        k = statement(k, depth + 1);
        if (!probing_) v_.close(false);
        return k;
    }

    std::size_t statement(std::size_t k, int depth) {
        budget_.charge(1);
        k = skip(k);
        if (k >= n_) return n_;
        if (depth > kMaxDepth) return unknown();
        const char c = b_[k];
        if (c == ';') return k + 1;
        if (c == '#' || c == '@') {
            std::size_t q = skip_spaces(b_, k + 1);
            // A parenthesised control is skipped as a group; otherwise a '*' or one word is, as in
            // "@*" or "#10". The statement it delays is then read one level deeper.
            q = q < n_ && b_[q] == '(' ? group_end(q) : word_end(b_, q + (q < n_ && b_[q] == '*'));
            return statement(q, depth + 1);
        }
        const std::string_view w = word(k);
        const std::size_t after = k + w.size();
        if (w == "begin") {
            std::size_t q = skip_spaces(b_, after);
            if (q < n_ && b_[q] == ':') q = word_end(b_, skip_spaces(b_, q + 1));
            while ((q = skip_spaces(b_, q)) < n_ && known_) {
                if (is(q, "end")) {
                    // Past an end label.
                    const std::size_t l = skip_spaces(b_, q + 3);
                    const bool label = l + 1 < n_ && b_[l] == ':' && b_[l + 1] != ':';
                    return label ? word_end(b_, skip_spaces(b_, l + 1)) : q + 3;
                }
                q = statement(q, depth + 1);
            }
            return n_;
        }
        if (w == "fork") {
            // Its statements may not all have run when the block goes on (join_any, join_none).
            if (!probing_) {
                v_.open_optional();
                v_.branch(0);
            }
            std::size_t q = skip_spaces(b_, after);
            if (q < n_ && b_[q] == ':') q = word_end(b_, skip_spaces(b_, q + 1));
            // Stays at the end of the body when no join word is found, and the construct is still
            // closed below.
            std::size_t end = n_;
            while ((q = skip_spaces(b_, q)) < n_ && known_) {
                const std::string_view e = word(q);
                if (e == "join" || e == "join_any" || e == "join_none") {
                    end = q + e.size();
                    break;
                }
                q = statement(q, depth + 1);
            }
            if (!probing_) v_.close(false);
            return end;
        }
        if (w == "unique" || w == "unique0" || w == "priority") return statement(after, depth + 1);
        if (w == "if") {
            std::size_t q = skip_spaces(b_, after);
            if (q >= n_ || b_[q] != '(') return unknown();
            const std::string_view cond = inside(q, q);
            if (!probing_) {
                v_.open_if(cond);
                v_.branch(0);
            }
            q = statement(q, depth + 1);
            // An inner if has already taken its own else by now, so an else found here belongs to
            // this if.
            const std::size_t e = skip_spaces(b_, q);
            const bool has_else = e < n_ && is(e, "else");
            if (has_else) {
                if (!probing_) v_.branch(1);
                // An "else if" is a new if inside alternative 1, not a third alternative. Reads
                // aside, "if (a) x = 1; else if (b) x = 2;" gives open_if(a), branch(0), write,
                // branch(1), open_if(b), branch(0), write, close(false), close(true).
                q = statement(e + 4, depth + 1);
            }
            if (!probing_) v_.close(has_else);
            return q;
        }
        if (w == "case" || w == "casez" || w == "casex") {
            std::size_t q = skip_spaces(b_, after);
            if (q >= n_ || b_[q] != '(') return unknown();
            const std::string_view subject = inside(q, q);
            q = skip_spaces(b_, q);
            if (is(q, "inside") || is(q, "matches")) q += word(q).size();
            bool complete = false;
            // While an outer case collects its labels, an inner one is only read to find its end;
            // its labels must not join the outer list. It also starts no label pass of its own, so
            // passes add up with nesting instead of doubling.
            if (probing_) return case_items(q, depth, nullptr, complete);
            // The labels first, read without telling the visitor; then the items.
            std::vector<std::string_view> labels;
            const bool wanted = v_.wants_labels(w, subject);
            if (wanted) {
                probing_ = true;
                case_items(q, depth, &labels, complete);
                probing_ = false;
                // Leaving before open_case keeps the visitor's opens and closes paired.
                if (!known_) return n_;
                complete = false;
            }
            v_.open_case(subject, wanted ? &labels : nullptr);
            q = case_items(q, depth, nullptr, complete);
            // Only a default item counts as complete, even if the labels cover every value.
            v_.close(complete);
            return q;
        }
        if (w == "randcase") return unknown();
        if (w == "for" || w == "while" || w == "repeat" || w == "foreach") {
            std::size_t q = skip_spaces(b_, after);
            std::string_view header;
            if (q < n_ && b_[q] == '(') header = inside(q, q);
            return optional(q, depth, w, header);
        }
        // No header is read here. In a block, the "while (...);" that ends a do is read next as a
        // loop with an empty body, and that loop carries the condition.
        if (w == "forever" || w == "do") return optional(after, depth, w);
        // A simple statement, up to its ';' outside groups; a write when a name with its selects
        // and members is followed by "=" or "<=".
        std::size_t e = k;
        // The count can fall below zero at a stray closer, so a ';' at any level up to 0 ends the
        // statement.
        for (long nest = 0; e < n_; ++e) {
            const std::uint8_t g = kGroupBytes[static_cast<unsigned char>(b_[e])];
            if (g == 0) continue;
            if (g == 1) ++nest;
            else if (g == 2) --nest;
            else if (nest <= 0) break;
        }
        if (probing_) return e < n_ ? e + 1 : n_;
        if (w == "break" || w == "continue" || w == "return" || w == "disable") v_.jump();
        bool written = false;
        // For "m[i] <= d + 1;" the selects are stepped over to the '<', then the visitor gets
        // read("[i] <= d + 1"), deferred("m") and write("m", "[i] "). The second byte of the
        // operator is checked so that "==" is not taken for a write.
        if (!w.empty() && !is_digit(w[0]) && !is_lint_keyword(w)) {
            std::size_t q = skip_spaces(b_, after);
            while (q < n_ && (b_[q] == '[' || b_[q] == '.')) {
                q = b_[q] == '[' ? group_end(q) : word_end(b_, skip_spaces(b_, q + 1));
                q = skip_spaces(b_, q);
            }
            const bool op = q < n_ && ((b_[q] == '=' && (q + 1 >= n_ || b_[q + 1] != '=')) ||
                                       (b_[q] == '<' && q + 1 < n_ && b_[q + 1] == '='));
            if (op) {
                // The selects and the value are read before the name is given its value.
                v_.read(b_.substr(after, e - after));
                if (b_[q] == '<') v_.deferred(w);
                v_.write(w, b_.substr(after, q - after));
                written = true;
            }
        }
        if (!written && !is_declaration_word(w)) v_.read(b_.substr(k, e - k));
        return e < n_ ? e + 1 : n_;
    }

    std::string_view b_;
    std::size_t n_;
    LintBudget& budget_;
    BodyVisitor& v_;
    bool known_ = true;
    // Set during the label pass of a case: statements are stepped over and the visitor hears
    // nothing, so the second pass does not tell it anything twice.
    bool probing_ = false;
};

}  // namespace

// The visitor is called as the walk goes, so on false it has already been told of the statements
// before the one that stopped it.
bool walk_body(std::string_view body, LintBudget& budget, BodyVisitor& visitor) {
    return Walker(body, budget, visitor).run();
}

}  // namespace orvane::lint
