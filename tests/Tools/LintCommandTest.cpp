// The lint commands on the offscreen main window: real editors, real files, the built engine and
// the real compiler, or the stand-in compiler held at a gate the test opens.
#include "common/TestFiles.h"
#include "Shell/MainForm.h"

#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Base/ColorTheme.h"
#include "Base/CoreEngine.h"
#include "Tools/EnvGuard.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/LintService.h"
#include "Tools/XilinxDeviceChecker.h"
#include "common/QuietForm.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

// The lint's own folders in the temporary folder.
QStringList LintTempFolders() {
    // Returns folder names, not full paths. Tests compare the list with one taken at the start, so
    // folders left by earlier runs do no harm.
    return QDir(QDir::tempPath()).entryList({"tarvik-tool-*"}, QDir::Dirs | QDir::Hidden);
}

// Gives each test a temporary folder and a shown window, with short helpers for the source on the
// left and the report on the right.
class LintCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The engine's path is static and has to be in place before the window and its first lint
        // exist. TearDown empties it after the window is gone.
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        w = ShowQuietForm();
        ASSERT_TRUE(w->FirstShowDone());
        // The baseline for later checks that a finished lint removed its folder.
        tempBefore = LintTempFolders();
    }
    void TearDown() override {
        w.reset();
        CoreEngine::SetLibraryPath({});
    }

    Sci* LeftEd() const { return w->LeftEditor(); }
    Sci* RightEd() const { return w->RightEditor(); }
    QString Status() const { return w->MainLabelText(); }
    QString Report() const { return RightEd()->Text(); }
    QString Write(const QString& name, const QString& text) { return TestFiles::Write(dir, name, text.toUtf8()); }
    QString Gate(const char* name) const { return dir.filePath(name); }
    // Creates an empty file. Its existence alone is the signal that lets a waiting compiler go on.
    static void Open(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }
    static bool Exists(const QString& path) { return QFile::exists(path); }

    void PressF5() {
        // The shortcut is sent to the source editor, so focus is put there first, whatever pane
        // the previous step used.
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), Qt::Key_F5);
    }
    // Waits for a report holding `piece`; true when it came.
    bool WaitForReport(const QString& piece, int ms = 20000) {
        // An earlier report that holds the same piece ends the wait at once, so tests that lint
        // repeatedly empty the output pane first.
        return QTest::qWaitFor([&] { return Report().contains(piece); }, ms);
    }
    // The style of the byte at `offset` into the first output line holding `piece`.
    int StyleAt(const QString& piece, int offset) {
        // Works on UTF-8 bytes because Scintilla positions are byte offsets. A Chinese character
        // takes three, so an index into a QString would point too early.
        const QByteArray bytes = RightEd()->TextBytes();
        const int at = bytes.indexOf(piece.toUtf8());
        EXPECT_GE(at, 0) << piece.toStdString();
        return int(RightEd()->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(at + offset)));
    }
    // The styles of every byte of `piece` in the output, when they are all one; else -1.
    int StyleOf(const QString& piece) {
        // Counts bytes for the same reason. The result -1 for mixed styles cannot be mistaken for
        // a real style number.
        const int n = int(piece.toUtf8().size());
        const int first = StyleAt(piece, 0);
        for (int i = 1; i < n; ++i)
            if (StyleAt(piece, i) != first) return -1;
        return first;
    }
    void UntitledDocument(const QString& text) {
        // The empty path makes the tab untitled. The zero wait after it lets pending events run
        // before the test presses a key.
        w->LeftTabs()->AddTab("草稿 1", text, QString(), false);
        QTest::qWait(0);
    }

    QTemporaryDir dir;
    std::unique_ptr<QuietForm> w;
    QStringList tempBefore;
};

}  // namespace

