/*
 * Covers the conversions between number text and big integers. Parse turns text into a radix, a
 * width and a value, or fails with a message; ToBin, ToHex and ToOct go back to grouped digits at
 * a given width. The remaining tests pin the helpers for widths, two's complement and bare digit
 * strings, where negative values and width 0 are the delicate cases.
 */
#include "Calc/RadixConverter.h"

#include "Calc/CalcTestUtil.h"

#include <gtest/gtest.h>

using CalcTest::ErrorOf;

// An empty error means success; failing rows just fill the other columns with zeros. Width 0
// stands for text that gives none. A written width is kept without checking the value against it:
// -4'd9 gives width 4 and -9. The sign may stand before the width or after the radix letter.
TEST(RadixConverter, ParseTable) {
    const struct {
        const char* text;
        int radix;
        int width;
        long value;
        const char* error;
    } rows[] = {
        {"8'hFF", 16, 8, 255, ""},
        {"'b1010", 2, 0, 10, ""},
        {"-4'd9", 10, 4, -9, ""},
        {"0X1f", 16, 0, 31, ""},
        {"1_000", 10, 0, 1000, ""},
        {"  +5 ", 10, 0, 5, ""},
        {"'o19", 0, 0, 0, "无效数字"},
        {"-'o17", 8, 0, -15, ""},
        {"4'D-3", 10, 4, -3, ""},
        {"0x", 16, 0, 0, ""},
        {"8'b102", 0, 0, 0, "二进制只能包含 0/1"},
        {"0b12", 0, 0, 0, "二进制只能包含 0/1"},
        {"xyz", 0, 0, 0, "无法解析输入: xyz"},
        {"12 34", 0, 0, 0, "无法解析输入: 12 34"},
        {"8'h F", 0, 0, 0, "无法解析输入: 8'h F"},
        {"0xG", 0, 0, 0, "无法解析输入: 0xG"},
        {"4'dFF", 0, 0, 0, "无效数字"},
        {"１２", 0, 0, 0, "无法解析输入: １２"},
        {"   ", 0, 0, 0, "输入为空"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromUtf8(row.text);
        CalcTest::ExpectOutcome([&] { return RadixConverter::Parse(text); },
                                RadixValue{row.radix, row.width, mpz_class(row.value)}, row.error);
    }
}

TEST(RadixConverter, DigitStringTable) {
    using F = QString (*)(const mpz_class&, int);
    const F bin = RadixConverter::ToBin, hex = RadixConverter::ToHex, oct = RadixConverter::ToOct;
    const struct {
        F f;
        long value;
        int width;
        const char* text;
    } rows[] = {
        {bin, 5, 8, "'b0000_0101"},
        {bin, -1, 8, "'b1111_1111"},
        {bin, 0, 0, "'b0"},
        {bin, 15, 0, "'b1111"},
        {bin, 16, 0, "'b1_0000"},
        {hex, 255, 16, "'h00FF"},
        {hex, 74565, 20, "'h1_2345"},
        {hex, -5, 8, "'hFB"},
        {hex, 5, 0, "'h5"},
        {hex, 0xFFFF, 0, "'hFFFF"},
        {hex, 0x1FFFF, 0, "'h1_FFFF"},
        {hex, -1, 32, "'hFFFF_FFFF"},
        {oct, 8, 6, "'o10"},
        {oct, -1, 6, "'o77"},
        {oct, 511, 0, "'o777"},
        {oct, 512, 0, "'o1_000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.f(row.value, row.width).toStdString(), row.text);
    }
    // A negative value needs a width for its two's complement, so width 0, fine for 5 or 16, fails
    // here.
    EXPECT_EQ(ErrorOf([] { RadixConverter::ToBin(-1, 0); }), "位宽必须 >= 1");
    EXPECT_EQ(ErrorOf([] { RadixConverter::ToHex(-1, 0); }), "位宽必须 >= 1");
}

// Negatives take the fewest digits that hold them: one digit reaches down to -8, so -9 becomes 256
// - 9 = 247, F7, and -129 becomes 4096 - 129, F7F. 255 is also plain FF, so the digits alone do
// not tell the sign.
TEST(RadixConverter, HexDigitsOfNegativesKeepTheTopBitSet) {
    const struct {
        long value;
        const char* digits;
    } rows[] = {{-1, "F"}, {-5, "B"}, {-8, "8"}, {-9, "F7"}, {-128, "80"}, {-129, "F7F"}, {0, "0"}, {255, "FF"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RadixConverter::HexDigits(row.value).toStdString(), row.digits);
    }
}

TEST(RadixConverter, Widths) {
    EXPECT_EQ(RadixConverter::ActualWidth(0), 1);
    EXPECT_EQ(RadixConverter::ActualWidth(255), 8);
    // The magnitude is measured, without a sign bit: 256 takes nine bits.
    EXPECT_EQ(RadixConverter::ActualWidth(-256), 9);
    EXPECT_EQ(RadixConverter::CalcSignedWidth(-8), 8);
    EXPECT_EQ(RadixConverter::CalcSignedWidth(8), 4);
    EXPECT_EQ(RadixConverter::ToTwos(-5, 8), 251);
    EXPECT_EQ(RadixConverter::ToTwos(-300, 8), -44);  // below -2^width stays negative
}

TEST(RadixConverter, DigitLoops) {
    // The loops do not reject foreign digits. The 2 counts as a zero bit, giving 1001 = 9, while
    // the octal 9 below adds its face value: 8 + 9 = 17.
    EXPECT_EQ(RadixConverter::BinToBigInt(QStringLiteral("1021")), 9);
    EXPECT_EQ(RadixConverter::OctalToBigInt(QStringLiteral("19")), 17);
    EXPECT_EQ(RadixConverter::OctalToBigInt(QStringLiteral("0000123456701234567012")),
              mpz_class("123456701234567012", 8));
    EXPECT_EQ(RadixConverter::OctalFromBigInt(0), QStringLiteral("0"));
    EXPECT_EQ(RadixConverter::OctalFromBigInt(4095), QStringLiteral("7777"));
}
