#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The command line: an optional first "--new-window", a file path and a line.
struct StartupArgs {
    QString Path;  // absolute; empty when no existing file was named
    int Line = 0;
    bool NewWindow = false;

    // Later values replace earlier ones. Relative paths are taken against baseDir. isFile answers
    // whether an absolute path names an existing file (defaults to the file system).
    static StartupArgs Parse(const QStringList& args, const QString& baseDir,
                             const std::function<bool(const QString&)>& isFile = {});

    // Optionally signed decimal with surrounding white space.
    static std::optional<int> ParseInt(const QString& text);
};

// The text of the single-instance hand-over: "path" or "path|line".
namespace HandOverText {

struct Parsed {
    QString Path;
    int Line = 0;
};

// A path holding "|" is sent with "|0" when there is no line, so the split at the last "|" gives it back.
QString Build(const QString& path, int line);
Parsed Parse(const QString& text);

}  // namespace HandOverText
