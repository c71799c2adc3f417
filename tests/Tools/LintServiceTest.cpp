#include "Tools/LintService.h"

#include "common/TestFiles.h"
#include "Tools/CoreEngine.h"
#include "Tools/EnvGuard.h"
#include "Tools/FakeEngine.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/UsageTwins.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <chrono>
#include <thread>

namespace {

// One line per finding: "E|W source rule line message", the rule "-" when none.
QStringList Render(const LintResult& r) {
    QStringList out;
    for (const auto& [tag, list] : {std::pair{"E", &r.Errors}, std::pair{"W", &r.Warnings}})
        for (const LintResultItem& i : *list)
            out << QString(tag) + " " + i.Source + " " + i.Rule.value_or("-") + " " + QString::number(i.Line) + " " +
                       i.Message;
    return out;
}

QString Missing() { return QDir::tempPath() + "/no-such-folder/iverilog"; }

LintService Service(const QString& compiler, int timeoutMs = 15000) {
    return LintService(std::make_unique<IverilogRunner>(compiler, timeoutMs, true));
}

// The real engine and, where a row needs it, the real compiler.
class LintServiceReal : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(ORVANE_LIB_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
    QString Write(const QString& name, const QString& text) { return TestFiles::Write(dir, name, text.toUtf8()); }
    QTemporaryDir dir;
};

class LintServiceFake : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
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
        const LintResult r = service.RunFullLint("module m; endmodule\n", "/nowhere/m.v");
        EXPECT_TRUE(r.IverilogMissing);
        EXPECT_EQ(Render(r), row.expected);
        EXPECT_FALSE(r.Error.has_value());
    }
}

TEST_F(LintServiceFake, CppExceptionLeavesTheOpenConditionalToTheEditor) {
    fake.scriptLint(R"([{"severity":"error","line":0,"check":"cpp-exception","message":"boom"}])");
    LintResult r;
    Service(Missing()).RunProgrammaticCheck("module m;\n`ifdef A\nendmodule\n", r);
    EXPECT_EQ(Render(r), (QStringList{"E programmatic cpp-exception 1 [cpp-exception] boom",
                                      "W programmatic unclosed-cond 2 conditional directive `ifdef unclosed (missing `endif)"}));
}

TEST_F(LintServiceFake, FailingRuleStepKeepsTheEngineFindings) {
    fake.scriptLint(R"([{"severity":"error","line":1,"check":"comb-loop","message":"m"}])");
    LintService service = Service(Missing());
    service.SetRuleStep([](const SignalUsageTable&, const QList<AlwaysAssignment>*) -> QList<LintResultItem> {
        throw std::runtime_error("rules broke");
    });
    const LintResult r = service.RunFullLint("module m;\n`ifdef A\nendmodule\n", "/nowhere/m.v");
    EXPECT_EQ(Render(r), QStringList{"E programmatic comb-loop 2 [comb-loop] m"});
    EXPECT_EQ(r.Error, QString("程序化检查异常: rules broke"));
}

TEST(LintService, EngineThatCannotLoadEndsTheCheckAndKeepsTheCompilerFindings) {
    CoreEngine::SetLibraryPath(QDir::tempPath() + "/no-such-folder/liborvane.so");
    LintResult r;
    LintResultItem compiler;
    compiler.Severity = "error";
    compiler.Source = "/p/a.v";
    compiler.Line = 3;
    compiler.Message = "syntax error";
    r.Errors << compiler;
    r.Error = "iverilog 调用异常: earlier";
    Service(Missing()).RunProgrammaticCheck("module m;\nreg x; reg x;\n`ifdef A\nendmodule\n", r);
    CoreEngine::SetLibraryPath({});
    EXPECT_EQ(Render(r), QStringList{"E /p/a.v - 3 syntax error"});
    ASSERT_TRUE(r.Error.has_value());
    EXPECT_TRUE(r.Error->startsWith("程序化检查异常: ")) << r.Error->toStdString();
    EXPECT_GT(r.Error->size(), QString("程序化检查异常: ").size());
}