TEST(LintStatus, QuickLintCounts) {
    // The rows cover the wording: "1 error" against "2 errors", no mention of a count that is
    // zero, a cross as soon as there is an error, and empty text when nothing was found.
    struct Row {
        int errors, warnings;
        QString text;
    } rows[] = {
        {1, 3, "❌ 1 error, 3 warnings — F5 查看详情"}, {2, 0, "❌ 2 errors — F5 查看详情"},
        {2, 1, "❌ 2 errors, 1 warning — F5 查看详情"}, {0, 1, "⚠ 1 warning — F5 查看详情"},
        {0, 2, "⚠ 2 warnings — F5 查看详情"},          {0, 0, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(MainForm::QuickLintStatusText(r.errors, r.warnings), r.text) << r.errors << r.warnings;
}

TEST(LintStatus, FullLintNeverPassesARunThatFailedOrTimedOut) {
    const QColor red(255, 90, 90), amber(180, 150, 40), green(0, 128, 0);
    // The rows fix the order of precedence: found errors, then a failed call, then a timeout, then
    // warnings, then a pass. The first row has a failed call and a timeout as well, yet shows its
    // counts.
    struct Row {
        int errors, warnings;
        std::optional<QString> error;
        bool timedOut;
        QString text;
        QColor colour;
    } rows[] = {
        {2, 1, "iverilog 调用异常: x", true, "❌ 2 错误, 1 警告", red},
        {0, 1, "iverilog 调用异常: Permission denied", true, "❌ iverilog 调用异常: Permission denied", red},
        {0, 3, {}, true, "⚠️ iverilog 超时 (15s)", amber},
        {0, 1, {}, false, "⚠ 1 警告", amber},
        {0, 0, {}, false, "✅ Lint 通过", green},
    };
    for (const Row& row : rows) {
        LintResult r;
        // The status depends on the list sizes, so empty items are enough.
        for (int i = 0; i < row.errors; ++i) r.Errors << LintResultItem{};
        for (int i = 0; i < row.warnings; ++i) r.Warnings << LintResultItem{};
        r.Error = row.error;
        r.TimedOut = row.timedOut;
        const auto [text, colour] = MainForm::FullLintStatus(r);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(colour, row.colour) << row.text.toStdString();
    }
}

TEST_F(LintCommand, F5ShowsTheColouredReportAndItsPrefixesNavigate) {
    // Each finding sits on a known line: an incomplete if at 2 (latch), two blocking assignments
    // in a clocked block at 5, the second reg x at 7 and a missing expression at 8.
    const QString path = Write("top.v",
                               "module top(input clk, input a, input en, output reg q, output reg r);\n"
                               "always @(*) begin\n"
                               "  if (en) q = a;\n"
                               "end\n"
                               "always @(posedge clk) begin r = a; r = en; end\n"
                               "reg x;\n"
                               "reg x;\n"
                               "assign q = ;\n"
                               "endmodule\n");
    w->OpenOrSwitchFile(path);
    PressF5();
    ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
    const QString report = Report();
    EXPECT_TRUE(report.startsWith("═════════════════ top.v · Lint ══════════════════\r\n")) << report.toStdString();
    // The line break in front pins the prefix to the start of a line. Report lines end in "\r\n".
    EXPECT_TRUE(report.contains("\r\nerror:.v_8: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nwarning:.v_2: [latch] ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nwarning:.v_5: [blocking-assign] ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nwarning:.v_7: [dupli-define] ")) << report.toStdString();
    EXPECT_TRUE(Status().startsWith("❌ ")) << Status().toStdString();
    EXPECT_TRUE(Status().contains(" 错误, ")) << Status().toStdString();
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().contains(QColor(255, 90, 90).name()));

    // 42 is the title style of a report with errors. Prefixes use 22 for errors and 24 for
    // warnings, and a rule tag takes a style of its own.
    EXPECT_EQ(StyleOf("top.v · Lint"), 42);
    EXPECT_EQ(StyleAt("═", 0), 0);
    EXPECT_EQ(StyleOf("error:.v_8: "), 22);
    EXPECT_EQ(StyleOf("warning:.v_2: "), 24);
    EXPECT_EQ(StyleOf("[latch]"), 25);
    EXPECT_EQ(StyleOf("[blocking-assign]"), 31);
    EXPECT_EQ(StyleOf("[dupli-define]"), 30);

    // A click on the error's prefix: the caret on line 8 of the source, with the go-to mark.
    const int at = int(RightEd()->TextBytes().indexOf("error:.v_8: "));
    // The position is a byte offset, and 3 more lands inside the prefix. Emitting the signal
    // stands for the mouse click.
    Q_EMIT RightEd()->HotspotClick(HotspotClickEventArgs{at + 3, 0});
    QTest::qWait(0);
    EXPECT_EQ(LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()), 7);
    // The call returns a bit mask of the markers on the line, hence the test of a single bit.
    EXPECT_TRUE(LeftEd()->SendScintilla(SB::SCI_MARKERGET, 7ul) & (1 << MainForm::kGoToMarker));
}

