#pragma once

#include <QString>

class PathUtil {
public:
    // The form under which tabs, the project tree and signal tracking compare files: absolute,
    // cleaned, no trailing separator ("/" stays "/"). Compare the results exactly.
    // Empty stays empty; a path that cannot be resolved is returned unchanged.
    static QString NormPath(const QString& path);
    // The file itself: the real path of an existing file (links resolved), else NormPath.
    static QString FileKey(const QString& path);
    // Whether both name the same file, also through a link or another spelling of its folder.
    static bool SameFile(const QString& a, const QString& b);
};
