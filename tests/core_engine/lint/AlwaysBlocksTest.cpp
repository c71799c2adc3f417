// Continuous assignments and always blocks: targets, event controls, counts, items, latch verdict.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;
using orvane::lint::LintAlways;

// The comma depends on the text so far, not on the position, so an empty list and a list holding
// one empty name both give "".
std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

// target@line=rhs, with [] for an indexed target.
std::string items_of(const LintAlways& b) {
    // Items are written in stored order, which is not line order: BodyEnds expects "q@2=d y@1=a".
    // Line numbers count from 0.
    std::string out;
    for (const auto& i : b.items) {
        if (!out.empty()) out += " ";
        out += i.target + (i.indexed ? "[]" : "") + "@" + std::to_string(i.line) + "=" + std::string(i.rhs);
    }
    return out;
}

TEST(Assignments, TargetsAndRightHandSides) {
    // "targets" is the whole list and "target" the single name kept beside it. The split is at the
    // first '=', so the later "<=" in "y\t= a <= b ;" stays in the right-hand side. Spaces around
    // that side are trimmed but line feeds are kept, as in "\n a\n". A statement with nothing
    // before '=' is still recorded, with an empty target.
    struct {
        const char* text;
        const char* targets;
        const char* target;
        const char* rhs;
    } cases[] = {
        {"assign {a, b[3], c[7:4]} = x;", "a,b,c", "a", "x"},
        {"assign {{a, b}, c} = x;", "c", "c", "x"},
        {"assign {a, b = x;", "a", "a", "x"},
        {"assign y[3:0] = (a == b);", "y", "y", "(a == b)"},
        {"assign  y\t= a <= b ;", "y", "y", "a <= b"},
        {"assign y =\n a\n;", "y", "y", "\n a\n"},
        {"assign = a;", "", "", "a"},
    };
    for (const auto& c : cases) {
        const auto m = model_of(c.text);
        // Must be ASSERT: the checks below index the first element, which does not exist if
        // nothing was recorded.
        ASSERT_EQ(m->assigns.size(), 1u) << c.text;
        EXPECT_EQ(join(m->assigns[0].targets), c.targets) << c.text;
        EXPECT_EQ(m->assigns[0].target, c.target) << c.text;
        EXPECT_EQ(m->assigns[0].rhs, c.rhs) << c.text;
    }
}

TEST(Assignments, KeywordOccurrencesAndScanEnd) {
    // The keyword has to stand alone and be followed by white space. A longer word that contains
    // it, or a parenthesis right after it, records nothing.
    EXPECT_TRUE(model_of("reassign x = 1;\nassign(x) = 1;\nassignx = 1;")->assigns.empty());
    const auto m = model_of("x;\nassign a = b;\n  assign c = d;\nassign e");
    ASSERT_EQ(m->assigns.size(), 2u);
    EXPECT_EQ(m->assigns[0].line, 1);
    EXPECT_EQ(m->assigns[1].line, 2);
    EXPECT_EQ(m->assigns[1].lhs, "c");
    // The operator search does not stop at ';', and the scan goes on after the keyword.
    const auto n = model_of("assign assign y = a;");
    ASSERT_EQ(n->assigns.size(), 2u);
    EXPECT_EQ(n->assigns[0].lhs, "assign y");
    EXPECT_EQ(n->assigns[1].lhs, "y");
}

TEST(AlwaysBlocks, ClockedBlockWithTwoNonBlockingItems) {
    const auto m = model_of("always @(posedge clk) begin\n  q <= d;\n  cnt <= cnt + 1;\nend\n");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    // A reference into the model, so m has to outlive it.
    const LintAlways& b = m->always_blocks[0];
    EXPECT_EQ(b.sensitivity, "@(posedge clk)");
    EXPECT_TRUE(b.sequential);
    EXPECT_FALSE(b.combinational);
    EXPECT_EQ(join(b.targets), "q,cnt");
    EXPECT_EQ(b.nonblocking_count, 2);
    EXPECT_EQ(b.blocking_count, 0);
    EXPECT_EQ(items_of(b), "q@1=d cnt@2=cnt + 1");
    EXPECT_FALSE(b.latch_risk);
}

