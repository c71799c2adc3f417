// Menu bar, tool bar and the small dialogs.
#include "Shell/MainForm.h"

#include "Tools/Korrins.h"
#include "Editor/FindReplaceForm.h"
#include "Editor/MiniMap.h"
#include "Editor/TabManager.h"
#include "Editor/TemplateMenuBuilder.h"
#include "Platform/AssociationStore.h"
#include "Platform/Prompt.h"
#include "Shell/AppConfig.h"
#include "Shell/ColorConfigPanel.h"
#include "Base/ColorTheme.h"
#include "Shell/FileService.h"
#include "Shell/ThemeConfigPanel.h"
#include "Base/UIHelpers.h"
#include "Base/UiPrefs.h"
#include "Tools/DiffService.h"
#include "Tools/LintService.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcVendors.h"

#include <QAction>
#include <QCoreApplication>
#include <QActionGroup>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>

namespace {

using SB = QsciScintillaBase;

// Key of the dynamic property that ties a menu action or tool button to its entry in m_commands.
// It holds the same id string that RunCommand looks up.
const char* const kCommandId = "tarvikCommand";

// The list is a function-local static, so it is built on the first call and shared afterwards.
// Each name serves twice: as the caption of a radio item and as the argument of SetFont, so it has
// to be the exact family name.
const QStringList& EditorFonts() {
    static const QStringList list = {
        "Consolas",         "Courier New",          "Lucida Console",        "Cascadia Code",   "JetBrains Mono",
        "Maple Mono NF CN", "Maple Mono NF CN Light", "Maple Mono NF CN Thin", "LXGW WenKai Mono",
        "LXGW WenKai Mono Light", "YaHei Consolas Hybrid", "Sarasa Mono SC", "Sarasa Term SC", "SimHei",
        "Microsoft YaHei"};
    return list;
}

// Kept apart from EditorFonts because the two menus offer different choices: SimSun, KaiTi and
// FangSong, for example, appear here and not there. The names travel to SetCommentFont as they are
// written.
const QStringList& CommentFonts() {
    static const QStringList list = {
        "LXGW WenKai Mono", "LXGW WenKai Mono Light", "YaHei Consolas Hybrid", "Sarasa Mono SC",
        "Sarasa Term SC",   "Maple Mono NF CN",       "Maple Mono NF CN Light", "Maple Mono NF CN Thin",
        "Microsoft YaHei",  "SimSun",                 "SimHei",                "KaiTi",
        "FangSong",         "Courier New"};
    return list;
}

// Each size becomes one radio item, in this order, and is handed to SetFontSize as an int.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 32, 36};
// A scroll setting outside these values is still usable. It just leaves the wheel menu without a
// mark, because CheckOnly finds no item with equal data.
constexpr int kWheelLines[] = {1, 3, 5, 10, 20, 30};

// Exactly the clicked item of a radio submenu stays marked.
void CheckOnly(QMenu* menu, const QVariant& value) {
    // The menu may not exist yet, since UpdateCommentItalicCheck passes m_wheelMenu without
    // testing it.
    if (!menu) return;
    // Items are matched by their data, not their caption. With the value 5 the wheel item holding
    // 5 is checked and the others are cleared; with 7 they are all cleared. setChecked emits
    // toggled rather than triggered, so handlers tied to triggered do not run again.
    for (QAction* a : menu->actions())
        if (a->isCheckable()) a->setChecked(a->data() == value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void MainForm::SetCommand(const QString& id, Command command) { m_commands.insert(id, std::move(command)); }

// Single entry point for menu items and tool buttons, so both reach the same handler for an id. An
// empty table is what triggers the binding here, and BindCommands overwrites entries of the same
// id, so a replacement made through SetCommand holds only if the table has been filled before it.
void MainForm::RunCommand(const QString& id, const QVariant& arg) {
    if (m_commands.isEmpty()) BindCommands();
    const auto it = m_commands.constFind(id);
    // An id that is not in the table, or one whose function is empty, is ignored without a
    // message. A mistyped id therefore shows up as an item that does nothing.
    if (it != m_commands.constEnd() && *it) (*it)(arg);
}

// Fills m_commands with small lambdas that look up editors, services and paths when they run, not
// when they are bound. That is why the table can be filled before the panes, the diff service or
// the lint service exist.
void MainForm::BindCommands() {
    // Adapts a handler without parameters to the Command signature by dropping the argument.
    const auto on = [this](const QString& id, std::function<void()> f) {
        m_commands.insert(id, [f = std::move(f)](const QVariant&) { f(); });
    };
    // For handlers that need the value carried by the menu item, such as a font name or a line
    // count.
    const auto onArg = [this](const QString& id, Command f) { m_commands.insert(id, std::move(f)); };
    // Turns a member function of the editor class into a handler. The focused editor is fetched at
    // each run, so Undo or Paste acts on the pane that has the focus at that moment, and nothing
    // happens when there is none.
    const auto edit = [this](void (Sci::*op)()) {
        return [this, op] {
            if (EditorControl* ed = GetFocusedEditor()) (ed->*op)();
        };
    };

    // File
    on("NewFile", [this] { NewFile(); });
    on("OpenFile", [this] { OpenFile(); });
    on("SaveFile", [this] { SaveFile(); });
    on("SaveAll", [this] { SaveAll(); });
    on("SaveFileAs", [this] { SaveFileAs(); });
    on("ExportDesignDoc", [this] { ExportDesignDoc(); });
    // The active path is read when the command runs, so it follows the tab in use.
    on("ExportPortList", [this] { ExportPortList(GetActiveFilePath()); });
    // close() sends the window a close event, so leaving this way passes through the same handling
    // as the window's own close button.
    on("Exit", [this] { close(); });
    // Edit
    on("Undo", edit(&Sci::Undo));
    on("Redo", edit(&Sci::Redo));
    on("Cut", edit(&Sci::Cut));
    on("Copy", edit(&Sci::Copy));
    on("Paste", edit(&Sci::Paste));
    on("ShowFind", [this] { ShowFind(); });
    on("FindNext", [this] { FindNext(); });
    on("FindPrev", [this] { FindPrev(); });
    // The flag is the direction: true searches upwards and false downwards, as the two menu
    // captions say.
    on("JumpSignalUp", [this] { JumpSignalFind(true); });
    on("JumpSignalDown", [this] { JumpSignalFind(false); });
    on("Indent", [this] { Indent(); });
    on("Unindent", [this] { Unindent(); });
    on("ToUpper", [this] { ToUpper(); });
    on("ToLower", [this] { ToLower(); });
    on("ToggleLineComment", [this] { ToggleLineComment(); });
    on("BlockComment", [this] { BlockComment(); });
    on("GoToLine", [this] { GoToLine(); });
    // Tools
    on("RunLint", [this] { RunLint(); });
    on("GenInst", [this] { GenInst(std::nullopt); });
    // This entry and the next differ in the last argument alone; true belongs to the panel variant
    // on Shift+F7.
    on("GenTestbench", [this] { GenTestbench(std::nullopt, false); });
    on("GenTestbenchPanel", [this] { GenTestbench(std::nullopt, true); });
    on("FormatCode", [this] { FormatCode(std::nullopt); });
    on("GenXdcOrTemplate", [this] { GenXdcOrTemplate(std::nullopt); });
    on("CheckVerilogXdc", [this] { CheckVerilogXdc(); });
    on("DiffCompare", [this] { DiffCompare(); });
    // m_diff is created at the end of BuildToolBar, after the commands are bound, so the pointer
    // is tested at each run.
    on("GotoPrevDiff", [this] {
        if (m_diff) m_diff->GotoPrevDiff();
    });
    on("GotoNextDiff", [this] {
        if (m_diff) m_diff->GotoNextDiff();
    });
    on("SaveOutput", [this] { SaveOutput(); });
    on("CopyOutput", [this] { CopyOutput(); });
    on("RadixConvert", [this] { RadixConvert(); });
    on("MathCalcExpr", [this] { MathCalcExpr(); });
    on("ShowCalcForm", [this] { ShowCalcForm(); });
    on("ConvertCurrentFileToUtf8", [this] { ConvertCurrentFileToUtf8(); });
    on("BatchConvertToUtf8", [this] { BatchConvertToUtf8(nullptr); });
    on("QuickEval", [this] {
        if (m_korrins) m_korrins->QuickEval();
    });
    // View
    on("ToggleWordWrap", [this] {
        // The flag flips first and both panes are then set from it, so they cannot drift apart.
        // Either pane may be missing. The check mark in the view menu is read back from the same
        // flag.
        m_wordWrap = !m_wordWrap;
        for (EditorControl* ed : {m_leftEditor, m_rightEditor})
            if (ed) ed->SetWrapMode(m_wordWrap ? 1 : 0);
    });
    on("ToggleIndentGuides", [this] {
        m_indentGuides = !m_indentGuides;
        for (EditorControl* ed : {m_leftEditor, m_rightEditor})
            if (ed) ed->SetIndentationGuides(m_indentGuides ? 3 : 0);
    });
    on("DebugInfo", [this] {
        // Reports on the left pane alone, even when the right one has the focus.
        if (!m_leftEditor) return;
        // Scintilla's direct pointer comes back as a signed message result. The cast to unsigned
        // keeps the address from being printed with a minus sign.
        const auto ptr = static_cast<unsigned long long>(m_leftEditor->SendScintilla(SB::SCI_GETDIRECTPOINTER));
        SetMainLabel(QStringLiteral("DirectPtr=") + QString::number(ptr) + QStringLiteral(", TextLength=") +
                     QString::number(m_leftEditor->TextLength()));
    });
    on("ToggleWhitespace", [this] {
        m_whitespaceShown = !m_whitespaceShown;
        for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
            if (!ed) continue;
            ed->SetViewWhitespace(m_whitespaceShown ? 1 : 0);
            // The colour is set only while the marks are being shown, and it is picked from m_dark
            // at this moment: grey 120 on a dark background, the lighter 180 on a light one.
            if (m_whitespaceShown)
                ed->SetWhitespaceForeColor(m_dark ? QColor(120, 120, 120) : QColor(180, 180, 180));
        }
        SetMainLabel(m_whitespaceShown ? QStringLiteral("✅ 空白字符已显示") : QStringLiteral("空白字符已隐藏"));
    });
    // SetMinimapVisible stores the new flag itself, so it must not be flipped here as well.
    on("ToggleMinimap", [this] { SetMinimapVisible(!m_minimapShown); });
    on("ToggleDesignSources", [this] { ToggleDesignSources(); });
    on("OnRestoreWindow", [this] { OnRestoreWindow(); });
    // Settings
    onArg("SetFont", [this](const QVariant& name) {
        SetFont(name.toString());
        UpdateFontChecks();
    });
    // The font is stored before ApplyCommentFont and SaveConfig run, since neither receives the
    // name as an argument.
    onArg("SetCommentFont", [this](const QVariant& name) {
        m_commentFont = name.toString();
        ApplyCommentFont();
        SaveConfig();
        UpdateFontChecks();
    });
    onArg("SetFontSize", [this](const QVariant& size) {
        SetFontSize(size.toInt());
        UpdateFontChecks();
    });
    on("ShowColorConfig", [this] { ShowColorConfig(); });
    on("ShowThemeConfig", [this] { ShowThemeConfig(); });
    // A click has already toggled the item by the time this runs, but a call through RunCommand
    // has not. Setting the mark from the flag gives the same result for both.
    on("ToggleCommentItalic", [this] {
        m_commentItalic = !m_commentItalic;
        UpdateCommentItalicCheck();
        ApplyCommentItalic();
        SaveConfig();
    });
    on("ToggleRightLineNumbers", [this] {
        // Loading comes before the flip because the new value is the negation of whatever the
        // preference holds then. Saving comes last so that it writes the flipped value.
        Theme::UiPrefs::Load();
        Theme::UiPrefs::ShowRightLineNumbers = !Theme::UiPrefs::ShowRightLineNumbers;
        ApplyRightLineNumbers();
        Theme::UiPrefs::Save();
    });
    onArg("SetVendor", [this](const QVariant& vendor) {
        // The vendor travels through the menu as a plain int and becomes an enum value again here.
        // BuildSettingsMenu puts the matching int into the item's data.
        XdcGenerator::SetCurrentVendor(static_cast<XdcVendor>(vendor.toInt()));
        UpdateVendorChecks();
        SetMainLabel(QStringLiteral("🏭 厂商: ") + AppConfig::VendorText(vendor.toInt()));
        SaveConfig();
    });
    on("ToggleImplicitNet", [this] {
        m_implicitNetCheck = !m_implicitNetCheck;
        if (m_implicitNetItem) m_implicitNetItem->setChecked(m_implicitNetCheck);
        // The lint service may not exist yet. The flag is kept in the member and saved in either
        // case.
        if (m_lint) m_lint->Runner().SetImplicitNetCheck(m_implicitNetCheck);
        SaveConfig();
    });
    onArg("SetWheelLines", [this](const QVariant& lines) {
        m_scrollLines = lines.toInt();
        // Both panes get the same step. The menu mark is set by hand because the command can also
        // run without a click on the item.
        for (EditorControl* ed : {m_leftEditor, m_rightEditor})
            if (ed) ed->SetWheelLines(m_scrollLines);
        CheckOnly(m_wheelMenu, m_scrollLines);
        SaveConfig();
    });
    on("TreeWidthDialog", [this] { ShowTreeWidthDialog(); });
    on("RegisterRightClick", [this] { RegisterRightClick(); });
    // Help
    on("OpenManual", [this] { OpenManual(); });
    on("ShowAbout", [this] { ShowAbout(); });
    // Tool bar
    on("ToggleRightPanel", [this] { ToggleRightPanel(); });
    // Keys only
    on("MoveLinesUp", [this] { MoveLines(-1); });
    on("MoveLinesDown", [this] { MoveLines(+1); });
    onArg("InsertTemplate", [this](const QVariant& n) {
        // The argument counts from 1, like the Alt+1 to Alt+5 captions of the insert menu. 1 gives
        // index 0; 0 or a value that is not a number gives -1, which the range test refuses. A
        // number past the end of the list does nothing.
        const int i = n.toInt() - 1;
        if (i >= 0 && i < m_menuTemplateFiles.size()) InsertTemplate(m_menuTemplateFiles[i]);
    });
    on("NextTrackedSignal", [this] { NextTrackedSignal(); });
    on("SwitchPrev", [this] {
        if (TabManager* mgr = ActiveTabMgr()) mgr->SwitchPrev();
    });
    on("SwitchNext", [this] {
        if (TabManager* mgr = ActiveTabMgr()) mgr->SwitchNext();
    });
    on("DuplicateBelow", [this] { DuplicateLines(false); });
    on("DuplicateAbove", [this] { DuplicateLines(true); });
    on("CloseActiveTab", [this] {
        TabManager* mgr = ActiveTabMgr();
        // A negative index means that no tab is active, and there is then nothing to close.
        if (mgr && mgr->ActiveIndex() >= 0) mgr->CloseTab(mgr->ActiveIndex());
    });
    on("SmartHome", [this] { SmartHome(); });
}

// ---------------------------------------------------------------------------------------------
// Menu bar

QMenu* MainForm::AddTopMenu(const QString& caption) { return m_menuBar->addMenu(caption); }

// Creates one item and binds it to a command. The id and the argument are captured by value, so
// the item can outlive the strings passed in. realShortcut is set for the two keys that the key
// dispatch leaves alone, Alt+F4 and Ctrl+Shift+C; for the other keys the dispatch does the work.
QAction* MainForm::AddCommandItem(QMenu* menu, const QString& caption, const QString& keyText, const QString& id,
                                  const QVariant& arg, bool realShortcut) {
    QAction* item = UIHelpers::AddMenu(menu, caption, keyText, [this, id, arg] { RunCommand(id, arg); }, realShortcut);
    item->setProperty(kCommandId, id);
    // The argument is also kept as the action's data, because CheckOnly finds the radio item to
    // mark by comparing that data. Items without an argument carry none.
    if (arg.isValid()) item->setData(arg);
    return item;
}

// Commands are bound before any item is made, and the menus appear from left to right in the order
// of the Build calls. The renderer is attached last, when the whole bar is in place.
void MainForm::BuildMenuBar() {
    if (m_commands.isEmpty()) BindCommands();
    // A CompareMode set earlier is kept. The default reads m_diff at each call, so it answers
    // false until BuildToolBar has created the service.
    if (!CompareMode) CompareMode = [this] { return m_diff && m_diff->IsCompareMode(); };
    m_menuBar = new QMenuBar(this);
    // Keeps the bar inside the window on platforms that would otherwise move it to a global menu
    // bar.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setContentsMargins(2, 0, 2, 0);
    BuildFileMenu();
    BuildEditMenu();
    BuildInsertMenu();
    BuildToolsMenu();
    BuildViewMenu();
    BuildSettingsMenu();
    BuildHelpMenu();
    // No style sheet on the strip: the platform style draws a frame round each caption under one.
    TemplateMenuBuilder::AttachDropDownRenderer(m_menuBar);
}

void MainForm::BuildFileMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("文件(&F)"));
    AddCommandItem(m, QStringLiteral("新建"), QStringLiteral("Ctrl+N"), "NewFile");
    AddCommandItem(m, QStringLiteral("打开"), QStringLiteral("Ctrl+O"), "OpenFile");
    AddCommandItem(m, QStringLiteral("保存"), QStringLiteral("Ctrl+S"), "SaveFile");
    AddCommandItem(m, QStringLiteral("全部保存"), {}, "SaveAll");
    AddCommandItem(m, QStringLiteral("另存为..."), QStringLiteral("Ctrl+Shift+S"), "SaveFileAs");
    m->addSeparator();
    m_filesUi.recent = m->addMenu(QStringLiteral("最近打开的文件"));
    // The submenu has no entries at this point, so its caption starts greyed out.
    m_filesUi.recent->menuAction()->setEnabled(false);
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("导出设计文档…"), {}, "ExportDesignDoc");
    AddCommandItem(m, QStringLiteral("导出端口列表"), {}, "ExportPortList");
    // The dispatch leaves Alt+F4 to the default processing (and the window manager).
    AddCommandItem(m, QStringLiteral("退出"), QStringLiteral("Alt+F4"), "Exit", {}, true);
}

