// Sources already laid out in the formatter's own style come back byte for byte.
#include "HouseStyleGen.h"

#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatterHouseStyle, GeneratedModulesAreFixedPoints) {
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 300 && failures < 3; ++seed) {
        const std::string src = HouseStyleGen(seed).Source();
        const std::string out = orvane::VerilogFormatter().Format(src);
        if (out == src) continue;
        ++failures;
        ADD_FAILURE() << "seed " << seed << "\n" << src << "---- formatted ----\n" << out;
    }
}

// Modules written with several ports or connections to a line, comments right behind a ";" and
// TAB-indented continued parameters come out in house style in one run, and stay there.
TEST(FormatterHouseStyle, WrittenModulesComeOutInHouseStyleInOneRun) {
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 300 && failures < 3; ++seed) {
        const WrittenLayoutGen gen(seed);
        const std::string once = orvane::VerilogFormatter().Format(gen.Written());
        const std::string twice = orvane::VerilogFormatter().Format(once);
        if (once == gen.HouseStyle() && twice == once) continue;
        ++failures;
        ADD_FAILURE() << "seed " << seed << "\n" << gen.Written() << "---- expected ----\n" << gen.HouseStyle()
                      << "---- formatted ----\n" << once << "---- again ----\n" << twice;
    }
}
