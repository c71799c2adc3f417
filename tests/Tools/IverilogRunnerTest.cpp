#include "Tools/IverilogRunner.h"
#include "Tools/LintOutputFormatter.h"

#include "common/TestFiles.h"
#include "Tools/EnvGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <thread>

#include <signal.h>

namespace {

// One line per finding, raw line and failure: "E source:line message", "W ...", "R raw", "X failure".
QStringList Render(const LintResult& r) {
    // The groups come out in a fixed order, errors, warnings, raw lines, failure, whatever the
    // order in the compiler's output, and expected lists have to follow it. TimedOut and StoppedAt
    // are not rendered, so tests check those on their own.
    QStringList out;
    for (const LintResultItem& i : r.Errors) {
        // A finding in the wrong list fails the calling test here, even if the rendered text would
        // match. Rule has to stay unset for this compiler's findings.
        EXPECT_EQ(i.Severity, "error");
        EXPECT_FALSE(i.Rule.has_value());
        out << "E " + i.Source + ":" + QString::number(i.Line) + " " + i.Message;
    }
    for (const LintResultItem& i : r.Warnings) {
        EXPECT_EQ(i.Severity, "warning");
        EXPECT_FALSE(i.Rule.has_value());
        out << "W " + i.Source + ":" + QString::number(i.Line) + " " + i.Message;
    }
    for (const QString& l : r.RawLines) out << "R " + l;
    // The failure is optional and comes last; a run can have findings and a failure at once.
    if (r.Error) out << "X " + *r.Error;
    return out;
}

// Empty when PATH holds no such program.
QString RealIverilog() { return QStandardPaths::findExecutable("iverilog"); }

// Every file and folder under `dir`.
QStringList FolderEntries(const QString& dir) {
    QStringList all;
    // Hidden entries are included, so a leftover dot file shows up too.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) all << it.next();
    // The iterator promises no order; sorting makes two listings of an unchanged folder equal.
    all.sort();
    return all;
}

// Taken from the runner, so expected failure texts follow a change of its wording.
const QString kPrefix = QString::fromUtf8(IverilogRunner::kFailurePrefix);

}  // namespace

