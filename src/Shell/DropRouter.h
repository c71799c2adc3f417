#pragma once

#include <QString>
#include <QStringList>

// Classifies dropped and listed files by extension.
class DropRouter {
public:
    // ".v", ".sv", ".svh", ".vh", ".vhd", ignoring case.
    static bool IsHdlFile(const QString& path);
    static bool IsXdcFile(const QString& path);
    // Every file below a folder: a folder's files before its subfolders, each level in name order;
    // links to folders are not followed, unreadable folders give nothing.
    static QStringList FolderFiles(const QString& folder);
};
