/*
 * Builds lint results by hand and compares the text LintOutputFormatter makes of them with the
 * exact lines expected, so neither a compiler nor the check engine runs here. Item and Crlf supply
 * the input and the expected text. A finding's source decides where FormatSingle prints it, under
 * the compiler's divider or the programmatic one. FormatMulti groups findings by file name instead
 * and can fill a map from shown names to full paths.
 */
#include "Tools/LintOutputFormatter.h"

#include <gtest/gtest.h>

namespace {

// The lines as the report writes them: each ends with CR LF.
QByteArray Crlf(const QStringList& lines) {
    // The last line gets its CR LF too, so a list that ends in "" expects one blank line at the
    // end of the report.
    QByteArray out;
    for (const QString& l : lines) out += l.toUtf8() + "\r\n";
    return out;
}

LintResultItem Item(const char* severity, int line, const char* message, const char* source,
                    std::optional<QString> rule = {}) {
    // Compiler findings here have a path as their source and no rule; programmatic ones have the
    // source "programmatic" and a rule id. Some messages are not ASCII, hence fromUtf8.
    LintResultItem i;
    i.Severity = severity;
    i.Line = line;
    i.Message = QString::fromUtf8(message);
    i.Source = source;
    i.Rule = std::move(rule);
    return i;
}

// These dividers are 49 columns wide. "iverilog checks" takes 15 and its two spaces 2, which
// leaves 32, or 16 on each side; "top.v · Lint" takes 12 and leaves 35, so the left gets 17 and
// the right 18.
const QString kTopHeader = "═════════════════ top.v · Lint ══════════════════";
const QString kIverilog = "———————————————— iverilog checks ————————————————";
const QString kProgrammatic = "—————————————— Programmatic checks ——————————————";

}  // namespace