// Runs the parser without a process. Besides the split into source, line and message, the rows pin
// down what is dropped: unknown-module errors, the closing counts, and follow-up lines that just
// point to an earlier declaration. The severity comes from the text after the line number, so a
// path with "error" in it does not turn a warning into an error.
TEST(IverilogRunnerParse, TurnsCompilerLinesIntoFindings) {
    struct Row {
        const char* name;
        const char* text;
        // Set for a run over several files. There "has already been declared" counts as a warning,
        // in a single file as an error; "was already declared" without that wording remains an
        // error in both.
        bool multi;
        // When false, the implicit definition warnings vanish from the result altogether.
        bool implicitNet;
        // An empty list means that no line of the text may leave a trace. In the last row
        // 2147483648 is one more than a signed 32-bit integer holds: the warning before it is
        // kept, the number becomes a failure, and the line for c.v is not read.
        QStringList expected;
    } rows[] = {
        {"drive path, no severity word", "C:\\work\\a.v:12: syntax error", false, true,
         {"E C:\\work\\a.v:12 syntax error"}},
        {"implicit net on", "a.v:5: warning: implicit definition of wire 'x'.", false, true,
         {"W a.v:5 implicit definition of wire 'x'."}},
        {"implicit net off", "a.v:5: warning: implicit definition of wire 'x'.", false, false, {}},
        {"noise", "a.v:7: error: Unknown module type: foo\n1 error(s) during elaboration.\nI give up.\n"
                  "*** These modules were missing:\n        foo referenced 2 times.\n***", false, true, {}},
        {"redefinition, single", "b.v:1: error: 'top' has already been declared in this scope.", false, true,
         {"E b.v:1 'top' has already been declared in this scope."}},
        {"redefinition, multi", "b.v:1: error: 'top' has already been declared in this scope.", true, true,
         {"W b.v:1 'top' has already been declared in this scope."}},
        {"only 'was already declared' stays an error", "b.v:4: error: Module top was already declared.", true, true,
         {"E b.v:4 Module top was already declared."}},
        {"follow-up lines of a redefinition", "b.v:3: Module top was already declared here: a.v:1\n"
                                              "a.v:1:      : It was declared here as a module.", true, true, {}},
        {"a path holding 'error' keeps a warning",
         "/w/sp ace/error_ctrl.v:2: warning: Port 1 (p) of sub3 expects 1 bits, got 2.\r\n"
         "/w/sp ace/error_ctrl.v:2:        : Pruning 1 high bits of the expression.",
         false, true, {"W /w/sp ace/error_ctrl.v:2 Port 1 (p) of sub3 expects 1 bits, got 2."}},
        {"severity word cut from the message",
         "syn.v:3: syntax error\nsyn.v:3: error: syntax error in continuous assignment", false, true,
         {"E syn.v:3 syntax error", "E syn.v:3 syntax error in continuous assignment"}},
        {"severity word in capitals", "k.v:8: ERROR: Error: twice", false, true, {"E k.v:8 twice"}},
        {"no file name", ":5: warning: from nowhere", false, true, {"W iverilog:5 from nowhere"}},
        {"unprefixed lines", "warning: Some design elements have no explicit time unit and/or\n"
                             "       :   -- module t2 declared here: nots.v:1\nsee note: above", false, true,
         {"R warning: Some design elements have no explicit time unit and/or"}},
        {"line number past 32 bits", "a.v:1: warning: kept\nb.v:2147483648: error: huge\nc.v:3: error: never read",
         false, true, {"W a.v:1 kept", "X " + kPrefix + "line number out of range: 2147483648"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new result for each row, so no finding carries over to the next.
        LintResult r;
        // The two flags go in the other order than in Row: implicitNet first, then multi. Both are
        // bool, so a swap would compile.
        IverilogRunner::ParseIverilogOutput(QString::fromUtf8(row.text), r, row.implicitNet, row.multi);
        EXPECT_EQ(Render(r), row.expected);
        // Text alone must not mark a time-out; that belongs to a run of the process.
        EXPECT_FALSE(r.TimedOut);
    }
}

TEST(LintResultItem, FindingLine) {
    LintResultItem item;
    EXPECT_EQ(item.Line, 0);
    EXPECT_FALSE(item.Rule.has_value());
    item.Severity = "warning";
    item.Line = 12;
    item.Message = "[latch] potential latch in combinational always";
    EXPECT_EQ(item.ToString(), "warning:.v_12: [latch] potential latch in combinational always");
}

// --- The real compiler ---------------------------------------------------------------------------

class IverilogReal : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so a machine without the compiler
    // fails these tests rather than skipping them.
    void SetUp() override {
        m_iverilog = RealIverilog();
        ASSERT_FALSE(m_iverilog.isEmpty()) << "iverilog is not on PATH (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(QDir().mkpath(dir.filePath("sp ace")));
    }
    // Runs one file and checks that the run left no new file behind.
    LintResult Run(const QString& path, bool implicitNet = true) {
        // Sources have to be written before this listing, or they would count as left behind. The
        // comparison after the run would catch the a.out that iverilog writes when it is given no
        // other output.
        const QStringList before = FolderEntries(dir.path());
        LintResult r;
        IverilogRunner(m_iverilog, 15000, implicitNet).RunIverilog(path, r);
        EXPECT_EQ(FolderEntries(dir.path()), before);
        EXPECT_FALSE(r.TimedOut);
        return r;
    }
    // A new fixture object, and so a new folder, is made for each test; the folder is removed with
    // it.
    QTemporaryDir dir;
    QString m_iverilog;
};

TEST_F(IverilogReal, SingleFiles) {
    const QString sub = "module sub1(input p, output q);\nassign q = p;\nendmodule\n";
    struct Row {
        const char* name;
        const char* file;
        QString text;
        bool implicitNet;
        // The placeholder is needed because the temporary folder's name is known only at run time.
        QStringList expected;  // with "<f>" for the file's path
    } rows[] = {
        {"clean", "clean.v", "module clean(input a, output y);\nassign y = a;\nendmodule\n", true, {}},
        {"missing module", "miss.v", "module miss(input a, output y);\nnothere u1 (.a(a), .y(y));\nendmodule\n",
         true, {}},
        {"implicit net on", "impl.v", sub + "module impl(input a, output y);\nsub1 u1 (.p(a), .q(undecl));\n"
                                            "assign y = a;\nendmodule\n",
         true, {"W <f>:5 implicit definition of wire 'undecl'."}},
        {"implicit net off", "impl.v", sub + "module impl(input a, output y);\nsub1 u1 (.p(a), .q(undecl));\n"
                                             "assign y = a;\nendmodule\n",
         false, {}},
        {"a folder with a blank, a file named error_ctrl", "sp ace/error_ctrl.v",
         "module sub3(input p, output q); assign q = p; endmodule\n"
         "module error_ctrl(input [1:0] a, output y); sub3 u (.p(a), .q(y));\nendmodule\n",
         true, {"W <f>:2 Port 1 (p) of sub3 expects 1 bits, got 2."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = TestFiles::Write(dir, row.file, row.text.toUtf8());
        QStringList expected = row.expected;
        expected.replaceInStrings("<f>", path);
        // Exact comparison: an extra finding fails the row too. The missing module row expects
        // none, although the compiler complains about it.
        EXPECT_EQ(Render(Run(path, row.implicitNet)), expected);
    }
}

// The names hold a blank, a double quote and a leading "-c", which is an option of iverilog. The
// source of each error must still equal the path that was passed in, without added quoting or
// escaping.
TEST_F(IverilogReal, SyntaxErrorsCarryTheExactPath) {
    const QByteArray text = "module syn(input a, output y);\nwire w;\nassign y = ;\nendmodule\n";
    for (const char* name : {"syn.v", "we \"ird.v", "-c x.v"}) {
        SCOPED_TRACE(name);
        const QString path = TestFiles::Write(dir, name, text);
        // Filled by the other thread and read after join, so the two do not touch it at the same
        // time. A plain std::thread runs no Qt event loop, so the runner has to wait for the
        // process without one.
        LintResult r;
        // Off the user-interface thread, as the lint runs it.
        std::thread([&] { r = Run(path); }).join();
        // Without this the loop below would pass on an empty list.
        ASSERT_FALSE(r.Errors.isEmpty());
        for (const LintResultItem& e : r.Errors) {
            EXPECT_EQ(e.Line, 3);
            EXPECT_EQ(e.Source, path);
        }
        EXPECT_TRUE(r.Warnings.isEmpty());
        EXPECT_TRUE(r.RawLines.isEmpty());
        EXPECT_FALSE(r.Error.has_value());
    }
}

// The compiler reports these two failures without the usual severity word, yet they have to land
// in Errors and not among the raw lines.
TEST_F(IverilogReal, FailuresWithoutTheWordErrorAreErrors) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("inc")));
    struct Row {
        const char* name;
        const char* file;
        QByteArray text;
        // The second row has no file and line to point to, so its source is the compiler's own
        // name.
        QString source;  // of the error, "<f>" for the checked file
        QString message;
    } rows[] = {
        {"missing include", "inc_top.v", "module inc_top;\n`include \"nowhere.vh\"\nendmodule\n", "<f>",
         "Include file nowhere.vh not found"},
        {"no top level module", "pk.sv", "package pk;\n  localparam int W = 8;\nendpackage\n", "iverilog",
         "No top level modules"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = TestFiles::Write(dir, row.file, row.text);
        const LintResult r = Run(path);
        const QStringList found = Render(r);
        const QString source = row.source == "<f>" ? path : row.source;
        // One matching error is enough; the compiler may report more about the same failure.
        EXPECT_TRUE(std::any_of(r.Errors.begin(), r.Errors.end(), [&](const LintResultItem& e) {
            return e.Source == source && e.Message.contains(row.message);
        })) << found.join('\n').toStdString();
    }
}

TEST_F(IverilogReal, AFindingInAnIncludedFileNamesThatFile) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("inc")));
    const QString header = TestFiles::Write(dir, "inc/bad.vh", "wire x = undefined_y;\n");
    const QString top = TestFiles::Write(dir, "top.v", "module top;\n`include \"bad.vh\"\nendmodule\n");
    LintResult r;
    // The header lies in inc and top.v outside it, so the include is found just through the folder
    // given in the options. The options are filled by position, with include folders second.
    IverilogRunner(m_iverilog, 15000, true).RunIverilog(top, r, {}, {{}, {dir.filePath("inc")}, {}});
    ASSERT_FALSE(r.Errors.isEmpty());
    for (const LintResultItem& e : r.Errors) EXPECT_EQ(e.Source, header);
    // The single report names the header on its lines; the project report lists them under it.
    const QString single = LintOutputFormatter::FormatSingle(r, "top.v");
    // The finding is written with its full path, because the report's own title names another
    // file.
    EXPECT_TRUE(single.contains("\r\n  " + header + ":1: error: ")) << single.toStdString();
    EXPECT_FALSE(single.contains("error:.v_")) << single.toStdString();
    QHash<QString, QString> names;
    // Just top.v is passed as checked. The header therefore does not raise the file count, top.v
    // itself counts as passed, and the header gets a section of its own, numbered 2 after it.
    const QString multi = LintOutputFormatter::FormatMulti(r, {top}, &names);
    EXPECT_TRUE(multi.contains(QString("// Lint all: 1 files  |  %1 errors  0 warnings  |  1 files passed").arg(r.Errors.size())))
        << multi.toStdString();
    EXPECT_TRUE(multi.contains(QString("━━━ 2. bad.vh ━━━ %1 errors, 0 warnings ━━━").arg(r.Errors.size())))
        << multi.toStdString();
    // Together with the counts above: no error is listed twice or lost.
    EXPECT_EQ(multi.count(": error: "), r.Errors.size());
    // The report shows the short name; this map leads back from it to the full path.
    EXPECT_EQ(names.value("bad.vh"), header);
}

