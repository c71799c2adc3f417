/*
 * Checks the Python formatter in two ways. Tables of input and expected text pin down single
 * rules: sorted import runs, a space after commas, trailing blanks and line ends, with strings and
 * comments left as they are. A property test then formats the fixture files and 200 generated
 * modules, requires that a second pass changes nothing, and hands each text and its result to a
 * Python script that compares them. The generators must produce valid Python, since a text that
 * does not parse cannot be compared.
 */
#include "Tools/PythonFormatter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

struct FormatCase {
    const char* name;
    const char* input;
    const char* expected;
};

void ExpectFormats(std::initializer_list<FormatCase> rows) {
    for (const FormatCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PythonFormatter::Format(QString::fromUtf8(row.input)).toStdString(), row.expected);
    }
}

}  // namespace

// Runs of one-line imports are sorted without regard to case, so Abc comes before os. A blank
// line, a relative import or an import continued over lines ends the run and keeps its place. Line
// ends are made uniform: "a\rb\r\nc" comes out with CR LF throughout, the added last one included.
TEST(PythonFormatter, FormatsByTheTable) {
    ExpectFormats({
        {"import run sorted ignoring case, relative import stays after it",
         "import sys\nimport os\nimport Abc\nfrom . import util\n",
         "import Abc\nimport os\nimport sys\nfrom . import util\n"},
        {"a blank line splits a run in two", "import b\nimport a\n\nimport d\nimport c\n",
         "import a\nimport b\n\nimport c\nimport d\n"},
        {"imports and comma spacing", "import sys\nimport os\nprint(a,b)", "import os\nimport sys\nprint(a, b)\n"},
        {"commas outside strings only, comment untouched", "print(a,b,'x,y')  # c,d\nf(x,\"a\\\",b\",y)\n",
         "print(a, b, 'x,y')  # c,d\nf(x, \"a\\\",b\", y)\n"},
        {"a comma before the comment is fixed", "x = (1,2)#a,b\n", "x = (1, 2)#a,b\n"},
        {"trailing blanks go, blank lines become empty, indentation stays", "def f():   \n  \t\n    return 1,\t2  \n",
         "def f():\n\n    return 1,\t2\n"},
        {"three trailing empty lines end in one line end", "x = 1\n\n\n\n", "x = 1\n"},
        {"inner blank lines stay", "a\n\n\nb", "a\n\n\nb\n"},
        {"lone CR and CR LF", "a\rb\r\nc", "a\r\nb\r\nc\r\n"},
        {"an import continued in brackets keeps its place",
         "import sys\nfrom typing import (\n    List)\nimport abc\n",
         "import sys\nfrom typing import (\n    List)\nimport abc\n"},
        {"an import continued by a backslash keeps its place",
         "import os\nfrom a import b, \\\n    c\nimport abc\nimport ab\n",
         "import os\nfrom a import b, \\\n    c\nimport ab\nimport abc\n"},
        {"an open import on the last line stays last", "import b\nfrom a import (",
         "import b\nfrom a import (\n"},
    });
}

// Text of blanks alone skips the rules that strip blanks and settle the last line end. A null and
// an empty QString compare equal, so both pass.
TEST(PythonFormatter, BlankTextIsReturnedUnchanged) {
    for (const QString& s : {QString(), QString(""), QString(" \n\t")}) EXPECT_EQ(PythonFormatter::Format(s), s);
}

