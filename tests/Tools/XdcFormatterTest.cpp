/*
 * Checks that the constraint formatter lines up columns and normalises blank lines without
 * altering what the commands mean. Table rows compare Format with exact expected text, while the
 * property tests feed it generated text and judge the result by rules. Those rules sit in
 * ExpectMeaningKept, and ExpectBodiesAndBannersKept adds the ones for indentation and comment
 * blocks. The generators draw from a seeded random engine passed by reference, so the order of
 * draws decides the text and a failing seed can be run again. Fixture files go through the same
 * rules at the end of the main property test.
 */
#include "Tools/XdcFormatter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {
// Ends each line, the last included, with CR LF, which is the line end the formatter must produce.
// An empty string in the list stands for a blank line.
QString Lines(std::initializer_list<const char*> lines) {
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + "\r\n";
    return s;
}

struct FormatCase {
    const char* name;
    QString input;
    QString expected;
};

// Comparing as std::string lets a failure print readable text. The check does not stop at a
// failing row, so one run shows all rows that differ.
void ExpectFormats(std::initializer_list<FormatCase> rows) {
    for (const FormatCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XdcFormatter::Format(row.input).toStdString(), row.expected.toStdString());
    }
}
}  // namespace

// In the first row PACKAGE_PIN has 11 characters and IOSTANDARD 10, so the latter gets one more
// blank; E3 is padded to the width of LVCMOS33. Inside the bracket clk gets five blanks and
// led_out one, which puts both closers in one column. A line with no partner gets a single blank
// before ] and before the semicolon instead.
TEST(XdcFormatter, FormatsByTheTable) {
    ExpectFormats({
        {"key-value group shares columns and the semicolon column",
         "set_property PACKAGE_PIN E3 [get_ports clk];\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];\n",
         Lines({"set_property PACKAGE_PIN E3       [get_ports clk     ];",
                "set_property IOSTANDARD  LVCMOS33 [get_ports led_out ];"})},
        {"a single semicolon line gets a blank before ] and ;",
         "set_property PACKAGE_PIN E3 [get_ports clk];", Lines({"set_property PACKAGE_PIN E3 [get_ports clk ] ;"})},
        {"a comment inside the group stays and does not split it",
         "set_property PACKAGE_PIN E3 [get_ports clk];\n# led\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];",
         Lines({"set_property PACKAGE_PIN E3       [get_ports clk     ];", "# led",
                "set_property IOSTANDARD  LVCMOS33 [get_ports led_out ];"})},
        {"four blank lines become three, two stay two",
         "set a 1\n\n\n\n\nset b 2\n\n\nset c 3", Lines({"set a 1", "", "", "", "set b 2", "", "", "set c 3"})},
        {"blocks parted by blank lines stay apart",
         "set_property PACKAGE_PIN E3 [get_ports clk];\n\n\n\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];",
         Lines({"set_property PACKAGE_PIN E3 [get_ports clk ] ;", "", "", "",
                "set_property IOSTANDARD LVCMOS33 [get_ports led_out ] ;"})},
        {"blank lines before a banner become one",
         "set a 1\n\n\n\n# =====\nset b 2", Lines({"set a 1", "", "# =====", "set b 2"})},
        {"trailing blank lines end in one line end", "set a 1\r\n\r\n\r\n\r\n", Lines({"set a 1"})},
        {"an indented command loses its indentation, an indented comment keeps it",
         "    set_property LOC X1 [get_cells u1];\n    # note", Lines({"set_property LOC X1 [get_cells u1 ] ;", "    # note"})},
        {"braces stay one token", "set x {a b} ;", Lines({"set x {a b} ;"})},
        {"a quoted string is kept byte for byte",
         "set_property DESCRIPTION \"fast  clock\" [get_ports clk];",
         Lines({"set_property DESCRIPTION \"fast  clock\" [get_ports clk ] ;"})},
        {"an escaped quote does not close the string", "set a \"x\\\" ;y\" ;", Lines({"set a \"x\\\" ;y\" ;"})},
        {"a banner starts a block after one blank line",
         "set a 1\n\n# =====\nset b 2", Lines({"set a 1", "", "# =====", "set b 2"})},
        {"other lines are copied unchanged", "create_clock -period 10 [get_ports clk]\n  puts x  ",
         Lines({"create_clock -period 10 [get_ports clk]", "  puts x  "})},
        {"lone CR and CR LF become CR LF", "set a 1\rset b 2\r\n", Lines({"set a 1", "set b 2"})},
    });
}

