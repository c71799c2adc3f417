// The item roles, the group colour, the delegate and the node test that the panel's files share.
#pragma once

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HdlName.h"

#include <QColor>
#include <QStyledItemDelegate>

namespace DesignSourcesPanelSupport {

enum Role { NodeRole = Qt::UserRole, GroupRole, PathRole, IconRole };

const QColor kGroupGreen(80, 180, 90);

inline bool SameRoot(const HierarchyNode& a, const HierarchyNode& b) {
    return &a == &b || (HdlName::Equal(a.Module, b.Module) && a.File == b.File);
}

}  // namespace DesignSourcesPanelSupport

// Paints item text and backgrounds; the view draws lines, buttons and images.
class DesignSourcesPanel::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(DesignSourcesPanel* panel);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void DrawMark(QPainter* painter, const SignalMark& mark, const QRect& rect, const QStyleOptionViewItem& opt) const;

private:
    DesignSourcesPanel* m_panel;
};
