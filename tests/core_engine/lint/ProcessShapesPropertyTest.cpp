// Properties over generated processes: the wait a body starts with gives the block its kind; a
// case over a concatenation of parts of known widths is complete exactly when its labels hold
// every value of their summed width; an element chain built in a loop feeds back exactly when a
// pass reads an element that nothing has written before it, worked out here pass by pass.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using namespace lint_test;

// Lints the text afresh on each call and adds one for every finding whose check name matches
// exactly, so callers can compare against an exact number and not just presence.
int count_of(const std::string& text, const std::string& check) {
    int n = 0;
    for (const auto& f : parse_strict(lint(text))) n += f["check"] == check;
    return n;
}

}  // namespace

TEST(ProcessShapesProperty, AnEdgeWaitOpeningTheBodyMakesTheBlockClocked) {
    // The fixed seed makes each run repeat the same rounds, so a failure can be reproduced. Adding
    // or reordering a pick call changes every program generated after it.
    std::mt19937 rng(4106);
    // Returns a value from 0 to n - 1, so n must be above zero. The remainder is taken on unsigned
    // values and only then cast, which keeps it from going negative.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // One edge is enough to make the block clocked, also when it stands in an "or" list or carries
    // an iff condition. The lists' sizes, four here and five below, are repeated in the pick calls
    // that index them.
    const std::vector<std::string> edges = {"@(posedge c)", "@(negedge c)", "@ (posedge c or negedge en)",
                                            "@(posedge c iff en)"};
    const std::vector<std::string> levels = {"@(*)", "@*", "@(c)", "@(c or en)", "@(c, en)"};
    for (int round = 0; round < 200; ++round) {
        const bool edge = pick(2) == 0;
        const std::string control = edge ? edges[static_cast<std::size_t>(pick(4))] : levels[static_cast<std::size_t>(pick(5))];
        std::string head = "always ";
        // The forever may stand before the begin, after it, in both places or in neither; the wait
        // is still the first thing the process does, so the expected kind does not change.
        if (pick(3) == 0) head += "forever ";
        head += pick(2) ? "begin : run " : "begin ";
        if (pick(3) == 0) head += "forever ";
        // With the semicolon the wait is a statement of its own; without it, the wait controls the
        // if that follows. Both forms must give the same kind.
        const std::string wait = control + (pick(2) ? ";\n" : "\n");
        const std::string text = "module m(input c, input en, output reg [3:0] cnt);\n" + head + wait +
                                 "  if (en) cnt <= cnt + 1;\nend\nendmodule\n";
        // The body is built to trip three checks once each when the block is combinational: an if
        // without else, a '<=' and a cnt that reads itself. In a clocked block all three are
        // normal, so each count drops to zero.
        const int expected = edge ? 0 : 1;
        EXPECT_EQ(count_of(text, "latch"), expected) << text;
        EXPECT_EQ(count_of(text, "blocking-assign"), expected) << text;
        EXPECT_EQ(count_of(text, "comb-loop"), expected) << text;
    }
}

TEST(ProcessShapesProperty, ACaseOverAConcatenationIsCompleteExactlyWhenItsLabelsHoldEveryValue) {
    std::mt19937 rng(4110);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int complete = 0, open = 0;
    for (int round = 0; round < 300; ++round) {
        // Parts: scalars, whole vectors, part and bit selects of an 8-bit vector, sized literals,
        // replications; now and then a name of no known width.
        std::string decls, parts;
        // Sum of the widths of the parts, which decides how many labels a complete case needs.
        int width = 0;
        bool known = true;
        const int n = 1 + pick(3);
        for (int p = 0; p < n; ++p) {
            const std::string name = "p" + std::to_string(p);
            std::string part;
            int w = 0;
            switch (pick(6)) {
                case 0: decls += "  input " + name + ",\n"; part = name; w = 1; break;
                case 1:
                    // The range runs from w down to 1 and not to 0, so the width has to come from
                    // both bounds: [2:1] is two bits wide.
                    w = 1 + pick(2);
                    decls += "  input [" + std::to_string(w) + ":1] " + name + ",\n";
                    part = name;
                    break;
                case 2: {
                    w = 1 + pick(2);
                    // The low bit is at most 4 and the width at most 2, so the highest index is 5
                    // and the select stays inside the 8-bit vector.
                    const int lo = pick(5);
                    part = "wide[" + std::to_string(lo + w - 1) + ":" + std::to_string(lo) + "]";
                    break;
                }
                case 3: part = "wide[" + std::to_string(pick(8)) + "]"; w = 1; break;
                case 4: w = 1 + pick(2); part = std::to_string(w) + "'b" + std::string(static_cast<std::size_t>(w), '0'); break;
                default:
                    if (pick(4) == 0) {
                        // The name is declared nowhere in the module, so the width of the whole
                        // subject is unknown. Counting it as one bit just gives the labels a size;
                        // the case is then expected to be reported even with every label present.
                        part = "undeclared" + std::to_string(p);
                        known = false;
                        w = 1;
                    } else {
                        decls += "  input " + name + ",\n";
                        part = "{2{" + name + "}}";
                        w = 2;
                    }
            }
            width += w;
            parts += (p ? ", " : "") + part;
        }
        // Three parts of two bits would make 64 values. Skipping widths above 5 keeps a case to 32
        // labels at most.
        if (width > 5) continue;
        const int values = 1 << width;
        std::vector<int> labels(static_cast<std::size_t>(values));
        for (int v = 0; v < values; ++v) labels[static_cast<std::size_t>(v)] = v;
        // The shuffle must come before the pop: it makes the dropped value a random one, so an
        // incomplete case lacks exactly one value, and not just the highest.
        std::shuffle(labels.begin(), labels.end(), rng);
        const bool all = pick(2) == 0;
        if (!all) labels.pop_back();
        std::string items;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            // Labels grouped two to an item now and then.
            const bool pair = k + 1 < labels.size() && pick(3) == 0;
            items += "    " + std::to_string(width) + "'d" + std::to_string(labels[k]);
            // The increment inside the index consumes the second label, so the loop does not write
            // it again. For a width of 2 an item may read "2'd3, 2'd0: y = 1'b1;".
            if (pair) items += ", " + std::to_string(width) + "'d" + std::to_string(labels[++k]);
            items += ": y = 1'b" + std::to_string(pick(2)) + ";\n";
        }
        const std::string text = "module m(\n" + decls + "  input [7:0] wide,\n  output reg y);\n"
                                 "always @* begin\n  case ({" + parts + "})\n" + items + "  endcase\nend\nendmodule\n";
        const bool full = all && known;
        (full ? complete : open)++;
        EXPECT_EQ(count_of(text, "latch"), full ? 0 : 1) << text;
    }
    // Guards against a generator that drifts to one side: both outcomes must turn up more than 30
    // times, or the property would hold with little tested.
    EXPECT_GT(complete, 30);
    EXPECT_GT(open, 30);
}

