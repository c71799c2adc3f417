// Property: over random nests of if, case, casez and for statements (with and without else,
// default items, labels of every value, loops over all or part of a vector, attributes), the
// latch warning comes exactly when the block's text has an if without else or a case without
// default and some path leaves a written bit of the output, or the local t, without a value;
// t only counts when something reads it before it was given a value, or nothing reads it. The
// reference follows every path of the statements, loops unrolled.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>

namespace {

using namespace lint_test;

// What one path has given so far: bits of y, and t.
struct State {
    unsigned y = 0;
    bool t = false;
    bool operator<(const State& o) const { return y != o.y ? y < o.y : t < o.t; }
};
using States = std::set<State>;

// What the whole block does, on any path.
struct Facts {
    unsigned y_written = 0;
    bool t_written = false, t_read = false, t_read_unset = false;
};

class Nest {
public:
    explicit Nest(std::mt19937& rng) : rng_(rng) {}

    // A block of statements: its text, and its effect on the states.
    std::string block(int depth, States& s, int k = -1) {
        std::string text;
        for (int n = 1 + pick(depth > 1 ? 2 : 3); n > 0; --n) text += statement(depth, s, k);
        return text;
    }

    Facts facts;

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    void read_t(const States& s) {
        facts.t_read = true;
        for (const State& x : s) facts.t_read_unset = facts.t_read_unset || !x.t;
    }
    static States give(const States& s, unsigned bits, bool t) {
        States out;
        for (State x : s) {
            x.y |= bits;
            x.t = x.t || t;
            out.insert(x);
        }
        return out;
    }

    // A statement at the given depth; `k` is the index of an enclosing loop's pass, or -1.
    std::string statement(int depth, States& s, int k) {
        const std::string attr = pick(8) == 0 ? "(* keep *) " : "";
        const int kind = depth <= 0 ? pick(4) : pick(8);
        const int b = pick(4);
        const std::string bit = k >= 0 ? "k" : std::to_string(b);
        const unsigned mask = k >= 0 ? 1u << k : 1u << b;
        switch (kind) {
            case 0:
                if (pick(2) == 0) {
                    facts.y_written |= mask;
                    s = give(s, mask, false);
                    return attr + "y[" + bit + "] = a[" + std::to_string(b) + "];\n";
                }
                facts.y_written |= 15u;
                s = give(s, 15u, false);
                return attr + "y = a;\n";
            case 1:
                facts.y_written |= mask;
                s = give(s, mask, false);
                return attr + "y[" + bit + "] = c[" + std::to_string(b) + "];\n";
            case 2:
                facts.t_written = true;
                s = give(s, 0, true);
                return attr + "t = c[" + bit + "];\n";
            case 3: {
                // Mostly t is given a value just before it is read.
                std::string text;
                if (pick(3) != 0) {
                    facts.t_written = true;
                    s = give(s, 0, true);
                    text = "t = c[" + std::to_string(pick(4)) + "];\n";
                }
                read_t(s);
                facts.y_written |= mask;
                s = give(s, mask, false);
                return text + attr + "y[" + bit + "] = t;\n";
            }
            case 4:
            case 5: {
                std::string cond = "c[" + std::to_string(b) + "]";
                if (pick(4) == 0) {
                    cond = "t";
                    read_t(s);
                }
                States then = s;
                std::string text = attr + "if (" + cond + ") begin\n" + block(depth - 1, then, k) + "end\n";
                if (pick(2) == 0) {
                    States other = s;
                    text += "else begin\n" + block(depth - 1, other, k) + "end\n";
                    then.insert(other.begin(), other.end());
                } else {
                    then.insert(s.begin(), s.end());
                }
                s = then;
                return text;
            }
            case 6: {
                // case over i: values one by one (maybe one left out), or casez halves, maybe a default.
                const bool z = pick(3) == 0;
                std::vector<std::pair<std::string, unsigned>> labels;  // text, values held
                if (z) {
                    labels = {{"2'b1?", 12u}, {"2'b0?", 3u}};
                } else {
                    for (int v = 0; v < 4; ++v) labels.push_back({"2'd" + std::to_string(v), 1u << v});
                }
                if (pick(3) == 0) labels.erase(labels.begin() + pick(static_cast<int>(labels.size())));
                const bool with_default = pick(3) == 0;
                std::string text = attr + (z ? "casez (i)\n" : "case (i)\n");
                States out;
                unsigned held = 0;
                for (const auto& [label, values] : labels) {
                    States item = s;
                    text += label + ": begin\n" + block(depth - 1, item, k) + "end\n";
                    out.insert(item.begin(), item.end());
                    held |= values;
                }
                if (with_default) {
                    States item = s;
                    text += "default: begin\n" + block(depth - 1, item, k) + "end\n";
                    out.insert(item.begin(), item.end());
                } else if (held != 15u) {
                    out.insert(s.begin(), s.end());
                }
                s = out;
                return text + "endcase\n";
            }
            default: {
                if (k >= 0) {  // no loop in a loop
                    facts.y_written |= mask;
                    s = give(s, mask, false);
                    return attr + "y[k] = c[k];\n";
                }
                // A loop over all of y or part of it, each pass a nest at its index.
                static const struct {
                    const char* header;
                    int from, to;
                } loops[] = {{"int k = 0; k < 4; k++", 0, 3},     {"int k = 0; k <= 3; k = k + 1", 0, 3},
                             {"int k = 3; k >= 0; k--", 3, 0},    {"int k = 0; k < 3; k++", 0, 2},
                             {"int k = 1; k < 4; k += 1", 1, 3}};
                const auto& l = loops[pick(5)];
                std::string text = attr + "for (" + l.header + ") begin\n";
                const int step = l.from <= l.to ? 1 : -1;
                std::string body;
                for (int v = l.from;; v += step) {
                    // Every pass has the same text; its effect depends on the index.
                    std::mt19937 again = rng_;
                    Nest pass(again);
                    pass.facts = facts;
                    const std::string t = pass.block(depth - 1, s, v);
                    if (body.empty()) body = t;
                    facts = pass.facts;
                    if (v == l.to) {
                        rng_ = again;
                        break;
                    }
                }
                return text + body + "end\n";
            }
        }
    }

