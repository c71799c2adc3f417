/*
 * Checks which lines of a Verilog text are turned off by conditional compilation, which hold
 * nothing but comment, and where lines and directives lie in the text's UTF-8 bytes. The first
 * tests compare with answers worked out by hand, written as one T or F per line in line order. The
 * slice tests then take the analysis of the whole decoded text as the reference and require the
 * byte reader to match it however the input is cut, so they rest on the tests before them. Macros
 * pass into and out of an analysis through the context given to it, and each design test sets up
 * its own.
 */
#include "Text/CondCompAnalyzer.h"
#include "Text/PreprocAnalysis.h"
#include "common/AnalysisFlags.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

using TestAnalysis::ExpectSameAnalysis;
using TestAnalysis::Flags;

// Both flag strings hold one letter per line, so a row that gains a line needs a letter more in
// each of them.
struct Row {
    const char* name;
    QStringList lines;
    const char* inactive;
    const char* comment;  // nullptr: no comment-only line
};

TEST(CondCompAnalyzer, InactiveAndCommentLines) {
    const Row rows[] = {
        {"ifdef of an undefined macro with else", {"`ifdef A", "x", "`else", "y", "`endif"}, "FTFFF", nullptr},
        {"inner branches of an inactive outer stay inactive",
         {"`define B", "`ifdef A", "`ifdef B", "x", "`else", "y", "`endif", "`endif"}, "FFTTTTTF", nullptr},
        {"a define in an inactive branch defines nothing",
         {"`ifdef A", "`define C", "`endif", "`ifdef C", "y", "`endif"}, "FTFFTF", nullptr},
        {"a directive after code is ignored", {"wire x; `define A", "`ifdef A", "y", "`endif"}, "FFTF", nullptr},
        {"directive inside a block comment ignored, after its end processed",
         {"/* `ifdef A", "*/ `ifdef A", "x", "`endif"}, "FFTF", "TFFF"},
        {"ifndef without a name is true, ifdef without a name false",
         {"`ifndef", "a", "`endif", "`ifdef", "b", "`endif"}, "FFFFTF", nullptr},
        {"parenthesised name", {"`define A", "`ifdef (A)", "a", "`endif", "`ifdef ( A)", "b", "`endif"},
         "FFFFFTF", nullptr},
        {"elsif chooses the first defined branch only",
         {"`define B", "`ifdef A", "a", "`elsif B", "b", "`elsif B", "c", "`else", "d", "`endif"},
         "FFTFFTTTTF", nullptr},
        {"undef and undefineall", {"`define A", "`undef A", "`ifdef A", "a", "`endif", "`define B", "`undefineall",
                                   "`ifdef B", "b", "`endif"},
         "FFFTFFFFTF", nullptr},
        {"stray else and endif change nothing", {"`else", "x", "`endif", "y"}, "FFFF", nullptr},
        {"a macro's body keeps its directives",
         {"`define EACH \\", "  `ifndef NO_PC `X(pc) `endif \\", "`ifdef A \\", "  `X(a)", "`ifdef A", "b", "`endif"},
         "FFFFFTF", nullptr},
        {"line comment in an inactive branch is comment-only", {"`ifdef A", "// note", "x", "`endif"}, "FTTF",
         "FTFF"},
        {"whole block comment lines", {"/* a */", "  /* b */ x", "/* c", "d */", "e"}, "FFFFF", "TFTTF"},
        {"a comment opener inside a string does not open a comment", {"s = \"/*\";", "`ifdef A", "x", "`endif"},
         "FFTF", nullptr},
        {"carriage returns and CJK identifiers", {"`define \xE6\x97\xB6\r", "`ifdef \xE6\x97\xB6\r", "x\r", "`endif\r"},
         "FFFF", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList& lines = row.lines;
        const CondCompResult r = CondCompAnalyzer::AnalyzeLines(lines);
        EXPECT_EQ(Flags(r.InactiveLines), row.inactive);
        // The expectation for a row with a null comment: F for every line.
        const std::string noComment(lines.size(), 'F');
        EXPECT_EQ(Flags(r.CommentLines), row.comment ? row.comment : noComment.c_str());
        // Read as a file of a design, with nothing defined before it, the same lines are off.
        CondCompContext context;
        // The context is made anew for each row because an analysis leaves its macros in it; a
        // shared one would carry the A of one row into the `ifdef A of the next.
        EXPECT_EQ(Flags(CondCompAnalyzer::AnalyzeLines(lines, context).InactiveLines), row.inactive);
    }
}

TEST(CondCompAnalyzer, AsAFileOfADesign) {
    CondCompContext context;
    context.Macros.insert(QStringLiteral("FROM_SET"), QStringLiteral("1"));
    // This path is what the include callback gets as the including file for the directives of
    // these lines; inside cfg.vh it gets the path that the callback returned for cfg.vh.
    context.File = QStringLiteral("/d/rtl/top.v");
    QStringList asked;
    // Logs every request before answering, so even an include that it cannot resolve would show up
    // in the list. The lambda holds a reference to the list, which therefore has to outlive the
    // analysis.
    context.ReadInclude = [&asked](const QString& name, const QString& from) -> std::optional<CondCompInclude> {
        asked.append(name + u'@' + from);
        if (name == u"cfg.vh")
            return CondCompInclude{QStringLiteral("/d/inc/cfg.vh"),
                                   QStringLiteral("`ifndef CFG\n`define CFG\n`include \"deep.vh\"\n`define KIND b  // k\n`endif\n")};
        if (name == u"deep.vh") return CondCompInclude{QStringLiteral("/d/inc/deep.vh"), QStringLiteral("`define DEEP\n")};
        return std::nullopt;
    };
    const QStringList lines{"`include \"cfg.vh\"",  // 0
                            "`include \"cfg.vh\"",  // 1: the guard holds
                            "`ifdef NOPE",
                            "`include \"never.vh\"",  // 3: not read
                            "`endif",
                            "`define W(x) \\",       // 5
                            "  `ifdef x",            // 6: part of the define
                            "`ifdef FROM_SET",
                            "  `KIND u_k ();",       // 8
                            "`endif",
                            "  `UNDEFINED u_u ();",  // 10
                            "`ifdef DEEP",
                            "  a u_a ();",
                            "`endif",
                            "`undef FROM_SET"};
    const CondCompResult r = CondCompAnalyzer::AnalyzeLines(lines, context);
    EXPECT_EQ(Flags(r.InactiveLines), "FFFTFFFFFFFFFFF");
    EXPECT_EQ(Flags(r.DirectiveLines), "TTTTTTTTFTFTFTT");
    EXPECT_EQ(r.LeadingMacros, (QHash<int, QString>{{8, QStringLiteral("b")}}));
    // The guarded file is asked for twice, as the guard is found only by reading it, but deep.vh
    // once, because the second reading skips its include. The request for never.vh must not
    // appear.
    EXPECT_EQ(asked, (QStringList{"cfg.vh@/d/rtl/top.v", "deep.vh@/d/inc/cfg.vh", "cfg.vh@/d/rtl/top.v"}));
    EXPECT_TRUE(r.Unclosed.isEmpty());
    // The macros in effect at the end, the continued define's value joined.
    EXPECT_FALSE(context.Macros.contains(QStringLiteral("FROM_SET")));
    EXPECT_EQ(context.Macros.value(QStringLiteral("KIND")), QStringLiteral("b"));
    // The parameter list stays at the front of the value. The backslash goes, and the indented
    // second line is joined with a single space.
    EXPECT_EQ(context.Macros.value(QStringLiteral("W")), QStringLiteral("(x) `ifdef x"));
    EXPECT_TRUE(context.Macros.contains(QStringLiteral("DEEP")));
}

TEST(CondCompAnalyzer, UnclosedInnermostFirst) {
    const CondCompResult r = CondCompAnalyzer::AnalyzeLines({"`ifdef A", "`ifndef B", "x"});
    ASSERT_EQ(r.Unclosed.size(), 2);
    EXPECT_EQ(r.Unclosed[0], qMakePair(QString("ifndef"), 1));
    EXPECT_EQ(r.Unclosed[1], qMakePair(QString("ifdef"), 0));
    EXPECT_TRUE(CondCompAnalyzer::AnalyzeLines({"`ifdef A", "`endif"}).Unclosed.isEmpty());
    // The `ifndef sits in the body of a continued `define, so it opens no conditional and nothing
    // is left unclosed.
    EXPECT_TRUE(CondCompAnalyzer::AnalyzeLines({"`define EACH \\", "`ifndef A `X(pc) `endif \\", "`X(b)"})
                    .Unclosed.isEmpty());
    EXPECT_TRUE(CondCompAnalyzer::AnalyzeLines({}).InactiveLines.empty());
}

// Blanks and tabs may precede a directive, other text may not. The start counts those blanks and
// the length includes the backtick: two blanks and a tab put `timescale at 3 with length 10. The
// whole word must be a known directive, so `endifx is not taken for `endif.
TEST(PreprocScanner, DirectiveAtLineStart) {
    struct {
        const char* line;
        bool found;
        int start, length;
    } rows[] = {
        {"`ifdef A", true, 0, 6},       {"  \t`timescale 1ns/1ps", true, 3, 10}, {"`__FILE__", true, 0, 9},
        {"`foo", false, 0, 0},          {"x `define A", false, 0, 0},           {"`", false, 0, 0},
        {"`endifx", false, 0, 0},       {"", false, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const auto hit = PreprocScanner::ScanLine(QString(r.line));
        EXPECT_EQ(hit.found, r.found);
        // Start and length are compared for hits alone; the zeros in the other rows are fillers.
        if (r.found) {
            EXPECT_EQ(hit.start, r.start);
            EXPECT_EQ(hit.length, r.length);
        }
    }
}

TEST(PreprocAnalysis, BuildGivesByteOffsets) {
    // "时钟" is 6 UTF-8 bytes; the directive follows blanks after a CJK comment line.
    const QString text = QString::fromUtf8("// \xE6\x97\xB6\xE9\x92\x9F\r\n\xE3\x80\x80`ifdef X\nwire a;\n`endif");
    const PreprocAnalysis a = PreprocAnalysis::Build(text);
    // Stops the test here on a wrong count, as an element is read by index further down.
    ASSERT_EQ(a.LineCount(), 4);
    EXPECT_EQ(a.LineStart, (std::vector<int>{0, 11, 23, 31}));
    EXPECT_EQ(a.LineLength, (std::vector<int>{10, 11, 7, 6}));
    // An ideographic space is not a blank, so line 1 holds no directive; line 3 does.
    EXPECT_EQ(a.DirectiveStart, (std::vector<int>{-1, -1, -1, 0}));
    EXPECT_EQ(a.DirectiveLength[3], 6);

    const PreprocAnalysis b = PreprocAnalysis::Build(QString::fromUtf8("\xE6\x97\xB6\n  `ifdef X\nx\n`endif"));
    EXPECT_EQ(b.LineStart, (std::vector<int>{0, 4, 15, 17}));
    // Counted from the start of its line, not of the text: two blanks, although the line itself
    // begins at byte 4.
    EXPECT_EQ(b.DirectiveStart[1], 2);
    EXPECT_EQ(b.DirectiveLength[1], 6);
    EXPECT_EQ(b.InactiveLines, (std::vector<bool>{false, false, true, false}));
}

// The text as the editor gives it: a byte-order mark is kept as a character.
QString Decoded(const QByteArray& bytes) {
    // Without ConvertInitialBom the decoder drops a leading mark, and the first line would come
    // out three bytes shorter than in the bytes.
    return QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)(bytes);
}

// Read from the bytes a piece at a time, cut anywhere, even inside a character: the whole-text analysis.
TEST(PreprocAnalysis, BuildFromBytesInSlicesEqualsTheWholeText) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"empty", ""},
        {"one line feed", "\n"},
        {"no final line feed", "`ifdef A\nx\n`endif"},
        {"final line feed", "`ifdef A\nx\n`endif\n"},
        {"block comment over many lines", "/* a\n`ifdef A\nb\n*/ `ifdef A\nx\n`endif\n"},
        {"define continued over lines", "`define M(x) \\\n  `ifdef x \\\n  y\n`ifdef M\nz\n`endif"},
        {"comment marks in strings", "s = \"/* // \\\" */\";\n`ifndef B\n  t = \"*/\"; /* c\n*/\n`endif\n"},
        {"CR LF and a lone CR", "`ifdef A\r\nx\r\n\r\n`else\ry\r\n`endif\r\n"},
        {"Chinese and 4-byte characters",
         "// \xE6\x97\xB6\xE9\x92\x9F \xF0\x9F\x98\x80\n\xF0\x9D\x92\x9C`ifdef A\n  `ifdef \xE6\x97\xB6\n"
         "\xE6\x97\xB6 \xF0\x9F\x98\x80;\n  `endif\n`endif"},
        {"a byte-order mark at a line start", "\xEF\xBB\xBF`define A\n\xEF\xBB\xBF`ifdef A\nx\n`endif\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes(row.text);
        const PreprocAnalysis whole = PreprocAnalysis::Build(Decoded(bytes));
        // Slices run from one byte, which cuts inside every multi-byte character, to one more than
        // the size, which takes the text in one piece. The empty text still gets one round.
        for (qsizetype slice = 1; slice <= bytes.size() + 1; ++slice) {
            SCOPED_TRACE(slice);
            ExpectSameAnalysis(PreprocAnalysis::BuildUtf8(bytes, slice), whole);
        }
        ExpectSameAnalysis(PreprocAnalysis::BuildUtf8(bytes), whole);
    }
}

