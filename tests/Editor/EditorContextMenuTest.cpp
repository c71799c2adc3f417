/*
 * Checks the editor's context menu on a live Sci widget and an EditorActionMap whose handlers do
 * nothing but count. The flags column, digits and predicates and the list files reach the menu
 * through lambdas in the map, so a test sets them, calls UpdateStates and then reads captions,
 * visibility and enabled state from the menu's actions. Clicks are seen as counts per id in runs
 * or unbound. Caret jumps are read back from the editor itself. The shortcut text test stands
 * apart and needs no editor.
 */
#include "Editor/EditorContextMenu.h"

#include "Editor/EditorActionMap.h"
#include "Editor/Sci.h"
#include "Editor/TemplateLibrary.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using SB = QsciScintillaBase;

class EditorContextMenuTest : public ::testing::Test {
protected:
    // The editor gets a fixed size and is waited for until exposed, since GoToRows works with the
    // number of lines that fit on screen.
    void SetUp() override {
        Templates::TemplateLibrary::Unload();
        sci = std::make_unique<Sci>();
        sci->resize(600, 300);
        sci->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
        // Ids the map lists count in runs; an id without a handler goes to UnboundAction and
        // counts in unbound, as insert_divider_double does below. The id is captured by copy
        // because the loop's reference ends with each round.
        for (const QString& id : EditorActionMap::Ids()) map.Set(id, [this, id] { ++runs[id]; });
        map.UnboundAction = [this](const QString& id) { ++unbound[id]; };
        map.IsColumnSelection = [this] { return column; };
        map.IsAllDigits = [this] { return digits; };
        map.TemplateFiles = [this] { return files; };
        map.DefinitionAvailable = [this] { return predicates; };
        map.HasParentForCurrent = [this] { return predicates; };
        map.HasChildForCurrent = [this] { return predicates; };
        map.HorizontalAvailable = [this] { return predicates; };
        menu = std::make_unique<EditorContextMenu>(sci.get(), &map);
    }
    // The caption is the part of the text before the tab; what follows the tab is the shortcut
    // shown to the user. Hidden and disabled actions are found too. The result is null when no
    // caption matches, so a caller that dereferences it at once relies on the caption being there.
    QAction* Item(const QString& caption) const {
        for (QAction* a : menu->Menu()->actions())
            if (a->text().section('\t', 0, 0) == caption) return a;
        return nullptr;
    }
    // Keeps the menu's order and writes separators as "--", so a stray or missing separator fails
    // the comparison as a wrong item would.
    QStringList Visible() const {
        QStringList out;
        for (QAction* a : menu->Menu()->actions())
            if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("--") : a->text().section('\t', 0, 0));
        return out;
    }

    std::unique_ptr<Sci> sci;
    EditorActionMap map;
    // Declared after sci and map, so it is destroyed before them: the menu was built with plain
    // pointers to both.
    std::unique_ptr<EditorContextMenu> menu;
    std::map<QString, int> runs, unbound;
    bool column = false, digits = false, predicates = false;
    QStringList files;
};

TEST_F(EditorContextMenuTest, ColumnSelectionLeavesTheColumnItems) {
    struct Row {
        bool column, digits;
        QStringList visible;
        bool incEnabled, flipEnabled;
    };
    const QStringList columnItems = {"复制", "粘贴", "转大写", "转小写", "递增序列", "递减序列", "翻转序列"};
    // Both rows show the same seven items; digits decides only whether the two counting sequences
    // are enabled. With digits false they are greyed out while the flip item stays usable.
    const Row rows[] = {{true, true, columnItems, true, true}, {true, false, columnItems, false, true}};
    for (const Row& r : rows) {
        column = r.column;
        digits = r.digits;
        menu->UpdateStates();
        EXPECT_EQ(Visible(), r.visible);
        EXPECT_EQ(Item("递增序列")->isEnabled(), r.incEnabled);
        EXPECT_EQ(Item("递减序列")->isEnabled(), r.incEnabled);
        EXPECT_EQ(Item("翻转序列")->isEnabled(), r.flipEnabled);
        EXPECT_TRUE(Item("复制")->isEnabled());
    }
    // Back to an ordinary selection: the sequence items must be hidden again and the full menu
    // must return. The long list is compared by position, indexes 0 to 11 and then 12 to 15,
    // followed by its last entry.
    column = false;
    menu->UpdateStates();
    EXPECT_FALSE(Item("递增序列")->isVisible());
    EXPECT_TRUE(Item("转到顶部")->isVisible());
    const QStringList visible = Visible();
    EXPECT_EQ(visible.mid(0, 12), (QStringList{"转到顶部", "转到中部", "转到底部", "转到行...", "--", "转到定义", "--",
                                               "向前跳转（父文件）", "向后跳转（子文件）", "横向跳转（本文件）", "--",
                                               "公共组件"}));
    EXPECT_EQ(visible.mid(12, 4), (QStringList{"--", "用户组件", "--", "📦 保存为用户组件"}));
    EXPECT_EQ(visible.last().toStdString(), "导出端口列表");
}

