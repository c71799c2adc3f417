/*
 * Drives a shown design sources panel with simulated clicks, key presses, menu picks and drops,
 * and checks what comes back. The fixture writes small sources to a temporary folder, builds a
 * hierarchy from them and hands the resulting group to the panel; tests then find tree rows by
 * their label text and act on them at viewport coordinates. Results are read from signal spies,
 * from the panel's selection and open menu, and from the prompt log. Labels depend on a
 * process-wide preference for instance names, which the fixture sets before each test. Menu picks
 * take effect through the event loop, so events must be processed before a spy is read.
 */
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Platform/Prompt.h"
#include "Base/UiPrefs.h"

#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Items = QList<std::pair<QString, bool>>;

// Caption and enabled flag of every item but the separators.
Items ItemsOf(const QMenu* menu) {
    Items out;
    // The menu's order is kept, so comparing with an expected list checks the positions as well as
    // the captions and flags.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) out.append({a->text(), a->isEnabled()});
    return out;
}

// Returns the flag of the first item with this caption. A missing item records a failure and then
// gives false, so a test that expects a disabled entry cannot pass because the entry is absent.
bool Enabled(const QMenu* menu, const QString& caption) {
    for (const auto& [text, on] : ItemsOf(menu))
        if (text == caption) return on;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return false;
}

// A pick runs once the menu has finished with its click.
void Trigger(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            // The trigger alone only queues the pick; processing events here lets the panel act
            // before the caller reads its spies. The loop is left right after that, so it does not
            // go on over the menu's actions once the pick has run.
            a->trigger();
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no item " << caption.toStdString();
}

// Fixture with a visible panel, a scripted prompt and a temporary folder. A test calls ShowProject
// first, which fills the path and item members below.
class PanelInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here or at the exposure check keeps the test body from running, while
        // TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        prompt.Install();
        // The preference is static and may have been left off by an earlier test; labels such as
        // "u1 : sub.v" are found only while instance names are shown.
        Theme::UiPrefs::TreeShowInstance = true;
        panel.resize(500, 700);
        panel.show();
        // Row rectangles and simulated mouse events need a window that is laid out and on screen,
        // so the test waits for it instead of clicking at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    void TearDown() override { EXPECT_TRUE(prompt.Done()); }
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        // Creates the parent folders first, so the name may contain subfolders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        return TestFiles::Write(dir, name, text);
    }
    // One filelist group over the files, built with the given top.
    FileSetGroup Group(const QStringList& files, const QString& top = {}, const QString& source = "list.f") {
        FileSetGroup g;
        // An empty source leaves the path null, which stands for files added directly rather than
        // through a filelist.
        g.Set.SourcePath = source.isEmpty() ? QString() : dir.filePath(source);
        for (const QString& f : files) g.Set.AddFile(f);
        std::vector<SourceUnit> units;
        // Units come from the set's own file list, so the builder sees what the set took in. Bytes
        // that are not valid UTF-8 decode to replacement characters, which does no harm to gbk.v
        // because they sit in a comment.
        for (const QString& f : g.Set.Files) units.push_back({f, QString::fromUtf8(TestFiles::Read(f))});
        // An empty top leaves the choice to the builder; a name makes it a manual top, which the
        // node menu then offers to undo.
        g.Result = std::make_shared<const HierarchyResult>(HierarchyBuilder().Build(units, top));
        return g;
    }
    // The standard project: top.v (u1 : sub, u_ram : ram, u_gbk : gbk), sub.v, gbk.v in GBK, a.py.
    void ShowProject(const QString& top = {}) {
        // No source defines ram, so u_ram becomes the undefined row that several tests rely on,
        // while sub and gbk resolve to their files.
        topV = Write("top.v", "module top;\nsub u1 ();\nram u_ram ();\ngbk u_gbk ();\nendmodule\n");
        subV = Write("sub.v", "module sub; endmodule\n");
        // In UTF-8, 0xD6 opens a two-byte sequence that 0xD0 cannot continue, so the file cannot
        // pass as UTF-8.
        gbkV = Write("gbk.v", "module gbk; // \xD6\xD0\nendmodule\n");
        py = Write("a.py", "print(1)\n");
        panel.DisplayFileSets({Group({topV, subV, gbkV, py}, top)});
        // Both pointers belong to the tree just displayed. After another display a test has to
        // look its rows up again.
        groupItem = panel.Tree()->topLevelItem(0);
        topItem = groupItem->child(0);
    }
    // Searches the whole tree, collapsed branches included, for the exact text of the first
    // column. Gives the first hit or null; a label that occurs twice would hide the second row.
    QTreeWidgetItem* Find(const QString& text) const {
        const auto found = panel.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    QPoint Centre(QTreeWidgetItem* item) const {
        // Scrolling has to come before the rectangle is read, because visualItemRect depends on
        // the scroll position.
        panel.Tree()->scrollToItem(item);
        const QRect r = panel.Tree()->visualItemRect(item);
        // The point lies 30 pixels into the row, not at its horizontal middle: the area right of
        // the text counts as blank for a right click, and a short label may end before the middle.
        return QPoint(r.left() + 30, r.center().y());
    }
    void Click(QTreeWidgetItem* item, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(panel.Tree()->viewport(), button, mods, Centre(item));
    }

    // Members are destroyed in reverse order, so the panel goes before the prompt and the folder
    // it works with.
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    DesignSourcesPanel panel;
    QString topV, subV, gbkV, py;
    QTreeWidgetItem* groupItem = nullptr;
    QTreeWidgetItem* topItem = nullptr;
};