// The lines lie where the editor's bytes put them, also after a byte-order mark or a broken sequence.
TEST(PreprocAnalysis, BuildFromBytesKeepsTheBytePositions) {
    const PreprocAnalysis bom = PreprocAnalysis::BuildUtf8("\xEF\xBB\xBF// c\n`ifdef A\nx\n`endif", 4);
    EXPECT_EQ(bom.LineStart, (std::vector<int>{0, 8, 17, 19}));
    EXPECT_EQ(bom.LineLength, (std::vector<int>{7, 8, 1, 6}));
    EXPECT_EQ(Flags(bom.CommentLines), "FFFF") << "the mark is text before the comment";
    EXPECT_EQ(Flags(bom.InactiveLines), "FFTF");

    // The line feed right after the unfinished \xE6 still ends its line. A broken byte decodes to
    // a replacement character of three UTF-8 bytes, so positions counted from decoded text would
    // differ; hence the expected numbers are written out and not taken from Build.
    const PreprocAnalysis broken = PreprocAnalysis::BuildUtf8("a\xE6\nb\xFF\xFE\r\n`ifdef A\nx\n`endif", 3);
    EXPECT_EQ(broken.LineStart, (std::vector<int>{0, 3, 8, 17, 19}));
    EXPECT_EQ(broken.LineLength, (std::vector<int>{2, 4, 8, 1, 6}));
    EXPECT_EQ(Flags(broken.InactiveLines), "FFFTF");
    EXPECT_EQ(broken.DirectiveStart, (std::vector<int>{-1, -1, 0, -1, 0}));
}

