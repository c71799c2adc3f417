/*
 * Checks the text layouts, line by line, that the calculator draws for bitwise, shift,
 * combination, permutation, addition and subtraction expressions. Expressions go in as text or as
 * numbers already parsed, and the returned string lists are turned into plain vectors so that
 * gtest can compare and print them. Whole layouts are compared where spacing matters, single lines
 * where one rule is at stake.
 */
#include "Calc/BinaryArithVertical.h"
#include "Calc/MathExprParser.h"

#include "CalcTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using CalcTest::Rule;

Lines Of(const QStringList& l) { return CalcTest::Strings(l); }

}  // namespace

// A layout draws one operator on two operands, so it is given only when that alone yields the
// expression's value. 1 & 2 & 4 passes, as 1 & 2 is already 0, but 8 >> 1 + 1 does not: the
// drawing would show 8 >> 1 = 4 while the value is 8 >> 2 = 2.
TEST(Layouts, BitwiseAndShiftTable) {
    struct Row {
        const char* expr;
        // An empty list in either column means that no layout is expected.
        Lines bitwise;
        Lines shift;
    };
    const Row rows[] = {
        {"12 & 10", {"  1100", "& 1010", Rule(6), "  1000"}, {}},
        {"1 & 2 & 4", {"  0001", "& 0010", Rule(6), "  0000"}, {}},
        {"0xF0 ^ 0x3C", {"  11110000", "^ 00111100", Rule(10), "  11001100"}, {}},
        {"1 << 3", {}, {"  'b0001  (1)", "<< 3", Rule(8), "  'b1000  (8)"}},
        {"16'h1 << 4", {}, {"  'b0000_0000_0000_0001  (1)", "<< 4", Rule(20), "  'b0000_0000_0001_0000  (16)"}},
        {"0x80 >> 3", {}, {"  'b1000_0000  (128)", ">> 3", Rule(12), "  'b0001_0000  (16)"}},
        // The shown operator on the shown operands does not give the whole value.
        {"0xC & 0xA | 0x1", {}, {}},
        {"8 >> 1 + 1", {}, {}},
        {"(1 << 3) * 2", {}, {}},
        // A ~ or minus written before an operand is the operand's own; the width holds it signed.
        {"~0xC & 0xA", {"  11110011", "& 00001010", Rule(10), "  00000010"}, {}},
        {"~8 >> 1", {}, {"  'b1111_0111  (-9)", ">> 1", Rule(12), "  'b1111_1011  (-5)"}},
        {"-8 >> 1", {}, {"  'b1000  (-8)", ">> 1", Rule(8), "  'b1100  (-4)"}},
        {"~-5 & 3", {"  0100", "& 0011", Rule(6), "  0000"}, {}},
        // A prefix before a group is checked by the value only.
        {"~(8) >> 1", {}, {}},
        // Failures give no layout.
        {"1 << 2000000000", {}, {}},
        {"1 + 2 & 3", {}, {}},
        // A radix conflict or a missing part gives no layout.
        {"0x10 & 10", {}, {}},
        {"<< 3", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expr);
        const QString e = QString::fromUtf8(row.expr);
        // As the callers ask: each layout only where its operator occurs.
        EXPECT_EQ(MathExprParser::IsBitwise(e) ? Of(MathExprParser::BitwiseVertical(e)) : Lines{}, row.bitwise);
        EXPECT_EQ(MathExprParser::IsShift(e) ? Of(MathExprParser::ShiftVertical(e)) : Lines{}, row.shift);
    }
    EXPECT_TRUE(MathExprParser::IsBitwise(QStringLiteral("1 ^ 2")));
    EXPECT_FALSE(MathExprParser::IsBitwise(QStringLiteral("1 << 2")));
    EXPECT_TRUE(MathExprParser::IsShift(QStringLiteral("1 >> 2")));
}

TEST(Layouts, Combinatorics) {
    QString name;
    int n = 0;
    int k = 0;
    // The call is found inside a longer expression and its arguments are evaluated, so 2+3 arrives
    // as n = 5. Either spelling, C or p, comes back under its long name.
    ASSERT_TRUE(MathExprParser::TryGetCombPerm(QStringLiteral("1 + C(2+3, 2)"), name, n, k));
    EXPECT_EQ(name, "comb");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(k, 2);
    ASSERT_TRUE(MathExprParser::TryGetCombPerm(QStringLiteral("p(6,3)"), name, n, k));
    EXPECT_EQ(name, "perm");
    EXPECT_FALSE(MathExprParser::TryGetCombPerm(QStringLiteral("sqrt(4)"), name, n, k));

    // The last argument is the value for the closing line: 5! / (2! × 3!) = 120 / 12 = 10.
    EXPECT_EQ(Of(MathExprParser::CombVertical(5, 2, 10)),
              (Lines{"C(5,2) = 5! / (2! × (5-2)!)", "       = 120 / (2 × 6)", "       = 120 / 12", "       = 10"}));
    EXPECT_EQ(Of(MathExprParser::PermVertical(5, 2, 20)),
              (Lines{"P(5,2) = 5! / (5-2)!", "       = 120 / 6", "       = 20"}));
    // Factorials beyond 20! saturate at the largest 64-bit value.
    EXPECT_EQ(Of(MathExprParser::CombVertical(25, 1, 25))[1],
              "       = 9223372036854775807 / (1 × 9223372036854775807)");
}

