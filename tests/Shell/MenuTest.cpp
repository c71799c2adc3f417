/*
 * Compares the main window's menu bar and tool bar with written-out tables, then triggers the
 * entries and checks that the right command runs. The real menus are flattened into rows in
 * display order; the expected rows are partly literal and partly built from the template and
 * vendor lists of the program. For these dispatch checks the fixture swaps commands for counters,
 * so the real ones don't run. The remaining tests do run real commands and look at the editors,
 * the status label and a modal dialog. Each test has its own settings folder, and shared state is
 * reset afterwards.
 */
#include "Shell/MainForm.h"
#include "Editor/TemplateLibrary.h"
#include "Base/UIHelpers.h"

#include "Platform/Prompt.h"
#include "Platform/AppPaths.h"
#include "Base/ColorTheme.h"
#include "Base/UiPrefs.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcVendors.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using SB = QsciScintillaBase;

// Overrides the two methods that would write settings or wait for the user: a save becomes a count
// and the exit question is answered with yes.
class QuietForm : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override { ++saves; }
    bool ConfirmExit() override { return true; }
    int saves = 0;
};

// Spins the event loop until the first show is done, for up to 5 seconds. The tool bar test
// depends on this, since isVisible() is false for widgets in a window that hasn't been shown.
std::unique_ptr<QuietForm> Shown() {
    auto w = std::make_unique<QuietForm>();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    return w;
}

// One menu item as the user sees it.
struct Row {
    // Empty for a top menu. Deeper levels are joined with a slash, so the entry "1 行" has the path
    // "设置(&S)/滚轮行数".
    QString path;  // top menu / submenu
    QString text;  // caption, a tab and the key text
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    // Also empty for entries that carry no command name, such as the templates and the path
    // settings.
    QString command;  // empty for submenus
};

// Works depth first: an entry comes before the entries of its own submenu, the order in which
// ExpectedMenus lists them. rows and items grow together, so rows[i] describes items[i], and the
// inventory test needs that to trigger items by index. Separators are left out and take no index.
void Walk(QMenu* menu, const QString& path, std::vector<Row>& rows, std::vector<QAction*>& items) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        // A missing property yields an invalid QVariant, whose text is empty, so actions without a
        // command need no special case.
        Row r{path, a->text(), a->isCheckable(), a->isChecked(), a->isEnabled(), a->property("tarvikCommand").toString()};
        rows.push_back(r);
        items.push_back(a);
        if (a->menu()) Walk(a->menu(), path + "/" + a->text(), rows, items);
    }
}

const QStringList kEditorFonts = {
    "Consolas", "Courier New", "Lucida Console", "Cascadia Code", "JetBrains Mono", "Maple Mono NF CN",
    "Maple Mono NF CN Light", "Maple Mono NF CN Thin", "LXGW WenKai Mono", "LXGW WenKai Mono Light",
    "YaHei Consolas Hybrid", "Sarasa Mono SC", "Sarasa Term SC", "SimHei", "Microsoft YaHei"};
const QStringList kCommentFonts = {
    "LXGW WenKai Mono", "LXGW WenKai Mono Light", "YaHei Consolas Hybrid", "Sarasa Mono SC", "Sarasa Term SC",
    "Maple Mono NF CN", "Maple Mono NF CN Light", "Maple Mono NF CN Thin", "Microsoft YaHei", "SimSun", "SimHei",
    "KaiTi", "FangSong", "Courier New"};
// The order matters beyond the inventory: the radio group test picks entries by index, so "14" has
// to be at index 6 here and "10 行" at index 3 in the next list.
const QStringList kSizes = {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "28", "32", "36"};
const QStringList kWheel = {"1 行", "3 行", "5 行", "10 行", "20 行", "30 行"};

