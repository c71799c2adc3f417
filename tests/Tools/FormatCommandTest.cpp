// The format command on the offscreen main window: real editors, real files, the shipped engine.
#include "common/TestFiles.h"
#include "Shell/MainForm.h"

#include "Editor/TabManager.h"
#include "Base/CoreEngine.h"
#include "Tools/FakeEngine.h"
#include "Tools/FormatService.h"
#include "Tools/PythonFormatter.h"
#include "Tools/XdcFormatter.h"
#include "common/QuietForm.h"

#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Formatter = FormatService::Formatter;

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool HasColour(const QLabel* label, const QColor& c) { return label->styleSheet().contains(c.name()); }

class FormatCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        w = ShowQuietForm();
        ASSERT_TRUE(w->FirstShowDone());
    }
    void TearDown() override {
        w.reset();
        CoreEngine::SetLibraryPath({});
    }

    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(m_dir, name, bytes); }
    QString Open(const QString& name, const QByteArray& bytes) {
        const QString path = Write(name, bytes);
        w->OpenOrSwitchFile(path);
        return path;
    }
    // F8 formats on a worker: these wait until its result is up.
    void PressF8() {
        w->LeftEditor()->setFocus();
        QTest::keyClick(w->LeftEditor(), Qt::Key_F8);
        WaitFormatted();
    }
    void FormatCode(const std::optional<QString>& path) {
        w->FormatCode(path);
        WaitFormatted();
    }
    void WaitFormatted() { ASSERT_TRUE(QTest::qWaitFor([this] { return !w->FormatBusy(); }, 20000)); }
    // The output tab's text, when the output tab is the one shown.
    QString Output() {
        EXPECT_EQ(w->RightTabs()->ActiveIndex(), 0);
        EXPECT_EQ(w->RightTabs()->ActiveTitle(), MainForm::kOutputTitle);
        return w->RightEditor()->Text();
    }
    QLabel* Main() { return w->StatusLabel(MainForm::StatusSlot::Main); }
    QLabel* Count() { return w->StatusLabel(MainForm::StatusSlot::Format); }

    void ExpectFormatted(const QString& output) {
        EXPECT_EQ(Output().toStdString(), output.toStdString());
        EXPECT_EQ(Main()->text(), "📐 格式化完成！");
        EXPECT_TRUE(HasColour(Main(), QColor(0, 128, 0)));
        EXPECT_TRUE(Count()->text().endsWith("相等")) << Count()->text().toStdString();
        EXPECT_TRUE(HasColour(Count(), QColor(0, 180, 0)));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QuietForm> w;
};

}  // namespace

TEST_F(FormatCommand, F8FormatsTheActiveDocumentByItsKind) {
    const QByteArray verilog("module   m(input a,output b);\n assign b=a;\n     endmodule\n");
    Open("ragged.v", verilog);
    const QString source = w->LeftEditor()->Text();
    PressF8();
    const QString formatted = CoreEngine::FormatVerilog(source);
    ASSERT_NE(formatted, source) << "the engine should change this layout";
    ExpectFormatted(formatted);
    EXPECT_EQ(Count()->text(), QString("非空字符: 输入%1个, 输出%1个, 相等").arg(formatted.simplified().remove(' ').size()));
    EXPECT_EQ(w->LeftEditor()->Text(), source) << "the document itself is never changed";

    Open("pins.xdc", "set_property PACKAGE_PIN E3 [get_ports clk];\nset_property IOSTANDARD LVCMOS33 [get_ports led_out];\n");
    PressF8();
    ExpectFormatted("set_property PACKAGE_PIN E3       [get_ports clk     ];\r\n"
                    "set_property IOSTANDARD  LVCMOS33 [get_ports led_out ];\r\n");

    Open("tool.py", "import sys\nimport os\nprint(a,b)\n");
    PressF8();
    ExpectFormatted("import os\nimport sys\nprint(a, b)\n");
}

