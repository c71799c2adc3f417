// Non-ANSI modules whose `ifdef branches that are not compiled hold label-like text that is no code,
// among labelled blocks and case labels: F8 changes only blanks, puts every port declaration in the
// module items' column, and a second F8 changes nothing.
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// Text that leaves a statement open; a branch that opens a block or a condition around what follows
// it is read as code.
const char* const kLabelLike[] = {"oops: x", "Note: y z", "TODO: w",    "step1: q",   "done:",
                                  "a: b: c", "x:",        "warn: (see", "fix: {a, b", "m: always @"};
const char* const kIndents[] = {"", " ", "  ", "    ", "\t", "      "};

class BranchModule {
public:
    explicit BranchModule(std::uint32_t seed) : rng_(seed) {}

    std::string Text() {
        const int n = Pick(5) + 1;
        std::vector<std::string> ports{"clk"};
        for (int i = 0; i < n; ++i) ports.push_back("p" + std::to_string(i));
        std::string t = "module g (";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const bool one_a_line = ports.size() % 2 == 0;
            t += (one_a_line ? "\n  " : i ? ", " : "") + ports[i] + (one_a_line && i + 1 < ports.size() ? "," : "");
        }
        t += ports.size() % 2 == 0 ? "\n);\n" : ");\n";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (Pick(2) == 0) Branch(t);
            static const char* const kDecls[] = {"input [%d:0] ", "output reg ", "output [3:0] ", "inout "};
            std::string decl = i == 0 ? "input " : kDecls[Pick(4)];
            const std::size_t d = decl.find("%d");
            if (d != std::string::npos) decl.replace(d, 2, std::to_string(Pick(9) + 1));
            t += Indent() + decl + ports[i] + ";" + (Pick(3) == 0 ? " // port" : "") + "\n";
            Item(t);
        }
        return t + "endmodule\n";
    }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    std::string Indent() { return kIndents[Pick(6)]; }
    std::string LabelLike() { return Indent() + kLabelLike[Pick(10)] + "\n"; }

    // A branch no compiler reads, perhaps with one that holds code, perhaps with a branch inside it.
    void Branch(std::string& t) {
        t += "`ifdef NEVER" + std::to_string(Pick(4)) + "\n";
        if (Pick(4) == 0) t += "`ifndef Q\n" + LabelLike() + "`endif\n";
        for (int k = Pick(3); k >= 0; --k) t += LabelLike();
        if (Pick(3) == 0) t += std::string(Pick(2) ? "`else\n" : "`elsif B\n") + Indent() + "wire w" + std::to_string(uid_++) + ";\n";
        t += "`endif\n";
    }

    void Item(std::string& t) {
        const int c = Pick(8);
        if (c == 0) {
            t += Indent() + "always @(posedge clk) begin : blk" + std::to_string(uid_++) + "\n" + Indent() + "x <= 1;\n" +
                 Indent() + "end\n";
        } else if (c == 1) {
            t += Indent() + "always @(*) begin\n" + Indent() + "case (s)\n" + Indent() + "IDLE: y = 0;\n" + Indent() +
                 "RUN:\n" + Indent() + "y = 1;\n" + Indent() + "default: y = 2;\n" + Indent() + "endcase\n" + Indent() +
                 "end\n";
        } else if (c == 2) {
            t += Indent() + "reg [3:0] r" + std::to_string(uid_++) + "; // c\n";
        }
    }

    std::mt19937 rng_;
    int uid_ = 0;
};

std::string NonBlank(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

TEST(FormatterBranches, LabelLikeTextInBranchesLeavesPortsAsModuleItemsAndIsFinal) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string text = BranchModule(seed).Text();
        SCOPED_TRACE(text);
        const std::string once = Fmt(text);
        EXPECT_EQ(NonBlank(once), NonBlank(text));
        EXPECT_EQ(Fmt(once), once);
        std::size_t start = 0;
        for (std::size_t lf = once.find('\n'); lf != std::string::npos; start = lf + 1, lf = once.find('\n', start)) {
            const std::string line = once.substr(start, lf - start);
            const std::size_t code = line.find_first_not_of(" \t");
            if (code == std::string::npos || code == 0) continue;
            for (const char* dir : {"input", "output", "inout"})
                EXPECT_NE(line.compare(code, std::char_traits<char>::length(dir), dir), 0) << line;
        }
    }
}

}  // namespace
