// F9, F12 and the device pin check on the offscreen main window: real editors, files and pin data.
#include "common/TestFiles.h"
#include "Shell/MainForm.h"

#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/AppPaths.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XilinxDeviceChecker.h"
#include "Tools/XilinxPinoutLoader.h"
#include "common/QuietForm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

// Runs the constraint commands by key press or by direct call and judges them by what the window
// then shows: the output tab's text and style bytes, the text and colour of the main status label,
// and the caret of the left editor. The fixture gives each test its own folder and window, with
// the source or constraint file on the left and the output or a constraint tab on the right.
// Vendor, device and pin source live outside the window, so a test sets them before the command
// and TearDown puts them back. PrintTo makes googletest show a QString as quoted text when a
// comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using SB = QsciScintillaBase;

// Looks for the colour as QColor::name spells it, "#rrggbb" in lower case: QColor(0, 128, 0) is
// found as #008000. A style sheet writing the same colour another way would not match.
bool HasColour(const QLabel* label, const QColor& c) { return label->styleSheet().contains(c.name()); }

class ConstraintCommands : public ::testing::Test {
protected:
    // The assertions are fatal, so a test body does not start without a usable folder and a window
    // that has finished its first show.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("prog")));
        // Set before the window exists, so it starts with this folder. Pin data that a test writes
        // below prog/pinout/xilinx is found through it.
        AppPaths::SetProgramDir(m_dir.filePath("prog"));
        w = ShowQuietForm();
        ASSERT_TRUE(w->FirstShowDone());
    }
    // The window goes first, while the program folder it was made with is still set.
    void TearDown() override {
        w.reset();
        AppPaths::SetProgramDir({});
        // Vendor, device and pin source are shared by the whole process. Left as a test set them,
        // they would change the next one: several tests expect xc7a100tfgg484 and Xilinx without
        // setting either.
        XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
        XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7a100tfgg484"));
        XilinxPinoutLoader::Shared().SetEmbeddedSource({});
    }

    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(m_dir, name, bytes); }
    void Open(const QString& name, const QByteArray& bytes) { w->OpenOrSwitchFile(Write(name, bytes)); }
    // Focus goes back to the left editor first, so that the key arrives there even after a test
    // has added a tab on the right.
    void Press(Qt::Key key) {
        w->LeftEditor()->setFocus();
        QTest::keyClick(w->LeftEditor(), key);
    }
    // RightEditor gives the editor of the active tab, so the index is checked first: a command
    // that left another tab in front is reported here, not just as a puzzling difference in text.
    QString Output() {
        EXPECT_EQ(w->RightTabs()->ActiveIndex(), 0);
        return w->RightEditor()->Text();
    }
    QLabel* Main() { return w->StatusLabel(MainForm::StatusSlot::Main); }
    QString Status() { return Main()->text(); }
    // The position counts bytes of the UTF-8 document, not characters. Callers must search
    // TextBytes for it; an index into the QString would be off after the first Chinese character
    // or symbol.
    int StyleAt(int pos) {
        return static_cast<int>(w->RightEditor()->DF(SB::SCI_GETSTYLEAT, static_cast<uintptr_t>(pos)));
    }

    // Declared before the window, so it is destroyed after it and the open files outlast their
    // editors.
    QTemporaryDir m_dir;
    std::unique_ptr<QuietForm> w;
};

// Both functions are static and need no window, hence a plain TEST without the fixture.
TEST(ConstraintDocumentTests, ConstraintFilesAndText) {
    // The last extension decides, whatever its case: a.xdc.v is a source file, and a bare "xdc"
    // has no extension at all.
    struct PathCase {
        const char* path;
        bool constraint;
    } paths[] = {{"a.xdc", true}, {"A.SDC", true},  {"/x/b.Cst", true}, {"a.tcl", true},    {"a.QSF", true},
                 {"a.pdc", true}, {"a.adc", true},  {"a.lpf", true},    {"B.FDC", true},    {"xdc", false},     {"a.xdc.v", false},
                 {"a.ucf", false}, {"", false}};
    for (const PathCase& c : paths) EXPECT_EQ(MainForm::IsConstraintFile(c.path), c.constraint) << c.path;
    // Commands count as whole words and in any case, so my_get_ports does not match. The text with
    // a module stays a source although its comment says get_ports. An IO_LOC line alone is not
    // recognised here, though F12 reads that form.
    struct TextCase {
        const char* text;
        bool constraint;
    } texts[] = {
        {"set_property PACKAGE_PIN E3 [get_ports clk]", true},
        {"CREATE_CLOCK -period 10 [get_ports clk]", true},
        {"set_false_path -from a", true},
        {"set_location_assignment PIN_E1 -to clk", true},
        {"set_global_assignment -name FAMILY \"Cyclone IV E\"", true},
        {"  \r\n\t", false},
        {"", false},
        {"module top(input clk); // get_ports", false},
        {"MODULE x", false},
        {"module", false},
        {"IO_LOC \"clk\" E3;", false},
        {"my_get_ports x", false},
    };
    for (const TextCase& c : texts) EXPECT_EQ(MainForm::LooksLikeConstraint(c.text), c.constraint) << c.text;
}

