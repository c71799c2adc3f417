// F5, F6 and F7 on Python, constraint and Verilog documents, and the panel's file and project
// lints, on the offscreen main window with the real flake8, python3 and compiler.
#include "common/TestFiles.h"
#include "Shell/MainForm.h"

#include "Editor/TabManager.h"
#include "Hierarchy/HierarchyNode.h"
#include "Base/CoreEngine.h"
#include "Tools/EnvGuard.h"
#include "Tools/LintService.h"
#include "common/QuietForm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

// Folders directly below the given one whose names start with tarvik-tool-, hidden ones included.
// Tests use the list to see that a command's working folder has gone after the run.
QStringList ToolFolders(const QString& tmp = QDir::tempPath()) {
    return QDir(tmp).entryList({"tarvik-tool-*"}, QDir::Dirs | QDir::Hidden);
}

// Each test gets its own folder and window. The helpers press keys and open tabs, then read back
// the status label and the right pane's text.
class PythonCommands : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies use dir and w without
    // checking them first.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        w = ShowQuietForm();
        ASSERT_TRUE(w->FirstShowDone());
    }
    // The window goes first, while the library path is still set; only then is the path cleared
    // for the next test.
    void TearDown() override {
        w.reset();
        CoreEngine::SetLibraryPath({});
    }

    Sci* LeftEd() const { return w->LeftEditor(); }
    QString Status() const { return w->MainLabelText(); }
    QString Report() const { return w->RightEditor()->Text(); }
    QString Write(const QString& name, const QString& text) { return TestFiles::Write(dir, name, text.toUtf8()); }
    // keyClick delivers the key before it returns. What a command does at once can therefore be
    // checked on the next line, while the result of an outside tool has to be waited for.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), key, mods);
    }
    // The empty path is what makes the tab untitled. The zero wait lets queued events run before a
    // key is sent to the new editor.
    void Untitled(const QString& text) {
        w->LeftTabs()->AddTab("草稿 1", text, QString(), false);
        QTest::qWait(0);
    }
    bool WaitForStatus(const QString& piece, int ms = 30000) {
        return QTest::qWaitFor([&] { return Status().contains(piece); }, ms);
    }
    QStringList RightTitles() const {
        QStringList titles;
        for (int i = 0; i < w->RightTabs()->Count(); ++i) titles << w->RightTabs()->GetTabDataNoSave(i)->Title;
        return titles;
    }
    static std::unique_ptr<HierarchyNode> Node(const QString& file) {
        auto n = std::make_unique<HierarchyNode>();
        n->File = file;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<QuietForm> w;
};

}  // namespace

// A file's extension decides before its text does: top.v holds a constraint command and is still
// linted as Verilog, while the same text untitled is taken as a constraint. The extension is
// compared without regard to case, as a.PY shows.
TEST_F(PythonCommands, F5RoutesByPathAndText) {
    struct Row {
        const char* what;
        QString name;  // empty: untitled
        QString text;
        QString marker;  // what the output pane then holds
        // empty: the status is not checked
        QString status;
    } rows[] = {
        {"Python by extension", "a.PY", "x = 1\n", "# 🔍 flake8 \"a.PY\"", "✅ Python 语法检查通过"},
        {"untitled Python", "", "import os\n\n\ndef main():\n    print('x')\n", "# 🔍 flake8 \"MyTarvik_py_",
         "⚠ Python 语法检查通过, 1 警告"},
        {"Python syntax error", "bad.py", "def f(:\n    pass\n", "bad.py:1: error: [flake8/E999]", "❌ Python 语法错误"},
        {"constraint file", "pins.xdc", "# pins\n", "# Constraint file: pins.xdc", ""},
        {"untitled constraint", "", "set_property PACKAGE_PIN E3 [get_ports clk]\n", "# Constraint file: ", ""},
        {"Verilog file with constraint text", "top.v", "set_property PACKAGE_PIN E3 [get_ports clk]\n", "top.v · Lint", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Puts other text in the pane, so that the marker has to come from this row. The marker "#
        // Constraint file: " would otherwise match what the row before it left, "# Constraint
        // file: pins.xdc".
        w->SetOutput("earlier", 0);
        if (r.name.isEmpty())
            Untitled(r.text);
        else
            w->OpenOrSwitchFile(Write(r.name, r.text));
        Key(Qt::Key_F5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Report().contains(r.marker); }, 30000)) << Report().toStdString();
        if (!r.status.isEmpty()) EXPECT_TRUE(WaitForStatus(r.status)) << Status().toStdString();
    }

    // A text of blanks alone counts as empty. The command answers at once by clearing the output
    // and setting the status, so nothing is waited for.
    w->SetOutput("earlier", 0);
    w->OpenOrSwitchFile(Write("empty.py", " \n"));
    Key(Qt::Key_F5);
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(Status(), "⚠️ Source file is empty");
}

