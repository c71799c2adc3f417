/*
 * Pins the exact text the calculator gives its numbers. Quotient is fed reduced fractions and
 * General is fed doubles, each from a table of input and expected text. The last two tests go the
 * other way and read the text back through MathExprParser::EvaluateReal, so writer and reader have
 * to change together.
 */
#include "Calc/NumberFormat.h"

#include "Calc/MathExprParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The rows sit on both sides of 1E+15: 1999999999999999/2 is 999999999999999.5, just below it, and
// 2000000000000001/2 just above. The final row is a hair over a whole number beyond that limit, so
// its cut fraction still shows as ".0".
TEST(NumberFormat, QuotientTable) {
    const struct {
        const char* q;
        const char* text;
    } rows[] = {
        {"7/2", "3.5"},
        {"-7/2", "-3.5"},
        {"1/3", "0.3333333333333333"},
        {"2/3", "0.6666666666666666"},
        {"1/100000", "1E-05"},
        {"42", "42"},
        {"1267650600228229401496703205377", "1267650600228229401496703205377"},
        // Below 1E+15 as the nearest double is written; from there all the digits before the point.
        {"1267650600228229401496703205377/1267650600228229401496703205376", "1"},
        {"1999999999999999/2", "999999999999999.5"},
        {"2000000000000001/2", "1000000000000000.5"},
        {"1267650600228229401496703205376/3", "422550200076076467165567735125.3333333333333333"},
        {"-1267650600228229401496703205376/3", "-422550200076076467165567735125.3333333333333333"},
        {"10000000000000000000000000000001/10000000000000000000000", "1000000000"},
        {"100000000000000000000000000000000000001/10000000000000000000000", "10000000000000000.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.q);
        mpq_class q(row.q);
        // Building an mpq_class from a string does not reduce it, and GMP expects canonical
        // operands.
        q.canonicalize();
        EXPECT_EQ(NumberFormat::Quotient(q).toStdString(), row.text);
    }
}

// Fixed notation runs from 0.0001 up to below 1E+15; 0.00001 and 1e15 already take an exponent of
// at least two digits. Negative zero loses its sign.
TEST(NumberFormat, GeneralFormatTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        const char* text;
    } rows[] = {
        {1e15, "1E+15"},
        {999999999999999.0, "999999999999999"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.0 / 3, "0.3333333333333333"},
        {2 * M_E, "5.43656365691809"},
        {123456.789, "123456.789"},
        {-2.5e-7, "-2.5E-07"},
        {1e100, "1E+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {1.2246467991473532e-16, "1.2246467991473532E-16"},
        {-0.0, "0"},
        {inf, "∞"},
        {-inf, "-∞"},
        {std::nan(""), "NaN"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(NumberFormat::General(row.x).toStdString(), row.text);
    }
}

// Equality is exact, without tolerance. The values include the smallest denormal, the smallest
// normal and the largest double, and -0.30000000000000004, which needs all 17 digits.
TEST(NumberFormat, WrittenTextReadsBackToTheSameDouble) {
    const double values[] = {5e-324, 2.2250738585072014e-308, 1e-300, 1.0 / 3, 0.1, 0.00012345678901234567,
                             123.456, M_PI, 6402373705728000.0, 1.2345e20, 1e300,
                             std::numeric_limits<double>::max(), -1e-5, -7.0e22, -0.30000000000000004};
    for (const double x : values) {
        const QString text = NumberFormat::General(x);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MathExprParser::EvaluateReal(text), x);
    }
}

TEST(NumberFormat, ConstantTextsAreTheNearestDoubles) {
    EXPECT_EQ(MathExprParser::EvaluateReal(NumberFormat::kPi), M_PI);
    EXPECT_EQ(MathExprParser::EvaluateReal(NumberFormat::kE), M_E);
}
