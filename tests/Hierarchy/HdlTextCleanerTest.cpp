/*
 * Checks how HdlTextCleaner blanks comments, strings and uncompiled directives without moving any
 * position. Each text is both cleaned and scanned for ranges, written as a start and an exclusive
 * end, so the two results share the same offsets. Further tests map UTF-8 byte offsets to QString
 * indexes, the last of them against FileUtil's map in the other direction.
 */
#include "Hierarchy/HdlTextCleaner.h"

#include "Text/FileUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Ranges = HdlTextCleaner::Ranges;

// Makes line ends visible in failure messages, where a lost CR would hardly show.
std::string Show(const QString& s) {
    QString out = s;
    out.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n"));
    return out.toStdString();
}

}  // namespace

// In the row with the unclosed string the two scans differ: Clean blanks from the quote at 4 to
// the one at 10, keeping the line end at 8, while FindStringRanges stops behind that line end with
// {4, 9} and takes the quote at 10 as a new string {10, 11}.
TEST(HdlTextCleaner, CleansAndListsCommentsAndStrings) {
    struct Row {
        const char* name;
        QString text;
        QString clean;
        Ranges comments;
        Ranges strings;
    } rows[] = {
        {"/*/ does not close its comment", "/*/ x */ y", "         y", {{0, 8}}, {}},
        {"a comment ending the text", "a /* b */", "a        ", {{2, 9}}, {}},
        {"// inside a string is text", "x = \"a//b\"; // c", "x =       ;     ", {{12, 16}}, {{4, 10}}},
        {"a quote inside a comment is text", "// say \"hi\nb", "          \nb", {{0, 10}}, {}},
        {"an escaped quote stays in the string", "\"a\\\"b\" c", "       c", {}, {{0, 6}}},
        {"an unclosed string: cleaned to the next quote, listed to the line end", "s = \"abc\nd\"",
         "s =     \n  ", {}, {{4, 9}, {10, 11}}},
        {"an unclosed block comment runs to the end", "a /* b\nc", "a     \n ", {{2, 8}}, {}},
        {"an unclosed string runs to the end", "a \"b", "a   ", {}, {{2, 4}}},
        {"line ends stay inside a block comment", "/* a\r\nb */x", "    \r\n    x", {{0, 10}}, {}},
        {"a line comment takes the CR of CR LF", "// a\r\nb", "    \r\nb", {{0, 5}}, {}},
        {"a lone CR ends a line comment", "// a\rb", "    \rb", {{0, 4}}, {}},
        {"an empty text", "", "", {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString clean = HdlTextCleaner::Clean(r.text);
        EXPECT_EQ(Show(clean), Show(r.clean));
        EXPECT_EQ(clean.size(), r.text.size());
        EXPECT_EQ(HdlTextCleaner::FindCommentRanges(r.text), r.comments);
        EXPECT_EQ(HdlTextCleaner::FindStringRanges(r.text), r.strings);
    }
}

// {2, 5} holds 2, 3 and 4; its end 5 lies outside, as do negative positions and those past the
// last range.
TEST(HdlTextCleaner, PositionsInRanges) {
    const Ranges ranges{{2, 5}, {8, 9}};
    for (qsizetype p : {2, 4, 8}) EXPECT_TRUE(HdlTextCleaner::IsInComment(p, ranges)) << p;
    for (qsizetype p : {-1, 0, 1, 5, 7, 9, 100}) EXPECT_FALSE(HdlTextCleaner::IsInString(p, ranges)) << p;
    EXPECT_FALSE(HdlTextCleaner::IsInComment(0, {}));
}

TEST(HdlTextCleaner, ByteOffsetsMapToCharacters) {
    // A surrogate without its partner counts as one byte, hence offset 2 is already "b".
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    struct Row {
        QString text;
        std::vector<qsizetype> indexByOffset;  // offsets 0, 1, 2, ...
    } rows[] = {
        {QString::fromUtf8("aé"), {0, 1, 1, 2, 2}},
        {QString::fromUtf8("a😀b"), {0, 1, 1, 1, 1, 3, 4, 4}},
        {lone, {0, 1, 2, 3}},
        {QString::fromUtf8("中x"), {0, 0, 0, 1, 2}},
        {QString(), {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Show(r.text));
        // In "aé" the é fills bytes 1 and 2, so both give index 1; offset 3 is the end, and 4,
        // past it, gives the end as well. In "a😀b" index 3 follows 1, as the emoji takes two
        // QChars.
        for (std::size_t offset = 0; offset < r.indexByOffset.size(); ++offset)
            EXPECT_EQ(HdlTextCleaner::CharIndexFromBytePos(r.text, static_cast<qsizetype>(offset)),
                      r.indexByOffset[offset])
                << "offset " << offset;
        EXPECT_EQ(HdlTextCleaner::CharIndexFromBytePos(r.text, -3), 0);
    }
}

TEST(HdlTextCleaner, EveryCharacterStartMapsBackToItself) {
    const QString text = QString::fromUtf8("a é 中 😀 b") + QChar(0xDC00) + QString::fromUtf8("𝒳z");
    const std::vector<int> map = FileUtil::BuildCharToByteMap(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a pair has no byte start of its own and can't map back to itself; the
        // lone low surrogate is still checked.
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        EXPECT_EQ(HdlTextCleaner::CharIndexFromBytePos(text, map[static_cast<std::size_t>(i)]), i) << i;
    }
    EXPECT_EQ(map.back(), text.toUtf8().size());
}

// A branch not taken forms one range from its opening directive through the one that closes it:
// with A undefined, `ifdef A to `else is one range and the final `endif another. A `define behind
// code on the same line is not listed.
TEST(HdlTextCleaner, UncompiledRangesOfTheTextAlone) {
    struct Row {
        const char* text;
        const char* skipped;  // the texts of the ranges, "|" between them
    } rows[] = {
        {"module m;\n  wire a;\nendmodule\n", ""},
        {"`timescale 1ns/1ps\nmodule m;\n  `default_nettype none\n  wire a; `define X\nendmodule", "`timescale 1ns/1ps|  `default_nettype none"},
        {"`define W(x) \\\r\n  x + \\\r\n  1\r\nmodule m;\n  `W(2) u ();\n", "`define W(x) \\\r\n  x + \\\r\n  1"},
        {"module m;\n`ifdef A\n  a u_a ();\n`else\n  b u_b ();\n`endif\nendmodule\n", "`ifdef A\n  a u_a ();\n`else|`endif"},
        {"`define A\nmodule m;\n`ifndef A\n  a u_a ();\n`endif\n", "`define A|`ifndef A\n  a u_a ();\n`endif"},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromUtf8(r.text);
        SCOPED_TRACE(Show(text));
        QStringList parts;
        for (const auto& [start, end] : HdlTextCleaner::FindUncompiledRanges(text)) parts.append(text.mid(start, end - start));
        EXPECT_EQ(parts.join(u'|'), QString::fromUtf8(r.skipped));
        // Blanking keeps every position and line break.
        const QString blank = HdlTextCleaner::BlankUncompiled(text);
        EXPECT_EQ(blank.size(), text.size());
        EXPECT_EQ(blank.count(u'\n'), text.count(u'\n'));
    }
}
