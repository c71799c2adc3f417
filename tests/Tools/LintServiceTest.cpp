/*
 * Checks how LintService merges its sources into one LintResult: the compiler's findings, the
 * engine library's checks, the usage rules and the editor's own test for open conditionals. The
 * early tests script a fake engine or leave the compiler out to pin down duplicates, failures and
 * order; the later ones run Verilog sources, legal and faulty, and look at which findings appear.
 * The engine library is chosen through CoreEngine::SetLibraryPath, a setting outside the service,
 * so a fixture or test that sets it also puts back the empty path.
 */
#include "Tools/LintService.h"

#include "common/TestFiles.h"
#include "Base/CoreEngine.h"
#include "Tools/EnvGuard.h"
#include "Tools/FakeEngine.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/UsageTwins.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace {

// One line per finding: "E|W source rule line message", the rule "-" when none.
QStringList Render(const LintResult& r) {
    // Errors are written before warnings, so a comparison pins the order inside each list but says
    // nothing of how the two were interleaved.
    QStringList out;
    for (const auto& [tag, list] : {std::pair{"E", &r.Errors}, std::pair{"W", &r.Warnings}})
        for (const LintResultItem& i : *list)
            out << QString(tag) + " " + i.Source + " " + i.Rule.value_or("-") + " " + QString::number(i.Line) + " " +
                       i.Message;
    return out;
}

// The folder does not exist either, so the compiler counts as missing even on a machine that has
// iverilog installed.
QString Missing() { return QDir::tempPath() + "/no-such-folder/iverilog"; }

// The service takes ownership of the runner. The time-out is in milliseconds; the cancellation
// test shortens it because its compiler hangs.
LintService Service(const QString& compiler, int timeoutMs = 15000) {
    return LintService(std::make_unique<IverilogRunner>(compiler, timeoutMs, true));
}

// The real engine and, where a row needs it, the real compiler.
class LintServiceReal : public ::testing::Test {
protected:
    // The path has to be set before a test body makes its first check, and TearDown clears it so
    // that a later test does not load this library by accident.
    void SetUp() override { CoreEngine::SetLibraryPath(ORVANE_LIB_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
    QString Write(const QString& name, const QString& text) { return TestFiles::Write(dir, name, text.toUtf8()); }
    // A new folder for each test, removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
};

class LintServiceFake : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
    // Its scriptLint sets the JSON that the fake library returns as its lint findings, so a test
    // chooses the engine's answer freely, whatever the source text says.
    FakeEngine fake;
};

}  // namespace

TEST_F(LintServiceFake, EngineFindingsBecomeItems) {
    struct Row {
        const char* name;
        const char* json;
        QStringList expected;
    } rows[] = {
        {"line 0 is line 1", R"([{"severity":"warning","line":0,"check":"latch","message":"potential latch in combinational always"}])",
         {"W programmatic latch 1 [latch] potential latch in combinational always"}},
        {"one id on one line once",
         R"([{"severity":"warning","line":3,"check":"dupli-define","message":"a"},)"
         R"({"severity":"warning","line":3,"check":"dupli-define","message":"b"},)"
         R"({"severity":"error","line":3,"check":"multi-driver","message":"c"}])",
         {"E programmatic multi-driver 4 [multi-driver] c", "W programmatic dupli-define 4 [dupli-define] a"}},
        {"only 'error' is an error",
         R"([{"severity":"fatal","line":1,"check":"x","message":"m"},{"line":2,"check":"y","message":"n"},)"
         R"({"severity":"Error","line":3,"check":"z","message":"o"}])",
         {"W programmatic x 2 [x] m", "W programmatic y 3 [y] n", "W programmatic z 4 [z] o"}},
    };
    const LintService service = Service(Missing());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.scriptLint(row.json);
        // The text is passed in, so the path need not exist. An empty module gives the usage rules
        // nothing to add to the scripted findings.
        const LintResult r = service.RunFullLint("module m; endmodule\n", "/nowhere/m.v");
        // A missing compiler has its own flag and is no error: the programmatic findings still
        // arrive and Error stays empty.
        EXPECT_TRUE(r.IverilogMissing);
        EXPECT_EQ(Render(r), row.expected);
        EXPECT_FALSE(r.Error.has_value());
    }
}