// The whole menu bar: (path, caption + key text, checkable, initial check, enabled, command).
std::vector<Row> ExpectedMenus(int fontSize) {
    // The & of the keyboard mnemonic is part of the text that QAction returns, so it belongs in
    // captions and paths alike.
    const QString F = "文件(&F)", E = "编辑(&E)", I = "插入(&I)", T = "工具(&T)", V = "视图(&V)", S = "设置(&S)",
                  H = "帮助(&H)";
    // Rows are compared by index, so a new entry must be added at the place where the menu shows
    // it, with the children directly after their submenu.
    std::vector<Row> rows = {
        {"", F, false, false, true, ""},
        {F, "新建\tCtrl+N", false, false, true, "NewFile"},
        {F, "打开\tCtrl+O", false, false, true, "OpenFile"},
        {F, "保存\tCtrl+S", false, false, true, "SaveFile"},
        {F, "全部保存", false, false, true, "SaveAll"},
        {F, "另存为...\tCtrl+Shift+S", false, false, true, "SaveFileAs"},
        {F, "最近打开的文件", false, false, false, ""},
        {F, "导出设计文档…", false, false, true, "ExportDesignDoc"},
        {F, "导出端口列表", false, false, true, "ExportPortList"},
        {F, "退出\tAlt+F4", false, false, true, "Exit"},
        {"", E, false, false, true, ""},
        {E, "撤销\tCtrl+Z", false, false, true, "Undo"},
        {E, "恢复\tCtrl+Y", false, false, true, "Redo"},
        {E, "剪切\tCtrl+X", false, false, true, "Cut"},
        {E, "复制\tCtrl+C", false, false, true, "Copy"},
        {E, "粘贴\tCtrl+V", false, false, true, "Paste"},
        {E, "查找...\tCtrl+F", false, false, true, "ShowFind"},
        {E, "替换...\tCtrl+H", false, false, true, "ShowFind"},
        {E, "查找下一个", false, false, true, "FindNext"},
        {E, "查找上一个", false, false, true, "FindPrev"},
        {E, "向上查找信号  (F3)", false, false, true, "JumpSignalUp"},
        {E, "向下查找信号  (F4)", false, false, true, "JumpSignalDown"},
        {E, "缩进", false, false, true, "Indent"},
        {E, "取消缩进", false, false, true, "Unindent"},
        {E, "转大写", false, false, true, "ToUpper"},
        {E, "转小写", false, false, true, "ToLower"},
        {E, "行注释\tCtrl+/", false, false, true, "ToggleLineComment"},
        {E, "块注释/取消", false, false, true, "BlockComment"},
        {E, "转到行...\tCtrl+G", false, false, true, "GoToLine"},
        {"", I, false, false, true, ""},
        {I, "公共组件", false, false, true, ""},
        {"", T, false, false, true, ""},
        {T, "语法Lint\tF5", false, false, true, "RunLint"},
        {T, "生成例化\tF6", false, false, true, "GenInst"},
        {T, "生成 Testbench\tF7", false, false, true, "GenTestbench"},
        {T, "生成 Testbench (面板)\tShift+F7", false, false, true, "GenTestbenchPanel"},
        {T, "格式化代码\tF8", false, false, true, "FormatCode"},
        {T, "生成管脚约束\tF9", false, false, true, "GenXdcOrTemplate"},
        {T, "检查端口约束\tF12", false, false, true, "CheckVerilogXdc"},
        {T, "对比差异\tF10", false, false, true, "DiffCompare"},
        {T, "保存输出", false, false, true, "SaveOutput"},
        {T, "复制输出\tCtrl+Shift+C", false, false, true, "CopyOutput"},
        {T, "进制转换（Ctrl+Enter）", false, false, true, "RadixConvert"},
        {T, "数学计算（Ctrl+Enter）", false, false, true, "MathCalcExpr"},
        {T, "计算器Numerin", false, false, true, "ShowCalcForm"},
        {T, "转UTF-8无BOM", false, false, true, "ConvertCurrentFileToUtf8"},
        {T, "批量转码为UTF-8", false, false, true, "BatchConvertToUtf8"},
        {"", V, false, false, true, ""},
        {V, "自动换行", true, false, true, "ToggleWordWrap"},
        {V, "缩进参考线", true, true, true, "ToggleIndentGuides"},
        {V, "调试信息", false, false, true, "DebugInfo"},
        {V, "显示空白字符", true, false, true, "ToggleWhitespace"},
        {V, "代码缩略图", true, false, true, "ToggleMinimap"},
        {V, "Design Sources", true, false, true, "ToggleDesignSources"},
        {V, "还原窗口", false, false, true, "OnRestoreWindow"},
        {"", S, false, false, true, ""},
        {S, "菜单模板路径...", false, false, true, ""},
        {S + "/菜单模板路径...", "点击设置路径", false, false, true, ""},
        {S, "右键模板路径...", false, false, true, ""},
        {S + "/右键模板路径...", "点击设置路径", false, false, true, ""},
        {S, "字体设置", false, false, true, ""},
    };
    // The built-in templates, the empty user submenu and the note on the missing folder.
    const auto insertAt = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.text == "公共组件"; }) + 1;
    // Gathered in a separate vector, because adding to rows at this point could reallocate it and
    // invalidate insertAt. That iterator points just behind the "公共组件" row, so the templates
    // become its children and the next two rows still land ahead of the tools menu.
    std::vector<Row> templates;
    // Read from the library, so a new built-in template needs no change here. What the test fixes
    // is the caption format: trigger, three spaces, a dash, three spaces, name.
    for (const auto& t : Templates::TemplateLibrary::GetBuiltInTemplates())
        templates.push_back({I + "/公共组件", t.Trigger + "   -   " + t.Name, false, false, true, ""});
    // The fixture's fresh settings folder has no template path, so the user submenu is disabled
    // and the note stands below it.
    templates.push_back({I, "用户组件", false, false, false, ""});
    templates.push_back({I, "(请先设置菜单模板路径)", false, false, false, ""});
    rows.insert(insertAt, templates.begin(), templates.end());
    // "Courier New" occurs in both font lists, so each font menu starts with exactly that entry
    // marked.
    for (const QString& f : kEditorFonts) rows.push_back({S + "/字体设置", f, true, f == "Courier New", true, "SetFont"});
    rows.push_back({S, "注释字体", false, false, true, ""});
    for (const QString& f : kCommentFonts)
        rows.push_back({S + "/注释字体", f, true, f == "Courier New", true, "SetCommentFont"});
    rows.push_back({S, "字号设置", false, false, true, ""});
    // The mark belongs to the size passed in by the caller. A size that isn't in kSizes would
    // leave the whole group unmarked.
    for (const QString& n : kSizes)
        rows.push_back({S + "/字号设置", n, true, n == QString::number(fontSize), true, "SetFontSize"});
    const std::vector<Row> middle = {
        {S, "颜色配置", false, false, true, "ShowColorConfig"},
        {S, "主题设置", false, false, true, "ShowThemeConfig"},
        {S, "注释斜体", true, false, true, "ToggleCommentItalic"},
        {S, "右窗行号", true, true, true, "ToggleRightLineNumbers"},
        {S, "FPGA厂商", false, false, true, ""},
    };
    rows.insert(rows.end(), middle.begin(), middle.end());
    // The mark relies on SetUp, which selects Xilinx before a test builds its form.
    for (const XdcVendorInfo& v : XdcVendors())
        rows.push_back({S + "/FPGA厂商", v.Name, true, v.Id == XdcVendor::Xilinx, true, "SetVendor"});
    const std::vector<Row> tools = {
        {S, "FPGA器件", false, false, true, ""},
        {S, "iverilog 路径...", false, false, true, ""},
        {S + "/iverilog 路径...", "点击设置路径", false, false, true, ""},
        {S, "Python 路径 (默认: python)...", false, false, true, ""},
        {S + "/Python 路径 (默认: python)...", "点击设置路径（留空则使用系统 PATH 中的 python）", false, false, true, ""},
        {S, "flake8 路径 (默认: flake8)...", false, false, true, ""},
        {S + "/flake8 路径 (默认: flake8)...", "点击设置路径（留空则使用系统 PATH 中的 flake8）", false, false, true, ""},
        {S, "隐式网线检查", true, true, true, "ToggleImplicitNet"},
        {S, "滚轮行数", false, false, true, ""},
    };
    rows.insert(rows.end(), tools.begin(), tools.end());
    for (const QString& n : kWheel) rows.push_back({S + "/滚轮行数", n, true, n == "3 行", true, "SetWheelLines"});
    const std::vector<Row> tail = {
        {S, "文件树面板默认宽度...", false, false, true, "TreeWidthDialog"},
        {S, "注册右键打开", false, false, true, "RegisterRightClick"},
        {"", H, false, false, true, ""},
        {H, "用户手册", false, false, true, "OpenManual"},
        {H, "关于", false, false, true, "ShowAbout"},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// The form isn't built here. Tests call Shown() in their own body, when the settings folder,
// preferences and vendor are already in place, because the initial marks in the menus depend on
// them.
class MenuTest : public ::testing::Test {
protected:
    // Settings of their own: what other tests saved (recent files, tool paths, vendor) stays out.
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        AppPaths::SetConfigRoot(m_config.path());
        Theme::UiPrefs::ResetForTests();
        XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
        prompt.Install();
    }
    // Runs even when an ASSERT ended the test early, and after the test's local form is destroyed.
    // The config root is given back before m_config goes out of scope and deletes its folder. The
    // vendor is set again because the radio group test changes it, and it would otherwise carry
    // over to later tests.
    void TearDown() override {
        EXPECT_TRUE(prompt.Done());
        AppPaths::SetConfigRoot({});
        Theme::UiPrefs::ResetForTests();
        XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
    }
    QTemporaryDir m_config;

    // Every command replaced by a counter.
    void Spy(MainForm& w, const std::vector<Row>& rows) {
        // These three have no entry in the menu bar, so they can't come from rows.
        QStringList ids = {"GotoPrevDiff", "GotoNextDiff", "ToggleRightPanel"};
        for (const Row& r : rows)
            if (!r.command.isEmpty()) ids << r.command;
        // id is copied into the lambda because the loop variable is gone by the time the command
        // runs. A name that occurs twice, such as ShowFind for find and replace, just has the same
        // counter installed again.
        for (const QString& id : ids) w.SetCommand(id, [this, id](const QVariant& arg) {
            ++calls[id];
            lastArg = arg;
        });
    }
    // operator[] creates an entry on the first call, so the map holds just the commands that ran.
    // Comparing whole maps therefore also catches a counted command that shouldn't have run.
    std::map<QString, int> calls;
    QVariant lastArg;
    ScriptedPrompt prompt;
};

