#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The actions behind one editor's right-click menu, by id, with the callbacks the menu asks.
// The main window builds one per editor; the menu binds its items by id.
class EditorActionMap {
public:
    using Action = std::function<void()>;

    // The ids, in menu order.
    static const QStringList& Ids();

    void Set(const QString& id, Action action);
    bool Contains(const QString& id) const { return m_actions.contains(id); }
    int Count() const { return static_cast<int>(m_actions.size()); }
    // Runs the action; false when the id has none.
    bool Run(const QString& id) const;

    // Callbacks for the menu, bound to the same editor.
    std::function<QStringList()> TemplateFiles;
    std::function<void(const QString& id)> UnboundAction;
    std::function<bool()> HasParentForCurrent;
    std::function<bool()> HasChildForCurrent;
    std::function<bool()> HorizontalAvailable;
    std::function<bool()> DefinitionAvailable;
    std::function<bool()> IsColumnSelection;
    std::function<bool()> IsAllDigits;

private:
    QHash<QString, Action> m_actions;
};
