#include "Tools/PythonIndentEngine.h"

#include "Editor/Sci.h"

#include <gtest/gtest.h>

TEST(PythonIndentEngine, EnterIndentForALine) {
    struct Row {
        const char* line;
        const char* indent;
    } rows[] = {
        {"foo(a, b,", "    "},                 // under "a"
        {"  foo(", "      "},                  // indentation plus one step
        {"x = [1, (2,", "     "},              // under "1": the first bracket, not the innermost
        {"foo([ ", "    "},                    // only a bracket follows: one step
        {"        return x", "    "},
        {"  pass", ""},
        {"    raise ValueError()", ""},
        {"    returned = 1", "    "},          // not the word return
        {"if x:", "    "},
        {"if x:  # note", ""},                 // ends with a comment
        {"    if x:  ", "        "},           // trailing blanks do not hide the colon
        {"y = 1 + \\", "    "},
        {"s = '(' + x", ""},                   // a bracket in a string is not open
        {"f(a) # (", ""},
        {"   ", ""},
        {"\tx = 1", "\t"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(PythonIndentEngine::EnterIndentFor(row.line).toStdString(), row.indent);
    }
}

TEST(PythonIndentEngine, DedentRemovesOneStep) {
    EXPECT_EQ(PythonIndentEngine::Dedent("        "), "    ");
    EXPECT_EQ(PythonIndentEngine::Dedent("    "), "");
    EXPECT_EQ(PythonIndentEngine::Dedent("  "), "");
}

TEST(PythonIndentEngine, EnterIndentOnARealEditor) {
    Sci editor;
    editor.SetText("def f(a,\r\n      b):\r\n        return a\r\n");
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, 0), "      ");
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, 1), "          ");
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, 2), "    ");
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, 3), "");   // the empty last line
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, 4), "");   // past the end
    EXPECT_EQ(PythonIndentEngine::GetEnterIndent(editor, -1), "");
}