TEST_F(MenuTest, InventoryOfTheMenuBarAndEachItemRunsItsCommandOnce) {
    auto w = Shown();
    // Read from the editor and not written as a number, because it decides which entry of the size
    // menu should be marked.
    const int fontSize = static_cast<int>(w->LeftEditor()->SendScintilla(SB::SCI_STYLEGETSIZE, SB::STYLE_DEFAULT));
    std::vector<Row> rows;
    std::vector<QAction*> items;
    for (QAction* top : w->MenuBar()->actions()) {
        // Top menus get their row here, since Walk starts with the entries inside a menu. Path and
        // command stay empty, as in the expected table.
        rows.push_back({"", top->text(), top->isCheckable(), top->isChecked(), top->isEnabled(), ""});
        items.push_back(top);
        Walk(top->menu(), top->text(), rows, items);
    }
    const std::vector<Row> want = ExpectedMenus(fontSize);
    // Has to be fatal: the loops below use one index for both lists and would run past the end of
    // the shorter one.
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& g = rows[i];
        const Row& e = want[i];
        const std::string at = (e.path + " | " + e.text).toStdString();
        EXPECT_EQ(g.path, e.path) << at;
        EXPECT_EQ(g.text, e.text) << at;
        EXPECT_EQ(g.checkable, e.checkable) << at;
        EXPECT_EQ(g.checked, e.checked) << at;
        EXPECT_EQ(g.enabled, e.enabled) << at;
        EXPECT_EQ(g.command, e.command) << at;
    }
    // Only the keys the dispatch leaves alone work as shortcuts.
    for (QAction* a : items) {
        // Cuts off the key text, so "退出\tAlt+F4" becomes "退出". An entry like "新建\tCtrl+N" shows a
        // key in its caption, yet its shortcut() must be empty.
        const QString caption = a->text().section('\t', 0, 0);
        const bool real = caption == "复制输出" || caption == "退出";
        EXPECT_EQ(a->shortcut().isEmpty(), !real) << caption.toStdString();
    }

    Spy(*w, want);
    for (size_t i = 0; i < items.size(); ++i) {
        // Skips submenus, templates and path settings, which have no counter. The disabled rows
        // are among them; trigger() has no effect on a disabled action.
        if (want[i].command.isEmpty()) continue;
        // Counts add up over the loop, so each step expects the old counts plus one. ShowFind,
        // which two entries run, goes from 0 to 1 and later from 1 to 2.
        const auto before = calls;
        items[i]->trigger();
        auto expected = before;
        ++expected[want[i].command];
        EXPECT_EQ(calls, expected) << want[i].text.toStdString();
        // All entries of a font menu run the same command, so the argument is what tells them
        // apart: it must be the font name in the caption.
        if (want[i].command == "SetFont" || want[i].command == "SetCommentFont")
            EXPECT_EQ(lastArg.toString(), want[i].text);
    }
}

