/*
 * Compares whole calculator reports, line by line, with the text a user sees.
 * RadixConverter::FormatAll and MathCalc::Calculate produce a report from input text and a view
 * width; Body strips the frame and indent so that tables can list only the rows, which RadixRows
 * and the local builders put together. Further tests cover the centring, the cheap pre-check
 * before real evaluation, the indicators ApplyColors sets in an editor, and the limit on worked
 * steps. Most calls pass width 0, which gives an indent of 22, the number handed to Body.
 */
#include "Calc/EvalError.h"
#include "Calc/MathCalc.h"
#include "Calc/MathExprParser.h"
#include "Calc/RadixConverter.h"
#include "Editor/Sci.h"

#include "CalcTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using CalcTest::Rule;

// The report's lines without the four leading line breaks and the indent.
Lines Body(const QString& report, int indent) {
    EXPECT_TRUE(report.startsWith(QStringLiteral("\r\n\r\n\r\n\r\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n")));
    Lines out;
    const QString pad(indent, u' ');
    // Drops the four leading breaks, 4 * 2 = 8 characters, and the closing one, 2 characters.
    // Without the latter the split would add an empty last line to each result.
    for (const QString& l : report.mid(8).chopped(2).split(QStringLiteral("\r\n"))) {
        // Blank lines carry no indent, so they are exempt from the check and nothing is cut from
        // them.
        EXPECT_TRUE(l.isEmpty() || l.startsWith(pad)) << l.toStdString();
        out.push_back(l.mid(l.isEmpty() ? 0 : indent).toStdString());
    }
    return out;
}

// Builds the expected radix block with its blank lines, so a table row gives only the values that
// differ.
Lines RadixRows(const char* input, const char* dec, const char* hex, const char* bin, const char* oct,
                const char* width, const char* cfmt) {
    return {Rule(10) + " Radix Convert " + Rule(10), "", std::string("   Input : ") + input, "",
            std::string("     Dec : ") + dec, std::string("     Hex : ") + hex, std::string("     Bin : ") + bin,
            std::string("     Oct : ") + oct, "", std::string("   Width : ") + width,
            std::string("   C fmt : ") + cfmt};
}

}  // namespace

// The one radix report compared with its frame and indent in place, which Body would otherwise
// hide. The blanks around the input are gone from the Input row.
TEST(Reports, RadixConvertByteForByte) {
    const std::string i(22, ' ');
    const std::string want = "\r\n\r\n\r\n\r\n" + i + Rule(10) + " Radix Convert " + Rule(10) + "\r\n\r\n" + i +
                             "   Input : 8'hFF\r\n\r\n" + i + "     Dec : 8'd255\r\n" + i + "     Hex : 8'hFF\r\n" + i +
                             "     Bin : 8'b11111111\r\n" + i + "     Oct : 8'o377\r\n\r\n" + i +
                             "   Width : 8 bit(s)  /  8 bit(s)\r\n" + i + "   C fmt : 0xff  0b11111111\r\n";
    EXPECT_EQ(RadixConverter::FormatAll(QStringLiteral(" 8'hFF "), 0).toStdString(), want);
}

