/*
 * Checks that calculator integers stay within 65536 bits and that a breach ends in an error
 * message. The same bound is tried through three entries: expressions through MathExprParser,
 * single literals through RadixConverter, and direct operations through BigIntOps::Apply. Tables
 * pair values just past the bound with values just inside it.
 */
#include "Calc/BigIntOps.h"

#include "Calc/MathExprParser.h"
#include "Calc/RadixConverter.h"
#include "Calc/CalcTestUtil.h"

#include <gtest/gtest.h>

using CalcTest::ErrorOf;
using CalcTest::TwoTo;

namespace {

const char* const kTooLarge = "数值过大（超过 65536 位）";
const char* const kTooWide = "位宽必须 <= 65536";

QString Repeat(const char* head, char c, int n, const char* tail = "") {
    return QString::fromLatin1(head) + QString(n, QLatin1Char(c)) + QString::fromLatin1(tail);
}

}  // namespace

// Each failing row would otherwise run for minutes or exhaust memory.
TEST(BigIntOps, BoundTable) {
    // Builds 2^65536 - 1, the largest value allowed, without passing through 2^65536, which would
    // already fail.
    const QString maxValue = QStringLiteral("(1 << 65535) - 1 + (1 << 65535)");
    // The bound holds for the magnitude of negative values too: ~ of the largest value is -2^65536
    // and fails. Digit counts sit just past the edge: 'h1 with 16384 zeros needs 4 * 16384 + 1 =
    // 65537 bits.
    const struct {
        QString expr;
        const char* error;
    } rows[] = {
        {QStringLiteral("1 << 65536"), kTooLarge},
        {QStringLiteral("2**65536"), kTooLarge},
        {QStringLiteral("2**65535 * 2"), kTooLarge},
        {QStringLiteral("2**65535 + 2**65535"), kTooLarge},
        {QStringLiteral("1 >> -70000"), kTooLarge},
        {QStringLiteral("1 << 2000000000"), kTooLarge},
        {QStringLiteral("3**2000000000"), kTooLarge},
        {QStringLiteral("(0-2)**2000000001"), kTooLarge},
        {QStringLiteral("~(") + maxValue + QStringLiteral(")"), kTooLarge},
        {QStringLiteral("0 - (") + maxValue + QStringLiteral(") - 1"), kTooLarge},
        {Repeat("1", '0', 19999), kTooLarge},  // 20000 decimal digits
        {Repeat("'b1", '0', 999999), kTooLarge},
        {Repeat("'h1", '0', 16384), kTooLarge},
        {Repeat("'o1", '0', 21846), kTooLarge},
        {QStringLiteral("65537'h1"), kTooWide},
        {QStringLiteral("99999999999'h1"), kTooWide},
        {QStringLiteral("-2000000000'h1 + 1"), kTooWide},
    };
    for (const auto& row : rows) {
        // Some expressions have up to a million characters, so the trace shows only their start.
        SCOPED_TRACE(row.expr.left(40).toStdString());
        EXPECT_EQ(ErrorOf([&] { MathExprParser::Evaluate(row.expr); }), row.error);
    }
}

TEST(BigIntOps, ValuesAtTheBoundWork) {
    // A huge count or exponent is fine when the result is small, and leading zeros do not count:
    // 100000 of them before a 1 still give 1. 'o1 with 21845 zeros needs 3 * 21845 + 1 = 65536
    // bits, exactly the bound. Width 0 stands for a value without a declared width.
    const struct {
        QString expr;
        int radix;
        int width;
        mpz_class value;
    } rows[] = {
        {QStringLiteral("1 << 65535"), 10, 0, TwoTo(65535)},
        {QStringLiteral("(1 << 65535) - 1 + (1 << 65535)"), 10, 0, TwoTo(65536) - 1},
        {QStringLiteral("0 - (1 << 65535) + 1 - (1 << 65535)"), 10, 0, 1 - TwoTo(65536)},
        {QStringLiteral("1**2000000000"), 10, 0, 1},
        {QStringLiteral("(0-1)**2000000001"), 10, 0, -1},
        {QStringLiteral("0 << 2000000000"), 10, 0, 0},
        {QStringLiteral("5 >> 2000000000"), 10, 0, 0},
        {QStringLiteral("-5 >> 2000000000"), 10, 0, -1},
        {Repeat("'b", '0', 100000, "1"), 2, 0, 1},
        {Repeat("'h", 'F', 16384), 16, 0, TwoTo(65536) - 1},
        {Repeat("'o1", '0', 21845), 8, 0, TwoTo(65535)},
        {QStringLiteral("65536'h1"), 16, 65536, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expr.left(40).toStdString());
        CalcTest::ExpectOutcome([&] { return MathExprParser::Evaluate(row.expr); },
                                RadixValue{row.radix, row.width, row.value}, "");
    }
}

TEST(BigIntOps, ParseHoldsTheSameBound) {
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(QStringLiteral("65537'h1")); }), kTooWide);
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(QStringLiteral("99999999999'h1")); }), kTooWide);
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(Repeat("'b1", '0', 999999)); }), kTooLarge);
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(Repeat("1", '0', 19999)); }), kTooLarge);
    // A character that is no octal digit is refused before any reading.
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(Repeat("'o1 ", '7', 999999)); }).substr(0, 24), "无法解析输入: 'o1 ");
    // The literal is far beyond the bound as well, so this message shows that digits are checked
    // before size.
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(Repeat("'o1", '7', 99999, "8")); }), "无效数字");
    EXPECT_EQ(RadixConverter::Parse(QStringLiteral("65536'h1")).Width, 65536);
    EXPECT_EQ(ErrorOf([] { RadixConverter::Parse(QStringLiteral("'o1(")); }), "无法解析输入: 'o1(");
}

TEST(BigIntOps, ApplyChecksProductsFromTheOperandSizes) {
    const mpz_class half = TwoTo(32768);
    // The operands have 32768 and 32769 bits, 65537 together, yet the product has 65536. A check
    // that only adds the sizes would refuse it.
    EXPECT_EQ(BigIntOps::Apply('*', half - 1, half + 1), TwoTo(65536) - 1);
    EXPECT_EQ(ErrorOf([&] { BigIntOps::Apply('*', half, half); }), kTooLarge);
    EXPECT_EQ(BigIntOps::Apply('p', TwoTo(4096), 15), TwoTo(61440));
    EXPECT_EQ(ErrorOf([] { BigIntOps::Apply('?', 1, 2); }), "未知运算符: ?");
    EXPECT_EQ(BigIntOps::Apply('%', -7, 2), -1);  // the remainder of the truncating division
    EXPECT_EQ(BigIntOps::Apply('%', 7, -2), 1);
    EXPECT_EQ(ErrorOf([] { BigIntOps::Apply('%', 7, 0); }), "除数不能为零");
    // The shift rounds down, -3.5 to -4, while the division below cuts toward zero and gives -3.
    EXPECT_EQ(BigIntOps::Apply('>', -7, 1), -4);
    EXPECT_EQ(BigIntOps::Apply('/', -7, 2), -3);
    EXPECT_EQ(BigIntOps::Apply('^', -1, 5), -6);
}
