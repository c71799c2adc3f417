/*
 * Reads a filelist and the lists nested in it into one result of sources, constraint files,
 * include folders, macros and entries that were not found. Parse sets up a State shared by the
 * whole recursion and copies its ordered sets into the result at the end. ParseInner takes one
 * list line by line: comment stripped, variables expanded, then split into tokens by the kind of
 * line. Tokens become paths through ResolvePath and Locate, which try the entry's own folder and
 * then that of the outermost list. Notes and BuildExportLines work on finished data and need no
 * State.
 */
#include "Hierarchy/FilelistParser.h"

#include "Base/FileKinds.h"
#include "Text/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// A list that keeps the first occurrence of each entry.
struct OrderedSet {
    QStringList list;
    QSet<QString> seen;
    void Add(const QString& s) {
        if (!seen.contains(s)) {
            seen.insert(s);
            list.append(s);
        }
    }
};

const QRegularExpression& EnvPattern() {
    // Group 1 is ${NAME}, 2 is $(NAME) and 3 a bare $NAME, which takes as many word characters as
    // follow: «$ROOT_src» asks for ROOT_src.
    static const QRegularExpression re(QStringLiteral(R"(\$\{(\w+)\}|\$\((\w+)\)|\$(\w+))"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The absolute, cleaned form; nullopt for a path the platform rejects.
std::optional<QString> FullPath(const QString& path) {
    // Relative paths start from the process's current folder. Cleaning gives one spelling per path
    // for the duplicate tests to compare: /p/x/../a.v becomes /p/a.v.
    if (path.isEmpty() || path.contains(QChar(0))) return std::nullopt;
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString FolderOf(const QString& fullPath) {
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : fullPath.left(slash);
}

void AddAll(QStringList& list, const QStringList& tokens) {
    for (const QString& t : tokens)
        if (!t.isEmpty()) list.append(t);
}

}  // namespace

struct FilelistParser::State {
    FilelistParseResult result;
    QSet<QString> read;
    OrderedSet sources, xdc, missing, unmatched, undefinedVars, includeFolders;
    QHash<QString, int> unread;  // per undefined variable
    QString outerFolder;  // of the list Parse was given
};

namespace {

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }
bool IsDir(const QString& path) { return QFileInfo(path).isDir(); }

}  // namespace

FilelistParseResult FilelistParser::Parse(const QString& path) {
    const std::optional<QString> full = FullPath(path);
    if (!full || !QFileInfo(*full).isFile()) return {};
    State state;
    ParseInner(state, *full, QString(), 0);
    state.result.Sources = state.sources.list;
    state.result.XdcFiles = state.xdc.list;
    state.result.Missing = state.missing.list;
    state.result.Unmatched = state.unmatched.list;
    state.result.UndefinedVars = state.undefinedVars.list;
    // Runs parallel to UndefinedVars. A variable met only on lines that count no entry, such as
    // +incdir+, gets 0.
    for (const QString& name : state.undefinedVars.list) state.result.UnreadEntries.append(state.unread.value(name));
    state.result.IncludeFolders = state.includeFolders.list;
    return state.result;
}

void FilelistParser::ParseInner(State& state, const QString& path, const QString& baseFolder, int depth) {
    const std::optional<QString> full = FullPath(path);
    // Recorded only once read: a list first met too deep is still read where a shallower line names it.
    if (!full || state.read.contains(*full) || depth > kMaxDepth) return;
    QString text;
    try {
        text = FileUtil::ReadTextFile(*full);
    } catch (...) {
        return;
    }
    // Marked before the lines are read, so a list that names itself, directly or through another,
    // is not entered again.
    state.read.insert(*full);
    ++state.result.FilelistCount;
    const QString thisFolder = FolderOf(*full);
    if (depth == 0) state.outerFolder = thisFolder;
    // An empty baseFolder means the entries start from this list's own folder. In /p/top.f, «-f
    // sub/a.f» resolves the entries of a.f from /p/sub, while «-F sub/a.f» hands down /p.
    const QString base = baseFolder.isEmpty() ? thisFolder : baseFolder;

    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        QString line = StripInlineComment(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QStringLiteral("//"))) continue;
        QStringList undefined;
        // Expansion comes before the split, so undefined holds for the whole line: with A unset,
        // «$A/x.v y.v» puts both tokens among the missing.
        line = ExpandEnv(state, line, undefined).trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('+'))) {
            // Of the plus-arguments the include folders and the macros matter; none is a file name.
            if (line.startsWith(QStringLiteral("+incdir+"))) {
                const QStringList tokens = SplitTokens(line.mid(8));
                // IncDirs takes the expanded tokens unresolved; the full paths go to
                // IncludeFolders.
                AddAll(state.result.IncDirs, tokens);
                AddIncludeFolders(state, tokens, base, undefined);
            } else if (line.startsWith(QStringLiteral("+define+"))) {
                for (const QString& token : SplitTokens(line.mid(8)))
                    for (const QString& def : token.split(u'+', Qt::SkipEmptyParts)) {
                        // The first equals sign splits: «WIDTH=8» gives WIDTH and 8, a bare «SIM»
                        // gives SIM and 1, and «A=» gives an empty value.
                        const qsizetype eq = def.indexOf(u'=');
                        const QString name = (eq < 0 ? def : def.left(eq)).trimmed();
                        // A name that still holds an undefined variable names no macro.
                        if (!name.isEmpty() && !EnvPattern().match(name).hasMatch())
                            state.result.Defines.append({name, eq < 0 ? QStringLiteral("1") : def.mid(eq + 1)});
                    }
            }
            continue;
        }
        if (!line.startsWith(QLatin1Char('-'))) {
            for (const QString& token : SplitTokens(line)) AddSource(state, token, base, undefined);
            continue;
        }
        qsizetype ws = 0;
        while (ws < line.size() && !line.at(ws).isSpace()) ++ws;
        // An option is the text up to the first white space and must match whole; those not
        // handled below are dropped with their arguments.
        const QString option = line.left(ws);
        const QString argument = ws < line.size() ? line.mid(ws + 1).trimmed() : QString();
        const QStringList tokens = SplitTokens(argument);
        if (option == u"-f") {
            for (const QString& token : tokens)
                if (const auto nested = Locate(state, token, thisFolder, undefined, IsFile))
                    ParseInner(state, *nested, QString(), depth + 1);
        } else if (option == u"-F") {
            for (const QString& token : tokens)
                if (const auto nested = Locate(state, token, base, undefined, IsFile))
                    ParseInner(state, *nested, base, depth + 1);
        } else if (option == u"-v") {
            if (!tokens.isEmpty() && !tokens.front().startsWith(QLatin1Char('-')))
                AddSource(state, tokens.front(), base, undefined);
        } else if (option == u"-y") {
            // The folder of -y is used for includes; its files are not added as sources.
            AddAll(state.result.IncDirs, tokens);
            AddIncludeFolders(state, tokens, base, undefined);
        }
    }
}

