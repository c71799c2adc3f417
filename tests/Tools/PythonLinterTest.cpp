// The Python linter and runner: reports from fixed output, and the real flake8 and python3 or a
// stand-in script in their place.
#include "common/TestFiles.h"
#include "Tools/PythonLinter.h"
#include "Tools/PythonRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// A report that ends in CR LF gives an empty last item, which is why the expected lists below end
// in "".
QStringList Lines(const QString& report) { return report.split(QStringLiteral("\r\n")); }

class PythonTools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        // The tool paths are set on the classes, not on an object, so a path left behind would
        // reach the next test.
        PythonLinter::ResetFlake8Path();
        PythonRunner::ResetPythonPath();
    }
    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(dir, name, bytes); }
    // An executable Python script standing in for a program.
    QString StandIn(const QString& name, const QByteArray& body) {
        const QString path = Write(name, "#!/usr/bin/env python3\nimport os, sys, time\n" + body);
        // Without the owner's execute bit the file could not be started as a program; its first
        // line then lets env find python3.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }
    // Signal 0 sends nothing and only asks whether the process exists. The test for pid > 0
    // matters because kill() takes 0 and negative numbers as process groups. A process that has
    // ended but has not been waited for still counts as alive.
    static bool Alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
    // Waits up to five seconds for a script to write its pid. A text that is empty or starts with
    // '<' is read again, since the script opens the file before its number is in it.
    qint64 PidFrom(const QString& name) {
        QByteArray text;
        (void)QTest::qWaitFor([&] { return !(text = TestFiles::Read(dir.filePath(name))).startsWith('<') && !text.isEmpty(); }, 5000);
        return text.trimmed().toLongLong();
    }

    QTemporaryDir dir;
};

}  // namespace

TEST(PythonReports, Flake8OutputBecomesFindingLines) {
    // Traced for the first line: "./x.py:12:80: E501 ..." loses the "./" and the column, and
    // becomes a warning with the code in brackets. The order stays flake8's own, 12, 3, 1. A line
    // of another form is kept behind "# " and not counted, so the tally is 3.
    const QString out =
        "./x.py:12:80: E501 line too long (88 > 79 characters)\n"
        "./x.py:3:1: W291 trailing whitespace\r\n"
        "./x.py:1:1: F401 'os' imported but unused\n"
        "not a finding\n";
    const QString expected =
        "x.py:12: warning: [flake8/E501] line too long (88 > 79 characters)\r\n"
        "x.py:3: warning: [flake8/W291] trailing whitespace\r\n"
        "x.py:1: warning: [flake8/F401] 'os' imported but unused\r\n"
        "# not a finding\r\n"
        "\r\n"
        "# ⚠ 3 warn\r\n"
        "\r\n"
        "# ———————————————— stderr ————————————————\r\n"
        "a warning\r\n";
    EXPECT_EQ(PythonLinter::FormatFlake8(out, "a warning\n", 1, "x.py"), expected);
}

