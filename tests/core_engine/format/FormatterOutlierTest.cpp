// A cell far wider than the rest of its column sets no column: generated instances and declaration
// groups with a few long rows among many short ones, and the shapes that must keep their author's layout.
#include "FormatRows.h"

#include "format/VerilogFormatter.h"
#include "format/orvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// Through the library with the buffer the header's bound gives: the result code and the text.
int FormatBounded(const std::string& src, std::string& out) {
    const long long cap =
        orvane_format_bound(static_cast<long long>(src.size()), std::count(src.begin(), src.end(), '\n'));
    std::vector<char> dst(static_cast<std::size_t>(cap));
    const int n = format_verilog(src.data(), static_cast<int>(src.size()), dst.data(), static_cast<int>(cap));
    out = n > 0 ? std::string(dst.data(), static_cast<std::size_t>(n)) : std::string();
    return n;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::size_t Round4(std::size_t n) { return (n / 4) * 4; }

struct Connection {
    std::string port, signal;
};

// One generated instance: many short connections, one to three long concatenations at random places,
// a parameter list and a module header with ports; a wire group with one long name.
struct Generated {
    std::string text;
    std::vector<Connection> conns;
    std::size_t long_from = 0;  // signals at least this wide are the long ones
};

Generated Generate(std::mt19937& rng) {
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Generated g;
    const int n = in(8, 120);
    std::vector<bool> is_long(static_cast<std::size_t>(n), false);
    for (int k = in(1, 3); k > 0; --k) is_long[static_cast<std::size_t>(in(0, n - 1))] = true;
    g.long_from = 150;
    for (int i = 0; i < n; ++i) {
        Connection c;
        c.port = "p" + std::to_string(i) + std::string(static_cast<std::size_t>(in(0, 14)), 'q');
        if (is_long[static_cast<std::size_t>(i)]) {
            c.signal = "{";
            for (int t = in(60, 400); t > 0; --t) c.signal += t > 1 ? "g, " : "g}";
        } else {
            c.signal = "s" + std::string(static_cast<std::size_t>(in(0, 20)), 'x');
        }
        g.conns.push_back(c);
    }
    std::string& t = g.text;
    t = "module top #(\n  parameter W = 8,\n  parameter " + std::string(static_cast<std::size_t>(in(60, 300)), 'L') +
        " = 1\n) (\n  input clk,\n  input [W-1:0] d,\n  output " + std::string(static_cast<std::size_t>(in(60, 300)), 'o') +
        "\n);\n";
    for (int i = 0; i < 12; ++i) t += "wire w" + std::to_string(i) + ";\n";
    t += "wire " + std::string(static_cast<std::size_t>(in(60, 300)), 'z') + ";\n\n";
    t += "sub #(.W(W), .D(4)) u_sub (\n";
    for (int i = 0; i < n; ++i)
        t += "  ." + g.conns[static_cast<std::size_t>(i)].port + "(" + g.conns[static_cast<std::size_t>(i)].signal + ")" +
             (i + 1 < n ? ",\n" : "\n");
    t += ");\nendmodule\n";
    return g;
}

// The short connections keep the column their own widths give, the long ones stand with ")" right
// behind them; the output is longer than the input by no more than that alignment; F8 never fails on
// them, and a second run changes nothing.
TEST(FormatterOutliers, PropertyLongConnectionsSetNoColumn) {
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        std::mt19937 rng(seed);
        const Generated g = Generate(rng);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string once, twice;
        ASSERT_GT(FormatBounded(g.text, once), 0);
        ASSERT_GT(FormatBounded(once, twice), 0);
        EXPECT_EQ(twice, once);

        // The Part's columns over the similar rows: every port is similar; the short signals are.
        std::size_t L = 0, M = 0;
        for (const Connection& c : g.conns) {
            L = std::max(L, c.port.size() + 1);
            if (c.signal.size() < g.long_from) M = std::max(M, c.signal.size());
        }
        const std::size_t P = Round4(L + 5), I = Round4(M + P + 4);
        std::size_t grown = 0;
        for (const std::string& line : LinesOf(once)) {
            if (line.rfind("    .", 0) != 0) continue;
            const std::size_t open = line.find(" (");
            ASSERT_NE(open, std::string::npos) << line;
            const std::string port = line.substr(5, line.find(' ', 5) - 5);
            const auto c = std::find_if(g.conns.begin(), g.conns.end(), [&](const Connection& x) { return x.port == port; });
            ASSERT_NE(c, g.conns.end()) << line;
            const std::size_t close = line.rfind(')');
            if (c->signal.size() >= g.long_from) {
                EXPECT_EQ(close, 4 + P + c->signal.size()) << "a long signal has its \")\" right behind it";
            } else {
                EXPECT_EQ(close, 4 + I - 1) << line;  // the short ones keep their own column
            }
            grown += line.size() - std::min(line.size(), port.size() + c->signal.size() + 4);
        }
        // Beyond the connections' own alignment, only the blanks of the short header and declarations.
        EXPECT_LE(once.size(), g.text.size() + grown + 40 * 20) << once.substr(0, 2000);
        // The short declarations, ports and parameters keep short columns beside their long one.
        for (const std::string& line : LinesOf(once)) {
            if (line.rfind("wire", 0) == 0 && line.find("zzzz") == std::string::npos) EXPECT_LE(line.size(), 16u) << line;
            if (line.rfind("    input", 0) == 0 || line.rfind("    parameter   W", 0) == 0) EXPECT_LE(line.size(), 28u) << line;
        }
    }
}

