/*
 * Pins down the expression parser through tables of expressions with the exact value or error text
 * expected for each. The integer evaluator works on big integers and reports a radix and a width,
 * the real evaluator works on doubles with named functions, and a third form adds an exact
 * fraction to the integer value. The two main evaluators differ on purpose-built rows such as 7/2
 * and 2**-1, so a change to shared parsing has to satisfy both tables. Refused input is also
 * followed into the window and the report, which must not show a value for it.
 */
#include "Calc/MathExprParser.h"

#include "Calc/CalcDisplay.h"
#include "Calc/MathCalc.h"

#include "Calc/NumberFormat.h"
#include "Calc/CalcTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using CalcTest::Big;
using CalcTest::ErrorOf;

namespace {

struct IntRow {
    const char* expr;
    // On success, the radix and width reported with the value; width 0 goes with expressions whose
    // literals carry no width.
    int radix;
    int width;
    const char* value;  // decimal; unused when error is set
    // An empty string means success; otherwise the full message must match.
    const char* error;
};

void CheckInt(const IntRow& row) {
    SCOPED_TRACE(row.expr);
    const QString expr = QString::fromUtf8(row.expr);
    // The value text is parsed only for rows that succeed, since failing rows leave it empty.
    const RadixValue want{row.radix, row.width, *row.error ? mpz_class() : Big(row.value)};
    CalcTest::ExpectOutcome([&] { return MathExprParser::Evaluate(expr); }, want, row.error);
}

}  // namespace