TEST_F(MenuTest, ToolBarButtonsHoverTextsAndCommands) {
    auto w = Shown();
    struct Button {
        QString text, tip;
        // Written as {} for a button without a colour of its own; two default-made QColors compare
        // equal.
        QColor colour;
        QString tag;
        // False for the two arrows, which stay hidden until a comparison is running.
        bool visible;
        QString command;
    };
    const QColor green(0, 160, 0);
    const std::vector<Button> want = {
        {"📂", "打开文件 (Ctrl+O)", {}, "plain", true, "OpenFile"},
        {"💾", "保存文件 (Ctrl+S)", {}, "plain", true, "SaveFile"},
        {"🗂️", "全部保存", {}, "plain", true, "SaveAll"},
        {"✅", "语法Lint (F5)", green, "", true, "RunLint"},
        {"🧊", "生成例化 (F6)", green, "", true, "GenInst"},
        {"📈", "生成Testbench (F7)", {}, "", true, "GenTestbench"},
        {"📐", "格式化代码 (F8)", green, "", true, "FormatCode"},
        {"📋", "生成管脚约束 (F9)", {}, "", true, "GenXdcOrTemplate"},
        {"⚠️", "检查端口约束 (F12)", {}, "", true, "CheckVerilogXdc"},
        {"🆚", "对比差异 (F10)", {}, "", true, "DiffCompare"},
        {"↑", "上一处差异", {}, "", false, "GotoPrevDiff"},
        {"↓", "下一处差异", {}, "", false, "GotoNextDiff"},
        {"🧮", "计算器Numerin", {}, "", true, "ShowCalcForm"},
        {"❯", "", {}, "", true, "ToggleRightPanel"},
    };
    std::vector<ToolButton*> buttons;
    // Anything that isn't a ToolButton, such as a separator, drops out here, so the index of a
    // button matches its row in the table.
    for (QAction* a : w->ToolBar()->actions())
        if (auto* b = qobject_cast<ToolButton*>(w->ToolBar()->widgetForAction(a))) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), want.size());
    // The empty list still replaces the three commands that aren't in the menus. The loop replaces
    // the command of each button just before clicking it.
    Spy(*w, {});
    for (size_t i = 0; i < want.size(); ++i) {
        ToolButton* b = buttons[i];
        const Button& e = want[i];
        const std::string at = e.text.toStdString();
        EXPECT_EQ(b->text(), e.text) << at;
        EXPECT_EQ(b->toolTip(), e.tip) << at;
        EXPECT_EQ(b->OwnColor, e.colour) << at;
        EXPECT_EQ(b->Tag, e.tag) << at;
        EXPECT_EQ(b->isVisible(), e.visible) << at;
        w->SetCommand(e.command, [this, id = e.command](const QVariant&) { ++calls[id]; });
        // Starting from an empty map lets the check below ask for one entry with a count of 1:
        // this command ran once and no other counter moved.
        calls.clear();
        // The step buttons answer once comparison mode shows them.
        QAction* holder = nullptr;
        // A widget in a QToolBar is shown and hidden through the action that holds it, so the
        // action is looked up first.
        for (QAction* a : w->ToolBar()->actions())
            if (w->ToolBar()->widgetForAction(a) == b) holder = a;
        holder->setVisible(true);
        b->click();
        // Put back before the hover check, so that the button is in its usual state again.
        holder->setVisible(e.visible);
        EXPECT_EQ(calls, (std::map<QString, int>{{e.command, 1}})) << at;

        // The hover text goes to the status bar while the pointer is over the button.
        w->SetMainLabel("before");
        // The events are sent by hand, so the result doesn't depend on where the real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(b, &enter);
        // The hidden arrows and the last button, which has no tip, must leave "before" untouched
        // on enter and on leave. The other buttons show their tip on enter and empty the label on
        // leave; they don't bring the old text back.
        const bool reports = e.visible && !e.tip.isEmpty() && e.text != "↑" && e.text != "↓";
        EXPECT_EQ(w->MainLabelText(), reports ? e.tip : QString("before")) << at;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        EXPECT_EQ(w->MainLabelText(), reports ? QString() : QString("before")) << at;
    }
}

