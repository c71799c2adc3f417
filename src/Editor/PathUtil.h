#pragma once

#include <QString>

class PathUtil {
public:
    // The form under which tabs, the project tree and signal tracking compare files: absolute,
    // cleaned, no trailing separator ("/" stays "/"). Compare the results exactly.
    // Empty stays empty; a path that cannot be resolved is returned unchanged.
    static QString NormPath(const QString& path);
};
