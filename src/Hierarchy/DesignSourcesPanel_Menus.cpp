// The four context menus of the tree, their shared items and picks, and the menu shown now.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/DesignSourcesPanelSupport.h"

#include "Base/MenuPick.h"
#include "Text/PathUtil.h"
#include "Base/UiPrefs.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

using namespace DesignSourcesPanelSupport;

void DesignSourcesPanel::SetOpenMenu(QMenu* menu) { m_openMenu = menu; }

void DesignSourcesPanel::CloseOpenMenu() {
    if (!m_openMenu) return;
    QMenu* menu = m_openMenu;
    // Cleared before close(), so that code run by the closing finds no open menu and cannot close
    // this one again.
    m_openMenu = nullptr;
    menu->close();
}

QMenu* DesignSourcesPanel::NewMenu() {
    auto* menu = new QMenu(this);
    // The menu frees itself once closed, so no pointer to it may be used after that; ShowMenu
    // clears m_openMenu when it goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 3px 0px; }")
                            .arg(palette().color(QPalette::Dark).name()));
    return menu;
}

QAction* DesignSourcesPanel::AddPick(QMenu* menu, const QString& caption, std::function<void()> pick) {
    // A pick may run the event loop (a dialog), which frees the closed menu; inside the menu's own
    // click that leaves the menu's code on freed memory. A tree replaced meanwhile drops the pick,
    // as it would have closed the menu.
    const quint64 shown = m_displays;
    // The count is taken when the menu is built. If it was 7 then and is 8 when the pick runs, the
    // pick does nothing. This is what lets the builders capture raw item, node and group pointers,
    // so entries that hold such pointers must be added through here.
    return MenuPick::Add(menu, caption, this, [this, shown, pick = std::move(pick)] {
        if (shown == m_displays) pick();
    });
}

void DesignSourcesPanel::ShowMenu(QMenu* menu, const QPoint& globalPos) {
    CloseOpenMenu();
    m_openMenu = menu;
    connect(menu, &QObject::destroyed, this, [this, menu] {
        // The previous menu may be destroyed only after the new one is stored. Without the
        // comparison, its late signal would wipe the pointer to the menu now showing.
        if (m_openMenu == menu) m_openMenu = nullptr;
    });
    menu->popup(globalPos);
}

void DesignSourcesPanel::AddSharedItems(QMenu* menu, bool instanceSwitch) {
    if (instanceSwitch) {
        // The caption names what the click will do, not the present state. It is fixed when the
        // menu is built, which is enough because each showing builds a new menu.
        AddPick(menu, Theme::UiPrefs::TreeShowInstance ? QStringLiteral("隐藏例化名") : QStringLiteral("显示例化名"),
                [this] {
                    Theme::UiPrefs::TreeShowInstance = !Theme::UiPrefs::TreeShowInstance;
                    Theme::UiPrefs::Save();
                    // The new setting takes effect only through the redisplay, so the flag has to
                    // be flipped before it.
                    Redisplay();
                });
    }
    QMenu* sizes = menu->addMenu(QStringLiteral("字体大小"));
    for (int size = 9; size <= 12; ++size) {
        QAction* a = AddPick(sizes, QStringLiteral("%1 pt").arg(size), [this, size] { SetTreeFontSize(size); });
        a->setCheckable(true);
        // The check mark shows the size in use; a size outside 9 to 12 leaves all four entries
        // unchecked.
        a->setChecked(size == Theme::UiPrefs::TreeFontSize);
    }
}