// A script formatted by F8 and saved from the output pane still runs: its line ends are its own.
TEST_F(FormatCommand, F8OnAScriptKeepsItsLineEnds) {
    const QString script = "#!/usr/bin/env python3\nimport sys\nimport os\nprint(os.sep,len(sys.argv))\n";
    const QString formatted = "#!/usr/bin/env python3\nimport os\nimport sys\nprint(os.sep, len(sys.argv))\n";
    const struct {
        const char* name;
        const char* eol;
    } rows[] = {{"lf.py", "\n"}, {"crlf.py", "\r\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(row.name, QString(script).replace("\n", row.eol).toUtf8());
        PressF8();
        ExpectFormatted(QString(formatted).replace("\n", row.eol));
    }
    // The LF script saved from the output pane runs through its first line.
    Open("run.py", script.toUtf8());
    PressF8();
    const QString saved = Write("saved.py", Output().toUtf8());
    QFile::setPermissions(saved, QFile::permissions(saved) | QFileDevice::ExeOwner);
    QProcess p;
    p.start(saved, {});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), "/ 1\n");
}

TEST_F(FormatCommand, ConstraintModeFollowsTheLeftPane) {
    // The left pane shows a constraint file while the active document is a Verilog file in the right pane.
    const QByteArray text("set  x   1;\nf(a,b)\n");
    Open("pins.xdc", text);
    w->SetOutput("", 2);
    w->RightTabs()->AddTab("r.v", QString::fromUtf8(text), m_dir.filePath("r.v"), false);
    TabManager::SetLastActive(w->RightTabs());
    ASSERT_EQ(w->ActiveTabMgr(), w->RightTabs());
    FormatCode(std::nullopt);
    ExpectFormatted(XdcFormatter::Format(QString::fromUtf8(text)));
}