TEST_F(PanelInputTest, NodeMenuEnabling) {
    ShowProject();
    panel.VerilogFileTest = [](const QString& p) { return p.endsWith(".v"); };
    panel.PythonFileTest = [](const QString& p) { return p.endsWith(".py"); };
    // Reports sub.v as the one open file. That turns "关闭文件" on and "打开文件" off for u1, and turns
    // "关闭所有" on for the top above it.
    panel.OpenFileTest = [this](const QString& p) { return p == subV; };
    // The caller owns the menu that is built, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(panel.BuildNodeMenu(topItem));
    // "设为顶层" is off because this row is the top already, and "关闭文件" is off because top.v itself is
    // not open.
    const Items expected{{"打开文件", true},      {"关闭文件", false},           {"关闭所有", true},
                         {"展开本节点", true},    {"折叠本节点", true},          {"设为顶层", false},
                         {"复制模块名", true},    {"Lint 文件", true},           {"Lint 所有", true},
                         {"生成例化 (F6)", true}, {"生成 Testbench (F7)", true}, {"格式化代码 (F8)", true},
                         {"生成 XDC (F9)", true}, {"导出设计文档", true},        {"导出端口列表", true},
                         {"导出 filelist", true}, {"移出文件", true},            {"移出多个", true},
                         {"转码 GBK 文件为 UTF-8", true}, {"刷新", true}, {"隐藏例化名", true}, {"字体大小", true}};
    EXPECT_EQ(ItemsOf(menu.get()), expected);

    struct Row {
        const char* item;
        const char* caption;
        bool enabled;
    };
    const Row rows[] = {
        {"u1 : sub.v", "打开文件", false},          {"u1 : sub.v", "关闭文件", true},
        {"u1 : sub.v", "设为顶层", true},           {"u1 : sub.v", "关闭所有", false},
        {"u1 : sub.v", "转码 GBK 文件为 UTF-8", false}, {"u_gbk : gbk.v", "转码 GBK 文件为 UTF-8", true},
        {"u_ram : ram (??\?)", "打开文件", false},   {"u_ram : ram (??\?)", "设为顶层", false},
        {"u_ram : ram (??\?)", "Lint 文件", false},  {"u_ram : ram (??\?)", "复制模块名", true},
        {"a.py", "生成例化 (F6)", true},            {"a.py", "生成 Testbench (F7)", false},
        {"a.py", "导出端口列表", false},            {"a.py", "移出多个", false},
    };
    for (const Row& row : rows) {
        // Names the row and caption in the failure message, which the loop alone would not tell.
        SCOPED_TRACE(std::string(row.item) + " / " + row.caption);
        QTreeWidgetItem* item = Find(row.item);
        ASSERT_NE(item, nullptr);
        std::unique_ptr<QMenu> m(panel.BuildNodeMenu(item));
        EXPECT_EQ(Enabled(m.get(), row.caption), row.enabled);
    }
    // Without callbacks the tests count as false.
    panel.VerilogFileTest = nullptr;
    // The full list above had this entry enabled for the same row, so the cleared callback is what
    // turns it off.
    std::unique_ptr<QMenu> bare(panel.BuildNodeMenu(topItem));
    EXPECT_FALSE(Enabled(bare.get(), "生成 Testbench (F7)"));
}