// The same file is compiled with the whole set and with parts of it taken away, so the two failing
// rows show that the clean one is due to the options.
TEST_F(IverilogReal, AFileSetsIncludeFoldersAndDefinesReachTheCompiler) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sp ace/include/common")) && QDir().mkpath(dir.filePath("rtl")));
    // The include names common/assertions.svh, so the folder to pass is its grandparent, sp
    // ace/include, which has a blank in its name.
    TestFiles::Write(dir, "sp ace/include/common/assertions.svh", "`define ASSERT_W(w) (w)\n");
    const QString top = TestFiles::Write(dir, "rtl/top.sv",
                                         "`include \"common/assertions.svh\"\n"
                                         "module top(input [`W-1:0] a, output [`ASSERT_W(`W)-1:0] y);\n"
                                         "  assign y = a;\nendmodule\n");
    // With W=4 the input is [4-1:0] and the output [(4)-1:0], four bits each, so widths match and
    // no warning arises.
    const IverilogOptions set{{}, {dir.filePath("sp ace/include")}, {"W=4"}};
    const struct {
        const char* name;
        IverilogOptions options;
        const char* finding;  // a piece of a finding expected with an error; none for a clean run
    } rows[] = {
        {"with the set", set, nullptr},
        {"without it", {}, "Include file common/assertions.svh not found"},
        {"folders without the define", {{}, set.IncludeDirs, {}}, "macro W undefined"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LintResult r;
        IverilogRunner(m_iverilog, 15000, true).RunIverilog(top, r, {}, row.options);
        const QStringList found = Render(r);
        // A null finding asks for a run without errors, warnings, raw lines or failure.
        if (!row.finding) {
            EXPECT_EQ(found, QStringList{});
            continue;
        }
        EXPECT_FALSE(r.Errors.isEmpty()) << found.join('\n').toStdString();
        EXPECT_TRUE(found.join('\n').contains(row.finding)) << found.join('\n').toStdString();
    }
}

