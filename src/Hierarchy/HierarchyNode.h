#pragma once

#include <QString>

#include <memory>
#include <vector>

enum class NodeStatus { Ok, UndefinedModule, Cycle, KnownExternal, FileOnly, MissingFile };

// One node of the module tree: module, instance, file, 1-based line, status and children.
struct HierarchyNode {
    QString Module;
    QString Instance;
    QString File;
    int Line = 0;
    NodeStatus Status = NodeStatus::Ok;
    std::vector<std::unique_ptr<HierarchyNode>> Children;
};