// After a cpp-exception the engine has reported no open conditional, so the editor's own search
// adds it. Its message has no "[unclosed-cond]" prefix, which tells the two sources apart, and its
// line, 2, already counts from 1.
TEST_F(LintServiceFake, CppExceptionLeavesTheOpenConditionalToTheEditor) {
    fake.scriptLint(R"([{"severity":"error","line":0,"check":"cpp-exception","message":"boom"}])");
    LintResult r;
    Service(Missing()).RunProgrammaticCheck("module m;\n`ifdef A\nendmodule\n", r);
    EXPECT_EQ(Render(r), (QStringList{"E programmatic cpp-exception 1 [cpp-exception] boom",
                                      "W programmatic unclosed-cond 2 conditional directive `ifdef unclosed (missing `endif)"}));
}

// The engine's item is in the result before the rule step throws, and it must stay there. The open
// `ifdef in the text gives no item, which shows that the conditional search comes after the rules
// and is skipped when they fail.
TEST_F(LintServiceFake, FailingRuleStepKeepsTheEngineFindings) {
    fake.scriptLint(R"([{"severity":"error","line":1,"check":"comb-loop","message":"m"}])");
    LintService service = Service(Missing());
    // The body does nothing but throw, so the return type has to be written out; otherwise the
    // lambda would return void and not fit the step.
    service.SetRuleStep([](const SignalUsageTable&, const QList<AlwaysAssignment>*) -> QList<LintResultItem> {
        throw std::runtime_error("rules broke");
    });
    const LintResult r = service.RunFullLint("module m;\n`ifdef A\nendmodule\n", "/nowhere/m.v");
    EXPECT_EQ(Render(r), QStringList{"E programmatic comb-loop 2 [comb-loop] m"});
    EXPECT_EQ(r.Error, QString("程序化检查异常: rules broke"));
}

// The source holds a double declaration and an open `ifdef on purpose. Neither may show up,
// because a failed load ends the programmatic check before the rules and the conditional search;
// what the result held before stays.
TEST(LintService, EngineThatCannotLoadEndsTheCheckAndKeepsTheCompilerFindings) {
    CoreEngine::SetLibraryPath(QDir::tempPath() + "/no-such-folder/liborvane.so");
    LintResult r;
    LintResultItem compiler;
    compiler.Severity = "error";
    compiler.Source = "/p/a.v";
    compiler.Line = 3;
    compiler.Message = "syntax error";
    r.Errors << compiler;
    // An earlier compiler error is in place to show that the programmatic failure replaces the
    // text in Error.
    r.Error = "iverilog 调用异常: earlier";
    Service(Missing()).RunProgrammaticCheck("module m;\nreg x; reg x;\n`ifdef A\nendmodule\n", r);
    // Reset before the assertions, because ASSERT_TRUE leaves the test at once when it fails and
    // the bad path would stay set.
    CoreEngine::SetLibraryPath({});
    EXPECT_EQ(Render(r), QStringList{"E /p/a.v - 3 syntax error"});
    ASSERT_TRUE(r.Error.has_value());
    EXPECT_TRUE(r.Error->startsWith("程序化检查异常: ")) << r.Error->toStdString();
    // The text after the prefix comes from the failed load and differs between systems, so the
    // test asks only that there is some.
    EXPECT_GT(r.Error->size(), QString("程序化检查异常: ").size());
}

TEST_F(LintServiceFake, SameIdOnOneLineKeepsTheEngineItemOverTheRule) {
    // The rule engine's duplicate finding for x is on line 2; the engine says so first. One for
    // another name on that line is a finding of its own.
    fake.scriptLint(R"([{"severity":"warning","line":1,"check":"dupli-define","message":"signal 'x' defined 2 times"}])");
    LintResult r;
    Service(Missing()).RunProgrammaticCheck(
        "module m(input a, output y);\nreg x; reg x; reg w; reg w;\nassign y = a;\nendmodule\n", r);
    // The spaces in the filter match the rule column and not the bracketed id in the message. It
    // also drops the other findings that x and w may raise.
    QStringList duplicates = Render(r).filter(" dupli-define ");
    EXPECT_EQ(duplicates, (QStringList{"W programmatic dupli-define 2 [dupli-define] signal 'x' defined 2 times",
                                       "W programmatic dupli-define 2 [dupli-define] signal 'w' is duplicated "
                                       "(declared 2 times)"}));
}

TEST_F(LintServiceReal, OpenConditionalSeenByBothIsOneItem) {
    LintResult r;
    Service(Missing()).RunProgrammaticCheck("module m(input a, output y);\n`ifdef A\nassign y = a;\nendmodule\n", r);
    const QStringList open = Render(r).filter("unclosed-cond");
    EXPECT_EQ(open, QStringList{"W programmatic unclosed-cond 2 [unclosed-cond] conditional directive `ifdef unclosed "
                                "(missing `endif)"});
}