// Style codes are warnings whatever the file; what keeps it from compiling is an error.
TEST(PythonReports, OnlyWhatKeepsTheFileFromCompilingIsAnError) {
    const struct {
        const char* what;
        // Whether Python could compile the file; nullopt when there was no interpreter to ask.
        // With false, E999 and F706 are errors but E501 stays a warning.
        std::optional<bool> compiles;
        const char* out;
        QStringList lines;
    } rows[] = {
        {"a file that compiles", true, "a.py:1:1: F401 'os' imported but unused\na.py:3:1: E302 expected 2 blank lines",
         {"a.py:1: warning: [flake8/F401] 'os' imported but unused", "a.py:3: warning: [flake8/E302] expected 2 blank lines",
          "", "# ⚠ 2 warn", ""}},
        {"a syntax error", false, "a.py:2:5: E999 SyntaxError: invalid syntax\na.py:1:80: E501 line too long",
         {"a.py:2: error: [flake8/E999] SyntaxError: invalid syntax", "a.py:1: warning: [flake8/E501] line too long", "",
          "# ❌ 1 err, ⚠ 1 warn", ""}},
        {"a compile failure pyflakes names", false, "a.py:4:5: F706 'return' outside function",
         {"a.py:4: error: [flake8/F706] 'return' outside function", "", "# ❌ 1 err, ⚠ 0 warn", ""}},
        {"no interpreter: flake8's E9 decides", std::nullopt, "a.py:2:5: E999 IndentationError: unexpected indent",
         {"a.py:2: error: [flake8/E999] IndentationError: unexpected indent", "", "# ❌ 1 err, ⚠ 0 warn", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString report = PythonLinter::FormatFlake8(row.out, "", 1, "a.py", row.compiles);
        EXPECT_EQ(Lines(report), row.lines);
        const PythonLinter::Tally t = PythonLinter::CountFindings(report);
        // Three lines are no findings: the blank one, the tally and the empty item after the last
        // line end. For the syntax error that is 5 - 3 = 2, one error and one warning.
        EXPECT_EQ(t.Errors + t.Warnings, row.lines.size() - 3);
        EXPECT_EQ(t.Errors, report.count(": error: "));
    }
}

TEST(PythonReports, CleanAndFailedRunsWithoutFindings) {
    EXPECT_EQ(PythonLinter::FormatFlake8("", "", 0, "x.py"),
              "✅ flake8: No issues found\r\n\r\n# Checks: PEP8 style + PyFlakes logic + McCabe complexity\r\n");
    // A failing exit without findings is not a pass.
    EXPECT_EQ(PythonLinter::FormatFlake8("", "", 2, "x.py"), "\r\n");
    EXPECT_EQ(PythonLinter::FormatPyCompile("", "", 0, "x.py"), "✅ py_compile: No syntax errors found\r\n");
}

// Of Python's four lines two are kept, the one with the location and the one with the error; the
// source line and the caret are dropped. Together they count as one issue.
TEST(PythonReports, PyCompileKeepsTheLocationAndTheErrorLine) {
    const QString err =
        "  File \"bad.py\", line 1\n"
        "    def f(:\n"
        "          ^\n"
        "SyntaxError: invalid syntax\n";
    EXPECT_EQ(Lines(PythonLinter::FormatPyCompile("", err, 1, "bad.py")),
              QStringList({"bad.py:1: error: [py_compile] File \"bad.py\", line 1", "# SyntaxError: invalid syntax", "",
                           "# ❌ 1 issue(s) found", ""}));
    // The one-line form of the same errors is a finding at its line too.
    EXPECT_EQ(Lines(PythonLinter::FormatPyCompile("", "Sorry: IndentationError: unexpected indent (ind.py, line 3)", 1, "ind.py")),
              QStringList({"ind.py:3: error: [py_compile] Sorry: IndentationError: unexpected indent (ind.py, line 3)", "",
                           "# ❌ 1 issue(s) found", ""}));
}

// The exit code alone decides between success and failure: "note" on stderr with code 0 is still a
// success. The stderr heading appears only when there is text for it.
TEST(PythonReports, RunReportsOutputAndExitCode) {
    const QString head = PythonRunner::RunHeader("s.py", "");
    EXPECT_EQ(head, "# ▶ python \"s.py\"\r\n# ———————————————— stdout/stderr ————————————————\r\n");
    struct Row {
        QString err;
        int code;
        QString tail;
    } rows[] = {
        {"", 0, "hi\r\n\r\n# ✅ Run success (exit 0)\r\n"},
        {"", 3, "hi\r\n\r\n# ❌ Run failed (exit 3)\r\n"},
        {"boom\n", 3, "hi\r\n# ———————————————— stderr ————————————————\r\nboom\n\r\n# ❌ Run failed (exit 3)\r\n"},
        {"note\n", 0, "hi\r\n# ———————————————— stderr ————————————————\r\nnote\n\r\n# ✅ Run success (exit 0)\r\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(PythonRunner::FormatRun(head, "hi\r\n", r.err, r.code), head + r.tail) << r.code;
}

TEST_F(PythonTools, RealFlake8ReportsExactlyTheFindingsOfAnOddName) {
    // Blanks and quotes in the name must reach flake8 unchanged, and the name must still be
    // recognised when its output is read back.
    const QString path = Write("my \"odd\" file.py", "import os\nx=1 \n");
    const QString report = PythonLinter::Lint(path);
    EXPECT_EQ(Lines(report),
              QStringList({"# 🔍 flake8 \"my \"odd\" file.py\"", "# ———————————————— lint results ————————————————",
                           "my \"odd\" file.py:1: warning: [flake8/F401] 'os' imported but unused",
                           "my \"odd\" file.py:2: warning: [flake8/E225] missing whitespace around operator",
                           "my \"odd\" file.py:2: warning: [flake8/W291] trailing whitespace", "", "# ⚠ 3 warn", ""}))
        << report.toStdString();
}

// The real flake8 and interpreter: a file with style codes only has warnings, each line named by
// the file; a syntax error is an error; no .pyc is left beside the file.
TEST_F(PythonTools, RealStyleCodesOfACompilingFileAreWarnings) {
    const QString style = Write("r_style.py", "import os\ndef f(a,b):\n    return os.sep+a+b\n");
    const QString report = PythonLinter::Lint(style);
    EXPECT_EQ(Lines(report),
              QStringList({"# 🔍 flake8 \"r_style.py\"", "# ———————————————— lint results ————————————————",
                           "r_style.py:2: warning: [flake8/E302] expected 2 blank lines, found 0",
                           "r_style.py:2: warning: [flake8/E231] missing whitespace after ','", "", "# ⚠ 2 warn", ""}))
        << report.toStdString();
    EXPECT_FALSE(report.contains("error")) << report.toStdString();

    const QString bad = PythonLinter::Lint(Write("r_bad.py", "import os\ndef f(:\n    pass\n"));
    EXPECT_TRUE(bad.contains("\r\nr_bad.py:2: error: [flake8/E999] SyntaxError")) << bad.toStdString();
    EXPECT_EQ(PythonLinter::CountFindings(bad).Errors, 1) << bad.toStdString();
    // Checking whether a file compiles must leave no bytecode folder beside it.
    EXPECT_FALSE(QDir(dir.filePath("__pycache__")).exists());
}

// Python's -m normally looks in the current folder first, so a py_compile.py beside the linted
// file could replace the standard module. The one written here creates the marker file when run; a
// report without a marker shows that the real module did the check.
TEST_F(PythonTools, WithoutFlake8TheInterpreterChecksAndNoPlantedModuleRuns) {
    // A path to no program sends the linter to its second choice, the interpreter.
    PythonLinter::SetFlake8Path(dir.filePath("no-such-flake8"));
    const QString marker = dir.filePath("planted");
    Write("py_compile.py", "open(" + QByteArray("'") + marker.toUtf8() + "', 'w').close()\n");
    const QString bad = Write("bad.py", "def f(:\n    pass\n");
    const QString report = PythonLinter::Lint(bad);
    EXPECT_TRUE(report.startsWith("# 🔍 python -m py_compile \"bad.py\"\r\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nbad.py:1: error: [py_compile] File \"")) << report.toStdString();
    EXPECT_TRUE(report.endsWith("# ❌ 1 issue(s) found\r\n")) << report.toStdString();
    EXPECT_FALSE(QFile::exists(marker));

    // The interpreter's one-line indentation error is a finding at its line as well.
    const QString indented = PythonLinter::Lint(Write("ind.py", "x = 1\n  y = 2\n"));
    EXPECT_TRUE(indented.contains("\r\nind.py:2: error: [py_compile] ")) << indented.toStdString();
    EXPECT_TRUE(indented.endsWith("# ❌ 1 issue(s) found\r\n")) << indented.toStdString();

    EXPECT_TRUE(PythonLinter::Lint(Write("good.py", "x = 1\n")).contains("✅ py_compile: No syntax errors found"));
    // A missing file is reported with its full path, and no check is run.
    EXPECT_EQ(PythonLinter::Lint(dir.filePath("gone.py")), "# ❌ 文件不存在: " + dir.filePath("gone.py") + "\r\n");
}

// The line is 16 characters long, so only the limit of 10 in the folder above makes it a finding.
// The first lint shows that this file is in force; without that, the clean isolated lint would
// prove nothing.
TEST_F(PythonTools, IsolatedLintIgnoresConfigurationAroundTheFile) {
    Write("setup.cfg", "[flake8]\nmax-line-length = 10\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString path = Write("sub/long.py", "value = 12345678\n");
    EXPECT_TRUE(PythonLinter::Lint(path).contains("[flake8/E501]"));
    PythonLinter::Options isolated;
    isolated.Isolated = true;
    EXPECT_TRUE(PythonLinter::Lint(path, isolated).contains("✅ flake8: No issues found"));
}

TEST_F(PythonTools, SlowOrHangingFlake8) {
    const QString path = Write("a.py", "x = 1\n");
    PythonLinter::Options quick;
    quick.ProbeMs = 300;

    // A probe that does not answer in time: the interpreter checks.
    PythonLinter::SetFlake8Path(StandIn("slow", "time.sleep(30)\n"));
    EXPECT_TRUE(PythonLinter::Lint(path, quick).startsWith("# 🔍 python -m py_compile "));
    quick.ProbeMs = 10000;
    quick.LintMs = 3000;

    // A lint that hangs is stopped.
    PythonLinter::SetFlake8Path(StandIn("hang", "if sys.argv[1:] == ['--version']: sys.exit(0)\n"
                                                "open('" + dir.filePath("pid").toUtf8() +
                                                "', 'w').write(str(os.getpid()))\ntime.sleep(30)\n"));
    const QString report = PythonLinter::Lint(path, quick);
    EXPECT_TRUE(report.endsWith("# ⚠️ Check timeout\r\n")) << report.toStdString();
    EXPECT_FALSE(Alive(PidFrom("pid")));
}

TEST_F(PythonTools, RunReportsTheScriptAndItsFailures) {
    const QString script = Write("s p.py", "import sys\nprint('out', sys.argv[1:])\nsys.stderr.write('err\\n')\nsys.exit(3)\n");
    // The argument text is split with quotes respected: a "b c" reaches the script as two
    // arguments, a and b c.
    const QString report = PythonRunner::Run(script, "a \"b c\"");
    EXPECT_EQ(report, PythonRunner::RunHeader("s p.py", "a \"b c\"") +
                          "out ['a', 'b c']\n# ———————————————— stderr ————————————————\r\nerr\n\r\n"
                          "# ❌ Run failed (exit 3)\r\n");

    PythonRunner::SetPythonPath(dir.filePath("no-python"));
    EXPECT_TRUE(PythonRunner::Run(script).endsWith("\r\n\r\n# ❌ Python not found: \"" + dir.filePath("no-python") +
                                                   "\"\r\n# Please configure python.exe in Settings → Python Path\r\n"));
    // The interpreter's path is still the missing one, yet the report names the script: the file
    // is checked first.
    EXPECT_EQ(PythonRunner::Run(""), "# ❌ 文件不存在: \r\n");
}

TEST_F(PythonTools, AScriptStillRunningAfterTheWaitKeepsRunning) {
    const QString gate = dir.filePath("gate");
    const QString script = Write("gui.py", "import os, time\nprint('up', flush=True)\nopen('" + dir.filePath("pid").toUtf8() +
                                               "', 'w').write(str(os.getpid()))\n"
                                               "while not os.path.exists('" + gate.toUtf8() + "'): time.sleep(0.02)\n");
    PythonRunner::Waits waits;
    // The script waits for the gate file, which does not exist yet, so this limit is sure to run
    // out.
    waits.RunMs = 3000;
    // Run blocks until its limit, so it goes to another thread while this one keeps its event loop
    // running.
    QFuture<QString> run = QtConcurrent::run([&] { return PythonRunner::Run(script, {}, waits); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
    const QString report = run.result();
    EXPECT_TRUE(report.endsWith("\r\n# ⚠️ Process still running (may be GUI app like tkinter/matplotlib)\r\n"
                                "# Process will end automatically after closing GUI window\r\n"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("up\n")) << report.toStdString();
    const qint64 pid = PidFrom("pid");
    // Leaves a moment in which a process stopped at the end of Run would disappear.
    QTest::qWait(50);
    EXPECT_TRUE(Alive(pid));
    // The runner still holds the process after its report, and lets go when the script ends.
    EXPECT_EQ(PythonRunner::HeldScripts(), 1);

    // Creating the empty file is enough; the script leaves its loop as soon as the name exists.
    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([] { return PythonRunner::HeldScripts() == 0; }, 10000));
    // False also means that the ended process has been waited for, as it would otherwise still
    // answer.
    EXPECT_FALSE(Alive(pid));
}