// Precedence traps held here: minus binds looser than ** while ~ binds tighter, so -2**2 is -4 but
// ~2**3 is (-3)**3 = -27. ** groups to the right, 2**3**2 = 2**9 = 512. Division truncates toward
// zero and a right shift floors, so -7/2 is -3 and -7 >> 1 is -4. A negative shift count turns the
// direction round: 1024 << -3 = 128.
TEST(MathExprParser, IntegerGoldenTable) {
    // The width is carried along, not applied: 8'hFF + 1 is 256 with width 8, and the widest
    // literal wins, as in -8'hFF + 16'h1. Plain 1 mixes with hex or binary, while 0x10 + 10 and
    // 'b101 + 2 are refused, and the message names the two radixes in operand order. Full-width
    // digits are not digits here, so that row fails like text with no tokens at all.
    const IntRow rows[] = {
        {"8'hFF + 1", 16, 8, "256", ""},
        {"'b1010 & 'b0110", 2, 0, "2", ""},
        {"4'd9 * 3", 10, 4, "27", ""},
        {"12UL + 3", 10, 0, "15", ""},
        {"0x1F + 1", 16, 0, "32", ""},
        {"8'HFF", 16, 8, "255", ""},
        {"0b1010 + 0B1", 2, 0, "11", ""},
        {"-8'hFF + 16'h1", 16, 16, "-254", ""},
        // Verilog's levels: + - above << >>, then &, ^ and | each on its own.
        {"1 << 2 + 3", 10, 0, "32", ""},
        {"16 >> 2 - 1", 10, 0, "8", ""},
        {"8 | 1 & 3", 10, 0, "9", ""},
        {"6 ^ 3 & 5", 10, 0, "7", ""},
        {"0xF0 | 0x0F & 0x3C", 16, 0, "252", ""},
        {"5 | 6 ^ 3", 10, 0, "5", ""},
        {"0x10 + 10", 0, 0, "", "不能混合进制: 十六进制和十进制"},
        {"10 + 0x10", 0, 0, "", "不能混合进制: 十进制和十六进制"},
        {"1 + 0x10", 16, 0, "17", ""},
        {"8'hFF * -1", 16, 8, "-255", ""},
        {"8'hFF + 12UL", 0, 0, "", "不能混合进制: 十六进制和十进制"},
        {"'b101 + 1", 2, 0, "6", ""},
        {"'b101 + 2", 0, 0, "", "不能混合进制: 二进制和十进制"},
        {"'o17 + 9", 8, 0, "24", ""},  // a plain 9 stays decimal
        {"'o7 + 0x1", 0, 0, "", "不能混合进制: 八进制和十六进制"},
        // A sign before a literal of any radix; digits outside a literal's radix.
        {"-0x1F", 16, 0, "-31", ""},
        {"0x10 * -0x1", 16, 0, "-16", ""},
        {"-0b101 + 0b1", 2, 0, "-4", ""},
        {"-'o17 - 8'o7", 8, 8, "-22", ""},
        {"4'dFF", 0, 0, "", "无效数字"},
        {"8'b1021", 0, 0, "", "无效数字"},
        {"0b1021", 0, 0, "", "无效数字"},
        {"'o19 + 1", 0, 0, "", "无效数字"},
        {"-**2", 0, 0, "", "无法识别: -**"},
        {"-2**2", 10, 0, "-4", ""},
        {"2**3**2", 10, 0, "512", ""},
        {"2**-1", 0, 0, "", "指数必须 >= 0"},
        {"2**2147483648", 0, 0, "", "指数必须 <= 2147483647"},
        {"1 << 2**40", 0, 0, "", "移位位数超出 32 位整数范围"},
        {"~0", 10, 0, "-1", ""},
        {"~5 & 15", 10, 0, "10", ""},
        {"~2**3", 10, 0, "-27", ""},
        {"7/2", 10, 0, "3", ""},
        {"-7/2", 10, 0, "-3", ""},
        {"-7 >> 1", 10, 0, "-4", ""},
        {"1 << 70", 10, 0, "1180591620717411303424", ""},
        {"1024 << -3", 10, 0, "128", ""},
        {"1 + 1 << 2", 10, 0, "8", ""},
        {"6 & 3 + 1", 10, 0, "4", ""},
        {"10 - 2 - 3", 10, 0, "5", ""},
        {"2**3*2", 10, 0, "16", ""},
        {"5 - -3", 10, 0, "8", ""},
        {"-(2+3)", 10, 0, "-5", ""},
        // A minus before a group negates the group's value as one operand.
        {"8 / -(2)", 10, 0, "-4", ""},
        {"100 / -(4+1)", 10, 0, "-20", ""},
        {"~-(5)", 10, 0, "4", ""},
        {"2 ** -(0)", 10, 0, "1", ""},
        {"-(2)**2", 10, 0, "-4", ""},
        {"3 * -2**2", 10, 0, "-12", ""},
        {"8 / -2**2", 10, 0, "-2", ""},
        {"2**-(2)", 0, 0, "", "指数必须 >= 0"},
        {"7/0", 0, 0, "", "除数不能为零"},
        {"2*(1+2", 0, 0, "", "未知运算符: ("},
        {"(1+2", 0, 0, "", "表达式语法错误: 缺少操作数"},
        {"1+2)", 0, 0, "", "括号不匹配: 多余的 )"},
        {"5 +", 0, 0, "", "表达式语法错误: 缺少操作数"},
        {"~", 0, 0, "", "表达式语法错误: ~ 需要操作数"},
        {"3 4", 0, 0, "", "表达式语法错误"},
        {"7 % 3", 10, 0, "1", ""},
        {"-7 % 3 * 2", 10, 0, "-2", ""},
        {"7 % 0", 0, 0, "", "除数不能为零"},
        {"", 0, 0, "", "请输入表达式"},
        {" \t ", 0, 0, "", "请输入表达式"},
        {"abc", 0, 0, "", "表达式为空"},
        {"１２", 0, 0, "", "表达式为空"},
        {"64'hFFFF_FFFF_FFFF_FFFF", 16, 64, "18446744073709551615", ""},
        // Underscores in C literals are read as in Verilog ones; characters glued to a number that
        // no literal takes refuse the expression instead of being dropped.
        {"0xFFFF_FFFF + 1", 16, 0, "4294967296", ""},
        {"0xdead_beef_ & 0xFFFF", 16, 0, "48879", ""},
        {"0b1010_1010 | 0b1", 2, 0, "171", ""},
        {"1_000_000UL * 3", 10, 0, "3000000", ""},
        {"-1__0 / 3", 10, 0, "-3", ""},
        {"0x_FF + 1", 0, 0, "", "表达式语法错误"},
        {"0x1FG + 1", 0, 0, "", "表达式语法错误"},
        {"0x + 1", 0, 0, "", "表达式语法错误"},
        {"0b_1 + 1", 0, 0, "", "表达式语法错误"},
        {"12abc + 1", 0, 0, "", "表达式语法错误"},
        {"12ULx**2", 0, 0, "", "表达式语法错误"},
        {"5'x + 1", 0, 0, "", "表达式语法错误"},
        {"8'hFFG", 0, 0, "", "表达式语法错误"},
    };
    for (const IntRow& row : rows) CheckInt(row);
}

