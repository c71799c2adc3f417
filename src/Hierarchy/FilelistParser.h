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
    QStringList Missing;        // absent files (full paths), wildcard entries that matched no file (full
                                // paths with the pattern) and entries of lines with undefined variables
    QStringList Unmatched;      // the wildcard entries of Missing
    QStringList UndefinedVars;
    QList<int> UnreadEntries;   // per name of UndefinedVars: the entries not read for it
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

    // What a read left unread, as the design panel and the output pane say it: one line per
    // undefined variable ("环境变量 RV_ROOT 未定义：N 个条目未读") and per wildcard that matched nothing.
    static QStringList Notes(const FilelistParseResult& result);

    static QString StripInlineComment(const QString& line);
    // Quoted tokens run to the next quote and may be empty.
    static QStringList SplitTokens(const QString& text);

private:
    struct State;
    static void ParseInner(State& state, const QString& path, const QString& baseFolder, int depth);
    // The names of the line's undefined variables go to `undefined`.
    static QString ExpandEnv(State& state, const QString& line, QStringList& undefined);
    static std::optional<QString> ResolvePath(State& state, const QString& token, const QString& folder,
                                              const QStringList& undefined);
    // ResolvePath against `folder`; when `exists` fails there but holds against the outermost
    // list's folder, that path.
    static std::optional<QString> Locate(State& state, const QString& token, const QString& folder,
                                         const QStringList& undefined, bool (*exists)(const QString&));
    static void AddSource(State& state, const QString& token, const QString& baseFolder, const QStringList& undefined);
    // A file entry with "*" or "?" in its name: the files of its folder it matches, sorted by name.
    static QStringList Expand(const QString& pattern);
    static bool IsPattern(const QString& token);
    static void AddFile(State& state, const QString& path);
    static void AddIncludeFolders(State& state, const QStringList& tokens, const QString& baseFolder,
                                  const QStringList& undefined);
};