// A rule directly below a whole-line comment belongs to that comment; in other places it starts a
// block and gets one blank line above it. The padding shows where blocks end: with a title first,
// "set a  1" still lines up with "set bb 2", but after a banner "set a 1" stands alone. A comment
// behind a command's semicolon does not count as a comment line.
TEST(XdcFormatter, BannerRulesAfterACommentStayWithIt) {
    ExpectFormats({
        {"a three-line banner is kept whole", "set a 1\n#*****\n# Clocks\n#*****\nset bb 2",
         Lines({"set a 1", "", "#*****", "# Clocks", "#*****", "set bb 2"})},
        {"a title and its rule stay in the block above",
         "set a 1\n# Clocks\n# =====\nset bb 2", Lines({"set a  1", "# Clocks", "# =====", "set bb 2"})},
        {"a doubled rule and an indented title", "set a 1\n#=====\n#-----\n  ## LEDs\n#=====\nset bb 2",
         Lines({"set a 1", "", "#=====", "#-----", "  ## LEDs", "#=====", "set bb 2"})},
        {"a rule after a blank line still starts a block", "set a 1\n# note\n\n# =====\nset bb 2",
         Lines({"set a 1", "# note", "", "# =====", "set bb 2"})},
        {"a rule after a command starts a block", "set a 1\n# =====\nset bb 2",
         Lines({"set a 1", "", "# =====", "set bb 2"})},
        {"a rule after a comment that ends a command starts a block", "set a 1 ;# x\n# =====\nset bb 2",
         Lines({"set a 1 ;# x", "", "# =====", "set bb 2"})},
    });
}

// Lines align with neighbours in the same body, and body lines keep their indentation while
// top-level commands lose it. That loss is how the row on quoted, glued and escaped braces shows
// that no body was opened: "  set b 2" comes out as "set b 2".
TEST(XdcFormatter, BraceBodiesKeepTheirDepth) {
    ExpectFormats({
        {"a proc body keeps its indent and lines up by itself",
         "set top 1\nproc p {a} {\n    set x 1\n    set long_name  2\n    puts $x\n}\nset t 2",
         Lines({"set top 1", "proc p {a} {", "    set x         1", "    set long_name 2", "    puts $x", "}",
                "set t 2"})},
        {"nested bodies line up by depth",
         "proc p {} {\n\tset a 1\n\tforeach x $l {\n\t\tset bb  2\n\t\tset c 3\n\t}\n\tset dddd 4\n}",
         Lines({"proc p {} {", "\tset a 1", "\tforeach x $l {", "\t\tset bb 2", "\t\tset c  3", "\t}",
                "\tset dddd 4", "}"})},
        {"if and else bodies", "if {$a} {\n  set x 1\n} else {\n  set yy 2\n}",
         Lines({"if {$a} {", "  set x 1", "} else {", "  set yy 2", "}"})},
        {"a body opened inside a bracket", "set r [foreach p $l {\n   set_property LOC X1 [get_cells $p];\n}]",
         Lines({"set r [foreach p $l {", "   set_property LOC X1 [get_cells $p ] ;", "}]"})},
        {"a body line written deeper than its neighbours keeps its own indent",
         "foreach p $l {\n    set a 1\n        set bb 2\n}",
         Lines({"foreach p $l {", "    set a  1", "        set bb 2", "}"})},
        {"a brace in a quoted string, in a word or escaped opens no body",
         "set a \"{\"\n  set b 2\nset c x{\n  set d 4\nset e \\{\n  set f 6",
         Lines({"set a \"{\"", "set b 2", "set c x{", "set d 4", "set e \\{", "set f 6"})},
        {"a body closed on the line returns to the top level", "foreach p $l { puts $p }\n  set a 1",
         Lines({"foreach p $l { puts $p }", "set a 1"})},
    });
}

// Tcl "set" lines line up only with the "set" lines next to them; no blank goes inside a bracket or
// before a ";" of theirs, nested brackets and ";"-separated commands included.
TEST(XdcFormatter, SetLinesAlignByRunsAndKeepTheirBrackets) {
    // A comment does not end a run of set lines, but a blank line or another command does.
    // top_name has 8 characters, so dir gets six blanks and part five to reach the same column.
    // Blanks inside a script's brackets or before its semicolons are left as written.
    ExpectFormats({
        {"nested brackets stay closed together", "set dir [file dirname [info script]]",
         Lines({"set dir [file dirname [info script]]"})},
        {"a run of adjacent set lines shares columns, a comment inside it too",
         "set dir [file dirname [info script]]\n# top\nset top_name top\nset part xc7a35t",
         Lines({"set dir      [file dirname [info script]]", "# top", "set top_name top", "set part     xc7a35t"})},
        {"set lines parted by other commands align apart",
         "set a 1\nread_verilog top.v\nset long_name [glob -nocomplain [file join $dir *.v]]\nsource x.tcl\nset b 2",
         Lines({"set a 1", "read_verilog top.v", "set long_name [glob -nocomplain [file join $dir *.v]]", "source x.tcl",
                "set b 2"})},
        {"a blank line ends a run", "set a 1\n\nset long_name 2", Lines({"set a 1", "", "set long_name 2"})},
        {"semicolon-separated commands keep their ; as written",
         "set a [lindex $l 0]; set bb [lindex [split $x ,] 1] ;# pick\nset c 3;",
         Lines({"set a [lindex $l 0]; set bb [lindex [split $x ,] 1] ;# pick", "set c 3;"})},
        {"constraint commands keep their bracket column",
         "set_property PACKAGE_PIN E3 [get_ports clk]\nset_property IOSTANDARD LVCMOS33 [get_ports [list a b]]",
         Lines({"set_property PACKAGE_PIN E3       [get_ports clk         ]",
                "set_property IOSTANDARD  LVCMOS33 [get_ports [list a b]]"})},
    });
}