// A file that compiles: its style codes are amber warnings named by the file, and each leads to
// its line; an untitled document's lines lead to its tab.
TEST_F(PythonCommands, PythonReportIsColouredAndNavigates) {
    const QString shown = "u.py:2: warning: [flake8/F401] 'os' imported but unused";
    w->OpenOrSwitchFile(Write("u.py", "x = 1\nimport os\n"));
    Key(Qt::Key_F5);
    ASSERT_TRUE(WaitForStatus("⚠ Python 语法检查通过, 2 警告")) << Status().toStdString() << Report().toStdString();
    EXPECT_FALSE(Report().contains("error")) << Report().toStdString();
    EXPECT_FALSE(Report().contains(".v_")) << Report().toStdString();
    // Editor positions are byte offsets. The report's heading holds characters of several bytes,
    // so an index into the QString would point too early in the pane.
    const QByteArray bytes = w->RightEditor()->TextBytes();
    const int at = int(bytes.indexOf(shown.toUtf8()));
    ASSERT_GE(at, 0) << Report().toStdString();
    EXPECT_EQ(w->RightEditor()->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(at)), 24);
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().contains(QColor(180, 150, 40).name()));
    // The caret starts on the first line, so finding it elsewhere shows that the click moved it.
    LeftEd()->SendScintilla(SB::SCI_GOTOPOS, 0ul);
    Q_EMIT w->RightEditor()->HotspotClick(HotspotClickEventArgs{at + 3, 0});
    QTest::qWait(0);
    EXPECT_EQ(LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()), 1);

    Untitled("import os\n\n\n\n\ny = 2\n");
    Key(Qt::Key_F5);
    ASSERT_TRUE(WaitForStatus("⚠ Python 语法检查通过, 2 警告")) << Status().toStdString() << Report().toStdString();
    const qsizetype line = Report().indexOf("[flake8/E303]");
    ASSERT_GE(line, 0) << Report().toStdString();
    LeftEd()->SendScintilla(SB::SCI_GOTOPOS, 0ul);
    Q_EMIT w->RightEditor()->HotspotClick(
        HotspotClickEventArgs{int(w->RightEditor()->TextBytes().indexOf("[flake8/E303]")), 0});
    QTest::qWait(0);
    // The jump must end in the untitled tab itself, not in a tab opened for the temporary file
    // that flake8 read.
    EXPECT_EQ(w->LeftTabs()->ActiveTitle(), "草稿 1");
    EXPECT_EQ(LeftEd()->LineFromPosition(LeftEd()->CurrentPosition()), 5);
}

// The last line is far over ten characters but within flake8's usual limit, so E501 could come
// only from the setup.cfg written here.
TEST_F(PythonCommands, UntitledPythonLintIgnoresConfigurationInTheTemporaryFolder) {
    QTemporaryDir tmp;
    TestFiles::Write(tmp, "setup.cfg", "[flake8]\nmax-line-length = 10\n");
    // QDir::tempPath() follows TMPDIR, so from here on working folders are made below the folder
    // that holds the setup.cfg.
    EnvGuard guard("TMPDIR", tmp.path().toUtf8());
    Untitled("import sys\n\n\nprint(sys.argv)  # a line longer than ten\n");
    Key(Qt::Key_F5);
    ASSERT_TRUE(WaitForStatus("✅ Python 语法检查通过")) << Report().toStdString();
    EXPECT_FALSE(Report().contains("E501"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToolFolders(tmp.path()).isEmpty(); }, 5000));
}

// What F6 writes, pasted into an empty module, compiles with the module: parameters whose values
// name other parameters are declared in the parent first.
TEST_F(PythonCommands, F6TemplatePastedIntoAnEmptyModuleCompiles) {
    // The port q needs B, and B's value needs A, so both must be declared in that order: A = 2,
    // then B = 3, which makes q four bits wide. No port range or other parameter names C, so it
    // gets no localparam.
    const QString module = Write("chain.v",
                                 "module chain #(parameter A = 2, parameter B = A + 1, parameter C = B)\n"
                                 "  (input clk, output [B:0] q);\n  assign q = C;\nendmodule\n");
    w->OpenOrSwitchFile(module);
    Key(Qt::Key_F6);
    ASSERT_EQ(Status(), "✅ Instantiation template generated");
    EXPECT_TRUE(Report().startsWith("localparam A = 2;\nlocalparam B = A + 1;\n\n")) << Report().toStdString();
    const QString parent = Write("parent.v", "module parent;\n" + Report() + "endmodule\n");
    QProcess cc;
    cc.start("iverilog", {"-g2012", "-o", dir.filePath("sim"), module, parent});
    ASSERT_TRUE(cc.waitForFinished(20000));
    EXPECT_EQ(cc.exitCode(), 0) << QString::fromUtf8(cc.readAllStandardError()).toStdString();
}