// The item must be a group row, since its set's address is what the reload and remove signals
// carry. The instance switch is left out of this menu.
QMenu* DesignSourcesPanel::BuildGroupMenu(QTreeWidgetItem* item) {
    QMenu* menu = NewMenu();
    const FileSetGroup* group = GroupOf(item);
    AddPick(menu, QStringLiteral("重新加载该文件集"), [this, group] { Q_EMIT ReloadFileSetRequested(&group->Set); });
    AddPick(menu, QStringLiteral("移出整个文件集"), [this, group] { Q_EMIT RemoveFileSetRequested(&group->Set); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("展开本节点"), [item] { item->setExpanded(true); });
    AddPick(menu, QStringLiteral("折叠本节点"), [item] { item->setExpanded(false); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    AddSharedItems(menu, false);
    return menu;
}

QMenu* DesignSourcesPanel::BuildNodeMenu(QTreeWidgetItem* item) {
    QMenu* menu = NewMenu();
    HierarchyNode* node = NodeOf(item);
    // Copied so that the picks below hold the path by value and do not read it from the node
    // later.
    const QString file = node->File;
    const bool hasFile = !file.isEmpty();
    const bool defined = hasFile && node->Status != NodeStatus::UndefinedModule;
    // The file tests are optional callbacks; one that is not set counts as false and leaves the
    // entries that depend on it disabled.
    const bool open = hasFile && OpenFileTest && OpenFileTest(file);
    const bool children = !node->Children.empty();
    const bool verilog = hasFile && VerilogFileTest && VerilogFileTest(file);
    const bool python = hasFile && PythonFileTest && PythonFileTest(file);
    // The group the node belongs to; a constraint node goes by its file.
    const FileSetGroup* group = GroupHoldingNode(node);
    if (!group) group = FindGroupForFile(file);
    // Without a group the single result is used and set stays null, so the top signals then carry
    // a null set.
    const HierarchyResult* result = group ? group->Result.get() : m_singleResult.get();
    // Only the first root counts as the top. SameRoot also accepts another node with the same
    // module and file, not just the root itself.
    const bool isTop = result && !result->Roots.empty() && SameRoot(*node, *result->Roots.front());
    const FileSet* set = group ? &group->Set : nullptr;
    bool nonUtf8 = false;
    if (hasFile) {
        QStringList files;
        CollectFiles(node, files);
        // One file that is not UTF-8 among those collected from the node is enough to enable the
        // conversion, even if the node's own file is fine.
        for (const QString& f : files)
            if (m_nonUtf8.contains(PathUtil::NormPath(f))) nonUtf8 = true;
    }
    // Entries that do not apply are greyed out, not dropped, so the menu keeps its layout. The
    // helper captures locals by reference and must not outlive this method; the actions handed to
    // it capture by value for that reason.
    auto add = [&](const QString& caption, bool enabled, std::function<void()> action) {
        QAction* a = AddPick(menu, caption, std::move(action));
        a->setEnabled(enabled);
    };
    add(QStringLiteral("打开文件"), hasFile && !open, [this, node] { ActivateNode(node, false); });
    add(QStringLiteral("关闭文件"), open, [this, file] { Q_EMIT CloseFileRequested(file); });
    add(QStringLiteral("关闭所有"), children, [this, node] { Q_EMIT CloseAllChildrenRequested(node); });
    add(QStringLiteral("展开本节点"), children, [item] { item->setExpanded(true); });
    add(QStringLiteral("折叠本节点"), children, [item] { item->setExpanded(false); });
    menu->addSeparator();
    // A top chosen by hand offers the way back to the automatic one, sent as an empty module name.
    // An automatic top falls to the other branch, where "set as top" shows disabled because the
    // node already is the top.
    if (isTop && !result->AutoTop) {
        add(QStringLiteral("恢复自动顶层"), true, [this, set] { Q_EMIT SetTopRequested(set, QString()); });
    } else {
        const QString module = node->Module;
        add(QStringLiteral("设为顶层"), defined && !isTop, [this, set, module] { Q_EMIT SetTopRequested(set, module); });
    }
    add(QStringLiteral("复制模块名"), true, [module = node->Module] {
        // An empty module name leaves the clipboard as it was.
        if (!module.isEmpty())
            if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(module);
    });
    menu->addSeparator();
    add(QStringLiteral("Lint 文件"), hasFile, [this, file] { Q_EMIT LintFileRequested(file); });
    add(QStringLiteral("Lint 所有"), children, [this, node] { Q_EMIT LintAllRequested(node); });
    add(QStringLiteral("生成例化 (F6)"), verilog || python, [this, file] { Q_EMIT GenInstRequested(file); });
    add(QStringLiteral("生成 Testbench (F7)"), verilog, [this, file] { Q_EMIT GenTestbenchRequested(file); });
    add(QStringLiteral("格式化代码 (F8)"), verilog, [this, file] { Q_EMIT FormatCodeRequested(file); });
    add(QStringLiteral("生成 XDC (F9)"), verilog, [this, file] { Q_EMIT GenXdcRequested(file); });
    add(QStringLiteral("导出设计文档"), hasFile, [this, node] { Q_EMIT ExportDocRequested(node); });
    add(QStringLiteral("导出端口列表"), verilog, [this, file] { Q_EMIT ExportPortListRequested(file); });
    add(QStringLiteral("导出 filelist"), children, [this, node] { Q_EMIT ExportFilelistRequested(node); });
    add(QStringLiteral("移出文件"), hasFile, [this, file] { Q_EMIT RemoveFileRequested(file); });
    add(QStringLiteral("移出多个"), hasFile && children, [this, node] { Q_EMIT RemoveTreeRequested(node); });
    add(QStringLiteral("转码 GBK 文件为 UTF-8"), hasFile && nonUtf8, [this, node] { Q_EMIT BatchConvertRequested(node); });
    menu->addSeparator();
    add(QStringLiteral("刷新"), true, [this] { Q_EMIT RefreshClicked(); });
    AddSharedItems(menu, true);
    return menu;
}

QMenu* DesignSourcesPanel::BuildMultiMenu() {
    QMenu* menu = NewMenu();
    QList<HierarchyNode*> nodes;
    // Group rows in the set have no node and are skipped, so the number in the caption can be
    // lower than the number of selected rows. OnRightButtonUp opens this menu from two nodes up.
    for (QTreeWidgetItem* item : m_selection)
        if (HierarchyNode* n = NodeOf(item)) nodes.append(n);
    AddPick(menu, QStringLiteral("移出选中 %1 个节点").arg(nodes.size()),
            [this, nodes] { Q_EMIT RemoveFilesRequested(nodes); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    return menu;
}

QMenu* DesignSourcesPanel::BuildBlankMenu() {
    QMenu* menu = NewMenu();
    AddPick(menu, QStringLiteral("添加文件..."), [this] { Q_EMIT AddFilesClicked(); });
    AddPick(menu, QStringLiteral("添加文件夹..."), [this] { Q_EMIT AddFolderClicked(); });
    AddPick(menu, QStringLiteral("添加 filelist(.f)..."), [this] { Q_EMIT AddFilelistClicked(); });
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("展开所有"), [this] { m_tree->expandAll(); });
    AddPick(menu, QStringLiteral("折叠所有"), [this] { m_tree->collapseAll(); });
    // Qt can keep a current item that is no longer selected, hence the second test. After a
    // right-click beside a node's text, OnRightButtonUp has just made that node current. With no
    // node, the conversion entry is disabled.
    HierarchyNode* selected = NodeOf(m_tree->currentItem() && m_tree->currentItem()->isSelected() ? m_tree->currentItem()
                                                                                                   : nullptr);
    AddPick(menu, QStringLiteral("转码 GBK 文件为 UTF-8"), [this, selected] { Q_EMIT BatchConvertRequested(selected); })
        ->setEnabled(selected != nullptr);
    AddPick(menu, m_hideUndefined ? QStringLiteral("显示未定义模块") : QStringLiteral("不显示未定义模块"), [this] {
        m_hideUndefined = !m_hideUndefined;
        ApplyUndefinedNodesVisibility();
    })->setEnabled(HasUndefinedModule());
    menu->addSeparator();
    AddPick(menu, QStringLiteral("清空面板"), [this] { Q_EMIT ClearPanelRequested(); });
    AddPick(menu, QStringLiteral("关闭面板"), [this] { Q_EMIT ClosePanelRequested(); });
    menu->addSeparator();
    AddSharedItems(menu, true);
    return menu;
}

// Searches the results, not the tree's rows, so hiding rows cannot change the answer and the
// switch that brings them back stays enabled.
bool DesignSourcesPanel::HasUndefinedModule() const {
    auto holds = [](const HierarchyResult* r) {
        if (!r) return false;
        std::vector<const HierarchyNode*> stack;
        for (const auto& root : r->Roots) stack.push_back(root.get());
        while (!stack.empty()) {
            const HierarchyNode* n = stack.back();
            stack.pop_back();
            if (n->Status == NodeStatus::UndefinedModule) return true;
            for (const auto& c : n->Children) stack.push_back(c.get());
        }
        return false;
    };
    // The single result counts only while there are no groups; once there are, it is ignored and
    // one group with an undefined module is enough.
    if (m_groups.isEmpty()) return holds(m_singleResult.get());
    for (const FileSetGroup& g : m_groups)
        if (holds(g.Result.get())) return true;
    return false;
}
