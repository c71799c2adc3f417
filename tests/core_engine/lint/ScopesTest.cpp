// Module spans and generate alternatives: which places of a text can exist in one elaborated module.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace lint_test;

// Zero-based line of a position, counted as the line feeds before it, so it matches the trailing
// numbers in the test texts below. The clamp to the text size keeps a position past the end, such
// as npos from a failed find, from running the iterator out of range.
int line_of(std::string_view text, std::size_t pos) {
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(pos, text.size())), '\n'));
}

TEST(Scopes, ModulesAndGenerateAlternatives) {
    const std::string text =
        "module a;\n"                                                             // 0
        "always @(posedge clk)\n"                                                 // 1
        "  if (x) q <= 1; else q <= 0;\n"                                         // 2: procedural
        "always @(*) case (s) 0: y = 1; default: y = 0; endcase\n"                // 3: procedural
        "function f; input i; if (i) f = 1; else f = 0; endfunction\n"            // 4: procedural
        "if (W) begin : g\n"                                                      // 5
        "  if (V) assign p = 1; else assign p = 0;\n"                             // 6: nested in g
        "end else if (U) begin : h\n"                                             // 7
        "end else begin : k\n"                                                    // 8
        "end\n"                                                                   // 9
        "endmodule module b;\n"                                                   // 10
        "case (M) 0, 1: begin : c0 end default: assign z = 0; endcase\n"          // 11
        "endmodule\n"                                                             // 12
        "initial if (a) b = 1; else b = 2;\n";                                   // 13: outside modules
    const auto model = model_of(text);
    const auto& sc = model->scopes;
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(sc.modules.size(), 2u);
    EXPECT_EQ(line_of(text, sc.modules[0].first), 0);
    EXPECT_EQ(line_of(text, sc.modules[0].second), 10);
    EXPECT_EQ(line_of(text, sc.modules[1].first), 10);
    EXPECT_EQ(line_of(text, sc.modules[1].second), 12);

    // Alternatives with equal construct are branches of one if chain or case, so at most one of
    // them exists; parent is the index in the same list of the enclosing alternative, -1 at module
    // level.
    struct Alt {
        int first_line, last_line, construct, parent;
        bool operator==(const Alt&) const = default;
    };
    std::vector<Alt> got;
    for (const auto& a : sc.alternatives)
        got.push_back({line_of(text, a.begin), line_of(text, a.end), a.construct, a.parent});
    const std::vector<Alt> want = {{5, 7, 0, -1}, {6, 6, 1, 0}, {6, 6, 1, 0}, {7, 8, 0, -1},
                                   {8, 9, 0, -1}, {11, 11, 2, -1}, {11, 11, 2, -1}};
    EXPECT_EQ(got, want);

    // A position finds its module and its innermost alternative.
    const std::size_t inner_else = text.find("assign p = 0");
    EXPECT_EQ(sc.module_of(inner_else), 0);
    // Entries 0 and 2 both hold this position; the inner one wins.
    EXPECT_EQ(sc.alternative_of(inner_else), 2);
    // The nested if keyword lies before both of its own branches, so it still belongs to g.
    EXPECT_EQ(sc.alternative_of(text.find("if (V)")), 0);
    EXPECT_EQ(sc.alternative_of(text.find("assign z")), 6);
    EXPECT_EQ(sc.alternative_of(text.find("always")), -1);
    EXPECT_EQ(sc.module_of(text.find("case (M)")), 1);
    EXPECT_EQ(sc.module_of(text.find("initial")), -1);
}

// Unbalanced blocks stay inside their module: the next module's constructs are still found.
TEST(Scopes, AnUnclosedBlockEndsWithItsModule) {
    // The begin in module a has no end. Were it to swallow the endmodule, the end keywords of
    // module b would pair up wrongly and its two alternatives would be lost. Both branches name
    // their instance u0, which gives no finding because only one branch can exist.
    const std::string text =
        "module a;\nalways @(posedge clk) begin\n  q <= 1;\nendmodule\n"
        "module b;\nif (W) begin : g\n  sub u0 (.a(x));\nend else begin : h\n  sub u0 (.a(y));\nend\nendmodule\n";
    const auto model = model_of(text);
    EXPECT_EQ(model->scopes.modules.size(), 2u);
    EXPECT_EQ(model->scopes.alternatives.size(), 2u);
    EXPECT_EQ(lint(text), "[]");
}

// The blocks that hold declarations and instances of their own: begin-end blocks, generate loop
// bodies with or without begin, function and task bodies; one block for a loop body that is a
// begin-end block.
TEST(Scopes, BlocksAndTheirNesting) {
    const std::string text =
        "module a;\n"                                          // 0
        "for (genvar i = 0; i < 2; i++) begin : g\n"           // 1
        "  logic t;\n"                                         // 2
        "  if (W) begin : h\n"                                 // 3
        "    logic u;\n"                                       // 4
        "  end\n"                                              // 5
        "end\n"                                                // 6
        "for (genvar i = 0; i < 2; i++)\n"                     // 7
        "  sub u0 (.a(x));\n"                                  // 8
        "task t;\n"                                            // 9
        "  input i;\n"                                         // 10
        "  x = i;\n"                                           // 11
        "endtask\n"                                            // 12
        "always @(posedge clk) begin q <= 1; end\n"            // 13
        "endmodule\n"                                          // 14
        "begin end\n";                                         // 15: outside modules
    const auto model = model_of(text);
    const auto& sc = model->scopes;
    struct Blk {
        int first_line, last_line, parent;
        bool operator==(const Blk&) const = default;
    };
    std::vector<Blk> got;
    for (const auto& b : sc.blocks) got.push_back({line_of(text, b.begin), line_of(text, b.end), b.parent});
    const std::vector<Blk> want = {{1, 6, -1}, {3, 5, 0}, {8, 8, -1}, {9, 12, -1}, {13, 13, -1}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(sc.block_of(text.find("logic t")), 0);
    EXPECT_EQ(sc.block_of(text.find("logic u")), 1);
    // This finds the end keyword that closes h, which still counts as inside h.
    EXPECT_EQ(sc.block_of(text.find("end\nend")), 1);
    EXPECT_EQ(sc.block_of(text.find("sub u0")), 2);
    EXPECT_EQ(sc.block_of(text.find("input i")), 3);
    EXPECT_EQ(sc.block_of(text.find("q <= 1")), 4);
    EXPECT_EQ(sc.block_of(text.find("always")), -1);
    // Records know their innermost block; an always block also that of each target's first assignment.
    ASSERT_EQ(model->decls.size(), 3u);
    EXPECT_EQ(model->decls[1].place.block, 1);
    EXPECT_EQ(model->decls[2].place.block, 3);
    ASSERT_EQ(model->instances.size(), 1u);
    EXPECT_EQ(model->instances[0].place.block, 2);
    ASSERT_EQ(model->always_blocks.size(), 1u);
    // The always keyword stands before its begin, so the record's own place is outside block 4,
    // while the assignment to q, its one target, is inside it.
    EXPECT_EQ(model->always_blocks[0].place.block, -1);
    EXPECT_EQ(model->always_blocks[0].target_blocks, std::vector<int>{4});
}

}  // namespace
