#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class EditorActionMap;
class QAction;
class QMenu;
class Sci;

// The right-click menu of one editor. Items carry action ids; a click runs the id's action of the
// editor's action map, looked up at click time. States and the template group are refreshed on
// every opening.
class EditorContextMenu : public QObject {
public:
    struct ItemTag {
        QString Id;
        bool NeedsSelection = false;
        bool InColumnMode = false;
    };

    // Builds the menu and makes it the editor's context menu. The map outlives the menu.
    EditorContextMenu(Sci* editor, EditorActionMap* actions, QObject* parent = nullptr);

    QMenu* Menu() const { return m_menu; }
    void UpdateStates();
    void RebuildTemplateGroup();
    void GoToMiddle();
    void GoToBottom();
    // "Ctrl+", "Alt+", "Shift+", then A-Z, F1-F12, arrows or "/".
    static QString ShortcutToDisplay(int keys);

private:
    void BuildMenu();
    QAction* AddItem(const QString& caption, const QString& id, int keys, bool needsSelection, bool inColumnMode);
    // An item with a plain text tag: runs its id's action when the map has one.
    QAction* AddIdItem(const QString& caption, const QString& id, const QString& shown = {});
    void Run(const QString& id, bool unbound);

    Sci* m_editor;
    EditorActionMap* m_actions;
    QMenu* m_menu = nullptr;
    QAction* m_definition = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_back = nullptr;
    QAction* m_horizontal = nullptr;
    QAction* m_saveComponent = nullptr;
    QList<QAction*> m_sequence;
    QList<QAction*> m_templateGroup;
};

Q_DECLARE_METATYPE(EditorContextMenu::ItemTag)
