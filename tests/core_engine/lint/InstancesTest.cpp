// Instances, first uses and their entry order, branch groups.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

// Flattens parts of a lint model into short strings and compares them with expected ones, so one
// table row states a whole result and a failure shows all of it. Each test passes Verilog text to
// model_of and reads the model through one of three formatters, which keep the order the model
// stores. Lines count from 0, and an empty string means that nothing was found.
std::string first_uses(const LintModel& m) {
    std::string out;
    for (const auto& e : m.first_use.entries()) out += (out.empty() ? "" : " ") + e.name + ":" + std::to_string(e.value);
    return out;
}

// Reads the instance list in stored order as name:line pairs, without sorting, so a change of
// order fails a test too.
std::string instances(const LintModel& m) {
    std::string out;
    for (const auto& i : m.instances) out += (out.empty() ? "" : " ") + i.name + ":" + std::to_string(i.line);
    return out;
}

// Writes a range as first-last, a space between ranges and a bar between groups, so "0-0 0-0 | 0-0
// 0-0" is two groups of two branches.
std::string groups(const LintModel& m) {
    std::string out;
    for (const auto& g : m.branch_groups) {
        out += out.empty() ? "" : " | ";
        for (std::size_t i = 0; i < g.ranges.size(); ++i)
            out += (i ? " " : "") + std::to_string(g.ranges[i].first) + "-" + std::to_string(g.ranges[i].second);
    }
    return out;
}

TEST(Instances, NamesLinesAndConnectedSignals) {
    struct {
        const char* text;
        const char* instances;
        const char* uses;
    } cases[] = {
        {"sub u0 (.a(x), .b(y));", "u0:0", "x:0 y:0"},
        {"sub u1 (\n  .a(x),\n  .b(y)\n);", "u1:3", "x:1 y:2"},
        {"sub\n  u2 (.a(z));", "u2:1", "z:1"},
        {"sub #(.W(f(1))) u3 (.a(q));", "u3:0", "q:0"},
        {"sub u4 (.a({p, q[1]}), .b(8'hFF), .c(3), .d(k + 2'b01));", "u4:0", "p:0 q:0 k:0"},
        {"sub u5 (p1, p2[0], 4, {c1});", "u5:0", "p1:0 p2:0"},
        {"sub u6 (.a(x), p2);", "u6:0", "x:0"},
        {"if (a) foo (b);\nelse bar u (x);\nreturn f (y);", "", ""},
        {"module m;\nm self (.a(b));\nendmodule", "", ""},
        {"sub u7 (.a(x)\n", "u7:1", "x:0"},
    };
    for (const auto& c : cases) {
        const auto m = model_of(c.text);
        EXPECT_EQ(instances(*m), c.instances) << c.text;
        EXPECT_EQ(first_uses(*m), c.uses) << c.text;
    }
}

TEST(FirstUses, EntryOrderAndSmallestLine) {
    const auto m = model_of(
        "module m;\n"
        "assign w = a1 & a2 & 4'd3;\n"
        "sub u0 (.p(i1), .q(i2));\n"
        "always @(posedge clk or negedge rst_n) begin\n"
        "  r <= b1;\n"
        "end\n"
        "endmodule\n");
    // Always bodies, then instances, then assignment right-hand sides, then event controls.
    EXPECT_EQ(first_uses(*m), "r:3 b1:3 i1:2 i2:2 a1:1 a2:1 clk:3 rst_n:3");
    // A later, smaller line replaces the stored one; the spelling stays the first.
    const auto n = model_of("always @(*) y = Foo;\nassign z = Foo;");
    ASSERT_EQ(n->assigns.size(), 1u);
    EXPECT_EQ(first_uses(*n), "y:0 Foo:0");
    // The leading line break moves both statements down, so the kept line is 1 and cannot be
    // confused with a default of 0.
    const auto k = model_of("\nalways @(*) y = Foo;\nassign z = Foo;");
    EXPECT_EQ(first_uses(*k), "y:1 Foo:1");
    const auto j = model_of("assign z = Foo;\nalways @(*) y = Foo;");
    EXPECT_EQ(first_uses(*j), "y:1 Foo:0");
    // Names that differ in case are two names.
    EXPECT_EQ(first_uses(*model_of("always @(*) y = Foo;\nassign z = foo;")), "y:0 Foo:0 foo:1");
}

TEST(BranchGroups, Ranges) {
    struct {
        const char* text;
        const char* groups;
    } cases[] = {
        {"generate\nif (W) begin\n  assign y = a;\nend else begin\n  assign y = b;\nend\nendgenerate", "1-3 3-5"},
        {"if (a) x = 1;", ""},
        {"if (a) x = 1; else if (b) x = 2; else x = 3;", "0-0 0-0 0-0"},
        {"if (a)\n  for (i = 0; i < 4; i = i + 1) x = i;\nelse\n  y = 1;", "1-1 3-3"},
        {"if (a) x = \"else\"; elsex = 1;\nIF (a) x; ELSE y;\nverify (a) x; else y;", ""},
        {"case (s)\n0: y = a;\n1: y = b;\nendcase", "0-1 1-2"},
        {"case (s)\n x ? : 1;\n 1: y = b;\n 2: y = c;\nendcase", "0-2 2-3"},
        {"case (s)\n0: y = a;\n1: y = b;\n", ""},
        {"casez (s)\n0: y = a;\n1: y = b;\nendcase", ""},
        {"if (a) begin if (b) x = 1; else x = 2; end else y = 3;", "0-0 0-0 | 0-0 0-0"},
        {"if (a) begin\n  x = 1;\nend\nelse y = 2;", "0-2 3-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(groups(*model_of(c.text)), c.groups) << c.text;
}

}  // namespace
