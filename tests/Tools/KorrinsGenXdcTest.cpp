// The pin-constraint quick command: recording callbacks around a real offscreen editor, then F9 on
// the real window.
#include "Tools/Korrins.h"

#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/AppPaths.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Shell/MainForm.h"
#include "Tools/XdcGenerator.h"
#include "common/QuietForm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The two rows cover both separators and both standards: clk uses spaces and names no standard, so
// it comes out as LVCMOS33, while led3 uses tabs and keeps its own LVCMOS18.
const char* const kTable = "clk  E3\nled3\tH5\tLVCMOS18\n";
const char* const kXilinxLines =
    "set_property -dict {PACKAGE_PIN E3    IOSTANDARD LVCMOS33} [get_ports { clk            }];\n"
    "set_property -dict {PACKAGE_PIN H5    IOSTANDARD LVCMOS18} [get_ports { led3           }];\n";

int StyleAt(Sci* ed, int pos) { return static_cast<int>(ed->DF(Sci::SCI_GETSTYLEAT, static_cast<uintptr_t>(pos))); }

// Every byte carries a constraint style, and the pin E3 (after "PACKAGE_PIN ") the pin style.
void ExpectConstraintStyles(Sci* ed) {
    // The container lexer leaves styling to the application, so the styles read below were set by
    // the command and not by a built-in lexer.
    EXPECT_EQ(ed->Lexer(), SciRes::LexerContainer);
    const int length = ed->TextLength();
    ASSERT_GT(length, 0);
    for (int i = 0; i < length; ++i) {
        // Bounds are inclusive. A failed ASSERT leaves only this helper, and the calling test goes
        // on.
        const int s = StyleAt(ed, i);
        ASSERT_TRUE(s >= 64 && s <= 74) << "byte " << i << " style " << s;
    }
    // indexOf counts UTF-16 units and the style call counts bytes. The two agree here because the
    // constraint text is ASCII.
    const int pin = ed->Text().indexOf("E3");
    EXPECT_EQ(StyleAt(ed, pin), 64 + 6);
    EXPECT_EQ(StyleAt(ed, pin + 1), 64 + 6);
}

// Fixture that records what the command sends to its callbacks. The callbacks capture this
// fixture, and korrins is declared after editor, so it is destroyed first.
class KorrinsGenXdc : public ::testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<Sci>();
        editor->resize(600, 300);
        editor->show();
        // Starting from the C lexer makes a change of styling visible: success must switch to the
        // container lexer, a message must leave this one.
        editor->SetLexer(SciRes::LexerCFamily);
        // The first callback looks up activeText when it is called, so a test can replace the
        // source text after SetUp.
        korrins = std::make_unique<Korrins>(
            [this] { return activeText(); }, [this] { ++opened; },
            [this](const QString& text) {
                outputs << text;
                // The text really goes into the editor, since the command styles what the editor
                // holds afterwards.
                editor->SetText(text);
            },
            [this](const QString& text) { statuses << text; }, [this] { return editor.get(); },
            [] { return nullptr; });
    }
    // The vendor is static state and would otherwise carry over into the next test.
    void TearDown() override { XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx); }

    void Run(const QString& text) {
        activeText = [text] { return text; };
        korrins->GenXdc();
    }

    std::function<QString()> activeText;
    std::unique_ptr<Sci> editor;
    std::unique_ptr<Korrins> korrins;
    QStringList outputs;
    QStringList statuses;
    int opened = 0;
};

