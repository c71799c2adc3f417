/*
 * Checks the bit width read off written digits: 00FF gives 4 * 4 = 16 and 1_0101 gives 5, its
 * underscore uncounted, while 0 means no width was found.
 */
#include "Calc/WidthRules.h"

#include <gtest/gtest.h>

TEST(WidthRules, ExtractTable) {
    const struct {
        const char* text;
        int radix;
        int width;
    } rows[] = {
        {"00FF + 1", 16, 16},
        {"0101 & 11", 2, 4},
        {"1_0101", 2, 5},
        {"DEAD_BEEF", 16, 32},
        {"12", 10, 0},
        {"12", 8, 0},
        {"FF = 1", 16, 0},
        {"0102", 2, 0},
        {"FF\t+1", 16, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(WidthRules::Extract(QString::fromUtf8(row.text), row.radix), row.width);
    }
}