// A character that no token takes is never skipped: the evaluator names it and its place, and
// neither the window nor the report shows a value for the line.
TEST(MathExprParser, UnknownCharactersAreRefusedByName) {
    // Places count from 1 and by character, spaces included: in 8'hFF + 1; the semicolon is the
    // 10th. Only the first culprit is named. For 3 >= 2 that is the = in place 4, because > alone
    // is not what gets reported there.
    const struct {
        const char* expr;
        const char* error;
    } rows[] = {
        {"!0 + 1", "无法识别的字符 '!' (第 1 个字符)"},
        {"2 + !1", "无法识别的字符 '!' (第 5 个字符)"},
        {"10-!0", "无法识别的字符 '!' (第 4 个字符)"},
        {"3+#2", "无法识别的字符 '#' (第 3 个字符)"},
        {"$5+1", "无法识别的字符 '$' (第 1 个字符)"},
        {"2*@3", "无法识别的字符 '@' (第 3 个字符)"},
        {"!5", "无法识别的字符 '!' (第 1 个字符)"},
        {"8'hFF + 1;", "无法识别的字符 ';' (第 10 个字符)"},
        {"2 a", "无法识别的字符 'a' (第 3 个字符)"},
        {"0x10 + y", "无法识别的字符 'y' (第 8 个字符)"},
        {"sqrt(4) @ 1", "无法识别的字符 '@' (第 9 个字符)"},  // the foreign one before the letters
        {"1 + 2 中", "无法识别的字符 '中' (第 7 个字符)"},
        {"1 + 😀", "无法识别的字符 '😀' (第 5 个字符)"},
        // Comparisons, logical operators, the conditional and x/z digits stay refused.
        {"1 < 2", "无法识别的字符 '<' (第 3 个字符)"},
        {"1 == 1", "无法识别的字符 '=' (第 3 个字符)"},
        {"3 >= 2", "无法识别的字符 '=' (第 4 个字符)"},
        {"1 ? 2 : 3", "无法识别的字符 '?' (第 3 个字符)"},
        {"1 && 1", "表达式语法错误: 缺少操作数"},
        {"1 || 0", "表达式语法错误: 缺少操作数"},
        {"4'bx1 + 1", "表达式语法错误"},
        {"8'hz + 1", "表达式语法错误"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expr);
        const QString expr = QString::fromUtf8(row.expr);
        EXPECT_EQ(ErrorOf([&] { MathExprParser::Evaluate(expr); }), row.error);
        // Only rows refused for a foreign character are held to this; the rows with a plain syntax
        // error are left out of the check.
        if (std::string(row.error).rfind("无法识别的字符", 0) == 0) EXPECT_FALSE(MathExprParser::IsIntegerText(expr));
        // The same expression goes through the window's line builder, where the failure must
        // appear as an Error line and no decimal value may stand beside it.
        QStringList window;
        for (const CalcLine& l : CalcDisplay(10, false).Build(expr)) window << l.Text;
        EXPECT_FALSE(window.join(u'\n').contains(QStringLiteral("Dec :"))) << window.join(u'\n').toStdString();
        EXPECT_TRUE(window.join(u'\n').contains(QStringLiteral("Error"))) << window.join(u'\n').toStdString();
        const QString report = MathCalc::Calculate(expr, 0);
        EXPECT_FALSE(report.contains(QStringLiteral("Dec :"))) << report.toStdString();
        // The report must not print the expression as an equation either, which would look like a
        // result without the decimal line.
        EXPECT_FALSE(report.contains(expr + QStringLiteral(" = "))) << report.toStdString();
    }
}

