/*
 * Builds the editor's right-click menu once, in the constructor, and brings it up to date each
 * time it is about to open. A click goes through Run, which hands the item's id to the action map;
 * the jumps to top, middle and bottom work on the editor directly. UpdateStates tells items apart
 * by the type of their data: an ItemTag carries the selection and column-mode rules, while an item
 * with a plain id or no data is hidden during a column selection. The template submenus are thrown
 * away and rebuilt on every opening, and the sequence items appear only for a column selection.
 */
#include "Editor/EditorContextMenu.h"

#include "Editor/EditorActionMap.h"
#include "Editor/Sci.h"
#include "Editor/TemplateInserter.h"
#include "Editor/TemplateMenuBuilder.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

using SB = QsciScintillaBase;

// The editor must not be null, since it is used at once; the action map may be, and each use of it
// tests for that. BuildMenu has to come first because it creates the menu handed to the editor
// below.
EditorContextMenu::EditorContextMenu(Sci* editor, EditorActionMap* actions, QObject* parent)
    : QObject(parent), m_editor(editor), m_actions(actions) {
    BuildMenu();
    // Turns off Scintilla's built-in popup, which would otherwise answer the right click too.
    m_editor->DF(SB::SCI_USEPOPUP, SB::SC_POPUP_NEVER);
    m_editor->SetContextMenu(m_menu);
}

// Takes a Qt key combined with its modifier bits and tests the modifiers in a fixed order, so Ctrl
// with Key_Slash gives "Ctrl+/". A key outside the handled ranges adds nothing, which leaves only
// the modifier prefix.
QString EditorContextMenu::ShortcutToDisplay(int keys) {
    QString s;
    if (keys & Qt::ControlModifier) s += QStringLiteral("Ctrl+");
    if (keys & Qt::AltModifier) s += QStringLiteral("Alt+");
    if (keys & Qt::ShiftModifier) s += QStringLiteral("Shift+");
    // Without the modifier bits the key can be compared with plain ranges: Key_F1 + 4 becomes
    // "F5".
    const int key = keys & ~Qt::KeyboardModifierMask;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        s += QChar(u'A' + (key - Qt::Key_A));
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        s += QStringLiteral("F") + QString::number(key - Qt::Key_F1 + 1);
    else if (key == Qt::Key_Left)
        s += QStringLiteral("←");
    else if (key == Qt::Key_Up)
        s += QStringLiteral("↑");
    else if (key == Qt::Key_Right)
        s += QStringLiteral("→");
    else if (key == Qt::Key_Down)
        s += QStringLiteral("↓");
    else if (key == Qt::Key_Slash)
        s += QStringLiteral("/");
    return s;
}

// When the map does not run the id, `unbound` decides what follows: true passes the id to the
// UnboundAction hook if one is set, false lets the click end silently.
void EditorContextMenu::Run(const QString& id, bool unbound) {
    if (!m_actions) return;
    if (m_actions->Run(id)) return;
    if (unbound && m_actions->UnboundAction) m_actions->UnboundAction(id);
}

// The key is only displayed: QMenu puts the text after the tab in its shortcut column, and no
// shortcut is set on the action. With `keys` at 0 the caption stands alone.
QAction* EditorContextMenu::AddItem(const QString& caption, const QString& id, int keys, bool needsSelection,
                                    bool inColumnMode) {
    const QString shown = keys ? ShortcutToDisplay(keys) : QString();
    QAction* a = m_menu->addAction(shown.isEmpty() ? caption : caption + QLatin1Char('\t') + shown);
    // UpdateStates reads this tag back on each opening, so an item's rules are fixed here and
    // nowhere else.
    a->setData(QVariant::fromValue(ItemTag{id, needsSelection, inColumnMode}));
    connect(a, &QAction::triggered, this, [this, id] { Run(id, true); });
    return a;
}

// The data is a bare string, not an ItemTag, so UpdateStates hides the item in column mode and the
// selection rule passes it by. Its enabled state is set through the member that keeps the returned
// action.
QAction* EditorContextMenu::AddIdItem(const QString& caption, const QString& id, const QString& shown) {
    QAction* a = m_menu->addAction(shown.isEmpty() ? caption : caption + QLatin1Char('\t') + shown);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { Run(id, false); });
    return a;
}

