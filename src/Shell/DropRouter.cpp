#include "Shell/DropRouter.h"

#include "Base/FileKinds.h"

#include <QFileInfo>

bool DropRouter::IsHdlFile(const QString& path) { return FileKinds::Is(FileKind::Hdl, path); }

bool DropRouter::IsXdcFile(const QString& path) { return FileKinds::Is(FileKind::Xdc, path); }

QStringList DropRouter::FolderFiles(const QString& folder) { return FileKinds::FolderFiles(folder); }

DropRouter::RouteResult DropRouter::Route(const std::optional<QStringList>& paths, bool handledByTree, bool classify) {
    if (handledByTree) return {true, std::nullopt};
    return {false, Classify(paths, classify)};
}

DropRouter::DropResult DropRouter::Classify(const std::optional<QStringList>& paths, bool classify) {
    DropResult r;
    if (!paths) return r;
    for (const QString& path : *paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QStringList files = FolderFiles(path);
            for (const QString& f : files)
                if (IsHdlFile(f)) r.HdlFiles << f;
            for (const QString& f : files)
                if (IsXdcFile(f)) r.XdcFiles << f;
        } else if (info.exists()) {
            if (!classify) r.FilesToOpen << path;
            else if (FileKinds::Is(FileKind::Filelist, path)) r.Filelists << path;
            else if (IsXdcFile(path)) r.XdcFiles << path;
            else if (IsHdlFile(path)) r.HdlFiles << path;
            else r.FilesToOpen << path;
        }
    }
    if (r.HdlFiles.size() + r.XdcFiles.size() > kMaxProjectFiles) {
        r.HdlFiles = r.HdlFiles.mid(0, kMaxProjectFiles);
        r.XdcFiles = r.XdcFiles.mid(0, kMaxProjectFiles - r.HdlFiles.size());
        r.Truncated = true;
    }
    return r;
}