TEST(AlwaysBlocks, LatchVerdicts) {
    // An empty detail means no latch risk. In the counts an "else if" adds to neither side: "if
    // (a) ... else if (b) ..." gives if:1 else:0, and a further separate "if (c)" makes it if:2.
    // Each case without a default adds its own part, joined by "; ". In the row with "1: ;" that
    // item leaves y without a value, so the later lone if is still reported, unlike in the row
    // where both items set y.
    struct {
        const char* text;
        const char* detail;
    } cases[] = {
        {"always @(*) if (en) y = a;", "if without else (if:1 else:0)"},
        {"always @(*) begin if (a) y = 1; else if (b) y = 2; else y = 3; end", ""},
        {"always @(*) begin if (a) y = 1; else if (b) y = 2; end", "if without else (if:1 else:0)"},
        {"always @(*) begin case (s) 0: y = 1; default: case (t) 1: y = 2; endcase endcase end", "case without default"},
        {"always @(*) begin case (s) 0: case (t) default: y = 2; endcase endcase end", ""},
        {"always @(*) begin if (a) y = 1; case (s) 0: y = 1; endcase CASE (t) 1: y = 0; endcase end",
         "if without else (if:1 else:0); case without default; case without default"},
        {"always @(*) casex (s) 0: y = 1; endcase", ""},
        {"always @(posedge clk) if (en) q <= a;", ""},
        {"always @(*) begin if (a) y = 1; case (s) 0: y = 1; default : z = 0; endcase end",
         "if without else (if:1 else:0)"},
        // A name with a value on every path keeps none, whatever the counts say.
        {"always @(*) begin if (a) y = 1; else y = 0; if (b) y = 2; end", ""},
        {"always @(*) begin unique case (s) 0, 1: y = 1; default: begin y = 0; end endcase if (a) y = 2; end", ""},
        {"always @(*) begin case (s) 0: y = 1; 1: ; default: y = 0; endcase if (a) y = 2; end",
         "if without else (if:1 else:0)"},
        {"always @(*) begin if (a) y = 1; else if (b) y = 0; if (c) y = 2; end", "if without else (if:2 else:0)"},
    };
    for (const auto& c : cases) {
        const auto m = model_of(c.text);
        ASSERT_EQ(m->always_blocks.size(), 1u) << c.text;
        EXPECT_EQ(m->always_blocks[0].latch_detail, c.detail) << c.text;
        // The flag must agree with the text: it is expected exactly when the first character of
        // the detail is not the terminator.
        EXPECT_EQ(m->always_blocks[0].latch_risk, *c.detail != 0) << c.text;
    }
}

TEST(AlwaysBlocks, TargetsCountsAndItems) {
    // The "<=" inside the if condition compares, so the counts are one non-blocking (mem) and two
    // blocking (x, y). "==" and ">=" are no assignments, which keeps z and w out. Parenthesised
    // text is dropped from an item's right-hand side: f(p, q) leaves "f" and (c == d) leaves
    // nothing, whereas a continuous assign keeps its parentheses.
    const auto m = model_of(
        "always @(*) begin\n  mem[addr] <= d;\n  if (a <= b) x = f(p, q);\n  y = (c == d);\n  z == 1;\n  w >= 2;\nend");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    const LintAlways& b = m->always_blocks[0];
    EXPECT_EQ(join(b.targets), "mem,x,y");
    EXPECT_EQ(b.nonblocking_count, 1);
    EXPECT_EQ(b.blocking_count, 2);
    EXPECT_EQ(items_of(b), "mem[]@1=d x@2=f y@3=");
}