TEST_F(IverilogReal, ModuleInTwoFilesIsOneWarning) {
    const QByteArray top = "module top(input a, output y);\nassign y = a;\nendmodule\n";
    const QString a = TestFiles::Write(dir, "a.v", top);
    const QString b = TestFiles::Write(dir, "b.v", top);
    const QStringList before = FolderEntries(dir.path());
    const LintResult r = IverilogRunner(m_iverilog, 15000, true).RunIverilogMulti({a, b});
    // The files are compiled in the order given, so the second one holds the repeated declaration
    // and is named. Exact comparison also rules out an error beside the warning.
    EXPECT_EQ(Render(r), QStringList{"W " + b + ":1 'top' has already been declared in this scope."});
    EXPECT_EQ(FolderEntries(dir.path()), before);
}

// Whether, and why, the compiler stopped before it elaborated the files; with roots named, only
// those and what they instantiate are elaborated.
TEST_F(IverilogReal, ARunSaysWhereTheCompilerStopped) {
    struct Row {
        const char* what;
        QList<std::pair<const char*, QByteArray>> files;
        // Empty when the compiler got as far as elaborating, even if that gave errors: in the
        // third row zz and yy are both undeclared, but nothing was cut short. Otherwise it names
        // the file with the errors, the undefined module with its place, or the repeated
        // declaration.
        QString stopped;
    } rows[] = {
        {"a clean run", {{"a.v", "module a(input x);\nendmodule\n"}, {"b.v", "module b;\n  a u (.x(1'b0));\nendmodule\n"}}, ""},
        {"a syntax error", {{"a.v", "module a(output w);\n  assign w = ;\nendmodule\n"}, {"b.v", "module b;\nendmodule\n"}},
         "iverilog gave up after the errors in a.v"},
        {"errors of the elaboration", {{"a.v", "module a;\n  wire w = zz;\nendmodule\n"}, {"b.v", "module b;\n  wire v = yy;\nendmodule\n"}},
         ""},
        {"an undefined module", {{"t.v", "module t;\n  gone u ();\nendmodule\n"}, {"b.v", "module b;\nendmodule\n"}},
         "elaboration stopped at the undefined module gone (t.v:2)"},
        {"a module in two files", {{"a.v", "module a;\nendmodule\n"}, {"b.v", "module a;\nendmodule\n"}},
         "iverilog gave up: 'a' has already been declared in this scope. (b.v:1)"},
        {"an include not found", {{"i.v", "`include \"none.vh\"\nmodule i;\nendmodule\n"}}, "iverilog gave up after the errors in i.v"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows reuse names such as a.v and b.v, so each gets a folder of its own.
        QTemporaryDir folder;
        QStringList paths;
        // Keeps the order of the row, which decides which of two equal modules counts as the
        // repeated one.
        for (const auto& [name, text] : r.files) paths << TestFiles::Write(folder, name, text);
        const LintResult result = IverilogRunner(m_iverilog, 15000, true).RunIverilogMulti(paths);
        EXPECT_EQ(result.StoppedAt, r.stopped) << Render(result).join('\n').toStdString();
    }

    // Both lib and used hold an undeclared name, so either would be reported if elaborated. root
    // instantiates used but not lib; with root named in the fourth field of the options, the error
    // in used.v must appear and the one in lib.v must not.
    const QString lib = TestFiles::Write(dir, "lib.v", "module lib;\n  wire w = zz;\nendmodule\n");
    const QString used = TestFiles::Write(dir, "used.v", "module used;\n  wire w = yy;\nendmodule\n");
    const QString root = TestFiles::Write(dir, "root.v", "module root;\n  used u ();\nendmodule\n");
    const IverilogRunner runner(m_iverilog, 15000, true);
    const QString found = Render(runner.RunIverilogMulti({lib, used, root}, {{}, {}, {}, {"root"}})).join('\n');
    EXPECT_TRUE(found.contains("used.v:2")) << found.toStdString();
    EXPECT_FALSE(found.contains("lib.v")) << found.toStdString();
}

// --- The stand-in compiler ---------------------------------------------------------------------

class IverilogFake : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Log() const { return dir.filePath("args.log"); }
};

