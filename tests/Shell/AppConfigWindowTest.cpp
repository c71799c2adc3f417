// The settings file through the main window: defaults, load, round trip, damage.
#include "SaveFixture.h"

#include "Tools/PythonLinter.h"
#include "Tools/PythonRunner.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XilinxDeviceChecker.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

using namespace files_test;

namespace {
// The exact file a save writes when nothing usable was loaded. It also depends on the vendor,
// device and tool paths held outside the window, which TearDown puts back.
const char kDefaults[] =
    R"({"template_path":"","template_path_right":null,"font_name":"Courier New","font_size":14,)"
    R"("comment_italic":false,"comment_font":"Courier New","xdc_vendor":"Xilinx",)"
    R"("fpga_device":"xc7a100tfgg484","iverilog_path":"","python_path":"","flake8_path":"",)"
    R"("implicit_net_check":true,"scroll_lines":3,"recent_files":[]})";
}  // namespace

// Runs the settings file through a real window. A test writes the file, calls Reload so that a new
// window reads it, then checks the window, the tools' static settings and the file saved again.
class AppConfigWindow : public FilesTest {
protected:
    void TearDown() override {
        FilesTest::TearDown();
        // Process-wide state the settings load writes.
        XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
        // Must match fpga_device in kDefaults: a device left over from one test would show up in
        // the file another test saves.
        XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7a100tfgg484"));
        PythonRunner::ResetPythonPath();
        PythonLinter::ResetFlake8Path();
        // Removed so that the next test's window finds no settings to load.
        QFile::remove(ConfigPath());
    }
    // Creates the folder first, as it may not exist yet. The file is closed when f goes out of
    // scope, so the bytes are on disk before a Reload. A failed ASSERT leaves only this helper,
    // not the calling test.
    void WriteConfig(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(ConfigPath()).absolutePath());
        QFile f(ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void Reload() {
        // The old window goes first; assigning directly would build the new one while the old one
        // still lives.
        w.reset();
        w = std::make_unique<Window>();
    }
};

TEST_F(AppConfigWindow, FirstRunSavesTheDefaults) {
    w->SaveConfig();
    EXPECT_EQ(Read(ConfigPath()), kDefaults);
}

TEST_F(AppConfigWindow, RoundTripsExactlyInTableOrder) {
    // Already in the writer's own form, with table order, upper-case escapes and a plain "&", so
    // that saving it again can be compared byte for byte.
    const QByteArray saved =
        R"({"template_path":"D:\\\u6A21\u677F\\\uD83D\uDE00","template_path_right":"/t/r","font_name":"Consolas",)"
        R"("font_size":11,"comment_italic":true,"comment_font":"Monaco","xdc_vendor":"Xilinx",)"
        R"("fpga_device":"xc7z020clg400","iverilog_path":"/usr/bin/iverilog","python_path":"/usr/bin/python3",)"
        R"("flake8_path":"","implicit_net_check":false,"scroll_lines":5,"recent_files":["/a/x.v","/b/a&b.v"]})";
    WriteConfig(saved);
    Reload();
    EXPECT_EQ(w->TemplatePath(), QString::fromUtf8("D:\\模板\\😀"));
    EXPECT_EQ(w->ScrollLines(), 5);
    EXPECT_EQ(w->RecentFiles(), QStringList({"/a/x.v", "/b/a&b.v"}));
    EXPECT_EQ(w->ConfigIverilogPath(), "/usr/bin/iverilog");
    EXPECT_FALSE(w->ConfigImplicitNetCheck());
    EXPECT_EQ(PythonRunner::PythonPath(), "/usr/bin/python3");
    EXPECT_EQ(PythonLinter::Flake8Path(), "flake8");  // empty keeps the default command
    w->SaveConfig();
    EXPECT_EQ(Read(ConfigPath()), saved);

    // Keys in another order, and UTF-16 with a mark, read the same and save in table order.
    const QString shuffled = QString::fromUtf8(
        R"({"recent_files":["/a/x.v","/b/a&b.v"],"scroll_lines":5,"implicit_net_check":false,"flake8_path":"",)"
        R"("python_path":"/usr/bin/python3","iverilog_path":"/usr/bin/iverilog","fpga_device":"xc7z020clg400",)"
        R"("xdc_vendor":"Xilinx","comment_font":"Monaco","comment_italic":true,"font_size":11,)"
        R"("font_name":"Consolas","template_path_right":"/t/r","template_path":"D:\\模板\\😀"})");
    // The mark FF FE announces low byte first, and the loop writes each unit that way: U+6A21
    // becomes 21 6A. The emoji is two units and needs no special care.
    QByteArray u16("\xFF\xFE", 2);
    for (QChar ch : shuffled) {
        u16.append(char(ch.unicode() & 0xFF));
        u16.append(char(ch.unicode() >> 8));
    }
    WriteConfig(u16);
    Reload();
    w->SaveConfig();
    EXPECT_EQ(Read(ConfigPath()), saved);
}

TEST_F(AppConfigWindow, DamagedFilesLeaveTheDefaults) {
    // In the cut-off object a valid scroll_lines stands before the damage and must still not be
    // applied. The bracket case is 65 levels deep, one past the limit. The binary case gives its
    // length because it begins with a zero byte.
    const QByteArray cases[] = {
        R"(["scroll_lines",5])",
        R"({"scroll_lines":5,"recent_files":["/a.v")",
        QByteArray(65, '[') + QByteArray(65, ']'),
        "{\"scroll_lines\":5,} ",
        "null",
        QByteArray("\x00\x01\xFF", 3),
    };
    for (const QByteArray& c : cases) {
        SCOPED_TRACE(c.toStdString());
        WriteConfig(c);
        Reload();
        EXPECT_EQ(w->ScrollLines(), 3);
        EXPECT_TRUE(w->RecentFiles().isEmpty());
        // With the damaged file gone, what is read below can only come from this save.
        QFile::remove(ConfigPath());
        w->SaveConfig();
        EXPECT_EQ(Read(ConfigPath()), kDefaults);
    }
}

TEST_F(AppConfigWindow, VendorAndNumbers) {
    // Each value meets its own rule: the name is taken, 500 is clamped to 100, the font size is
    // one past the int range and refused, and the 1 in the list is skipped.
    WriteConfig(R"({"xdc_vendor":"Gowin","scroll_lines":500,"font_size":2147483648,"recent_files":["a",1,"b"]})");
    Reload();
    EXPECT_EQ(XdcGenerator::CurrentVendor(), XdcVendor::Gowin);
    EXPECT_EQ(w->ScrollLines(), 100);
    EXPECT_EQ(w->RecentFiles(), QStringList({"a", "b"}));
    w->SaveConfig();
    const QByteArray saved = Read(ConfigPath());
    // The refused size left the default in place, and saving replaces the bad number in the file
    // with 14.
    EXPECT_NE(saved.indexOf(R"("font_size":14,)"), -1) << saved.toStdString();
    EXPECT_NE(saved.indexOf(R"("xdc_vendor":"Gowin")"), -1) << saved.toStdString();

    WriteConfig(R"({"xdc_vendor":"7"})");
    Reload();
    // No named vendor has this value, yet it is kept and saved again as "7" instead of falling
    // back to a default.
    EXPECT_EQ(static_cast<int>(XdcGenerator::CurrentVendor()), 7);
    w->SaveConfig();
    EXPECT_NE(Read(ConfigPath()).indexOf(R"("xdc_vendor":"7")"), -1);

    WriteConfig(R"({"xdc_vendor":2})");  // a number is the vendor's index
    Reload();
    EXPECT_EQ(XdcGenerator::CurrentVendor(), XdcVendor::Anlogic);
}

TEST_F(AppConfigWindow, FailedWriteIsSilent) {
    QDir().mkpath(ConfigPath());  // a folder where the file should be
    w->SaveConfig();
    EXPECT_TRUE(QFileInfo(ConfigPath()).isDir());
    // Needed here because QFile::remove in TearDown does not delete a folder.
    QDir(ConfigPath()).removeRecursively();
}

TEST_F(AppConfigWindow, ToolPathMenus) {
    QMenu python, iverilog;
    // The window fills whichever menus these pointers name, so local ones can stand in for the
    // menu bar's.
    w->m_filesUi.pythonPath = &python;
    w->m_filesUi.iverilogPath = &iverilog;
    w->RefreshPythonPathMenu();
    w->RefreshIverilogPathMenu();
    EXPECT_EQ(python.title(), QStringLiteral("Python 路径 (默认: python)..."));
    // With no path set there is one entry, the prompt to choose one. A chosen path turns the menu
    // into four.
    ASSERT_EQ(python.actions().size(), 1);
    EXPECT_EQ(python.actions()[0]->text(), QStringLiteral("点击设置路径（留空则使用系统 PATH 中的 python）"));
    EXPECT_EQ(iverilog.title(), QStringLiteral("iverilog 路径..."));

    // Choosing a path: stored, used at once, shown, saved.
    prompt.ExpectPath("/opt/py/bin/python3");
    python.actions()[0]->trigger(); QCoreApplication::processEvents();
    EXPECT_EQ(prompt.Log().back().caption, QStringLiteral("选择 python.exe"));
    EXPECT_EQ(PythonRunner::PythonPath(), "/opt/py/bin/python3");
    EXPECT_EQ(Status(), QStringLiteral("🐍 Python: /opt/py/bin/python3"));
    EXPECT_EQ(python.title(), QStringLiteral("Python 路径"));
    QStringList items;
    // The separator takes index 1, which puts change at 2 and reset at 3; the triggers below rely
    // on that.
    for (QAction* a : python.actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"/opt/py/bin/python3", "-", QStringLiteral("更改路径..."), QStringLiteral("恢复默认 (python)")}));
    EXPECT_NE(Read(ConfigPath()).indexOf(R"("python_path":"/opt/py/bin/python3")"), -1);

    // Cancel changes nothing; the reset goes back to the default command.
    prompt.ExpectPath("");
    python.actions()[2]->trigger(); QCoreApplication::processEvents();
    EXPECT_EQ(PythonRunner::PythonPath(), "/opt/py/bin/python3");
    python.actions()[3]->trigger(); QCoreApplication::processEvents();
    EXPECT_EQ(PythonRunner::PythonPath(), PythonRunner::DefaultPython);
    EXPECT_EQ(Status(), QStringLiteral("🐍 Python: 已恢复默认 (python)"));
    // The default is saved as an empty string, not as the command name, and an empty path loads as
    // the default.
    EXPECT_NE(Read(ConfigPath()).indexOf(R"("python_path":"")"), -1);
    // The two menus die with this function while the window lives on until TearDown, so its
    // pointers to them are dropped.
    w->m_filesUi = {};
}