TEST_F(ConstraintCommands, F9WritesTheTemplateAndF12FindsEveryBitConstrained) {
    // One row for each bit: 1 for clk, 4 for data and 1 for uart_tx1 make 6. The status counts
    // declarations instead, which gives 3.
    Open("top.v", "module top(input clk, input [3:0] data, output uart_tx1);\nendmodule\n");
    Press(Qt::Key_F9);
    EXPECT_EQ(Output().count("XXXX"), 6 + 1);  // six rows and the header's hint
    // Names are padded to line up the closing brace: uart_tx1 takes 8 characters and 7 spaces, and
    // q[1] in a later test takes 4 and 11.
    EXPECT_TRUE(Output().contains("[get_ports { uart_tx1       }]"));
    EXPECT_EQ(Status(), "📝 XDC 模板已生成（3 个端口，厂商: Xilinx）");
    EXPECT_TRUE(HasColour(Main(), QColor(0, 128, 0)));
    EXPECT_EQ(w->RightEditor()->Lexer(), SciRes::LexerContainer);  // constraint colouring
    // F9 left the output tab in front, so F12 reads the template itself as the constraints. The
    // match goes by port name, so rows still holding XXXX count as constrained.
    Press(Qt::Key_F12);
    EXPECT_EQ(Status(), "✅ 端口匹配(输出面板约束): 6 个端口均已约束");
    EXPECT_TRUE(HasColour(Main(), QColor(0, 180, 0)));
}

// F9 has two results, a template for a module and pin constraints for a table of ports and pins.
// The word input in a third column is enough to keep a row from being taken as such a table, and
// without a module it ends in the error.
TEST_F(ConstraintCommands, F9TellsModulesFromPortTables) {
    struct Case {
        const char* name;
        QByteArray text;
        QString output;  // a prefix
        QString status;
    } cases[] = {
        {"untitled text with a module", "module top(input clk);", "# ── XDC Constraint Template",
         "📝 XDC 模板已生成（1 个端口，厂商: Xilinx）"},
        {"a port table with a direction column", "clk\tE3\tinput\n", "// Error: 未找到 I/O 端口声明",
         "❌ 未找到 I/O 端口声明"},
        {"a port table", "clk\tE3\n", "set_property -dict {PACKAGE_PIN E3", "📌 管脚约束生成成功！"},
    };
    for (const Case& c : cases) {
        // An untitled tab for each case, so no file extension can influence the choice; the text
        // alone decides.
        w->NewFile();
        w->LeftEditor()->SetText(QString::fromUtf8(c.text));
        Press(Qt::Key_F9);
        EXPECT_TRUE(Output().startsWith(c.output)) << c.name << ": " << Output().toStdString();
        EXPECT_EQ(Status(), c.status) << c.name;
    }
    w->NewFile();
    // Blanks and line ends alone count as an empty source, and F9 stops with a warning.
    w->LeftEditor()->SetText(" \n");
    Press(Qt::Key_F9);
    EXPECT_EQ(Status(), "⚠️ Source file is empty");
}

TEST_F(ConstraintCommands, F9WithAPathReadsTheFile) {
    // A missing file is reported in the status before anything is generated.
    w->GenXdcOrTemplate(m_dir.filePath("absent.v"));
    EXPECT_EQ(Status(), "⚠️ 文件不存在");
    // The file starts with a UTF-8 byte order mark, which must not hide the word module behind it.
    // The range [1:0] is spelt out from its high bit, while the status counts q as one port.
    w->GenXdcOrTemplate(Write("m.sv", "\xEF\xBB\xBFmodule m(output [1:0] q);"));
    EXPECT_TRUE(Output().contains("[get_ports { q[1]           }]"));
    EXPECT_EQ(Status(), "📝 XDC 模板已生成（1 个端口，厂商: Xilinx）");
    // The vendor is read at each call, so the same window now writes Gowin's IO_LOC form.
    XdcGenerator::SetCurrentVendor(XdcVendor::Gowin);
    w->GenXdcOrTemplate(Write("m.v", "module m(input a);"));
    EXPECT_TRUE(Output().contains("IO_LOC \"a\" XXXX;"));
    EXPECT_EQ(Status(), "📝 XDC 模板已生成（1 个端口，厂商: Gowin）");
}

// A file that exists but cannot be read takes another path than a missing one: the message goes to
// the output as well as to the status.
TEST_F(ConstraintCommands, F9OnAnUnreadableFileEndsInTheErrorOutput) {
    w->GenXdcOrTemplate(TestFiles::UnreadableFile());
    EXPECT_TRUE(Output().startsWith("// Error: ")) << Output().toStdString();
    EXPECT_TRUE(Status().startsWith("❌ "));
}