TEST_F(LintCommand, ReportColoursByLineForm) {
    // One line for each form the colouring must tell apart: plain and tagged findings, an error
    // with a tag, the indented project form, a tag without a colour of its own, and a tag on a
    // line without a prefix.
    const QString report =
        "═════════════════ top.v · Lint ══════════════════\r\n"
        "error:.v_3: syntax error 中文说明\r\n"
        "warning:.v_12: [blocking-assign] sequential always uses '=' (2x), suggest '<='\r\n"
        "warning:.v_4: [dupli-define] 信号 'x' 重复\r\n"
        "error:.v_9: [latch] potential latch\r\n"
        "  b.v:7: error: syntax error\r\n"
        "warning:.v_5: [width-mismatch] w\r\n"
        "plain [undriven] line\r\n";
    w->SetOutput(report, 0);
    struct Row {
        bool errors, warnings;
        int title;
    } rows[] = {{true, true, 42}, {false, true, 41}, {false, false, 40}};
    // The two flags decide the title style alone: 42 with errors, 41 with warnings, 40 with
    // neither. The other styles must come out the same on every pass over the text.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        w->ApplyLintHighlighting(row.errors, row.warnings);
        EXPECT_EQ(StyleOf("top.v · Lint"), row.title);
        EXPECT_EQ(StyleOf("error:.v_3: "), 22);
        EXPECT_EQ(StyleOf("syntax error 中文说明"), 23);  // to the line's last byte
        // The four characters take 12 bytes, so this reads the carriage return behind them, which
        // must stay unstyled.
        EXPECT_EQ(StyleAt("中文说明\r\n", QString("中文说明").toUtf8().size()), 0);
        EXPECT_EQ(StyleOf("warning:.v_12: "), 24);
        EXPECT_EQ(StyleOf("[blocking-assign]"), 31);
        EXPECT_EQ(StyleOf(" sequential always uses '=' (2x), suggest '<='"), 23);
        EXPECT_EQ(StyleOf("[dupli-define]"), 30);
        EXPECT_EQ(StyleOf(" 信号 'x' 重复"), 23);
        // The tag keeps its colour 25 on an error line too.
        EXPECT_EQ(StyleOf("[latch]"), 25);
        EXPECT_EQ(StyleOf("  b.v:7: error: "), 22);
        // This tag has no colour of its own, so it takes the message style 23 together with its
        // text.
        EXPECT_EQ(StyleOf("[width-mismatch] w"), 23);
        // A coloured tag is found even without an error or warning prefix, while the words beside
        // it stay at style 0.
        EXPECT_EQ(StyleOf("[undriven]"), 30);
        EXPECT_EQ(StyleOf("plain "), 0);
    }
    // Hotspots make text clickable. The prefix styles 22 and 24 have to be hotspots for navigation
    // to work, the message style 23 must not be.
    EXPECT_EQ(RightEd()->SendScintilla(SB::SCI_STYLEGETHOTSPOT, 22ul), 1);
    EXPECT_EQ(RightEd()->SendScintilla(SB::SCI_STYLEGETHOTSPOT, 24ul), 1);
    EXPECT_EQ(RightEd()->SendScintilla(SB::SCI_STYLEGETHOTSPOT, 23ul), 0);

    // The warning colour follows the pane's background.
    const QColor base = RightEd()->Styles(32).BackColor();
    // Precondition for the yellow checked next: the channels add up to less than 384, three times
    // 128, so the background counts as dark. The 250, 250, 250 set below adds up to 750.
    ASSERT_LT(base.red() + base.green() + base.blue(), 384);
    EXPECT_EQ(RightEd()->Styles(24).ForeColor(), QColor(255, 255, 0));
    // Style 32 is Scintilla's default style. Changing its background and applying the colours
    // again must switch the warning colour.
    RightEd()->Styles(32).SetBackColor(QColor(250, 250, 250));
    w->ApplyLintHighlighting(false, true);
    for (int s : {24, 30, 41}) EXPECT_EQ(RightEd()->Styles(s).ForeColor(), QColor(255, 179, 255)) << s;
    EXPECT_EQ(RightEd()->Styles(22).ForeColor(), QColor(240, 80, 130));
    // Style 33 is the line number margin, which has to keep the theme's background although the
    // default style was changed.
    EXPECT_EQ(RightEd()->Styles(33).BackColor(), Theme::ColorTheme::Current().EffectiveLineNumBg());
}