TEST_F(MenuTest, StandInsAnswerAndViewItemsAct) {
    auto w = Shown();
    // The form was opened without a file, so the command ends at its check for an empty source.
    w->RunCommand("RunLint");
    EXPECT_EQ(w->MainLabelText(), "⚠️ Source file is empty");
    w->RunCommand("OpenManual");
    EXPECT_EQ(w->MainLabelText(), "手册 - 待产出");

    // White space: shown in the colour of the dark flag at that moment, then hidden.
    w->RunCommand("ToggleWhitespace");
    EXPECT_EQ(w->MainLabelText(), "✅ 空白字符已显示");
    for (EditorControl* ed : {w->LeftEditor(), w->RightEditor()})
        EXPECT_EQ(ed->SendScintilla(SB::SCI_GETVIEWWS), 1);
    w->RunCommand("ToggleWhitespace");
    EXPECT_EQ(w->MainLabelText(), "空白字符已隐藏");
    EXPECT_EQ(w->LeftEditor()->SendScintilla(SB::SCI_GETVIEWWS), 0);

    // The values are Scintilla's modes: 1 wraps at words, 0 draws no indentation guides, and 1 in
    // the check above makes white space visible everywhere. The guides start switched on, as their
    // checked menu entry shows, so a single toggle turns them off.
    w->RunCommand("ToggleWordWrap");
    EXPECT_EQ(w->RightEditor()->SendScintilla(SB::SCI_GETWRAPMODE), 1);
    w->RunCommand("ToggleIndentGuides");
    EXPECT_EQ(w->LeftEditor()->SendScintilla(SB::SCI_GETINDENTATIONGUIDES), 0);
}