TEST_F(LintServiceReal, FullLintKeepsCompilerEngineRuleConditionalOrder) {
    const QString compiler = QStandardPaths::findExecutable("iverilog");
    // The first row needs the real compiler, so a machine without iverilog fails here instead of
    // passing with that row left out.
    ASSERT_FALSE(compiler.isEmpty());
    // Added after top's endmodule, so that the line numbers of top do not move.
    const QString sub = "module sub(input p, output q); assign q = p; endmodule\n";
    struct Row {
        const char* name;
        QString compiler;
        QString text;
        QStringList expected;  // "<f>" for the file's path
    } rows[] = {
        {"compiler, engine, rules", compiler,
         "module top(input a, input en, output reg q);\n"
         "wire spare;\n"
         "sub u1 (.p(a), .q(undecl));\n"
         "always @(*) begin\n"
         "  if (en) q = a;\n"
         "end\n"
         "endmodule\n" + sub,
         // sub's assign of its own q is no second driver of top's q; 'undecl' is no signal of top.
         {"W <f> - 3 implicit definition of wire 'undecl'.",
          "W programmatic latch 4 [latch] if without else (if:1 else:0)",
          "W programmatic unused-signal 2 [unused-signal] signal 'spare' is declared but never used"}},
        // The compiler is left out: an open conditional keeps it busy until its time-out.
        {"engine, rules, the editor's open conditional", Missing(),
         "module top(input a, output q);\n"
         "wire spare;\n"
         "wire [7:0] y;\n"
         "assign y = 99999999999'd0;\n"
         "`ifdef A\n"
         "endmodule\n",
         {"E programmatic cpp-exception 1 [cpp-exception] number too large: 99999999999'd0 at line 4",
          "W programmatic unused-signal 2 [unused-signal] signal 'spare' is declared but never used",
          "W programmatic unused-port 1 [unused-port] input port 'a' is unused",
          "W programmatic write-only 3 [write-only] signal 'y' is write-only (written but never read)",
          "W programmatic undriv-output 1 [undriv-output] output port 'q' is undriven (never assigned)",
          "W programmatic unclosed-cond 5 conditional directive `ifdef unclosed (missing `endif)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The compiler names the file it read, and the temporary folder's path is known only at
        // run time, so the placeholder is filled in below.
        const QString path = Write("top.v", row.text);
        const LintResult r = Service(row.compiler).RunFullLint(row.text, path);
        EXPECT_FALSE(r.Error.has_value()) << r.Error.value_or("").toStdString();
        QStringList expected = row.expected;
        expected.replaceInStrings("<f>", path);
        // Joined into one string, so that a failure shows the two reports as text rather than as
        // lists.
        EXPECT_EQ(Render(r).join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

TEST(LintService, WithoutCompilerOnlyProgrammaticFindings) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    const LintResult r = Service(Missing()).RunFullLint("module m;\n`ifdef A\nendmodule\n", "/nowhere/m.v");
    CoreEngine::SetLibraryPath({});
    EXPECT_TRUE(r.IverilogMissing);
    EXPECT_FALSE(r.Error.has_value());
    // The open `ifdef is enough to give a warning, so the loop below does not pass on empty lists.
    EXPECT_FALSE(r.Warnings.isEmpty());
    for (const QList<LintResultItem>* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& i : *list) EXPECT_EQ(i.Source, "programmatic");
}

// The hanging compiler would run into its time-out after 1000 ms; the stop comes after about 200
// ms. A cancelled run must give 0 and 0 rather than the part counted so far, which the full run at
// the end shows would not be empty.
TEST(LintService, QuickLintCancelledWhileTheCompilerHangsCountsNothing) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    // The fake compiler takes its behaviour from this variable, so it has to be set before the
    // service starts a run.
    EnvGuard mode("FAKE_IVERILOG_MODE", "hang");
    const LintService service = Service(FAKE_IVERILOG_PATH, 1000);
    QTemporaryDir dir;
    const QString path = dir.filePath("h.v");
    const QString text = "module m;\n`ifdef A\nendmodule\n";
    std::stop_source stop;
    // A start value no run can return, so the comparison with 0 and 0 also proves that the worker
    // wrote its result.
    std::pair<int, int> counts{-1, -1};
    std::thread worker([&] { counts = service.RunQuickLint(text, path, stop.get_token()); });
    // Long enough for the worker to get into the compiler run, and well short of the time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
    // The worker writes counts through a reference, so it has to be joined before the value is
    // read.
    worker.join();
    EXPECT_EQ(counts, std::make_pair(0, 0));
    // Not cancelled: the compiler's finding and the programmatic ones are counted.
    const auto full = service.RunFullLint(text, path);
    EXPECT_EQ(service.RunQuickLint(text, path, std::stop_source().get_token()),
              std::make_pair(int(full.Errors.size()), int(full.Warnings.size())));
    // The fake compiler gives one error before it hangs, and that error is kept although the run
    // ends by time-out.
    EXPECT_EQ(full.Errors.size(), 1);
    EXPECT_TRUE(full.TimedOut);
    CoreEngine::SetLibraryPath({});
}

TEST_F(LintServiceReal, RegUnderAssignIsAnErrorInVerilogDocumentsOnly) {
    // In SystemVerilog a reg is a variable that one continuous assignment may drive; driven by an
    // assign and an always block it still has two drivers.
    const QString text =
        "module top(input a, input b, input clk, output y, output z);\n"
        "reg r;\n"
        "assign r = a;\n"
        "assign y = r;\n"
        "reg s;\n"
        "assign s = b;\n"
        "always @(posedge clk) s <= a;\n"
        "assign z = s;\n"
        "endmodule\n";
    const QStringList twoDrivers = {"E programmatic multi-driver 6 [multi-driver] signal 's' driven by both assign and always"};
    const QStringList regAssign = {
        "E programmatic reg-assign 3 [reg-assign] reg signal 'r' cannot be assigned by continuous assignment (use wire instead)",
        "E programmatic reg-assign 6 [reg-assign] reg signal 's' cannot be assigned by continuous assignment (use wire instead)"};
    // The extension decides the language and its case does not matter: ".SVH" counts as
    // SystemVerilog, while ".v" and an empty path count as Verilog.
    struct Row {
        const char* path;
        QStringList errors;
    } rows[] = {
        {"/p/top.v", twoDrivers + regAssign},
        {"/p/top.sv", twoDrivers},
        {"/p/TOP.SVH", twoDrivers},
        {"", twoDrivers + regAssign},  // no document: Verilog
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const LintResult r = Service(Missing()).RunFullLint(text, row.path);
        // The filter keeps the lines of the error list, so warnings about the same source do not
        // matter here.
        EXPECT_EQ(Render(r).filter(QRegularExpression("^E ")), row.errors);
    }
}

TEST_F(LintServiceReal, UsageTwinsInTheReportOfF5) {
    // The usage rules' error lines of the report as the output pane shows it, whatever the
    // engine adds beside them.
    const auto ruleErrors = [](const QString& text, const QString& name) {
        // The source goes through the formatter as well, so this covers the whole way from text to
        // report line. For a line such as "error:.v_5: [orphan-signal] signal 'x' is ..." the
        // first two words and the text between the first quotes are kept, giving "error:.v_5:
        // [orphan-signal] x".
        const LintResult r = Service(Missing()).RunFullLint(text, "/nowhere/" + name);
        QStringList out;
        for (const QString& line : LintOutputFormatter::FormatSingle(r, name).split("\r\n"))
            if (line.startsWith("error:.v_") &&
                (line.contains("[orphan-signal]") || line.contains("[input-driven]")))
                out << line.section(' ', 0, 1) + " " + line.section('\'', 1, 1);
        return out;
    };
    // A twin is a pair of sources: the legal one must give no error of these two rules, and the
    // faulty one exactly the listed errors.
    for (const UsageTwin& row : kUsageTwins) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ruleErrors(QString::fromUtf8(row.legal), "m.sv"), QStringList{});
        QStringList expected;
        for (const QString& e : row.errors) {
            // "rule 'name' @line" as the report writes it: "error:.v_line: [rule] name".
            const QString rule = e.section(' ', 0, 0), line = e.section('@', 1);
            // An entry "orphan-signal 'x' @5" splits into the rule before the first space, the
            // line after the "@" and the name between the quotes, and becomes "error:.v_5:
            // [orphan-signal] x".
            expected << "error:.v_" + line + ": [" + rule + "] " + e.section('\'', 1, 1);
        }
        // Lists are compared in order, so the entries of a twin have to stand in the order of the
        // report.
        EXPECT_EQ(ruleErrors(QString::fromUtf8(row.faulty), "m.sv"), expected);
    }
}

TEST_F(LintServiceReal, EachNameOfOneLineGetsItsOwnFinding) {
    // Random lists of names declared on one line, each either only tested in a condition (an
    // orphan) or driven and read: F5 reports every orphan of the line, and only those.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        // Between 2 and 6 names, so there is always at least one other name on the line.
        const int n = 2 + int(rng() % 5);
        QStringList names, orphans;
        QString body;
        for (int i = 0; i < n; ++i) {
            const QString name = "s" + QString::number(i);
            names << name;
            // A name in the first branch is tested but neither driven nor read elsewhere, which
            // makes it an orphan. In the second it is driven from a and read by an assign of its
            // own, so it must not be reported.
            if (rng() % 2) {
                orphans << name;
                body += "  always @(posedge clk) if (" + name + ") y <= 1'b1;\n";
            } else {
                body += "  always @(posedge clk) " + name + " <= a;\n  assign z" + QString::number(i) + " = " + name + ";\n";
            }
        }
        const QString text = "module m(input clk, input a, output reg y);\n  reg " + names.join(", ") + ";\n" + body +
                             "endmodule\n";
        // Prints the generated source with a failure, since the round number alone would not show
        // it.
        SCOPED_TRACE(text.toStdString());
        LintResult r;
        Service(Missing()).RunProgrammaticCheck(text, r, "/nowhere/m.v");
        QStringList found;
        for (const LintResultItem& i : r.Errors)
            if (i.Rule == QLatin1StringView("orphan-signal")) found << i.Message.section(u'\'', 1, 1);
        // The findings must also come in the order of declaration, the order in which orphans was
        // filled.
        EXPECT_EQ(found, orphans);
    }
}

