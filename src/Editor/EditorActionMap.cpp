/*
 * Stores callbacks under string ids and runs them on request. Set replaces an earlier callback of
 * the same id and doesn't check the id against Ids().
 */
#include "Editor/EditorActionMap.h"

const QStringList& EditorActionMap::Ids() {
    static const QStringList ids = {
        "undo", "redo", "cut", "copy", "paste", "select_all",
        "toggle_line_comment", "block_comment", "to_upper", "to_lower", "indent", "unindent",
        "find", "go_to_line", "go_to_definition", "nav_forward", "nav_back", "nav_horizontal",
        "insert_template_1", "insert_template_2", "insert_template_3", "insert_template_4", "insert_template_5",
        "export_design_doc", "export_port_list", "save_user_component",
        "column_seq_inc", "column_seq_dec", "column_seq_flip",
    };
    return ids;
}

void EditorActionMap::Set(const QString& id, Action action) { m_actions.insert(id, std::move(action)); }

bool EditorActionMap::Run(const QString& id) const {
    const auto it = m_actions.constFind(id);
    // An empty std::function counts as no action too, since calling one would throw
    // std::bad_function_call.
    if (it == m_actions.constEnd() || !it.value()) return false;
    it.value()();
    return true;
}
