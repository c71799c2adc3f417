#pragma once

#include <QString>
#include <QStringList>

// The files below a folder: names in order, a folder's files before its subfolders; linked
// folders are not entered. An unreadable folder gives what was found so far.
class FolderWalk {
public:
    // With hdlLimit >= 0 the walk stops once more than that many HDL files were found.
    static QStringList Files(const QString& folder, int hdlLimit = -1);
};