TEST_F(LintCommand, UntitledTextGoesThroughATemporaryFileThatIsGoneAfterwards) {
    const QString notExecutable = Write("iverilog", "not a program\n");
    // Without the execute right the file exists but cannot be started, which gives a failed call
    // and not a missing compiler.
    QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
    struct Row {
        const char* name;
        QString compiler;
        QString sectionLine;  // the iverilog section's line
    } rows[] = {
        {"real compiler", "", "✅ iverilog syntax check passed"},
        {"compiler that cannot start", notExecutable, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty path leaves the choice of compiler to the runner, which then takes the real
        // one.
        w->Lint()->Runner().SetIverilogPath(row.compiler);
        // Removes the report of the row before, which would end the wait below too early.
        RightEd()->SetText("");
        UntitledDocument("module m(input a, output y);\nassign y = a;\nendmodule\n");
        PressF5();
        ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
        const QStringList lines = Report().split("\r\n");
        EXPECT_TRUE(lines[0].contains(" 草稿 1 · Lint ")) << lines[0].toStdString();
        // The section's line stays empty when the compiler did not start, so the report makes no
        // statement about syntax.
        EXPECT_EQ(lines[3], row.sectionLine);
        // The temporary folder must be gone by the time the report is shown, after a failed start
        // as well.
        EXPECT_EQ(LintTempFolders(), tempBefore);
        if (row.compiler.isEmpty()) {
            EXPECT_EQ(Status(), "✅ Lint 通过");
        } else {
            EXPECT_FALSE(Report().contains("syntax check passed"));
            EXPECT_TRUE(lines[lines.size() - 2].startsWith("// ⚠️ iverilog 调用异常: ")) << Report().toStdString();
            EXPECT_TRUE(Status().startsWith("❌ iverilog 调用异常: ")) << Status().toStdString();
        }
    }
}

// F5 takes the device check for every constraint extension and for constraint text, Quartus
// assignments included, and the Verilog lint for the rest.
TEST_F(LintCommand, F5RoutesByExtensionAndText) {
    // Expected for constraint files without a pin statement of these four kinds. The set_io lines
    // of the .pcf row are among them.
    const QString nothing =
        "⚠️ 未找到引脚约束（PACKAGE_PIN / IO_LOC / set_location_assignment / PAP_IO_LOC），没有可检查的引脚";
    // Quartus pins are read for the duplicate-pin check; no Xilinx device has them.
    const QString quartusPin = "✅ 通用检查通过(非 Xilinx 引脚文件): 1 个引脚，无重复/语法问题";
    struct Row {
        QString file;  // empty: an untitled document
        QString text;
        bool constraint;
        QString status;  // empty: not looked at
    } rows[] = {
        {"board.qsf",
         "# Pin & Location Assignments\nset_global_assignment -name FAMILY \"Cyclone IV E\"\n"
         "set_location_assignment PIN_E1 -to clk\n",
         true, quartusPin},
        {"pins.xdc", "set_property PACKAGE_PIN Y16 [get_ports clk]\n", true,
         "✅ Device check passed(xc7a100tfgg484): 1 pin(s) all valid"},
        {"timing.sdc", "create_clock -period 10 [get_ports clk]\n", true, nothing},
        {"build.tcl", "# build the design\nputs done\n", true, nothing},
        {"io.pdc", "set_io clk -pinname E3\n", true, ""},
        {"io.adc", "set_pin_assignment { clk } { LOCATION = E3; }\n", true, ""},
        {"io.lpf", "LOCATE COMP \"clk\" SITE \"E3\";\n", true, ""},
        {"io.cst", "IO_LOC \"clk\" E3;\n", true, ""},
        {"icebreaker.pcf", "# 12 MHz clock\nset_io -nowarn CLK 35\nset_io LEDR_N 11\n", true, nothing},
        {"", "set_io CLK 35\nset_io BTN_N 10\n", true, nothing},
        {"", "set_location_assignment PIN_E1 -to clk\n", true, quartusPin},
        {"", "set_global_assignment -name TOP_LEVEL_ENTITY top\n", true, nothing},
        {"top.v", "module top(input clk);\n// set_location_assignment\nendmodule\n", false, ""},
        {"", "module m(input a);\nendmodule // set_global_assignment PIN_E1\n", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.file + " " + row.text).toStdString());
        RightEd()->SetText("");
        if (row.file.isEmpty())
            UntitledDocument(row.text);
        else
            w->OpenOrSwitchFile(Write(row.file, row.text));
        PressF5();
        if (row.constraint) {
            // An untitled document has an empty name, so its heading ends right after the colon
            // and space. The device check has answered when the key press returns, so nothing is
            // waited for here.
            EXPECT_TRUE(Report().startsWith("# Constraint file: " + row.file + "\r\n")) << Report().toStdString();
            if (!row.status.isEmpty()) EXPECT_EQ(Status(), row.status);
        } else {
            // The lint answers later, once the compiler is done.
            ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
            EXPECT_TRUE(Report().contains(" · Lint ")) << Report().toStdString();
        }
    }
}

