#include "Shell/DropRouter.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {
// From the last "." of the file name on; empty when the name has none.
QString Extension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return {};
    return path.mid(dot).toLower();
}
}  // namespace

bool DropRouter::IsHdlFile(const QString& path) {
    const QString ext = Extension(path);
    return ext == u".v" || ext == u".sv" || ext == u".svh" || ext == u".vh" || ext == u".vhd";
}

bool DropRouter::IsXdcFile(const QString& path) { return !path.isEmpty() && Extension(path) == u".xdc"; }

QStringList DropRouter::FolderFiles(const QString& folder) {
    QStringList files;
    // Depth first; each folder's subfolders are pushed in reverse so they come out in name order.
    std::vector<QString> pending{folder};
    while (!pending.empty()) {
        const QDir dir(pending.back());
        pending.pop_back();
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        std::vector<QString> subfolders;
        for (const QFileInfo& e : entries) {
            if (e.isDir()) {
                if (!e.isSymLink()) subfolders.push_back(e.filePath());
            } else if (e.isFile()) {
                files.append(e.filePath());
            }
        }
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(*it);
    }
    return files;
}