QString FilelistParser::StripInlineComment(const QString& line) {
    bool quoted = false;
    // Stops one short of the end because it looks at pairs of characters. «a.v // top» is cut
    // behind a.v and its space, while slashes inside quotes or behind a backslash stay.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/') &&
                   (i == 0 || line.at(i - 1) != QLatin1Char('\\'))) {
            return line.left(i);
        }
    }
    return line;
}

QString FilelistParser::ExpandEnv(State& state, const QString& line, QStringList& undefined) {
    QString out;
    qsizetype last = 0;
    auto it = EnvPattern().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString name = m.captured(1);
        if (name.isEmpty()) name = m.captured(2);
        if (name.isEmpty()) name = m.captured(3);
        out += QStringView(line).mid(last, m.capturedStart() - last);
        // A variable set to nothing counts as set and vanishes from the line. An unset one keeps
        // its text, so the entry can be reported as written.
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
        } else {
            out += m.captured(0);
            state.undefinedVars.Add(name);
            if (!undefined.contains(name)) undefined.append(name);
        }
        last = m.capturedEnd();
    }
    out += QStringView(line).mid(last);
    return out;
}

QStringList FilelistParser::SplitTokens(const QString& text) {
    QStringList tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && text.at(i).isSpace()) ++i;
        if (i >= n) break;
        // Quotes group only at the start of a token: «"my dir/a.v" b.v» gives my dir/a.v and b.v.
        // Without a closing quote the rest of the text is one token, and an empty pair gives an
        // empty token, which the users of the tokens skip.
        if (text.at(i) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            tokens.append(text.mid(i + 1, end - i - 1));
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !text.at(i).isSpace()) ++i;
            tokens.append(text.mid(start, i - start));
        }
    }
    return tokens;
}

std::optional<QString> FilelistParser::ResolvePath(State& state, const QString& token, const QString& folder,
                                                   const QStringList& undefined) {
    const QString t = token.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (!undefined.isEmpty()) {
        // Counted before Add puts t into seen, so a repeated entry counts once. «$A/$B/x.v» with
        // both unset raises the counts of A and B by one each for one missing entry.
        if (!state.missing.seen.contains(t))
            for (const QString& name : undefined) ++state.unread[name];
        state.missing.Add(t);
        return std::nullopt;
    }
    const bool absolute = t.startsWith(QLatin1Char('/'));
    return FullPath(absolute || folder.isEmpty() ? t : folder + QLatin1Char('/') + t);
}

std::optional<QString> FilelistParser::Locate(State& state, const QString& token, const QString& folder,
                                              const QStringList& undefined, bool (*exists)(const QString&)) {
    const std::optional<QString> path = ResolvePath(state, token, folder, undefined);
    if (!path || exists(*path) || state.outerFolder.isEmpty() || state.outerFolder == folder) return path;
    // Many lists name their entries from the folder the tools run in, the outermost list's.
    const std::optional<QString> outer = ResolvePath(state, token, state.outerFolder, {});
    // When neither folder has the entry, the path from its own folder is returned, so the caller
    // reports that one.
    return outer && exists(*outer) ? outer : path;
}

