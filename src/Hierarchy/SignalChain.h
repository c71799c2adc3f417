#pragma once

#include "Hierarchy/HierarchyParser.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>
#include <vector>

// The files a signal reaches through port connections, and its names there. Paths are
// normalised (PathUtil::NormPath) except the keys of MatchedInstances, which are the files as the
// module definitions hold them. Names, of signals, ports, instances and modules alike, compare
// exactly, as Verilog's do.
struct SignalChainResult {
    QSet<QString> Files;
    QHash<QString, QStringList> Aliases;
    QSet<QString> AliasedFiles;
    QHash<QString, QStringList> MatchedInstances;

    void RecordMatchedInstance(const QString& file, const QString& instance);
};

// Follows a signal from the module of one file up through its parents and down through its
// children, along named and positional connections.
class SignalChainResolver {
public:
    // `modules` may be null.
    static SignalChainResult Resolve(const std::vector<ModuleDef>* modules, const QString& path, const QString& signal);

private:
    using Visited = std::set<std::pair<const ModuleDef*, QString>>;
    static void Upward(const std::vector<ModuleDef>& modules, const ModuleDef& module, const QString& name,
                       bool aliased, Visited& visited, SignalChainResult& out);
    static void Downward(const std::vector<ModuleDef>& modules, const ModuleDef& module, const QString& name,
                         bool aliased, Visited& visited, SignalChainResult& out);
    static void AddChainChild(const ModuleDef& module, const QString& name, bool aliased, SignalChainResult& out);
};