void MainForm::BuildEditMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("编辑(&E)"));
    AddCommandItem(m, QStringLiteral("撤销"), QStringLiteral("Ctrl+Z"), "Undo");
    AddCommandItem(m, QStringLiteral("恢复"), QStringLiteral("Ctrl+Y"), "Redo");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("剪切"), QStringLiteral("Ctrl+X"), "Cut");
    AddCommandItem(m, QStringLiteral("复制"), QStringLiteral("Ctrl+C"), "Copy");
    AddCommandItem(m, QStringLiteral("粘贴"), QStringLiteral("Ctrl+V"), "Paste");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("查找..."), QStringLiteral("Ctrl+F"), "ShowFind");
    // Find and Replace run the same command, so both captions open the same form.
    AddCommandItem(m, QStringLiteral("替换..."), QStringLiteral("Ctrl+H"), "ShowFind");
    AddCommandItem(m, QStringLiteral("查找下一个"), {}, "FindNext");
    AddCommandItem(m, QStringLiteral("查找上一个"), {}, "FindPrev");
    m->addSeparator();
    // F3 and F4 are part of the caption here instead of being passed as key text, and the same
    // goes for the next item.
    AddCommandItem(m, QStringLiteral("向上查找信号  (F3)"), {}, "JumpSignalUp");
    AddCommandItem(m, QStringLiteral("向下查找信号  (F4)"), {}, "JumpSignalDown");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("缩进"), {}, "Indent");
    AddCommandItem(m, QStringLiteral("取消缩进"), {}, "Unindent");
    AddCommandItem(m, QStringLiteral("转大写"), {}, "ToUpper");
    AddCommandItem(m, QStringLiteral("转小写"), {}, "ToLower");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("行注释"), QStringLiteral("Ctrl+/"), "ToggleLineComment");
    AddCommandItem(m, QStringLiteral("块注释/取消"), {}, "BlockComment");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("转到行..."), QStringLiteral("Ctrl+G"), "GoToLine");
}

