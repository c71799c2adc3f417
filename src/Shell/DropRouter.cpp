#include "Shell/DropRouter.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Extension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix.toLower();
}

void Walk(const QString& folder, QStringList& out) {
    const QDir dir(folder);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | hidden, QDir::Name)) out << f.filePath();
    for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        if (!d.isSymLink()) Walk(d.filePath(), out);
    }
}

}  // namespace

bool DropRouter::IsHdlFile(const QString& path) {
    static const QStringList kinds = {".v", ".sv", ".svh", ".vh", ".vhd"};
    return kinds.contains(Extension(path));
}

bool DropRouter::IsXdcFile(const QString& path) { return !path.isEmpty() && Extension(path) == QLatin1String(".xdc"); }

QStringList DropRouter::FolderFiles(const QString& folder) {
    QStringList out;
    Walk(folder, out);
    return out;
}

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
            else if (Extension(path) == QLatin1String(".f")) r.Filelists << path;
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