TEST_F(MenuTest, RadioGroupsKeepExactlyTheChosenMark) {
    auto w = Shown();
    // Index 5 is the settings menu; file, edit, insert, tools and view come before it.
    QMenu* settings = w->MenuBar()->actions().at(5)->menu();
    const auto sub = [settings](const QString& title) -> QMenu* {
        for (QAction* a : settings->actions())
            if (a->menu() && a->text() == title) return a->menu();
        return nullptr;
    };
    // Returns every marked caption, so a comparison with a one-element list fails both when no
    // entry is marked and when a second one is.
    const auto checked = [](QMenu* m) {
        QStringList t;
        for (QAction* a : m->actions())
            if (a->isChecked()) t << a->text();
        return t;
    };
    QMenu* wheel = sub("滚轮行数");
    ASSERT_TRUE(wheel);
    wheel->actions().at(3)->trigger();  // 10
    EXPECT_EQ(checked(wheel), QStringList{"10 行"});
    // The choice has to reach both the form's own setting and the editor that does the scrolling.
    EXPECT_EQ(w->ScrollLines(), 10);
    EXPECT_EQ(w->LeftEditor()->WheelLines(), 10);
    wheel->actions().at(0)->trigger();
    EXPECT_EQ(checked(wheel), QStringList{"1 行"});
    wheel->actions().at(0)->trigger();  // the chosen one again stays marked
    EXPECT_EQ(checked(wheel), QStringList{"1 行"});

    QMenu* vendor = sub("FPGA厂商");
    // The entries follow the order of XdcVendors(), where index 3 is Gowin and index 0 is Xilinx.
    // Going back to the first one shows that the Gowin mark is cleared again.
    vendor->actions().at(3)->trigger();
    EXPECT_EQ(checked(vendor), QStringList{"Gowin"});
    EXPECT_EQ(w->MainLabelText(), "🏭 厂商: Gowin");
    vendor->actions().at(0)->trigger();
    EXPECT_EQ(checked(vendor), QStringList{"Xilinx"});

    QMenu* sizes = sub("字号设置");
    sizes->actions().at(6)->trigger();  // 14
    EXPECT_EQ(checked(sizes), QStringList{"14"});
    EXPECT_EQ(w->LeftEditor()->SendScintilla(SB::SCI_STYLEGETSIZE, SB::STYLE_DEFAULT), 14);
}