// Compares whole command lines. An argument that was split at a blank, or lost its quotes, would
// show as a different line in the log.
TEST_F(IverilogFake, GetsOneArgumentPerPathAndTheFirstFilesFolder) {
    EnvGuard log("FAKE_IVERILOG_LOG", Log().toUtf8());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    const QString old = QDir::currentPath();
    // The relative paths below are resolved against this folder, and the runner has to hand them
    // on as absolute ones. That way a file named "-o evil.v" cannot be read as an option.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const IverilogRunner runner(FAKE_IVERILOG_PATH, 5000, false);
    // The null device takes the compiled output, so no file is left behind. -Wimplicit is passed
    // although this runner was made with implicit net warnings off: they are dropped from the
    // output, not switched off in the compiler.
    const QStringList fixed{"-g2012", "-Wall", "-Wimplicit", "-Wportbind", "-o", QProcess::nullDevice()};

    LintResult single;
    runner.RunIverilog("sub/-c \"q\".v", single);
    EXPECT_EQ(TestFiles::Read(Log()), (QStringList{dir.filePath("sub")} + fixed +
                                       QStringList{dir.filePath("sub/-c \"q\".v")}).join('\n').toUtf8() + '\n');

    // A set's folders and defines come after the fixed arguments, each joined to its option; the
    // folder stays the file's.
    runner.RunIverilog("sub/a.v", single, {}, {{}, {"inc", "-x dir"}, {"W=4", "-o x", ""}});
    // Relative include folders are resolved against the current folder, not the file's: "inc"
    // becomes inc beside sub, not within it. The empty define yields no argument, since a bare -D
    // would be left on the command line otherwise.
    EXPECT_EQ(TestFiles::Read(Log()),
              (QStringList{dir.filePath("sub")} + fixed +
               QStringList{"-I" + dir.filePath("inc"), "-I" + dir.filePath("-x dir"), "-DW=4", "-D-o x",
                           dir.filePath("sub/a.v")})
                      .join('\n')
                      .toUtf8() + '\n');

    // The first file decides the working folder, here the temporary folder itself, although the
    // second file lies in sub.
    const LintResult multi = runner.RunIverilogMulti({"-o evil.v", dir.filePath("sub/b.v")});
    EXPECT_EQ(TestFiles::Read(Log()), (QStringList{dir.path()} + fixed +
                                       QStringList{dir.filePath("-o evil.v"), dir.filePath("sub/b.v")})
                                              .join('\n')
                                              .toUtf8() + '\n');
    // Put back by hand before the temporary folder is removed. Just EXPECT checks stand between
    // the change and this line, so a failed check does not skip it.
    QDir::setCurrent(old);
    EXPECT_EQ(Render(single), QStringList{});
    EXPECT_EQ(Render(multi), QStringList{});
}