void MainForm::BuildInsertMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("插入(&I)"));
    // Rebuilt each time it opens: the template folder may have changed.
    connect(m, &QMenu::aboutToShow, this, [this, m] { RefreshInsertMenu(m); });
    // Fills the menu once at build time too, so it has entries before its first opening.
    RefreshInsertMenu(m);
}

void MainForm::BuildToolsMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("工具(&T)"));
    AddCommandItem(m, QStringLiteral("语法Lint"), QStringLiteral("F5"), "RunLint");
    AddCommandItem(m, QStringLiteral("生成例化"), QStringLiteral("F6"), "GenInst");
    AddCommandItem(m, QStringLiteral("生成 Testbench"), QStringLiteral("F7"), "GenTestbench");
    AddCommandItem(m, QStringLiteral("生成 Testbench (面板)"), QStringLiteral("Shift+F7"), "GenTestbenchPanel");
    AddCommandItem(m, QStringLiteral("格式化代码"), QStringLiteral("F8"), "FormatCode");
    AddCommandItem(m, QStringLiteral("生成管脚约束"), QStringLiteral("F9"), "GenXdcOrTemplate");
    AddCommandItem(m, QStringLiteral("检查端口约束"), QStringLiteral("F12"), "CheckVerilogXdc");
    AddCommandItem(m, QStringLiteral("对比差异"), QStringLiteral("F10"), "DiffCompare");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("保存输出"), {}, "SaveOutput");
    // The dispatch leaves Ctrl+Shift+C to the default processing, so the item's shortcut runs it.
    AddCommandItem(m, QStringLiteral("复制输出"), QStringLiteral("Ctrl+Shift+C"), "CopyOutput", {}, true);
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("进制转换（Ctrl+Enter）"), {}, "RadixConvert");
    AddCommandItem(m, QStringLiteral("数学计算（Ctrl+Enter）"), {}, "MathCalcExpr");
    AddCommandItem(m, QStringLiteral("计算器Numerin"), {}, "ShowCalcForm");
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("转UTF-8无BOM"), {}, "ConvertCurrentFileToUtf8");
    AddCommandItem(m, QStringLiteral("批量转码为UTF-8"), {}, "BatchConvertToUtf8");
}

