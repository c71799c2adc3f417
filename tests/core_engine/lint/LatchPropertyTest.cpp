// Property: generated combinational blocks whose every target gets a value on every path (outside
// all conditions, in a begin-end block, in both branches of an if-else or every item of a case with
// a default; before, after or between the branches) while nested ifs
// without else, cases without default and loops assign them further give no latch warning; the
// same block with one of those values taken away gives the latch warning at the block.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace lint_test;

class LatchGen {
public:
    explicit LatchGen(std::uint32_t seed) : rng_(seed) {}

    // The module, with the unconditional value of `dropped` (-1: none) left out.
    std::string text(int dropped) const {
        std::string s = "module lg(input [7:0] d, input [1:0] sel, output reg [7:0] y0, output reg [7:0] y1,\n"
                        "          output reg [7:0] y2);\ninteger i;\nalways @* begin\n";
        for (std::size_t k = 0; k < parts_.size(); ++k)
            if (owner_[k] < 0 || owner_[k] != dropped) s += parts_[k];
        return s + "end\nendmodule\n";
    }
    int targets() const { return targets_; }

    void make() {
        targets_ = 1 + pick(3);
        std::vector<std::string> branches;
        for (int n = 1 + pick(4); n > 0; --n) branches.push_back(branch(0));
        // Each target's value goes before, between or after the branches, or in a begin-end block.
        std::vector<std::pair<std::string, int>> values;
        for (int t = 0; t < targets_; ++t) {
            const std::string y = "y" + std::to_string(t);
            // A value outside all conditions, in a block, in both branches of an if-else, or in every
            // item of a case with a default.
            const std::string forms[] = {
                "  " + y + " = 8'd0;\n", "  begin : v" + std::to_string(t) + "\n    " + y + " = d;\n  end\n",
                "  if (d[0]) " + y + " = 8'd1;\n  else begin\n    " + y + " = d;\n  end\n",
                "  unique case (sel)\n    2'd0, 2'd1: " + y + " = 8'd0;\n    default: begin " + y + " = d; end\n  endcase\n"};
            values.push_back({forms[pick(4)], t});
        }
        for (auto& [v, t] : values) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(branches.size()) + 1));
            parts_order_.push_back({at, v, t});
        }
        for (std::size_t b = 0; b <= branches.size(); ++b) {
            for (const auto& [at, v, t] : parts_order_)
                if (at == b) add(v, t);
            if (b < branches.size()) add(branches[b], -1);
        }
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    void add(const std::string& s, int owner) {
        parts_.push_back(s);
        owner_.push_back(owner);
    }
    std::string target() { return "y" + std::to_string(pick(targets_)) + (pick(3) ? "" : "[" + std::to_string(pick(8)) + "]"); }

    // A conditional statement that assigns targets on some paths only.
    std::string branch(int depth) {
        const std::string pad(static_cast<std::size_t>(2 + 2 * depth), ' ');
        const std::string inner = depth < 2 && pick(2) ? branch(depth + 1) : pad + "  " + target() + " = d ^ 8'd1;\n";
        switch (pick(4)) {
            case 0: return pad + "if (d[" + std::to_string(pick(8)) + "]) begin\n" + inner + pad + "end\n";
            case 1: return pad + "case (sel)\n" + pad + "  2'd0: " + target() + " = 8'd3;\n" + pad + "  2'd1: begin\n" +
                           inner + pad + "  end\n" + pad + "endcase\n";
            case 2: return pad + "for (i = 0; i < 8; i = i + 1)\n" + pad + "  if (d[i]) " + target() + " = i;\n";
            default: return pad + "unique if (sel == 2'd2) " + target() + " = 8'd2;\n" + pad + "else if (sel == 2'd3) begin\n" +
                            inner + pad + "end\n";
        }
    }

    std::mt19937 rng_;
    int targets_ = 1;
    struct Placed {
        std::size_t at;
        std::string text;
        int owner;
    };
    std::vector<Placed> parts_order_;
    std::vector<std::string> parts_;
    std::vector<int> owner_;  // the target whose unconditional value the part is, or -1
};

std::vector<std::string> latches(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["check"] == "latch") out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + f["message"].get<std::string>());
    return out;
}

}  // namespace

TEST(LatchProperty, ValuesOnEveryPathAreQuietAndTakingOneAwayIsALatch) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        LatchGen gen(seed);
        gen.make();
        const std::string legal = gen.text(-1);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(latches(legal), std::vector<std::string>{}) << legal;
        // Without one target's value the conditions leave it out on some path (when a branch
        // assigns it at all).
        const int t = static_cast<int>(seed % static_cast<std::uint32_t>(gen.targets()));
        const std::string twin = gen.text(t);
        const std::string y = "y" + std::to_string(t);
        if (twin.find(y + " =") == std::string::npos && twin.find(y + "[") == std::string::npos) continue;
        const std::vector<std::string> found = latches(twin);
        ASSERT_EQ(found.size(), 1u) << twin;
        EXPECT_EQ(found[0].substr(0, 2), "4 ") << twin;
    }
}
