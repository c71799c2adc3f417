#include "Calc/MixedArithSteps.h"

#include "CalcTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MixedArithSteps, StepTable) {
    struct Row {
        const char* expr;
        int radix;
        const char* result;
        long value;
        std::vector<std::string> lines;  // empty: no steps
    };
    const Row rows[] = {
        {"2*3+4*5", 10, "26", 26, {" 2*3+4*5", "=6+20", "=26"}},
        {"2*3*4", 10, "24", 24, {" 2*3*4", "=6*4", "=24"}},
        {"1+2-3", 10, "0", 0, {" 1+2-3", "=3-3", "=0"}},
        {"(1+2)*3", 10, "9", 9, {" (1+2)*3", "=3*3", "=9"}},
        {"7/2*2", 10, "7", 6, {" 7/2*2", "=3.5*2", "=7"}},
        {"8 << 2 + 1", 10, "33", 33, {" 8<<2+1", "=32+1", "=33"}},
        {"sqrt(16)+1", 10, "5", 5, {" sqrt(16)+1", "=4+1", "=5"}},
        {"sqrt(16)", 10, "4", 4, {"=4"}},
        {"2+3", 10, "5", 5, {}},
        {"-2+3", 10, "1", 1, {" -2+3", "=1"}},
        {"8'hFF+1+2", 10, "258", 258, {" 255+1+2", "=256+2", "=258"}},
        {"'hFF+'h1+'h2", 16, "258", 258, {" FF+1+2", "=100+2", "=102"}},
        {"'b101*'b11+'b1", 2, "16", 16, {" 101*11+1", "=1111+1", "=10000"}},
        {"2**3**2", 10, "512", 512, {" 2**3**2", "=512"}},
        {"1/0+1+2", 10, "", 0, {}},
        {"-~5+1", 10, "", 0, {}},   // two unary operators in a row
        {"1 2+3+4", 10, "", 0, {}},  // two operands meet with nothing between them
        {"()+1", 10, "", 0, {}},
        {"x+1+2", 10, "", 0, {}},   // text the tokens do not cover
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expr);
        QStringList steps{QStringLiteral("stale")};
        const bool ok = MixedArithSteps::TryGenerate(QString::fromUtf8(row.expr), row.radix,
                                                     QString::fromUtf8(row.result), mpz_class(row.value), steps);
        EXPECT_EQ(ok, !row.lines.empty());
        EXPECT_EQ(CalcTest::Strings(steps), row.lines);
    }
}

TEST(MixedArithSteps, IntegerStepsKeepTheBound) {
    QStringList steps;
    EXPECT_FALSE(MixedArithSteps::TryGenerate(QStringLiteral("'h1<<'h7FFFFFFF+'h1"), 16, {}, 0, steps));
    EXPECT_FALSE(MixedArithSteps::TryGenerate(QStringLiteral("'h2**'h7FFFFFFF+'h1"), 16, {}, 0, steps));
    EXPECT_TRUE(steps.isEmpty());
}