void EditorContextMenu::BuildMenu() {
    // The editor is the menu's parent and deletes it; this class never does.
    m_menu = new QMenu(m_editor);
    TemplateMenuBuilder::AttachItem(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { UpdateStates(); });
    const int ctrl = Qt::ControlModifier;

    connect(m_menu->addAction(QStringLiteral("转到顶部")), &QAction::triggered, this, [this] {
        m_editor->DF(SB::SCI_GOTOLINE, 0);
        m_editor->SetFirstVisibleLine(0);
    });
    connect(m_menu->addAction(QStringLiteral("转到中部")), &QAction::triggered, this, [this] { GoToMiddle(); });
    connect(m_menu->addAction(QStringLiteral("转到底部")), &QAction::triggered, this, [this] { GoToBottom(); });
    AddItem(QStringLiteral("转到行..."), "go_to_line", ctrl | Qt::Key_G, false, false);
    m_menu->addSeparator();
    m_definition = AddIdItem(QStringLiteral("转到定义"), "go_to_definition");
    m_menu->addSeparator();
    m_forward = AddIdItem(QStringLiteral("向前跳转（父文件）"), "nav_forward", QStringLiteral("Ctrl+点击"));
    m_back = AddIdItem(QStringLiteral("向后跳转（子文件）"), "nav_back", QStringLiteral("Alt+点击"));
    m_horizontal = AddIdItem(QStringLiteral("横向跳转（本文件）"), "nav_horizontal", QStringLiteral("Shift+点击"));
    m_menu->addSeparator();
    // Also the anchor for RebuildTemplateGroup, which inserts the template submenus right before
    // this item.
    m_saveComponent = AddIdItem(QStringLiteral("📦 保存为用户组件"), "save_user_component");
    m_menu->addSeparator();
    AddItem(QStringLiteral("撤销"), "undo", ctrl | Qt::Key_Z, false, false);
    AddItem(QStringLiteral("恢复"), "redo", ctrl | Qt::Key_Y, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("剪切"), "cut", ctrl | Qt::Key_X, true, false);
    AddItem(QStringLiteral("复制"), "copy", ctrl | Qt::Key_C, true, true);
    AddItem(QStringLiteral("粘贴"), "paste", ctrl | Qt::Key_V, false, true);
    m_menu->addSeparator();
    AddItem(QStringLiteral("全选"), "select_all", ctrl | Qt::Key_A, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("行注释/取消注释"), "toggle_line_comment", ctrl | Qt::Key_Slash, false, false);
    AddItem(QStringLiteral("块注释/取消块注释"), "block_comment", 0, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("转大写"), "to_upper", 0, true, true);
    AddItem(QStringLiteral("转小写"), "to_lower", 0, true, true);
    m_menu->addSeparator();
    AddItem(QStringLiteral("缩进"), "indent", 0, false, false);
    AddItem(QStringLiteral("取消缩进"), "unindent", 0, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("查找..."), "find", ctrl | Qt::Key_F, false, false);
    m_menu->addSeparator();
    // The number at the end of each id is parsed again in UpdateStates to pick the template file,
    // so the id's form must stay the same in both places.
    for (int n = 1; n <= 5; ++n)
        AddItem(QStringLiteral("插入模板%1").arg(n), QStringLiteral("insert_template_%1").arg(n), 0, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("插入分割双线"), "insert_divider_double", 0, false, false);
    AddItem(QStringLiteral("插入分割单线"), "insert_divider_single", 0, false, false);
    m_menu->addSeparator();
    AddItem(QStringLiteral("导出设计文档…"), "export_design_doc", 0, false, false);
    AddItem(QStringLiteral("导出端口列表"), "export_port_list", 0, false, false);
    // The flip entry must stay last: UpdateStates enables the last sequence item for any column
    // selection and the others only when the selection is all digits.
    const std::pair<const char*, const char*> sequence[] = {
        {"递增序列", "column_seq_inc"}, {"递减序列", "column_seq_dec"}, {"翻转序列", "column_seq_flip"}};
    for (const auto& [caption, id] : sequence) {
        const QString sid = QString::fromLatin1(id);
        QAction* a = m_menu->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, sid] { Run(sid, true); });
        m_sequence.append(a);
    }
    TemplateMenuBuilder::AttachDropDownRenderer(m_menu);
}

