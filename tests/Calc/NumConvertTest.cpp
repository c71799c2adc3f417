/*
 * Checks the conversions between doubles, fixed-size integers, big integers and fractions at the
 * points where they round, clamp or fail. Each conversion is compared with a value known exactly
 * or with one IEEE operation on exact operands. The last check runs the whole path from a literal
 * through the evaluator and the conversion to formatted text.
 */
#include "Calc/NumConvert.h"

#include "Calc/MathExprParser.h"
#include "Calc/NumberFormat.h"
#include "Calc/CalcTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using CalcTest::ErrorOf;
using CalcTest::TwoTo;

// Fractions are cut toward zero, values out of range clamp to the nearest limit and NaN becomes 0.
// The rows near 2**31 tell the widths apart: 2147483648.0 clamps in 32 bits but passes unchanged
// in 64.
TEST(NumConvert, TruncationSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        int32_t i32;
        int64_t i64;
    } rows[] = {
        {std::nan(""), 0, 0},
        {1e300, INT32_MAX, INT64_MAX},
        {-1e300, INT32_MIN, INT64_MIN},
        {inf, INT32_MAX, INT64_MAX},
        {-inf, INT32_MIN, INT64_MIN},
        {-2.7, -2, -2},
        {2.7, 2, 2},
        {2147483647.9, INT32_MAX, 2147483647},
        {-2147483648.9, INT32_MIN, -2147483648LL},
        {2147483648.0, INT32_MAX, 2147483648LL},
        {9.3e18, INT32_MAX, INT64_MAX},
        {-9223372036854775808.0, INT32_MIN, INT64_MIN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(NumConvert::ToInt32(row.x), row.i32);
        EXPECT_EQ(NumConvert::ToInt64(row.x), row.i64);
    }
}

// GMP itself raises a signal when given an infinite or NaN double, so the conversion has to catch
// these first and fail with a message naming the value.
TEST(NumConvert, NonFiniteToBigIntFailsWithoutASignal) {
    EXPECT_EQ(ErrorOf([] { NumConvert::ToBigInt(std::numeric_limits<double>::infinity()); }), "无法转换为整数: ∞");
    EXPECT_EQ(ErrorOf([] { NumConvert::ToBigInt(-std::numeric_limits<double>::infinity()); }), "无法转换为整数: -∞");
    EXPECT_EQ(ErrorOf([] { NumConvert::ToBigInt(std::nan("")); }), "无法转换为整数: NaN");
    EXPECT_EQ(NumConvert::ToBigInt(-2.7), -2);
    EXPECT_EQ(NumConvert::ToBigInt(1e20), CalcTest::Big("100000000000000000000"));
}

// Quotients round as IEEE division does on exact operands, and as the exact value does beyond them.
TEST(NumConvert, QuotientToDoubleRoundsToNearest) {
    // The fixed seed makes a failing pair reproducible.
    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; ++i) {
        // Dropping at least 11 bits leaves no more than 53, so the cast to double is exact; the
        // random extra shift spreads the magnitudes down to a few bits.
        const int64_t n = static_cast<int64_t>(rng() >> (11 + rng() % 50)) * (rng() % 2 ? 1 : -1);
        // Adding 1 keeps the divisor from being zero, and its largest value, 2**53, is still exact
        // as a double.
        const int64_t d = static_cast<int64_t>(rng() >> (11 + rng() % 50)) + 1;
        mpq_class q{mpz_class(static_cast<long>(n)), mpz_class(static_cast<long>(d))};
        // GMP expects fractions in lowest terms, and building one from two integers does not
        // reduce it.
        q.canonicalize();
        ASSERT_EQ(NumConvert::ToDouble(q), static_cast<double>(n) / static_cast<double>(d)) << n << "/" << d;
    }
    // 2**100 + 1 over 2**100 is nearer 1 than the next double; a quotient beyond 64-bit operands.
    EXPECT_EQ(NumConvert::ToDouble(mpq_class(TwoTo(100) + 1, TwoTo(100))), 1.0);
    EXPECT_EQ(NumConvert::ToDouble(mpq_class(TwoTo(200) * 7, mpz_class(2))), std::ldexp(7.0, 199));
    mpq_class half(TwoTo(54) + 1, TwoTo(54));  // just above 1 + 2**-54: rounds to 1, a tie would too
    half.canonicalize();
    EXPECT_EQ(NumConvert::ToDouble(half), 1.0);
    mpq_class above(TwoTo(53) * 2 + 3, TwoTo(53) * 2);  // 1 + 1.5 * 2**-53: past the tie, up
    above.canonicalize();
    EXPECT_EQ(NumConvert::ToDouble(above), 1.0 + std::ldexp(1.0, -52));
}

TEST(NumConvert, IntegerToDoubleRoundsToNearest) {
    const mpz_class two53 = TwoTo(53);
    // The last three rows surround the overflow point. The largest double is 2**1024 - 2**971, so
    // 2**1024 - 2**970 is exactly halfway to 2**1024 and the tie goes to infinity; one less stays
    // at the largest double.
    const struct {
        mpz_class v;
        double d;
    } rows[] = {
        {mpz_class(12345), 12345.0},
        {TwoTo(64) - 1, 18446744073709551616.0},
        {-(TwoTo(64) - 1), -18446744073709551616.0},
        {two53 + 1, 9007199254740992.0},       // tie to even: down
        {two53 + 3, 9007199254740996.0},       // tie to even: up
        {TwoTo(54) + 3, 18014398509481988.0},  // above the half: up
        {TwoTo(1024), std::numeric_limits<double>::infinity()},
        {TwoTo(1024) - TwoTo(970), std::numeric_limits<double>::infinity()},
        {TwoTo(1024) - TwoTo(970) - 1, std::numeric_limits<double>::max()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v.get_str());
        EXPECT_EQ(NumConvert::ToDouble(row.v), row.d);
    }
    // 2**64 - 1 has no double of its own and rounds up to 2**64, which is what the formatted
    // digits show.
    EXPECT_EQ(NumberFormat::General(NumConvert::ToDouble(MathExprParser::Evaluate("64'hFFFFFFFFFFFFFFFF").Value)),
              QStringLiteral("1.8446744073709552E+19"));
}