TEST_F(FormatCommand, NamedFilesRouteByExtensionAndAreWrittenBackWhenNoTabHoldsThem) {
    // Each formatter changes this text in its own way, keeping every non-blank character.
    const QByteArray text("import b\nimport a\nset  x   1;\nf(a,b)\n");
    const QString input = QString::fromUtf8(text);
    Open("open.v", text);  // held by the left pane
    const QString right = Write("right.v", text);
    w->SetOutput("", 2);
    w->RightTabs()->AddTab("right.v", input, right, false);  // held by the right pane
    struct Row {
        const char* name;
        Formatter formatter;
        bool writtenBack;
    } rows[] = {
        {"A.PY", Formatter::Python, true},       {"top.XDC", Formatter::Constraint, true},
        {"t.sdc", Formatter::Constraint, true},  {"b.tcl", Formatter::Constraint, true},
        {"pins.PCF", Formatter::Constraint, true},  {"ddr.FDC", Formatter::Constraint, true},
        {"notes.txt", Formatter::Verilog, true}, {"right.v", Formatter::Verilog, false},
        {"open.v", Formatter::Verilog, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = row.writtenBack ? Write(row.name, text) : m_dir.filePath(row.name);
        FormatCode(path);
        const QString formatted = FormatService::Run(row.formatter, input);
        if (row.writtenBack) {
            EXPECT_EQ(ReadBytes(path).toStdString(), FormatService::MatchLineEnds(formatted, input).toStdString());
            EXPECT_EQ(Main()->text(), QString("📐 格式化完成！已写回 ") + row.name);
        } else {
            EXPECT_EQ(ReadBytes(path), text);
            ExpectFormatted(formatted);
        }
        EXPECT_TRUE(HasColour(Count(), QColor(0, 180, 0)));
    }
    FormatCode(m_dir.filePath("missing.v"));
    EXPECT_EQ(Main()->text(), "⚠️ 文件不存在");
}

TEST_F(FormatCommand, WriteBackKeepsTheFilesEncodingAndLineEnds) {
    const QString gbkSource = QString::fromUtf8("module top;\n  // 中文注释\nwire   a;\n      assign a=1;\n   endmodule\n");
    const QByteArray gbk = FormatService::Encode(gbkSource, TextEncoding::Gbk);
    const QString path = Write("top.v", gbk);
    FormatCode(path);
    const QByteArray written = ReadBytes(path);
    EXPECT_NE(written, gbk) << "the layout should change";
    QStringDecoder decode("GBK");
    const QString back = decode(written);
    EXPECT_FALSE(decode.hasError());
    EXPECT_EQ(back, CoreEngine::FormatVerilog(gbkSource));
    EXPECT_TRUE(back.contains(QString::fromUtf8("中文注释")));
    EXPECT_EQ(Main()->text(), "📐 格式化完成！已写回 top.v");

    const QString py = Write("lf.py", "import sys\nimport os\nprint(a,b)\n");
    FormatCode(py);
    EXPECT_EQ(ReadBytes(py), QByteArray("import os\nimport sys\nprint(a, b)\n"));

    // The engine writes LF; a CR LF file stays CR LF throughout.
    const QString lf = QStringLiteral("module m;\n   wire a;\n      assign a = 1;\nendmodule\n");
    const QString crlf = Write("crlf.v", QString(lf).replace(u'\n', QStringLiteral("\r\n")).toUtf8());
    FormatCode(crlf);
    EXPECT_EQ(ReadBytes(crlf), CoreEngine::FormatVerilog(lf).replace(u'\n', QStringLiteral("\r\n")).toUtf8());
}

// A labelled end is kept, so the counts agree and the closed file is written back.
TEST_F(FormatCommand, LabelledEndsAreWrittenBack) {
    const QByteArray text("module top;\nwire a;\n  endmodule : top\n");
    const QString path = Write("top.v", text);
    FormatCode(path);
    EXPECT_EQ(ReadBytes(path), QByteArray("module top;\nwire    a   ;\nendmodule : top\n"));
    EXPECT_EQ(Main()->text(), "📐 格式化完成！已写回 top.v");
    EXPECT_TRUE(Count()->text().endsWith("相等")) << Count()->text().toStdString();
}

TEST_F(FormatCommand, LostCodeIsShownButNotWrittenBack) {
    FakeEngine fake;
    fake.scriptFormat(0, 0, "module top;\nwire a;\nendmodule\n");
    CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH);
    const QByteArray text("module top;\nwire a;\nendmodule : top\n");
    const QString path = Write("top.v", text);
    FormatCode(path);
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(Output(), "module top;\nwire a;\nendmodule\n");
    EXPECT_EQ(Main()->text(), "⚠️ 未写回 top.v：非空字符数不一致");
    EXPECT_TRUE(HasColour(Main(), QColor(180, 150, 40)));
    EXPECT_TRUE(Count()->text().endsWith("❌输出错误")) << Count()->text().toStdString();
    EXPECT_TRUE(HasColour(Count(), QColor(255, 100, 100)));
}

TEST_F(FormatCommand, EngineFailureTouchesNeitherDocumentNorFile) {
    FakeEngine fake;
    fake.scriptFormat(-1, -1, "");
    CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH);
    const QByteArray text("module  m;\nendmodule\n");
    const QString path = Write("m.v", text);
    FormatCode(path);
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_TRUE(Output().startsWith(QStringLiteral("# Format error: 格式化失败：格式化器无法排版"))) << Output().toStdString();
    EXPECT_EQ(Main()->text(), QStringLiteral("❌ 格式化失败：格式化器无法排版这段文本（匹配超限或内存不足），原文未改动"));

    // With no library at all, F8 on an open document reports it the same way.
    CoreEngine::SetLibraryPath(m_dir.filePath("gone/liborvane.so"));
    Open("open.v", text);
    const QString before = w->LeftEditor()->Text();
    PressF8();
    EXPECT_TRUE(Output().startsWith("# Format error: ")) << Output().toStdString();
    EXPECT_TRUE(Main()->text().startsWith("❌ "));
    EXPECT_EQ(w->LeftEditor()->Text(), before);
}