// Text without any word is not even brought to CR LF line ends. QString compares a null and an
// empty string as equal, so the first two values do not tell those apart.
TEST(XdcFormatter, BlankTextIsReturnedUnchanged) {
    for (const QString& s : {QString(), QString(""), QString(" \r\n\t ")}) EXPECT_EQ(XdcFormatter::Format(s), s);
}

// The two -dict lines align with each other although a key-value line stands between them. The
// first braced word has 36 characters and the last 16, so the last gets 20 extra blanks, and the
// middle line stays unpadded.
TEST(XdcFormatter, DictionaryAndKeyValueLinesAlignApart) {
    const QString out = XdcFormatter::Format(
        "set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk];\n"
        "set_property PACKAGE_PIN A1 [get_ports rst];\n"
        "set_property -dict {PACKAGE_PIN F4} [get_ports led];\n");
    EXPECT_EQ(out.toStdString(),
              Lines({"set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk ] ;",
                     "set_property PACKAGE_PIN A1 [get_ports rst ] ;",
                     "set_property -dict {PACKAGE_PIN F4}                     [get_ports led ] ;"})
                  .toStdString());
}

// Tokens keep their delimiters, and nested brackets and braces stay inside the outer word. Inside
// quotes [, ; and { have no effect, and text glued to a closing quote belongs to the same word. An
// unclosed bracket or quote runs to the end of the line as one token, so nothing is lost.
TEST(XdcFormatter, TokenizerKeepsBracketsAndStrings) {
    EXPECT_EQ(XdcFormatter::Tokenize("set x [get_ports {a[0]}] {b {c}};"),
              QStringList({"set", "x", "[get_ports {a[0]}]", "{b {c}}", ";"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set x [unclosed y"), QStringList({"set", "x", "[unclosed y"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set d \"a [b; {c\"x y"), QStringList({"set", "d", "\"a [b; {c\"x", "y"}));
    EXPECT_EQ(XdcFormatter::Tokenize("set d \"open to the end"), QStringList({"set", "d", "\"open to the end"}));
}

TEST(XdcFormatter, EveryTclWordStaysOneWord) {
    ExpectFormats({
        {"a braced bus bit", "set_property PACKAGE_PIN E3 [get_ports {led[0]}]",
         Lines({"set_property PACKAGE_PIN E3 [get_ports {led[0]} ]"})},
        {"a bus bit glued to its name", "set_location_assignment PIN_A8 -to LEDR[0]",
         Lines({"set_location_assignment PIN_A8 -to LEDR[0]"})},
        {"a bare bus bit inside brackets: no blank between the closers",
         "set_property PACKAGE_PIN U16 [get_ports data[7]]", Lines({"set_property PACKAGE_PIN U16 [get_ports data[7]]"})},
        {"a comment after the semicolon is kept byte for byte",
         "set_property -dict { PACKAGE_PIN E3 IOSTANDARD LVCMOS33 } [get_ports { CLK100MHZ }]; #IO_L12P_T1_MRCC_35 Sch=gclk[100]",
         Lines({"set_property -dict { PACKAGE_PIN E3 IOSTANDARD LVCMOS33 } [get_ports { CLK100MHZ } ] ; "
                "#IO_L12P_T1_MRCC_35 Sch=gclk[100]"})},
        {"a quoted value and a bus bit", "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]",
         Lines({"set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]"})},
        {"a command not starting with set", "create_clock -period 10.000 -name clk [get_ports clk]",
         Lines({"create_clock -period 10.000 -name clk [get_ports clk]"})},
        {"a brace holding a closing bracket", "set_property LOC X1 [get_cells {u/a]}]",
         Lines({"set_property LOC X1 [get_cells {u/a]} ]"})},
        {"a bracket glued to what follows it", "set x [get_ports a]_b [f]x",
         Lines({"set x [get_ports a]_b [f]x"})},
        {"a brace inside a word is a plain character", "set  x  a{b  c}", Lines({"set x a{b c}"})},
        {"a second command after the semicolon is kept as written", "set a 1;set  b  2", Lines({"set a 1;set  b  2"})},
        {"an escaped blank stays in its word", "set  a  b\\ c\\ ", Lines({"set a b\\ c\\ "})},
        {"a comment right after the semicolon", "set a 1;#c  d", Lines({"set a 1;#c  d"})},
    });
}

// PIN_A8 is two characters shorter than PIN_AB12 and gets three blanks instead of one, while the
// line of another command stays out of the column. In the second text the blanks inside the braces
// stay as written, and so does the gap between semicolon and comment: one blank in the first line,
// none in the second.
TEST(XdcFormatter, AlignedBlocksKeepEveryWordAndComment) {
    EXPECT_EQ(XdcFormatter::Format("set_location_assignment PIN_A8 -to LEDR[0]\n"
                                   "set_location_assignment PIN_AB12 -to LEDR[10]\n"
                                   "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]\n")
                  .toStdString(),
              Lines({"set_location_assignment PIN_A8   -to LEDR[0]",
                     "set_location_assignment PIN_AB12 -to LEDR[10]",
                     "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]"})
                  .toStdString());
    EXPECT_EQ(XdcFormatter::Format(
                  "set_property -dict { PACKAGE_PIN J15   IOSTANDARD LVCMOS33 } [get_ports { sw[0] }]; "
                  "#IO_L24N_T3_RS0_15 Sch=sw[0]\n"
                  "set_property -dict { PACKAGE_PIN L16   IOSTANDARD LVCMOS33 } [get_ports { sw[10] }];"
                  "#IO_L3N_T0_DQS_EMCCLK_14 Sch=sw[10]\n")
                  .toStdString(),
              Lines({"set_property -dict { PACKAGE_PIN J15   IOSTANDARD LVCMOS33 } [get_ports { sw[0] }  ] ; "
                     "#IO_L24N_T3_RS0_15 Sch=sw[0]",
                     "set_property -dict { PACKAGE_PIN L16   IOSTANDARD LVCMOS33 } [get_ports { sw[10] } ] ;"
                     "#IO_L3N_T0_DQS_EMCCLK_14 Sch=sw[10]"})
                  .toStdString());
}

// An open quote or a backslash at the line end carries over to the next line, which must then be
// copied as it is. Without that carried state the blank lines inside the string would be cut and
// its "# ======" taken for a banner. Two backslashes are one escaped backslash and continue
// nothing, so the line after them is formatted as usual.
TEST(XdcFormatter, TextOfAnEarlierCommandIsCopied) {
    ExpectFormats({
        {"a quoted string over lines",
         "set_property DESCRIPTION \"two\nset  x  1\n\n\n\n# ======\n  done\" [get_cells u]\nset  y  2",
         Lines({"set_property DESCRIPTION \"two", "set  x  1", "", "", "", "# ======", "  done\" [get_cells u]",
                "set y 2"})},
        {"a backslash continues the command", "set_property PACKAGE_PIN E3 \\\n  set_x  [get_ports clk]",
         Lines({"set_property PACKAGE_PIN E3 \\", "  set_x  [get_ports clk]"})},
        {"a backslash continues a comment", "# note \\\nset  x  1\nset  y  2",
         Lines({"# note \\", "set  x  1", "set y 2"})},
        {"a quote inside a comment or a brace opens nothing", "# don't \"quote\nset  x  {\"}\nset  y  2",
         Lines({"# don't \"quote", "set x {\"}", "set y 2"})},
        {"an escaped backslash ends nothing", "set  a  b\\\\\nset  c  d", Lines({"set a b\\\\", "set c d"})},
    });
}

namespace {

// A line seen as its non-blank characters and, between each neighbouring pair, whether blanks
// stood there.
struct Shape {
    QString chars;
    // Entry i tells whether blanks stood between chars[i] and chars[i + 1], so a non-empty line
    // has one entry fewer than characters.
    QList<bool> gaps;
};

// "a  [b" gives the characters a[b and the gaps true, false. The width of a gap is not recorded,
// so padding does not count as a difference.
Shape ShapeOf(const QString& line) {
    Shape s;
    bool blank = false;
    for (const QChar c : line) {
        if (c == u' ' || c == u'\t') {
            blank = true;
            continue;
        }
        // Blanks before the first character leave no entry, and blanks at the line end are never
        // added either, so a change of indentation or trailing blanks passes here.
        if (!s.chars.isEmpty()) s.gaps.append(blank);
        s.chars += c;
        blank = false;
    }
    return s;
}

// Only blanks after "[" / "{" and before "]" / "}" / ";" may come or go.
::testing::AssertionResult SameWords(const QString& in, const QString& out) {
    const Shape a = ShapeOf(in), b = ShapeOf(out);
    // Equal characters also mean equally long gap lists, which the loop relies on when it reads
    // b.gaps at the index taken from a.
    if (a.chars != b.chars) return ::testing::AssertionFailure() << "characters differ:\n" << in.toStdString() << "\n" << out.toStdString();
    for (qsizetype i = 0; i < a.gaps.size(); ++i) {
        if (a.gaps.at(i) == b.gaps.at(i)) continue;
        // Turning "clk]" into "clk ]" passes because the gap stands before a closer. Turning "a b"
        // into "ab" fails, since that would join two words.
        if (QStringLiteral("[{").contains(a.chars.at(i)) || QStringLiteral("]};").contains(a.chars.at(i + 1))) continue;
        return ::testing::AssertionFailure() << "blank changed after \"" << a.chars.left(i + 1).toStdString()
                                             << "\":\n" << in.toStdString() << "\n" << out.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Blank lines may be added or removed by formatting, so leaving them out lets input and output
// lines pair up by index. CR LF comes first in the pattern so that it counts as one line end. A
// line holding blanks alone is not empty and stays in the list.
QStringList NonEmptyLines(const QString& text) {
    QStringList lines;
    for (const QString& l : text.split(QRegularExpression("\r\n|\r|\n")))
        if (!l.isEmpty()) lines.append(l);
    return lines;
}

// Formatting must be final after one run; otherwise text would keep shifting each time it is
// formatted. After that each input line is compared with its output line, so the order of lines is
// checked as well.
void ExpectMeaningKept(const QString& input) {
    const QString once = XdcFormatter::Format(input);
    EXPECT_EQ(XdcFormatter::Format(once).toStdString(), once.toStdString()) << "a second run changes the text";
    const QStringList in = NonEmptyLines(input), out = NonEmptyLines(once);
    // The loop below indexes both lists with one counter, so unequal sizes have to stop it. The
    // assertion leaves this helper alone, and the calling test goes on.
    ASSERT_EQ(in.size(), out.size()) << once.toStdString();
    // Captures from the # behind a semicolon to the line end, trailing blanks included: for "set a
    // 1; # x" that is "# x". The output line must end with exactly this text.
    static const QRegularExpression trailingComment(QStringLiteral(";[ \\t]*(#.*)$"));
    for (qsizetype i = 0; i < in.size(); ++i) {
        EXPECT_TRUE(SameWords(in.at(i), out.at(i)));
        // Here a whole-line comment must match byte for byte, indentation included, which is
        // stricter than SameWords.
        if (in.at(i).trimmed().startsWith(u'#')) {
            EXPECT_EQ(out.at(i).toStdString(), in.at(i).toStdString());
        } else if (const auto m = trailingComment.match(in.at(i)); m.hasMatch()) {
            EXPECT_TRUE(out.at(i).endsWith(m.captured(1))) << out.at(i).toStdString();
        }
    }
}

// A constraint file of varied commands, spacing and comments.
QString GeneratedConstraints(std::mt19937& rng) {
    // Entries are drawn with equal chance, so repeating one raises its weight: gap below lists a
    // single blank three times among six entries and gives it half of the time.
    const auto pick = [&](std::initializer_list<const char*> xs) {
        return QString::fromUtf8(*(xs.begin() + std::uniform_int_distribution<int>(0, int(xs.size()) - 1)(rng)));
    };
    const auto num = [&](int lo, int hi) { return QString::number(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    const auto gap = [&] { return pick({" ", " ", " ", "  ", "\t", "   "}); };
    const auto bit = [&] { return pick({"led", "LEDR", "sw", "data_in", "gpio", "HEX0"}) + "[" + num(0, 15) + "]"; };
    // Covers a bare name, a bus bit without braces, with tight braces and with padded ones, two
    // bits in one brace, and a [*] wildcard. Blanks around the closers differ in each, which is
    // where the formatter may add some.
    const auto port = [&] {
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0: return pick({"clk", "rst_n", "CLK100MHZ", "uart_txd"});
        case 1: return bit();
        case 2: return "{" + bit() + "}";
        case 3: return "{ " + bit() + " }";
        case 4: return "{" + bit() + " " + bit() + "}";
        default: return pick({"led", "sw"}) + "[*]";
        }
    };
    const auto comment = [&] { return "#IO_L" + num(1, 24) + "P_T" + num(0, 3) + "_" + num(14, 35) + " Sch=" + bit(); };
    // Separators between words are random, while the first word gets none in front, so indentation
    // is left to the end of the loop.
    const auto join = [&](const QStringList& words) {
        QString s;
        for (const QString& w : words) s += (s.isEmpty() ? QString() : gap()) + w;
        return s;
    };
    QString text;
    const int lines = std::uniform_int_distribution<int>(1, 24)(rng);
    for (int l = 0; l < lines; ++l) {
        QString line;
        switch (std::uniform_int_distribution<int>(0, 12)(rng)) {
        case 0:
            line = join({"set_property", "PACKAGE_PIN", pick({"E3", "J15", "AB12"}), "[get_ports" + gap() + port() + "]"});
            break;
        // The comment may be glued to the semicolon or follow one or two blanks. It must come out
        // as drawn in each case.
        case 1:
            line = join({"set_property", "-dict", "{" + gap() + "PACKAGE_PIN " + pick({"E3", "L16"}) + gap() +
                                                      "IOSTANDARD LVCMOS33" + gap() + "}",
                         "[get_ports" + gap() + port() + "]"}) +
                   pick({";", "; ", ";  "}) + comment();
            break;
        case 2: line = join({"set_location_assignment", "PIN_" + pick({"A8", "V16", "AF14"}), "-to", bit()}); break;
        case 3: line = join({"set_instance_assignment", "-name", "IO_STANDARD", "\"3.3-V LVTTL\"", "-to", bit()}); break;
        case 4: line = join({"create_clock", "-period", "10.000", "-name", "clk", "[get_ports clk]"}); break;
        case 5: line = join({"set_false_path", "-from", "[get_clocks a]", "-to", "[get_clocks {b c}]"}); break;
        case 6: line = join({"set", pick({"x", "idx"}), "[expr {$a" + gap() + "+ 1}]"}) + pick({"", ";"}); break;
        // A command that has been commented out holds the same words and brackets as a live one,
        // yet it must not be aligned.
        case 7: line = "#" + join({"set_property", "-dict", "{ PACKAGE_PIN M13 }", "[get_ports {" + bit() + "}];"}) + " " + comment(); break;
        case 8: line = pick({"# ======", "## LEDs", "", "", "  ", "\t# indented note"}); break;
        // What follows the semicolon may be a comment or a whole second command, and neither may
        // lose or gain a word.
        case 9:
            line = join({"set_property", "IOSTANDARD", "LVCMOS33", "[get_ports " + port() + "]"}) + pick({";", " ;"}) +
                   pick({"", " ", "set_property SLEW FAST [get_ports b]", " # trailing, with [brackets]"});
            break;
        case 10: line = join({"set_property", "DESCRIPTION", "\"a" + gap() + "b\"", "[get_cells u1]"}); break;
        case 11: line = join({"set_property", "LOC", "X" + num(0, 9) + "Y" + num(0, 9), "[get_cells {u/r[" + num(0, 7) + "]}]"}); break;
        default: line = join({"set", "a" + bit(), "b"}); break;
        }
        // Adds indentation, trailing blanks and a mix of LF and CR LF. Each line is terminated,
        // the last one too; code that joins or splits these texts depends on that.
        text += pick({"", "", "", "  ", "\t"}) + line + pick({"", "", " ", "  "}) + pick({"\n", "\n", "\r\n"});
    }
    return text;
}

// A generated line and the number of brace bodies open around it.
struct BodyLine {
    QString text;
    // 0 is the top level. A default BodyLine is therefore a blank line outside any body.
    int depth = 0;
};

// Banners and proc, foreach and if/else bodies holding commands, comments and nested bodies, each
// body line indented by its depth in one unit, now and then one blank deeper.
QList<BodyLine> GeneratedBannersAndBodies(std::mt19937& rng) {
    const auto pick = [&](std::initializer_list<const char*> xs) {
        return QString::fromUtf8(*(xs.begin() + std::uniform_int_distribution<int>(0, int(xs.size()) - 1)(rng)));
    };
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(rng) <= percent; };
    // Five to thirty repeats of one character behind the #, sometimes with a blank after it. The
    // at(0) turns the drawn string into the single character that the repeating QString
    // constructor needs.
    const auto rule = [&] {
        return "#" + pick({"", " ", "  "}) + QString(std::uniform_int_distribution<int>(5, 30)(rng), pick({"=", "-", "*", "#"}).at(0)) +
               pick({"", "", " "});
    };
    // Drawn once per call, so all bodies of one piece share the same indentation step.
    const QString unit = pick({"\t", "    ", "  "});
    QList<BodyLine> out;
    // One body line in ten gets an extra blank, which the formatter must keep. A top-level line is
    // indented by two blanks in one of three draws, which must vanish for set commands.
    const auto add = [&](int depth, const QString& text) {
        const QString indent = depth > 0 ? unit.repeated(depth) + (chance(10) ? " " : "") : pick({"", "", "  "});
        out.append({indent + text, depth});
    };
    const auto command = [&] {
        const QString g = pick({" ", " ", "  ", "\t"});
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0: return "set" + g + pick({"x", "clk_period", "ffs"}) + g + pick({"1", "[get_cells -hier u_*]", "{a b}"});
        case 1: return "set_property" + g + pick({"ASYNC_REG", "LOC"}) + g + pick({"TRUE", "X1Y2"}) + g + "[get_cells $c]" + pick({"", ";"});
        case 2: return "set_max_delay" + g + "-from [get_cells \"$i/a\"]" + g + "-to" + g + "[get_cells $i/b]";
        case 3: return pick({"puts $x", "incr n", "add_instance u ip"});
        case 4: return pick({"# step", "## {note}", "#set x 1"});
        default: return "set_false_path" + g + "-to [get_ports {" + pick({"a", "b[0]"}) + "}]";
        }
    };
    // A std::function is needed because the body calls itself by name.
    std::function<void(int)> body = [&](int depth) {
        const int items = std::uniform_int_distribution<int>(1, 5)(rng);
        for (int k = 0; k < items; ++k) {
            // Opens a nested body at depths 0 to 2, so the deepest lines have depth 3 and the
            // recursion ends.
            if (depth < 3 && chance(25)) {
                add(depth, pick({"foreach p $ports {", "if {[llength $c]} {", "proc p {a {b 1}} {"}));
                body(depth + 1);
                if (chance(30)) {
                    // The closing and reopening braces share a line at the outer depth, so this
                    // line belongs to depth and the lines after it to depth + 1.
                    add(depth, pick({"} else {", "} elseif {$x} {"}));
                    body(depth + 1);
                }
                add(depth, "}");
            } else {
                add(depth, command());
            }
            if (chance(10)) out.append({"", depth});
        }
    };
    // A piece starts with a full three-line banner, a title with one rule, two rules in a row, or
    // no banner.
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        add(0, rule());
        add(0, pick({"# Clocks", "## LEDs", "#", "# 时钟"}));
        add(0, rule());
        break;
    case 1:
        add(0, pick({"# Clocks", "## LEDs"}));
        add(0, rule());
        break;
    case 2:
        add(0, rule());
        add(0, rule());
        break;
    default: break;
    }
    body(0);
    return out;
}

// Returns the leading blanks and tabs as they are written, so a tab and four blanks count as
// different. A line of blanks alone is returned whole.
QString Indent(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == u' ' || line.at(i) == u'\t')) ++i;
    return line.left(i);
}

// Lines inside a body keep their indentation exactly and top-level commands lose theirs; the
// lines of a banner stay together.
void ExpectBodiesAndBannersKept(const QList<BodyLine>& input) {
    QString text;
    for (const BodyLine& l : input) text += l.text + "\n";
    SCOPED_TRACE(text.toStdString());
    ExpectMeaningKept(text);
    const QStringList out = XdcFormatter::Format(text).split(QStringLiteral("\r\n"));
    // j walks the output in step with the non-empty input lines, passing over blank lines the
    // formatter may have put in. previous is the output index of the line before and is read once
    // a comment has been seen.
    qsizetype j = 0, previous = -1;
    bool previousComment = false;
    for (const BodyLine& l : input) {
        if (l.text.isEmpty()) {
            // Comments with a blank line between them in the input need not be adjacent in the
            // output.
            previousComment = false;
            continue;
        }
        while (j < out.size() && out.at(j).isEmpty()) ++j;
        // A failed size check inside ExpectMeaningKept ends just that helper, so the bound is
        // needed here as well before out.at(j).
        ASSERT_LT(j, out.size());
        const QString inIndent = Indent(l.text), outIndent = Indent(out.at(j));
        const bool comment = l.text.trimmed().startsWith(u'#');
        // Comments keep their indentation at the top level too. Other top-level lines are checked
        // below when they start with set, since lines of other commands may be copied with their
        // indentation.
        if (l.depth > 0 || comment) EXPECT_EQ(outIndent.toStdString(), inIndent.toStdString()) << out.at(j).toStdString();
        else if (l.text.trimmed().startsWith(u"set")) EXPECT_TRUE(outIndent.isEmpty()) << out.at(j).toStdString();
        // Two comment lines that touch in the input must touch in the output; a blank line put
        // between a title and its rule fails here.
        if (comment && previousComment) EXPECT_EQ(j, previous + 1) << "a banner was parted at " << out.at(j).toStdString();
        previousComment = comment;
        previous = j++;
    }
}

}  // namespace

TEST(XdcFormatter, PropertyEveryWordAndCommentIsKept) {
    // A fresh engine per seed makes each text independent of the others, so one seed can be
    // replayed alone. The trace prints the text itself, which helps where another toolchain draws
    // different text from the same seed.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const QString text = GeneratedConstraints(rng);
        SCOPED_TRACE(text.toStdString());
        ExpectMeaningKept(text);
    }
    // Generated files joined by runs of blank lines: a run that parts blocks must part them again.
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        QString text = GeneratedConstraints(rng);
        // Each generated text ends with a line end, so n added characters make n blank lines. Runs
        // of 0 to 5 fall on both sides of the limit of three that the formatter keeps.
        for (int joined = 0; joined < 3; ++joined)
            text += QString(std::uniform_int_distribution<int>(0, 5)(rng), u'\n') + GeneratedConstraints(rng);
        SCOPED_TRACE(text.toStdString());
        ExpectMeaningKept(text);
    }
    // The same with banners and brace bodies among them: final after one run, body lines at their
    // depth and banners whole.
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        QList<BodyLine> lines;
        for (int piece = 0; piece < 4; ++piece) {
            if (piece > 0)
                for (int blank = std::uniform_int_distribution<int>(0, 4)(rng); blank > 0; --blank) lines.append(BodyLine{});
            // Pieces 0 and 2 are flat constraints, pieces 1 and 3 banners and bodies, so body code
            // has top-level lines before it and between its two pieces.
            if (piece % 2 == 1) {
                lines += GeneratedBannersAndBodies(rng);
                continue;
            }
            QStringList flat = GeneratedConstraints(rng).split(QRegularExpression("\r\n|\n"));
            // The text ends with a line end, so the split leaves an empty last entry that would
            // count as one more blank line.
            flat.removeLast();
            for (const QString& l : flat) lines.append({l, 0});
        }
        ExpectBodiesAndBannersKept(lines);
    }
    const QDir dir(QStringLiteral(TARVIK_SOURCE_DIR "/tests/Tools/fixtures/constraints"));
    const QStringList files = dir.entryList(QDir::Files);
    // entryList returns an empty list for a folder that does not exist, and the loop would then
    // pass without reading anything.
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ExpectMeaningKept(QString::fromUtf8(f.readAll()));
    }
}

