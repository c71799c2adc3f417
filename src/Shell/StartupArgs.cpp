/*
 * Turns command-line arguments into a file path, a line number and a new-window flag, and packs a
 * path with a line into one text and back. Arguments are read from left to right, and a later path
 * or line replaces an earlier one. Both halves share ParseInt, so a number that cannot be read is
 * ignored, or becomes 0 in the packed text.
 */
#include "Shell/StartupArgs.h"

#include <QDir>
#include <QFileInfo>

std::optional<int> StartupArgs::ParseInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

StartupArgs StartupArgs::Parse(const QStringList& argsIn, const QString& baseDir,
                               const std::function<bool(const QString&)>& isFile) {
    StartupArgs r;
    QStringList args = argsIn;
    // The flag counts only as the first argument; anywhere else it is tried as a path like other
    // text.
    if (!args.isEmpty() && args.first() == QLatin1String("--new-window")) {
        r.NewWindow = true;
        args.removeFirst();
    }
    const auto exists = [&](const QString& p) { return isFile ? isFile(p) : QFileInfo(p).isFile(); };
    const QDir base(baseDir);
    bool havePath = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasNext = i + 1 < args.size();
        if (a.startsWith('+')) {
            if (auto v = ParseInt(a.mid(1))) { r.Line = *v; continue; }
        }
        // Handles the joined form, such as -n12. A bare -n leaves an empty number, fails here and
        // goes on to the form that takes the next argument.
        if (a.startsWith(QLatin1String("-n"))) {
            if (auto v = ParseInt(a.mid(2))) { r.Line = *v; continue; }
        }
        if (a == QLatin1String("-n") && hasNext) {
            if (auto v = ParseInt(args[i + 1])) { r.Line = *v; ++i; continue; }
        }
        if (a == QLatin1String("-line") && hasNext) {
            if (auto v = ParseInt(args[i + 1])) { r.Line = *v; ++i; continue; }
        }
        if (a.startsWith(QLatin1String("-line"))) {
            if (auto v = ParseInt(a.mid(5))) { r.Line = *v; continue; }
        }
        // Whatever was not read as a line option may still be a file, so +notes.v can be opened.
        // Relative names are resolved against baseDir.
        if (!a.isEmpty()) {
            const QString abs = QDir::cleanPath(base.absoluteFilePath(a));
            if (exists(abs)) {
                r.Path = abs;
                havePath = true;
                continue;
            }
        }
        if (havePath) {
            if (auto v = ParseInt(a)) r.Line = *v;
        }
    }
    return r;
}

namespace HandOverText {

QString Build(const QString& path, int line) {
    if (line > 0) return path + '|' + QString::number(line);
    // A path that itself contains the separator gets |0, so that Parse, cutting at the last one,
    // returns a|b whole.
    return path.contains('|') ? path + QStringLiteral("|0") : path;
}

Parsed Parse(const QString& text) {
    Parsed p;
    const qsizetype k = text.lastIndexOf('|');
    if (k <= 0) {
        p.Path = text;
        return p;
    }
    p.Path = text.left(k);
    if (k + 1 < text.size()) p.Line = StartupArgs::ParseInt(text.mid(k + 1)).value_or(0);
    return p;
}

}  // namespace HandOverText
