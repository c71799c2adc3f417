// Property: in a combinational block that writes members of a struct under conditions, a value
// given to the whole variable, or to the member written or a member holding it, or to all the
// members of the one written, anywhere in the block outside all conditions, keeps the latch
// warning away; a member left without one gives it.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace lint_test;

int latches(const std::string& text) {
    int n = 0;
    for (const auto& f : parse_strict(lint(text))) n += f["check"] == "latch";
    return n;
}

bool covers(const std::string& given, const std::string& written) {
    return given == written || written.compare(0, given.size() + 1, given + ".") == 0;
}

}  // namespace

TEST(LatchMembersProperty, AValueOfTheVariableOrOfAMemberHoldingTheOneWrittenCoversIt) {
    const std::vector<std::string> paths = {"s", "s.x", "s.x.w", "s.x.v", "s.b"};
    std::mt19937 rng(80);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int latched = 0, quiet = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> given, written;
        for (const std::string& p : paths)
            if (pick(3) == 0) given.push_back(p);
        for (int k = 1 + pick(3); k > 0; --k) written.push_back(paths[std::size_t(1 + pick(4))]);
        // "s.x" written with its two members given is covered too: the type tells its members.
        bool expected = false;
        for (const std::string& w : written) {
            bool covered = false;
            for (const std::string& g : given) covered = covered || covers(g, w);
            if (!covered && w == "s.x") {
                bool members = true;
                for (const char* m : {"s.x.w", "s.x.v"})
                    members = members && std::find(given.begin(), given.end(), m) != given.end();
                covered = members;
            }
            expected = expected || !covered;
        }
        std::vector<std::string> statements;
        for (const std::string& w : written)
            statements.push_back("    if (c[" + std::to_string(pick(2)) + "]) " + w + " = " + (w == "s.x" ? "{d, d}" : "d") + ";\n");
        for (const std::string& g : given) {
            const std::string v = g == "s" || g == "s.x" ? "'0" : "1'b0";
            statements.insert(statements.begin() + pick(int(statements.size()) + 1), "    " + g + " = " + v + ";\n");
        }
        std::string text =
            "typedef struct packed { struct packed { logic w; logic v; } x; logic b; } p_t;\n"
            "module lm(input logic d, input logic [1:0] c, output p_t o);\n"
            "  p_t s;\n"
            "  always_comb begin\n";
        for (const std::string& s : statements) text += s;
        text += "  end\n  assign o = s;\nendmodule\n";
        SCOPED_TRACE(text);
        ASSERT_EQ(latches(text), expected ? 1 : 0);
        (expected ? latched : quiet)++;
    }
    EXPECT_GT(latched, 50);
    EXPECT_GT(quiet, 50);
}