TEST_F(ConstraintCommands, F12ReportsTheThreeOutcomesByItsLabel) {
    Open("top.v", "module top(input clk, input [1:0] d);\nendmodule\n");
    // Gives the output tab a text of its own. If F12 brought that tab to the front, the last check
    // of the loop would read this word instead of the constraints.
    w->SetOutput("placeholder", 0);
    // Covers clk, d[0] and d[1], the 3 bits of the module. The lines for d set no pin, which shows
    // that a get_ports mention is enough for the comparison.
    const QByteArray all = "set_property PACKAGE_PIN E3 [get_ports clk]\n[get_ports d[0]]\n[get_ports d[1]]\n";
    struct Case {
        const char* name;
        QString title;
        QByteArray text;
        // Whether the tab has a path. With one, the status names the file; without one, it calls
        // the text pasted on the right.
        bool file;
        // Missing ports are counted in bits and the Verilog side in declarations: with clk alone,
        // both bits of d are missing although the module has 2 ports. In the pasted text zz is the
        // 1 surplus.
        QString status;
        QColor colour;
    } cases[] = {
        {"a constraint file", "pins.xdc", all, true, "✅ 端口匹配(pins.xdc): 3 个端口均已约束", QColor(0, 180, 0)},
        {"pasted text", "new 9", all + "[get_ports zz]\n", false,
         "❌ 端口超额(右侧粘贴约束): 1 多余 + 0 缺失（Verilog 2 端口）", QColor(255, 60, 60)},
        {"missing bits", "new 9", "[get_ports clk]", false,
         "⚠️ 端口缺少(右侧粘贴约束): 2 缺失（Verilog 2 端口，XDC 1 已约束）",
         QColor(255, 180, 0)},
        {"a file that holds nothing of constraints", "notes.xdc", "hello", true,
         "⚠️ 约束(notes.xdc)中没有已知形式的约束行（F12 读取 get_ports、IO_LOC、set_location_assignment 与 "
         "define_attribute {p:…}），未做端口比对",
         QColor(255, 180, 0)},
        {"text that is no constraint", "new 9", "hello", false,
         "⚠️ 右侧未找到约束内容：请打开/拖入 .xdc 文件，或在右侧粘贴含 get_ports/set_property "
         "的约束",
         QColor(180, 150, 40)},
    };
    for (const Case& c : cases) {
        // A file without a known constraint is still taken as constraints because of its
        // extension, and gets the message about missing lines. The same text pasted is not
        // accepted as constraints at all.
        const QString path = c.file ? Write(c.title, c.text) : QString();
        w->RightTabs()->AddTab(c.title, QString::fromUtf8(c.text), path, false);
        Press(Qt::Key_F12);
        EXPECT_EQ(Status(), c.status) << c.name;
        EXPECT_TRUE(HasColour(Main(), c.colour)) << c.name;
        EXPECT_EQ(w->RightEditor()->Text(), QString::fromUtf8(c.text)) << c.name << ": nothing goes to the output";
    }
}

// LOC on a port is its pin, a wildcard names no port, and a bus of a hundred million bits is
// counted, not spelt out.
TEST_F(ConstraintCommands, F12ReadsLocAndWildcardsAndCountsAWideBus) {
    // The module has 100000001 bits. The two LOC lines cover clk and d[7], so 99999999 are
    // missing. The line with d[*] neither covers the bus nor adds a surplus port.
    Open("top.v", "module top #(parameter W = 100000000) (input clk, input [W-1:0] d);\nendmodule\n");
    const QByteArray text = "set_property LOC E3 [get_ports clk]\n"
                            "set_property -dict {LOC A1 IOSTANDARD LVCMOS33} [get_ports d[7]]\n"
                            "set_property IOSTANDARD LVCMOS33 [get_ports {d[*]}]\n";
    w->RightTabs()->AddTab("pins.xdc", QString::fromUtf8(text), Write("pins.xdc", text), false);
    Press(Qt::Key_F12);
    EXPECT_EQ(Status(), "⚠️ 端口缺少(pins.xdc): 99999999 缺失（Verilog 2 端口，XDC 2 已约束）");
}

TEST_F(ConstraintCommands, F12RefusesWhatItCannotCheckAndTheWindowLives) {
    // The right side holds a valid constraint throughout, so each refusal below comes from the
    // left tab or the vendor.
    w->SetOutput("set_property PACKAGE_PIN E3 [get_ports clk]", 0);
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        XdcVendor vendor;
        QString status;
    } cases[] = {
        {"an empty left tab", "e.v", " \n", XdcVendor::Xilinx, "⚠️ 请先打开 Verilog 文件"},
        {"a constraint tab on the left", "a.xdc", "set_property x", XdcVendor::Xilinx,
         "⚠️ 当前标签是约束文件，请先切回 Verilog 标签再按 F12"},
        {"a Python file on the left", "a.py", "print(1)\n", XdcVendor::Xilinx,
         "⚠️ 请先打开 Verilog 文件（.v/.sv/.svh）"},
        {"another vendor", "m.v", "module m(input clk);", XdcVendor::Altera,
         "❌ port extractor for vendor Altera not supported yet"},
        {"a module without ports", "n.v", "module n;\nendmodule", XdcVendor::Xilinx, "❌ 未找到 I/O 端口声明"},
    };
    for (const Case& c : cases) {
        // Set for every row, so that Altera does not carry over to the row after it.
        XdcGenerator::SetCurrentVendor(c.vendor);
        Open(c.file, c.text);
        Press(Qt::Key_F12);
        EXPECT_EQ(Status(), c.status) << c.name;
    }
    // The state after the last row: a module without ports is an error in red, and the window is
    // still there after all the refusals.
    EXPECT_TRUE(HasColour(Main(), QColor(255, 60, 60)));
    EXPECT_TRUE(w->isVisible());
}