namespace {

// The ids of the editor's usage rules.
bool UsageRule(const LintResultItem& i) {
    static const QStringList ids = {"dupli-define", "unused-signal", "unused-port",   "orphan-signal",
                                    "write-only",   "undriven",      "single-signal", "undriv-output",
                                    "input-driven", "sv-blocking-assign", "sv-nonblocking-assign"};
    // An item without a rule, as the compiler's are, is no usage finding; testing Rule first also
    // keeps the dereference valid.
    return i.Rule && ids.contains(*i.Rule);
}

// "rule 'name'" of each finding of F5's programmatic check on the first of `files`, all written to
// one folder, that `keep` keeps.
QStringList Findings(const QList<std::pair<QString, QString>>& files, bool (*keep)(const LintResultItem&)) {
    // Everything is written to one folder so that an `include in the first file can find the
    // others beside it. The list must not be empty, and the folder has to live until the check
    // returns.
    QTemporaryDir dir;
    for (const auto& [name, text] : files) TestFiles::Write(dir, name, text.toUtf8());
    LintResult r;
    // The full path of the first file is passed with the text; without it the check would have no
    // folder in which to look for the includes.
    Service(Missing()).RunProgrammaticCheck(files.first().second, r, dir.filePath(files.first().first));
    // An item that passes keep must carry a rule, because it is read without a test. The name is
    // the text between the first pair of quotes, and it comes out empty when the message quotes
    // nothing.
    QStringList out;
    for (const auto* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& i : *list)
            if (keep(i)) out << *i.Rule + " '" + i.Message.section(u'\'', 1, 1) + "'";
    return out;
}

}  // namespace

