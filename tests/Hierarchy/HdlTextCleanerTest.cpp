#include "Hierarchy/HdlTextCleaner.h"

#include "Editor/FileUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Ranges = HdlTextCleaner::Ranges;

std::string Show(const QString& s) {
    QString out = s;
    out.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n"));
    return out.toStdString();
}

}  // namespace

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

TEST(HdlTextCleaner, PositionsInRanges) {
    const Ranges ranges{{2, 5}, {8, 9}};
    for (qsizetype p : {2, 4, 8}) EXPECT_TRUE(HdlTextCleaner::IsInComment(p, ranges)) << p;
    for (qsizetype p : {-1, 0, 1, 5, 7, 9, 100}) EXPECT_FALSE(HdlTextCleaner::IsInString(p, ranges)) << p;
    EXPECT_FALSE(HdlTextCleaner::IsInComment(0, {}));
}

TEST(HdlTextCleaner, ByteOffsetsMapToCharacters) {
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
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        EXPECT_EQ(HdlTextCleaner::CharIndexFromBytePos(text, map[static_cast<std::size_t>(i)]), i) << i;
    }
    EXPECT_EQ(map.back(), text.toUtf8().size());
}
