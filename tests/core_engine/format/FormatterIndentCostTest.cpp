// The format costs the same per byte at any indentation, and one format reaches its fixed point
// whatever mix of line ends stands inside comments and strings. Cost is the smallest match limit under
// which the format succeeds: the steps of its costliest match, counted by the matcher itself.
#include "format/FormatRegex.h"
#include "format/orvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using orvane::FormatMatcher;

// -1 for a failure; the formatted text otherwise.
int FormatInto(const std::string& src, std::string& out) {
    std::vector<char> dst(static_cast<std::size_t>(
        orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'))));
    const int r = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(dst.size()));
    out.assign(dst.data(), r > 0 ? static_cast<std::size_t>(r) : 0);
    return r;
}

std::string Format(const std::string& src) {
    std::string out;
    return FormatInto(src, out) > 0 ? out : std::string("<refused>");
}

// The smallest match limit under which `src` formats (binary search; the format is deterministic).
std::uint32_t CostOf(const std::string& src) {
    std::string out;
    std::uint32_t lo = 1, hi = FormatMatcher::kMatchLimit;
    FormatMatcher::SetMatchLimitForTesting(hi);
    if (FormatInto(src, out) <= 0) return hi + 1;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        FormatMatcher::SetMatchLimitForTesting(mid);
        if (FormatInto(src, out) > 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::size_t LongestLine(const std::string& text) {
    std::size_t best = 0, from = 0;
    while (from <= text.size()) {
        std::size_t lf = text.find('\n', from);
        if (lf == std::string::npos) lf = text.size();
        best = std::max(best, lf - from);
        from = lf + 1;
    }
    return best;
}

// The line shapes that the patterns read: declarations, parameters (a value continued on the next line
// too), ANSI and non-ANSI ports, connections, statements and comments.
const std::vector<std::vector<std::string>> kShapes = {
    {"module m #(", "parameter W = 8,", "parameter [3:0] D =", "4'd2 // depth", ") (", "input wire [W-1:0] a,",
     "output reg signed [3:0] q = 0, // out", "inout b", ");", "wire [7:0] w; // net", "reg r = 1'b0;",
     "logic [1:0][3:0] l [0:3];", "localparam X = W + 1;", "endmodule"},
    {"module n (a, b,", "c // last", ");", "input [7:0] a;", "output reg b; // q", "inout c;", "endmodule"},
    {"module t;", "sub #(.W(8)) u (", ".a(x), // first", ".b ( y ),", ".c()", ");", "always @(posedge clk) begin",
     "if (a) b = c;", "for (i = 0; i < 4; i = i + 1) begin", "x <= y; // step", "end", "case (s)", "IDLE:",
     "y = 0;", "default: y = 1;", "endcase", "end", "/* a block", "   comment */", "// a line comment",
     "assign z = a & b;", "endmodule"},
};

// Every line of `shape` behind a run of blanks `columns` wide: spaces, tabs (4 columns each) or both.
enum class Blank { Spaces, Tabs, Mixed };

std::string Blanks(std::size_t columns, Blank run) {
    std::string out;
    for (std::size_t c = 0; c < columns;) {
        const bool tab = run == Blank::Tabs || (run == Blank::Mixed && c % 8 == 0 && c + 4 <= columns);
        out += tab ? '\t' : ' ';
        c += tab ? 4 : 1;
    }
    return out;
}

std::string Indented(const std::vector<std::string>& shape, std::size_t columns, Blank run) {
    std::string out;
    for (const std::string& line : shape) out += Blanks(columns, run) + line + "\n";
    return out;
}

class FormatterIndentCost : public ::testing::Test {
protected:
    void TearDown() override { FormatMatcher::SetMatchLimitForTesting(0); }
};

TEST_F(FormatterIndentCost, CostPerByteStaysFlatUpTo4000Columns) {
    for (std::size_t s = 0; s < kShapes.size(); ++s) {
        for (Blank run : {Blank::Spaces, Blank::Tabs, Blank::Mixed}) {
            const std::string base = Indented(kShapes[s], 4, run);
            const double base_cost = static_cast<double>(CostOf(base)) / static_cast<double>(LongestLine(base));
            for (std::size_t columns : {0u, 1u, 17u, 128u, 1000u, 2000u, 4000u}) {
                const std::string text = Indented(kShapes[s], columns, run);
                const std::uint32_t cost = CostOf(text);
                ASSERT_LE(cost, FormatMatcher::kMatchLimit) << "refused: shape " << s << ", " << columns << " columns";
                const double per_byte = static_cast<double>(cost) / static_cast<double>(LongestLine(text));
                EXPECT_LE(per_byte, 4 * base_cost) << "shape " << s << ", run " << static_cast<int>(run) << ", "
                                                   << columns << " columns: " << cost << " steps";
            }
        }
    }
}

// Generated lines: a random shape line behind a random run of blanks and tabs up to 4000 columns wide,
// with long blank runs between its words too. Under a low match limit, proportional to the longest
// line, the format gives what it gives under the shipped one; with spaces only it never refuses.
TEST_F(FormatterIndentCost, GeneratedIndentsNeverRunOutOfMatchSteps) {
    std::mt19937 rng(84);
    std::vector<std::string> pool;
    for (const auto& shape : kShapes) pool.insert(pool.end(), shape.begin(), shape.end());
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < lines; ++k) {
            text += Blanks(rng() % 4001, static_cast<Blank>(rng() % 3));
            for (char c : pool[rng() % pool.size()]) {
                if (c == ' ' && rng() % 3 == 0) text += std::string(rng() % 300, ' ');
                text += c;
            }
            text += '\n';
        }
        std::string spaced;
        for (char c : text) spaced += c == '\t' ? std::string("    ") : std::string(1, c);
        const auto low = static_cast<std::uint32_t>(64 * LongestLine(spaced) + 4096);
        std::string shipped_out, low_out, spaced_out;
        FormatMatcher::SetMatchLimitForTesting(0);
        const int shipped = FormatInto(text, shipped_out);
        FormatMatcher::SetMatchLimitForTesting(low);
        EXPECT_EQ(FormatInto(text, low_out), shipped) << "round " << round;
        EXPECT_EQ(low_out, shipped_out) << "round " << round;
        EXPECT_GT(FormatInto(spaced, spaced_out), 0) << "round " << round << ", limit " << low;
        EXPECT_GT(shipped, 0) << "round " << round;
    }
}

std::string NonBlank(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// Deep indents of spaces, tabs or both, on every line or on some: F8 lays them out within the output
// bound (a buffer of that size is enough), changes no non-blank byte, and a second F8 changes nothing.
TEST(FormatterDeepIndent, NeverRefusedAndOneFormatIsTheFixedPoint) {
    std::vector<std::vector<std::string>> shapes = kShapes;
    shapes.push_back({"if (a) b = c;", "if (a) b = c;", "if (a)", "b = c;"});
    shapes.push_back({"always @(posedge clk) begin", "if (a) b = c;", "else begin", "x <= y; // c", "end", "end"});
    shapes.push_back({"module g;", "genvar i;", "generate for (i = 0; i < 2; i = i + 1) begin : l", "assign w[i] =",
                      "a ? b :", "c;", "end endgenerate", "endmodule"});
    // Which lines take the run: all, the first and last only, all but those, or a rising share of it.
    enum class Where { All, Ends, Middle, Rising };
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const auto& shape = shapes[s];
        for (Where where : {Where::All, Where::Ends, Where::Middle, Where::Rising}) {
            for (Blank run : {Blank::Spaces, Blank::Tabs, Blank::Mixed}) {
                for (std::size_t columns : {0u, 3u, 4u, 128u, 129u, 1024u, 2000u, 4000u}) {
                    std::string src;
                    for (std::size_t i = 0; i < shape.size(); ++i) {
                        const bool end = i == 0 || i + 1 == shape.size();
                        std::size_t c = columns;
                        if ((where == Where::Ends && !end) || (where == Where::Middle && end)) c = 0;
                        if (where == Where::Rising) c = columns * i / shape.size();
                        src += Blanks(c, run) + shape[i] + "\n";
                    }
                    std::string once, twice;
                    const auto what = [&] {
                        return "shape " + std::to_string(s) + ", where " + std::to_string(static_cast<int>(where)) +
                               ", run " + std::to_string(static_cast<int>(run)) + ", " + std::to_string(columns) +
                               " columns";
                    };
                    EXPECT_GT(FormatInto(src, once), 0) << what();
                    if (once.empty()) continue;
                    EXPECT_TRUE(NonBlank(once) == NonBlank(src)) << what();
                    ASSERT_GT(FormatInto(once, twice), 0) << what();
                    EXPECT_TRUE(twice == once) << what();
                }
            }
        }
    }
}

// The reported text: 190 statements behind 1 024 tabs, outside a module and inside one; and a module
// head far right above items written flush left, whose layout cannot follow the head there.
TEST(FormatterDeepIndent, TabIndentedStatementsKeepTheirTabs) {
    const std::string tabs(1024, '\t');
    std::string outside, inside = tabs + "module m;\n", far_head = tabs + "module m;\n";
    for (int i = 0; i < 190; ++i) outside += tabs + "if (a) b = c;\n";
    inside += outside + tabs + "endmodule\n";
    for (int i = 0; i < 2000; ++i) far_head += "wire a" + std::to_string(i) + ";\n";
    far_head += "endmodule\n";
    std::string out;
    ASSERT_GT(FormatInto(outside, out), 0);
    EXPECT_TRUE(out == outside);
    ASSERT_GT(FormatInto(inside, out), 0);
    EXPECT_TRUE(out == inside);
    ASSERT_GT(FormatInto(far_head, out), 0);
    EXPECT_LE(LongestLine(out), 1024u + 10);
    EXPECT_TRUE(NonBlank(out) == NonBlank(far_head));
}

// Line-end mixes inside block comments, line comments, strings and macro bodies: the second format of
// the first one's output changes nothing.
TEST(FormatterLineEnds, OneFormatReachesTheFixedPoint) {
    const std::vector<std::string> ends = {"\n",     "\r\n",     "\r",       "\r\r\n",  "\r\r\r\n", "\n\r",
                                           "\r\n\r", " \r\n",    "\r \n",    "\t\r\r\n", "\r \r\n", "\r\r",
                                           "\\\r\n", "\\\r\r\n", "\r\t\r\r\n"};
    const std::vector<std::string> shapes = {
        "/*@ * x@@ */@",
        "module m;@/*@ * x@@ */@wire a; // w@endmodule@",
        "module m;@initial $display(\"a@b\");@wire w; // x@@endmodule@",
        "module m;@initial $display(\"a\\@b\");@endmodule@",
        "module m;@always @(*) begin@x = 1; // c@/* a@b */ y = 2;@end@endmodule@",
        "`define M(a) a \\@  + 1@module m; wire x; // x@@endmodule@",
        "module m #(@parameter P = 1, // p@parameter Q =@2@) (@input a, // x@output b@);@endmodule",
    };
    for (const std::string& shape : shapes) {
        for (const std::string& e1 : ends) {
            for (const std::string& e2 : ends) {
                // The first "@@" takes the second mix, every other "@" the first.
                std::string src;
                bool second_used = false;
                for (std::size_t i = 0; i < shape.size(); ++i) {
                    if (shape[i] != '@') {
                        src += shape[i];
                    } else if (!second_used && i + 1 < shape.size() && shape[i + 1] == '@') {
                        src += e2;
                        second_used = true;
                        ++i;
                    } else {
                        src += e1;
                    }
                }
                const std::string once = Format(src);
                ASSERT_NE(once, "<refused>");
                EXPECT_EQ(Format(once), once) << "input: " << ::testing::PrintToString(src);
            }
        }
    }
}

TEST(FormatterLineEnds, CrRunsAtLineEndsGoAtOnce) {
    struct Case {
        const char* src;
        const char* out;
    };
    const Case cases[] = {
        {"/*\r * x\r\r\n */", "/*\r * x\n */\n"},
        {"/* a\r\r\r\n b */\r\r", "/* a\n b */\n"},
        {"/* a \r\t\r\n b */", "/* a \t\n b */\n"},
        {"/* a\rb */", "/* a\rb */\n"},  // a CR inside a line is text of the line
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.src), c.out) << ::testing::PrintToString(std::string(c.src));
}

}  // namespace