// VHDL has no lint: F5 on a VHDL document, and "Lint 文件" on a VHDL file, run nothing and
// leave the output pane as it was.
TEST_F(LintCommand, VhdlIsNotLinted) {
    const QString vhdl = "entity m is\n  port (d : in std_logic_vector(7 downto 0));\nend entity;\n";
    w->Lint()->Runner().SetIverilogPath("iverilog");
    // The upper-case name checks that the extension is matched without regard to case.
    for (const char* name : {"m.vhd", "m.vhdl", "M.VHD"}) {
        SCOPED_TRACE(name);
        const QString path = Write(name, vhdl);
        w->OpenOrSwitchFile(path);
        w->SetOutput("earlier report", 0);
        PressF5();
        // Gives a lint that was started by mistake the time to replace the earlier report.
        QTest::qWait(100);
        EXPECT_EQ(Status(), "⚠️ Lint 仅适用于 Verilog、Python 与约束文件");
        EXPECT_EQ(Report(), "earlier report");
        // Clears the message of the F5 attempt, so the next check can be met only by RunLintFile
        // setting it again.
        w->SetMainLabel(QString());
        w->RunLintFile(path);
        QTest::qWait(100);
        EXPECT_EQ(Status(), "⚠️ Lint 仅适用于 Verilog、Python 与约束文件");
        EXPECT_EQ(Report(), "earlier report");
    }
}

TEST_F(LintCommand, BlankDocumentIsRefused) {
    w->SetOutput("earlier report", 0);
    // Spaces, tabs and line breaks alone count as blank.
    UntitledDocument("  \n\t\n");
    PressF5();
    EXPECT_EQ(Status(), "⚠️ Source file is empty");
    QTest::qWait(50);
    EXPECT_EQ(Report(), "earlier report");
}

TEST_F(LintCommand, OfTwoOverlappingRunsTheLaterReportStays) {
    EnvGuard mode("FAKE_IVERILOG_MODE", "gate");
    w->Lint()->Runner().SetIverilogPath(FAKE_IVERILOG_PATH);
    // The duplicate reg x marks this run: its report would hold a dupli-define finding, which the
    // second text cannot cause.
    UntitledDocument("//!gate " + Gate("first") + "\nmodule m;\nreg x;\nreg x;\nendmodule\n");
    PressF5();
    // The first compiler must be running before the text changes, or the two runs would not
    // overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exists(Gate("first") + ".started"); }, 10000));
    // Set after the first compiler has started, so that the log shows the arguments of the second.
    EnvGuard log("FAKE_IVERILOG_LOG", Gate("args.log").toUtf8());
    const QString second = "//!gate " + Gate("second") + "\nmodule m; // 第二次\nendmodule\n";
    LeftEd()->SetText(second);
    PressF5();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exists(Gate("second") + ".started"); }, 10000));
    // Both compilers are still held, so each run has its own folder at this moment.
    EXPECT_EQ(LintTempFolders().size(), tempBefore.size() + 2);
    // The compiler reads the text from a file of its own in an owner-only folder.
    const QString checked = QString::fromUtf8(TestFiles::Read(Gate("args.log"))).trimmed().split('\n').last();
    // The last logged argument is the checked file, with 32 hex digits in its name.
    EXPECT_TRUE(QRegularExpression("/fpga_lint_[0-9a-f]{32}\\.v$").match(checked).hasMatch()) << checked.toStdString();
    // Has to be read before the gate opens, because the folder is removed once the run ends.
    EXPECT_EQ(TestFiles::Read(checked), second.toUtf8());
    const QFileInfo folder(QFileInfo(checked).absolutePath());
    EXPECT_TRUE(LintTempFolders().contains(folder.fileName()));
    // The user flags describe the current user and repeat the owner's rights, so they are masked
    // out. Any right for group or others would make the comparison fail.
    EXPECT_EQ(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The later run is let through first, so the older one ends last and gets its chance to
    // overwrite the report.
    Open(Gate("second"));
    ASSERT_TRUE(WaitForReport("Programmatic checks"));
    const QString later = Report();
    EXPECT_FALSE(later.contains("dupli-define"));
    EXPECT_EQ(Status(), "✅ Lint 通过");

    Open(Gate("first"));
    // The first run's folder disappearing shows that this run has ended. The short wait after it
    // covers a result still on its way to the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LintTempFolders() == tempBefore; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(Report(), later);
    EXPECT_EQ(Status(), "✅ Lint 通过");
}