namespace {

// Legal code, each shape one that F5 once claimed false findings on (a name written through a
// task's output, a macro or an include, a parameter used only in a delay, a port redeclared with
// its type, a function's result, a hierarchical read).
struct LegalShape {
    const char* name;
    // The first file is the one checked; those after it exist to be included.
    QList<std::pair<QString, QString>> files;
};
// In the first shape val, r, line, s and mem are never assigned directly: system calls such as
// $fscanf write them through their arguments. A scan that took those arguments for reads would
// call the names undriven. The $cast shape is the same case inside a condition, and the increment
// shape has ++ and -- as both read and write.
const std::vector<LegalShape>& LegalShapes() {
    // Built on the first call and kept until the program ends, so both tests that use the shapes
    // can hold references to the rows.
    static const std::vector<LegalShape> rows = {
        {"outputs of system tasks and functions",
         {{"t.sv",
           "module t(output int y);\n"
           "  int seed, val, fd, code, r;\n"
           "  logic [7:0] mem [0:3];\n"
           "  string line, s;\n"
           "  integer dseed;\n"
           "  initial begin\n"
           "    if ($value$plusargs(\"seed=%d\", seed)) y = seed;\n"
           "    fd = $fopen(\"in.txt\", \"r\");\n"
           "    code = $fscanf(fd, \"%d\", val);\n"
           "    code = $sscanf(\"1\", \"%d\", r);\n"
           "    code = $fgets(line, fd);\n"
           "    $readmemh(\"m.hex\", mem);\n"
           "    $sformat(s, \"%0d\", val);\n"
           "    y = $dist_uniform(dseed, 0, 9) + $random(dseed) + r + mem[0] + line.len() + s.len() + code;\n"
           "  end\n"
           "endmodule\n"}}},
        {"the notifier and delayed signals of a timing check",
         {{"t.sv",
           "module t(input logic clk, input logic d, output logic y);\n"
           "  reg notifier;\n"
           "  wire dclk, dd;\n"
           "  logic q1, q2;\n"
           "  specify\n"
           "    $setuphold(posedge clk, d, 1, 1, notifier, , , dclk, dd);\n"
           "  endspecify\n"
           "  always @(notifier) q1 = 1'bx;\n"
           "  always @(posedge dclk) q2 <= dd;\n"
           "  assign y = q1 ^ q2;\n"
           "endmodule\n"}}},
        {"the target of $cast in a condition",
         {{"t.sv",
           "class base; endclass\n"
           "class leaf extends base; endclass\n"
           "module t(output int y);\n"
           "  base b;\n"
           "  leaf l;\n"
           "  initial begin\n"
           "    b = new;\n"
           "    if (!$cast(l, b)) y = 1;\n"
           "    else if (l != null) y = 2;\n"
           "  end\n"
           "endmodule\n"}}},
        {"a write inside a macro's body",
         {{"t.sv",
           "`define CHECK(got, exp) if ((got) !== (exp)) fail = 1'b1;\n"
           "module t(input logic clk, input logic [3:0] a, output logic y);\n"
           "  logic fail;\n"
           "  always @(posedge clk) begin\n"
           "    `CHECK(a, 4'd3)\n"
           "    if (fail) y <= 1'b1;\n"
           "  end\n"
           "endmodule\n"}}},
        {"a write inside an included task",
         {{"t.sv",
           "module t(input logic clk, output logic y);\n"
           "  int cnt;\n"
           "  `include \"tasks.vh\"\n"
           "  always @(posedge clk) begin\n"
           "    count_one;\n"
           "    if (cnt > 10) y <= 1'b1;\n"
           "  end\n"
           "endmodule\n"},
          {"tasks.vh",
           "task count_one;\n"
           "  cnt = cnt + 1;\n"
           "endtask\n"}}},
        {"an include that is not found may drive anything",
         {{"t.sv",
           "module t(input logic clk, output logic y);\n"
           "  logic flag, spare;\n"
           "  `include \"generated.vh\"\n"
           "  always @(posedge clk) if (flag) y <= 1'b1;\n"
           "endmodule\n"}}},
        {"increments in a condition and as a statement",
         {{"t.sv",
           "module t(output logic done);\n"
           "  int loops, n;\n"
           "  initial forever begin\n"
           "    #1;\n"
           "    ++n;\n"
           "    if (++loops > 100 || n-- == 0) done = 1;\n"
           "  end\n"
           "endmodule\n"}}},
        {"ref and inout keep their own direction",
         {{"t.sv",
           "module t(input logic clk, ref int cnt, input logic en, inout wire pad);\n"
           "  always @(posedge clk) if (en) cnt <= cnt + 1;\n"
           "  assign pad = en ? 1'b0 : 1'bz;\n"
           "endmodule\n"}}},
        {"non-ANSI ports redeclared as variables",
         {{"t.sv",
           "module t(clk, o, p);\n"
           "  input clk;\n"
           "  output [31:0] o;\n"
           "  output p;\n"
           "  int o;\n"
           "  logic p;\n"
           "  always @(posedge clk) o <= o + 1;\n"
           "  always @(posedge clk) p <= ~p;\n"
           "endmodule\n"}}},
        {"flop macros, known and unknown",
         {{"t.sv",
           "`define DFF(q, d, clk) always_ff @(posedge clk) q <= d;\n"
           "module t(input logic clk, input logic d, output logic q, output logic r);\n"
           "  logic s;\n"
           "  `DFF(s, d, clk)\n"
           "  `DFF(q, s, clk)\n"
           "  `UNKNOWN_FF(r, d, clk)\n"
           "endmodule\n"}}},
        {"parameters in delays, defparam, overrides, generate conditions and unit ranges",
         {{"t.sv",
           "parameter int UW = 4;\n"
           "module t #(parameter MODE = 1, parameter D = 2, parameter W = 8)\n"
           "  (input logic clk, input logic [W-1:0] d, output logic [W-1:0] q, output logic [UW-1:0] u);\n"
           "  parameter CLK_PERIOD = 10;\n"
           "  parameter MASK = 3;\n"
           "  localparam SLOW = 3;\n"
           "  logic tick = 0;\n"
           "  always #(CLK_PERIOD / 2) tick = ~tick;\n"
           "  generate if (MODE == 1) begin : g1\n"
           "    always_ff @(posedge clk) q <= d;\n"
           "  end endgenerate\n"
           "  wire #(D) late = clk;\n"
           "  assign #SLOW u = {UW{late}};\n"
           "  sub #(.N(W)) s(.clk(tick));\n"
           "  defparam s.INIT = MASK;\n"
           "endmodule\n"
           "module sub #(parameter N = 1, parameter INIT = 0)(input logic clk);\n"
           "  always @(posedge clk) if (N > 2 && INIT == 3) $display(\"n\");\n"
           "endmodule\n"}}},
        {"non-ANSI ports redeclared with net types",
         {{"t.v",
           "module t(clock, rst, a, b, q);\n"
           "  input clock, rst, a, b;\n"
           "  output q;\n"
           "  tri1 clock;\n"
           "  tri0 rst;\n"
           "  wand a;\n"
           "  wor b;\n"
           "  reg q;\n"
           "  always @(posedge clock) q <= rst ? 1'b0 : a & b;\n"
           "endmodule\n"}}},
        {"a function's name assigned in its body",
         {{"t.v",
           "module t(input [3:0] a, output [3:0] y);\n"
           "  function [3:0] inc;\n"
           "    input [3:0] v;\n"
           "    inc = v + 1;\n"
           "  endfunction\n"
           "  function automatic [3:0] dec(input [3:0] v);\n"
           "    dec = v - 1;\n"
           "  endfunction\n"
           "  assign y = a;\n"
           "endmodule\n"}}},
        {"a hierarchical read of a name the module also drives",
         {{"t.v",
           "module t(input clk, output full);\n"
           "  fifo u(.clk(clk));\n"
           "  assign full = u.full;\n"
           "endmodule\n"
           "module fifo(input clk);\n"
           "  reg full = 0;\n"
           "  always @(posedge clk) full <= ~full;\n"
           "endmodule\n"}}},
    };
    // Two of the shapes turn on what the scan can't know. The macro `UNKNOWN_FF has no definition,
    // so its use has to count as a possible driver of r. The file generated.vh is never written,
    // so flag and spare must stay unreported even though the visible text only tests the one and
    // never uses the other.
    return rows;
}

}  // namespace

