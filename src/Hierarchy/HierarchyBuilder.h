#pragma once

#include "Hierarchy/HierarchyResult.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// Turns the source files of one file set into a module hierarchy: parses them, chooses the top,
// builds the instance tree with cycles cut and marks what it cannot resolve. One builder per build.
class HierarchyBuilder {
public:
    // Non-constraint files that a filelist of the set names but the disk lacks; set before Build.
    QStringList MissingFiles;
    // The set's include folders (full paths), searched for an `include after the including
    // file's own folder.
    QStringList IncludeDirs;
    // Macros the set defines before its first file (a filelist's "+define+"): name, value.
    QList<QPair<QString, QString>> Defines;

    // Never fails, whatever the texts.
    HierarchyResult Build(const std::vector<SourceUnit>& units, const QString& requestedTop) const;

    // The file's folder name, "/" and its name («/home/u/rtl/top.v» gives «rtl/top.v»); a file
    // directly in the root stays whole, one without a folder gives its name.
    static QString DistinctPath(const QString& path);

private:
    struct State;
    static void AddMissingLeaves(State& state, bool filtered);
    // «.*» connections of known children: each of the child's ports not listed, to its own name.
    static void ExpandWildcards(State& state, const std::vector<SourceUnit>& units,
                                const QHash<QString, std::vector<bool>>& skipped);
    static const ModuleDef* PickTopBySize(const State& state, const std::vector<const ModuleDef*>& pool);
    static int SubtreeSize(const State& state, const ModuleDef& def);
    static std::unique_ptr<HierarchyNode> BuildNode(State& state, const ModuleDef& def, const QString& instance,
                                                    int line);
    static const ModuleDef* Resolve(const State& state, QStringView name, const QString& parentFile);
};