TEST_F(LintCommand, QuickLintAfterSavesShowsOnlyTheNewestCounts) {
    EnvGuard mode("FAKE_IVERILOG_MODE", "gate");
    w->Lint()->Runner().SetIverilogPath(FAKE_IVERILOG_PATH);
    const QString path = Write("q.v", "module q;\nendmodule\n");
    w->OpenOrSwitchFile(path);
    // Stands in the output pane to show that a lint after saving reports in the status bar alone.
    w->SetOutput("untouched", 0);

    // Two findings of the engine, then one.
    LeftEd()->SetText("//!gate " + Gate("one") + "\nmodule q;\nreg x;\nreg x;\nreg z;\nreg z;\nendmodule\n");
    w->SaveFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exists(Gate("one") + ".started"); }, 10000));
    LeftEd()->SetText("//!gate " + Gate("two") + "\nmodule q;\nreg x;\nreg x;\nendmodule\n");
    w->SaveFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exists(Gate("two") + ".started"); }, 10000));
    // Taken while both compilers are held, so the next change of the status comes from a finished
    // lint.
    const QString saved = Status();

    Open(Gate("two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() != saved; }, 10000));
    const QString newest = Status();
    // The exact number is left open. The newest text is then compared with itself after the older
    // run ends.
    EXPECT_TRUE(newest.startsWith("⚠ ") && newest.endsWith(" warnings — F5 查看详情")) << newest.toStdString();
    // Releases the older run, whose count would be higher, and waits long enough for it to show up
    // if it were not dropped.
    Open(Gate("one"));
    QTest::qWait(500);
    EXPECT_EQ(Status(), newest);
    EXPECT_EQ(Report(), "untouched");

    // A file that is no Verilog starts no lint.
    const QString text = Write("notes.txt", "plain\n");
    w->OpenOrSwitchFile(text);
    LeftEd()->SetText("//!gate " + Gate("three") + "\n");
    w->SaveFile();
    QTest::qWait(500);
    // The text names a gate, so a compiler started on it would have left this file behind.
    EXPECT_FALSE(Exists(Gate("three") + ".started"));
}

TEST_F(LintCommand, ProjectLinesOpenTheirFileAndDoubleClicksNavigate) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("q")));
    QString lines;
    for (int i = 1; i <= 20; ++i) lines += QString("wire w%1;\n").arg(i);
    const QString b = Write("q/b.v", lines);
    LintResult r;
    LintResultItem e;
    e.Severity = "error";
    e.Source = b;
    e.Line = 7;
    e.Message = "syntax error";
    r.Errors << e;
    // The report shows b.v without its folder q, so the formatter is given the window's file map,
    // which a click needs to reach the right path.
    w->SetOutput(LintOutputFormatter::FormatMulti(r, {b}, w->LintFileMap()), 0);
    w->ApplyLintHighlighting(true, false);
    const int at = int(RightEd()->TextBytes().indexOf("  b.v:7: error: syntax error"));
    ASSERT_GE(at, 0);
    // The line starts with two spaces, so 4 bytes in is the v of b.v, inside the clickable prefix.
    Q_EMIT RightEd()->HotspotClick(HotspotClickEventArgs{at + 4, 0});
    QTest::qWait(0);
    // The tab holds its path in normalised form, so the expected path goes through the same
    // function.
    EXPECT_EQ(w->LeftTabs()->ActiveFile(), PathUtil::NormPath(b));
    EXPECT_EQ(LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()), 6);

    // A double-click on the message of a finding line: its line in the document.
    w->SetOutput("header\r\nwarning:.v_12: [latch] potential latch\r\n", 0);
    w->ApplyLintHighlighting(false, true);
    const int message = int(RightEd()->TextBytes().indexOf("potential"));
    // Turns a byte position inside "potential" into a point in the view. The 3 pixels move it from
    // the upper edge into the line.
    const QPoint p(int(RightEd()->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0ul, long(message + 2))),
                   int(RightEd()->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, long(message + 2))) + 3);
    QTest::mouseClick(RightEd()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(RightEd()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::qWait(0);
    EXPECT_EQ(LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()), 11);
    EXPECT_EQ(w->GoToMarkLine(), 11);
}