// The status when the check has read no pin. It is expected both for a file without any pin line
// and for pin lines in a form the check does not read.
const QString kNoXilinxPins =
    "⚠️ 未找到引脚约束（PACKAGE_PIN / IO_LOC / set_location_assignment / PAP_IO_LOC），没有可检查的引脚";

// The closing line of the report in the same case. It takes the place of the line with the check
// mark, so that zero errors do not read as a pass.
const QString kNothingChecked =
    "# ⚠ No pin constraint (PACKAGE_PIN, IO_LOC, set_location_assignment, PAP_IO_LOC) found: no pin was checked";

// Y16 is an ordinary pin of xc7a100tfgg484 and B6 a transceiver pin, so the first line is accepted
// and the second gives one error.
const QByteArray kYB =
    "set_property -dict {PACKAGE_PIN Y16 IOSTANDARD LVCMOS33} [get_ports clk]\n"
    "set_property -dict {PACKAGE_PIN B6 IOSTANDARD LVCMOS33} [get_ports tx]\n";

// The third line adds the malformed pin E3_X, which gives the one warning beside the error for B6.
// No device is set here; the one in the report is the one TearDown restores.
TEST_F(ConstraintCommands, DeviceCheckOfTheShippedDataColoursItsReport) {
    Open("约束.xdc", kYB + "set_property PACKAGE_PIN E3_X [get_ports y]\n");
    w->CheckFpgaDevice(w->LeftTabs());
    const QString out = Output();
    const QString error = "#   ❌(line 2) Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port tx)";
    EXPECT_TRUE(
        out.startsWith("# Constraint file: 约束.xdc\r\n# ── FPGA Device Pin Check Result ──\r\n"
                       "# Device: xc7a100tfgg484\r\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains(error + "\r\n")) << out.toStdString();
    EXPECT_EQ(Status(), "⚠️ Device check(xc7a100tfgg484): 1 error(s) + 1 warning(s)");

    QTest::qWait(50);  // posted refreshes of the output tab must not undo the colouring
    // Searched as bytes because style positions are byte offsets, and this report holds Chinese
    // characters and symbols of three bytes each.
    const QByteArray bytes = w->RightEditor()->TextBytes();
    EXPECT_EQ(w->RightEditor()->Lexer(), SciRes::LexerContainer);
    const int errorLine = static_cast<int>(bytes.indexOf(error.toUtf8()));
    const int mark = static_cast<int>(bytes.indexOf("(line 2)"));
    const int warning = static_cast<int>(bytes.indexOf("#   ⚠(line 3)"));
    // An absent line would give -1, and the style checks would then ask for positions outside the
    // text.
    ASSERT_GE(errorLine, 0);
    // The styles used here are 28 for the heading lines, 26 for an error, 27 for a warning and 29
    // for the line mark inside either.
    EXPECT_EQ(StyleAt(0), 28);
    EXPECT_EQ(StyleAt(static_cast<int>(bytes.indexOf("\r\n")) - 1), 28);  // the last byte of 约束.xdc
    EXPECT_EQ(StyleAt(errorLine), 26);
    EXPECT_EQ(StyleAt(mark - 1), 26);
    EXPECT_EQ(StyleAt(mark), 29);
    EXPECT_EQ(StyleAt(mark + 7), 29);
    EXPECT_EQ(StyleAt(mark + 8), 26);
    EXPECT_EQ(StyleAt(warning), 27);
    EXPECT_EQ(StyleAt(warning + 7), 29);                                     // after "#   " and the three bytes of ⚠
    EXPECT_EQ(StyleAt(static_cast<int>(bytes.indexOf("\r\n\r\n")) + 2), 0);  // the empty line stays plain
    EXPECT_TRUE(w->RightEditor()->DF(SB::SCI_STYLEGETHOTSPOT, 29));

    // A click on the mark jumps to the constraint's line in the left editor.
    Sci* ed = w->RightEditor();
    // Offset 3 falls on a letter inside the mark, and the 3 pixels added to y below move the click
    // from the top edge of the line into it.
    const int x = static_cast<int>(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, mark + 3));
    const int y = static_cast<int>(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, mark + 3)) + 3;
    QTest::mouseClick(ed->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->LeftEditor()->LineFromPosition(w->LeftEditor()->CurrentPosition()) == 1; }, 2000));
}

