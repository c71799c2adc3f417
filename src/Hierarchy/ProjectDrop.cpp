/*
 * Walks the dropped paths once, in order, and files each under its kind; a folder is expanded
 * through FileKinds and bypasses the rules, and the cut to kLimit comes after the walk.
 */
#include "Hierarchy/ProjectDrop.h"

#include "Base/FileKinds.h"

#include <QFileInfo>

#include <algorithm>

ProjectDrop ProjectDrop::Sort(const QStringList& paths, const Rules& rules) {
    ProjectDrop r;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            for (const QString& f : FileKinds::FolderFiles(path)) {
                if (FileKinds::Is(FileKind::Hdl, f))
                    r.HdlFiles << f;
                else if (FileKinds::Is(FileKind::Xdc, f))
                    r.XdcFiles << f;
            }
        } else if (rules.RegularFilesOnly ? info.isFile() : info.exists()) {
            if (!rules.SortFiles) r.Others << path;
            else if (FileKinds::Is(FileKind::Filelist, path)) r.Filelists << path;
            else if (FileKinds::Is(FileKind::Xdc, path)) r.XdcFiles << path;
            else if (FileKinds::Is(FileKind::Hdl, path)) r.HdlFiles << path;
            else r.Others << path;
        }
        // Tested after a whole path, so one folder can still carry the lists past the limit.
        if (rules.StopAtLimit && r.HdlFiles.size() + r.XdcFiles.size() > kLimit) break;
    }
    if (r.HdlFiles.size() + r.XdcFiles.size() > kLimit) {
        r.HdlFiles = r.HdlFiles.mid(0, kLimit);
        // HDL files take the room first: 450 of them with 100 constraint files leave 450 and 50.
        r.XdcFiles = r.XdcFiles.mid(0, std::max<qsizetype>(0, kLimit - r.HdlFiles.size()));
        r.Truncated = true;
    }
    return r;
}
