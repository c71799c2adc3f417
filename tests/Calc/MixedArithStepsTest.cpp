/*
 * Checks the worked steps shown for an expression with several operators, where each line is the
 * one before with some operations carried out. The generator gets the expression, a display radix,
 * the final result as text and as a number, and a list that it refills. It returns false with an
 * empty list when there is nothing to show or the text cannot be reduced. A line limit and a size
 * bound keep long or explosive input cheap.
 */
#include "Calc/MixedArithSteps.h"

#include "CalcTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The first line starts with a space to align with the = of the others. Products that stand apart
// go in one step, 2*3+4*5 to 6+20, but a chain goes one at a time, 2*3*4 to 6*4.
TEST(MixedArithSteps, StepTable) {
    // With this in place of a radix, arithmetic stays in exact integers: 7/2*2 goes through 3*2 to
    // 6, where radix 10 shows 3.5*2 and 7.
    constexpr int E = MixedArithSteps::kExactDecimal;
    struct Row {
        const char* expr;
        int radix;
        const char* result;
        // In radix 16 and 2 the last line is written from a number in that radix, so 258 ends as
        // 102 in hex.
        long value;
        std::vector<std::string> lines;  // empty: no steps
    };
    const Row rows[] = {
        {"2*3+4*5", 10, "26", 26, {" 2*3+4*5", "=6+20", "=26"}},
        {"2*3*4", 10, "24", 24, {" 2*3*4", "=6*4", "=24"}},
        {"1+2-3", 10, "0", 0, {" 1+2-3", "=3-3", "=0"}},
        {"(1+2)*3", 10, "9", 9, {" (1+2)*3", "=3*3", "=9"}},
        {"7/2*2", 10, "7", 6, {" 7/2*2", "=3.5*2", "=7"}},
        {"8 << 2 + 1", 10, "64", 64, {" 8<<2+1", "=8<<3", "=64"}},
        {"1<<2+3", 10, "32", 32, {" 1<<2+3", "=1<<5", "=32"}},
        {"8 | 1 & 3 ^ 2", 10, "11", 11, {" 8|1&3^2", "=8|1^2", "=8|3", "=11"}},
        {"1 + 2 << 1 | 4 & 6", 10, "6", 6, {" 1+2<<1|4&6", "=3<<1|4&6", "=6|4&6", "=6|4", "=6"}},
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
        // A function's negative value is one operand, shown in parentheses before **.
        {"floor(-2.5)**2", 10, "9", 9, {" floor(-2.5)**2", "=(-3)**2", "=9"}},
        {"(0-3)**2+1", 10, "10", 10, {" (0-3)**2+1", "=(-3)**2+1", "=9+1", "=10"}},
        // Exact integers written in decimal: / truncates, % is its remainder, ~ the complement.
        {"7/2*2", E, "6", 6, {" 7/2*2", "=3*2", "=6"}},
        {"7%3+~5*2", E, "-11", -11, {" 7%3+~5*2", "=1+-12", "=-11"}},
        {"(1<<64)+1+1", E, "18446744073709551618", 0,
         {" (1<<64)+1+1", "=18446744073709551616+1+1", "=18446744073709551617+1", "=18446744073709551618"}},
        {"8/-(2)+1", E, "-3", -3, {" 8/-(2)+1", "=8/-2+1", "=-4+1", "=-3"}},
        {"8'hFF+1+2", E, "258", 258, {" 255+1+2", "=256+2", "=258"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expr);
        // Starts filled, so that a failing call which forgot to clear the list would show up.
        QStringList steps{QStringLiteral("stale")};
        const bool ok = MixedArithSteps::TryGenerate(QString::fromUtf8(row.expr), row.radix,
                                                     QString::fromUtf8(row.result), mpz_class(row.value), steps);
        EXPECT_EQ(ok, !row.lines.empty());
        EXPECT_EQ(CalcTest::Strings(steps), row.lines);
    }
}

// A shift count or exponent of 2**31 - 1 would build a number of billions of bits just to print a
// step, so the generator must give up instead.
TEST(MixedArithSteps, IntegerStepsKeepTheBound) {
    QStringList steps;
    EXPECT_FALSE(MixedArithSteps::TryGenerate(QStringLiteral("'h1<<'h7FFFFFFF+'h1"), 16, {}, 0, steps));
    EXPECT_FALSE(MixedArithSteps::TryGenerate(QStringLiteral("'h2**'h7FFFFFFF+'h1"), 16, {}, 0, steps));
    EXPECT_TRUE(steps.isEmpty());
}

TEST(MixedArithSteps, LongExpressionsStopAfterTheLineLimit) {
    QString sum = QStringLiteral("1");
    // Every third operator is *2, which makes 1999 products among 5999 operators, each with a + on
    // both sides or at the end.
    for (int i = 1; i < 6000; ++i) sum += i % 3 == 0 ? QStringLiteral("*2") : QStringLiteral("+1");
    QStringList steps;
    ASSERT_TRUE(MixedArithSteps::TryGenerate(sum, MixedArithSteps::kExactDecimal, QStringLiteral("x"), 0, steps));
    // The expression line, kMaxLines - 1 steps and the closing note add up to this; the note's
    // count is the 4001 steps less those shown.
    ASSERT_EQ(steps.size(), MixedArithSteps::kMaxLines + 1);
    // 1999 products stand alone and go in one step; then 4000 sums one at a time.
    EXPECT_EQ(steps.back(), QStringLiteral("… (%1 more steps)").arg(1 + 4000 - (MixedArithSteps::kMaxLines - 1)));
    EXPECT_EQ(steps[1].count(u'*'), 0);

    // Under the limit the last line is still the result.
    ASSERT_TRUE(MixedArithSteps::TryGenerate(QStringLiteral("1+1+1"), MixedArithSteps::kExactDecimal,
                                             QStringLiteral("3"), 3, steps));
    EXPECT_EQ(steps.back(), QStringLiteral("=3"));
}