// A 1 600-character connection among 120 short ones: the others keep a short column.
TEST(FormatterOutliers, AWideConnectionAmongShortOnes) {
    std::string text = "module m;\nsub u (\n";
    std::string wide = "{";
    for (int i = 0; i < 533; ++i) wide += "g, ";
    wide += "g}";
    for (int i = 0; i < 120; ++i) text += "  .p" + std::to_string(i) + "(g)," + (i == 60 ? "\n  .Q(" + wide + ")," : "") + "\n";
    text += "  .z(g)\n);\nendmodule\n";
    std::string out;
    ASSERT_GT(FormatBounded(text, out), 0);
    EXPECT_LT(out.size(), text.size() + 122 * 12);
    EXPECT_NE(out.find("    .p7    (g  ),\n"), std::string::npos);
    EXPECT_NE(out.find("    .Q     (" + wide + "),\n"), std::string::npos);
}

// Lines the formatter must lay out as their author did (or deeper where the nesting says so).
TEST(FormatterOutliers, ShapesKeepTheirAuthorsLayout) {
    RunRows(
        {
            {"continuation lines of a multi-line ?: inside a generate-for's begin",
             "module m;\ngenvar i;\ngenerate\n    for (i = 0; i < 4; i = i + 1) begin : g\n        always @(*) begin\n"
             "            y[i] = sel[i] ? a[i]\n                          : b[i];\n        end\n"
             "        wire w = c ? d\n                   : e;\n    end\nendgenerate\nendmodule\n",
             "module m;\ngenvar i;\ngenerate\n    for (i = 0; i < 4; i = i + 1) begin : g\n        always @(*) begin\n"
             "            y[i] = sel[i] ? a[i]\n                          : b[i];\n        end\n"
             "        wire w = c ? d\n                   : e;\n    end\nendgenerate\nendmodule\n"},
            {"a ( alone on its line with the parameter connections under it",
             "module m;\n    fifo #\n    (\n        .W(8),\n        .D(4)\n    )\n    u_fifo (\n        .clk(clk)\n    );\n"
             "endmodule\n",
             "module m;\nfifo #\n(\n    .W(8),\n    .D(4)\n)\nu_fifo (\n    .clk(clk)\n);\nendmodule\n"},
            {"the last items, endcase and end after end else case (state)",
             "module m;\nalways @(posedge clk) begin\n    if (rst) begin\n        state <= 0;\n    end else case (state)\n"
             "        IDLE: state <= RUN;\n        default: state <= IDLE;\n    endcase\nend\nendmodule\n",
             "module m;\nalways @(posedge clk) begin\n    if (rst) begin\n        state <= 0;\n    end else case (state)\n"
             "        IDLE: state <= RUN;\n        default: state <= IDLE;\n    endcase\nend\nendmodule\n"},
            {"a whole-line comment in a connection list stays with the connection under it",
             "module m;\n    sub u_sub (\n        .a(a),\n        // the clock\n        .clk(clk),\n        .b(b)\n    );\n"
             "endmodule\n",
             "module m;\nsub u_sub (\n    .a     (a  ),\n    // the clock\n    .clk   (clk),\n    .b     (b  )\n);\n"
             "endmodule\n"},
            {"the lines that go on with an assign put flush left stay inside its generate-for's begin",
             "module m;\ngenvar i;\ngenerate\n    for (i = 0; i < 4; i = i + 1) begin : g\n        assign y[i] = (a[i] == 1'b1) ? b :\n          (c ? d : e);\n        assign z[i] = a[i] ? b\n                           : c;\n    end\nendgenerate\nendmodule\n",
             "module m;\ngenvar i;\ngenerate\n    for (i = 0; i < 4; i = i + 1) begin : g\nassign y[i] = (a[i] == 1'b1) ? b :\n          (c ? d : e);\nassign z[i] = a[i] ? b\n                   : c;\n    end\nendgenerate\nendmodule\n"},
            {"the same under two nested generate-fors without generate",
             "module m;\nfor (genvar i = 0; i < 4; i++) begin : g\n    for (genvar j = 0; j < 2; j++) begin : h\n        assign y[i][j] =\n          a[i] & b[j];\n    end\nend\nendmodule\n",
             "module m;\nfor (genvar i = 0; i < 4; i++) begin : g\n    for (genvar j = 0; j < 2; j++) begin : h\nassign y[i][j] =\n          a[i] & b[j];\n    end\nend\nendmodule\n"},
        },
        Fmt);
}

}  // namespace