namespace {

// The longest run of blanks between two words of the line.
int WidestGap(const QString& line) {
    int widest = 0;
    // The lookahead leaves the next word's first character unread, so it can open the next match:
    // "a  b   c" yields gaps of 2 and 3. If b were consumed, the second gap would be missed.
    static const QRegularExpression gap(QStringLiteral("\\S( +)(?=\\S)"));
    for (auto it = gap.globalMatch(line); it.hasNext();) widest = std::max(widest, int(it.next().capturedLength(1)));
    return widest;
}

// Where each word of an aligned line starts.
QList<int> WordStarts(const QString& line) {
    // Gives 0 and 5 for "set  a". Blanks inside brackets or braces also start a word here, so
    // callers should compare just the leading words.
    QList<int> starts;
    for (int i = 0; i < line.size(); ++i)
        if (line.at(i) != u' ' && (i == 0 || line.at(i - 1) == u' ')) starts.append(i);
    return starts;
}

}  // namespace

// Lines of other commands line up only with lines of their own command; a word far longer than
// the rest of its column no longer pads every other line out to it.
TEST(XdcFormatter, ColumnsHoldTheWordsOfOneCommand) {
    // The braced path has 62 characters and {a} has 3, so a shared column would need 59 extra
    // blanks; the expected text gives {a} none. The toUtf8 temporaries below live until the
    // ExpectFormats statement ends, by which time Lines has copied them.
    const QString path(60, u'p');
    ExpectFormats({
        {"two commands keep apart",
         "set_time_format -unit ns -decimal_places 3\nset_max_delay -from $a -to $b 2\nset dest [get_cells u]\n"
         "set_max_delay -from $source -to $d 3\nset n 1",
         Lines({"set_time_format -unit ns -decimal_places 3", "set_max_delay -from $a      -to $b 2",
                "set dest [get_cells u]", "set_max_delay -from $source -to $d 3", "set n 1"})},
        {"a long word is left out of its column",
         "set_clock_groups -asynchronous -group [get_clocks {" + path +
             "}]\nset_clock_groups -asynchronous -group [get_clocks {a}]",
         Lines({("set_clock_groups -asynchronous -group [get_clocks {" + path + "} ]").toUtf8().constData(),
                "set_clock_groups -asynchronous -group [get_clocks {a} ]"})},
        {"a set line gets no blank inside its bracket nor before its semicolon",
         "set a 1;\nset b [x " + path + "];",
         Lines({"set a 1;", ("set b [x " + path + "];").toUtf8().constData()})},
    });
}