// removeAction only detaches an action. A submenu's own action goes with the submenu, while a
// separator belongs to the long-lived menu and would pile up with each opening if it were not
// deleted here.
void EditorContextMenu::RebuildTemplateGroup() {
    for (QAction* a : m_templateGroup) {
        m_menu->removeAction(a);
        if (a->menu()) a->menu()->deleteLater();
        if (a->isSeparator()) a->deleteLater();
    }
    m_templateGroup.clear();
    // The callback holds a guarded pointer, so a template chosen after the editor is gone inserts
    // nothing.
    QPointer<Sci> editor(m_editor);
    const auto insert = [editor](const Templates::TemplateDefinition& t) {
        if (editor) Templates::TemplateInserter::Insert(editor.data(), t);
    };
    // Each insertion lands directly before the save item, so the order stays common submenu,
    // separator, user submenu, separator. The separator is added even when no submenu was built.
    for (bool user : {false, true}) {
        QMenu* sub = TemplateMenuBuilder::BuildSubMenu(insert, user ? QStringLiteral("用户组件") : QStringLiteral("公共组件"),
                                                       user, m_menu);
        if (sub) m_templateGroup.append(m_menu->insertMenu(m_saveComponent, sub));
        m_templateGroup.append(m_menu->insertSeparator(m_saveComponent));
    }
}

// Runs in two stages: visibility for every item first, then, outside column mode only, captions
// and enabled states. The template group is rebuilt before that so its new actions pass through
// the same visibility loop.
void EditorContextMenu::UpdateStates() {
    RebuildTemplateGroup();
    const bool col = m_actions && m_actions->IsColumnSelection && m_actions->IsColumnSelection();
    const bool digits = col && m_actions->IsAllDigits && m_actions->IsAllDigits();
    for (QAction* a : m_menu->actions()) {
        if (m_sequence.contains(a)) {
            a->setVisible(col);
            a->setEnabled(a == m_sequence.last() ? col : digits);
            continue;
        }
        const QVariant data = a->data();
        const bool tagged = data.metaType() == QMetaType::fromType<ItemTag>();
        const bool keep = !col || (tagged && data.value<ItemTag>().InColumnMode);
        a->setVisible(keep);
        // An earlier opening without a selection may have left copy or the case items disabled, so
        // the items kept in column mode are enabled again.
        if (col && keep) a->setEnabled(true);
    }
    if (col) return;

    if (m_actions && m_actions->TemplateFiles) {
        const QStringList files = m_actions->TemplateFiles();
        for (QAction* a : m_menu->actions()) {
            const QVariant data = a->data();
            if (data.metaType() != QMetaType::fromType<ItemTag>()) continue;
            const QString id = data.value<ItemTag>().Id;
            if (!id.startsWith(QLatin1String("insert_template_"))) continue;
            // The prefix is 16 characters long, so "insert_template_3" gives 3. That item needs at
            // least three files and shows the name of files[2]; with two files it is marked as not
            // set and disabled.
            const int n = id.mid(16).toInt();
            const bool set = files.size() >= n;
            a->setText(set ? QStringLiteral("插入: ") + QFileInfo(files[n - 1]).fileName()
                           : QStringLiteral("插入模板%1 (未设置)").arg(n));
            a->setEnabled(set);
        }
    }
    const bool selection = !m_editor->SelectedText().isEmpty();
    for (QAction* a : m_menu->actions()) {
        const QVariant data = a->data();
        if (data.metaType() == QMetaType::fromType<ItemTag>() && data.value<ItemTag>().NeedsSelection)
            a->setEnabled(selection);
    }
    // A hook that was never set counts as "no" and leaves its item disabled.
    const auto ask = [](const std::function<bool()>& f) { return f && f(); };
    m_definition->setEnabled(m_actions && ask(m_actions->DefinitionAvailable));
    m_forward->setEnabled(m_actions && ask(m_actions->HasParentForCurrent));
    m_back->setEnabled(m_actions && ask(m_actions->HasChildForCurrent));
    m_horizontal->setEnabled(m_actions && ask(m_actions->HorizontalAvailable));
    m_saveComponent->setEnabled(selection);
}

void EditorContextMenu::GoToMiddle() {
    const int lines = m_editor->LinesCount();
    const int m = lines / 2;
    const int s = m_editor->LinesOnScreen();
    m_editor->DF(SB::SCI_GOTOLINE, static_cast<uintptr_t>(m));
    m_editor->SetFirstVisibleLine(s / 2 < m ? m - s / 2 : 0);
}

void EditorContextMenu::GoToBottom() {
    const int lines = m_editor->LinesCount();
    const int s = m_editor->LinesOnScreen();
    m_editor->DF(SB::SCI_GOTOLINE, static_cast<uintptr_t>(std::max(0, lines - 1)));
    m_editor->SetFirstVisibleLine(std::max(0, lines - s));
}
