// Pattern limits turn into -1, never a crash; the shipped limits carry large inputs; first calls
// from several threads at once agree with serial ones.
#include "format/FormatRegex.h"
#include "format/orvane.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

// Drives the C entry points with inputs at the edge of what they take: a tight match limit, a
// comment of megabytes, unclosed nesting, one huge name, and first calls from eight threads. The
// limit tests share the matcher's limit, which their fixture puts back, and use a roomy buffer;
// the bound tests pass exactly the size that orvane_format_bound gives. The thread test starts its
// own binary again and needs environ to hand the variables on.
extern char** environ;

namespace {

int FormatInto(const std::string& src, std::vector<char>& dst) {
    // The 0xAA fill marks bytes the formatter has not written. As assign refills the whole buffer,
    // nothing from an earlier call with the same vector shows through.
    dst.assign(src.size() * 2 + 4096, static_cast<char>(0xAA));
    return format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(dst.size()));
}

std::string LongCondition(std::size_t bytes) {
    std::string cond;
    // The size is tested before a term goes in, so the result may run past `bytes`:
    // LongCondition(10) adds "a0 & " and "a1 & ", stops at 10 and returns the 11 characters "a0 &
    // a1 & b".
    for (int i = 0; cond.size() < bytes; ++i) cond += "a" + std::to_string(i) + " & ";
    return cond + "b";
}

class FormatterLimits : public ::testing::Test {
protected:
    // Zero brings the shipped limit back. The limit is set through a static call and would outlast
    // the test; TearDown runs even when an ASSERT leaves the body early.
    void TearDown() override { orvane::FormatMatcher::SetMatchLimitForTesting(0); }
};

TEST_F(FormatterLimits, LimitHitIsFailureWithEmptyOutput) {
    const std::string small = "module m;\nwire a;\nendmodule\n";
    const std::string big = "localparam P = " + LongCondition(20000) + ";\n";
    std::vector<char> dst;
    // The limit must lie between the costs of the two texts: enough steps for the three-line
    // module, too few for the 20000-byte condition.
    orvane::FormatMatcher::SetMatchLimitForTesting(5000);
    EXPECT_GT(FormatInto(small, dst), 0);
    EXPECT_EQ(FormatInto(big, dst), -1);
    EXPECT_EQ(dst[0], '\0');
    // The byte behind the terminator still holds the fill, so the failed call left no partial text
    // there. The cast is needed because a signed char would hold 0xAA as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(dst[1]), 0xAA);
    orvane::FormatMatcher::SetMatchLimitForTesting(0);
    EXPECT_GT(FormatInto(big, dst), 0);
}

TEST_F(FormatterLimits, ShippedLimitsCarryLargeInputs) {
    // The filler holds keywords, a "//" and line ends that would be laid out anew if they were
    // read as code. Finding the comment whole in the output rules that out.
    std::string comment = "/*";
    while (comment.size() < 2 * 1024 * 1024) comment += " begin end // case ( ) ;\n  always @(*) x = 1;\n";
    comment += "*/";
    const std::string with_comment = "module m;\n" + comment + "\nwire a;\nendmodule\n";
    std::vector<char> dst;
    const int n = FormatInto(with_comment, dst);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(dst.data(), static_cast<std::size_t>(n)).find(comment), std::string::npos);

    const std::string cond = LongCondition(200000);
    const std::string long_lines = "module m (\n  input a\n);\nassign y = " + cond + ";\nalways @(*)\nif (" + cond +
                                   ")\ny = 1;\nelse\ny = " + cond + ";\nendmodule\n";
    EXPECT_GT(FormatInto(long_lines, dst), 0);
}