void MainForm::BuildViewMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("视图(&V)"));
    // The mark shows the flag after the item acted, whatever the click did to it.
    const auto check = [this, m](const QString& caption, const QString& id, const bool* flag) {
        // AddCommandItem ties the command to the item before the second handler below is
        // connected. Qt calls handlers in the order of connection, so the flag has already changed
        // when the mark is read from it. With wrapping off, a click sets m_wordWrap to true and
        // the mark then becomes true as well. The pointer refers to a member of this form, which
        // owns the menu bar.
        QAction* a = AddCommandItem(m, caption, {}, id);
        a->setCheckable(true);
        a->setChecked(*flag);
        connect(a, &QAction::triggered, a, [a, flag] { a->setChecked(*flag); });
        return a;
    };
    check(QStringLiteral("自动换行"), "ToggleWordWrap", &m_wordWrap);
    check(QStringLiteral("缩进参考线"), "ToggleIndentGuides", &m_indentGuides);
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("调试信息"), {}, "DebugInfo");
    check(QStringLiteral("显示空白字符"), "ToggleWhitespace", &m_whitespaceShown);
    check(QStringLiteral("代码缩略图"), "ToggleMinimap", &m_minimapShown);
    // Kept in a member because the tree can be shown or hidden by other means;
    // UpdateDesignSourcesToggle then sets the mark.
    m_designSourcesItem = check(QStringLiteral("Design Sources"), "ToggleDesignSources", &m_treeVisible);
    AddCommandItem(m, QStringLiteral("还原窗口"), {}, "OnRestoreWindow");
}

