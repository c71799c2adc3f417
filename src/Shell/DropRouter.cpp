#include "Shell/DropRouter.h"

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
