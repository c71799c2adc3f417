// Mouse and key input on the tree: the selection set, right-clicks, double-clicks, opening a node.
#include "Hierarchy/DesignSourcesPanel.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdlib>

// The set is the panel's own, beside the tree's current item, so a change to it needs an explicit
// repaint. With nothing to clear, the repaint is spared.
void DesignSourcesPanel::ClearSelectionSet() {
    if (m_selection.isEmpty() && !m_anchor) return;
    m_selection.clear();
    m_anchor = nullptr;
    m_tree->viewport()->update();
}

// Collapsed children are listed too. Children are pushed last to first so that the first one is
// popped next: A with children B and C, followed by D, comes out as A, B, C, D. OnLeftButtonDown
// cuts its Shift ranges from this order.
QList<QTreeWidgetItem*> DesignSourcesPanel::PreOrderItems() const {
    QList<QTreeWidgetItem*> out;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(m_tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        out.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
    }
    return out;
}

QTreeWidgetItem* DesignSourcesPanel::ItemOnRow(const QPoint& pos) const {
    if (QTreeWidgetItem* item = m_tree->itemAt(pos)) return item;
    // Right of the column the row still belongs to its item.
    const int right = m_tree->header()->sectionViewportPosition(0) + m_tree->columnWidth(0) - 1;
    // For a column that starts at 0 and is 200 wide, right is 199: a click at x 250 probes x 199
    // at the same height. A miss inside the column is blank space and gives null.
    return pos.x() > right ? m_tree->itemAt(QPoint(right, pos.y())) : nullptr;
}

void DesignSourcesPanel::OnLeftButtonDown(const QPoint& pos, Qt::KeyboardModifiers mods) {
    QTreeWidgetItem* item = ItemOnRow(pos);
    if (!item) {
        ClearSelectionSet();
        return;
    }
    // Shift without an anchor acts as a plain click. Ctrl toggles one item and leaves the anchor,
    // so a later Shift range still starts at the last plain click.
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (shift && m_anchor) {
        const QList<QTreeWidgetItem*> all = PreOrderItems();
        const qsizetype a = all.indexOf(m_anchor);
        const qsizetype b = all.indexOf(item);
        m_selection.clear();
        // The + 1 takes in both ends: anchor at 7 and click at 3 give mid(3, 5), items 3 to 7. If
        // either item is not found, the set stays empty.
        if (a >= 0 && b >= 0) m_selection = all.mid(std::min(a, b), std::abs(a - b) + 1);
    } else if (ctrl && !shift) {
        if (!m_selection.removeOne(item)) m_selection.append(item);
    } else {
        m_selection = {item};
        m_anchor = item;
    }
    m_tree->viewport()->update();
}

void DesignSourcesPanel::OnRightButtonUp(const QPoint& pos) {
    const QPoint global = m_tree->viewport()->mapToGlobal(pos);
    QTreeWidgetItem* item = ItemOnRow(pos);
    if (!item) {
        ClearSelectionSet();
        ShowMenu(BuildBlankMenu(), global);
        return;
    }
    const bool group = GroupOf(item) != nullptr;
    bool blank = false;
    if (!group) {
        const QRect r = m_tree->visualItemRect(item);
        const QFont font = item->font(0);
        // Right end of the icon and text plus some slack: left 40, icon 16 and text 100 give 40 +
        // 16 + 8 + 100 + 4 = 168, so a click at 169 gets the blank menu. Group rows skip this
        // test.
        const int textRight = r.left() + m_tree->iconSize().width() + 8 +
                              QFontMetrics(font).horizontalAdvance(item->text(0)) + 4;
        blank = pos.x() > textRight;
    }
    // A right-click inside the set keeps it for the multi menu; one outside drops it, so the count
    // below is then 0 and the single-node menu opens.
    if (!m_selection.contains(item)) ClearSelectionSet();
    m_tree->setCurrentItem(item);
    if (blank) {
        ShowMenu(BuildBlankMenu(), global);
    } else if (group) {
        ShowMenu(BuildGroupMenu(item), global);
    } else {
        int nodes = 0;
        for (QTreeWidgetItem* s : m_selection)
            if (NodeOf(s)) ++nodes;
        ShowMenu(nodes >= 2 ? BuildMultiMenu() : BuildNodeMenu(item), global);
    }
}

void DesignSourcesPanel::OnItemDoubleClicked(QTreeWidgetItem* item) {
    if (!item) return;
    if (const FileSetGroup* group = GroupOf(item)) {
        if (!group->Set.SourcePath.isEmpty()) Q_EMIT NodeActivated(group->Set.SourcePath, 0, true);
        return;
    }
    ActivateNode(NodeOf(item), item->parent() == nullptr);
}

void DesignSourcesPanel::ActivateNode(const HierarchyNode* node, bool keepPosition) {
    if (!node) return;
    auto say = [this](const QString& text) {
        if (StatusSink) StatusSink(text);
    };
    // Tested before the path, so a missing file is reported even when the node carries its name.
    if (node->Status == NodeStatus::MissingFile) {
        say(node->Module + QStringLiteral(" 文件不存在（filelist 列出但磁盘缺失）"));
    } else if (!node->File.isEmpty()) {
        // Copies: opening the file may run the event loop, and a rebuild then frees the node.
        const QString file = node->File;
        // A node below a parent opens at its own module's header: its Line belongs to the
        // parent's file.
        const int line = node->Instance.isEmpty() ? node->Line : std::max(node->ModuleLine, 1);
        Q_EMIT NodeActivated(file, line, keepPosition);
    } else if (node->Status == NodeStatus::KnownExternal) {
        say(node->Module + QStringLiteral(" 为官方 IP/XPM，无源文件可打开"));
    } else {
        say(node->Module + QStringLiteral(" 未找到源文件（未定义模块）"));
    }
}
