#pragma once

#include "Editor/TemplateDefinition.h"

#include <QMetaType>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The template submenus ("公共组件", "用户组件") and the renderer's attachment to menus.
class TemplateMenuBuilder {
public:
    // Kept in each template entry's action data: the template and the left edges of its columns.
    struct TemplateMenuTag {
        Templates::TemplateDefinition Template;
        int TriggerX = 8;
        int DashX = 0;
        int NameX = 0;
    };

    // A submenu listing the templates with IsUser == userTemplates; a click calls onClick. Without
    // onClick the submenu is empty; a user submenu without templates is disabled.
    static QMenu* BuildSubMenu(const std::function<void(const Templates::TemplateDefinition&)>& onClick,
                               const QString& caption, bool userTemplates, QWidget* parent);
    // Gives the renderer to the widget (a menu bar or a menu) and to every drop-down below it.
    static void AttachDropDownRenderer(QWidget* strip);
    static void AttachItem(QMenu* menu);
};

Q_DECLARE_METATYPE(TemplateMenuBuilder::TemplateMenuTag)