TEST_F(AppConfigWindow, LoadedSettingsReachTheShownEditors) {
    WriteConfig(R"({"font_name":"DejaVu Sans Mono","font_size":11,"comment_italic":true,"scroll_lines":7})");
    Reload();
    w->show();
    // The checks wait for the window to finish its first show, for at most five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    QString text;
    // 300 lines leave room to scroll, so the end of the text cannot cut the seven lines short.
    for (int i = 0; i < 300; ++i) text += QStringLiteral("wire w%1;\n").arg(i);
    for (Sci* ed : {w->LeftEditor(), w->RightEditor()}) {
        SCOPED_TRACE(ed == w->LeftEditor() ? "left" : "right");
        w->EnsureRightPanelOpen();
        QTest::qWait(20);
        ed->SetText(text);
        ed->SetFirstVisibleLine(0);
        // One notch of the real wheel scrolls the loaded number of lines.
        QWidget* vp = ed->viewport();
        // An angle of -120 is one wheel step downwards. sendEvent delivers it before returning, so
        // the position can be read at once.
        QWheelEvent wheel(QPointF(20, 20), vp->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &wheel);
        EXPECT_EQ(ed->FirstVisibleLine(), 7);
        // Font, size, wrap and guides as the settings and the view menu say.
        for (unsigned long style : {0ul, 5ul, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)}) {
            char font[128] = {};
            ed->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, font);
            EXPECT_STREQ(font, "DejaVu Sans Mono") << style;
            EXPECT_EQ(ed->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, style), 11) << style;
        }
        EXPECT_EQ(ed->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), w->WordWrapOn() ? 1 : 0);
        EXPECT_EQ(ed->SendScintilla(QsciScintillaBase::SCI_GETINDENTATIONGUIDES), w->IndentGuidesOn() ? 3 : 0);
        EXPECT_EQ(ed->SendScintilla(QsciScintillaBase::SCI_GETVIEWWS), w->WhitespaceShown() ? 1 : 0);
    }
}