// Formats through the library with the buffer the header's bound gives; empty on failure.
std::string FormatBounded(const std::string& src, int* result = nullptr) {
    // The bound depends on the byte count and the number of line feeds. With the bound itself as
    // capacity, an output that outgrows it shows up as a failed call.
    const long long cap =
        orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'));
    std::vector<char> dst(static_cast<std::size_t>(cap), static_cast<char>(0xAA));
    const int n = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(cap));
    if (result) *result = n;
    return n > 0 ? std::string(dst.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string Repeated(const std::string& head, const std::string& line, int n, const std::string& tail) {
    std::string out = head;
    for (int i = 0; i < n; ++i) out += line;
    return out + tail;
}

// A tab or any other character ends the count for its line, and a line of spaces alone counts too.
// A line behind 2 spaces followed by one behind 6 gives 6.
int DeepestIndent(const std::string& text) {
    int deepest = 0, col = 0;
    bool lead = true;
    for (char c : text) {
        if (c == '\n') {
            col = 0;
            lead = true;
        } else if (lead && c == ' ') {
            deepest = std::max(deepest, ++col);
        } else {
            lead = false;
        }
    }
    return deepest;
}

// Unclosed blocks, classes, routines, properties and lists indent no deeper than 32 levels, so the
// output fits the bound of the input's size, and a second run keeps it.
TEST(FormatterBound, UnbalancedNestingFitsTheBound) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The texts stand flush left, so the indentation comes from the nesting the formatter tracks.
    // Uncapped, at four columns a level, 4000 open blocks would add 4 + 8 + ... + 16000 columns,
    // about 32 MB.
    const std::vector<Case> cases = {
        {"unclosed initial begin", Repeated("module m;\n", "initial begin\n", 4000, "endmodule\n")},
        {"unclosed begin inside an always", Repeated("module m;\nalways @(*) begin\n", "if (a) begin\nx = 1;\n", 3000, "endmodule\n")},
        {"unclosed class", Repeated("package p;\n", "class c;\n", 4000, "endpackage\n")},
        {"unclosed function", Repeated("module m;\n", "function f;\n", 4000, "endmodule\n")},
        {"unclosed property", Repeated("module m;\n", "property p;\n", 4000, "endmodule\n")},
        {"unclosed parameter lists", Repeated("module m;\n", "sub #(\n", 4000, "endmodule\n")},
        {"unclosed instances", Repeated("module m;\n", "sub u (\n", 4000, "endmodule\n")},
        {"unclosed brackets", Repeated("module m;\ninitial begin\n", "x[\n", 4000, "end\nendmodule\n")},
        {"brackets on one line", "module m;\nassign a = " + std::string(200000, '[') + ";\nendmodule\n"},
        {"closers with nothing to close under unclosed blocks",
         Repeated(Repeated("module m;\n", "initial begin\n", 2000, ""), "endcase\n", 2000, "endmodule\n")},
        {"balanced blocks", Repeated("module m;\n", "initial begin\nend\n", 2000, "endmodule\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        const std::string once = FormatBounded(c.text, &n);
        ASSERT_GT(n, 0);  // it fits the bound
        EXPECT_LE(DeepestIndent(once), 32 * 4);
        EXPECT_EQ(FormatBounded(once), once);
    }
}

// One long name in a large group of declarations or connections sets no column: the text comes out,
// the other rows keep a short column, and the long one stands with one blank behind it.
TEST(FormatterBound, OneLongCellInALargeGroupPadsNoOtherRow) {
    // Padding 4000 short rows to a name of 20000 characters would add about 80 MB. The size check
    // below grants 16 bytes a row, 64000 in all.
    std::string decls = "module m;\nwire " + std::string(20000, 'x') + ";\n";
    for (int i = 0; i < 4000; ++i) decls += "wire w" + std::to_string(i) + ";\n";
    decls += "endmodule\n";
    std::string conns = "module m;\nsub u (\n." + std::string(20000, 'p') + "(a),\n";
    for (int i = 0; i < 4000; ++i) conns += ".p" + std::to_string(i) + "(a),\n";
    conns += ".z(a)\n);\nendmodule\n";
    for (const std::string* text : {&decls, &conns}) {
        int n = 0;
        const std::string once = FormatBounded(*text, &n);
        ASSERT_GT(n, 0);
        EXPECT_LT(once.size(), text->size() + 4000 * 16);
        EXPECT_NE(once.find(std::string(20000, text == &decls ? 'x' : 'p') + (text == &decls ? " ;" : " (a")),
                  std::string::npos);
        EXPECT_EQ(FormatBounded(once), once);
    }
}

// Runs in a child process of its own, so these really are the first calls into the engine.
TEST(FormatterThreads, FirstCallsInFreshProcess) {
    const std::string verilog =
        "module m (\n  input clk, input d, // pins\n  output reg q\n);\nalways @(posedge clk)\nif (d)\nq <= 1;\n"
        "else\nq <= 0;\n/* note\n  two */\nendmodule : m\n";
    const std::string xdc = "set_property PACKAGE_PIN A1 [get_ports clk] ;# pin\ncreate_clock -period 10 clk\n";
    // The parent takes this branch and runs the same binary with this one test and the variable
    // set. The child finds the variable, skips the branch and so does not spawn again.
    if (!std::getenv("ORVANE_FRESH_CHILD")) {
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=FormatterThreads.FirstCallsInFreshProcess";
        std::vector<std::string> env_store;
        for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
        env_store.emplace_back("ORVANE_FRESH_CHILD=1");
        // Pointers are taken once env_store has its last entry, since growth could move the
        // strings and leave earlier pointers dangling. posix_spawn needs the closing null pointer.
        std::vector<char*> env;
        for (auto& s : env_store) env.push_back(s.data());
        env.push_back(nullptr);
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the threaded first calls failed in the child";
        return;
    }

    constexpr int kThreads = 8;
    std::vector<std::string> formatted(kThreads);
    std::vector<std::vector<unsigned char>> styles(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            std::vector<char> dst;
            std::vector<unsigned char> st(xdc.size(), 0xAA);
            auto do_xdc = [&] {
                xdc_highlight(reinterpret_cast<const unsigned char*>(xdc.data()), static_cast<int>(xdc.size()),
                              st.data(), static_cast<int>(st.size()));
            };
            // Odd threads highlight first and even ones format first, so each entry point is the
            // first call of four threads.
            if (t % 2) do_xdc();
            const int n = FormatInto(verilog, dst);
            if (!(t % 2)) do_xdc();
            formatted[static_cast<std::size_t>(t)] = n > 0 ? std::string(dst.data(), static_cast<std::size_t>(n)) : "";
            styles[static_cast<std::size_t>(t)] = st;
        });
    }
    for (auto& th : threads) th.join();

    // The serial reference has to come after the joins: made earlier, it would itself be the first
    // call, and the threads would meet an engine already set up.
    std::vector<char> dst;
    const int n = FormatInto(verilog, dst);
    ASSERT_GT(n, 0);
    const std::string serial(dst.data(), static_cast<std::size_t>(n));
    std::vector<unsigned char> serial_styles(xdc.size(), 0xAA);
    ASSERT_EQ(xdc_highlight(reinterpret_cast<const unsigned char*>(xdc.data()), static_cast<int>(xdc.size()),
                            serial_styles.data(), static_cast<int>(serial_styles.size())),
              static_cast<int>(xdc.size()));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(formatted[static_cast<std::size_t>(t)], serial) << "thread " << t;
        EXPECT_EQ(styles[static_cast<std::size_t>(t)], serial_styles) << "thread " << t;
    }
}

}  // namespace
