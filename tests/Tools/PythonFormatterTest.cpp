#include "Tools/PythonFormatter.h"

#include <gtest/gtest.h>

TEST(PythonFormatter, FormatsByTheTable) {
    struct Row {
        const char* name;
        const char* input;
        const char* expected;
    } rows[] = {
        {"import run sorted ignoring case, relative import stays after it",
         "import sys\nimport os\nimport Abc\nfrom . import util\n",
         "import Abc\r\nimport os\r\nimport sys\r\nfrom . import util\r\n"},
        {"a blank line splits a run in two", "import b\nimport a\n\nimport d\nimport c\n",
         "import a\r\nimport b\r\n\r\nimport c\r\nimport d\r\n"},
        {"imports and comma spacing", "import sys\nimport os\nprint(a,b)", "import os\r\nimport sys\r\nprint(a, b)\r\n"},
        {"commas outside strings only, comment untouched", "print(a,b,'x,y')  # c,d\nf(x,\"a\\\",b\",y)\n",
         "print(a, b, 'x,y')  # c,d\r\nf(x, \"a\\\",b\", y)\r\n"},
        {"a comma before the comment is fixed", "x = (1,2)#a,b\n", "x = (1, 2)#a,b\r\n"},
        {"trailing blanks go, blank lines become empty, indentation stays", "def f():   \n  \t\n    return 1,\t2  \n",
         "def f():\r\n\r\n    return 1,\t2\r\n"},
        {"three trailing empty lines end in one line end", "x = 1\n\n\n\n", "x = 1\r\n"},
        {"inner blank lines stay", "a\n\n\nb", "a\r\n\r\n\r\nb\r\n"},
        {"lone CR and CR LF", "a\rb\r\nc", "a\r\nb\r\nc\r\n"},
        {"an import continued in brackets keeps its place",
         "import sys\nfrom typing import (\n    List)\nimport abc\n",
         "import sys\r\nfrom typing import (\r\n    List)\r\nimport abc\r\n"},
        {"an import continued by a backslash keeps its place",
         "import os\nfrom a import b, \\\n    c\nimport abc\nimport ab\n",
         "import os\r\nfrom a import b, \\\r\n    c\r\nimport ab\r\nimport abc\r\n"},
        {"an open import on the last line stays last", "import b\nfrom a import (",
         "import b\r\nfrom a import (\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PythonFormatter::Format(QString::fromUtf8(row.input)).toStdString(), row.expected);
    }
}

TEST(PythonFormatter, BlankTextIsReturnedUnchanged) {
    for (const QString& s : {QString(), QString(""), QString(" \n\t")}) EXPECT_EQ(PythonFormatter::Format(s), s);
}
