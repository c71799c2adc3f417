/*
 * Turns the template list into a submenu and puts the shared menu style on menus. BuildSubMenu
 * picks either the built-in or the user templates, measures their triggers and stores the column
 * positions in each action's data, where TemplateMenuRenderer finds them when it paints. The list
 * is read once per call, so a menu does not follow later changes to the library.
 */
#include "Editor/TemplateMenuBuilder.h"

#include "Editor/TemplateLibrary.h"
#include "Editor/TemplateMenuRenderer.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

using Templates::TemplateDefinition;

namespace {
QString Group(const QString& trigger) {
    return trigger.size() >= 3 && trigger.startsWith(QLatin1String("sv#"), Qt::CaseInsensitive) ? QStringLiteral("sv#")
                                                                                                 : QStringLiteral("v#");
}
}  // namespace

QMenu* TemplateMenuBuilder::BuildSubMenu(const std::function<void(const TemplateDefinition&)>& onClick,
                                         const QString& caption, bool userTemplates, QWidget* parent) {
    auto* menu = new QMenu(caption, parent);
    AttachItem(menu);
    if (!onClick) return menu;
    QList<TemplateDefinition> list;
    for (const TemplateDefinition& t : Templates::TemplateLibrary::Templates())
        if (t.IsUser == userTemplates) list.append(t);
    if (list.isEmpty()) {
        if (userTemplates) menu->setEnabled(false);
        return menu;
    }
    const QFontMetrics fm(menu->font());
    int widest = 0;
    for (const TemplateDefinition& t : list) widest = std::max(widest, fm.horizontalAdvance(t.Trigger));
    const int dash = fm.horizontalAdvance(QLatin1Char('-'));
    QString previous;
    for (int i = 0; i < list.size(); ++i) {
        const TemplateDefinition& t = list[i];
        const QString group = Group(t.Trigger);
        if (i > 0 && group != previous) menu->addSeparator();
        previous = group;
        QAction* a = menu->addAction(t.Trigger + QStringLiteral("   -   ") + t.Name);
        // With a widest trigger of 60 and a dash of 5 pixels, the columns start at 8, 84 and 101,
        // leaving at least 16 pixels before the dash and 12 after it.
        a->setData(QVariant::fromValue(TemplateMenuTag{t, 8, widest + 24, widest + dash + 36}));
        // The lambda holds its own copy of the template, since `list` is gone when the menu is
        // clicked.
        QObject::connect(a, &QAction::triggered, menu, [onClick, t] { onClick(t); });
    }
    return menu;
}

// A style set on a widget does not pass to its children, so each nested menu is visited. Submenus
// added later need another call.
void TemplateMenuBuilder::AttachItem(QMenu* menu) {
    if (!menu) return;
    if (menu->style() != TemplateMenuRenderer::Instance()) menu->setStyle(TemplateMenuRenderer::Instance());
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu() != menu) AttachItem(a->menu());
}

void TemplateMenuBuilder::AttachDropDownRenderer(QWidget* strip) {
    if (!strip) return;
    if (auto* menu = qobject_cast<QMenu*>(strip)) {
        AttachItem(menu);
        return;
    }
    strip->setStyle(TemplateMenuRenderer::Instance());
    for (QAction* a : strip->actions())
        if (a->menu()) AttachItem(a->menu());
}