TEST_F(PanelInputTest, ManualTopOffersTheAutomaticChoice) {
    ShowProject("top");
    std::unique_ptr<QMenu> menu(panel.BuildNodeMenu(topItem));
    EXPECT_TRUE(Enabled(menu.get(), "恢复自动顶层"));
    QSignalSpy spy(&panel, &DesignSourcesPanel::SetTopRequested);
    Trigger(menu.get(), "恢复自动顶层");
    ASSERT_EQ(spy.count(), 1);
    // Compares addresses: the signal carries the set held by the panel's displayed group, not a
    // copy.
    EXPECT_EQ(spy[0][0].value<const FileSet*>(), &panel.DisplayedGroups()[0].Set);
    // An empty module name is the request to go back to the automatic top.
    EXPECT_EQ(spy[0][1].toString(), QString());
}

TEST_F(PanelInputTest, MenuActionsRaiseTheirEventsOnce) {
    ShowProject();
    QTreeWidgetItem* u1 = Find("u1 : sub.v");
    std::unique_ptr<QMenu> menu(panel.BuildNodeMenu(u1));
    // Taken before the picks, to check that the export signal carries this very node.
    const HierarchyNode* node = DesignSourcesPanel::NodeOf(u1);
    QSignalSpy lint(&panel, &DesignSourcesPanel::LintFileRequested);
    QSignalSpy top(&panel, &DesignSourcesPanel::SetTopRequested);
    QSignalSpy removeFile(&panel, &DesignSourcesPanel::RemoveFileRequested);
    QSignalSpy doc(&panel, &DesignSourcesPanel::ExportDocRequested);
    QSignalSpy activated(&panel, &DesignSourcesPanel::NodeActivated);
    // The picks are made first and the spies read afterwards, so a pick that raised a second
    // signal of these kinds would show up as a count of two.
    Trigger(menu.get(), "Lint 文件");
    Trigger(menu.get(), "设为顶层");
    Trigger(menu.get(), "移出文件");
    Trigger(menu.get(), "导出设计文档");
    Trigger(menu.get(), "打开文件");
    ASSERT_EQ(lint.count(), 1);
    EXPECT_EQ(lint[0][0].toString(), subV);
    ASSERT_EQ(top.count(), 1);
    // The request names the module, not the instance u1 or the label's file name.
    EXPECT_EQ(top[0][1].toString(), "sub");
    ASSERT_EQ(removeFile.count(), 1);
    EXPECT_EQ(removeFile[0][0].toString(), subV);
    ASSERT_EQ(doc.count(), 1);
    EXPECT_EQ(doc[0][0].value<HierarchyNode*>(), node);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0], (QVariantList{subV, 1, false}));  // the header of sub in sub.v

    std::unique_ptr<QMenu> group(panel.BuildGroupMenu(groupItem));
    EXPECT_EQ(ItemsOf(group.get()), (Items{{"重新加载该文件集", true}, {"移出整个文件集", true}, {"展开本节点", true},
                                           {"折叠本节点", true}, {"刷新", true}, {"字体大小", true}}));
    QSignalSpy reload(&panel, &DesignSourcesPanel::ReloadFileSetRequested);
    Trigger(group.get(), "重新加载该文件集");
    ASSERT_EQ(reload.count(), 1);
    EXPECT_EQ(reload[0][0].value<const FileSet*>()->SourcePath, dir.filePath("list.f"));
    Trigger(group.get(), "折叠本节点");
    EXPECT_FALSE(groupItem->isExpanded());
}