TEST(ProcessShapesProperty, ALoopChainFeedsBackExactlyWhenAPassReadsAnElementNotYetWritten) {
    std::mt19937 rng(4111);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int quiet = 0, loud = 0;
    for (int round = 0; round < 300; ++round) {
        const int width = 3 + pick(6);
        // Elements written before the loop, some only on one path.
        std::string body;
        // Elements that are written on every path before the loop starts.
        std::set<int> given;
        for (int w = pick(4); w > 0; --w) {
            // The range covers one or two elements and is clipped at the top one: for width 4 and
            // lo 3, hi stays 3 and the select is a single index.
            const int lo = pick(width), hi = std::min(width - 1, lo + pick(2));
            const bool sure = pick(4) != 0;
            const std::string sel = lo == hi ? std::to_string(lo) : std::to_string(hi) + ":" + std::to_string(lo);
            body += std::string(sure ? "  " : "  if (e) ") + "t[" + sel + "] = g[" + sel + "];\n";
            // A write under "if (e)" may not happen, so its elements do not count as given.
            if (sure)
                for (int b = lo; b <= hi; ++b) given.insert(b);
        }
        // The loop: t[k + own] from t[k + read], counting up or down, every index in range.
        const bool up = pick(2) == 0;
        const int own = pick(2), read = pick(5) - 2;
        // These bounds keep k, k + own and k + read all within 0 to width - 1. For width 4, own 1
        // and read -2, lo is 2 and hi is 2, so the single pass writes t[3] from t[0]. For width 3
        // the same offsets give lo 2 and hi 1, and the round is skipped.
        const int lo = std::max({0, -own, -read}), hi = std::min({width - 1, width - 1 - own, width - 1 - read});
        if (lo > hi) continue;
        const int a = lo + pick(hi - lo + 1), b = lo + pick(hi - lo + 1);
        // Ordering the two picks by direction makes the loop run at least one pass.
        const int first = up ? std::min(a, b) : std::max(a, b), last = up ? std::max(a, b) : std::min(a, b);
        const auto offset = [](int o) { return o == 0 ? std::string() : o > 0 ? "+" + std::to_string(o) : std::to_string(o); };
        const int loop_line = 4 + static_cast<int>(std::count(body.begin(), body.end(), '\n'));
        body += "  for (k = " + std::to_string(first) + "; k " + (up ? "<= " : ">= ") + std::to_string(last) + "; k = k " +
                (up ? "+" : "-") + " 1) t[k" + offset(own) + "] = t[k" + offset(read) + "] ^ g[k];\n";
        // The reference: the passes in order.
        bool feeds_back = false;
        std::set<int> written = given;
        // The read is tested before the write of the same pass is recorded, so an element that
        // reads itself feeds back unless it was given. With own 1, read 0 and k from 0 to 2, a
        // given t[0] makes every pass quiet; without it the pass k = 0 reads an unwritten element.
        for (int k = first; up ? k <= last : k >= last; k += up ? 1 : -1) {
            feeds_back |= written.count(k + read) == 0;
            written.insert(k + own);
        }
        const std::string text = "module m(input [7:0] g, input e, output reg [" + std::to_string(width - 1) +
                                 ":0] t);\ninteger k;\nalways @* begin\n" + body + "end\nendmodule\n";
        std::vector<int> lines;
        // Only comb-loop findings are collected, since the one-path writes may raise others. Lines
        // are reported from zero, hence the + 1. However many passes feed back, one finding on the
        // loop's line is expected.
        for (const auto& f : parse_strict(lint(text)))
            if (f["check"] == "comb-loop") lines.push_back(f["line"].get<int>() + 1);
        (feeds_back ? loud : quiet)++;
        EXPECT_EQ(lines, feeds_back ? std::vector<int>{loop_line} : std::vector<int>{}) << text;
    }
    EXPECT_GT(quiet, 30);
    EXPECT_GT(loud, 30);
}