TEST_F(FormatCommand, BlankDocumentEmptiesTheOutputAndKeepsTheCount) {
    Open("a.v", "module a;\nendmodule\n");
    PressF8();
    const QString count = Count()->text();
    ASSERT_FALSE(count.isEmpty());
    w->LeftEditor()->SetText(" \n\t\n");  // same tab: a tab switch would empty the label itself
    PressF8();
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Main()->text(), "⚠️ Source file is empty");
    EXPECT_EQ(Count()->text(), count);
}

// F8 on real shapes of each kind of file: the output means what the file meant, and only then
// is the count label green. The document itself is never rewritten.
TEST_F(FormatCommand, F8KeepsWhatEachFileMeans) {
    Open("top.sv",
         "import axi_pkg::*;\nmodule top;\n  wire a;\nsub u_sub (\n  .clk,\n  .rst_n , // reset\n  .d(a),\n  .*\n);\n"
         "endmodule\n");
    const QString sv = w->LeftEditor()->Text();
    PressF8();
    ExpectFormatted("import axi_pkg::*;\nmodule top;\nwire    a   ;\nsub u_sub (\n    .clk,\n"
                    "    .rst_n,         // reset\n    .d     (a  ),\n    .*\n);\nendmodule\n");
    EXPECT_EQ(w->LeftEditor()->Text(), sv);

    const QByteArray qsf("set_location_assignment PIN_V16 -to LEDR[0]\n"
                         "set_location_assignment PIN_AB12 -to LEDR[10]\n"
                         "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]\n");
    Open("pins.qsf", qsf);
    PressF8();
    ExpectFormatted("set_location_assignment PIN_V16  -to LEDR[0]\r\n"
                    "set_location_assignment PIN_AB12 -to LEDR[10]\r\n"
                    "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]\r\n");

    const QString tmpl = "T = \"\"\"module ${name} (\r\n    input  wire clk,   \r\nimport x\r\n);\r\n\"\"\"\r\n";
    Open("gen.py", (tmpl + "emit(T,a)\r\n").toUtf8());
    PressF8();
    ExpectFormatted(tmpl + "emit(T, a)\r\n");
}

// VHDL has no formatter: F8 on an open VHDL document, or on a VHDL file the panel names, leaves
// the output pane, the document and the file as they are and says so.
TEST_F(FormatCommand, VhdlIsLeftAlone) {
    const QByteArray vhdl("architecture rtl of m is\nbegin\n  process (clk)\n  begin\n    if rising_edge(clk) then\n"
                          "      q <= d;\n    end if;\n  end process;\nend architecture;\n");
    for (const char* name : {"m.vhd", "m2.VHDL"}) {
        SCOPED_TRACE(name);
        const QString path = Open(name, vhdl);
        w->SetOutput("earlier output", 0);
        const QString count = Count()->text();
        PressF8();
        EXPECT_EQ(Main()->text(), "⚠️ 格式化仅适用于 Verilog、Python 与约束文件");
        EXPECT_EQ(w->RightEditor()->Text(), "earlier output");
        EXPECT_EQ(Count()->text(), count);
        EXPECT_EQ(w->LeftEditor()->Text(), QString::fromUtf8(vhdl));

        const QString closed = Write(QString("closed_") + name, vhdl);
        Main()->clear();
        FormatCode(closed);
        EXPECT_EQ(Main()->text(), "⚠️ 格式化仅适用于 Verilog、Python 与约束文件");
        EXPECT_EQ(ReadBytes(closed), vhdl);
        EXPECT_EQ(w->RightEditor()->Text(), "earlier output");
    }
}