TEST_F(LintCommand, F5OnAnUnsavedDocumentLintsTheTextOnScreen) {
    Write("defs.vh", "`define ONE 1'b1\n");
    const QString legal = "`include \"defs.vh\"\nmodule top(input a, output y);\nassign y = a & `ONE;\nendmodule\n";
    const QString broken = "`include \"defs.vh\"\nmodule top(input a, output y);\nassign y = ;\nendmodule\n";
    // The saved and the shown text disagree in both directions, so each row fails if the lint
    // reads the file on disk instead of the editor.
    struct Row {
        const char* name;
        QString saved, onScreen;
        bool error;  // at line 3
    } rows[] = {
        {"a syntax error typed, not saved", legal, broken, true},
        {"a syntax error mended, not saved", broken, legal, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Write("top.v", row.saved);
        w->OpenOrSwitchFile(path);
        LeftEd()->SetText(row.onScreen);
        QTest::qWait(0);
        // Without the unsaved mark the row would test the ordinary path of a saved file.
        ASSERT_TRUE(w->LeftTabs()->ActiveDirty());
        RightEd()->SetText("");
        PressF5();
        ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
        const QString report = Report();
        EXPECT_TRUE(report.startsWith("═════════════════ top.v · Lint ══════════════════\r\n")) << report.toStdString();
        // The include beside the real file is found from the copy.
        EXPECT_FALSE(report.contains("Include file")) << report.toStdString();
        EXPECT_EQ(report.contains("\r\nerror:.v_3: "), row.error) << report.toStdString();
        EXPECT_EQ(report.contains("✅ iverilog syntax check passed"), !row.error) << report.toStdString();
        EXPECT_EQ(Status().startsWith("❌ "), row.error) << Status().toStdString();
        EXPECT_EQ(LintTempFolders(), tempBefore);
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The lint works on a copy, so the file on disk has to keep its old content.
        EXPECT_EQ(QString::fromUtf8(saved.readAll()), row.saved);
        // The unsaved mark is cleared before closing. With the tab closed, the next row opens the
        // rewritten top.v from disk and not the old tab.
        w->LeftTabs()->SetActiveDirty(false);
        w->LeftTabs()->CloseTab(w->LeftTabs()->ActiveIndex());
    }
}

TEST_F(LintCommand, EachReportLeadsToTheDocumentItWasMadeFor) {
    QString filler;
    for (int i = 0; i < 12; ++i) filler += "// line\n";
    const QString a = Write("a.v", "module a(input p, output q);\nassign q = p;\nassign q = ;\nendmodule\n");
    const QString b = Write("b.v", filler);
    const QString c = Write("c.v", "module c(input p, output q);\nassign q = p;\n\nassign q = ;\nendmodule\n");
    const QString xdc = Write("pins.xdc", "set_property PACKAGE_PIN E3 [get_ports a]\n"
                                         "set_property PACKAGE_PIN E3 [get_ports b]\n");
    // Clicks two bytes into the first place that holds the piece. A failed ASSERT leaves only this
    // lambda, so the checks after the call still run.
    const auto click = [&](const QString& piece) {
        const int at = int(RightEd()->TextBytes().indexOf(piece.toUtf8()));
        ASSERT_GE(at, 0) << Report().toStdString();
        Q_EMIT RightEd()->HotspotClick(HotspotClickEventArgs{at + 2, 0});
        QTest::qWait(0);
    };
    const auto caretLine = [&] { return LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()); };

    // F5 on a, then a switch to b: the report's line still leads to a.
    w->OpenOrSwitchFile(a);
    PressF5();
    ASSERT_TRUE(WaitForReport("Programmatic checks"));
    w->OpenOrSwitchFile(b);
    ASSERT_EQ(w->LeftTabs()->ActiveFile(), PathUtil::NormPath(b));
    click("error:.v_3: ");
    EXPECT_EQ(w->LeftTabs()->ActiveFile(), PathUtil::NormPath(a));
    EXPECT_EQ(caretLine(), 2);

    // A panel lint of c, a file not open: its line leads to c.
    RightEd()->SetText("");
    w->RunLintFile(c);
    ASSERT_TRUE(WaitForReport("Programmatic checks"));
    click("error:.v_4: ");
    EXPECT_EQ(w->LeftTabs()->ActiveFile(), PathUtil::NormPath(c));
    EXPECT_EQ(caretLine(), 3);

    // A device check of the constraint file, then a switch away: "(line 2)" leads back to it.
    const std::optional<QString> device = XilinxDeviceChecker::CurrentDevice();
    // Without a device the check does not depend on which pins a part has. The setting is static,
    // so the old value is kept.
    XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
    w->OpenOrSwitchFile(xdc);
    PressF5();
    // Put back before the next ASSERT, which could end the test early and leave later tests
    // without a device.
    XilinxDeviceChecker::SetCurrentDevice(device);
    ASSERT_TRUE(WaitForReport("# Constraint file: pins.xdc"));
    w->OpenOrSwitchFile(b);
    click("(line 2)");
    EXPECT_EQ(w->LeftTabs()->ActiveFile(), PathUtil::NormPath(xdc));
    EXPECT_EQ(caretLine(), 1);
}

TEST_F(LintCommand, AFailedProgrammaticCheckNeverPasses) {
    // Replaces the rule stage by one that throws, while the compiler's part still runs as usual.
    w->Lint()->SetRuleStep([](const SignalUsageTable&, const QList<AlwaysAssignment>*) -> QList<LintResultItem> {
        throw std::runtime_error("rules broke");
    });
    w->OpenOrSwitchFile(Write("ok.v", "module ok(input a, output y);\nassign y = a;\nendmodule\n"));
    PressF5();
    ASSERT_TRUE(WaitForReport("Programmatic checks"));
    QTest::qWait(50);
    const QString report = Report();
    EXPECT_TRUE(report.contains("✅ iverilog syntax check passed")) << report.toStdString();
    // An exception means that the rules gave no verdict, so an empty list of findings must not be
    // shown as a pass.
    EXPECT_FALSE(report.contains("✅ all programmatic checks passed")) << report.toStdString();
    EXPECT_TRUE(report.contains("// ⚠️ 程序化检查异常: rules broke")) << report.toStdString();
    // The title takes the error style 42 although there is no finding, because the failure counts
    // as an error.
    EXPECT_EQ(StyleOf("ok.v · Lint"), 42);
    EXPECT_TRUE(Status().startsWith("❌ ")) << Status().toStdString();
    // An empty function takes the throwing step out again.
    w->Lint()->SetRuleStep({});
}

