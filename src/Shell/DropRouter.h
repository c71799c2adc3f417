#pragma once

#include "Hierarchy/ProjectDrop.h"

#include <QString>
#include <QStringList>

#include <optional>

// Sorts files and folders dropped on the window: HDL sources for the project, filelists for file
// sets, everything else for tabs. The sorting itself is the project's (Hierarchy/ProjectDrop).
class DropRouter {
public:
    // HDL and constraint files together are cut to this many.
    static constexpr int kMaxProjectFiles = ProjectDrop::kLimit;

    struct DropResult {
        QStringList HdlFiles;
        QStringList Filelists;
        QStringList XdcFiles;
        QStringList FilesToOpen;
        bool Truncated = false;
    };
    struct RouteResult {
        bool Skipped = false;              // the design-sources panel handled the drop
        std::optional<DropResult> Result;  // absent when skipped
    };

    static RouteResult Route(const std::optional<QStringList>& paths, bool handledByTree, bool classify);
    // Folders give their HDL, then their constraint files, whatever the flag; files are sorted by
    // kind only with the flag set, else they open. Vanished paths are ignored.
    static DropResult Classify(const std::optional<QStringList>& paths, bool classify);
    // ".v", ".sv", ".svh", ".vh", ".vhd", ignoring case.
    static bool IsHdlFile(const QString& path);
    static bool IsXdcFile(const QString& path);
    // Every file below a folder: a folder's files before its subfolders, each level in name order;
    // links to folders are not followed, unreadable folders give nothing.
    static QStringList FolderFiles(const QString& folder);
};