// These rows turn on where a string ends. In """a\""",b the backslash takes the first quote and
// only two are left, so the string runs on to the next line and its comma stays. In if"{": the f
// belongs to the word if; read as an f-string prefix, it would make the brace open a field and
// hide the comma that follows.
TEST(PythonFormatter, StringsAndCommentsStayExactly) {
    ExpectFormats({
        {"triple double quotes over lines: commas, trailing blanks, import lines",
         "T = \"\"\"\nname,value  \nimport sys\nimport abc\n  \n\"\"\"\nx = f(a,b)\n",
         "T = \"\"\"\nname,value  \nimport sys\nimport abc\n  \n\"\"\"\nx = f(a, b)\n"},
        {"triple single quotes with a lone quote inside", "s = '''it's,x \n  import os\n'''  \ny = (1,2)",
         "s = '''it's,x \n  import os\n'''\ny = (1, 2)\n"},
        {"prefixed strings over lines", "p = r\"\"\"\\d,\\d  \n\"\"\"+b'''a,b\n'''+Rb\"\"\"c,d \n\"\"\"\n",
         "p = r\"\"\"\\d,\\d  \n\"\"\"+b'''a,b\n'''+Rb\"\"\"c,d \n\"\"\"\n"},
        {"an escaped quote does not end a triple string", "s = \"\"\"a\\\"\"\",b\n\"\"\",c\n",
         "s = \"\"\"a\\\"\"\",b\n\"\"\", c\n"},
        {"a docstring keeps its blank and trailing-blank lines",
         "def f(a,b):\n    \"\"\"Doc,one.  \n    \n    a,b\n    \"\"\"\n    return a,b  \n",
         "def f(a, b):\n    \"\"\"Doc,one.  \n    \n    a,b\n    \"\"\"\n    return a, b\n"},
        {"f-strings with commas", "s = f\"{a,b},{c}\"+f'{d[\"k,l\"]},{e:>{w}},{g!r}'\nprint(f\"{a},{b}\",c)\n",
         "s = f\"{a,b},{c}\"+f'{d[\"k,l\"]},{e:>{w}},{g!r}'\nprint(f\"{a},{b}\", c)\n"},
        {"an f-string field holding a string with a closing brace", "s = f\"{'}'},x\",y\n", "s = f\"{'}'},x\", y\n"},
        {"doubled braces are plain text", "s = f\"{{,}}\",t\n", "s = f\"{{,}}\", t\n"},
        {"a comment with commas and quotes", "x = 1  # a,b,'c\ny = (1,2)\n", "x = 1  # a,b,'c\ny = (1, 2)\n"},
        {"a line continuation inside brackets", "call(a,\n     b,c)\n", "call(a,\n     b, c)\n"},
        {"a one-line string continued by a backslash", "s = \"a,b \\\n c,d\",e\n", "s = \"a,b \\\n c,d\", e\n"},
        {"an unclosed one-line string ends at its line end", "s = \"abc\nx = (1,2)\n", "s = \"abc\nx = (1, 2)\n"},
        {"a name ending in a prefix letter is no prefix", "if\"{\":x = (1,2)\n", "if\"{\":x = (1, 2)\n"},
        {"an import line that opens a string is not sorted",
         "import os; T = \"\"\"\nx\n\"\"\"\nimport abc\n", "import os; T = \"\"\"\nx\n\"\"\"\nimport abc\n"},
        {"a text ending inside a string keeps its last lines", "s = '''a\n\n\n", "s = '''a\n\n\n"},
    });
    // Called directly, the comma step handles a single line and adds no line end, which Format
    // would do.
    EXPECT_EQ(PythonFormatter::FixCommaSpacing("f(a,'b,c',d)  # e,f").toStdString(), "f(a, 'b,c', d)  # e,f");
}