TEST_F(MenuTest, TreeWidthDialogAcceptsOnlyWholeNumbersFrom100To800) {
    auto w = Shown();
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"100", true}, {"800", true}, {"99", false}, {"801", false}, {"abc", false}, {"", false},
                 {"250", true}};
    // Carries the last accepted width from case to case, as a refused input must leave it alone.
    // After 800 is taken, the cases 99, 801, "abc" and the empty text still expect 800, until 250
    // replaces it.
    int expectWidth = w->TreeWidthToRestore();
    for (const auto& c : cases) {
        // The real dialog, answered once it is up.
        QTimer::singleShot(0, [&c] {
            // RunCommand blocks in the modal dialog's own event loop, so the timer must be set
            // beforehand; it fires inside that loop, when the dialog is the active modal widget.
            // Capturing c by reference works because RunCommand returns before the loop moves on
            // to the next case.
            auto* d = dynamic_cast<TreeWidthDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "文件树面板默认宽度");
            EXPECT_EQ(d->size(), QSize(300, 150));
            d->Edit()->setText(QString::fromUtf8(c.text));
            d->OkButton()->click();
        });
        // Emptied because refused inputs share one message: text left over from the case before
        // could otherwise satisfy the check.
        w->SetMainLabel("");
        w->RunCommand("TreeWidthDialog");
        if (c.taken) {
            expectWidth = QString(c.text).toInt();
            EXPECT_EQ(w->MainLabelText(), QString("📐 文件树面板默认宽度已设为 %1px").arg(c.text)) << c.text;
        } else {
            EXPECT_EQ(w->MainLabelText(), "⚠️ 请输入 100-800 之间的整数") << c.text;
        }
        EXPECT_EQ(w->TreeWidthToRestore(), expectWidth) << c.text;
    }
    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TreeWidthDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // 300 is a valid width, so if the width is still 250 afterwards, that is due to Cancel and
        // not to a refused input.
        d->Edit()->setText("300");
        d->CancelButton()->click();
    });
    // A label that isn't empty lets the check tell an untouched label from a cleared one.
    w->SetMainLabel("x");
    w->RunCommand("TreeWidthDialog");
    EXPECT_EQ(w->MainLabelText(), "x");
    EXPECT_EQ(w->TreeWidthToRestore(), expectWidth);
}

// Covers the two kinds of colour that can be handed to the save button: a special one, here red,
// is shown as it is, while the default control colour is replaced by the theme's tool bar colour.
TEST_F(MenuTest, PlainSaveButtonsKeepTheFileServiceColour) {
    auto w = Shown();
    QWidget* save = w->m_filesUi.saveButton;
    ASSERT_TRUE(save);
    // This is a copy, so changes to p reach the button only with setPalette().
    QPalette p = save->palette();
    p.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    save->setPalette(p);
    EXPECT_EQ(save->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    // Handing back the default control colour shows the toolbar colour.
    p.setColor(QPalette::ButtonText, QApplication::palette(save).color(QPalette::ButtonText));
    save->setPalette(p);
    // Deliberately not the colour that was just set. Code that resets the button to the default
    // colour needs no knowledge of the theme and still ends up with the tool bar colour.
    EXPECT_EQ(save->palette().color(QPalette::ButtonText), Theme::ColorTheme::Current().ToolbarFg);
}

}  // namespace