// Builds submenus of radio items in three steps: create the items, group them, then mark the
// current value. The submenu pointers stay in m_filesUi so that later refreshes can reach them.
void MainForm::BuildSettingsMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("设置(&S)"));
    m_filesUi.menuTemplatePath = m->addMenu(QStringLiteral("菜单模板路径"));
    RefreshTemplatePathMenu(m_filesUi.menuTemplatePath);
    m_filesUi.rightTemplatePath = m->addMenu(QStringLiteral("右键模板路径"));
    RefreshRightTemplatePathMenu(m_filesUi.rightTemplatePath);

    // The value is both the argument of the command and the data by which the item is later
    // marked, so its type has to match what CheckOnly is given: int for sizes, vendors and wheel
    // lines.
    const auto radio = [this](QMenu* sub, const QString& caption, const QString& id, const QVariant& value) {
        QAction* a = AddCommandItem(sub, caption, {}, id, value);
        a->setCheckable(true);
        return a;
    };
    // Must run after the items are added, because it collects the checkable actions present at
    // that moment and later ones would not join. An exclusive group also keeps a second click on
    // the marked item from clearing it. The submenu owns the group.
    const auto group = [](QMenu* sub) {
        auto* g = new QActionGroup(sub);
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        for (QAction* a : sub->actions())
            if (a->isCheckable()) g->addAction(a);
    };

    m_filesUi.editorFont = m->addMenu(QStringLiteral("字体设置"));
    for (const QString& f : EditorFonts()) radio(m_filesUi.editorFont, f, "SetFont", f);
    group(m_filesUi.editorFont);
    m_filesUi.commentFont = m->addMenu(QStringLiteral("注释字体"));
    for (const QString& f : CommentFonts()) radio(m_filesUi.commentFont, f, "SetCommentFont", f);
    group(m_filesUi.commentFont);
    m_filesUi.fontSize = m->addMenu(QStringLiteral("字号设置"));
    for (int size : kFontSizes) radio(m_filesUi.fontSize, QString::number(size), "SetFontSize", size);
    group(m_filesUi.fontSize);

    AddCommandItem(m, QStringLiteral("颜色配置"), {}, "ShowColorConfig");
    AddCommandItem(m, QStringLiteral("主题设置"), {}, "ShowThemeConfig");
    m_commentItalicItem = AddCommandItem(m, QStringLiteral("注释斜体"), {}, "ToggleCommentItalic");
    m_commentItalicItem->setCheckable(true);
    m_commentItalicItem->setChecked(m_commentItalic);
    QAction* rightNumbers = AddCommandItem(m, QStringLiteral("右窗行号"), {}, "ToggleRightLineNumbers");
    rightNumbers->setCheckable(true);
    // The preference is loaded before it is read, so the first mark shows the stored value.
    Theme::UiPrefs::Load();
    rightNumbers->setChecked(Theme::UiPrefs::ShowRightLineNumbers);
    // The click has toggled the mark by itself; this puts it back in line with the preference once
    // the command has acted.
    connect(rightNumbers, &QAction::triggered, this, [rightNumbers] { rightNumbers->setChecked(Theme::UiPrefs::ShowRightLineNumbers); });

    m_filesUi.vendor = m->addMenu(QStringLiteral("FPGA厂商"));
    for (const XdcVendorInfo& v : XdcVendors())
        radio(m_filesUi.vendor, AppConfig::VendorText(static_cast<int>(v.Id)), "SetVendor", static_cast<int>(v.Id));
    group(m_filesUi.vendor);
    // The first mark comes from the generator's current vendor. Later changes go through
    // UpdateVendorChecks.
    CheckOnly(m_filesUi.vendor, static_cast<int>(XdcGenerator::CurrentVendor()));

    m_filesUi.device = m->addMenu(QStringLiteral("FPGA器件"));
    // No device entries are added here; the list is made anew at each opening.
    connect(m_filesUi.device, &QMenu::aboutToShow, this, [this] { RefreshDeviceMenu(m_filesUi.device); });
    m_filesUi.iverilogPath = m->addMenu(QStringLiteral("iverilog 路径"));
    m_filesUi.pythonPath = m->addMenu(QStringLiteral("Python 路径"));
    m_filesUi.flake8Path = m->addMenu(QStringLiteral("flake8 路径"));
    // The three refresh calls take no menu argument, so they come after all three submenu pointers
    // have been stored.
    RefreshIverilogPathMenu();
    RefreshPythonPathMenu();
    RefreshFlake8PathMenu();
    m->addSeparator();
    m_implicitNetItem = AddCommandItem(m, QStringLiteral("隐式网线检查"), {}, "ToggleImplicitNet");
    m_implicitNetItem->setCheckable(true);
    m_implicitNetItem->setChecked(m_implicitNetCheck);
    m->addSeparator();
    m_wheelMenu = m->addMenu(QStringLiteral("滚轮行数"));
    for (int n : kWheelLines) radio(m_wheelMenu, QString::number(n) + QStringLiteral(" 行"), "SetWheelLines", n);
    group(m_wheelMenu);
    CheckOnly(m_wheelMenu, m_scrollLines);
    // The settings load after the menus are built.
    connect(m_wheelMenu, &QMenu::aboutToShow, this, [this] { CheckOnly(m_wheelMenu, m_scrollLines); });
    m->addSeparator();
    AddCommandItem(m, QStringLiteral("文件树面板默认宽度..."), {}, "TreeWidthDialog");
    AddCommandItem(m, QStringLiteral("注册右键打开"), {}, "RegisterRightClick");
}

