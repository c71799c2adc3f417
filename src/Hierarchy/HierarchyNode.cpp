/*
 * Frees, copies and serializes the module tree. The destructor and CloneTree keep their pending
 * nodes in a vector instead of calling themselves for each level, while to_json converts each
 * child through itself.
 */
#include "Hierarchy/HierarchyNode.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::ordered_json TextOrNull(const QString& s) {
    return s.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s.toStdString());
}

}  // namespace

HierarchyNode::~HierarchyNode() {
    std::vector<std::unique_ptr<HierarchyNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<HierarchyNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children) pending.push_back(std::move(child));
        // The node dies at the end of this turn with no children left, so its own destructor has
        // nothing to walk.
        node->Children.clear();
    }
}

std::unique_ptr<HierarchyNode> CloneTree(const HierarchyNode& node) {
    const auto copyOne = [](const HierarchyNode& n) {
        auto c = std::make_unique<HierarchyNode>();
        c->Module = n.Module;
        c->Instance = n.Instance;
        c->File = n.File;
        c->Line = n.Line;
        c->ModuleLine = n.ModuleLine;
        c->Status = n.Status;
        c->Interface = n.Interface;
        c->Recursive = n.Recursive;
        return c;
    };
    auto root = copyOne(node);
    // Pairs of a source node and its copy, whose children are still to be made.
    std::vector<std::pair<const HierarchyNode*, HierarchyNode*>> pending{{&node, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->Children.reserve(from->Children.size());
        for (const auto& child : from->Children) {
            to->Children.push_back(copyOne(*child));
            // The copy's address holds even if the vector moves, as each child is allocated on its
            // own.
            pending.emplace_back(child.get(), to->Children.back().get());
        }
    }
    return root;
}

void to_json(nlohmann::ordered_json& j, const HierarchyNode& node) {
    const bool fileLeaf = node.Status == NodeStatus::FileOnly || node.Status == NodeStatus::MissingFile;
    j = nlohmann::ordered_json::object();
    j["module"] = node.Module.toStdString();
    // Null only for file leaves; a root module without an instance name gives an empty string.
    j["instance"] = fileLeaf ? TextOrNull(node.Instance) : nlohmann::ordered_json(node.Instance.toStdString());
    j["file"] = TextOrNull(node.File);
    j["line"] = node.Line;
    // Written as a number, so the order of NodeStatus is part of the format.
    j["status"] = static_cast<int>(node.Status);
    auto& children = j["children"] = nlohmann::ordered_json::array();
    for (const auto& child : node.Children) children.push_back(*child);
}
