// Property: in a combinational block over a variable of a random nested packed struct, the
// latch warning comes exactly when some place written under a condition (a member at any depth,
// a bit, a part select) has a bit that no value given on every path (outside conditions, or in
// both branches of an if-else) covers.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

using namespace lint_test;

struct Place {
    std::string path;    // after the variable's name
    int lo = 0, hi = 0;  // its bits in the test's own flat layout
};

class Design {
public:
    explicit Design(std::mt19937& rng) : rng_(rng) {
        int width = 0;
        const std::string body = members("", 0, width);
        types_ += "typedef struct packed {" + body + " } root_t;\n";
        width_ = width;
    }
    const std::string& types() const { return types_; }
    const std::vector<Place>& places() const { return places_; }
    int width() const { return width_; }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // The members of a struct whose place is `at`, laid out from bit `first`: their text, and the
    // struct's width in `width`.
    std::string members(const std::string& at, int first, int& width) {
        std::string text;
        width = 0;
        const int n = 2 + pick(2);
        for (int k = 0; k < n; ++k) {
            const std::string name = "m" + std::to_string(k);
            const std::string path = at + "." + name;
            const int lo = first + width;
            if (at.size() < 6 && pick(3) == 0) {
                int w = 0;
                const std::string inner = members(path, lo, w);
                if (pick(2) == 0) {
                    text += " struct packed {" + inner + " } " + name + ";";
                } else {
                    const std::string type = "t" + std::to_string(next_type_++) + "_t";
                    types_ += "typedef struct packed {" + inner + " } " + type + ";\n";
                    text += " " + type + " " + name + ";";
                }
                places_.push_back({path, lo, lo + w - 1});
                width += w;
            } else {
                const int w = 1 + pick(3);
                text += w == 1 ? " logic " + name + ";" : " logic [" + std::to_string(w - 1) + ":0] " + name + ";";
                places_.push_back({path, lo, lo + w - 1});
                if (w > 1)
                    for (int b = 0; b < w; ++b) places_.push_back({path + "[" + std::to_string(b) + "]", lo + b, lo + b});
                if (w == 3) {
                    places_.push_back({path + "[1:0]", lo, lo + 1});
                    places_.push_back({path + "[2:1]", lo + 1, lo + 2});
                }
                width += w;
            }
        }
        return text;
    }

    std::mt19937& rng_;
    std::string types_;
    std::vector<Place> places_;
    int width_ = 0;
    int next_type_ = 0;
};

int latches(const std::string& text) {
    int n = 0;
    for (const auto& f : parse_strict(lint(text))) n += f["check"] == "latch";
    return n;
}

}  // namespace

TEST(LatchCoverProperty, AConditionalWriteWarnsExactlyWhenABitOfItHasNoValueOnEveryPath) {
    std::mt19937 rng(5113);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int latched = 0, quiet = 0;
    for (int round = 0; round < 300; ++round) {
        const Design design(rng);
        std::vector<Place> places = design.places();
        places.push_back({"", 0, design.width() - 1});  // the whole variable
        std::vector<bool> given(static_cast<std::size_t>(design.width()), false);
        std::vector<std::string> statements;
        const auto value = [](const Place& p) { return "{" + std::to_string(p.hi - p.lo + 1) + "{d}}"; };
        // Values on every path: outside conditions, or in both branches.
        for (const Place& p : places) {
            if (pick(4) != 0) continue;
            for (int b = p.lo; b <= p.hi; ++b) given[static_cast<std::size_t>(b)] = true;
            statements.push_back(pick(3) == 0 ? "if (c[" + std::to_string(pick(4)) + "]) s" + p.path + " = '0; else s" +
                                                    p.path + " = " + value(p) + ";"
                                              : "s" + p.path + " = '0;");
        }
        bool expected = false;
        for (int k = 1 + pick(3); k > 0; --k) {
            const Place& p = places[static_cast<std::size_t>(pick(static_cast<int>(places.size())))];
            for (int b = p.lo; b <= p.hi; ++b) expected = expected || !given[static_cast<std::size_t>(b)];
            statements.push_back("if (c[" + std::to_string(pick(4)) + "]) s" + p.path + " = " + value(p) + ";");
        }
        std::shuffle(statements.begin(), statements.end(), rng);
        std::string text = design.types() +
                           "module lp(input logic d, input logic [3:0] c, output root_t o);\n  root_t s;\n"
                           "  always_comb begin\n";
        for (const std::string& s : statements) text += "    " + s + "\n";
        text += "  end\n  assign o = s;\nendmodule\n";
        SCOPED_TRACE(text);
        ASSERT_EQ(latches(text), expected ? 1 : 0);
        (expected ? latched : quiet)++;
    }
    EXPECT_GT(latched, 60);
    EXPECT_GT(quiet, 60);
}
