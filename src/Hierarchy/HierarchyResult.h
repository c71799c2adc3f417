#pragma once

#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HierarchyNode.h"
#include "Hierarchy/HierarchyParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One source file of a build: its full path and decoded text.
struct SourceUnit {
    QString Path;
    QString Text;
};

// The two inputs of a build.
struct HierarchyRequest {
    QString Top;  // requested top module, may be empty
    std::vector<SourceUnit> Files;
};

// The module hierarchy of one file set. Move-only: the nodes keep their addresses while it lives.
struct HierarchyResult {
    HierarchyResult() = default;
    HierarchyResult(HierarchyResult&&) = default;
    HierarchyResult& operator=(HierarchyResult&&) = default;
    HierarchyResult(const HierarchyResult&) = delete;
    HierarchyResult& operator=(const HierarchyResult&) = delete;

    // The first root, or none.
    HierarchyNode* Root() const { return Roots.empty() ? nullptr : Roots.front().get(); }

    std::vector<std::unique_ptr<HierarchyNode>> Roots;  // the top first, then parallel roots
    QString Top;                                        // the top's name as defined; empty: none
    bool AutoTop = false;
    QStringList Warnings;                               // in the order they arose
    int DuplicateModuleCount = 0;
    std::vector<ModuleDef> Modules;                     // file order, then text order
    QHash<QString, int> FileModuleCount;                // path (exact) -> definitions in it
    std::vector<std::unique_ptr<HierarchyNode>> FileLeaves;  // FileOnly, then MissingFile
    FileSetReading Reading;                             // how the build read each file
};

// Keys "roots", "root", "top", "autoTop", "warnings"; "top" and "files"; "path" and "text".
void to_json(nlohmann::ordered_json& j, const HierarchyResult& result);
void to_json(nlohmann::ordered_json& j, const HierarchyRequest& request);
void to_json(nlohmann::ordered_json& j, const SourceUnit& unit);