namespace {

QString FixtureDir() { return QStringLiteral(TARVIK_SOURCE_DIR "/tests/Tools/fixtures"); }

// Prefers the system's interpreter to one found on PATH. The result is empty when there is
// neither, and the caller has to check for that.
QString Python() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// A string literal of a random kind: prefix, quote, one or three quotes, and contents with
// commas, blanks before line ends, import lines, escapes and the other quote.
QString GeneratedString(std::mt19937& rng) {
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char* const kPrefixes[] = {"", "", "r", "b", "rb", "Rb", "f", "F", "fr", "u", "R", "BR"};
    // 12 is the length of the table above and must change with it. The empty prefix is listed
    // twice, so 2 strings in 12 have none.
    const QString prefix = QString::fromLatin1(kPrefixes[roll(12)]);
    const bool format = prefix.contains(u'f', Qt::CaseInsensitive);
    const bool raw = prefix.contains(u'r', Qt::CaseInsensitive);
    const QChar quote = roll(2) ? u'"' : u'\'';
    const QChar other = quote == u'"' ? u'\'' : u'"';
    // Only a triple-quoted string may hold a real line end; in the others the pieces below stay on
    // one line, or the module would not parse.
    const bool triple = roll(2);
    QString body;
    for (int k = roll(8); k >= 0; --k) {
        switch (roll(11)) {
        case 0: body += ","; break;
        case 1: body += "a,b"; break;
        case 2: body += ", "; break;
        case 3: body += triple ? "  \n" : "  "; break;
        case 4: body += triple ? "\nimport os\n" : "import os"; break;
        case 5: body += other; break;
        // The backslash keeps the string open, in raw strings too. It is the only way the string's
        // own quote gets into the body, so the closing quotes added at the end are the real ones.
        case 6: body += QString("\\") + quote; break;
        case 7: body += raw ? "\\d" : "\\n"; break;
        // Inside an f-string braces must form a valid field or be doubled, so these two pieces
        // differ. A plain string takes even the unbalanced "}{" of the next case.
        case 8: body += format ? "{x},{y!r}" : "{x,y}"; break;
        case 9: body += format ? "{{,}}" : "}{"; break;
        default: body += "# not,a comment"; break;
        }
    }
    const QString q = triple ? QString(3, quote) : QString(quote);
    return prefix + q + body + q;
}

// A small module of imports, strings, calls, comments and continued lines.
QString GeneratedModule(std::mt19937& rng) {
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Half the commas already have their space, so the tests cover both adding one and not adding
    // a second.
    const auto comma = [&] { return QString::fromLatin1(roll(2) ? "," : ", "); };
    QString text;
    for (int k = roll(12); k >= 0; --k) {
        QString line;
        switch (roll(8)) {
        // The comma and the c are added to either choice, giving "import Sys,c" or "from a import
        // b,c" at the end; both are valid.
        case 0: line = QString::fromLatin1(roll(2) ? "import os\nimport abc\nimport Sys" : "from a import b" ) + comma() + "c"; break;
        case 1: line = "x = " + GeneratedString(rng); break;
        case 2: line = "f(a" + comma() + GeneratedString(rng) + comma() + "b)"; break;
        case 3: line = "t = (" + GeneratedString(rng) + comma() + "\n     " + GeneratedString(rng) + comma() + "2)"; break;
        case 4: line = "y = [1" + comma() + GeneratedString(rng) + "]  # c,d 'e\"f"; break;
        case 5: line = "def g(a" + comma() + "b):\n    " + GeneratedString(rng) + "\n    return a" + comma() + "b"; break;
        case 6: line = "s = \"a,b \\\n" + QString::fromLatin1(roll(2) ? " c,d" : "") + "\"" + comma() + "1"; break;
        // May add bytes to text, which only fails when run. The modules are parsed and never run.
        default: line = "z = " + GeneratedString(rng) + " + " + GeneratedString(rng); break;
        }
        // One line in three gets trailing blanks and one in four ends in CR LF, inside
        // triple-quoted strings as well. A line that ends in a backslash gets no blanks, because
        // the backslash continues the line only when it stands last.
        for (const QString& l : line.split(u'\n'))
            text += l + QString::fromLatin1(roll(3) || l.endsWith(u'\\') ? "" : "  ") +
                    QString::fromLatin1(roll(4) ? "\n" : "\r\n");
    }
    return text;
}

}  // namespace

// The real Python parser compares each text with its formatted form: the same syntax tree (runs
// of imports as sets) and every string constant unchanged. Over the fixtures and generated modules.
TEST(PythonFormatter, PropertySyntaxTreeAndStringsAreKept) {
    const QString python = Python();
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QList<std::pair<QString, QString>> cases;  // name, text
    const QDir dir(FixtureDir() + "/python");
    const QStringList files = dir.entryList({"*.py"}, QDir::Files);
    // Keeps the test from passing on a missing or emptied fixture folder.
    ASSERT_GE(files.size(), 3);
    for (const QString& name : files) {
        QFile in(dir.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        cases.append({name, QString::fromUtf8(in.readAll())});
    }
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // A new generator for each seed makes a module independent of those before it. The seed is
        // in the name, so a failing case can be generated again alone.
        std::mt19937 rng(seed);
        cases.append({QString("generated_%1.py").arg(seed), GeneratedModule(rng)});
    }
    QStringList args{FixtureDir() + "/same_ast.py"};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString once = PythonFormatter::Format(text);
        EXPECT_EQ(PythonFormatter::Format(once).toStdString(), once.toStdString()) << "a second run changes the text";
        // Text and result are written and listed in turn, so the script's arguments come in pairs:
        // a.py gives a.py.in.py, then a.py.out.py. Each file is closed at the end of its round,
        // before Python starts.
        for (const auto& [suffix, content] : {std::pair{QString(".in.py"), text}, std::pair{QString(".out.py"), once}}) {
            QFile f(tmp.filePath(name + suffix));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
            args.append(f.fileName());
        }
    }
    QProcess p;
    p.start(python, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    // The exit code below means something only if the process ended by itself and did not crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}