TEST_F(IverilogFake, HangingCompilerIsKilledAndItsOutputKept) {
    EnvGuard mode("FAKE_IVERILOG_MODE", "hang");
    const QString path = dir.filePath("h.v");
    LintResult r;
    IverilogRunner(FAKE_IVERILOG_PATH, 300, true).RunIverilog(path, r);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_EQ(Render(r), QStringList{"E " + path + ":4 stuck here"});
}

TEST_F(IverilogFake, TimeOutEndsTheCompilerAndEveryProcessItStarted) {
    EnvGuard mode("FAKE_IVERILOG_MODE", "spawn");
    const QString pidFile = dir.filePath("child.pid");
    EnvGuard child("FAKE_IVERILOG_CHILD", pidFile.toUtf8().constData());
    LintResult r;
    IverilogRunner(FAKE_IVERILOG_PATH, 500, true).RunIverilog(dir.filePath("s.v"), r);
    EXPECT_TRUE(r.TimedOut);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().trimmed().toInt());
    // Unreadable text converts to 0, and kill with 0 would signal the test's own process group, so
    // the test stops here instead.
    ASSERT_GT(pid, 0);
    // Gone, or at most a zombie waiting for its new parent to reap it.
    const auto ended = [pid] {
        // This file reads like "123 (sleep) Z 1". The name in parentheses may itself hold blanks
        // or parentheses, so the state is looked up from the last one: it is at index 10, and two
        // further on stands Z.
        QFile stat(QString("/proc/%1/stat").arg(pid));
        // No such entry means that the process is gone.
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray s = stat.readAll();
        return s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
    };
    // The process may take a moment to disappear after the signal; this waits up to 100 times 20
    // ms, about two seconds.
    for (int i = 0; i < 100 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended());
    // Keeps a failed test from leaving the child behind.
    if (!ended()) ::kill(pid, SIGKILL);
}