// Beside the integer value, the value with the divisions' fractions kept, for plain decimal text.
TEST(MathExprParser, QuotientOfInexactDivisions) {
    // Two values are worked out side by side, and the fraction is handed back only when it differs
    // from the integer value. For 1 << 7/2*2 the integer side shifts by 3*2 = 6 and gives 64, the
    // exact side shifts by 7 and gives 128. In 1/(3/2*2-3) the integer divisor is 2 - 3 = -1, but
    // the exact one is 3 - 3 = 0, so only the integer value remains.
    const struct {
        const char* expr;
        const char* value;     // the integer value, decimal
        const char* quotient;  // "n/d", or "" for none
    } rows[] = {
        {"7/2", "3", "7/2"},
        {"-7/2", "-3", "-7/2"},
        {"7/2*2", "6", "7"},
        {"(7/2)**2", "9", "49/4"},
        {"1 + 2/3 + 1/3", "1", "2"},
        {"(1 << 100) / 3", "422550200076076467165567735125", "1267650600228229401496703205376/3"},
        // Exact divisions and no division: nothing differs.
        {"18446744073709551615 / 5", "3689348814741910323", ""},
        {"(1 << 100) + 1", "1267650600228229401496703205377", ""},
        {"1 << 70", "1180591620717411303424", ""},
        // Bitwise operators, shifts and % take the integer part; ~ is the complement of that part.
        {"7/2 & 1", "1", ""},
        {"7/2*2 & 7", "6", "7"},
        {"(7/2*2) % 4", "2", "3"},
        {"1 << 7/2*2", "64", "128"},
        {"~(7/2)", "-4", ""},
        // No exact fraction: an exponent with one, a divisor that is zero with its fraction.
        {"2**(7/2)", "8", ""},
        {"1/(3/2*2-3)", "-1", ""},
        // Text the real side does not read as decimal keeps the integer value alone.
        {"8'd7/2", "3", ""},
        {"0x7/2", "3", ""},
        {"7U/2", "3", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expr);
        // Declared inside the loop so that no fraction from an earlier row can pass for this
        // one's.
        std::optional<mpq_class> q;
        EXPECT_EQ(MathExprParser::Evaluate(QString::fromUtf8(row.expr), q).Value, Big(row.value));
        // An unset fraction compares as the empty string; a whole one prints without a
        // denominator, such as 7.
        EXPECT_EQ(q ? q->get_str() : std::string(), row.quotient);
    }
    // The integer side's failures are the expression's.
    std::optional<mpq_class> q;
    // Exactly this would be 14, but 1/2 is 0 on the integer side and that failure decides.
    EXPECT_EQ(ErrorOf([&] { MathExprParser::Evaluate(QStringLiteral("7/(1/2)"), q); }), "除数不能为零");
    EXPECT_EQ(ErrorOf([&] { MathExprParser::Evaluate(QStringLiteral("(1+2"), q); }), "表达式语法错误: 缺少操作数");
    // Neither failed call may leave a fraction behind.
    EXPECT_FALSE(q);
}