    std::mt19937& rng_;
};

// The block's text alone suggests a latch: fewer else than if words, or a case statement
// (casez not counted) whose text up to its endcase holds no default item.
bool textual(const std::string& body) {
    const auto words = [&](const std::string& w) {
        std::vector<std::size_t> at;
        for (std::size_t k = body.find(w); k != std::string::npos; k = body.find(w, k + 1)) {
            const bool before = k > 0 && (std::isalnum(static_cast<unsigned char>(body[k - 1])) || body[k - 1] == '_');
            const std::size_t e = k + w.size();
            const bool after = e < body.size() && (std::isalnum(static_cast<unsigned char>(body[e])) || body[e] == '_');
            if (!before && !after) at.push_back(k);
        }
        return at;
    };
    if (words("else").size() < words("if").size()) return true;
    for (const std::size_t k : words("case")) {
        int depth = 0;
        std::size_t end = body.size();
        for (std::size_t q = k; q < body.size(); ++q) {
            if (body.compare(q, 5, "case ") == 0) ++depth;
            else if (body.compare(q, 7, "endcase") == 0 && --depth == 0) {
                end = q;
                break;
            }
        }
        if (body.substr(k, end - k).find("default:") == std::string::npos) return true;
    }
    return false;
}

int latches(const std::string& text) {
    int n = 0;
    for (const auto& f : parse_strict(lint(text))) n += f["check"] == "latch";
    return n;
}

}  // namespace

TEST(LatchNestsProperty, WarnsExactlyWhenSomePathLeavesAWrittenValueUnset) {
    std::mt19937 rng(4110);
    int latched = 0, quiet = 0;
    for (int round = 0; round < 1000; ++round) {
        Nest nest(rng);
        States s{State{}};
        const std::string body = nest.block(3, s);
        const Facts& f = nest.facts;
        bool open = false;
        for (const State& x : s) {
            open = open || (f.y_written & ~x.y) != 0;
            // t keeps a value that is seen: read before it was given one, or read by nothing.
            open = open || (f.t_written && !x.t && (!f.t_read || f.t_read_unset));
        }
        const bool expected = open && textual(body);
        const std::string text = "module ln (input logic [3:0] a, c, input logic [1:0] i, output logic [3:0] y);\n"
                                 "  logic t;\n  always_comb begin\n" +
                                 body + "  end\nendmodule\n";
        SCOPED_TRACE(text);
        ASSERT_EQ(latches(text), expected ? 1 : 0);
        (expected ? latched : quiet)++;
    }
    EXPECT_GT(latched, 250);
    EXPECT_GT(quiet, 250);
}
