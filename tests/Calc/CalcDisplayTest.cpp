/*
 * Checks the lines the calculator window shows for an input, from the centred value down to the
 * step and column layouts. Build runs CalcDisplay and keeps text and colour, to be compared with
 * lines put together from Centre, Rows, Codes and Join; Texts runs it for the text alone. A good
 * result starts with the centre line, a blank and the Dec row, which is why tests read Dec at
 * index 2. An error gives the input and an Error row instead.
 */
#include "Calc/CalcDisplay.h"
#include "Calc/MathCalc.h"
#include "Calc/MixedArithSteps.h"

#include "CalcTestUtil.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Stands at global scope and not in the unnamed namespace, because gtest finds PrintTo through the
// namespace of the argument's type. The colour is printed too, so a mismatch in colour alone can
// be seen.
inline void PrintTo(const CalcLine& l, std::ostream* os) {
    *os << "(\"" << l.Text.toStdString() << "\", " << l.Colour.name().toStdString() << ")";
}

namespace {

using C = CalcDisplay;

CalcLine L(const std::string& text, const QColor& c) { return {QString::fromStdString(text), c}; }
CalcLine Blank() { return {QString(), C::kDefault}; }
// Pads on the left only, to centre the text in 30 columns: "255" gets (30 - 3) / 2 = 13 spaces.
// The length is counted after conversion to QString, so a character of several bytes is not
// counted by its bytes. A text longer than 30 gets no padding.
CalcLine Centre(const std::string& text) {
    return {QString(std::max<int>(0, (30 - static_cast<int>(QString::fromStdString(text).size())) / 2), u' ') +
                QString::fromStdString(text),
            C::kCyan};
}

// The value rows of the window: Dec, Hex, Bin, optional Oct, Width and C fmt.
std::vector<CalcLine> Rows(const std::string& dec, const std::string& hex, const std::string& bin,
                           const std::string& oct, const std::string& width, const std::string& cfmt) {
    // An empty oct leaves the row out. In the table below plain values have an Oct row and
    // expressions have none.
    std::vector<CalcLine> out{Blank(), L("   Dec : " + dec, C::kDec), L("   Hex : " + hex, C::kGreen),
                              L("   Bin : " + bin, C::kBlue)};
    if (!oct.empty()) out.push_back(L("   Oct : " + oct, C::kOrange));
    out.insert(out.end(), {Blank(), L(" Width : " + width, C::kWidth), L(" C fmt : " + cfmt, C::kBlue)});
    return out;
}

// Sign and magnitude, ones' complement and two's complement, in that order. For -5 in four bits
// these are 1101, 1010 (0101 inverted) and 1011 (one more). The table expects these rows with the
// signed display.
std::vector<CalcLine> Codes(const std::string& sm, const std::string& oc, const std::string& tc) {
    return {Blank(), L(" YM/SM : " + sm, C::kOrange), L(" FM/1C : " + oc, C::kBlue), L(" BM/2C : " + tc, C::kGreen)};
}

std::vector<CalcLine> Join(std::initializer_list<std::vector<CalcLine>> parts) {
    std::vector<CalcLine> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The copy into a vector gives both sides of the comparison one type, so gtest can print the lines
// that differ.
std::vector<CalcLine> Build(const char* input, int radix, bool signedDisplay) {
    const QList<CalcLine> lines = CalcDisplay(radix, signedDisplay).Build(QString::fromUtf8(input));
    return {lines.begin(), lines.end()};
}

}  // namespace

TEST(CalcDisplay, WindowTextTable) {
    // 255 needs a ninth bit to stay positive as a signed value, and the width goes up to 12, the
    // next multiple of four. The three codes are equal because the value is not negative.
    const auto plus255 = Join({{Centre("255")},
                               Rows("255", "12'h0FF", "12'b0000_1111_1111", "12'o0_377", "12bits / 8bits",
                                    "0x0ff  0b000011111111"),
                               Codes("12'b0000_1111_1111  =  12'h0FF", "12'b0000_1111_1111  =  12'h0FF",
                                     "12'b0000_1111_1111  =  12'h0FF")});
    struct Row {
        const char* input;
        int radix;
        bool signedDisplay;
        std::vector<CalcLine> lines;
    };
    // The Width row gives the shown width and then the bits of the magnitude: 26 is 11010, so it
    // reads 8bits / 5bits. Zero counts as one bit, and -5 counts the three bits of 101.
    const Row rows[] = {
        {"255", 10, false,
         Join({{Centre("255")}, Rows("255", "8'hFF", "8'b1111_1111", "8'o377", "8bits / 8bits", "0xff  0b11111111")})},
        {"-5", 10, true,
         Join({{Centre("-5")}, Rows("-5", "4'hB", "4'b1011", "4'o13", "4bits / 3bits", "0xb  0b1011"),
               Codes("4'b1101  =  4'hD", "4'b1010  =  4'hA", "4'b1011  =  4'hB")})},
        {"1.5*3", 10, false, Join({{Centre("4.5")}, Rows("4", "4'h4", "4'b0100", "", "4bits / 3bits", "0x4  0b0100")})},
        // The centre keeps a division's fraction; the rows are the integer's.
        {"7/2", 10, false, Join({{Centre("3.5")}, Rows("3", "4'h3", "4'b0011", "", "4bits / 2bits", "0x3  0b0011")})},
        {"7/2.0", 10, false, Join({{Centre("3.5")}, Rows("3", "4'h3", "4'b0011", "", "4bits / 2bits", "0x3  0b0011")})},
        // A signed 8'hFF widens to 12 bits; 255.0 on the real side widens the same way.
        {"8'hFF", 10, true, plus255},
        {"255.0", 10, true, plus255},
        {"0x10 + 10", 10, false,
         {L("0x10 + 10", C::kGrey), L(" Error : 不能混合进制: 十六进制和十进制", C::kError)}},
        {"1\n\n2", 10, false,
         Join({{Centre("1")}, Rows("1", "4'h1", "4'b0001", "4'o01", "4bits / 1bits", "0x1  0b0001"), {Blank()},
               {Centre("2")}, Rows("2", "4'h2", "4'b0010", "4'o02", "4bits / 2bits", "0x2  0b0010")})},
        // Exact integers beyond doubles; a result that is no integer stays on the real side.
        {"12345678901234567891", 10, false,
         Join({{Centre("12345678901234567891")},
               Rows("12345678901234567891", "64'hAB54_A98C_EB1F_0AD3",
                    "64'b1010_1011_0101_0100_1010_1001_1000_1100_1110_1011_0001_1111_0000_1010_1101_0011",
                    "64'o1_255_245_230_635_307_605_323", "64bits / 64bits",
                    "0xab54a98ceb1f0ad3  0b1010101101010100101010011000110011101011000111110000101011010011")})},
        {"2**-1", 10, false,
         Join({{Centre("0.5")}, Rows("0", "4'h0", "4'b0000", "", "4bits / 1bits", "0x0  0b0000"),
               {Blank(), L("     2**-1", C::kCyan), L("    =0.5", C::kCyan)}})},
        {"2*3+4*5", 10, false,
         Join({{Centre("26")}, Rows("26", "8'h1A", "8'b0001_1010", "", "8bits / 5bits", "0x1a  0b00011010"),
               {Blank(), L("     2*3+4*5", C::kCyan), L("    =6+20", C::kCyan), L("    =26", C::kCyan)}})},
        {"12 & 10", 10, false,
         Join({{Centre("8")}, Rows("8", "4'h8", "4'b1000", "", "4bits / 4bits", "0x8  0b1000"),
               {Blank(), L("  1100", C::kBlue), L("& 1010", C::kBlue), L("──────", C::kBlue), L("  1000", C::kBlue)}})},
        {"FF+1", 16, false,
         Join({{Centre("256")}, Rows("256", "9'h100", "9'b1_0000_0000", "", "9bits / 9bits", "0x100  0b100000000"),
               {Blank(), L("  =12'h0FF+12'h001=12'h100=12'd256", C::kSummary), Blank(),
                L("    011111111   (255)", C::kColumns), L("  + 000000001   (  1)", C::kColumns),
                L("    ────────────────────", C::kColumns), L("    100000000   (256)", C::kColumns)}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(Build(row.input, row.radix, row.signedDisplay), row.lines);
    }
}

TEST(CalcDisplay, ExactPowersAndTheBound) {
    const auto lines = Build("3**40", 10, false);
    // The size is asserted first, since the next line reads index 2.
    ASSERT_GE(lines.size(), 3u);
    // 3**40 is above 2^63 and far beyond the 53 bits a double holds exactly, so rounding anywhere
    // on the way would show.
    EXPECT_EQ(lines[2].Text, "   Dec : 12157665459056928801");

    // The real side shifts by the count modulo 64; the shift layout then meets the bound and the
    // exact evaluation reports it.
    const auto bound = Build("1 << 2000000000", 10, false);
    ASSERT_GE(bound.size(), 2u);
    EXPECT_EQ(bound[bound.size() - 2], L("1 << 2000000000", C::kGrey));
    EXPECT_EQ(bound.back(), L(" Error : 数值过大（超过 65536 位）", C::kError));

    // A width hint from typed digits is held to the bound as well.
    const auto hint = Build(QString(16385, u'0').toLatin1().constData(), 16, false);
    // 16385 hex digits of four bits each ask for 65540 bits. The width is refused although the
    // value is only zero.
    ASSERT_EQ(hint.size(), 2u);
    EXPECT_EQ(hint.back(), L(" Error : 位宽必须 <= 65536", C::kError));
}

TEST(CalcDisplay, RadixModeRewritesBareDigitRuns) {
    // The rewrite takes the whole text or leaves it alone. In 0x1F+1 and FG+1 even the bare 1
    // stays as typed, because another part has its own prefix or a digit outside the radix. Radix
    // 10 changes nothing.
    const struct {
        int radix;
        const char* in;
        const char* out;
    } rows[] = {{16, "FF+1", "'hFF+'h1"}, {16, "ff + 1_0", "'hff + 'h1_0"}, {2, "101*11", "'b101*'b11"},
                {16, "0x1F+1", "0x1F+1"},  {16, "8'hFF+1", "8'hFF+1"},      {16, "FG+1", "FG+1"},
                {2, "102", "102"},         {10, "FF+1", "FF+1"}};
    for (const auto& r : rows) EXPECT_EQ(CalcDisplay(r.radix, false).ApplyRadixMode(r.in), r.out) << r.in;

    // A single leading minus is a sign and makes no expression; a second one does.
    EXPECT_FALSE(CalcDisplay::IsExpression(QStringLiteral("-5")));
    EXPECT_FALSE(CalcDisplay::IsExpression(QStringLiteral("-8'hFF")));
    EXPECT_TRUE(CalcDisplay::IsExpression(QStringLiteral("5-3")));
    EXPECT_TRUE(CalcDisplay::IsExpression(QStringLiteral("--5")));
}

namespace {

// Drops the colours and uses the unsigned display, for tests that look at wording and values.
QStringList Texts(const char* input, int radix = 10) {
    QStringList out;
    for (const CalcLine& l : CalcDisplay(radix, false).Build(QString::fromUtf8(input))) out << l.Text;
    return out;
}

}  // namespace

TEST(CalcDisplay, IntegerExpressionsAreExactInEveryMode) {
    // Counts follow the input radix: in radix 16, 1 << 41 shifts by 65, and in radix 2 the count
    // 1000000 is 64. Both results pass through values wider than 64 bits. Dec cuts toward zero
    // where the centre keeps the fraction, so -7 / 2 has -3 in one and -3.5 in the other.
    const struct {
        const char* input;
        int radix;
        const char* dec;               // the Dec row's value, or the Error row's message
        const char* centre = nullptr;  // the centre line where a division's fraction makes it differ
    } rows[] = {
        {"1 << 64", 10, "18446744073709551616"},
        {"(1 << 100) + 1", 10, "1267650600228229401496703205377"},
        {"18446744073709551615 / 5", 10, "3689348814741910323"},
        {"~0", 10, "-1"},
        {"-7 / 2", 10, "-3", "-3.5"},
        {"(1 << 100) / 3", 10, "422550200076076467165567735125", "422550200076076467165567735125.3333333333333333"},
        {"(1 << 100) / 2", 10, "633825300114114700748351602688"},
        {"-7 % 3", 10, "-1"},
        {"2**64 >> 1", 10, "9223372036854775808"},
        {"8 / -(2)", 10, "-4"},
        {"100 / -(4+1)", 10, "-20"},
        {"~-(5)", 10, "4"},
        {"2 ** -(0)", 10, "1"},
        {"1/0", 10, "Error : 除数不能为零"},
        {"7 % 0", 10, "Error : 除数不能为零"},
        // Signed literals of every radix; digits outside a literal's radix.
        {"-0x1F", 10, "-31"},
        {"0x10 * -0x1", 10, "-16"},
        {"'o19 + 1", 10, "Error : 无效数字"},
        {"8'b1021 + 1", 10, "Error : 无效数字"},
        // HEX and BIN modes take the same exact path.
        {"1 << 41", 16, "36893488147419103232"},
        {"FFFFFFFFFFFFFFFF % 7", 16, "1"},
        {"~0 >> 1", 2, "-1"},
        {"1 << 1000000 >> 1000000", 2, "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const QStringList lines = Texts(row.input, row.radix);
        const std::string want = row.dec;
        // The message doubles as a switch: a Dec text that starts with "Error" means the row must
        // fail. The output is then exactly two lines, the second being the message after one
        // space.
        if (want.rfind("Error", 0) == 0) {
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[1].toStdString(), " " + want);
            continue;
        }
        ASSERT_GE(lines.size(), 3);
        // Without a centre text of its own, a row expects the same number at the centre and in
        // Dec.
        EXPECT_EQ(lines[0].trimmed().toStdString(), row.centre ? row.centre : want);
        EXPECT_EQ(lines[2].toStdString(), "   Dec : " + want);
    }
    // Only a value that is no integer takes the real side.
    EXPECT_EQ(Texts("2**-(2)")[0].trimmed(), "0.25");
    EXPECT_EQ(Texts("7/2.0")[0].trimmed(), "3.5");
}

TEST(CalcDisplay, LayoutsOnlyForTheExpressionsOwnOperands) {
    // The shift of ~8 is drawn with -9 and its result, never 8 >> 1 = 4.
    const QStringList shift = Texts("~8 >> 1");
    // ~8 is -9, and shifting it right by one rounds -4.5 down to -5. In eight bits these are
    // 1111_0111 and 1111_1011.
    EXPECT_TRUE(shift.contains("  'b1111_0111  (-9)")) << shift.join(u'\n').toStdString();
    EXPECT_TRUE(shift.contains("  'b1111_1011  (-5)"));
    // A layout that cannot be drawn leaves no Error row under a good result.
    for (const char* input : {"~-5 & 3", "1 + 2 & 3", "(1 << 3) * 2 >> 1", "-(8) >> 1"}) {
        SCOPED_TRACE(input);
        const QStringList lines = Texts(input);
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Error"))) << lines.join(u'\n').toStdString();
        // A failed evaluation repeats the input as a line of its own, so its absence is checked
        // along with the word Error.
        EXPECT_FALSE(lines.contains(QString::fromUtf8(input)));
    }
    // The subtraction layout holds the result as a signed value.
    const QStringList sub = Texts("0-9");
    // The subtraction is drawn as adding the two's complement: 256 - 9 = 247 = F7, and F7 read as
    // signed is -9.
    EXPECT_TRUE(sub.contains("  =8'h00+8'hF7=8'hF7=8'd-9")) << sub.join(u'\n').toStdString();
    // The column layout uses five bits, where 10111 is 23 - 32 = -9.
    EXPECT_TRUE(sub.contains("    10111   → -9"));
}

TEST(CalcDisplay, StepsOfIntegersAreExactAndCapped) {
    const QStringList steps = Texts("(1 << 70) + 3 * 7 / 2 + ~5");
    // One step may settle several operations: 3*7 and ~5 change together. Then 21/2 is cut to 10,
    // and the sums run from left to right. Spaces are gone from the first line.
    const QStringList want{"     (1<<70)+3*7/2+~5", "    =1180591620717411303424+3*7/2+~5",
                           "    =1180591620717411303424+21/2+-6", "    =1180591620717411303424+10+-6",
                           "    =1180591620717411303434+-6", "    =1180591620717411303428"};
    // Compares only the tail of the output, since the value rows stand before the steps.
    EXPECT_EQ(CalcTest::Strings(steps.mid(steps.size() - want.size())), CalcTest::Strings(want));

    QString sum = QStringLiteral("1");
    for (int i = 1; i < 6000; ++i) sum += QStringLiteral("+1");
    const QStringList lines = Texts(sum.toLatin1().constData());
    EXPECT_EQ(lines[2], "   Dec : 6000");
    EXPECT_EQ(lines.back(), "    … (5800 more steps)");
    // Eight lines are the centre and the seven value rows without Oct. One blank, the capped steps
    // and the closing count line follow.
    EXPECT_EQ(lines.size(), 8 + 1 + MixedArithSteps::kMaxLines + 1);
}

// A value wider than its literals is shown in a width that holds it, by the window and by the
// quick evaluation alike (8'h100 would read back as 0).
TEST(CalcDisplay, AResultWiderThanItsLiteralsShowsInAWidthThatHoldsIt) {
    // The shown width is the larger of the declared width and what the result needs: 15 * 15 = 225
    // takes eight bits, and 8'h80 << 4 = 2048 takes twelve. A result of fewer bits keeps its
    // leading zeros.
    const struct {
        const char* input;
        int radix;
        const char* hex;
        const char* bin;
        const char* width;
    } rows[] = {
        {"8'hFF + 8'h01", 10, "9'h100", "9'b1_0000_0000", "9bits / 9bits"},
        {"4'hF * 4'hF", 10, "8'hE1", "8'b1110_0001", "8bits / 8bits"},
        {"8'h80 << 4", 10, "12'h800", "12'b1000_0000_0000", "12bits / 12bits"},
        {"8'h0F + 8'h01", 10, "8'h10", "8'b0001_0000", "8bits / 5bits"},  // it fits: the declared width stays
        {"16'h1 + 16'h1", 10, "16'h0002", "16'b0000_0000_0000_0010", "16bits / 2bits"},
        {"FF+1", 16, "9'h100", "9'b1_0000_0000", "9bits / 9bits"},  // the typed digits' width grows too
    };
    // Returns what follows the first " : " of the row with the label. A missing row gives an empty
    // string, so the comparison fails instead of passing unnoticed.
    const auto row = [](const QList<CalcLine>& lines, const QString& label) {
        for (const CalcLine& l : lines)
            if (l.Text.trimmed().startsWith(label + " :")) return l.Text.section(" : ", 1).toStdString();
        return std::string();
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.input);
        const QList<CalcLine> lines = CalcDisplay(r.radix, false).Build(QString::fromUtf8(r.input));
        EXPECT_EQ(row(lines, "Hex"), r.hex);
        EXPECT_EQ(row(lines, "Bin"), r.bin);
        EXPECT_EQ(row(lines, "Width"), r.width);
        // The quick evaluation gets no input radix here, so the row with bare hex digits is left
        // out.
        if (r.radix != 10) continue;
        QList<CalcLine> quick;
        // The quick result is one text with CRLF between its rows. Wrapping each row as a CalcLine
        // lets the same lookup read it; the colour stays unset because it is not compared.
        for (const QString& l : MathCalc::Calculate(QString::fromUtf8(r.input), 0).split("\r\n")) quick.append({l, {}});
        EXPECT_EQ(row(quick, "Hex"), r.hex);
        EXPECT_EQ(row(quick, "Bin"), r.bin);
    }
}