// The tokenizer itself drops what no class takes: the a and b in the last row vanish, and 0x1FG
// falls apart into 0 and 1. It therefore cannot serve as a validity check; Evaluate has to refuse
// such text on its own, as the integer table shows for 0x1FG + 1.
TEST(MathExprParser, TokenizerTakesTheFirstClassThatMatches) {
    const struct {
        const char* expr;
        QStringList tokens;
    } rows[] = {
        {"8'hFF+'b1_0", {"8'hFF", "+", "'b1_0"}},
        {"0x1FG", {"0", "1"}},  // no word boundary after the hex digits
        {"12ULx**2", {"12UL", "**", "2"}},
        {"a<<b >> (1)", {"<<", ">>", "(", "1", ")"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expr);
        EXPECT_EQ(MathExprParser::Tokenize(QString::fromUtf8(row.expr)), row.tokens);
    }
}

// The sign is ignored, so -16 names the same radix as 16, and a radix without a name gives a fixed
// word instead of a failure.
TEST(MathExprParser, GetRadixNameTakesTheMagnitude) {
    EXPECT_EQ(MathExprParser::GetRadixName(-16), QStringLiteral("十六进制"));
    EXPECT_EQ(MathExprParser::GetRadixName(8), QStringLiteral("八进制"));
    EXPECT_EQ(MathExprParser::GetRadixName(3), QStringLiteral("未知"));
}

namespace {

struct RealRow {
    const char* expr;
    double value;  // unused when error is set
    // An empty string means success, as in the integer rows.
    const char* error;
};

}  // namespace

// Bitwise operators and shifts work on 64-bit integers inside the real evaluator, and the shift
// count is taken modulo 64: 1 << 65 is 1 << 1 = 2, and 1 << -1 is 1 << 63, the least 64-bit value.
// lcm wraps the same way: (2**63 - 1) * 2 is 2**64 - 2, read as -2.
TEST(MathExprParser, RealGoldenTable) {
    // A function's result must stay one operand when it is negative: cos(pi)**2 is (-1)**2 = 1,
    // while pasted as bare text it would read -1**2 = -1. Results that are not finite are refused,
    // as for log(0) and exp(1000). 18! is below 2**53, so factorial(18) + 1 must still come out
    // exact.
    const RealRow rows[] = {
        {"1.5 * 4", 6, ""},
        {".5 + 1.", 1.5, ""},
        {"7/2", 3.5, ""},
        {"sqrt(16) + sqr(3)", 13, ""},
        {"sqrt(sqr(3))", 3, ""},
        {"PI", M_PI, ""},
        {"Pi * 1", M_PI, ""},
        {"2*e", 5.43656365691809, ""},
        {"log(e)", 1, ""},
        {"pow(2, 10)", 1024, ""},
        {"log(8, 2)", 3, ""},
        {"lcm(4, 6)", 12, ""},
        {"gcd(12, 18)", 6, ""},
        {"gcd(0, 0)", 0, ""},
        {"lcm(0, 0)", 0, "除数不能为零"},
        {"lcm(9223372036854775807, 2)", -2, ""},  // wraps in 64 bits
        {"gcd(-9223372036854775808, 1)", 0, "gcd 参数超出 64 位整数范围"},
        {"comb(5,2)", 10, ""},
        {"C(5,2)", 10, ""},
        {"c(5,2)", 10, ""},
        {"comb(5,6)", 0, "comb 参数无效 (0 <= k <= n)"},
        {"P(5,2)", 20, ""},
        {"p(5,2)", 20, ""},
        {"perm(5,-1)", 0, "perm 参数无效 (0 <= k <= n)"},
        {"factorial(17)", 355687428096000, ""},
        {"factorial(18)", 6402373705728000, ""},
        {"factorial(18) + 1", 6402373705728001, ""},
        {"factorial(171)", 0, "阶乘参数过大（> 170 溢出 double）"},
        {"factorial(-1)", 0, "阶乘参数必须 >= 0"},
        {"exp(40)", std::exp(40.0), ""},
        {"sin(pi)", 1.2246467991473532E-16, ""},
        {"1e3", 1000, ""},
        {"isqrt(17) + floor(-2.5) + ceil(2.1) + abs(-3)", 7, ""},
        {"cube(2) + log2(8) + log10(1000) + cos(0)", 15, ""},
        {"5, 3", 0, "逗号只能在函数内使用，如 comb(5,2)"},
        {"~5", -5, ""},
        {"6 & 3", 2, ""},
        {"1 << 2 + 3", 32, ""},
        {"0.5 + 7.5 | 1 & 3", 9, ""},
        {"1 << 65", 2, ""},
        {"1 << -1", -9.223372036854776E+18, ""},
        {"-16 >> 2", -4, ""},
        {"2**-1", 0.5, ""},
        {"-2**2", -4, ""},
        {"8 / -(2)", -4, ""},
        {"2**-(2)", 0.25, ""},
        {"2 ** -(0)", 1, ""},
        {"-(2)**2", -4, ""},
        // A function's value is one operand: (-1)**2, (-3)**2.
        {"cos(pi)**2", 1, ""},
        {"floor(-2.5)**2", 9, ""},
        {"abs(floor(-2.5)) + pow(floor(-2.5), 2)", 12, ""},
        {"2**3**2", 512, ""},
        {"sqrt((4))", 0, "无法识别: sqrt((4))"},
        {"foo(2)", 0, "无法识别: foo(2)"},
        {"0x10", 0, "无法识别: 0x10"},
        {"1_000.5 + 1", 0, "无法识别: 1_000.5 + 1"},
        {"log(0)", 0, "无法识别: log(0)"},
        {"sqrt(-1)", 0, "无法识别: sqrt(-1)"},
        {"exp(1000)", 0, "无法识别: exp(1000)"},
        {"sqrt(sqrt(-1))", 0, "无法识别: NaN"},
        {"abc", 0, "无法识别: abc"},
        {"3 (4+5", 0, "表达式语法错误: 缺少运算符"},
        {"3 4", 0, "表达式语法错误: 缺少运算符"},
        {"(1+2))", 0, "多余的 )"},
        {"1/0", 0, "除数不能为零"},
        {"5 +", 0, "表达式语法错误: 缺少操作数"},
        {"-~2", 0, "无法识别: -~"},
        {"", 0, "表达式为空"},
        {" \t", 0, "表达式为空"},
    };
    for (const RealRow& row : rows) {
        SCOPED_TRACE(row.expr);
        const QString expr = QString::fromUtf8(row.expr);
        // The lambda defers the evaluation, so the helper can see either a value or a failure.
        CalcTest::ExpectOutcome([&] { return MathExprParser::EvaluateReal(expr); }, row.value, row.error);
    }
}

// Arguments near 2**31 would take billions of multiplications if each factor were worked through,
// so overflow has to end the work early with infinity.
TEST(MathExprParser, CombinatoricsOfHugeArgumentsAnswerAtOnce) {
    EXPECT_TRUE(std::isinf(MathExprParser::Comb(2147483647, 1073741823)));
    EXPECT_TRUE(std::isinf(MathExprParser::Perm(2147483647, 2147483647)));
    EXPECT_TRUE(std::isinf(MathExprParser::FactorialRaw(2147483647)));
    // Close to n, the count equals that of the small complement: C(n, n-1) = C(n, 1) = n, which is
    // finite however large k is.
    EXPECT_EQ(MathExprParser::Comb(2147483647, 2147483646), 2147483647.0);
    EXPECT_EQ(MathExprParser::Comb(0, 0), 1.0);
    // The raw form has no range failure: a negative argument gives 1 and a huge one infinity,
    // whereas factorial(-1) and factorial(171) in an expression are refused.
    EXPECT_EQ(MathExprParser::FactorialRaw(-5), 1.0);
    EXPECT_EQ(MathExprParser::FactorialRaw(170), MathExprParser::Factorial(170));
    // 170 is the largest argument whose factorial still fits a double.
    EXPECT_FALSE(std::isinf(MathExprParser::Factorial(170)));
}