// F8 on a large file of unclosed blocks formats on a worker: the window takes the keys typed
// meanwhile, refuses a second F8, and does not put up a result for a text the user has since
// changed. Back at the formatted text (Ctrl+Z), F8 shows the engine's answer for it.
TEST_F(FormatCommand, F8LeavesTheWindowAnsweringKeysWhileItRuns) {
    QByteArray text = "module m;\n";
    for (int i = 0; i < 4000; ++i) text += "initial begin\n";
    text += "endmodule\n";
    Open("unclosed.v", text);
    w->SetOutput("earlier output", 0);
    Sci* ed = w->LeftEditor();
    ed->setFocus();
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);

    // Each key is handled as it comes; the result of the format can only come back through the
    // event loop, which does not run between these keys.
    QTest::keyClick(ed, Qt::Key_F8);
    ASSERT_TRUE(w->FormatBusy());
    EXPECT_EQ(Main()->text(), "📐 格式化中...");
    QTest::keyClicks(ed, "//x");
    EXPECT_TRUE(ed->Text().endsWith("endmodule\n//x")) << "keys typed while F8 runs reach the document";
    QTest::keyClick(ed, Qt::Key_F8);
    EXPECT_EQ(Main()->text(), "⚠️ 格式化进行中，请稍候");
    ASSERT_TRUE(w->FormatBusy());

    WaitFormatted();
    EXPECT_EQ(Main()->text(), "⚠️ 格式化期间文档已改动，未使用格式化结果");
    EXPECT_EQ(w->RightEditor()->Text(), "earlier output");
    EXPECT_TRUE(ed->Text().endsWith("endmodule\n//x"));

    for (int i = 0; i < 3; ++i) QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(ed->Text(), QString::fromUtf8(text));
    PressF8();
    try {
        const QString formatted = CoreEngine::FormatVerilog(QString::fromUtf8(text));
        EXPECT_EQ(Output(), formatted);
        EXPECT_EQ(Main()->text(), "📐 格式化完成！");
    } catch (const CoreEngineError& e) {
        EXPECT_EQ(Output(), "# Format error: " + e.Message());
    }
    EXPECT_EQ(ed->Text(), QString::fromUtf8(text)) << "the document itself is never changed";
}

// A Lattice pin file, and an untitled text of its set_io lines, are constraint text: styled as
// such, and F8 takes the constraint formatter.
TEST_F(FormatCommand, LatticePinFilesAreConstraintText) {
    const QByteArray pcf("# 12 MHz clock\nset_io  -nowarn CLK 35\nset_io LEDR_N   11\n");
    const QString aligned = XdcFormatter::Format(QString::fromUtf8(pcf));
    ASSERT_NE(aligned, QString::fromUtf8(pcf));
    Open("icebreaker.pcf", pcf);
    EXPECT_EQ(w->LeftEditor()->DF(QsciScintillaBase::SCI_GETLEXER), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->LeftEditor()->DF(QsciScintillaBase::SCI_GETSTYLEAT, 0) == 65; }))
        << "the comment is styled as constraint text";
    PressF8();
    ExpectFormatted(aligned);

    w->LeftTabs()->AddUntitledTab();
    w->LeftEditor()->SetText(QString::fromUtf8(pcf));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->LeftEditor()->DF(QsciScintillaBase::SCI_GETLEXER), 0);
    PressF8();
    ExpectFormatted(aligned);
}

// Pango's .fdc file is constraint text: styled as such on opening, and F8 takes the constraint
// formatter, not the Verilog one.
TEST_F(FormatCommand, PangoFdcFilesAreConstraintText) {
    const QByteArray fdc("# pins\ndefine_attribute {p:clk} {PAP_IO_LOC} {V9}\n"
                         "define_attribute {p:key[0]}   {PAP_IO_STANDARD} {LVCMOS33}\n");
    const QString aligned = XdcFormatter::Format(QString::fromUtf8(fdc));
    Open("ddr.fdc", fdc);
    EXPECT_EQ(w->LeftEditor()->DF(QsciScintillaBase::SCI_GETLEXER), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->LeftEditor()->DF(QsciScintillaBase::SCI_GETSTYLEAT, 0) == 65; }))
        << "the comment is styled as constraint text";
    PressF8();
    ExpectFormatted(aligned);
    EXPECT_NE(aligned, CoreEngine::FormatVerilog(QString::fromUtf8(fdc)));
}