// A transceiver's reference clock balls are ports like any clock; its data balls are not. Each
// finding, and a double-click on it, gives the line that sets the pin, not the port's first mention.
TEST_F(ConstraintCommands, DeviceCheckTakesReferenceClocksAndPointsAtThePinLine) {
    Open("pcie.xdc", "create_clock -period 10.000 [get_ports sys_clk_p]\n"
                     "set_false_path -to [get_ports pci_tx_p]\n"
                     "set_property PACKAGE_PIN F10 [get_ports sys_clk_p]\n"
                     "set_property PACKAGE_PIN E10 [get_ports sys_clk_n]\n"
                     "set_property PACKAGE_PIN B6 [get_ports pci_tx_p]\n");
    Press(Qt::Key_F5);
    const QString error =
        "#   ❌(line 5) Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port pci_tx_p)";
    // One error for three pins: F10 and E10, the reference clock, pass, and B6 does not.
    EXPECT_TRUE(Output().contains("# Errors: 1  Warnings: 0\r\n")) << Output().toStdString();
    EXPECT_TRUE(Output().contains(error + "\r\n")) << Output().toStdString();
    EXPECT_EQ(Status(), "⚠️ Device check(xc7a100tfgg484): 1 error(s) + 0 warning(s)");

    Sci* ed = w->RightEditor();
    const int mark = static_cast<int>(ed->TextBytes().indexOf("(line 5)"));
    ASSERT_GE(mark, 0);
    const int x = static_cast<int>(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, mark + 3));
    const int y = static_cast<int>(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, mark + 3)) + 3;
    // The single click is covered by the test before; a double-click must end on the same line and
    // not be upset by its own first click.
    QTest::mouseDClick(ed->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->LeftEditor()->LineFromPosition(w->LeftEditor()->CurrentPosition()) == 4; }, 2000));
}

TEST_F(ConstraintCommands, DeviceCheckTellsGroundAndMissingBallsOfTheShippedData) {
    // The part comment names another package than the device in the settings, and the status shows
    // that the comment was followed. E3 is legal there, so just A12 and W99 are reported.
    Open("arty.xdc", "# part: xc7a100tcsg324\n"
                     "set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk]\n"
                     "set_property -dict {PACKAGE_PIN A12 IOSTANDARD LVCMOS33} [get_ports led]\n"
                     "set_property -dict {PACKAGE_PIN W99 IOSTANDARD LVCMOS33} [get_ports sw]\n");
    w->CheckFpgaDevice(w->LeftTabs());
    EXPECT_TRUE(Output().contains("#   ❌(line 3) Pin A12 is a GND pin, cannot be used as regular I/O (port led)\r\n"
                                  "#   ❌(line 4) Pin W99 does not exist in device xc7a100tcsg324\r\n"))
        << Output().toStdString();
    EXPECT_EQ(Status(), "⚠️ Device check(xc7a100tcsg324): 2 error(s) + 0 warning(s)");
}