// Lines of random words, now and then one of 40 to 150 characters: no gap grows past 40 blanks;
// with no such word every word of a position starts in one column, as before.
TEST(XdcFormatter, PropertyAlignmentKeepsEveryGapNarrow) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // Even seeds may contain very long words and test the gap limit; odd seeds have none and
        // also test the shared columns.
        const bool overlong = seed % 2 == 0;
        QString text;
        const int lines = in(2, 8);
        const int words = in(2, 5);
        for (int l = 0; l < lines; ++l) {
            QString line = "set_x";
            for (int w = 0; w < words; ++w) {
                const int size = overlong && in(0, 4) == 0 ? in(40, 150) : in(1, 30);
                // Each position repeats its own letter, a for the first word and b for the second,
                // so a word in the wrong place is easy to spot in a failure.
                line += " " + QString(size, QChar('a' + w));
            }
            if (in(0, 1)) line += " [get_ports {" + QString(overlong ? in(1, 120) : in(1, 20), u'q') + "}]";
            if (in(0, 1)) line += ";";
            text += line + "\n";
        }
        SCOPED_TRACE(text.toStdString());
        ExpectMeaningKept(text);
        const QStringList out = NonEmptyLines(XdcFormatter::Format(text));
        // Ordinary words have at most 30 characters, so aligning them needs no gap over 30. A gap
        // past 40 therefore means that a long word has widened its column.
        for (const QString& line : out) EXPECT_LE(WidestGap(line), 40) << line.toStdString();
        // A long word may be left out of its column, so word starts can differ between lines. For
        // the remaining seeds words + 1 starts are compared: set_x and the words after it, without
        // the bracket part that some lines lack.
        if (overlong) continue;
        // Every line has the same number of words before any bracket part, so these share columns.
        for (const QString& line : out)
            EXPECT_EQ(WordStarts(line).mid(0, words + 1), WordStarts(out.first()).mid(0, words + 1))
                << line.toStdString();
    }
}