// The fake engine answers with an empty list, so a finding here can come only from the usage rules
// or the editor's own checks, not from the engine.
TEST_F(LintServiceFake, UsageRulesClaimNothingFalseOnLegalShapes) {
    // Each shape gives no error and none of the usage rules' warnings that would be wrong here.
    fake.scriptLint("[]");
    // Captures nothing, so that it converts to the plain function pointer Findings takes. Warnings
    // of the remaining usage rules, such as single-signal, are let through.
    const auto wrong = [](const LintResultItem& i) {
        return i.Severity == QLatin1StringView("error") ||
               (UsageRule(i) && QStringList{"undriven", "undriv-output", "unused-signal", "dupli-define", "write-only",
                                            "orphan-signal", "unused-port"}
                                    .contains(*i.Rule));
    };
    for (const LegalShape& row : LegalShapes()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Findings(row.files, wrong), QStringList{});
    }
}

// F5's programmatic check as a whole, the engine's checks and the usage rules together.
TEST_F(LintServiceReal, F5ClaimsNoFalseFindingOnLegalShapes) {
    // Beside the usage rules this covers engine ids such as multi-driver, wire-always and
    // comb-loop, whose warnings would be just as wrong on legal code as an error.
    const auto wrong = [](const LintResultItem& i) {
        static const QStringList claims = {"undriven",     "undriv-output", "unused-signal",    "dupli-define",
                                           "write-only",   "orphan-signal", "unused-port",      "multi-driver",
                                           "wire-always",  "comb-loop",     "used-bef-declare", "input-driven"};
        return i.Severity == QLatin1StringView("error") || (i.Rule && claims.contains(*i.Rule));
    };
    for (const LegalShape& row : LegalShapes()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Findings(row.files, wrong), QStringList{});
    }
}