void MainForm::BuildHelpMenu() {
    QMenu* m = AddTopMenu(QStringLiteral("帮助(&H)"));
    AddCommandItem(m, QStringLiteral("用户手册"), {}, "OpenManual");
    AddCommandItem(m, QStringLiteral("关于"), {}, "ShowAbout");
}

void MainForm::ApplyMenuFont() { UIHelpers::ApplyMenuFont(m_menuBar); }

void MainForm::UpdateCommentItalicCheck() {
    // Called once the settings are loaded: the loaded flags reach their check marks here.
    if (m_commentItalicItem) m_commentItalicItem->setChecked(m_commentItalic);
    // Covers more than its name says: the implicit net item and the wheel menu are brought up to
    // date as well. The null tests allow a call before the menu bar is built, and no command is
    // run by setting the marks.
    if (m_implicitNetItem) m_implicitNetItem->setChecked(m_implicitNetCheck);
    CheckOnly(m_wheelMenu, m_scrollLines);
}

// Changes the look alone, not m_treeVisible. The arrow points left while the tree is shown and
// right while it is hidden.
void MainForm::UpdateDesignSourcesToggle(bool visible) {
    if (m_designSourcesItem) m_designSourcesItem->setChecked(visible);
    if (m_treeToggle) m_treeToggle->setText(visible ? QStringLiteral("◀") : QStringLiteral("▶"));
}

// ---------------------------------------------------------------------------------------------
// Tool bar

ToolButton* MainForm::AddToolButton(const QString& text, const QString& hover, const QString& id,
                                    const QColor& colour, const QString& tag) {
    // The button runs its command without an argument, so it suits commands bound through the
    // parameterless adapter. Its hover text goes to the main label through the second callback.
    ToolButton* b = UIHelpers::MakeBtn(text, [this, id] { RunCommand(id); }, hover,
                                       [this](const QString& t) { SetMainLabel(t); }, 10);
    b->setProperty(kCommandId, id);
    // The tag is stored twice, as a C++ member and as a dynamic property, so a later change has to
    // update both.
    b->Tag = tag;
    b->setProperty("tag", tag);
    // Callers that pass {} hand over an invalid QColor, which is not the same as black.
    b->OwnColor = colour;
    // The tool bar becomes the button's parent and owns it from here on.
    m_toolBar->addWidget(b);
    return b;
}

// Creates the buttons first and the diff service after them, because the service's callbacks
// switch those buttons. The widgets appear from left to right in the order in which they are
// added.
void MainForm::BuildToolBar() {
    if (m_commands.isEmpty()) BindCommands();
    m_toolBar = new QToolBar(this);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setFixedHeight(24);
    m_toolBar->setContentsMargins(2, 0, 2, 0);
    const QColor green(0, 160, 0);
    // Held locally until the end of the method, where they are handed to m_filesUi just before
    // Files() is called.
    ToolButton* save = nullptr;
    ToolButton* saveAll = nullptr;
    AddToolButton(QStringLiteral("📂"), QStringLiteral("打开文件 (Ctrl+O)"), "OpenFile", {}, "plain");
    save = AddToolButton(QStringLiteral("💾"), QStringLiteral("保存文件 (Ctrl+S)"), "SaveFile", {}, "plain");
    saveAll = AddToolButton(QStringLiteral("🗂️"), QStringLiteral("全部保存"), "SaveAll", {}, "plain");
    m_toolBar->addWidget(UIHelpers::MakeSep(1));
    AddToolButton(QStringLiteral("✅"), QStringLiteral("语法Lint (F5)"), "RunLint", green);
    AddToolButton(QStringLiteral("🧊"), QStringLiteral("生成例化 (F6)"), "GenInst", green);
    AddToolButton(QStringLiteral("📈"), QStringLiteral("生成Testbench (F7)"), "GenTestbench");
    AddToolButton(QStringLiteral("📐"), QStringLiteral("格式化代码 (F8)"), "FormatCode", green);
    AddToolButton(QStringLiteral("📋"), QStringLiteral("生成管脚约束 (F9)"), "GenXdcOrTemplate");
    AddToolButton(QStringLiteral("⚠️"), QStringLiteral("检查端口约束 (F12)"), "CheckVerilogXdc");
    m_diffButton = AddToolButton(QStringLiteral("🆚"), QStringLiteral("对比差异 (F10)"), "DiffCompare");
    // A checkable button flips itself on each click, even if the comparison did not start. The
    // handler below undoes that by asking CompareMode.
    m_diffButton->setCheckable(true);
    // Its check mark follows the comparison mode, not the click.
    connect(m_diffButton, &QToolButton::clicked, m_diffButton,
            [this] { m_diffButton->setChecked(CompareMode && CompareMode()); });
    const auto step = [this](const QString& text, const QString& tip, const QString& id) {
        ToolButton* b = UIHelpers::MakeBtn(text, [this, id] { RunCommand(id); }, {}, {}, 0);
        b->setToolTip(tip);
        b->setProperty(kCommandId, id);
        b->setContentsMargins(1, 1, 1, 1);
        // Hidden through the action that addWidget returns, because a tool bar controls the
        // visibility of its widgets by their actions. Hiding the button itself would not hold.
        m_toolBar->addWidget(b)->setVisible(false);
        return b;
    };
    m_prevDiffButton = step(QStringLiteral("↑"), QStringLiteral("上一处差异"), "GotoPrevDiff");
    m_nextDiffButton = step(QStringLiteral("↓"), QStringLiteral("下一处差异"), "GotoNextDiff");
    m_toolBar->addWidget(UIHelpers::MakeSep(1));
    AddToolButton(QStringLiteral("🧮"), QStringLiteral("计算器Numerin"), "ShowCalcForm");
    // An empty widget that takes all the spare width and so pushes the panel toggle to the right
    // end of the bar.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_rightToggleButton = UIHelpers::MakeBtn(QStringLiteral("❯"), [this] { RunCommand("ToggleRightPanel"); }, {},
                                             [this](const QString& t) { SetMainLabel(t); }, 13);
    m_rightToggleButton->setProperty(kCommandId, QStringLiteral("ToggleRightPanel"));
    m_rightToggleButton->setFixedSize(22, 22);
    m_rightToggleButton->setContentsMargins(1, 1, 1, 1);
    m_toolBar->addWidget(m_rightToggleButton);

    // The services that need the buttons, with their callbacks in their fixed order.
    m_diff = std::make_unique<DiffService>(
        [this] { return m_leftEditor; }, [this] { return m_rightEditor; }, [this] { return m_leftTabs; },
        [this] { return m_rightTabs; }, [this](const QString& text) {
            // A status of its own: a later caret move restores it, not an older one. A refusal
            // is drawn as a warning.
            if (text.startsWith(QStringLiteral("⚠️")))
                SetTimedStatus(text, QColor(180, 150, 40));
            else
                SetTimedStatus(text);
        },
        [this](bool on) {
            // The service reports its mode here, which covers changes that did not start with this
            // button. setChecked does not emit clicked, so the click handler is not run by it.
            if (m_diffButton) m_diffButton->setChecked(on);
        },
        [this](bool show) {
            // Shows or hides both step buttons together.
            for (ToolButton* b : {m_prevDiffButton, m_nextDiffButton}) {
                if (!b || !m_toolBar) continue;
                // The button does not know its own action, so the one that wraps it is looked up
                // in the bar. It is that action which step() hid at creation.
                for (QAction* a : m_toolBar->actions())
                    if (m_toolBar->widgetForAction(a) == b) a->setVisible(show);
            }
        });
    m_filesUi.saveButton = save;
    m_filesUi.saveAllButton = saveAll;
    // Called after the save buttons are stored in m_filesUi; the result is not used here.
    Files();
}

