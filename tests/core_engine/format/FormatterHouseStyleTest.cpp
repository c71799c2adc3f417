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
