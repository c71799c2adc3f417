#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What one filelist names, nested lists included. Paths and variable names compare exactly.
struct FilelistParseResult {
    QStringList Sources;        // existing HDL files, full paths, first occurrence each
    QStringList XdcFiles;       // existing constraint files
    QStringList IncDirs;        // "+incdir+" and "-y" folders as written; repeats kept
    QStringList IncludeFolders; // the same folders, full paths (relative ones from the entries' folder), each once;
                                // none from a line with an undefined variable
    // "+define+NAME" (value "1") and "+define+NAME=VALUE", each of a "+"-joined list, in order.
    QList<QPair<QString, QString>> Defines;
    QStringList Missing;        // absent files (full paths) and entries of lines with undefined variables
    QStringList UndefinedVars;
    int FilelistCount = 0;      // filelists read
};

// Reads filelists ("-f", "-F", "-v", "-y", "+incdir+", "+define+", quotes, $VAR, ${VAR}, $(VAR)) and
// writes exported ones. Never reports an error.
class FilelistParser {
public:
    static constexpr int kMaxDepth = 16;

    // An empty result for an empty path or one that names no file.
    static FilelistParseResult Parse(const QString& path);
    // The header line, then the full path of every non-empty entry.
    static QStringList BuildExportLines(const std::optional<QStringList>& files);

    static QString StripInlineComment(const QString& line);
    // Quoted tokens run to the next quote and may be empty.
    static QStringList SplitTokens(const QString& text);

private:
    struct State;
    static void ParseInner(State& state, const QString& path, const QString& baseFolder, int depth);
    static QString ExpandEnv(State& state, const QString& line, bool& undefined);
    static std::optional<QString> ResolvePath(State& state, const QString& token, const QString& folder,
                                              bool undefined);
    // ResolvePath against `folder`; when `exists` fails there but holds against the outermost
    // list's folder, that path.
    static std::optional<QString> Locate(State& state, const QString& token, const QString& folder, bool undefined,
                                         bool (*exists)(const QString&));
    static void AddSource(State& state, const QString& token, const QString& baseFolder, bool undefined);
    static void AddIncludeFolders(State& state, const QStringList& tokens, const QString& baseFolder, bool undefined);
};