void MainForm::ApplyToolBarRenderer() {
    BlueBorderRenderer::Apply(m_toolBar);
    UpdateSaveButtonColors();
    // A token other than zero means the subscription is already in place. Repeated calls therefore
    // draw the bar again but do not subscribe a second time.
    if (m_themeToken) return;
    // The theme object is shared and can outlive this form, so the handler holds a guarded pointer
    // and returns once the form is gone.
    QPointer<MainForm> self(this);
    m_themeToken = Theme::ColorTheme::Current().ThemeChanged.Subscribe([self] {
        if (!self) return;
        BlueBorderRenderer::Apply(self->m_toolBar);
        self->UpdateSaveButtonColors();
    });
    // The token is copied because destroyed is emitted from the QObject destructor, when the
    // members of MainForm no longer exist. Capturing this and reading m_themeToken there would be
    // invalid.
    const int token = m_themeToken;
    connect(this, &QObject::destroyed, [token] { Theme::ColorTheme::Current().ThemeChanged.Unsubscribe(token); });
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void MainForm::ShowAbout() {
    AboutDialog dialog(m_dark, this);
    dialog.exec();
}

void MainForm::ShowTreeWidthDialog() {
    TreeWidthDialog dialog(m_treeWidthToRestore, m_dark, this);
    // Cancelling leaves the width untouched. The text itself is not checked until
    // ApplyTreeWidthText.
    if (dialog.exec() != QDialog::Accepted) return;
    ApplyTreeWidthText(dialog.Edit()->text());
}

void MainForm::ApplyTreeWidthText(const QString& text) {
    // Parsing comes before any change, so a refused text leaves the members, the saved settings
    // and the splitter as they were.
    const std::optional<int> width = TreeWidthDialog::ParseWidth(text);
    if (!width) {
        SetMainLabel(QStringLiteral("⚠️ 请输入 100-800 之间的整数"));
        return;
    }
    // The same number goes to the width to restore, the default width and the current width.
    // Entering 250 sets all three to 250 before the configuration is saved.
    m_treeWidthToRestore = *width;
    m_designSourcesConfig.DefaultPanelWidth = *width;
    m_designSourcesConfig.PanelWidth = *width;
    SaveDesignSourcesConfig();
    // The splitter is moved only while the tree is on screen; for a hidden tree just the stored
    // values change.
    if (m_treeVisible && m_treeSplit) {
        SetSplitterPosition(m_treeSplit, *width);
        m_keptTreeWidth = *width;
    }
    SetMainLabel(QStringLiteral("📐 文件树面板默认宽度已设为 ") + QString::number(*width) + QStringLiteral("px"));
}

// ---------------------------------------------------------------------------------------------
// Stand-ins of later builds

void MainForm::ShowColorConfig() {
    // The dialog lives on the stack and exec() blocks until it closes, so it is destroyed before
    // its parent can be.
    ColorConfigPanel dialog(this);
    dialog.exec();
}

void MainForm::ShowThemeConfig() {
    ThemeConfigPanel dialog(this);
    dialog.exec();
}
void MainForm::RegisterRightClick() {
    try {
        // Registers the path of the running executable, so the entry belongs to the place the
        // program was started from.
        AssociationStore(QCoreApplication::applicationFilePath()).Register();
    } catch (const std::exception& e) {
        const QString reason = QString::fromStdString(e.what());
        // The reason is given twice, in the status label and in a message box, so it stays
        // readable after the box is closed.
        SetMainLabel(QStringLiteral("❌ 注册失败: ") + reason);
        Prompt::Current().Message(this, QStringLiteral("MyTarvik"), QStringLiteral("注册失败：") + reason,
                                  Prompt::Icon::Error);
        // Leaves before the success text below could replace the error.
        return;
    }
    SetMainLabel(QStringLiteral("✅ 已加入右键菜单 — 右键文件 → 打开方式 → MyTarvik → 选择'始终'即可设为默认"));
    Prompt::Current().Message(this, QStringLiteral("MyTarvik"),
                              QStringLiteral("已加入右键菜单！\n\n右键 .v/.sv/.xdc/.tcl 等文件\n-> 打开方式 -> MyTarvik\n"
                                             "-> 选择[始终]即可设为默认打开程序"),
                              Prompt::Icon::Information);
}

void MainForm::OpenManual() { SetMainLabel(QStringLiteral("手册 - 待产出")); }
void MainForm::SetMinimapVisible(bool visible) {
    // The flag is stored even if there is no panel yet, so the wish is not lost and the menu mark
    // stays right.
    m_minimapShown = visible;
    if (!m_minimap || !m_minimap->Panel()) return;
    m_minimap->Panel()->setVisible(visible);
    // Asks for a repaint, which Qt carries out later from the event loop.
    if (visible) m_minimap->Panel()->update();
}

void MainForm::FindNext() {
    // Without a find form there is no search to repeat, so nothing happens. The argument false
    // means forwards; FindPrev passes true.
    if (m_findForm) m_findForm->DoFind(false);
}

void MainForm::FindPrev() {
    if (m_findForm) m_findForm->DoFind(true);
}

// ---------------------------------------------------------------------------------------------
// Template menus

void MainForm::RefreshInsertMenu(QMenu* menu) {
    if (!menu) return;
    // The submenus of the last opening go with their entries.
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->parent() == menu) a->menu()->deleteLater();
    // clear() deletes the entries that the menu owns but not the submenus, whose actions belong to
    // themselves. That is why the loop above disposes of them, with deleteLater because this can
    // run while the menu is about to open.
    menu->clear();
    const auto insert = [this](const Templates::TemplateDefinition& t) { InsertBuiltinTemplate(t); };
    // The flag selects the group of templates: false for the first submenu, true for the user's
    // own. Both get this menu as parent, which is what the cleanup at the next opening looks for.
    menu->addMenu(TemplateMenuBuilder::BuildSubMenu(insert, QStringLiteral("公共组件"), false, menu));
    menu->addMenu(TemplateMenuBuilder::BuildSubMenu(insert, QStringLiteral("用户组件"), true, menu));
    menu->addSeparator();
    for (int i = 0; i < m_menuTemplateFiles.size(); ++i) {
        // The path is copied into the handler, so the entry still inserts the file it names if the
        // list is replaced meanwhile.
        const QString path = m_menuTemplateFiles[i];
        const QString name = QFileInfo(path).fileName();
        // The first five files show their key: index 0 gives "Alt+1", index 4 gives "Alt+5", and
        // index 5 shows the bare name. The number is filled in before the name is appended, so a
        // %1 in a file name stays as it is.
        const QString caption = i < 5 ? QStringLiteral("Alt+%1  ").arg(i + 1) + name : name;
        connect(menu->addAction(caption), &QAction::triggered, this, [this, path] { InsertTemplate(path); });
    }
    // With no files, a disabled hint takes the place of the entries.
    if (m_menuTemplateFiles.isEmpty()) menu->addAction(QStringLiteral("(请先设置菜单模板路径)"))->setEnabled(false);
    TemplateMenuBuilder::AttachItem(menu);
}