namespace {

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A lone CR is no line end: a "//" comment runs on behind it to the LF. Behind the CR stands text that
// would be code if the comment ended there (a second port, a connection, a statement, a declaration).
TEST(FormatterLineEnds, LoneCrStaysInsideItsComment) {
    const std::vector<std::string> tails = {"input b, input c", ".b(y), .c(z)", "x = 1; end", "wire w;",
                                            "*/ wire v;", "\" + 1", "", " ", "\r"};
    // "@" takes the comment, string or block comment that holds a lone CR followed by a tail.
    const std::vector<std::string> shapes = {
        "module m (@\ninput a,\noutput q\n);\nendmodule\n",
        "module m (input a, // x@\noutput q);\nendmodule\n",
        "module m;\ninput a, b; // x@\noutput reg q; // y\nendmodule\n",
        "module m;\nwire [3:0] a; // x@\nreg r = 1'b0;\nendmodule\n",
        "module m;\nsub u (.a(x), // x@\n.d(w));\nendmodule\n",
        "module m;\nsub u (\n.a(x), // x@\n.d(w)\n);\nendmodule\n",
        "module m;\nalways @(*) begin\nif (a) y = 0; // x@\nelse y = 1;\nend\nendmodule\n",
        "module m;\nparameter P = 1, // x@\nQ = 2;\nendmodule\n",
        "module m;\n/* a @ */ wire u;\ninitial $display(\"a@\");\nendmodule\n",
        "module m;\ninput a, // x@ // z\ninput e;\nendmodule\n",
    };
    for (const std::string& shape : shapes) {
        for (const std::string& tail : tails) {
            std::string src;
            for (char c : shape) src += c == '@' ? " p\r" + tail : std::string(1, c);
            const std::string once = Format(src);
            const auto what = ::testing::PrintToString(src);
            ASSERT_NE(once, "<refused>") << what;
            EXPECT_EQ(NonBlank(once), NonBlank(src)) << what;
            EXPECT_EQ(Format(once), once) << what;
            // The comment's text stands whole on one line of the output.
            const std::size_t p = src.find(" p\r");
            const std::size_t lf = src.find('\n', p);
            const std::string comment = src.substr(p + 1, lf - p - 1);
            if (Trim(comment).size() > 2) {
                EXPECT_NE(once.find(Trim(comment)), std::string::npos) << what;
            }
        }
    }
    const std::string split = Format("module m;\ninput a, // x\rinput b, input c\noutput q;\nendmodule\n");
    EXPECT_NE(split.find("// x\rinput b, input c\n"), std::string::npos) << split;
}

}  // namespace