TEST(Layouts, AdditionAndSubtraction) {
    QString op;
    mpz_class a;
    mpz_class b;
    ASSERT_TRUE(BinaryArithVertical::TryParse(QStringLiteral(" 8'hA5 - 8'h3C "), op, a, b));
    EXPECT_EQ(op, "-");
    EXPECT_EQ(a, 165);
    EXPECT_EQ(b, 60);
    // Refused are bare hex digits, a C hex literal beside a plain decimal, a second operator and
    // an operator other than + or -.
    for (const char* no : {"FF + 1", "0x5 + 3", "1 + 2 + 3", "5 * 3"})
        EXPECT_FALSE(BinaryArithVertical::TryParse(QString::fromUtf8(no), op, a, b)) << no;

    // Subtraction is written as adding the two's complement: 256 - 60 = 196 = C4, and 165 + 196 =
    // 361 = 169 in hex. The carry stays visible in the sum; without it 69 in hex is 105.
    EXPECT_EQ(BinaryArithVertical::HexExprLine("-", 165, 60), "=8'hA5+8'hC4=8'h169=8'd105");
    // Both operands fit 4 bits but the sum 16 does not, so the whole line moves to 8.
    EXPECT_EQ(BinaryArithVertical::HexExprLine("+", 15, 1), "=8'h0F+8'h01=8'h10=8'd16");
    EXPECT_EQ(BinaryArithVertical::HexExprLine("-", 3, 5), "=4'h3+4'hB=4'hE=4'd-2");
    // The width holds the result as a signed value: -9 needs 8 bits, -8 fits 4.
    EXPECT_EQ(BinaryArithVertical::HexExprLine("-", 0, 9), "=8'h00+8'hF7=8'hF7=8'd-9");
    EXPECT_EQ(BinaryArithVertical::HexExprLine("-", 0, 8), "=4'h0+4'h8=4'h8=4'd-8");
    // -199 is below -128, the least 8-bit signed value, so the width grows by one hex digit to 12:
    // 4096 - 200 = F38 in hex.
    EXPECT_EQ(BinaryArithVertical::HexExprLine("-", 1, 200), "=12'h001+12'hF38=12'hF39=12'd-199");

    EXPECT_EQ(Of(BinaryArithVertical::Add(5, 3)),
              (Lines{"    0101   (5)", "  + 0011   (3)", "    " + Rule(15), "    1000   (8)"}));
    // The second addition has one more column than the first block, to hold the carry: 165 + 196 =
    // 361 = 101101001, and dropping the top bit leaves 01101001 = 105.
    EXPECT_EQ(Of(BinaryArithVertical::Sub(165, 60)),
              (Lines{"    10100101   (165)", "  - 00111100   ( 60)", "    " + Rule(19),
                     "    -60 = ~00111100 + 1 = 11000100", "    " + Rule(19), "    010100101   (165)",
                     "  + 011000100   (-60)", "    " + Rule(20), "    101101001   → 01101001 (105)"}));
    // With a negative result no carry column is added. In 3 bits -5 is 8 - 5 = 011, and 011 + 011
    // = 110 reads as -2.
    EXPECT_EQ(Of(BinaryArithVertical::Sub(3, 5)),
              (Lines{"    011   (3)", "  - 101   (5)", "    " + Rule(14), "    -5 = ~101 + 1 = 011", "    " + Rule(14),
                     "    011   (3)", "  + 011   (-5)", "    " + Rule(14), "    110   → -2"}));
    // A negative result is drawn in a width that holds it signed: 10111 is -9 in 5 bits.
    EXPECT_EQ(Of(BinaryArithVertical::Sub(0, 9)),
              (Lines{"    00000   (0)", "  - 01001   (9)", "    " + Rule(16), "    -9 = ~01001 + 1 = 10111",
                     "    " + Rule(16), "    00000   (0)", "  + 10111   (-9)", "    " + Rule(16), "    10111   → -9"}));
    // -8 is the least value that 4 signed bits hold, so the width stays at 4.
    EXPECT_EQ(Of(BinaryArithVertical::Sub(3, 11)).back(), "    1000   → -8");
    // Negating zero carries out of the width: ~000 + 1 = 1000. The carry is kept in the drawing,
    // 0101 + 1000 = 1101, and goes with the top bit at the end, leaving 101.
    const Lines zero = Of(BinaryArithVertical::Sub(5, 0));
    EXPECT_EQ(zero[3], "    -0 = ~000 + 1 = 1000");
    EXPECT_EQ(zero[6], "  + 1000   (0)");
    EXPECT_EQ(zero[8], "    1101   → 101 (5)");
}