TEST_F(EditorContextMenuTest, StatesFollowSelectionFilesAndPredicates) {
    struct Row {
        bool selection;
        int fileCount;
        bool predicates;
    };
    // Selection and predicates take all four combinations, so an item tied to the wrong one of
    // them fails. The file counts cover none, some, exactly five and more than the five template
    // slots.
    const Row rows[] = {{false, 0, false}, {true, 2, true}, {true, 5, false}, {false, 7, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fileCount);
        sci->SetText("wire clk;");
        // Bytes 0 to 4 select "wire"; 0 to 0 is an empty selection.
        sci->SetSelection(0, r.selection ? 4 : 0);
        files.clear();
        for (int i = 0; i < r.fileCount; ++i) files << QStringLiteral("/t/f%1.v").arg(i + 1);
        predicates = r.predicates;
        menu->UpdateStates();
        for (const char* caption : {"剪切", "复制", "转大写", "转小写", "📦 保存为用户组件"})
            EXPECT_EQ(Item(QString::fromUtf8(caption))->isEnabled(), r.selection) << caption;
        EXPECT_TRUE(Item("粘贴")->isEnabled());
        for (const char* caption : {"转到定义", "向前跳转（父文件）", "向后跳转（子文件）", "横向跳转（本文件）"})
            EXPECT_EQ(Item(QString::fromUtf8(caption))->isEnabled(), r.predicates) << caption;
        // Slot n is captioned with the name of the nth file, without its directory. With two
        // files, slots 1 and 2 read f1.v and f2.v and are enabled, while 3 to 5 show the numbered
        // placeholder and are disabled. With seven files, the five slots take the first five.
        for (int n = 1; n <= 5; ++n) {
            const QString set = QStringLiteral("插入: f%1.v").arg(n);
            const QString unset = QStringLiteral("插入模板%1 (未设置)").arg(n);
            QAction* a = Item(n <= r.fileCount ? set : unset);
            ASSERT_NE(a, nullptr) << n;
            EXPECT_EQ(a->isEnabled(), n <= r.fileCount);
        }
    }
}

TEST_F(EditorContextMenuTest, ClicksRunTheirIdsAndTheTemplateGroupIsRebuilt) {
    // Needed before the clicks: a disabled QAction emits nothing on trigger(), and the definition
    // item is enabled only when its predicate holds.
    predicates = true;
    menu->UpdateStates();
    Item("转到行...")->trigger();
    Item("插入分割双线")->trigger();
    Item("转到定义")->trigger();
    EXPECT_EQ(runs["go_to_line"], 1);
    EXPECT_EQ(unbound["insert_divider_double"], 1);
    EXPECT_EQ(runs["go_to_definition"], 1);
    EXPECT_EQ(Item("转到行...")->text().toStdString(), "转到行...\tCtrl+G");
    EXPECT_EQ(Item("行注释/取消注释")->text().toStdString(), "行注释/取消注释\tCtrl+/");
    // The key is shown only as text after the tab. The action's own shortcut stays empty, so Qt
    // does not handle the key through this menu.
    EXPECT_TRUE(Item("转到行...")->shortcut().isEmpty());

    // A map with no handlers and no predicates, only UnboundAction. The divider click still
    // arrives there, but the definition click must reach nothing.
    EditorActionMap bare;
    bare.UnboundAction = [this](const QString& id) { ++unbound[id]; };
    EditorContextMenu other(sci.get(), &bare);
    for (QAction* a : other.Menu()->actions())
        if (a->text().startsWith("插入分割单线") || a->text().startsWith("转到定义")) a->trigger();
    EXPECT_EQ(unbound["insert_divider_single"], 1);
    // count() is used because operator[] would insert the id with a zero.
    EXPECT_EQ(unbound.count("go_to_definition"), 0u);

    // Two updates in a row must replace the template group, not append another; groups counts what
    // is left.
    menu->UpdateStates();
    menu->UpdateStates();
    int groups = 0;
    for (QAction* a : menu->Menu()->actions())
        if (a->menu() && a->text() == "公共组件") {
            ++groups;
            EXPECT_EQ(a->menu()->actions().size(), 27);
            // The caret goes to the end of "x " so the snippet lands behind it. Both the 27 and
            // the index 10 include separators, because actions() lists those as well.
            sci->SetText("x ");
            sci->DF(SB::SCI_DOCUMENTEND);
            a->menu()->actions()[10]->trigger();
            EXPECT_TRUE(sci->Text().startsWith("x reg [7:0] cnt;"));
        }
    EXPECT_EQ(groups, 1);
}

TEST_F(EditorContextMenuTest, GoToRows) {
    QString text;
    for (int i = 0; i < 999; ++i) text += "line\n";
    sci->SetText(text);
    const int onScreen = sci->LinesOnScreen();
    ASSERT_GT(onScreen, 2);
    menu->GoToMiddle();
    EXPECT_EQ(sci->LineFromPosition(sci->CurrentPosition()), 500);
    EXPECT_EQ(sci->FirstVisibleLine(), 500 - onScreen / 2);
    menu->GoToBottom();
    EXPECT_EQ(sci->LineFromPosition(sci->CurrentPosition()), 999);
    EXPECT_EQ(sci->FirstVisibleLine(), 1000 - onScreen);
    Item("转到顶部")->trigger();
    EXPECT_EQ(sci->CurrentPosition(), 0);
    EXPECT_EQ(sci->FirstVisibleLine(), 0);
}

TEST(EditorContextMenuShortcuts, ShortcutToDisplay) {
    struct Row {
        QKeyCombination keys;
        const char* text;
    };
    // Modifiers come out in the order Ctrl, Alt, Shift, and arrow keys as symbols. A key without a
    // display name, here Home, leaves the bare prefix "Ctrl+".
    const Row rows[] = {
        {Qt::ControlModifier | Qt::Key_G, "Ctrl+G"},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::Key_F12, "Ctrl+Alt+Shift+F12"},
        {Qt::AltModifier | Qt::Key_Left, "Alt+←"},
        {Qt::Key_Up, "↑"},
        {Qt::ShiftModifier | Qt::Key_Slash, "Shift+/"},
        {Qt::ControlModifier | Qt::Key_Home, "Ctrl+"},
    };
    for (const Row& r : rows) EXPECT_EQ(EditorContextMenu::ShortcutToDisplay(r.keys.toCombined()).toStdString(), r.text);
}

}  // namespace
