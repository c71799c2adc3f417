/*
 * Paints menus and menu bars in the current theme's colours and leaves other elements to the
 * Fusion style it wraps. One shared instance serves the widgets that TemplateMenuBuilder attaches.
 * Sizes come from sizeFromContents, backgrounds from drawPrimitive and the entries from
 * drawControl, which lays out template entries in columns by the tag in their action data. The
 * theme is fetched on each paint, so a repaint is enough to pick up new colours.
 */
#include "Editor/TemplateMenuRenderer.h"

#include "Editor/TemplateMenuBuilder.h"
#include "Base/ColorTheme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

TemplateMenuRenderer::TemplateMenuRenderer() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

TemplateMenuRenderer* TemplateMenuRenderer::Instance() {
    // The application object owns the style and deletes it; the QPointer then turns null, so no
    // dangling pointer is returned.
    static QPointer<TemplateMenuRenderer> instance;
    if (!instance) {
        instance = new TemplateMenuRenderer;
        instance->setParent(qApp);
    }
    return instance;
}

void TemplateMenuRenderer::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    const Theme::ColorTheme& th = Theme::ColorTheme::Current();
    switch (element) {
    case PE_PanelMenu:
    case PE_FrameMenu:
    case PE_PanelMenuBar:
        // Filling the frame as well as the panel replaces the border the base style would draw.
        painter->fillRect(option->rect, th.ToolbarBg);
        return;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize TemplateMenuRenderer::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                             const QWidget* widget) const {
    // Adds 2 pixels of width and 4 of height, so 40 by 16 becomes 42 by 20. An empty size stays
    // empty so that an item without contents takes no room.
    if (type == CT_MenuBarItem) return contentsSize.isEmpty() ? contentsSize : contentsSize + QSize(2, 4);
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

void TemplateMenuRenderer::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    const Theme::ColorTheme& th = Theme::ColorTheme::Current();
    if (element == CE_MenuEmptyArea || element == CE_MenuBarEmptyArea) {
        painter->fillRect(option->rect, th.ToolbarBg);
        return;
    }
    const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!mi) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A disabled entry is not highlighted even when the selection is on it.
    const bool selected = (mi->state & State_Selected) && (mi->state & State_Enabled);
    const QRect r = mi->rect;
    if (element == CE_MenuBarItem) {
        painter->fillRect(r, selected ? th.SelectionBg : th.ToolbarBg);
        painter->setPen(selected ? th.SelectionFg : th.ToolbarFg);
        painter->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, mi->text);
        return;
    }
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Pen, font and render hint change below, so each way out from here must call restore().
    painter->save();
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, th.ToolbarBg);
        painter->setPen(QPen(th.DividerBg(), 1));
        const int y = r.top() + r.height() / 2;
        painter->drawLine(r.left() + 6, y, r.right() - 6, y);
        painter->restore();
        return;
    }
    painter->fillRect(r, selected ? th.SelectionBg : th.ToolbarBg);
    const QColor fg = selected ? th.SelectionFg : th.ToolbarFg;
    // The check column is at least 20 pixels wide and grows with the menu's icons, which keeps the
    // texts of all entries aligned.
    const int checkWidth = std::max(mi->maxIconWidth, 20);
    const QRect image(r.left() + 2, r.top() + 2, checkWidth - 4, r.height() - 4);
    if (mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked && image.width() > 0 && image.height() > 0) {
        const double x = image.x(), y = image.y(), w = image.width(), h = image.height();
        // The points are fractions of the box: at 16 by 18 the tick runs from (2.4, 9.36) through
        // (6.72, 13.32) to (13.6, 4.68).
        const QPointF points[] = {{x + 0.15 * w, y + 0.52 * h}, {x + 0.42 * w, y + 0.74 * h}, {x + 0.85 * w, y + 0.26 * h}};
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(points, 3);
    }
    QColor text = fg;
    if (!(mi->state & State_Enabled)) text.setAlpha(110);
    painter->setPen(text);
    painter->setFont(mi->font);
    // For an entry 200 wide with a check column of 20, the text covers 24 to 180. The submenu
    // arrow begins at 183 and so stays clear of it.
    const QRect textRect(r.left() + checkWidth + 4, r.top(), r.width() - checkWidth - 24, r.height());

    // The entry's tag: the action under this rectangle.
    QAction* action = nullptr;
    // The style option does not carry the action, so it is looked up by position. Outside a QMenu
    // it stays null and the plain text is drawn.
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) action = menu->actionAt(r.center());
    const QVariant data = action ? action->data() : QVariant();
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // canConvert can also accept a type that merely converts; comparing the meta type admits only
    // a real tag.
    if (data.canConvert<TemplateMenuBuilder::TemplateMenuTag>() &&
        data.metaType() == QMetaType::fromType<TemplateMenuBuilder::TemplateMenuTag>()) {
        const auto tag = data.value<TemplateMenuBuilder::TemplateMenuTag>();
        const int x = textRect.x(), y = textRect.y(), h = textRect.height();
        painter->drawText(QRect(x + tag.TriggerX, y, tag.DashX - tag.TriggerX, h), flags | Qt::AlignLeft, tag.Template.Trigger);
        painter->drawText(QRect(x + tag.DashX, y, tag.NameX - tag.DashX, h), flags | Qt::AlignLeft, QStringLiteral("-"));
        painter->drawText(QRect(x + tag.NameX, y, 200, h), flags | Qt::AlignLeft, tag.Template.Name);
    } else {
        // Qt puts the shortcut after a tab in the text: "Open\tCtrl+O" is drawn as "Open" at the
        // left and "Ctrl+O" at the right of the same rectangle.
        const qsizetype tab = mi->text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            painter->drawText(textRect, flags | Qt::AlignLeft, mi->text.left(tab));
            painter->drawText(textRect, flags | Qt::AlignRight, mi->text.mid(tab + 1));
        } else {
            painter->drawText(textRect, flags | Qt::AlignLeft, mi->text);
        }
    }
    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The option is const, so the arrow gets a copy with its own 9 by 9 rectangle, centred
        // vertically. All three text roles are set, so the colour holds whichever of them the base
        // style reads.
        QStyleOption arrow = *option;
        arrow.rect = QRect(r.right() - 16, r.top() + (r.height() - 9) / 2, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, th.ToolbarFg);
        arrow.palette.setColor(QPalette::WindowText, th.ToolbarFg);
        arrow.palette.setColor(QPalette::Text, th.ToolbarFg);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}
