/*
 * Checks what the design sources panel shows for given file sets: row labels, order, colours,
 * icons, fonts, the header's count and the line at which a row opens. The label table works on
 * hand-made nodes without a panel. The other tests write real sources to a temporary folder, run
 * them through the hierarchy builder and display the groups, then read the tree back. They also
 * look up groups and nodes through the panel, which refers to its displayed groups in the order
 * given, not in the order of the rows. Font size and instance names are process-wide preferences,
 * so tests that change them set them again at the end.
 */
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Base/ColorTheme.h"
#include "Base/UiPrefs.h"

#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Makes a node without parsing anything. The children are identical fillers whose number is what
// counts for the label; they take the default of no children themselves, which ends the recursion.
std::unique_ptr<HierarchyNode> Node(const QString& module, const QString& instance, const QString& file,
                                    NodeStatus status = NodeStatus::Ok, int children = 0, bool isInterface = false) {
    auto n = std::make_unique<HierarchyNode>();
    n->Interface = isInterface;
    n->Module = module;
    n->Instance = instance;
    n->File = file;
    n->Status = status;
    for (int i = 0; i < children; ++i) n->Children.push_back(Node("c", "u", "/p/c.v"));
    return n;
}

// Runs label rules on single nodes. A module named like its file, ignoring case, shows the file
// name alone: CORE in core.v gives "core.v". A different name puts the file in brackets: alu in
// core.v with two children gives "alu (core.v)(2)". The instance name leads if there is one and
// instances are switched on.
TEST(DesignSourcesPanelLabel, Table) {
    HierarchyResult result;
    result.FileModuleCount.insert("/p/lib.v", 3);
    result.FileModuleCount.insert("/p/core.v", 1);
    struct Row {
        // The row owns its node, so it can be moved but not copied; the loop below therefore takes
        // rows by reference.
        std::unique_ptr<HierarchyNode> node;
        bool instances;
        const char* label;
    };
    Row rows[] = {
        {Node("core", "u_core", "/p/core.v"), true, "u_core : core.v"},
        {Node("CORE", "u_core", "/p/core.v"), true, "u_core : core.v"},
        {Node("fifo", "", "/p/lib.v"), true, "fifo (lib.v)"},
        {Node("fifo", "u_f", "/p/lib.v"), true, "u_f : fifo (lib.v)"},
        {Node("ram_2p", "u_ram", "", NodeStatus::UndefinedModule), true, "u_ram : ram_2p (??\?)"},
        {Node("top", "", "/p/top.v", NodeStatus::Ok, 3), true, "top.v(3)"},
        {Node("gone", "", "/p/gone.v", NodeStatus::MissingFile), true, "gone (/p/gone.v)"},
        {Node("sub", "u_sub", "/p/rtl/sub.v", NodeStatus::MissingFile), true, "u_sub : sub (/p/rtl/sub.v)"},
        {Node("sub", "u_sub", "/p/rtl/sub.v", NodeStatus::MissingFile), false, "sub (/p/rtl/sub.v)"},
        {Node("a", "", "$PROJ/a.v", NodeStatus::MissingFile), true, "a ($PROJ/a.v)"},
        {Node("gone", "", "", NodeStatus::MissingFile), true, "gone (??\?)"},
        {Node("xpm_fifo_sync", "u_x", "", NodeStatus::KnownExternal), true, "u_x : xpm_fifo_sync (XPM)"},
        {Node("clk_wiz_0", "u_clk", "", NodeStatus::KnownExternal), true, "u_clk : clk_wiz_0 (IP)"},
        {Node("alu", "u_alu", "/p/core.v", NodeStatus::Ok, 2), true, "u_alu : alu (core.v)(2)"},
        {Node("core", "u_core", "/p/core.v"), false, "core.v"},
        {Node("ram_2p", "u_ram", "", NodeStatus::UndefinedModule), false, "ram_2p (??\?)"},
        {Node("bus_if", "u_b", "/p/bus_if.sv", NodeStatus::Ok, 0, true), true, "u_b : interface bus_if.sv"},
        {Node("bus_if", "u_b", "/p/lib.v", NodeStatus::Ok, 0, true), true, "u_b : interface bus_if (lib.v)"},
        {Node("bus_if", "", "/p/bus_if.sv", NodeStatus::Ok, 1, true), false, "interface bus_if.sv(1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The formatter reads this static preference, so it has to be set for the row before the
        // call.
        Theme::UiPrefs::TreeShowInstance = row.instances;
        EXPECT_EQ(DesignSourcesPanel::FormatNodeLabel(*row.node, &result), QString::fromUtf8(row.label));
    }
    // Put back on for tests in the same process that expect instance names in their labels.
    Theme::UiPrefs::TreeShowInstance = true;
    // Without a result nothing counts the file's modules.
    EXPECT_EQ(DesignSourcesPanel::FormatNodeLabel(*Node("fifo", "", "/p/fifo.v"), nullptr), "fifo.v");
}

// Real files in a temporary folder, built by the real builder.
class DesignSourcesPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        panel.resize(400, 600);
        // A child widget counts as visible only while its window is shown, so the checks on the
        // hint need this. Tests that send mouse events wait for the exposure themselves.
        panel.show();
    }
    QString Write(const QString& name, const QByteArray& text) { return TestFiles::Write(dir, name, text); }
    // Builds a group as the panel receives it. An empty source means directly added files; with
    // build off the group has files but no result.
    static FileSetGroup Group(const QString& source, const QStringList& files, const QStringList& missing = {},
                              bool build = true) {
        FileSetGroup g;
        g.Set.SourcePath = source;
        // With no slash in the path, lastIndexOf gives -1 and the whole string becomes the name.
        g.Set.Name = source.isEmpty() ? QStringLiteral("直接添加") : source.mid(source.lastIndexOf('/') + 1);
        for (const QString& f : files) g.Set.AddFile(f);
        for (const QString& m : missing) g.Set.AddMissing(m);
        // Leaves the result pointer null, a state the panel has to cope with.
        if (!build) return g;
        std::vector<SourceUnit> units;
        // Constraint files stay in the set but are kept from the builder, so their rows cannot
        // come from the hierarchy result.
        for (const QString& f : g.Set.Files)
            if (!f.endsWith(".xdc")) units.push_back({f, QString::fromUtf8(TestFiles::Read(f))});
        HierarchyBuilder builder;
        // Missing sources are told to the builder as well as to the set; missing constraint files
        // are known to the set alone.
        for (const QString& m : missing)
            if (!m.endsWith(".xdc")) builder.MissingFiles.append(m);
        g.Result = std::make_shared<const HierarchyResult>(builder.Build(units, QString()));
        return g;
    }
    QStringList TopTexts() const {
        QStringList out;
        for (int i = 0; i < panel.Tree()->topLevelItemCount(); ++i) out.append(panel.Tree()->topLevelItem(i)->text(0));
        return out;
    }
    // Direct children only, in row order; deeper levels have to be read from the child itself.
    static QStringList ChildTexts(const QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out.append(item->child(i)->text(0));
        return out;
    }
    static QColor Fore(const QTreeWidgetItem* item) { return item->foreground(0).color(); }

    QTemporaryDir dir;
    DesignSourcesPanel panel;
};