TEST_F(LintServiceFake, SameIdOnOneLineKeepsTheEngineItemOverTheRule) {
    // The rule engine's duplicate finding for x is on line 2; the engine says so first.
    fake.scriptLint(R"([{"severity":"warning","line":1,"check":"dupli-define","message":"from the engine"}])");
    LintResult r;
    Service(Missing()).RunProgrammaticCheck("module m(input a, output y);\nreg x; reg x;\nassign y = a;\nendmodule\n", r);
    QStringList duplicates = Render(r).filter(" dupli-define ");
    EXPECT_EQ(duplicates, QStringList{"W programmatic dupli-define 2 [dupli-define] from the engine"});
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
    ASSERT_FALSE(compiler.isEmpty());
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
        const QString path = Write("top.v", row.text);
        const LintResult r = Service(row.compiler).RunFullLint(row.text, path);
        EXPECT_FALSE(r.Error.has_value()) << r.Error.value_or("").toStdString();
        QStringList expected = row.expected;
        expected.replaceInStrings("<f>", path);
        EXPECT_EQ(Render(r).join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

TEST(LintService, WithoutCompilerOnlyProgrammaticFindings) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    const LintResult r = Service(Missing()).RunFullLint("module m;\n`ifdef A\nendmodule\n", "/nowhere/m.v");
    CoreEngine::SetLibraryPath({});
    EXPECT_TRUE(r.IverilogMissing);
    EXPECT_FALSE(r.Error.has_value());
    EXPECT_FALSE(r.Warnings.isEmpty());
    for (const QList<LintResultItem>* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& i : *list) EXPECT_EQ(i.Source, "programmatic");
}

TEST(LintService, QuickLintCancelledWhileTheCompilerHangsCountsNothing) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    EnvGuard mode("FAKE_IVERILOG_MODE", "hang");
    const LintService service = Service(FAKE_IVERILOG_PATH, 1000);
    QTemporaryDir dir;
    const QString path = dir.filePath("h.v");
    const QString text = "module m;\n`ifdef A\nendmodule\n";
    std::stop_source stop;
    std::pair<int, int> counts{-1, -1};
    std::thread worker([&] { counts = service.RunQuickLint(text, path, stop.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
    worker.join();
    EXPECT_EQ(counts, std::make_pair(0, 0));
    // Not cancelled: the compiler's finding and the programmatic ones are counted.
    const auto full = service.RunFullLint(text, path);
    EXPECT_EQ(service.RunQuickLint(text, path, std::stop_source().get_token()),
              std::make_pair(int(full.Errors.size()), int(full.Warnings.size())));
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
        EXPECT_EQ(Render(r).filter(QRegularExpression("^E ")), row.errors);
    }
}

TEST_F(LintServiceReal, UsageTwinsInTheReportOfF5) {
    // The usage rules' error lines of the report as the output pane shows it, whatever the
    // engine adds beside them.
    const auto ruleErrors = [](const QString& text, const QString& name) {
        const LintResult r = Service(Missing()).RunFullLint(text, "/nowhere/" + name);
        QStringList out;
        for (const QString& line : LintOutputFormatter::FormatSingle(r, name).split("\r\n"))
            if (line.startsWith("error:.v_") &&
                (line.contains("[orphan-signal]") || line.contains("[input-driven]")))
                out << line.section(' ', 0, 1) + " " + line.section('\'', 1, 1);
        return out;
    };
    for (const UsageTwin& row : kUsageTwins) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ruleErrors(QString::fromUtf8(row.legal), "m.sv"), QStringList{});
        QStringList expected;
        for (const QString& e : row.errors) {
            // "rule 'name' @line" as the report writes it: "error:.v_line: [rule] name".
            const QString rule = e.section(' ', 0, 0), line = e.section('@', 1);
            expected << "error:.v_" + line + ": [" + rule + "] " + e.section('\'', 1, 1);
        }
        EXPECT_EQ(ruleErrors(QString::fromUtf8(row.faulty), "m.sv"), expected);
    }
}