// F6 and F7 read the includes beside the document (or below its folder), none from elsewhere.
TEST_F(PythonCommands, F6AndF7ReadTheIncludesBesideTheFile) {
    // The module lies in prj. Of its three includes, inc/w.vh is below that folder, ../up.vh is
    // above it, and link.vh sits in it but points to out.vh outside.
    ASSERT_TRUE(QDir(dir.path()).mkpath("prj/inc"));
    Write("up.vh", "parameter U = 2;\n");
    Write("prj/inc/w.vh", "parameter W = 8;\n");
    // A link inside the folder that leads out of it is not read either.
    ASSERT_TRUE(QFile::link(Write("out.vh", "parameter V = 3;\n"), dir.filePath("prj/link.vh")));
    const QString module = Write("prj/inc.v",
                                 "module inc (a, b, c, y);\n`include \"inc/w.vh\"\n`include \"../up.vh\"\n"
                                 "`include \"link.vh\"\n"
                                 "  input [W-1:0] a;\n  input [U:0] b;\n  input [V:0] c;\n  output y;\n"
                                 "  assign y = ^a;\nendmodule\n");
    w->OpenOrSwitchFile(module);
    Key(Qt::Key_F6);
    ASSERT_EQ(Status(), "✅ Instantiation template generated");
    // Only W is declared. U and V stand in port ranges too, but the files that give their values
    // were not read.
    EXPECT_TRUE(Report().startsWith("localparam W = 8;\n\n")) << Report().toStdString();
    w->GenTestbench(module, true);
    EXPECT_TRUE(Report().contains("\r\n    localparam W = 8;\r\n\r\n")) << Report().toStdString();
    EXPECT_FALSE(Report().contains("localparam U")) << Report().toStdString();
    EXPECT_FALSE(Report().contains("localparam V")) << Report().toStdString();
}

TEST_F(PythonCommands, F6MakesTheTemplateOrRunsTheScript) {
    w->OpenOrSwitchFile(Write("m.v", "module m(input a, output y);\nassign y = a;\nendmodule\n"));
    Key(Qt::Key_F6);
    EXPECT_TRUE(Report().contains("m inst1 (\n")) << Report().toStdString();
    EXPECT_EQ(Status(), "✅ Instantiation template generated");

    w->OpenOrSwitchFile(Write("n.v", "module n;\nendmodule\n"));
    Key(Qt::Key_F6);
    EXPECT_EQ(Report(), "// 错误: 未找到 I/O 端口声明");

    // An untitled script runs from a file of its own, which goes afterwards.
    const QStringList before = ToolFolders();
    Untitled("import os\nprint('folder', os.path.basename(os.path.dirname(__file__)))\n");
    Key(Qt::Key_F6);
    EXPECT_EQ(Status(), "▶ Python 运行中...");
    ASSERT_TRUE(WaitForStatus("✅ Python 运行成功")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("# ▶ python \"MyTarvik_py_")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("folder tarvik-tool-")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("# ✅ Run success (exit 0)"));
    // Compared with the list taken before the run and not with an empty one, as other folders of
    // that kind may already be there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToolFolders() == before; }, 5000));

    w->GenInst(Write("fail.py", "raise SystemExit(4)\n"));
    ASSERT_TRUE(WaitForStatus("❌ Python 运行失败"));
    EXPECT_TRUE(Report().contains("# ❌ Run failed (exit 4)"));
}

TEST_F(PythonCommands, F7OpensTestbenchTabs) {
    const QString module = "module m(input clk, input rst_n, output q);\nassign q = rst_n;\nendmodule\n";
    w->OpenOrSwitchFile(Write("m.v", module));
    // Base for the count below: two presses add two tabs, both with the same title, since an
    // unsaved testbench does not make the next one take a suffix.
    const int tabs = w->RightTabs()->Count();
    Key(Qt::Key_F7);
    TabManager::SetLastActive(w->LeftTabs());  // back to the module: the new tab became the active one
    Key(Qt::Key_F7);
    EXPECT_EQ(Status(), "🔬 Testbench 已生成");
    EXPECT_EQ(w->RightTabs()->Count(), tabs + 2);
    EXPECT_EQ(RightTitles().count("🔬 m_tb.v"), 2) << RightTitles().join("|").toStdString();
    const TabInfo* tab = w->RightTabs()->GetTabDataNoSave(w->RightTabs()->Count() - 1);
    EXPECT_TRUE(tab->FilePath.isEmpty());

    // A right-pane file of that name makes the next one take a suffix.
    w->RightTabs()->AddTab("m_tb.v", "", dir.filePath("M_TB.v"), false);
    w->GenTestbench(dir.filePath("m.v"), false);
    EXPECT_TRUE(RightTitles().contains("🔬 m_tb_1.v")) << RightTitles().join("|").toStdString();

    w->GenTestbench(dir.filePath("m.v"), true);
    EXPECT_TRUE(Report().startsWith("`timescale 1 ns/1 ns\r\nmodule m_tb();\r\n")) << Report().toStdString();

    w->OpenOrSwitchFile(Write("s.py", "x = 1\n"));
    Key(Qt::Key_F7);
    EXPECT_EQ(Status(), "⚠️ Testbench 生成仅适用于 Verilog 文件");
    for (const auto& command : {std::function<void()>([&] { w->GenTestbench(dir.filePath("gone.v"), false); }),
                                std::function<void()>([&] { w->GenInst(dir.filePath("gone.py")); }),
                                std::function<void()>([&] { w->RunLintFile(dir.filePath("gone.v")); })}) {
        // All three commands give the same message, so the status is cleared to show that each one
        // sets it itself.
        w->SetMainLabel("");
        command();
        EXPECT_EQ(Status(), "⚠️ 文件不存在");
    }
}