TEST(Reports, RadixConvertTable) {
    struct Row {
        const char* input;
        Lines lines;
    };
    // The shown width is a multiple of four here, with the bits of the magnitude after the slash:
    // 5 needs 3 bits and gets 4. For -255 the magnitude takes 8 bits, but 8-bit two's complement
    // ends at -128, so 12 bits are used: 4096 - 255 = 3841 = F01. Octal digits are rounded up, six
    // for 16 bits.
    const Row rows[] = {
        {"5", RadixRows("5", "4'd5", "4'h5", "4'b0101", "4'o05", "4 bit(s)  /  3 bit(s)", "0x5  0b0101")},
        {"16'h1", RadixRows("16'h1", "16'd1", "16'h0001", "16'b0000000000000001", "16'o000001",
                            "16 bit(s)  /  1 bit(s)", "0x0001  0b0000000000000001")},
        // Negative values widen to a width that holds them; one that fits keeps its width.
        {"-9", RadixRows("-9", "8'd-9", "8'hF7", "8'b11110111", "8'o367", "8 bit(s)  /  4 bit(s)", "0xf7  0b11110111")},
        {"-255", RadixRows("-255", "12'd-255", "12'hF01", "12'b111100000001", "12'o7401", "12 bit(s)  /  8 bit(s)",
                           "0xf01  0b111100000001")},
        {"-8", RadixRows("-8", "4'd-8", "4'h8", "4'b1000", "4'o10", "4 bit(s)  /  4 bit(s)", "0x8  0b1000")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(Body(RadixConverter::FormatAll(QString::fromUtf8(row.input), 0), 22), row.lines);
    }
    // A parse failure comes back as the report text instead of an exception, with neither the
    // leading line breaks nor an indent, even at width 80.
    EXPECT_EQ(RadixConverter::FormatAll(QStringLiteral("xyz"), 80), "⚠️ 无法解析输入: xyz");
    EXPECT_EQ(RadixConverter::FormatAll(QStringLiteral("'b102"), 80), "⚠️ 二进制只能包含 0/1");
}

// The longest line sets the indent: (100 - 40) / 2 = 30. A view narrower than the text gives no
// indent rather than a negative one, and width 0 falls back to 22. The empty second line stays
// free of padding.
TEST(Reports, CentringIndent) {
    const QStringList lines{QString(40, u'x'), QString()};
    EXPECT_EQ(MathCalc::Assemble(lines, 100), "\r\n\r\n\r\n\r\n" + QString(30, u' ') + QString(40, u'x') + "\r\n\r\n");
    EXPECT_EQ(MathCalc::Assemble(lines, 30), "\r\n\r\n\r\n\r\n" + QString(40, u'x') + "\r\n\r\n");
    EXPECT_EQ(MathCalc::Assemble(lines, 0).mid(8, 22), QString(22, u' '));
}

TEST(Reports, MathCalcBlocks) {
    const Lines head{Rule(10) + " Math Calc " + Rule(10), "", ""};
    // The eight lines every successful expression has, from Input to C fmt. Unlike the radix
    // report, the Bin row groups its digits with underscores.
    const auto rows = [](const std::string& input, const std::string& dec, const std::string& hex,
                         const std::string& bin, const std::string& width, const std::string& cfmt) {
        return Lines{"   Input : " + input, "", "     Dec : " + dec, "     Hex : " + hex, "     Bin : " + bin, "",
                     "   Width : " + width, "   C fmt : " + cfmt};
    };
    // Flattens the parts in order, so optional worked lines and further expressions can follow the
    // common rows.
    const auto join = [](std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Row {
        const char* text;
        Lines lines;
    };
    // What follows the rows depends on the expression: reduction steps for several operators,
    // aligned bits for a bitwise one, a column calculation for one plus or minus. For 5 - 3 the
    // hex line adds the two's complement, 5 + 13 = 18 = 12 in hex; below it 0101 + 0101 = 1010,
    // whose low three bits are 2. The last entry shows that each nonblank line is its own trimmed
    // expression, with a rule between the blocks.
    const Row table[] = {
        // The Input row keeps a division's fraction; the Dec row is the integer division's.
        {"7/2", join({head, rows("7/2 = 3.5", "4'd3", "4'h3", "4'b0011", "4 bit(s)  /  2 bit(s)", "0x3  0b0011")})},
        {"7/2.0", join({head, rows("7/2.0 = 3.5", "4'd3", "4'h3", "4'b0011", "4 bit(s)  /  2 bit(s)", "0x3  0b0011")})},
        {"2*.5", join({head, rows("2*.5 = 1", "4'd1", "4'h1", "4'b0001", "4 bit(s)  /  1 bit(s)", "0x1  0b0001")})},
        {"-9", join({head, rows("-9 = -9", "8'd-9", "8'hF7", "8'b1111_0111", "8 bit(s)  /  4 bit(s)", "0xf7  0b11110111")})},
        {"2*3+4*5", join({head, rows("2*3+4*5 = 26", "8'd26", "8'h1A", "8'b0001_1010", "8 bit(s)  /  5 bit(s)",
                                     "0x1a  0b00011010"),
                          {"", "   2*3+4*5", "  =6+20", "  =26"}})},
        {"sqrt(2)*10", join({head, rows("sqrt(2)*10 = 14.142135623730951", "4'd14", "4'hE", "4'b1110",
                                        "4 bit(s)  /  4 bit(s)", "0xe  0b1110"),
                             {"", "   sqrt(2)*10", "  =1.4142135623730951*10", "  =14.142135623730951"}})},
        {"12 & 10", join({head, rows("12 & 10 = 8", "4'd8", "4'h8", "4'b1000", "4 bit(s)  /  4 bit(s)", "0x8  0b1000"),
                          {"", "    1100", "  & 1010", "  " + Rule(6), "    1000"}})},
        // A lone call is one step; the blank inside this one keeps the steps out, so the formula shows.
        {"comb(5,2)", join({head, rows("comb(5,2) = 10", "4'd10", "4'hA", "4'b1010", "4 bit(s)  /  4 bit(s)", "0xa  0b1010"),
                            {"", "  =10"}})},
        {"comb(5, 2)", join({head, rows("comb(5, 2) = 10", "4'd10", "4'hA", "4'b1010", "4 bit(s)  /  4 bit(s)", "0xa  0b1010"),
                            {"", "  C(5,2) = 5! / (2! × (5-2)!)", "         = 120 / (2 × 6)", "         = 120 / 12",
                             "         = 10"}})},
        {"5 - 3", join({head, rows("5 - 3 = 2", "4'd2", "4'h2", "4'b0010", "4 bit(s)  /  2 bit(s)", "0x2  0b0010"),
                        {"", "  =4'h5+4'hD=4'h12=4'd2", "", "      101   (5)", "    - 011   (3)", "      " + Rule(14),
                         "      -3 = ~011 + 1 = 101", "      " + Rule(14), "      0101   (5)", "    + 0101   (-3)",
                         "      " + Rule(15), "      1010   → 010 (2)"}})},
        {"0x10 + 10", join({head, {"   Input : 0x10 + 10", "        ⚠️ 不能混合进制: 十六进制和十进制"}})},
        {"1+1\r\n\r\n  2*3  ", join({head, rows("1+1 = 2", "4'd2", "4'h2", "4'b0010", "4 bit(s)  /  2 bit(s)", "0x2  0b0010"),
                                     {"", "  =4'h1+4'h1=4'h2=4'd2", "", "      01   (1)", "    + 01   (1)",
                                      "      " + Rule(13), "      10   (2)"},
                                     {"", Rule(31), ""},
                                     rows("2*3 = 6", "4'd6", "4'h6", "4'b0110", "4 bit(s)  /  3 bit(s)", "0x6  0b0110")})},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Body(MathCalc::Calculate(QString::fromUtf8(row.text), 0), 22), row.lines);
    }
    // With nothing but blank lines there is no title or frame, just the message, so Body cannot be
    // used on it.
    EXPECT_EQ(MathCalc::Calculate(QStringLiteral(" \r\n \n"), 80), "⚠️ 请输入表达式");

    // Integer text is the exact evaluator's, its failure included: no row from the real side's
    // count taken modulo 64.
    EXPECT_EQ(Body(MathCalc::Calculate(QStringLiteral("1 << 2000000000"), 0), 22),
              join({head, {"   Input : 1 << 2000000000", "        ⚠️ 数值过大（超过 65536 位）"}}));
}

// The pre-check may let through text that later fails, but it must not refuse text the real
// evaluator accepts, or a valid result would be lost. That is why the first list is only
// pre-checked, while each refused text is also evaluated and has to throw.
TEST(Reports, TheRealPreCheckRejectsOnlyWhatTheRealSideRejects) {
    for (const char* ok : {"sqrt(16)+1", "1.5e3*2", "2**-1", "PI*2", "log2(8) + log10(100)", "C(5, 2)", "1 << 2",
                           "~5 & 3", "factorial(4)/isqrt(9)", "gcd(4,6), lcm(2,3)"}) {
        EXPECT_TRUE(MathExprParser::CouldBeReal(QString::fromUtf8(ok))) << ok;
    }
    // cabs ends in the known name abs, so a match on part of a name would wrongly accept it. The
    // plus in "1 ＋ 1" is the full-width character, not the ASCII one.
    for (const char* no : {"assign a = b + c;", "0x1F", "8'hFF", "foo(1)", "cabs(1)", "x", "1 ＋ 1", "[7:0]"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(MathExprParser::CouldBeReal(QString::fromUtf8(no)));
        EXPECT_THROW(MathExprParser::EvaluateReal(QString::fromUtf8(no)), EvalError);
    }
}

// Uses a report with one good and one failing expression, so both kinds of line are coloured. The
// last loop looks at position 30, which is 8 bytes of line breaks plus the indent of 22: the first
// character of the title.
TEST(Reports, ApplyColorsMarksLabelsAndValues) {
    Sci ed;
    ed.EnsureHandle();
    const QString report = MathCalc::Calculate(QStringLiteral("1+1\n0x10 + 10"), 0);
    ed.SetText(report);
    RadixConverter::ApplyColors(&ed);
    // Asks Scintilla for the indicator's value at a byte position; 0 means it is not set there.
    const auto value = [&](int indicator, int pos) {
        return ed.SendMessage(QsciScintillaBase::SCI_INDICATORVALUEAT, uintptr_t(indicator), intptr_t(pos));
    };
    // Gives the end of the indicator's run around the position, which shows that a mark stops
    // exactly where it should, not just that it exists.
    const auto end = [&](int indicator, int pos) {
        return ed.SendMessage(QsciScintillaBase::SCI_INDICATOREND, uintptr_t(indicator), intptr_t(pos));
    };
    // (line start in the text, value indicator) per labelled row.
    struct Row {
        const char* label;
        int indicator;
    };
    const Row rows[] = {{"   Input : 1+1", 10}, {"     Dec :", 11}, {"     Hex :", 6}, {"     Bin :", 7},
                        {"   Width :", 5}, {"   C fmt :", 7}, {"        ⚠️ 不能混合进制", 5}};
    // Scintilla positions count UTF-8 bytes. The warning sign and the Chinese text take several
    // bytes per character, so offsets taken from the QString would drift.
    const QByteArray bytes = report.toUtf8();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The indent is part of the search, so a label matches only at the start of its row.
        const int start = static_cast<int>(bytes.indexOf(QByteArray(22, ' ') + row.label));
        ASSERT_GE(start, 0);
        // In the failure row this is the colon inside the message, so the text before it counts as
        // the label.
        const int colon = static_cast<int>(bytes.indexOf(':', start));
        // The value's run includes the line break, hence the 2 added for CR and LF.
        const int lineEnd = static_cast<int>(bytes.indexOf("\r\n", start)) + 2;
        EXPECT_EQ(value(9, start), 1);
        EXPECT_EQ(end(9, start), colon);
        EXPECT_EQ(value(row.indicator, colon + 2), 1);
        EXPECT_EQ(end(row.indicator, colon + 2), lineEnd);
        // The colon separates the two runs and belongs to neither; the label ends right before it.
        EXPECT_EQ(value(row.indicator, colon), 0);
    }
    // The header and the blank lines carry no indicator.
    for (int ind = 5; ind <= 11; ++ind) EXPECT_EQ(value(ind, 30), 0) << ind;
}

// Integer expressions must show the same exact answer in each row and step, past 64 bits too. Each
// entry checks the Input and Dec rows, and the worked lines where they are given.
TEST(Reports, MathCalcShowsOneExactAnswer) {
    struct Row {
        const char* text;
        const char* input;  // the Input row's result, or the failure line's message
        const char* dec;    // the Dec row's value; empty for a failure
        Lines worked;       // lines that must follow the rows, in order (may be empty)
    };
    // 1 << 65 needs 66 bits and is shown at 68, the next multiple of four. In 7 % 3 + 100 / 7 the
    // Input row has 1 + 14.2857..., while the steps divide as integers, 1 + 14 = 15. For ~-5 & 3
    // the first operand is 4, so 0100 & 0011 gives 0. In 0-9 the sum 00 + F7 stays F7, which is
    // 247 - 256 = -9.
    const Row rows[] = {
        {"1 << 65", "36893488147419103232", "68'd36893488147419103232", {}},
        {"~5", "-6", "4'd-6", {}},
        {"2**64 >> 1", "9223372036854775808", "64'd9223372036854775808", {}},
        // The Input row keeps the inexact division's fraction; the rows and steps are exact integers.
        {"7 % 3 + 100 / 7", "15.285714285714286", "4'd15", {"   7%3+100/7", "  =1+14", "  =15"}},
        {"8 / -(2)", "-4", "4'd-4", {"   8/-(2)", "  =8/-2", "  =-4"}},
        {"100 / -(4+1)", "-20", "8'd-20", {}},
        {"2**-(2)", "0.25", "4'd0", {}},
        {"floor(-2.5)**2", "9", "4'd9", {"   floor(-2.5)**2", "  =(-3)**2", "  =9"}},
        {"cos(pi)**2", "1", "4'd1", {}},
        {"-0x1F", "-31", "8'd-31", {}},
        {"0x10 * -0x1", "-16", "8'd-16", {}},
        {"~-5 & 3", "0", "4'd0", {"    0100", "  & 0011", "  " + Rule(6), "    0000"}},
        {"0-9", "-9", "8'd-9",
         {"  =8'h00+8'hF7=8'hF7=8'd-9", "", "      00000   (0)", "    - 01001   (9)", "      " + Rule(16),
          "      -9 = ~01001 + 1 = 10111", "      " + Rule(16), "      00000   (0)", "    + 10111   (-9)",
          "      " + Rule(16), "      10111   → -9"}},
        {"'o19 + 1", "无效数字", "", {}},
        {"8'b1021", "无效数字", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Lines body = Body(MathCalc::Calculate(QString::fromUtf8(row.text), 0), 22);
        const std::string text = row.text;
        // A failing row compares the entire body, so neither a Dec row nor steps may follow the
        // message.
        if (!*row.dec) {
            EXPECT_EQ(body, (Lines{Rule(10) + " Math Calc " + Rule(10), "", "", "   Input : " + text,
                                   std::string("        ⚠️ ") + row.input}));
            continue;
        }
        // The title part has 3 lines and the rows 8. Stopping here keeps the indexes below valid,
        // and also the step back from the end, since the longest worked list has 11 lines.
        ASSERT_GE(body.size(), 11u);
        EXPECT_EQ(body[3], "   Input : " + text + " = " + row.input);
        EXPECT_EQ(body[5], std::string("     Dec : ") + row.dec);
        for (const std::string& l : body) EXPECT_EQ(l.find("⚠️"), std::string::npos) << l;
        // An empty list means the steps are not checked, not that the report has none.
        if (row.worked.empty()) continue;
        // The worked lines end the block.
        EXPECT_EQ(Lines(body.end() - static_cast<long>(row.worked.size()), body.end()), row.worked);
    }
}

// 6000 ones make 6000 worked lines: the expression and one for each of the 5999 additions. The
// report keeps the first 200 and counts the other 5800 in its closing line, while the rows still
// show the full result.
TEST(Reports, MathCalcOfALongSumStopsTheStepsNotTheRows) {
    QString sum = QStringLiteral("1");
    for (int i = 1; i < 6000; ++i) sum += QStringLiteral("+1");
    const Lines body = Body(MathCalc::Calculate(sum, 0), 22);
    // Title part, rows, a blank line, 200 worked lines and the closing count.
    ASSERT_EQ(body.size(), 3u + 8 + 1 + 200 + 1);
    // A plain comparison keeps a failure from printing two strings of about 12000 characters.
    EXPECT_TRUE(body[3] == "   Input : " + sum.toStdString() + " = 6000");
    EXPECT_EQ(body[5], "     Dec : 16'd6000");
    EXPECT_TRUE(body[12] == "   " + sum.toStdString());
    EXPECT_EQ(body.back(), "  … (5800 more steps)");
}