void FilelistParser::AddIncludeFolders(State& state, const QStringList& tokens, const QString& baseFolder,
                                       const QStringList& undefined) {
    // ExpandEnv has already recorded the variables, and a path that still holds an unexpanded one
    // names no usable folder.
    if (!undefined.isEmpty()) return;
    for (const QString& token : tokens) {
        // «+incdir+a+b» names two folders, unless a folder of that whole name exists.
        const std::optional<QString> whole = Locate(state, token, baseFolder, {}, IsDir);
        if (whole && IsDir(*whole)) {
            state.includeFolders.Add(*whole);
            continue;
        }
        // Locate returns a path even when no such folder exists, so a missing folder is listed
        // too.
        for (const QString& folder : token.split(QLatin1Char('+'), Qt::SkipEmptyParts))
            if (const std::optional<QString> full = Locate(state, folder, baseFolder, {}, IsDir))
                state.includeFolders.Add(*full);
    }
}

bool FilelistParser::IsPattern(const QString& token) {
    const QString name = token.mid(token.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QStringList FilelistParser::Expand(const QString& pattern) {
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : pattern.left(slash);
    // "*" and "?" stand for any characters of one name; everything else is itself.
    QString re;
    for (const QChar c : pattern.mid(slash + 1)) {
        if (c == QLatin1Char('*'))
            re += QStringLiteral("[^/]*");
        else if (c == QLatin1Char('?'))
            re += QStringLiteral("[^/]");
        else
            re += QRegularExpression::escape(QString(c));
    }
    // Anchored at both ends, or *.v would also match a.vh.
    const QRegularExpression name(QRegularExpression::anchoredPattern(re));
    QStringList names;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        if (name.match(entry).hasMatch()) names << entry;
    // The folder is listed unsorted; sorting keeps the source order from depending on the file
    // system.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& n : names) paths << (folder == u'/' ? folder + n : folder + QLatin1Char('/') + n);
    return paths;
}

void FilelistParser::AddFile(State& state, const QString& path) {
    const bool hdl = FileKinds::Is(FileKind::Hdl, path);
    // The kind is tested before existence, so a file of another kind, named outright or caught by
    // a wildcard, is not reported as missing.
    if (!hdl && !FileKinds::Is(FileKind::Xdc, path)) return;
    if (!IsFile(path))
        state.missing.Add(path);
    else
        (hdl ? state.sources : state.xdc).Add(path);
}

void FilelistParser::AddSource(State& state, const QString& token, const QString& baseFolder,
                               const QStringList& undefined) {
    // With an undefined variable a pattern goes the way of a plain entry, where ResolvePath
    // records it as missing and counts it.
    if (undefined.isEmpty() && IsPattern(token.trimmed())) {
        const std::optional<QString> pattern = ResolvePath(state, token, baseFolder, undefined);
        if (!pattern) return;
        QStringList files = Expand(*pattern);
        // As for a single file: the outermost list's folder when the entry's own has none.
        if (files.isEmpty() && !state.outerFolder.isEmpty() && state.outerFolder != baseFolder)
            if (const std::optional<QString> outer = ResolvePath(state, token, state.outerFolder, {}))
                files = Expand(*outer);
        if (files.isEmpty()) {
            // Entered in both lists: Missing holds it as an absent entry, Unmatched lets Notes say
            // that a wildcard was the cause.
            state.missing.Add(*pattern);
            state.unmatched.Add(*pattern);
            return;
        }
        for (const QString& f : files) AddFile(state, f);
        return;
    }
    const std::optional<QString> path = Locate(state, token, baseFolder, undefined, IsFile);
    if (path) AddFile(state, *path);
}

QStringList FilelistParser::Notes(const FilelistParseResult& result) {
    QStringList notes;
    for (qsizetype i = 0; i < result.UndefinedVars.size(); ++i)
        notes << QStringLiteral("环境变量 %1 未定义：%2 个条目未读")
                     .arg(result.UndefinedVars[i])
                     .arg(i < result.UnreadEntries.size() ? result.UnreadEntries[i] : 0);
    for (const QString& pattern : result.Unmatched) notes << QStringLiteral("通配符 %1 未匹配到文件").arg(pattern);
    return notes;
}

QStringList FilelistParser::BuildExportLines(const std::optional<QStringList>& files) {
    // The heading starts with two slashes, so Parse drops it as a comment when an exported list is
    // read.
    QStringList lines{QStringLiteral("// tarvik 导出 filelist（绝对路径，每行一个）")};
    if (!files) return lines;
    for (const QString& f : *files) {
        if (f.isEmpty()) continue;
        // A path that FullPath rejects, here one holding a null character, is written as it is.
        lines.append(FullPath(f).value_or(f));
    }
    return lines;
}