TEST(AlwaysBlocks, BodyEnds) {
    // Without begin a simple statement ends at its ';'.
    auto m = model_of("always @(*) y = a; assign z = b; w = c;");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    EXPECT_EQ(items_of(m->always_blocks[0]), "y@0=a");
    // A begin without its end runs to the end of the text.
    m = model_of("always @(*) begin\n y = a;\nalways @(posedge c) q <= d;");
    ASSERT_EQ(m->always_blocks.size(), 2u);
    EXPECT_EQ(items_of(m->always_blocks[0]), "q@2=d y@1=a");
    EXPECT_EQ(m->always_blocks[0].nonblocking_count, 1);
    // No ';' after a body without begin: not recorded.
    EXPECT_TRUE(model_of("always @(*) y = a")->always_blocks.empty());
    // A case left open without begin ends where the next block starts.
    m = model_of("module m;\nalways @(*) case (a) 1: y = b;\nalways @(*) z = c;\ninitial w = 0;\nendmodule\n");
    // The open case must not swallow what follows: z belongs to the second block alone, and the
    // initial statement's w to neither.
    ASSERT_EQ(m->always_blocks.size(), 2u);
    EXPECT_EQ(items_of(m->always_blocks[0]), "y@1=b");
    EXPECT_EQ(items_of(m->always_blocks[1]), "z@2=c");
}

// Each item has the line of its operator in the text, also after removed parentheses and a
// second begin that the strips take away.
TEST(AlwaysBlocks, ItemLinesFollowTheText) {
    auto m = model_of("always @(posedge clk)\nif (a &&\nb)\ny <= 8'd3;");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    EXPECT_EQ(items_of(m->always_blocks[0]), "y@3=8'd3");
    m = model_of("always @(*) begin\nbegin\ny = 1;");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    EXPECT_EQ(items_of(m->always_blocks[0]), "y@2=1");
}

TEST(AlwaysBlocks, EventControlForms) {
    // The two flags are independent. A leading delay gives neither, even behind "begin" or "begin
    // : tick", while always_ff @(*) gives both. In "begin clk = ~clk; #5; end" the delay comes
    // after the first statement, so the block remains combinational. The sensitivity is the text
    // as written: "@ (a or b)" keeps its space, and it is empty where the block has no event
    // control.
    struct {
        const char* text;
        const char* sens;
        bool seq, comb;
        const char* items;
    } cases[] = {
        {"always @(posedge clk or negedge rst) q <= d;", "@(posedge clk or negedge rst)", true, false, "q@0=d"},
        {"always @ (a or b) y = a;", "@ (a or b)", false, true, "y@0=a"},
        {"always @* if (en) y = a;", "@*", false, true, "y@0=a"},
        {"always @(*) y = a;", "@(*)", false, true, "y@0=a"},
        {"always @clk_ev x = 1;", "@clk_ev", false, true, "x@0=1"},
        // Run by delays: timed, no combinational logic.
        {"always #5 clk = ~clk;", "", false, false, "clk@0=~clk"},
        {"always #(PERIOD/2) clk = ~clk;", "", false, false, "clk@0=~clk"},
        {"always_comb y = a;", "", false, true, "y@0=a"},
        {"always_latch if (g) q = d;", "", false, true, "q@0=d"},
        {"always_ff @(posedge clk) q <= d;", "@(posedge clk)", true, false, "q@0=d"},
        {"always_ff @(*) q <= d;", "@(*)", true, true, "q@0=d"},
        {"always begin #5 clk = ~clk; end", "", false, false, "clk@0=~clk"},
        {"always begin : tick #5 clk = ~clk; end", "", false, false, "clk@0=~clk"},
        {"always begin clk = ~clk; #5; end", "", false, true, "clk@0=~clk"},
        {"always @(posedge clk) : blk q <= d;", "@(posedge clk)", true, false, "q@0=d"},
    };
    for (const auto& c : cases) {
        const auto m = model_of(c.text);
        ASSERT_EQ(m->always_blocks.size(), 1u) << c.text;
        const LintAlways& b = m->always_blocks[0];
        EXPECT_EQ(b.sensitivity, c.sens) << c.text;
        EXPECT_EQ(b.sequential, c.seq) << c.text;
        EXPECT_EQ(b.combinational, c.comb) << c.text;
        EXPECT_EQ(items_of(b), c.items) << c.text;
    }
}

