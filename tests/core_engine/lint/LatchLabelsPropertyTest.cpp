// Property: a case, casez or casex statement without a default item over a small vector gives
// its value on every path exactly when its labels (binary digits with wildcards, sized and
// unsized decimals, hex, digits fewer or more than the size) match every value of the subject,
// worked out here value by value.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace lint_test;

// A label as a bit string of its own width, most significant first: '0', '1', or 'w' for a
// digit the statement's kind treats as a wildcard, 'n' for one that never matches a value.
std::string bits_of(const std::string& kind, int size, const std::string& digits) {
    std::string b;
    for (const char c : digits) {
        if (c == '0' || c == '1') b.push_back(c);
        else if (c == 'x') b.push_back(kind == "casex" ? 'w' : 'n');
        else b.push_back(kind == "case" ? 'n' : 'w');  // ? and z
    }
    const char fill = b[0] == '0' || b[0] == '1' ? '0' : b[0];
    while (static_cast<int>(b.size()) < size) b.insert(b.begin(), fill);
    return b.substr(b.size() - static_cast<std::size_t>(size));
}

bool matches(const std::string& bits, unsigned v) {
    const int n = static_cast<int>(bits.size());
    for (int k = 0; k < n; ++k) {
        const char c = bits[static_cast<std::size_t>(n - 1 - k)];
        const unsigned bit = k < 32 ? (v >> k) & 1u : 0u;
        if (c == 'n' || (c == '0' && bit) || (c == '1' && !bit)) return false;
    }
    return true;
}

int latches(const std::string& text) {
    int n = 0;
    for (const auto& f : parse_strict(lint(text))) n += f["check"] == "latch";
    return n;
}

}  // namespace

TEST(LatchLabelsProperty, ACaseWithoutDefaultIsCompleteExactlyWhenItsLabelsMatchEveryValue) {
    std::mt19937 rng(4104);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int complete = 0, open = 0;
    for (int round = 0; round < 600; ++round) {
        const int width = 1 + pick(3);
        const std::string kind = pick(3) == 0 ? "case" : pick(2) == 0 ? "casez" : "casex";
        std::vector<std::string> items;  // label texts, each with its bits
        std::vector<std::string> bits;
        for (int n = 1 + pick(5); n > 0; --n) {
            std::string text;
            std::vector<std::string> pieces;
            for (int p = 1 + pick(2); p > 0; --p) {
                const int form = pick(4);
                const unsigned v = static_cast<unsigned>(pick(1 << width));
                if (form == 0) {
                    pieces.push_back(std::to_string(v));
                    bits.push_back(bits_of(kind, 32, [&] {
                        std::string d;
                        for (int k = width - 1; k >= 0; --k) d.push_back((v >> k) & 1u ? '1' : '0');
                        return d;
                    }()));
                } else if (form == 1) {
                    pieces.push_back(std::to_string(width) + "'d" + std::to_string(v));
                    std::string d;
                    for (int k = width - 1; k >= 0; --k) d.push_back((v >> k) & 1u ? '1' : '0');
                    bits.push_back(bits_of(kind, width, d));
                } else {
                    // Binary digits, some wild, sometimes fewer or more than the size.
                    const int size = width + (pick(4) == 0 ? 1 : 0);
                    const int count = std::max(1, size + pick(3) - 1);
                    std::string d;
                    for (int k = 0; k < count; ++k) d.push_back("01?xz01"[pick(7)]);
                    pieces.push_back(std::to_string(size) + "'b" + d);
                    bits.push_back(bits_of(kind, size, d));
                }
            }
            for (const std::string& p : pieces) text += (text.empty() ? "" : ", ") + p;
            items.push_back(text);
        }
        bool every = true;
        for (unsigned v = 0; v < (1u << width) && every; ++v) {
            bool hit = false;
            for (const std::string& b : bits) hit = hit || matches(b, v);
            every = hit;
        }
        // A textual trigger for the check: an if without else before the case.
        std::string text = "module ll (input logic en, input logic [" + std::to_string(width - 1) +
                           ":0] s, output logic y);\n  always_comb begin\n    if (en) y = 1'b0;\n    " + kind +
                           " (s)\n";
        for (std::size_t k = 0; k < items.size(); ++k) text += "      " + items[k] + ": y = 1'b" + (k % 2 ? "1" : "0") + ";\n";
        text += "    endcase\n  end\nendmodule\n";
        SCOPED_TRACE(text);
        ASSERT_EQ(latches(text), every ? 0 : 1);
        (every ? complete : open)++;
    }
    EXPECT_GT(complete, 100);
    EXPECT_GT(open, 100);
}