TEST_F(KorrinsGenXdc, MessagesGoToTheStatusWithoutTheirPrefix) {
    struct Case {
        const char* name;
        QString text;
        // Kept as an int so that a row can hold 7, which the generator answers as an unknown
        // vendor.
        int vendor;
        QString output;
        QString status;
    } cases[] = {
        {"blank text", " \r\n\t ", 0, "", "⚠️ 源文件为空"},
        {"no valid pin", "hello world", 0,
         "# [提示] 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格",
         "⚠️ 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格"},
        {"unknown vendor", kTable, 7, "# [错误] 未知厂商", "⚠️ 未知厂商"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outputs.clear();
        statuses.clear();
        opened = 0;
        XdcGenerator::SetCurrentVendor(static_cast<XdcVendor>(c.vendor));
        Run(c.text);
        EXPECT_EQ(opened, 1);
        // Blank text still sends one output, an empty string, which clears the pane. An empty list
        // here would mean that nothing was sent.
        EXPECT_EQ(outputs, QStringList({c.output}));
        // The status drops the bracketed tag of the output and puts a warning sign in its place:
        // "# [错误] 未知厂商" becomes "⚠️ 未知厂商".
        EXPECT_EQ(statuses, QStringList({c.status}));
        EXPECT_EQ(editor->Lexer(), SciRes::LexerCFamily) << "a message is not styled as constraints";
    }
}

TEST_F(KorrinsGenXdc, SuccessStylesTheOutputAsConstraints) {
    Run(kTable);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(outputs, QStringList({kXilinxLines}));
    EXPECT_EQ(statuses, QStringList({"📌 管脚约束生成成功！"}));
    ExpectConstraintStyles(editor.get());
}

TEST_F(KorrinsGenXdc, AFailingCallbackIsReported) {
    // Set directly rather than through Run, which would replace this throwing callback with one
    // that returns text.
    activeText = []() -> QString { throw std::runtime_error("读取失败"); };
    korrins->GenXdc();
    EXPECT_EQ(outputs, QStringList({"# Error: 读取失败"}));
    EXPECT_EQ(statuses, QStringList({"❌ 读取失败"}));
}

TEST(KorrinsGenXdcWindow, F9OnAPastedTable) {
    auto w = std::make_unique<QuietForm>();
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    QLabel* status = w->StatusLabel(MainForm::StatusSlot::Main);

    // The empty path makes this an untitled document, so the command has just its text to go by.
    w->LeftTabs()->AddTab("pins", kTable, QString(), false);
    w->LeftEditor()->setFocus();
    QTest::keyClick(w->LeftEditor(), Qt::Key_F9);
    // The result belongs in the fixed output tab at index 0, which also has to become the active
    // one.
    EXPECT_EQ(w->RightTabs()->ActiveIndex(), 0);
    EXPECT_EQ(w->RightTabs()->ActiveTitle(), MainForm::kOutputTitle);
    EXPECT_EQ(w->RightEditor()->Text(), kXilinxLines);
    EXPECT_EQ(status->text(), "📌 管脚约束生成成功！");
    QTest::qWait(50);  // posted refreshes of the output tab must not undo the colouring
    ExpectConstraintStyles(w->RightEditor());

    XdcGenerator::SetCurrentVendor(XdcVendor::Altera);
    w->LeftEditor()->setFocus();
    QTest::keyClick(w->LeftEditor(), Qt::Key_F9);
    // The conversion has finished when keyClick returns, so the static vendor can go back at once.
    // This test has no fixture to do it.
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    // The same table gives two lines per pin here: E3 becomes PIN_E3, the default standard becomes
    // "3.3-V LVTTL", and LVCMOS18 becomes "1.8 V".
    EXPECT_EQ(w->RightEditor()->Text().toStdString(),
              "set_location_assignment PIN_E3 -to clk\n"
              "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to clk\n"
              "set_location_assignment PIN_H5 -to led3\n"
              "set_instance_assignment -name IO_STANDARD \"1.8 V\" -to led3\n");

    w->LeftTabs()->AddTab("words", "hello world", QString(), false);
    w->LeftEditor()->setFocus();
    QTest::keyClick(w->LeftEditor(), Qt::Key_F9);
    EXPECT_EQ(w->RightEditor()->Text(), "# [提示] 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格");
    EXPECT_EQ(status->text(), "⚠️ 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格");

    // A named file is the constraint command's: one that is missing is reported, not converted.
    w->GenXdcOrTemplate(QStringLiteral("/nonexistent/top.v"));
    EXPECT_EQ(status->text(), "⚠️ 文件不存在");
}

// The names of the course's table beside a module: the other pane's Verilog document, else the
// design panel's top module, else the table's own rule.
TEST(KorrinsGenXdcWindow, F9BesideAModuleFollowsItsPorts) {
    QTemporaryDir program, data, proj;
    // Both paths are global, so they are pointed at temporary folders before the window is built.
    AppPaths::SetProgramDir(program.path());
    AppPaths::SetDataRoot(data.path());
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(proj.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString table = "in1\tM2\nin2\tM1\nsel\tE1\nled3\tA3\n";
    const QByteArray boardText = "module board(input in1, input in2, input sel, output [3:0] led);\nendmodule\n";
    const QString board = write("board.v", boardText);
    // The top module stands second in its file, after a child whose ports are other ones.
    const QString top = write("top.v",
                              "module sub(input in, output [1:0] sel);\nendmodule\n\n"
                              "module top(input in1, input in2, input sel, output [3:0] led);\n"
                              "    sub u(.in(in1), .sel());\nendmodule\n");
    auto w = std::make_unique<QuietForm>();
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    XdcGenerator::SetCurrentVendor(XdcVendor::Altera);
    // Presses F9 and returns the last word of each location line, so "set_location_assignment
    // PIN_M2 -to in1" gives "in1". It depends on the Altera vendor set above.
    const auto f9 = [&] {
        w->LeftEditor()->setFocus();
        QTest::keyClick(w->LeftEditor(), Qt::Key_F9);
        QStringList names;
        for (const QString& line : w->RightEditor()->Text().split(u'\n'))
            if (line.startsWith("set_location_assignment")) names << line.section(' ', -1);
        return names;
    };
    // led3 is no port of the module, but bit 3 of led[3:0] is, hence led[3]. The names come in
    // alphabetical order, not in the table's.
    const QStringList declared = {"in1", "in2", "led[3]", "sel"};

    w->RightTabs()->AddTab("board.v", QString::fromUtf8(boardText), board, false);
    w->LeftTabs()->AddTab("pins", table, QString(), false);
    EXPECT_EQ(f9(), declared) << "beside the other pane's module";
    // The first F9 brought the output tab forward, so board.v is no longer the document shown
    // opposite. By the table's own rule in1 and in2 form a bus, while led3, alone with its stem,
    // keeps its name.
    EXPECT_EQ(f9(), QStringList({"in[1]", "in[2]", "led3", "sel"})) << "no module at hand";

    w->AddFilesToHierarchy({top});
    HierarchyRefresh* r = w->HierarchyRefresher();
    // The hierarchy is built in the background. The panel must show its groups, with no rerun
    // waiting, before its top module can be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r->Building() && !r->RerunPending() && !w->DesignSources()->DisplayedGroups().isEmpty(); }, 10000));
    EXPECT_EQ(f9(), declared) << "beside the design's top module";

    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    // The window goes before the global paths are emptied and before the temporary folders are
    // removed.
    w.reset();
    AppPaths::SetProgramDir(QString());
    AppPaths::SetDataRoot(QString());
}

}  // namespace