// The counterpart to the legal shapes: leniency towards macros, includes, system tasks and ref
// ports must not hide a real fault next to them.
TEST_F(LintServiceReal, RealFaultsBesideTheLegalShapesAreStillReported) {
    const auto errorOrUsage = [](const LintResultItem& i) {
        return i.Severity == QLatin1StringView("error") || UsageRule(i);
    };
    // In the macro row done is written by `SET and cnt by the included task, which leaves busy as
    // the name that is only tested. In the $display row val is read and never written, and the ref
    // port between clk and en must not take away en's input direction, so the write to en is an
    // error.
    struct Row {
        const char* name;
        QList<std::pair<QString, QString>> files;
        QStringList expected;  // each among the findings
    } rows[] = {
        {"a procedural assignment to a net, also in a generate loop",
         {{"t.v",
           "module t(input clk, input d, output q);\n"
           "  wire w;\n"
           "  always @(posedge clk) w <= d;\n"
           "  genvar i;\n"
           "  wire [1:0] g;\n"
           "  for (i = 0; i < 2; i = i + 1) begin : gl\n"
           "    always @(posedge clk) g[i] <= d;\n"
           "  end\n"
           "  assign q = w ^ g[0] ^ g[1];\n"
           "endmodule\n"}},
         {"wire-always 'w'", "wire-always 'g'"}},
        {"a variable of an always_comb written by another process",
         {{"t.sv",
           "module t(input logic clk, input logic d, output logic q);\n"
           "  logic c;\n"
           "  always_comb c = d;\n"
           "  always @(posedge clk) c <= 1'b0;\n"
           "  assign q = c;\n"
           "endmodule\n"}},
         {"multi-driver 'c'"}},
        {"a reg written from two always blocks, and one only tested",
         {{"t.v",
           "module t(input clk, input d, output reg q);\n"
           "  reg busy;\n"
           "  reg r;\n"
           "  always @(posedge clk) r <= d;\n"
           "  always @(posedge clk) r <= ~d;\n"
           "  always @(posedge clk) if (busy) q <= r;\n"
           "endmodule\n"}},
         {"multi-driver 'r'", "orphan-signal 'busy'"}},
        {"assign to a reg in a Verilog file",
         {{"t.v",
           "module t(input a, output y);\n"
           "  reg r;\n"
           "  assign r = a;\n"
           "  assign y = r;\n"
           "endmodule\n"}},
         {"reg-assign 'r'"}},
        {"a flag only tested beside a macro and an include that write other names",
         {{"t.sv",
           "`define SET(x) x = 1'b1;\n"
           "module t(input logic clk, output logic y);\n"
           "  logic done, busy;\n"
           "  int cnt;\n"
           "  `include \"tasks.vh\"\n"
           "  always @(posedge clk) begin\n"
           "    `SET(done)\n"
           "    count_one;\n"
           "    if (busy || done || cnt > 2) y <= 1'b1;\n"
           "  end\n"
           "endmodule\n"},
          {"tasks.vh",
           "task count_one;\n"
           "  cnt = cnt + 1;\n"
           "endtask\n"}},
         {"orphan-signal 'busy'"}},
        {"a name a system task only reads, and an input driven beside a ref port",
         {{"t.sv",
           "module t(input logic clk, ref int cnt, input logic en);\n"
           "  int val;\n"
           "  always @(posedge clk) begin\n"
           "    $display(\"%0d\", val);\n"
           "    en <= 1'b0;\n"
           "  end\n"
           "endmodule\n"}},
         {"undriven 'val'", "input-driven 'en'"}},
        {"a name declared twice",
         {{"t.sv",
           "module t(input logic a, output logic y);\n"
           "  logic x;\n"
           "  logic x;\n"
           "  assign x = a;\n"
           "  assign y = x;\n"
           "endmodule\n"}},
         {"dupli-define 'x'"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList found = Findings(row.files, errorOrUsage);
        // Only the listed findings are required; a source may raise others too, so the check is
        // for membership and a failure prints the whole list.
        for (const QString& e : row.expected) EXPECT_TRUE(found.contains(e)) << e.toStdString() << "\n" << found.join("\n").toStdString();
    }
}
