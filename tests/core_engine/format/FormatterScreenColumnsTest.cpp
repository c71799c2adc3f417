// Generated tables of declarations and parameters, of built-in and named types, with string values of
// ASCII and Chinese characters, each row with a trailing comment and some with a comment line under it
// in that comment's column: F8 puts the comments of a table in one column on the screen, each comment
// line going on with one stays in its column, and a second F8 changes nothing.
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Fmt(std::string_view src) { return orvane::VerilogFormatter().Format(src); }

// The screen columns of a text that holds ASCII and the three-byte characters of kWide only.
int Columns(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) ++n;
        else if ((c & 0xF0) == 0xE0) n += 2;
    }
    return n;
}

const char* const kWide[] = {"野", "火", "开", "发", "板", "时", "钟"};
const char* const kTypes[] = {"logic", "reg", "wire", "state_t", "my_pkg::cfg_t", "bus_t"};

class Table {
public:
    explicit Table(std::uint32_t seed) : rng_(seed) {}

    // A module holding one table; `parameters` chooses localparams with strings over declarations.
    std::string Text(bool parameters) {
        std::string t = "module g;\n";
        const int rows = Pick(4) + 2;
        for (int r = 0; r < rows; ++r) {
            std::string line;
            if (parameters) {
                line = "localparam P" + std::to_string(r) + " = \"" + Word() + "\";";
            } else {
                line = std::string(kTypes[Pick(6)]) + (Pick(2) ? " [" + std::to_string(Pick(16)) + ":0]" : "") + " s" +
                       std::to_string(r) + ";";
            }
            line += std::string(static_cast<std::size_t>(Pick(4) + 1), ' ') + "// " + Word();
            t += line + "\n";
            if (Pick(3) == 0) t += std::string(static_cast<std::size_t>(Columns(line.substr(0, line.find("//")))), ' ') + "// " + Word() + "\n";
        }
        return t + "endmodule\n";
    }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    std::string Word() {
        std::string w;
        for (int k = Pick(6) + 1; k > 0; --k) w += Pick(2) ? kWide[Pick(7)] : std::string(1, static_cast<char>('a' + Pick(26)));
        return w;
    }

    std::mt19937 rng_;
};

TEST(FormatterScreenColumns, TableCommentsShareOneColumnAndCommentLinesStayWithThem) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        for (bool parameters : {false, true}) {
            const std::string text = Table(seed).Text(parameters);
            SCOPED_TRACE(text);
            const std::string once = Fmt(text);
            EXPECT_EQ(Fmt(once), once);
            int column = -1;
            std::size_t start = 0;
            for (std::size_t lf = once.find('\n'); lf != std::string::npos; start = lf + 1, lf = once.find('\n', start)) {
                const std::string line = once.substr(start, lf - start);
                const std::size_t c = line.find("//");
                if (c == std::string::npos) continue;
                const int at = Columns(line.substr(0, c));
                if (column < 0) column = at;
                EXPECT_EQ(at, column) << line;
            }
        }
    }
}

}  // namespace