TEST_F(IverilogFake, CancelledRunAddsNothing) {
    EnvGuard mode("FAKE_IVERILOG_MODE", "hang");
    std::stop_source stop;
    stop.request_stop();
    LintResult r;
    // An entry from before the call shows that a cancelled run neither clears the result nor adds
    // a failure to it.
    r.RawLines << "earlier";
    IverilogRunner(FAKE_IVERILOG_PATH, 300, true).RunIverilog(dir.filePath("h.v"), r, stop.get_token());
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(Render(r), QStringList{"R earlier"});
}

// Covers a compiler that fails while running and two that cannot be started. The first keeps the
// warning it printed beside the failure; the others give a failure and nothing else.
TEST_F(IverilogFake, FailuresKeepWhatWasCollected) {
    {
        EnvGuard mode("FAKE_IVERILOG_MODE", "crash");
        LintResult r;
        IverilogRunner(FAKE_IVERILOG_PATH, 5000, true).RunIverilog(dir.filePath("c.v"), r);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(r.Error.has_value());
        EXPECT_TRUE(r.Error->startsWith(kPrefix)) << r.Error->toStdString();
        // A file named relative to the working folder is named by its absolute path.
        EXPECT_EQ(Render(r).first(), "W " + dir.filePath("x.v") + ":2 about to fail");
    }
    const QString notExecutable = TestFiles::Write(dir, "iverilog", "not a program\n");
    // Without execute permission the file exists but cannot be started, unlike the second program,
    // whose path does not exist.
    QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& program : {notExecutable, dir.filePath("missing/iverilog")}) {
        SCOPED_TRACE(program.toStdString());
        LintResult r;
        IverilogRunner(program, 5000, true).RunIverilog(dir.filePath("a.v"), r);
        ASSERT_TRUE(r.Error.has_value());
        EXPECT_TRUE(r.Error->startsWith(kPrefix)) << r.Error->toStdString();
        // Some reason has to follow the prefix.
        EXPECT_GT(r.Error->size(), kPrefix.size());
        EXPECT_TRUE(r.Errors.isEmpty() && r.Warnings.isEmpty() && r.RawLines.isEmpty());
        EXPECT_FALSE(r.TimedOut);
    }
}

// A given path has to be a program that can be run: a path of blanks, a missing file and a folder
// are refused. An empty path is looked up on PATH instead.
TEST_F(IverilogFake, Availability) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("empty")));
    ASSERT_TRUE(QFile::link(FAKE_IVERILOG_PATH, dir.filePath("bin/iverilog")));
    struct Row {
        QString path;
        QString pathEnv;  // empty: PATH unchanged
        bool available;
    } rows[] = {
        {"  ", {}, false},
        {dir.filePath("nope/iverilog"), {}, false},
        {dir.path(), {}, false},
        {FAKE_IVERILOG_PATH, {}, true},
        {"", dir.filePath("bin"), true},
        {"", dir.filePath("empty"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(("path '" + row.path + "' PATH '" + row.pathEnv + "'").toStdString());
        // Set just for rows that name a PATH, and declared inside the loop so that it does not
        // outlive its row.
        std::optional<EnvGuard> env;
        if (!row.pathEnv.isEmpty()) env.emplace("PATH", row.pathEnv.toUtf8());
        EXPECT_EQ(IverilogRunner(row.path, 1000, true).IsAvailable(), row.available);
    }
}

TEST_F(IverilogFake, EmptyPathRunsTheCompilerOnPath) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
    ASSERT_TRUE(QFile::link(FAKE_IVERILOG_PATH, dir.filePath("bin/iverilog")));
    // PATH holds this folder alone, so a real iverilog on the machine cannot be picked up.
    EnvGuard path("PATH", dir.filePath("bin").toUtf8());
    EnvGuard log("FAKE_IVERILOG_LOG", Log().toUtf8());
    IverilogRunner runner("", 5000, true);
    LintResult r;
    runner.RunIverilog(dir.filePath("a.v"), r);
    EXPECT_TRUE(TestFiles::Read(Log()).endsWith(dir.filePath("a.v").toUtf8() + '\n'));
    // The program found on PATH is not stored as the path; the setting stays empty.
    EXPECT_EQ(runner.ExecutablePath(), "");
    // An explicit path takes precedence: PATH still leads to a working program, but the runner
    // must not fall back to it.
    runner.SetIverilogPath(dir.filePath("missing"));
    EXPECT_FALSE(runner.IsAvailable());
}