TEST_F(PythonCommands, PanelLintsOfAFileAndAProject) {
    const QString good = Write("a.v", "module a(input x, output y);\nassign y = x;\nendmodule\n");
    const QString bad = Write("b.sv", "module b(input x, output y);\nassign y = ;\nendmodule\n");
    const QString other = Write("c.V", "module c(input x, output y);\nassign y = x;\nendmodule\n");
    const QString vhdl = Write("d.vhd", "entity d is end;\n");

    w->RunLintFile(bad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Report().contains("b.sv · Lint"); }, 30000)) << Report().toStdString();
    EXPECT_TRUE(Status().startsWith("❌ ")) << Status().toStdString();

    auto top = Node(good);
    // The comma runs the command before the status is read. A top node with a file of its own but
    // no children is refused.
    EXPECT_EQ((w->RunLintAll(top.get()), Status()), "⚠️ 无子文件");
    auto vhdlOnly = Node("");
    vhdlOnly->Children.push_back(Node(vhdl));
    {
        EnvGuard log("FAKE_IVERILOG_LOG", dir.filePath("ran").toUtf8());
        w->Lint()->Runner().SetIverilogPath(FAKE_IVERILOG_PATH);
        w->RunLintAll(vhdlOnly.get());
        EXPECT_EQ(Status(), "⚠️ 无 Verilog 文件");
        // Gives a compiler started by mistake time to leave its file.
        QTest::qWait(100);
        EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    }

    // The tree is now a.v, below it b.sv, and below that d.vhd and c.V. The lint reaches all
    // levels and counts three files, as the VHDL one is left out and the capital V is accepted.
    top->Children.push_back(Node(bad));
    top->Children.back()->Children.push_back(Node(vhdl));
    top->Children.back()->Children.push_back(Node(other));
    w->Lint()->Runner().SetIverilogPath("");
    w->RunLintAll(top.get());
    EXPECT_EQ(Status(), "🔍 Lint 所有：3 个文件...");
    ASSERT_TRUE(WaitForStatus("❌ Lint 所有：")) << Report().toStdString();
    EXPECT_EQ(Status(), "❌ Lint 所有：2 错误, 0 警告") << Report().toStdString();
    EXPECT_TRUE(Report().contains("b.sv:2: error: ")) << Report().toStdString();
    // The report uses short file names; this map leads from such a name back to the full path.
    EXPECT_EQ(w->LintFileMap()->value("b.sv"), bad);

    // This file exists but is not executable, so the path is accepted and the start itself fails.
    // The sources of this tree are valid, which leaves that failure as the only thing to report,
    // and it must not read as a pass.
    const QString notExecutable = Write("iverilog", "not a program\n");
    w->Lint()->Runner().SetIverilogPath(notExecutable);
    auto clean = Node(good);
    clean->Children.push_back(Node(other));
    w->RunLintAll(clean.get());
    ASSERT_TRUE(WaitForStatus("❌ iverilog 调用异常: ")) << Status().toStdString();
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().contains(QColor(255, 90, 90).name()));
    EXPECT_FALSE(Report().contains("PASSED")) << Report().toStdString();

    // A path with no file behind it is refused before any run, with advice to set it.
    w->Lint()->Runner().SetIverilogPath(dir.filePath("no-iverilog"));
    for (const auto& command : {std::function<void()>([&] { w->RunLintFile(good); }),
                                std::function<void()>([&] { w->RunLintAll(top.get()); })}) {
        w->SetMainLabel("");
        command();
        EXPECT_EQ(Status(), "⚠️ 请先在 设置 → iverilog 路径 中配置 iverilog.exe");
    }
}