// A "<=" assigns where a statement starts; inside an expression it compares.
TEST(AlwaysBlocks, NonblockingTargetsStartStatements) {
    // Statements start after a condition, else, a case label (also one with '?' in it), a block
    // label, a delay, an event control or a macro call. Within "y = a <= b && c <= 4'd2" neither a
    // nor c is a target. The for header adds no i, and p.f gives its first name, p.
    struct {
        const char* body;
        const char* targets;
    } cases[] = {
        {"if (c <= 2) q <= d; else if (e) r <= d;", "q r"},
        {"case (s) 2'd1: q <= d; 4'b1?0?: r <= d; default w <= d; endcase", "q r w"},
        {"begin : b q <= d; #1 r <= d; @(posedge c) w <= d; `M(x) v <= d; end", "q r w v"},
        {"begin y = a <= b && c <= 4'd2; z = s ? a : b <= 2; end", "y z"},
        {"for (i = 0; i < 4; i = i + 1) m[i] <= d; p.f <= d;", "m p"},
    };
    for (const auto& c : cases) {
        // The outer begin and end keep rows with several statements in one body; without them the
        // block would stop after the first statement.
        const auto m = model_of(std::string("always @(posedge clk) begin ") + c.body + " end");
        ASSERT_EQ(m->always_blocks.size(), 1u) << c.body;
        std::string got;
        for (const std::string& t : m->always_blocks[0].targets) got += (got.empty() ? "" : " ") + t;
        EXPECT_EQ(got, c.targets) << c.body;
    }
}

TEST(AlwaysBlocks, AnEventControlFurtherOnIsNotTheBlocks) {
    // The first block has no event control. A search running past its body would find the second
    // block's "@(posedge clk)" and make always_comb sequential.
    auto m = model_of("always_comb y = a;\nalways @(posedge clk) q <= d;");
    ASSERT_EQ(m->always_blocks.size(), 2u);
    EXPECT_TRUE(m->always_blocks[0].combinational);
    EXPECT_FALSE(m->always_blocks[0].sequential);
    EXPECT_EQ(m->always_blocks[0].sensitivity, "");
    EXPECT_EQ(items_of(m->always_blocks[0]), "y@0=a");
    EXPECT_TRUE(m->always_blocks[1].sequential);
    EXPECT_EQ(m->always_blocks[1].line, 1);

    m = model_of("always @* if (en) y = a;");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    EXPECT_EQ(m->always_blocks[0].sensitivity, "@*");
    EXPECT_EQ(m->always_blocks[0].latch_detail, "if without else (if:1 else:0)");

    // Being driven by a delay does not hide the assignment: it is still counted and clk is still a
    // target.
    m = model_of("always #5 clk = ~clk;");
    ASSERT_EQ(m->always_blocks.size(), 1u);
    EXPECT_EQ(m->always_blocks[0].blocking_count, 1);
    EXPECT_EQ(join(m->always_blocks[0].targets), "clk");
}

