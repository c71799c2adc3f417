/*
 * Walks a folder tree with an explicit stack instead of recursion: a folder's files go straight
 * into the result, while its subfolders wait on the stack until its listing is done.
 */
#include "Hierarchy/FolderWalk.h"

#include "Shell/DropRouter.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

QStringList FolderWalk::Files(const QString& folder, int hdlLimit) {
    QStringList files;
    int hdl = 0;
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
                // A link back to a parent folder would otherwise keep the walk going round.
                if (!e.isSymLink()) subfolders.push_back(e.filePath());
                continue;
            }
            if (!e.isFile()) continue;
            files.append(e.filePath());
            // The file that passes the limit is already in the list: with hdlLimit 2 the third HDL
            // file ends the walk.
            if (DropRouter::IsHdlFile(e.filePath()) && hdlLimit >= 0 && ++hdl > hdlLimit) return files;
        }
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(*it);
    }
    return files;
}