TEST_F(DesignSourcesPanelTest, EmptyDisplaysShowTheHint) {
    EXPECT_TRUE(panel.Hint()->isVisible());
    // Before the first display the header has no number; after an empty display it reads (0).
    EXPECT_EQ(panel.Header()->text(), "▼  Design Sources");
    // An empty list and a single group without files or result must look the same.
    for (const QList<FileSetGroup>& groups : {QList<FileSetGroup>{}, QList<FileSetGroup>{Group({}, {}, {}, false)}}) {
        panel.DisplayFileSets(groups);
        EXPECT_EQ(panel.Tree()->topLevelItemCount(), 0);
        EXPECT_EQ(panel.Header()->text(), "▼  Design Sources (0)");
        EXPECT_TRUE(panel.Hint()->isVisible());
    }
}

TEST_F(DesignSourcesPanelTest, GroupsTreesLeavesAndConstraintFiles) {
    const QString top = Write("top.v", "module top;\nsub u1 ();\nram u_ram ();\nendmodule\n");
    const QString sub = Write("sub.v", "module sub; endmodule\n");
    // Neither module is instantiated, so both become roots beside top. Because the file holds two
    // modules, par is labelled "par (par.v)" even though its name matches the file.
    const QString par = Write("par.v", "module par; endmodule\nmodule par2; endmodule\n");
    const QString pins = Write("pins.xdc", "");
    const QString gonePins = dir.filePath("gone.xdc");
    const QString goneV = dir.filePath("gone.v");
    const QString list = dir.filePath("list.f");
    // The direct group comes first here on purpose, and sub.v and pins.xdc appear in more than one
    // group, so the order of display and the lookups by file can be told apart.
    QList<FileSetGroup> groups{Group({}, {pins, sub}),
                               Group(list, {pins, top, sub, par}, {gonePins, goneV}),
                               Group(dir.filePath("empty.f"), {pins}, {gonePins}, false)};
    panel.DisplayFileSets(groups);
    // Filelist groups come first with a row of their own. The direct group has no such row: its
    // nodes stand at the top level after them.
    EXPECT_EQ(TopTexts(), (QStringList{"list.f", "empty.f", "sub.v", "pins.xdc"}));
    QTreeWidgetItem* listItem = panel.Tree()->topLevelItem(0);
    EXPECT_EQ(Fore(listItem), QColor(80, 180, 90));
    EXPECT_TRUE(listItem->font(0).bold());
    EXPECT_EQ(listItem->toolTip(0), list);
    EXPECT_TRUE(listItem->isExpanded());
    // The row is first in the tree, yet its group is the second one given.
    EXPECT_EQ(panel.GroupOf(listItem), &panel.DisplayedGroups()[1]);
    // Trees (the top first, then parallel roots), constraint files, then missing files.
    // A missing file's row names the path looked for.
    EXPECT_EQ(ChildTexts(listItem), (QStringList{"top.v(2)", "par (par.v)", "par2 (par.v)", "pins.xdc",
                                                 "gone (" + gonePins + ")", "gone (" + goneV + ")"}));
    EXPECT_EQ(listItem->child(5)->toolTip(0), "gone (" + goneV + ")");
    QTreeWidgetItem* topItem = listItem->child(0);
    // The chosen top and the parallel roots have different icons.
    EXPECT_EQ(DesignSourcesPanel::IconKeyOf(topItem), "top");
    EXPECT_EQ(DesignSourcesPanel::IconKeyOf(listItem->child(1)), "subtop");
    EXPECT_TRUE(topItem->isExpanded());
    EXPECT_EQ(ChildTexts(topItem), (QStringList{"u1 : sub.v", "u_ram : ram (??\?)"}));
    EXPECT_EQ(DesignSourcesPanel::IconKeyOf(topItem->child(0)), "normal");
    // Undefined modules and missing files share this colour.
    EXPECT_EQ(Fore(topItem->child(1)), QColor(255, 128, 128));
    EXPECT_EQ(Fore(listItem->child(4)), QColor(255, 128, 128));
    // Rows for constraint files carry a node too, with the path in its File member. The two "gone"
    // rows differ by that path.
    EXPECT_EQ(DesignSourcesPanel::NodeOf(listItem->child(4))->File, gonePins);
    EXPECT_EQ(DesignSourcesPanel::NodeOf(listItem->child(5))->File, goneV);
    // A group without result keeps its constraint files.
    EXPECT_EQ(ChildTexts(panel.Tree()->topLevelItem(1)), (QStringList{"pins.xdc", "gone (" + gonePins + ")"}));
    // 1 + 1 (sub, pins) + 3 + 1 + 1 + 1 + 2 (list.f) + 2 (empty.f)
    EXPECT_EQ(panel.Header()->text(), "▼  Design Sources (12)");
    EXPECT_FALSE(panel.Hint()->isVisible());
    // One file in two sets: items in both, all found by the index.
    EXPECT_EQ(panel.ItemsForFile(sub).size(), 2);
    // pins.xdc is in all three groups, including the one without a result.
    EXPECT_EQ(panel.ItemsForFile(pins).size(), 3);
    // The file given here becomes the linked file; passing no value clears it again.
    panel.HighlightNodeByFile(sub);
    EXPECT_EQ(panel.LinkedFile(), sub);
    panel.HighlightNodeByFile(std::nullopt);
    EXPECT_TRUE(panel.LinkedFile().isEmpty());
    // Groups for navigation: only groups with a result, in the order the tree shows them.
    EXPECT_EQ(panel.FindGroupForFile(sub), &panel.DisplayedGroups()[1]);
    // The first and third groups list pins.xdc too. list.f wins because the tree shows it before
    // the direct group, and empty.f is out for want of a result.
    EXPECT_EQ(panel.FindGroupForFile(pins), &panel.DisplayedGroups()[1]);
    EXPECT_EQ(panel.FindGroupForFile(top), &panel.DisplayedGroups()[1]);
    EXPECT_EQ(panel.FindGroupForFile(goneV), &panel.DisplayedGroups()[1]);
    EXPECT_EQ(panel.FindGroupForFile(gonePins), &panel.DisplayedGroups()[1]);
    // The path has to match in case, and a null path finds nothing.
    EXPECT_EQ(panel.FindGroupForFile(dir.filePath("TOP.v")), nullptr);
    EXPECT_EQ(panel.FindGroupForFile(QString()), nullptr);
    // Two of the groups have a result, so there is no single one to return. With just list.f
    // displayed below, its result is returned.
    EXPECT_EQ(panel.SingleResult(), nullptr);
    // The group of a node is the one whose result holds it; a constraint node has none.
    const HierarchyNode* directSub = panel.DisplayedGroups()[0].Result->Root();
    // Both groups contain sub, but each build made its own node for it, so the node's address
    // tells the groups apart.
    EXPECT_EQ(panel.GroupHoldingNode(directSub), &panel.DisplayedGroups()[0]);
    EXPECT_EQ(panel.GroupHoldingNode(DesignSourcesPanel::NodeOf(topItem->child(0))), &panel.DisplayedGroups()[1]);
    // Child 3 is pins.xdc, whose node is not part of a hierarchy result.
    EXPECT_EQ(panel.GroupHoldingNode(DesignSourcesPanel::NodeOf(listItem->child(3))), nullptr);
    panel.DisplayFileSets({groups[1]});
    EXPECT_EQ(panel.SingleResult(), groups[1].Result);
    panel.ClearTree();
    EXPECT_EQ(panel.SingleResult(), nullptr);
    EXPECT_TRUE(panel.Hint()->isVisible());
}