TEST_F(LintCommand, F5TakesTheLanguageFromTheDocument) {
    // A reg under one assign is legal in SystemVerilog, saved or edited on screen; in Verilog it
    // is an error. The ".*" connection drives the child's outputs of the same names.
    const QString text =
        "module producer(input logic clk, output logic valid, output logic [7:0] data);\n"
        "  always_ff @(posedge clk) begin valid <= 1'b1; data <= 8'd3; end\n"
        "endmodule\n"
        "module top(input a, input clk, output y, output reg [7:0] q);\n"
        "  reg r;\n"
        "  assign r = a;\n"
        "  assign y = r;\n"
        "  logic valid;\n"
        "  logic [7:0] data;\n"
        "  producer u_producer (.*);\n"
        "  always @(posedge clk) if (valid) q <= data;\n"
        "endmodule\n";
    // The same text must be judged by the document's name: legal as .sv and .svh, an error as .v.
    struct Row {
        const char* name;
        bool edited;  // the text on screen is not the saved one
        bool error;
    } rows[] = {{"top.sv", false, false}, {"top.sv", true, false}, {"top.svh", false, false}, {"top.v", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.edited ? " (edited)" : ""));
        // For the edited row the saved file is an empty module, so the findings can come only from
        // the text on screen, and the language still has to follow the .sv name.
        const QString path = Write(row.name, row.edited ? QString("module top;\nendmodule\n") : text);
        w->OpenOrSwitchFile(path);
        if (row.edited) {
            LeftEd()->SetText(text);
            QTest::qWait(0);
            ASSERT_TRUE(w->LeftTabs()->ActiveDirty());
        }
        RightEd()->SetText("");
        PressF5();
        ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
        const QString report = Report();
        EXPECT_EQ(report.contains("[reg-assign] reg signal 'r'"), row.error) << report.toStdString();
        // valid and data are driven through the ".*" connection alone. If it were not followed,
        // they would be reported as orphans.
        EXPECT_FALSE(report.contains("orphan")) << report.toStdString();
        EXPECT_EQ(Status().startsWith("❌ "), row.error) << Status().toStdString();
        w->LeftTabs()->SetActiveDirty(false);
        w->LeftTabs()->CloseTab(w->LeftTabs()->ActiveIndex());
    }
}

// Legal designs from vendor IP and module libraries: drivers in generate ifs that exclude each
// other, and "<=" as a comparison inside expressions; both engines and the compiler pass them.
TEST_F(LintCommand, F5PassesExclusiveGenerateDriversAndComparisons) {
    // In the first design N is 32, so one of the two drivers of y exists. In the second, reading
    // "last <= 4'd9" as an assignment would give last a second driver.
    const QString designs[] = {
        "module gen_two (input clk, input [3:0] a, output reg [3:0] y);\n"
        "parameter N = 32;\n"
        "generate if (N == 32) begin : narrow\n"
        "    always @(posedge clk) y <= a;\n"
        "end endgenerate\n"
        "generate if (N == 64) begin : wide\n"
        "    always @(posedge clk) y <= ~a;\n"
        "end endgenerate\n"
        "endmodule\n",
        "module cmp (input clk, input [3:0] a, input [3:0] lim, output reg hit, output reg low);\n"
        "reg [3:0] last;\n"
        "always @(posedge clk) last <= a;\n"
        "always @* begin\n"
        "    hit = (a <= lim) && (last <= 4'd9);\n"
        "end\n"
        "always @* low = a > 4'd1 && last <= 4'd5;\n"
        "endmodule\n",
    };
    int k = 0;
    for (const QString& text : designs) {
        SCOPED_TRACE(text.toStdString());
        // Each design gets a file name of its own, legal0.v and legal1.v, so the second is opened
        // from disk and not found in an open tab.
        w->OpenOrSwitchFile(Write(QString("legal%1.v").arg(k++), text));
        RightEd()->SetText("");
        PressF5();
        ASSERT_TRUE(WaitForReport("Programmatic checks")) << Status().toStdString();
        // Looks for the cross anywhere in the report. Warnings are allowed, since the designs are
        // held to be legal and not free of remarks.
        EXPECT_FALSE(Report().contains("❌")) << Report().toStdString();
        EXPECT_FALSE(Status().startsWith("❌ ")) << Status().toStdString();
    }
}