// Without begin the body is its one statement, whole, with the statements nested in it.
TEST(AlwaysBlocks, BodiesWithoutBeginAreWholeStatements) {
    // Item lines are relative to the line on which the body starts. A body cut at its first ';'
    // would lose the else or default part and the items in it.
    struct {
        const char* body;
        const char* items;
    } cases[] = {
        {"if (a) y = 1;\nelse y = 0;", "y@0=1 y@1=0"},
        {"if (a) y = 1; else if (b) z = 2; else w = 3;", "y@0=1 z@0=2 w@0=3"},
        {"if (a) if (b) y = 1; else y = 2; else z = 3;", "y@0=1 y@0=2 z@0=3"},
        {"case (s)\n0: y = 1;\ndefault: z = 0;\nendcase", "y@1=1 z@2=0"},
        {"unique case (s) 0: y = 1; default: z = 0; endcase", "y@0=1 z@0=0"},
        {"if (a) case (s) 0: y = 1; default: z = 0; endcase else w = 2;", "y@0=1 z@0=0 w@0=2"},
        {"for (i = 0; i < 4; i = i + 1) if (a) m[i] = 1; else n[i] = 0;", "m[]@0=1 n[]@0=0"},
        {"#1 if (a) y = 1; else z = 0;", "y@0=1 z@0=0"},
        {"@(posedge c) if (a) y = 1; else z = 0;", "y@0=1 z@0=0"},
        {"if (a) begin y = 1; end else begin z = 0; end", "y@0=1 z@0=0"},
        {"while (a) if (b) y = 1; else z = 0;", "y@0=1 z@0=0"},
    };
    // These statements show where the body stops: q must belong to the second block only, and the
    // assign must be found once.
    const std::string after = "\nalways @(posedge clk) q <= d;\nassign v = y;\n";
    for (const auto& c : cases) {
        // In a module and in a text of always blocks alone.
        for (const std::string& text : {"module m;\nalways @(*) " + std::string(c.body) + after + "endmodule\n",
                                        "always @(*) " + std::string(c.body) + after}) {
            const auto m = model_of(text);
            ASSERT_EQ(m->always_blocks.size(), 2u) << text;
            // The module variant begins with 'm' and has one line before the always, so its items
            // lie one line lower.
            const int first = text[0] == 'm' ? 1 : 0;
            std::string want = c.items;
            // Rewrites the number between each '@' and the next '='. With first = 1, "y@1=1 z@2=0"
            // becomes "y@2=1 z@3=0". The increment steps past the '@' just handled, otherwise the
            // search would find it again.
            for (std::size_t at = 0; (at = want.find('@', at)) != std::string::npos; ++at) {
                const std::size_t e = want.find('=', at);
                want.replace(at + 1, e - at - 1, std::to_string(std::stoi(want.substr(at + 1, e - at - 1)) + first));
            }
            EXPECT_EQ(items_of(m->always_blocks[0]), want) << text;
            // Each body pairs its ifs with elses and gives its case a default. A verdict here
            // would mean that the end of the statement was cut off.
            EXPECT_FALSE(m->always_blocks[0].latch_risk) << text;
            EXPECT_EQ(join(m->always_blocks[1].targets), "q") << text;
            EXPECT_EQ(m->assigns.size(), 1u) << text;
        }
    }
}

// A block triggered by named events only is neither combinational nor sequential; a list that
// holds anything else, or an event of another module, keeps the block combinational.
TEST(AlwaysBlocks, BlocksTriggeredByNamedEvents) {
    struct {
        const char* control;
        bool comb;
    } cases[] = {
        {"@(go)", false}, {"@go", false}, {"@ (go or stop)", false}, {"@(go, stop)", false},
        {"@(go or a)", true}, {"@(a)", true}, {"@(u.go)", true}, {"@(go[0])", true}, {"@(*)", true},
    };
    for (const auto& c : cases) {
        // Module m declares go and stop as events, in a list where stop has an initial value.
        // Module n has the same control, but its go is a reg.
        const std::string text = std::string("module m;\nevent go, stop = null;\nreg a;\nalways ") + c.control +
                                 " q <= ~q;\nendmodule\nmodule n;\nreg go;\nalways " + c.control + " q <= ~q;\nendmodule\n";
        const auto m = model_of(text);
        ASSERT_EQ(m->always_blocks.size(), 2u) << text;
        EXPECT_EQ(m->always_blocks[0].combinational, c.comb) << text;
        EXPECT_FALSE(m->always_blocks[0].sequential) << text;
        // Event names count per module, so the block in n is combinational for every control, also
        // for those that are event-only in m.
        EXPECT_TRUE(m->always_blocks[1].combinational) << text;
    }
    // Without a control of its own, the block waits where its body starts.
    struct {
        const char* block;
        bool comb;
    } bodies[] = {
        {"always begin @(go); q <= ~q; end", false},
        {"always begin : b\n  @go q <= ~q;\nend", false},
        {"always begin @(go or a); q <= ~q; end", true},
        {"always begin q <= ~q; @(go); end", true},
        {"always_comb begin @(go); q = 1; end", true},
    };
    for (const auto& b : bodies) {
        // No row has a control between the keyword and the body, so the verdict depends on the
        // first statement. The wait must come first and name events only: "q <= ~q; @(go);" and
        // "@(go or a)" stay combinational, and so does always_comb even with a leading @(go).
        const auto m = model_of(std::string("module m;\nevent go;\nreg a;\n") + b.block + "\nendmodule\n");
        ASSERT_EQ(m->always_blocks.size(), 1u) << b.block;
        EXPECT_EQ(m->always_blocks[0].combinational, b.comb) << b.block;
    }
}

}  // namespace