// Lines of every kind in random order, read in pieces of random size.
TEST(PreprocAnalysis, BuildFromBytesEqualsTheWholeTextForGeneratedTexts) {
    const char* const pieces[] = {
        "`ifdef A", "`ifdef B", "  `ifndef C", "`elsif B", "`else", "`endif", "  `endif // e", "`define A",
        "`define B 1 // b", "`define M(x) \\", "  x + 1 \\", "`undef A", "`undefineall", "`timescale 1ns/1ps",
        "wire w;", "assign s = \"/* // \\\"\";", "/* open", "*/", "x; /* c */ y;", "a */ `ifdef B", "// only",
        "  /* whole */", "\xE6\x97\xB6\xE9\x92\x9F = \xF0\x9F\x98\x80;", "`ifdef \xE6\x97\xB6", "\xF0\x9D\x92\x9C",
        "`define \xE6\x97\xB6", "\xEF\xBB\xBF`ifdef A", "", "\\", "`",
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int lines = int(rng() % 60);
        for (int i = 0; i < lines; ++i) {
            bytes += pieces[rng() % std::size(pieces)];
            // A second piece on the same line gives mixes such as a comment opened after a
            // directive.
            if (rng() % 4 == 0) bytes += pieces[rng() % std::size(pieces)];
            bytes += rng() % 3 == 0 ? "\r\n" : "\n";
        }
        if (rng() % 2) bytes += pieces[rng() % std::size(pieces)];
        const qsizetype slice = 1 + qsizetype(rng() % 80);
        // The trace carries the whole input and the slice size, enough to turn a failing round
        // into a row of its own.
        SCOPED_TRACE(testing::Message() << "round " << round << ", slice " << slice << ": " << bytes.toStdString());
        ExpectSameAnalysis(PreprocAnalysis::BuildUtf8(bytes, slice), PreprocAnalysis::Build(Decoded(bytes)));
        if (HasFailure()) break;
    }
}

TEST(PreprocAnalysis, VisibleRange) {
    // The range reaches one screenful before the first line and ends two after it: 100 - 40 and
    // 100 + 2 * 40. It is cut to 0 and the line count, and is (0, 0) when a count is zero or the
    // first line lies outside the text.
    EXPECT_EQ(PreprocAnalysis::VisibleRange(100, 40, 1000), std::make_pair(60, 180));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(10, 40, 1000), std::make_pair(0, 90));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(990, 40, 1000), std::make_pair(950, 1000));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(100, 0, 1000), std::make_pair(0, 0));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(100, 40, 0), std::make_pair(0, 0));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(-1, 40, 1000), std::make_pair(0, 0));
    EXPECT_EQ(PreprocAnalysis::VisibleRange(2000, 40, 1000), std::make_pair(0, 0));
}

}  // namespace
