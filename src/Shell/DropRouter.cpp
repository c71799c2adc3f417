/*
 * Routes dropped paths: Route passes a drop on to Classify unless the tree has already taken it,
 * and Classify has ProjectDrop sort the paths and moves the lists into its own result.
 */
#include "Shell/DropRouter.h"

#include "Base/FileKinds.h"
#include "Hierarchy/ProjectDrop.h"

bool DropRouter::IsHdlFile(const QString& path) { return FileKinds::Is(FileKind::Hdl, path); }

bool DropRouter::IsXdcFile(const QString& path) { return FileKinds::Is(FileKind::Xdc, path); }

QStringList DropRouter::FolderFiles(const QString& folder) { return FileKinds::FolderFiles(folder); }

DropRouter::RouteResult DropRouter::Route(const std::optional<QStringList>& paths, bool handledByTree, bool classify) {
    // Classify is not run here, so the paths are not examined again.
    if (handledByTree) return {true, std::nullopt};
    return {false, Classify(paths, classify)};
}

DropRouter::DropResult DropRouter::Classify(const std::optional<QStringList>& paths, bool classify) {
    DropResult r;
    // Absent paths give a result with empty lists and Truncated false.
    if (!paths) return r;
    ProjectDrop::Rules rules;
    rules.SortFiles = classify;
    ProjectDrop sorted = ProjectDrop::Sort(*paths, rules);
    r.HdlFiles = std::move(sorted.HdlFiles);
    r.Filelists = std::move(sorted.Filelists);
    r.XdcFiles = std::move(sorted.XdcFiles);
    r.FilesToOpen = std::move(sorted.Others);
    r.Truncated = sorted.Truncated;
    return r;
}
