/*
 * Turns paths into comparable strings, by spelling in NormPath and through links in FileKey;
 * SameFile tries the spelling first and asks the file system for links only when that differs.
 */
#include "Text/PathUtil.h"

#include <QDir>
#include <QFileInfo>

QString PathUtil::NormPath(const QString& path) {
    if (path.isEmpty()) return path;
    // A NUL cannot be part of a file name; such a path names nothing.
    if (path.contains(QChar(0))) return path;
    // A relative path is resolved against the current directory.
    QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (full.size() > 1 && full.endsWith(QLatin1Char('/'))) full.chop(1);
    return full.isEmpty() ? path : full;
}

QString PathUtil::FileKey(const QString& path) {
    const QString norm = NormPath(path);
    if (norm.isEmpty() || norm.contains(QChar(0))) return norm;
    const QString real = QFileInfo(norm).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist.
    return real.isEmpty() ? norm : real;
}

bool PathUtil::SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString na = NormPath(a);
    const QString nb = NormPath(b);
    return na == nb || FileKey(na) == FileKey(nb);
}
