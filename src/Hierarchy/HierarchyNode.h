#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <vector>

enum class NodeStatus { Ok, UndefinedModule, Cycle, KnownExternal, FileOnly, MissingFile };

// One node of the module tree: module, instance, file, 1-based line, status and children.
// An empty Instance or File stands for none. Children are owned one by one, so a node keeps its
// address while the tree lives.
struct HierarchyNode {
    HierarchyNode() = default;
    HierarchyNode(HierarchyNode&&) = default;
    HierarchyNode& operator=(HierarchyNode&&) = default;
    ~HierarchyNode();  // releases the subtree without recursion, however deep

    QString Module;
    QString Instance;
    QString File;
    int Line = 0;
    // 1-based header line of the module's definition in File, as the builder found it; 0 when
    // the node stands for no definition. Line of a node below a parent is where the parent
    // instantiates it, in the parent's file.
    int ModuleLine = 0;
    NodeStatus Status = NodeStatus::Ok;
    bool Interface = false;  // the definition is an interface
    // The module instantiates itself again here, with other parameters (a recursion that a
    // generate condition ends): its subtree is the one above, not drawn again.
    bool Recursive = false;
    std::vector<std::unique_ptr<HierarchyNode>> Children;
};

// What the tree shows after a node's name: the number of its children, and a mark on a recursion.
QString NodeLabelSuffix(const HierarchyNode& node);

// A copy of the node and everything below it, owned by no tree (no recursion, however deep).
std::unique_ptr<HierarchyNode> CloneTree(const HierarchyNode& node);

// "module", "instance", "file", "line", "status", "children"; none as null.
void to_json(nlohmann::ordered_json& j, const HierarchyNode& node);
