/*
 * Checks that masking a line blanks string contents and the line comment without changing its
 * length, and that the indent computed for a line takes no notice of a block word inside a string.
 */
#include "Editor/IndentEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(IndentEngine, MaskCodeBlanksStringsAndTheLineComment) {
    const struct {
        const char* Line;
        const char* Masked;
    } cases[] = {
        {"a = \"begin\"; // end", "a = \"     \";       "},
        {"x(\"q\\\" // y\"); begin", "x(\"        \"); begin"},
        {"$display(\"open begin", "$display(\"          "},
        {"a / b // c", "a / b     "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndentEngine::MaskCode(QString::fromUtf8(c.Line)), QString::fromUtf8(c.Masked)) << c.Line;
}

TEST(IndentEngine, AStringHidesItsBlockWords) {
    // The escaped quote does not end the string: "begin" after it opens no block.
    EXPECT_EQ(IndentEngine::ComputeIndent(QStringLiteral("  x(\"a\\\" begin\");")), QStringLiteral("  "));
    // The quote lies in the comment and opens no string, so "begin" counts: two blanks become six.
    EXPECT_EQ(IndentEngine::ComputeIndent(QStringLiteral("  begin // \"")), QStringLiteral("      "));
}

}  // namespace