TEST_F(PanelInputTest, BlankMenuAndSwitches) {
    ShowProject();
    std::unique_ptr<QMenu> menu(panel.BuildBlankMenu());
    // The conversion entry is off here although the project holds gbk.v; the node menu enables it
    // for that file's row.
    const Items expected{{"添加文件...", true},  {"添加文件夹...", true},   {"添加 filelist(.f)...", true},
                         {"刷新", true},         {"展开所有", true},        {"折叠所有", true},
                         {"转码 GBK 文件为 UTF-8", false}, {"不显示未定义模块", true}, {"清空面板", true},
                         {"关闭面板", true},     {"隐藏例化名", true},      {"字体大小", true}};
    EXPECT_EQ(ItemsOf(menu.get()), expected);
    Trigger(menu.get(), "不显示未定义模块");
    EXPECT_TRUE(panel.HideUndefined());
    EXPECT_EQ(Find("u_ram : ram (??\?)"), nullptr);
    // The caption depends on the current state, so a fresh menu is built to see the entry turned
    // into its opposite.
    std::unique_ptr<QMenu> again(panel.BuildBlankMenu());
    EXPECT_TRUE(Enabled(again.get(), "显示未定义模块"));
    Trigger(again.get(), "隐藏例化名");
    EXPECT_FALSE(Theme::UiPrefs::TreeShowInstance);
    // Without its instance name the row "u1 : sub.v" reads "sub.v".
    EXPECT_NE(Find("sub.v"), nullptr);
    // Resets the shared preference by hand, since a test in the same process that expects instance
    // names would fail otherwise.
    Theme::UiPrefs::TreeShowInstance = true;
    QSignalSpy close(&panel, &DesignSourcesPanel::ClosePanelRequested);
    // A menu of the tree before the redisplay is closed by it; a new one is shown.
    std::unique_ptr<QMenu> shown(panel.BuildBlankMenu());
    Trigger(shown.get(), "关闭面板");
    EXPECT_EQ(close.count(), 1);
    // The header's "✕" closes the panel too.
    QTest::mouseClick(panel.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(close.count(), 2);

    panel.DisplayFileSets({Group({subV})});
    std::unique_ptr<QMenu> plain(panel.BuildBlankMenu());
    // Nothing is undefined in this group, so the entry is disabled. Its caption shows that hiding
    // stayed on through the new display.
    EXPECT_FALSE(Enabled(plain.get(), "显示未定义模块"));
}

TEST_F(PanelInputTest, ClickSequencesSelect) {
    ShowProject();
    QTreeWidgetItem* u1 = Find("u1 : sub.v");
    QTreeWidgetItem* ram = Find("u_ram : ram (??\?)");
    QTreeWidgetItem* gbk = Find("u_gbk : gbk.v");
    Click(u1);
    EXPECT_EQ(panel.SelectionSet(), QList<QTreeWidgetItem*>{u1});
    EXPECT_EQ(panel.SelectionAnchor(), u1);
    // Two Ctrl clicks cancel out: the first adds gbk, the second takes it away again, and u1 stays
    // selected.
    Click(gbk, Qt::ControlModifier);
    Click(gbk, Qt::ControlModifier);
    EXPECT_EQ(panel.SelectionSet(), QList<QTreeWidgetItem*>{u1});
    Click(gbk, Qt::ShiftModifier);
    // The range runs from the anchor u1 to the clicked row in tree order and takes in ram between
    // them. Had the Ctrl clicks left the anchor on gbk, the result would be gbk alone.
    EXPECT_EQ(panel.SelectionSet(), (QList<QTreeWidgetItem*>{u1, ram, gbk}));
    EXPECT_EQ(panel.SelectionAnchor(), u1);
    // A range across a collapsed branch holds its hidden items.
    topItem->setExpanded(false);
    Click(topItem);
    QTreeWidgetItem* py = Find("a.py");
    Click(py, Qt::ShiftModifier | Qt::ControlModifier);
    // Top, its three hidden instances and a.py make five.
    EXPECT_EQ(panel.SelectionSet().size(), 5);
    // A click on empty space clears everything.
    QTest::mouseClick(panel.Tree()->viewport(), Qt::LeftButton, {}, QPoint(10, panel.Tree()->viewport()->height() - 5));
    EXPECT_TRUE(panel.SelectionSet().isEmpty());
    EXPECT_EQ(panel.SelectionAnchor(), nullptr);
}

TEST_F(PanelInputTest, RightClicksChooseTheMenu) {
    ShowProject();
    QTreeWidgetItem* u1 = Find("u1 : sub.v");
    QTreeWidgetItem* gbk = Find("u_gbk : gbk.v");
    Click(u1);
    Click(gbk, Qt::ShiftModifier);
    ASSERT_EQ(panel.SelectionSet().size(), 3);
    // gbk lies inside the selection, so the right click keeps the three rows and opens the menu
    // for several nodes.
    Click(gbk, {}, Qt::RightButton);
    // The click returns while the menu is still open, which lets the test read and trigger its
    // actions.
    ASSERT_NE(panel.OpenMenu(), nullptr);
    EXPECT_EQ(panel.OpenMenu()->actions().front()->text(), "移出选中 3 个节点");
    QSignalSpy removed(&panel, &DesignSourcesPanel::RemoveFilesRequested);
    panel.OpenMenu()->actions().front()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(removed.count(), 1);
    // The undefined ram is among the three nodes, so a receiver must expect nodes without a file.
    EXPECT_EQ(removed[0][0].value<QList<HierarchyNode*>>().size(), 3);

    // Outside the selection: the item's own menu, the selection replaced.
    Click(Find("a.py"), {}, Qt::RightButton);
    // The clicked row becomes the current item but does not enter the selection set.
    EXPECT_TRUE(panel.SelectionSet().isEmpty());
    EXPECT_EQ(panel.Tree()->currentItem(), Find("a.py"));
    EXPECT_EQ(panel.OpenMenu()->actions().front()->text(), "打开文件");
    // Right of the text: the blank-area menu; a group row: the group menu anywhere.
    const QRect r = panel.Tree()->visualItemRect(u1);
    // Three pixels from the right edge is past the text of u1 but at the height of its row.
    QTest::mouseClick(panel.Tree()->viewport(), Qt::RightButton, {}, QPoint(panel.Tree()->viewport()->width() - 3, r.center().y()));
    EXPECT_EQ(panel.OpenMenu()->actions().front()->text(), "添加文件...");
    const QRect g = panel.Tree()->visualItemRect(groupItem);
    QTest::mouseClick(panel.Tree()->viewport(), Qt::RightButton, {}, QPoint(panel.Tree()->viewport()->width() - 3, g.center().y()));
    EXPECT_EQ(panel.OpenMenu()->actions().front()->text(), "重新加载该文件集");
    // A rebuild closes the open menu before its nodes go.
    QPointer<QMenu> open = panel.OpenMenu();
    // The menu may be deleted or merely hidden by the rebuild; the guarded pointer lets the check
    // below accept both.
    panel.DisplayFileSets({Group({subV})});
    EXPECT_EQ(panel.OpenMenu(), nullptr);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

TEST_F(PanelInputTest, DoubleClickAndEnterActivate) {
    ShowProject();
    QStringList status;
    panel.StatusSink = [&](const QString& s) { status.append(s); };
    QSignalSpy activated(&panel, &DesignSourcesPanel::NodeActivated);
    auto dclick = [&](QTreeWidgetItem* item) { QTest::mouseDClick(panel.Tree()->viewport(), Qt::LeftButton, {}, Centre(item)); };
    dclick(groupItem);
    // A tree widget toggles a branch on double click by default; here activation must leave the
    // expansion as it was.
    EXPECT_TRUE(groupItem->isExpanded());
    dclick(topItem);
    EXPECT_TRUE(topItem->isExpanded());
    dclick(Find("u_ram : ram (??\?)"));
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[0], (QVariantList{dir.filePath("list.f"), 0, true}));
    EXPECT_EQ(activated[1], (QVariantList{topV, 1, false}));
    // The undefined ram raised no activation, which is why two signals follow three double clicks,
    // and left a status message instead.
    EXPECT_EQ(status, QStringList{"ram 未找到源文件（未定义模块）"});

    panel.Tree()->setCurrentItem(Find("u1 : sub.v"));
    panel.Tree()->setFocus();
    QTest::keyClick(panel.Tree(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated[2][0].toString(), subV);
    EXPECT_EQ(activated[2][2].toBool(), false);

    // These nodes are not in the tree. Activating them directly covers the two states the project
    // does not contain.
    HierarchyNode missing;
    missing.Module = "gone";
    missing.File = dir.filePath("gone.v");
    missing.Status = NodeStatus::MissingFile;
    panel.ActivateNode(&missing, false);
    HierarchyNode ip;
    ip.Module = "clk_wiz_0";
    ip.Status = NodeStatus::KnownExternal;
    panel.ActivateNode(&ip, false);
    // Skips the message about ram from the double click above.
    EXPECT_EQ(status.mid(1), (QStringList{"gone 文件不存在（filelist 列出但磁盘缺失）", "clk_wiz_0 为官方 IP/XPM，无源文件可打开"}));
    EXPECT_EQ(activated.count(), 3);
}

TEST_F(PanelInputTest, DropsSortAndCut) {
    QTemporaryDir many, mixed, misc;
    // Numbers are padded to three digits so that name order equals number order: a cut after 500
    // files ends at m499.v.
    for (int i = 0; i < 700; ++i) TestFiles::Write(many, QStringLiteral("m%1.v").arg(i, 3, 10, QLatin1Char('0')), "");
    for (int i = 0; i < 400; ++i) TestFiles::Write(mixed, QStringLiteral("a%1.v").arg(i, 3, 10, QLatin1Char('0')), "");
    for (int i = 0; i < 300; ++i) TestFiles::Write(mixed, QStringLiteral("c%1.xdc").arg(i, 3, 10, QLatin1Char('0')), "");
    // The upper-case extension checks that a filelist is recognised whatever its case.
    const QString f = TestFiles::Write(misc, "list.F", "");
    const QString x = TestFiles::Write(misc, "pins.xdc", "");
    const QString txt = TestFiles::Write(misc, "notes.txt", "");
    QDir(misc.path()).mkpath("sub/deeper");
    const QString v = TestFiles::Write(misc, "sub/deeper/a.v", "");
    const QString w = TestFiles::Write(misc, "sub/b.v", "");
    // The link points back to its own ancestor, so a walk that followed it would meet the same
    // files again.
    ASSERT_TRUE(QFile::link(misc.filePath("sub"), misc.filePath("sub/deeper/loop")));

    QSignalSpy files(&panel, &DesignSourcesPanel::FilesDropped);
    QSignalSpy lists(&panel, &DesignSourcesPanel::FilelistDropped);
    QSignalSpy xdc(&panel, &DesignSourcesPanel::XdcDropped);
    EXPECT_TRUE(panel.HandleDrop({many.path()}, QPoint()));
    ASSERT_EQ(files.count(), 1);
    const QStringList first = files[0][0].toStringList();
    ASSERT_EQ(first.size(), 500);
    EXPECT_EQ(first.back(), many.filePath("m499.v"));
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text, "文件数量超过 500 个，已截取前 500 个文件。\n建议选择更具体的子文件夹。");

    EXPECT_TRUE(panel.HandleDrop({mixed.path()}, QPoint()));
    EXPECT_EQ(files[1][0].toStringList().size(), 400);
    // The limit of 500 counts both kinds together: 400 HDL files leave room for 100 of the 300
    // constraint files.
    ASSERT_EQ(xdc.count(), 1);
    EXPECT_EQ(xdc[0][0].toStringList().size(), 100);

    // Filelists, then HDL files, then constraint files; the folder's linked loop is not entered.
    QList<QString> order;
    // Emptied so that index 0 below means the first signal of the next drop.
    for (auto* spy : {&lists, &files, &xdc}) spy->clear();
    QObject::connect(&panel, &DesignSourcesPanel::FilelistDropped, [&] { order.append("f"); });
    QObject::connect(&panel, &DesignSourcesPanel::FilesDropped, [&] { order.append("v"); });
    QObject::connect(&panel, &DesignSourcesPanel::XdcDropped, [&] { order.append("x"); });
    // One usable path is enough for the drop to be accepted, even beside a text file.
    EXPECT_TRUE(panel.AcceptsDrop({txt, misc.filePath("sub")}, QPoint()));
    EXPECT_TRUE(panel.HandleDrop({x, misc.filePath("sub"), f, txt}, QPoint()));
    EXPECT_EQ(order, (QList<QString>{"f", "v", "x"}));
    EXPECT_EQ(files[0][0].toStringList(), (QStringList{w, v}));
    EXPECT_EQ(lists[0][0].toStringList(), QStringList{f});
    EXPECT_EQ(xdc[0][0].toStringList(), QStringList{x});

    // The .v extension does not help a path that does not exist, and the text file is of no use
    // either, so nothing is left to accept.
    EXPECT_FALSE(panel.AcceptsDrop({txt, misc.filePath("gone.v")}, QPoint()));
    EXPECT_FALSE(panel.HandleDrop({txt, misc.filePath("gone.v")}, QPoint()));
    EXPECT_EQ(order.size(), 3);
    // The two folders with 700 files each caused one prompt; the small drop and the refused one
    // caused none.
    EXPECT_EQ(prompt.Log().size(), 2u);
}

}  // namespace