void MainForm::RefreshTemplatePathMenu(QMenu* menu) {
    BuildTemplateSubMenu(menu, m_templatePath, QStringLiteral("菜单模板路径"), [this] { SetTemplatePath(); });
}

void MainForm::RefreshRightTemplatePathMenu(QMenu* menu) {
    // The right path is optional; when unset, the submenu is built with an empty path.
    BuildTemplateSubMenu(menu, m_templatePathRight.value_or(QString()), QStringLiteral("右键模板路径"),
                         [this] { SetRightTemplatePath(); });
}

QStringList MainForm::LoadTemplateFilesFromPath(const QString& folder, int max) {
    // The empty name is refused first because QDir would take it for the current directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    QStringList paths;
    const QDir dir(folder);
    // The pattern "*.v" does not match "a.sv", so no file is listed twice. Subfolders are not
    // searched.
    for (const char* pattern : {"*.v", "*.sv"})
        for (const QFileInfo& f : dir.entryInfoList({QString::fromLatin1(pattern)}, QDir::Files))
            paths.append(f.absoluteFilePath());
    QCollator collator;
    // All paths share one folder, so the file names decide the order. The collator follows the
    // locale and does not compare digits as numbers by default, so "t10.v" comes before "t2.v".
    // Names it holds equal keep the order in which they were found.
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // Cut after sorting, so the first entries in sorted order are kept and not the first ones
    // found. A shorter list is returned whole.
    return paths.mid(0, max);
}

void MainForm::SetTemplatePath() {
    const QString folder = Prompt::Current().Folder(this, QStringLiteral("选择菜单模板路径"), m_templatePath);
    // An empty result means that no folder was chosen. The old path and list then stay, and only
    // the save below still runs.
    if (!folder.isEmpty()) {
        m_templatePath = folder;
        RefreshTemplatePathMenu(m_filesUi.menuTemplatePath);
        // At most 20 files are kept. The insert menu picks up the new list the next time it opens.
        m_menuTemplateFiles = LoadTemplateFilesFromPath(folder, 20);
    }
    SaveConfig();
}

void MainForm::SetRightTemplatePath() {
    const QString folder =
        Prompt::Current().Folder(this, QStringLiteral("选择右键模板路径"), m_templatePathRight.value_or(QString()));
    if (!folder.isEmpty()) {
        m_templatePathRight = folder;
        RefreshRightTemplatePathMenu(m_filesUi.rightTemplatePath);
        // This list is separate from that of the insert menu and stops at 5 files.
        m_rightClickTemplateFiles = LoadTemplateFilesFromPath(folder, 5);
    }
    SaveConfig();
}