// The device comes from the file's comment, else from the menu, else there is none and the general
// checks run. A part is looked up without its dash, speed or temperature grade, yet the messages
// show it as written: xc7a35t-csg324-1 is checked with the data of xc7a35tcsg324.
TEST_F(ConstraintCommands, DeviceCheckFindsItsDevice) {
    const QByteArray e3 = "set_property PACKAGE_PIN E3 [get_ports clk]\n";
    struct Case {
        const char* name;
        QByteArray text;
        // Empty means that no device is set, which is a valid state and not a failure.
        std::optional<QString> menuDevice;
        // The vendor matters once a device is known: Altera without a device passes the general
        // check, while Altera with xc7a35tcsg324 is refused.
        XdcVendor vendor;
        QString status;
        // The last line of the output without its line ends. For a check that could not run, this
        // is the status message as a comment.
        QString lastLine;
    } cases[] = {
        {"the comment beats the menu", e3 + "# part: xc7a35tcsg324\n", QString("xcbogus"), XdcVendor::Xilinx,
         "✅ Device check passed(xc7a35tcsg324): 1 pin(s) all valid", "# ✅ All pin constraints are valid"},
        {"no device: generic check", e3, std::nullopt, XdcVendor::Altera,
         "✅ 通用检查通过(未设型号): 1 个引脚，无重复/语法问题", "# ✅ All pin constraints are valid"},
        {"no device, no pin constraint", "set_global_assignment -name FAMILY x\n", std::nullopt,
         XdcVendor::Altera, kNoXilinxPins, kNothingChecked},
        {"no device with issues", e3 + "[get_ports x]]\n", std::nullopt, XdcVendor::Xilinx,
         "⚠️ 通用检查(未设型号): 1 错误 + 0 警告",
         "# ⚠ Found 1 error(s) + 0 warning(s), please review"},
        {"a device under another vendor", e3, QString("xc7a35tcsg324"), XdcVendor::Altera,
         "⚠️ 当前厂商（Altera）暂不支持引脚检查",
         "# ⚠️ 当前厂商（Altera）暂不支持引脚检查"},
        {"a device without data", e3, QString("xc7k999tffg999"), XdcVendor::Xilinx,
         "⚠️ Pin data CSV not found for device xc7k999tffg999",
         "# ⚠️ Pin data CSV not found for device xc7k999tffg999"},
        // Parts as Vivado writes them are checked against their device's data.
        {"a part with its grade in the comment", e3 + "# part: xc7a35tcsg324-1\n", QString("xc7k999tffg999"),
         XdcVendor::Xilinx, "✅ Device check passed(xc7a35tcsg324-1): 1 pin(s) all valid",
         "# ✅ All pin constraints are valid"},
        {"a part with its grade in the menu", e3, QString("xc7a35tcsg324-2L"), XdcVendor::Xilinx,
         "✅ Device check passed(xc7a35tcsg324-2L): 1 pin(s) all valid", "# ✅ All pin constraints are valid"},
        {"a part without data", e3, QString("xc7k999tffg999-2"), XdcVendor::Xilinx,
         "⚠️ Pin data CSV not found for device xc7k999tffg999-2",
         "# ⚠️ Pin data CSV not found for device xc7k999tffg999-2"},
        // The file's own device, without data, is named; the menu's device is not checked instead.
        {"a dashed part without data", e3 + "# part: xc7k999t-ffg999-1\n", QString("xc7a35tcsg324"),
         XdcVendor::Xilinx, "⚠️ Pin data CSV not found for device xc7k999t-ffg999-1",
         "# ⚠️ Pin data CSV not found for device xc7k999t-ffg999-1"},
        {"a dashed part with data", e3 + "# part: xc7a35t-csg324-1\n", QString("xc7k999tffg999"), XdcVendor::Xilinx,
         "✅ Device check passed(xc7a35t-csg324-1): 1 pin(s) all valid", "# ✅ All pin constraints are valid"},
        {"a part with a temperature grade", e3 + "# part: xc7a35ticsg324-1L\n", QString("xc7k999tffg999"),
         XdcVendor::Xilinx, "✅ Device check passed(xc7a35ticsg324-1L): 1 pin(s) all valid",
         "# ✅ All pin constraints are valid"},
        {"a full-width colon", e3 + "# 器件：xc7k999tffg999\n", QString("xc7a35tcsg324"), XdcVendor::Xilinx,
         "⚠️ Pin data CSV not found for device xc7k999tffg999",
         "# ⚠️ Pin data CSV not found for device xc7k999tffg999"},
        {"an empty file", " \n", QString("xc7a35tcsg324"), XdcVendor::Xilinx, "⚠️ Constraint file is empty",
         "# ⚠️ Constraint file is empty"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own file, c0.xdc, c1.xdc and so on, so no row meets the tab of an
        // earlier one, and the first line of the report proves which file was checked.
        const QString name = QString("c%1.xdc").arg(n++);
        Open(name, c.text);
        XilinxDeviceChecker::SetCurrentDevice(c.menuDevice);
        XdcGenerator::SetCurrentVendor(c.vendor);
        w->CheckFpgaDevice(w->LeftTabs());
        EXPECT_EQ(Status(), c.status) << c.name;
        QString out = Output();
        while (out.endsWith('\n') || out.endsWith('\r')) out.chop(1);
        EXPECT_TRUE(out.startsWith("# Constraint file: " + name + "\r\n")) << c.name;
        // With no line end left, lastIndexOf gives -1 and the comparison takes the whole text from
        // 0.
        EXPECT_EQ(out.mid(out.lastIndexOf('\n') + 1), c.lastLine) << c.name;
    }
    XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    Open("none.xdc", e3);
    // Without a device the report says so twice: in a notice above the heading and again in the
    // place of the device name.
    XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
    w->CheckFpgaDevice(w->LeftTabs());
    EXPECT_TRUE(
        Output().contains("# ⚠️ No FPGA device set — only duplicate-pin & syntax checks run. Set device for "
                          "pin-existence/Bank checks.\r\n# ── FPGA Device Pin Check Result ──\r\n"
                          "# Device: (not set — duplicate-pin & syntax checks only)\r\n"));
}

// Anlogic's pin files hold no pin of a form the check reads: F5 checks no pin there, with or
// without a device, and neither the report nor the status calls that a pass.
TEST_F(ConstraintCommands, F5OnAFileWithoutXilinxPinsChecksNothing) {
    struct Row {
        const char* file;
        QByteArray text;
        // One row with a device and one without: the result must be the same, so the device cannot
        // be what stops the check.
        std::optional<QString> device;
    } rows[] = {
        {"anlogic.adc", "set_pin_assignment { clk } { LOCATION = P34; IOSTANDARD = LVCMOS33; }\n",
         QString("xc7a35tcsg324")},
        {"anlogic2.adc", "set_pin_assignment { clk } { LOCATION = P34; }\n", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        Open(r.file, r.text);
        XilinxDeviceChecker::SetCurrentDevice(r.device);
        Press(Qt::Key_F5);
        const QString out = Output();
        EXPECT_TRUE(out.startsWith(QString("# Constraint file: ") + r.file + "\r\n")) << out.toStdString();
        // The counts of errors and warnings are both 0 here, which alone would look like a clean
        // result; the line after them says that nothing was checked.
        EXPECT_TRUE(out.contains("# Constrained pins: 0\r\n# Errors: 0  Warnings: 0\r\n\r\n" + kNothingChecked + "\r\n"))
            << out.toStdString();
        EXPECT_FALSE(out.contains("✅")) << out.toStdString();
        EXPECT_EQ(Status(), kNoXilinxPins);
        // 27 is the style of warnings.
        EXPECT_EQ(StyleAt(static_cast<int>(w->RightEditor()->TextBytes().indexOf(kNothingChecked.toUtf8()))), 27);
    }
}

// Gowin, Quartus and Pango pin files: F5 reads their pins for the duplicate-pin check, with or
// without a device, and never checks them against a Xilinx device.
TEST_F(ConstraintCommands, F5ChecksThePinsOfOtherVendorsFiles) {
    struct Row {
        const char* file;
        QByteArray text;
        // Two of the rows set a Xilinx device on purpose; the report must still say that none is
        // set.
        std::optional<QString> device;
        const char* status;
        // The first use of a pin stands and the second is the error, with the line of the first in
        // brackets. The Quartus pin PIN_E1 is reported as E1.
        const char* finding;  // none for a legal file
    } rows[] = {
        {"gowin.cst", "IO_LOC \"clk\" 52;\nIO_PORT \"clk\" IO_TYPE=LVCMOS33;\n", QString("xc7a35tcsg324"),
         "✅ 通用检查通过(非 Xilinx 引脚文件): 1 个引脚，无重复/语法问题", nullptr},
        {"gowin2.cst", "IO_LOC \"clk\" 52;\nIO_LOC \"rst\" 52;\n", std::nullopt,
         "⚠️ 通用检查(非 Xilinx 引脚文件): 1 错误 + 0 警告",
         "#   ❌(line 2) Pin 52 is already assigned to port clk (line 1), cannot assign to port rst again"},
        {"c4.qsf", "set_location_assignment PIN_E1 -to clk\nset_location_assignment PIN_E1 -to key\n",
         QString("xc7a100tfgg484"), "⚠️ 通用检查(非 Xilinx 引脚文件): 1 错误 + 0 警告",
         "#   ❌(line 2) Pin E1 is already assigned to port clk (line 1), cannot assign to port key again"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        Open(r.file, r.text);
        XilinxDeviceChecker::SetCurrentDevice(r.device);
        Press(Qt::Key_F5);
        const QString out = Output();
        EXPECT_TRUE(out.startsWith(QString("# Constraint file: ") + r.file + "\r\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("# Device: (not set — duplicate-pin & syntax checks only)\r\n")) << out.toStdString();
        EXPECT_FALSE(out.contains(kNothingChecked)) << out.toStdString();
        // The legal file has no finding to look for; its status, with 1 pin and no issue, is what
        // tells. Its IO_PORT line is not counted as a pin.
        if (r.finding) EXPECT_TRUE(out.contains(QString(r.finding) + "\r\n")) << out.toStdString();
        EXPECT_EQ(Status(), r.status);
    }
}

// A Pango .fdc file through F5 and F12: the constraint route (no compiler, no Xilinx device),
// its define_attribute ports placed, and nets and instances no ports.
TEST_F(ConstraintCommands, APangoFdcFileIsCheckedAsConstraints) {
    const QByteArray fdc = "define_attribute {p:clk} {PAP_IO_LOC} {V9}\n"
                           "define_attribute {p:clk} {PAP_IO_STANDARD} {LVCMOS33}\n"
                           "define_attribute {p:key[0]} {PAP_IO_LOC} {A1}\n"
                           "define_attribute {p:key[1]} {PAP_IO_LOC} {N3}\n"
                           "define_attribute {p:led} {PAP_IO_LOC} {N3}\n"
                           "define_attribute {n:clk_net} {PAP_CLOCK} {true}\n"
                           "define_attribute {i:u_pll} {PAP_LOC} {PLL_1}\n"
                           "create_clock -name clk -period 20 [get_ports clk]\n";
    Open("ddr.fdc", fdc);
    Press(Qt::Key_F5);
    const QString out = Output();
    EXPECT_TRUE(out.startsWith("# Constraint file: ddr.fdc\r\n")) << out.toStdString();
    // This is the device in the settings, which must not appear in the report of a Pango file.
    EXPECT_FALSE(out.contains("xc7a100tfgg484")) << out.toStdString();
    EXPECT_FALSE(out.contains("error:.v_")) << out.toStdString();
    EXPECT_TRUE(out.contains("# Constrained pins: 4\r\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(
        "#   ❌(line 5) Pin N3 is already assigned to port key[1] (line 4), cannot assign to port led again\r\n"))
        << out.toStdString();
    EXPECT_EQ(Status(), "⚠️ 通用检查(非 Xilinx 引脚文件): 1 错误 + 0 警告");

    // The module has 1 + 2 + 1 = 4 bits, which the four placed ports cover exactly.
    Open("top.v", "module top(input clk, input [1:0] key, output led);\nendmodule\n");
    // The path is that of the file opened on the left before; F12 needs the source there, so the
    // constraints now go to the right.
    w->RightTabs()->AddTab("ddr.fdc", QString::fromUtf8(fdc), m_dir.filePath("ddr.fdc"), false);
    Press(Qt::Key_F12);
    EXPECT_EQ(Status(), "✅ 端口匹配(ddr.fdc): 4 个端口均已约束");
    // The file on disk is empty, so the one constrained port must come from the text of the tab.
    // There n:led is a net and not the port: led and the two bits of key make 3 missing.
    w->RightTabs()->AddTab("pins.fdc", "define_attribute {p:clk} {PAP_IO_LOC} {V9}\n"
                           "define_attribute {n:led} {PAP_IO_LOC} {A1}\n", Write("pins.fdc", ""), false);
    Press(Qt::Key_F12);
    EXPECT_EQ(Status(), "⚠️ 端口缺少(pins.fdc): 3 缺失（Verilog 3 端口，XDC 1 已约束）");
}

// A bracket or quote inside a comment must not count, and what starts a comment depends on the
// file. In a .cst it is //, so in board2.cst the closing bracket is lost in the comment and the
// opening one stays unclosed. In Tcl a backslash carries a comment on to the next line, an escaped
// quote does not end a string, and the # of "#1" in the middle of a command starts no comment.
TEST_F(ConstraintCommands, F5ReadsTheCommentsOfTheFilesOwnSyntax) {
    struct Row {
        const char* file;
        QByteArray text;
        const char* finding;  // none for a legal file
    } rows[] = {
        {"board.cst", "IO_LOC \"led\" 10; // LED (active \"low\nIO_PORT \"led\" IO_TYPE=LVCMOS33;\n", nullptr},
        {"board2.cst", "IO_LOC \"led\" 10; (// LED )\nIO_PORT \"led\" IO_TYPE=LVCMOS33;\n",
         "❌(line 1) Unclosed bracket '('"},
        {"note.xdc", "puts \"pin \\\"(\\\" free\"\n# a note \\\n  (still the note\n", nullptr},
        {"note2.xdc", "puts \"pin \\\"(\\\" free\"\nset_property USER_TAG #1 [get_ports {a}\n",
         "❌(line 2) Unclosed bracket '['"},
    };
    // No device, so the pin data plays no part and the findings come from the syntax alone.
    XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        Open(r.file, r.text);
        Press(Qt::Key_F5);
        const QString out = Output();
        if (r.finding) {
            // The count is checked too, so that one open bracket does not lead to further errors.
            EXPECT_TRUE(out.contains("# Errors: 1  Warnings: 0\r\n")) << out.toStdString();
            EXPECT_TRUE(out.contains(QString::fromUtf8(r.finding))) << out.toStdString();
        } else {
            EXPECT_TRUE(out.contains("# Errors: 0  Warnings: 0\r\n")) << out.toStdString();
        }
    }
}

TEST_F(ConstraintCommands, DeviceCheckFailuresEndInTheMessageAndTheNextCheckWorks) {
    const QString dir = m_dir.filePath("prog/pinout/xilinx");
    ASSERT_TRUE(QDir().mkpath(dir));
    // The comment in c.xdc names xcbad, which leads the loader to this file in the program folder.
    // It is valid JSON, so the failure comes from its content and not from parsing.
    Write("prog/pinout/xilinx/xcbad.json", R"({"name":"xcbad"})");  // no "pins"
    Open("c.xdc", "set_property PACKAGE_PIN E3 [get_ports clk]\n# device: xcbad\n");
    w->CheckFpgaDevice(w->LeftTabs());
    EXPECT_TRUE(Status().startsWith("⚠️ Pin data load failed: ")) << Status().toStdString();
    EXPECT_TRUE(HasColour(Main(), QColor(255, 90, 90)));
    // Takes the broken data away before the next steps.
    ASSERT_TRUE(QDir(dir).removeRecursively());

    // The source now throws when asked for data. The exception must end as a message and not leave
    // the command.
    XilinxPinoutLoader::Shared().SetEmbeddedSource([]() -> QByteArray { throw std::runtime_error("resource gone"); });
    Open("d.xdc", "set_property PACKAGE_PIN E3 [get_ports clk]\n");
    w->CheckFpgaDevice(w->LeftTabs());
    EXPECT_EQ(Status(), "⚠️ resource gone");
    // The whole output: the line naming the file and the message, without any part of a report.
    EXPECT_EQ(Output(), "# Constraint file: d.xdc\r\n# ⚠️ resource gone");
    XilinxPinoutLoader::Shared().SetEmbeddedSource({});
    // The same tab is checked again with the source restored: the failure before must not be
    // remembered for the device.
    w->CheckFpgaDevice(w->LeftTabs());
    EXPECT_EQ(Status(), "✅ Device check passed(xc7a100tfgg484): 1 pin(s) all valid");
}

}  // namespace