TEST_F(DesignSourcesPanelTest, HiddenUndefinedNodesStillCount) {
    const QString top = Write("top.v", "module top;\nsub u1 ();\nram u_ram ();\nendmodule\n");
    const QString sub = Write("sub.v", "module sub; endmodule\n");
    panel.DisplayFileSets({Group({}, {top, sub})});
    ASSERT_EQ(panel.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(panel.Tree()->topLevelItem(0)->childCount(), 2);
    // The flag is set first; the next call then brings the displayed tree in line with it.
    panel.SetHideUndefined(true);
    panel.ApplyUndefinedNodesVisibility();
    ASSERT_EQ(panel.Tree()->topLevelItemCount(), 1);
    // The label still counts ram, and so does the header below: top, sub and the hidden ram make
    // 3.
    EXPECT_EQ(panel.Tree()->topLevelItem(0)->text(0), "top.v(2)");
    EXPECT_EQ(ChildTexts(panel.Tree()->topLevelItem(0)), QStringList{"u1 : sub.v"});
    EXPECT_EQ(panel.Header()->text(), "▼  Design Sources (3)");
}

TEST_F(DesignSourcesPanelTest, VendorCellsAndCyclesHaveTheirLooks) {
    // Neither vendor cell has a source here. They are told from undefined modules by what they are
    // called.
    const QString top = Write("top.v", "module top;\nclk_wiz_0 u_clk ();\nxpm_fifo_sync u_f ();\na u_a ();\nendmodule\n");
    // The modules a and b instantiate each other; top enters the loop through a.
    const QString ab = Write("ab.v", "module a;\nb u_b ();\nendmodule\nmodule b;\na u_a2 ();\nendmodule\n");
    panel.DisplayFileSets({Group({}, {top, ab})});
    ASSERT_EQ(TopTexts(), QStringList{"top.v(3)"});
    QTreeWidgetItem* root = panel.Tree()->topLevelItem(0);
    ASSERT_EQ(ChildTexts(root), (QStringList{"u_clk : clk_wiz_0 (IP)", "u_f : xpm_fifo_sync (XPM)", "u_a : a (ab.v)(1)"}));
    EXPECT_EQ(DesignSourcesPanel::IconKeyOf(root->child(0)), "knownExternal");
    EXPECT_EQ(DesignSourcesPanel::IconKeyOf(root->child(1)), "knownExternal");
    // A vendor cell keeps the normal text colour instead of the one for undefined modules.
    EXPECT_EQ(Fore(root->child(0)), Theme::ColorTheme::Current().TreeFg);
    // The instance that closes the loop is cut and drawn amber.
    QTreeWidgetItem* loop = root->child(2)->child(0)->child(0);
    // The path down is u_a, then u_b, then u_a2, which names a for the second time and ends the
    // branch.
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(DesignSourcesPanel::NodeOf(loop)->Status, NodeStatus::Cycle);
    EXPECT_EQ(Fore(loop), QColor(255, 200, 80));
}

TEST_F(DesignSourcesPanelTest, GroupFontFollowsTheTreeFontSize) {
    const QString a = Write("a.v", "module a; endmodule\n");
    // Set before the display, so the new group row has to pick the size up when it is made.
    panel.SetTreeFontSize(12);
    panel.DisplayFileSets({Group(dir.filePath("l.f"), {a})});
    EXPECT_EQ(panel.Tree()->topLevelItem(0)->font(0).pointSize(), 12);
    panel.SetTreeFontSize(9);
    // A size of 13 is refused and the earlier 9 stays in force.
    panel.SetTreeFontSize(13);
    EXPECT_EQ(Theme::UiPrefs::TreeFontSize, 9);
    panel.DisplayFileSets({Group(dir.filePath("l.f"), {a})});
    // The group row has a bold font of its own, so both its size and its weight must survive a
    // change of the tree's size.
    const QFont f = panel.Tree()->topLevelItem(0)->font(0);
    EXPECT_EQ(f.pointSize(), 9);
    EXPECT_TRUE(f.bold());
    // The size is a shared preference too; this keeps the 9 from carrying over to later tests.
    panel.SetTreeFontSize(11);
}

TEST_F(DesignSourcesPanelTest, NonUtf8FilesAreMarkedUntilConverted) {
    // These bytes are not valid UTF-8. The second file holds a valid multi-byte character, so the
    // mark cannot come from the mere presence of non-ASCII text.
    const QString gbk = Write("g.v", "module g; // \xD6\xD0\xCE\xC4\nendmodule\n");
    const QString utf = Write("u.v", "module u; // \xE4\xB8\xAD\nendmodule\n");
    panel.DisplayFileSets({Group({}, {gbk, utf})});
    ASSERT_EQ(TopTexts(), (QStringList{"g.v", "u.v"}));
    const QColor fg = Theme::ColorTheme::Current().TreeFg;
    EXPECT_EQ(Fore(panel.Tree()->topLevelItem(0)), QColor(255, 220, 120));
    EXPECT_EQ(Fore(panel.Tree()->topLevelItem(1)), fg);
    EXPECT_TRUE(panel.IsNonUtf8(gbk));
    // The file is rewritten before the panel is told, so disk and notice agree. The list also
    // holds a null path, which must not disturb the real one.
    Write("g.v", "module g; // \xE4\xB8\xAD\nendmodule\n");
    panel.NotifyFilesConverted({QString(), gbk});
    EXPECT_FALSE(panel.IsNonUtf8(gbk));
    // The colour changes without a new display.
    EXPECT_EQ(Fore(panel.Tree()->topLevelItem(0)), fg);
}

// An instance opens its module's own file at the module's header, not at the line that
// instantiates it in the parent's file.
TEST_F(DesignSourcesPanelTest, InstancesOpenAtTheirModuleHeader) {
    Write("top.v", "module top;\n\nlib_b u_b ();\nlib_c u_c ();\nendmodule\n");
    const QString lib = Write("lib.v", "module lib_a;\nendmodule\n\nmodule lib_b;\nendmodule\nmodule lib_c;\nendmodule\n");
    const FileSetGroup group = Group(dir.filePath("list.f"), {dir.filePath("top.v"), lib});
    panel.DisplayFileSets({group});
    // The fixture shows the panel without waiting, and the double clicks below need it on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy activated(&panel, &DesignSourcesPanel::NodeActivated);
    // Finds a row anywhere in the tree by its exact label and gives null if there is none.
    const auto item = [&](const char* text) {
        const auto found = panel.Tree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    const auto doubleClick = [&](QTreeWidgetItem* it) {
        panel.Tree()->scrollToItem(it);
        const QRect r = panel.Tree()->visualItemRect(it);
        // Aims 30 pixels into the row, near the start of the label, after the row has been
        // scrolled into view.
        QTest::mouseDClick(panel.Tree()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    };
    // Opens a node through its menu, so that this way and the double click can be compared for the
    // same row.
    const auto open = [&](QTreeWidgetItem* it) {
        std::unique_ptr<QMenu> menu(panel.BuildNodeMenu(it));
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("打开文件")) {
                a->trigger();
                QCoreApplication::processEvents();  // the pick runs after the menu's click
                // Leaves before the failure below, which is meant for a menu without the entry.
                return;
            }
        ADD_FAILURE() << "no 打开文件";
    };
    QTreeWidgetItem* ub = item("u_b : lib_b (lib.v)");
    QTreeWidgetItem* uc = item("u_c : lib_c (lib.v)");
    ASSERT_NE(ub, nullptr);
    ASSERT_NE(uc, nullptr);
    doubleClick(ub);
    doubleClick(uc);
    open(uc);
    // The root still opens at its own header.
    doubleClick(item("top.v(2)"));
    // Three double clicks and one menu pick, in this order.
    ASSERT_EQ(activated.count(), 4);
    EXPECT_EQ(activated[0], (QVariantList{lib, 4, false}));
    EXPECT_EQ(activated[1], (QVariantList{lib, 6, false}));
    EXPECT_EQ(activated[2], (QVariantList{lib, 6, false}));
    EXPECT_EQ(activated[3], (QVariantList{dir.filePath("top.v"), 1, false}));
    // The instantiation line stays on the node for the jump into the parent.
    EXPECT_EQ(DesignSourcesPanel::NodeOf(ub)->Line, 3);

    // A node that knows no module line opens at the top of its file.
    auto result = std::make_shared<HierarchyResult>();
    // Built by hand so that the nodes lack the module line the builder would supply.
    result->Roots.push_back(Node("top", "", dir.filePath("top.v")));
    result->Roots.front()->Line = 1;
    result->Roots.front()->Children.push_back(Node("lib_c", "u_c", lib));
    // The line of the instance in top.v. It must not be used for lib.v: the expected line below is
    // 1, not 4.
    result->Roots.front()->Children.back()->Line = 4;
    // Copies the file set and swaps just the result, so the panel shows the same files with the
    // poorer nodes.
    FileSetGroup bare = group;
    bare.Result = result;
    panel.DisplayFileSets({bare});
    activated.clear();
    // Looked up again because the display above replaced the rows.
    doubleClick(item("u_c : lib_c (lib.v)"));
    open(item("u_c : lib_c (lib.v)"));
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[0], (QVariantList{lib, 1, false}));
    EXPECT_EQ(activated[1], (QVariantList{lib, 1, false}));
}

TEST_F(DesignSourcesPanelTest, ShiftWheelScrollsSideways) {
    QStringList files;
    // A long module name makes the row wider than the 400 pixel panel, which gives the horizontal
    // bar something to scroll.
    const QString longName = QString(200, QLatin1Char('w'));
    files.append(Write(longName + ".v", "module " + longName.toUtf8() + "; endmodule\n"));
    panel.DisplayFileSets({Group({}, files)});
    QScrollBar* h = panel.Tree()->horizontalScrollBar();
    QScrollBar* v = panel.Tree()->verticalScrollBar();
    // The range is known only after the tree has been laid out, so the test waits up to two
    // seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->maximum() > 0; }, 2000));
    const QPoint at = panel.Tree()->viewport()->rect().center();
    auto wheel = [&](int dy, Qt::KeyboardModifiers mods) {
        // Carries an angle but no pixel distance, like an ordinary mouse wheel; 120 is one notch.
        QWheelEvent e(at, panel.Tree()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel.Tree()->viewport(), &e);
    };
    wheel(120, Qt::ShiftModifier);
    const int step = h->singleStep();
    // One notch moves three single steps to the right, or to the end if the range is shorter. With
    // a step of 20 and a range of 50, that would be 50 rather than 60.
    EXPECT_EQ(h->value(), std::min(h->maximum(), 3 * step));
    wheel(-120, Qt::ShiftModifier);
    // The opposite notch goes back to the start, and the vertical bar has not moved in either
    // direction.
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
}

}  // namespace
