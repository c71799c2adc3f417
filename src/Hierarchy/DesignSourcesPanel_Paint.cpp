// Item painting: the delegate that draws item text, backgrounds and signal marks, and the marks' arrows.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/DesignSourcesPanelSupport.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

using namespace DesignSourcesPanelSupport;

namespace {

const QColor kSelectedBg(0, 122, 204);
const QColor kLinkedBg(0, 76, 130);

}  // namespace

DesignSourcesPanel::ItemDelegate::ItemDelegate(DesignSourcesPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}

QSize DesignSourcesPanel::ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The style still decides the width, but the height is 22 pixels whatever the font or icon
    // asks for.
    s.setHeight(22);
    return s;
}

void DesignSourcesPanel::ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    // The copy is filled from the index because the rectangles below, the text drawing and
    // DrawMark need the item's own text, icon and font.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    if (!opt.icon.isNull()) opt.icon.paint(painter, iconRect);

    // An item counts as selected when either the view or the panel's own m_selection says so, so
    // rows held there alone are highlighted too.
    const bool selected = (opt.state & QStyle::State_Selected) != 0 ||
                          m_panel->m_selection.contains(m_panel->m_tree->itemFromIndex(index));
    const QString path = index.data(PathRole).toString();
    // The empty test keeps items without a path from matching an empty m_linked.
    const bool linked = !path.isEmpty() && path == m_panel->m_linked;
    const QColor back = m_panel->m_tree->palette().color(QPalette::Base);
    // Selected wins over linked. An ordinary row is filled as well, with the tree's base colour.
    painter->fillRect(textRect, selected ? kSelectedBg : linked ? kLinkedBg : back);

    const bool group = index.data(GroupRole).isValid();
    if (group && index.model()->hasChildren(index)) {
        const int x = textRect.left();
        const int top = textRect.top() + (textRect.height() - 16) / 2;
        // Clears a 16 pixel square directly left of the text, then puts a 9 pixel green one 3
        // pixels inside it. In a text rectangle 22 high the outer square starts (22 - 16) / 2 = 3
        // down, the green one 6.
        painter->fillRect(QRect(x - 16, top, 16, 16), back);
        painter->fillRect(QRect(x - 13, textRect.top() + (textRect.height() - 16) / 2 + 3, 9, 9), kGroupGreen);
    }
    QColor fore = selected || linked ? QColor(Qt::white)
                                     : index.data(Qt::ForegroundRole).value<QBrush>().color();
    painter->save();
    painter->setPen(fore);
    painter->setFont(opt.font);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, opt.text);
    painter->restore();
    if (const SignalMark* mark = m_panel->MarkOf(m_panel->m_tree->itemFromIndex(index)))
        DrawMark(painter, *mark, textRect, opt);
}

// Lays out the count and then the arrow to the right of the item's text. The painter is saved
// first, since antialiasing, pen and font must not carry over to the next item.
void DesignSourcesPanel::ItemDelegate::DrawMark(QPainter* painter, const SignalMark& mark, const QRect& rect,
                                                const QStyleOptionViewItem& opt) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int w = m_panel->TextWidth(opt.text, opt.font.bold());
    const QString count = mark.Count > 0 ? QStringLiteral(" [%1]").arg(mark.Count) : QString();
    int a = 0;
    if (!count.isEmpty()) {
        painter->setFont(opt.font);
        painter->setPen(mark.Color);
        // The count may run 30 pixels past the text rectangle and gets at least 40: in a rectangle
        // 100 wide, text of 80 leaves a box of 50, text of 95 one of 40.
        const QRect box(rect.left() + w, rect.top(), std::max(rect.width() - w + 30, 40), rect.height());
        painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, count);
        a = QFontMetrics(opt.font).horizontalAdvance(count);
    }
    // With left 40, text 80 and count 20 wide, the arrow starts at 40 + 80 + 20 + 10 = 150;
    // without a count at 126.
    const QPointF origin(rect.left() + w + a + (count.isEmpty() ? 6 : 10), rect.top() + rect.height() / 2);
    if (mark.NoDirection) {
        QColor colour = mark.Color;
        double width = 1.5;
        if (mark.DrivenWithoutDirection) {
            width = 3;
            colour = mark.Aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
        }
        painter->setPen(QPen(colour, width));
        painter->drawLine(origin, origin + QPointF(16, 0));
    } else {
        const QString shape = mark.CurrentFileInput ? QStringLiteral("output") : mark.Direction;
        const bool thick = mark.CurrentFileInput || mark.Driver || mark.TopInput;
        painter->setPen(QPen(mark.Color, thick ? 3 : 1.5));
        const QList<QLineF> lines = ArrowSegments(shape, origin);
        if (!lines.isEmpty()) painter->drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter->restore();
}

// Shapes are 16 wide from o, with heads opening 4 up and down. A shaft stops 2 short of a tip, so
// the 1.5 that the square cap of a 3 wide pen adds stays inside it. For input at (100, 50) the tip
// is at x 100 and the shaft runs from 102 to 116.
QList<QLineF> DesignSourcesPanel::ArrowSegments(const QString& direction, const QPointF& o) {
    const auto seg = [&o](double x1, double y1, double x2, double y2) {
        return QLineF(o.x() + x1, o.y() + y1, o.x() + x2, o.y() + y2);
    };
    const QList<QLineF> leftHead{seg(0, 0, 5, -4), seg(0, 0, 5, 4)};
    const QList<QLineF> rightHead{seg(16, 0, 11, -4), seg(16, 0, 11, 4)};
    if (direction == QLatin1String("input")) return QList<QLineF>{seg(2, 0, 16, 0)} + leftHead;
    if (direction == QLatin1String("output")) return QList<QLineF>{seg(0, 0, 14, 0)} + rightHead;
    if (direction == QLatin1String("inout") || direction == QLatin1String("both"))
        return QList<QLineF>{seg(2, 0, 14, 0)} + leftHead + rightHead;
    return {};
}