TEST(LintOutputFormatter, SingleFileReports) {
    LintResult clean;

    LintResult missing;
    missing.IverilogMissing = true;

    LintResult timedOut;
    timedOut.TimedOut = true;

    // A compiler that could not start: it checked nothing, so nothing says it passed.
    LintResult notStarted;
    // Error is set while ProgrammaticError stays empty, which puts the failure at the end of the
    // report and leaves the compiler section blank, with the programmatic pass line still printed.
    notStarted.Error = "iverilog 调用异常: execve: Permission denied";

    // The programmatic check failed after a clean compiler run.
    LintResult checkFailed;
    // The same text in both fields marks the failure as the programmatic check's: the compiler
    // keeps its pass line, and the text takes the place of the programmatic one.
    checkFailed.Error = checkFailed.ProgrammaticError = "程序化检查异常: rules broke";

    LintResult mixed;
    mixed.Errors << Item("error", 3, "syntax error", "/p/top.v")
                 << Item("error", 9, "[multi-driver] 'q' 被多处驱动", "programmatic", "multi-driver");
    mixed.Warnings << Item("warning", 5, "implicit definition of wire 'x'.", "/p/top.v")
                   << Item("warning", 12, "[latch] potential latch in combinational always", "programmatic", "latch");
    mixed.RawLines << "warning: Some design elements have no explicit time unit and/or";
    mixed.Error = "程序化检查异常: rules broke";

    struct Row {
        const char* name;
        const LintResult* result;
        // An empty name drops the header divider and the blank line after it, so the report starts
        // at the compiler section.
        QString file;
        QStringList lines;
    } rows[] = {
        {"clean", &clean, "top.v",
         {kTopHeader, "", kIverilog, "✅ iverilog syntax check passed", "", kProgrammatic,
          "✅ all programmatic checks passed"}},
        {"compiler not configured", &missing, "top.v",
         {kTopHeader, "", kIverilog,
          "// ⚠️ iverilog not configured. Set path in Settings → iverilog path to enable syntax checks.", "",
          kProgrammatic, "✅ all programmatic checks passed"}},
        {"time-out without findings", &timedOut, "top.v",
         {kTopHeader, "", kIverilog, "// ⚠️ Timeout (15s)", "", kProgrammatic, "✅ all programmatic checks passed"}},
        {"compiler that could not start", &notStarted, "top.v",
         {kTopHeader, "", kIverilog, "", kProgrammatic, "✅ all programmatic checks passed",
          "// ⚠️ iverilog 调用异常: execve: Permission denied"}},
        {"programmatic check that failed", &checkFailed, "top.v",
         {kTopHeader, "", kIverilog, "✅ iverilog syntax check passed", "", kProgrammatic,
          "// ⚠️ 程序化检查异常: rules broke"}},
        {"every kind, no name", &mixed, "",
         {kIverilog, "error:.v_3: syntax error", "warning:.v_5: implicit definition of wire 'x'.",
          "warning: Some design elements have no explicit time unit and/or", "", kProgrammatic,
          "error:.v_9: [multi-driver] 'q' 被多处驱动", "warning:.v_12: [latch] potential latch in combinational always",
          "// ⚠️ 程序化检查异常: rules broke"}},
        {"untitled tab", &clean, "未命名 1",
         {"════════════════ 未命名 1 · Lint ════════════════", "", kIverilog, "✅ iverilog syntax check passed", "",
          kProgrammatic, "✅ all programmatic checks passed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LintOutputFormatter::FormatSingle(*row.result, row.file).toUtf8(), Crlf(row.lines));
    }
}

// The fill is 49 columns less two spaces and the title's display width, split in half with the odd
// column on the right. Four wide characters take 8, so 39 are left, 19 and 20. A title of 47
// leaves nothing, and one of 48 must not give a negative count: both fills stay empty and the
// title runs over.
TEST(LintOutputFormatter, DividersCentreByDisplayWidth) {
    const QChar dash(LintOutputFormatter::kSectionFill);
    struct Row {
        QString title;
        int left, right;
    } rows[] = {
        {"iverilog checks", 16, 16},
        {"中文标题", 19, 20},          // four wide characters
        {"ｘ＿豈", 20, 21},            // full-width forms and a compatibility ideograph
        {QString(47, 'a'), 0, 0},
        {QString(48, 'a'), 0, 0},
        {"", 23, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(LintOutputFormatter::BuildDivider(row.title, dash),
                  QString(row.left, dash) + " " + row.title + " " + QString(row.right, dash));
    }
    // The characters sit on the edges of the wide ranges: U+2E80 to U+9FFF, U+F900 to U+FAFF and
    // U+FF00 to U+FFEF count two columns, and the neighbours U+2E7F, U+A000, U+F8FF, U+FB00 and
    // U+FFF0 count one. With the "a" the sum is 18.
    EXPECT_EQ(LintOutputFormatter::DisplayWidth(u"a\u2E7F\u2E80\u9FFF\uA000\uF8FF\uF900\uFAFF\uFB00\uFF00\uFFEF\uFFF0"),
              1 + 1 + 2 + 2 + 1 + 1 + 2 + 2 + 1 + 2 + 2 + 1);
}

TEST(LintOutputFormatter, ProjectReport) {
    const QString rule = "// " + QString(55, QChar(0x2550));
    const QStringList files{"/p/a.v", "/p/q/b.v", "/p/c.v"};
    LintResult r;
    // Both findings belong to /p/q/b.v: a file is matched by its name without the folder and
    // without regard to case, so "/p/q/B.v" and a bare "b.v" both hit it. The lines are printed
    // with the spelling of the file list.
    r.Errors << Item("error", 7, "syntax error", "/p/q/B.v") << Item("error", 9, "Unknown module type: x", "b.v");
    // A programmatic warning counts in the summary, "1 warnings", but is listed under no file, so
    // b.v shows 0 warnings.
    r.Warnings << Item("warning", 2, "[unused-signal] s", "programmatic", "unused-signal");

    // The stale entry must be gone afterwards, since the map has to describe this report alone.
    QHash<QString, QString> map{{"stale.v", "/old/stale.v"}};
    EXPECT_EQ(LintOutputFormatter::FormatMulti(r, files, &map).toUtf8(),
              Crlf({rule, "// Lint all: 3 files  |  2 errors  1 warnings  |  2 files passed", rule, "",
                    "━━━ 1. a.v ━━━ ✅ PASSED ━━━", "",
                    "━━━ 2. b.v ━━━ 2 errors, 0 warnings ━━━", "  [iverilog]", "  b.v:7: error: syntax error",
                    "  b.v:9: error: Unknown module type: x", "",
                    "━━━ 3. c.v ━━━ ✅ PASSED ━━━", ""}));
    EXPECT_EQ(map, (QHash<QString, QString>{{"a.v", "/p/a.v"}, {"b.v", "/p/q/b.v"}, {"c.v", "/p/c.v"}}));
}

// A file without findings is PASSED only if the run finished; after a time-out or a failure it is
// NOT CHECKED, and the count of passed files is 0.
TEST(LintOutputFormatter, ProjectReportOfARunThatDidNotFinish) {
    const QString rule = "// " + QString(55, QChar(0x2550));
    const QStringList files{"/p/a.v", "/p/b.v"};
    LintResult timedOut;
    timedOut.TimedOut = true;
    timedOut.Warnings << Item("warning", 4, "implicit definition of wire 'w'.", "/p/a.v");
    timedOut.RawLines << "sorry: constant selects are not supported";
    LintResult failed;
    failed.Error = "iverilog 调用异常: No such file or directory";
    LintResult rawOnly;
    rawOnly.RawLines << "warning: Some design elements have no explicit time unit and/or";
    // The compiler gave up on a's errors; b was checked on its own; a file no run reached.
    LintResult gaveUp;
    gaveUp.StoppedAt = "iverilog gave up after the errors in a.v";
    gaveUp.Errors << Item("error", 2, "syntax error", "/p/a.v");
    // The reason given here is printed under b's own heading, and the summary gains "1 not
    // checked". The time-out and failure rows show NOT CHECKED files without that extra count.
    gaveUp.NotChecked.append({QStringLiteral("/p/b.v"), QStringLiteral("elaboration stopped at the undefined module leaf (b.v:3)")});

    struct Row {
        const char* name;
        const LintResult* result;
        QStringList lines;
    } rows[] = {
        {"time-out", &timedOut,
         {rule, "// Lint all: 2 files  |  0 errors  1 warnings  |  0 files passed", rule, "",
          "// ⚠️ Timeout (15s)", "sorry: constant selects are not supported", "",
          "━━━ 1. a.v ━━━ 0 errors, 1 warnings ━━━", "  [iverilog]", "  a.v:4: warning: implicit definition of wire 'w'.",
          "", "━━━ 2. b.v ━━━ ⚠️ NOT CHECKED ━━━", ""}},
        {"failure", &failed,
         {rule, "// Lint all: 2 files  |  0 errors  0 warnings  |  0 files passed", rule, "",
          "// ⚠️ iverilog 调用异常: No such file or directory", "", "━━━ 1. a.v ━━━ ⚠️ NOT CHECKED ━━━", "",
          "━━━ 2. b.v ━━━ ⚠️ NOT CHECKED ━━━", ""}},
        {"raw lines alone change no count", &rawOnly,
         {rule, "// Lint all: 2 files  |  0 errors  0 warnings  |  2 files passed", rule, "",
          "warning: Some design elements have no explicit time unit and/or", "", "━━━ 1. a.v ━━━ ✅ PASSED ━━━", "",
          "━━━ 2. b.v ━━━ ✅ PASSED ━━━", ""}},
        {"files the compiler never reached", &gaveUp,
         {rule, "// Lint all: 2 files  |  1 errors  0 warnings  |  0 files passed  |  1 not checked", rule, "",
          "// ⚠️ iverilog gave up after the errors in a.v; the files without errors were checked one by one", "",
          "━━━ 1. a.v ━━━ 1 errors, 0 warnings ━━━", "  [iverilog]", "  a.v:2: error: syntax error", "",
          "━━━ 2. b.v ━━━ ⚠️ NOT CHECKED ━━━",
          "// ⚠️ not checked: elaboration stopped at the undefined module leaf (b.v:3)", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LintOutputFormatter::FormatMulti(*row.result, files, nullptr).toUtf8(), Crlf(row.lines));
    }
}

TEST(LintOutputFormatter, SameNamedFilesShareFindingsAndTheMapKeepsTheLaterPath) {
    LintResult r;
    // The finding names /p/x/m.v, yet it appears under both headings, since the bare name m.v is
    // what is compared. The summary still counts it once, and neither file passes.
    r.Errors << Item("error", 1, "syntax error", "/p/x/m.v");
    QHash<QString, QString> map;
    const QString text = LintOutputFormatter::FormatMulti(r, {"/p/x/m.v", "/p/y/m.v"}, &map);
    EXPECT_TRUE(text.contains("━━━ 1. m.v ━━━ 1 errors, 0 warnings ━━━\r\n  [iverilog]\r\n  m.v:1: error: syntax error\r\n"));
    EXPECT_TRUE(text.contains("━━━ 2. m.v ━━━ 1 errors, 0 warnings ━━━\r\n  [iverilog]\r\n  m.v:1: error: syntax error\r\n"));
    EXPECT_TRUE(text.contains("|  1 errors  0 warnings  |  0 files passed"));
    EXPECT_EQ(map, (QHash<QString, QString>{{"m.v", "/p/y/m.v"}}));
}
