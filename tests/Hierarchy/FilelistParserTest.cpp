/*
 * Checks filelist parsing by writing small source trees into temporary folders and comparing what
 * FilelistParser::Parse returns. The kRows table drives one test: MakeTree lays out a row's files,
 * its variables are set, its first file is parsed, and Expand turns the expected strings into
 * lists that name the real folder. Nesting depth, include folders, macros, export lines and panel
 * notes have tests of their own. Variables live in the process environment, so a test that needs
 * one unset clears it first.
 */
#include "Hierarchy/FilelistParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

// A file of the tree; text nullptr makes a folder, "<fifo>" a FIFO.
using TreeFile = std::pair<const char*, const char*>;
// Name and value; value nullptr unsets the variable.
using EnvVar = std::pair<const char*, const char*>;

// One filelist case. The string fields pass through Expand and are then compared as lists, so the
// order of entries counts too.
struct Row {
    const char* name;
    std::vector<TreeFile> files;  // the first is the filelist parsed
    std::vector<EnvVar> env;
    // Entries joined by "|"; "@" stands for the tree's folder.
    const char* sources;
    // In the "kinds" row pins.xdc lands here, while t.sdc and readme.txt are expected in no list.
    const char* xdc;
    // Folders as the filelist spells them: "+incdir+a+b" stays "a+b", and -y folders join the same
    // list.
    const char* incDirs;
    // Resolved paths of entries not found and of patterns without a match; an entry with an unset
    // variable stays as written.
    const char* missing;
    // Bare names, once each: TVK_PROJ is used three times in one row and expected once.
    const char* undefinedVars;
    // Lists read, the top one included. Mutual inclusion gives 2, since top.f named again from b.f
    // is not read twice; a folder, a FIFO or an absent list adds nothing.
    int count;
};

const Row kRows[] = {
    {"self inclusion", {{"top.f", "-f top.f\na.v\n"}, {"a.v", ""}}, {}, "@/a.v", "", "", "", "", 1},
    {"mutual inclusion", {{"top.f", "-f b.f\n"}, {"b.f", "-f top.f\nb.v\n"}, {"b.v", ""}}, {}, "@/b.v", "", "", "",
     "", 2},
    {"comments and quotes",
     {{"top.f", "rtl/top.v // main\n\"my dir/a.v\"\nmy dir/b.v\n# note\n  // whole line\nlib\\//c.v\n\"q//r.v\"\n"},
      {"rtl/top.v", ""}, {"my dir/a.v", ""}, {"dir/b.v", ""}},
     {}, "@/rtl/top.v|@/my dir/a.v|@/dir/b.v", "", "", "@/lib\\/c.v|@/q/r.v", "", 1},
    {"variables set",
     {{"top.f", "$TVK_PROJ/a.v\n${TVK_PROJ}/b.v\n$(TVK_PROJ)/c.v\n"}, {"a.v", ""}, {"b.v", ""}, {"c.v", ""}},
     {{"TVK_PROJ", "@"}}, "@/a.v|@/b.v|@/c.v", "", "", "", "", 1},
    {"variable empty", {{"top.f", "$TVK_PROJ/a.v\n"}}, {{"TVK_PROJ", ""}}, "", "", "", "/a.v", "", 1},
    {"variables unset", {{"top.f", "$TVK_PROJ/rtl/a.v\n${TVK_PROJ}/b.v x.v\n$(TVK_Q)/c.v\n-f $TVK_PROJ/n.f\n"}, {"x.v", ""}},
     {{"TVK_PROJ", nullptr}, {"TVK_Q", nullptr}}, "", "", "",
     "$TVK_PROJ/rtl/a.v|${TVK_PROJ}/b.v|x.v|$(TVK_Q)/c.v|$TVK_PROJ/n.f", "TVK_PROJ|TVK_Q", 1},
    {"plus arguments",
     {{"top.f", "+incdir+../inc\n+incdir+a+b \"c d\"\n+define+WIDTH=8\n+libext+.v\n+libext+.v+.sv\na.v\n"}, {"a.v", ""}},
     {}, "@/a.v", "", "../inc|a+b|c d", "", "", 1},
    {"options",
     {{"top.f", "-v lib/cells.v extra.v\n-v -x.v\n-y lib\n-sv\n-timescale 1ns/1ps\n"}, {"lib/cells.v", ""},
      {"extra.v", ""}},
     {}, "@/lib/cells.v", "", "lib", "", "", 1},
    {"-F resolves against the top folder", {{"top.f", "-F sub/list.f\n"}, {"sub/list.f", "x.v\n"}, {"x.v", ""}},
     {}, "@/x.v", "", "", "", "", 2},
    {"-f resolves against its own folder", {{"top.f", "-f sub/list.f\n"}, {"sub/list.f", "x.v\n"}, {"sub/x.v", ""}},
     {}, "@/sub/x.v", "", "", "", "", 2},
    {"a nested list's entries named from the outermost list's folder",
     {{"top.f", "-f file_list/sub.f\n"},
      {"file_list/sub.f", "rtl/a.v\nb.v\ngone.v\npins.xdc\n-f file_list/more.f\n-v rtl/cells.v\n"},
      {"rtl/a.v", ""}, {"file_list/b.v", ""}, {"file_list/more.f", "rtl/c.v\n"}, {"rtl/c.v", ""},
      {"rtl/cells.v", ""}, {"pins.xdc", ""}},
     {}, "@/rtl/a.v|@/file_list/b.v|@/rtl/c.v|@/rtl/cells.v", "@/pins.xdc", "", "@/file_list/gone.v", "", 3},
    {"twin: the list's own folder comes first",
     {{"top.f", "-f lists/sub.f\n"}, {"lists/sub.f", "a.v\n"}, {"a.v", ""}, {"lists/a.v", ""}}, {}, "@/lists/a.v",
     "", "", "", "", 2},
    {"repeats and case", {{"top.f", "a.v\na.v\nA.V\nb.v\nb.v\n"}, {"a.v", ""}, {"A.V", ""}}, {}, "@/a.v|@/A.V", "",
     "", "@/b.v", "", 1},
    {"kinds", {{"top.f", "e.vhd\nt.sdc\npins.xdc\nnone.XDC\nreadme.txt\n"}, {"e.vhd", ""}, {"t.sdc", ""}, {"pins.xdc", ""}},
     {}, "@/e.vhd", "@/pins.xdc", "", "@/none.XDC", "", 1},
    {"wildcards: matches by name, kinds kept, patterns that match nothing",
     {{"top.f", "rtl/*.v\nrtl/b?.sv\nrtl/*.txt\nnone/*.v\ngone/*.v\n*.xdc\n"}, {"rtl/b.v", ""}, {"rtl/a.v", ""},
      {"rtl/b1.sv", ""}, {"rtl/b22.sv", ""}, {"rtl/c.txt", ""}, {"none", nullptr}, {"p2.xdc", ""}, {"p1.xdc", ""}},
     {}, "@/rtl/a.v|@/rtl/b.v|@/rtl/b1.sv", "@/p1.xdc|@/p2.xdc", "", "@/none/*.v|@/gone/*.v", "", 1},
    {"a nested list's wildcard from the outermost list's folder",
     {{"top.f", "-f lists/sub.f\n"}, {"lists/sub.f", "rtl/*.v\n"}, {"rtl/a.v", ""}}, {}, "@/rtl/a.v", "", "", "",
     "", 2},
    {"unreadable lists skipped",
     {{"top.f", "-f x.f\n-f y.f\n-f gone.f\na.v\n"}, {"x.f", nullptr}, {"y.f", "<fifo>"}, {"a.v", ""}}, {}, "@/a.v",
     "", "", "", "", 1},
};

// Turns a row's joined string into the list Parse should return. As "|" and "@" are both replaced,
// neither can occur literally in an expected entry.
QStringList Expand(const char* entries, const QString& dir) {
    const QString text = QString::fromUtf8(entries);
    // Splitting an empty string would give a list of one empty entry, not the empty list that ""
    // means in a row.
    if (text.isEmpty()) return {};
    QStringList list = text.split(QLatin1Char('|'));
    for (QString& e : list) e.replace(QLatin1Char('@'), dir);
    return list;
}

// Creates the entries below dir in the order given. It returns void because the ASSERT_ macros
// leave a function with a plain return.
void MakeTree(const QTemporaryDir& dir, const std::vector<TreeFile>& files) {
    for (const auto& [name, text] : files) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        if (!text) {
            ASSERT_TRUE(QDir().mkpath(path));
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Wrapped in QByteArray so that the characters are compared, not two pointers.
        if (QByteArray(text) == "<fifo>") {
            // Opening a FIFO for reading normally waits for a writer, and none comes here, so a
            // parser that opened it like a plain file would hang.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
}

TEST(FilelistParserTest, TableOfFilelists) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        MakeTree(dir, row.files);
        for (const auto& [name, value] : row.env) {
            // "@" in a value becomes the folder made above, which is known only at run time; a
            // null value removes a variable inherited from the environment.
            if (value)
                qputenv(name, QString::fromUtf8(value).replace(QLatin1Char('@'), dir.path()).toUtf8());
            else
                qunsetenv(name);
        }
        const FilelistParseResult r = FilelistParser::Parse(dir.filePath(QString::fromUtf8(row.files.front().first)));
        // Cleared before the checks, so that no value reaches the next row.
        for (const auto& [name, value] : row.env) qunsetenv(name);
        EXPECT_EQ(r.Sources, Expand(row.sources, dir.path()));
        EXPECT_EQ(r.XdcFiles, Expand(row.xdc, dir.path()));
        EXPECT_EQ(r.IncDirs, Expand(row.incDirs, dir.path()));
        EXPECT_EQ(r.Missing, Expand(row.missing, dir.path()));
        EXPECT_EQ(r.UndefinedVars, Expand(row.undefinedVars, dir.path()));
        EXPECT_EQ(r.FilelistCount, row.count);
    }
}

// l0.f names l1.f and so on; every list also names its own source file.
void WriteChain(const QTemporaryDir& dir, int lists, const QString& lastLine) {
    // With 18 lists this writes l0.f to l17.f, where l0.f holds "f0.v" and "-f l1.f"; the last one
    // ends with lastLine in place of a further -f.
    for (int i = 0; i < lists; ++i) {
        QString text = QStringLiteral("f%1.v\n").arg(i);
        text += i + 1 < lists ? QStringLiteral("-f l%1.f\n").arg(i + 1) : lastLine;
        QFile f(dir.filePath(QStringLiteral("l%1.f").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        QFile src(dir.filePath(QStringLiteral("f%1.v").arg(i)));
        // Opening for writing is enough to create the empty source. Both files close as they leave
        // scope, which puts their text on disk before the parse.
        ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    }
}

// Depth counts from 0 for the list handed to Parse. Lists l0.f to l16.f sit at depths 0 to 16 and
// are read; l17.f at depth 17 is not, so f17.v is no source.
TEST(FilelistParserTest, NestingStopsBelowSixteenLevels) {
    QTemporaryDir dir;
    WriteChain(dir, 18, QString());
    const FilelistParseResult r = FilelistParser::Parse(dir.filePath("l0.f"));
    EXPECT_EQ(r.FilelistCount, 17);
    ASSERT_EQ(r.Sources.size(), 17);
    EXPECT_EQ(r.Sources.back(), dir.filePath("f16.v"));
}

// A list passed over for its depth must not be remembered as read, or the later line that names it
// at depth 1 would be skipped as a repeat.
TEST(FilelistParserTest, ListMetTooDeepIsReadWhereAShallowerLineNamesIt) {
    QTemporaryDir dir;
    // top.f (depth 0) names l0.f .. l15.f (depth 16), which names deep.f at depth 17; then top.f
    // names deep.f itself.
    WriteChain(dir, 16, QStringLiteral("-f deep.f\n"));
    QFile deep(dir.filePath("deep.f"));
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    deep.write("deep.v\n");
    deep.close();
    QFile(dir.filePath("deep.v")).open(QIODevice::WriteOnly);
    QFile top(dir.filePath("top.f"));
    ASSERT_TRUE(top.open(QIODevice::WriteOnly));
    top.write("-f l0.f\n-f deep.f\n");
    top.close();
    const FilelistParseResult r = FilelistParser::Parse(dir.filePath("top.f"));
    // top.f, the 16 lists of the chain, and deep.f once.
    EXPECT_EQ(r.FilelistCount, 1 + 16 + 1);
    EXPECT_TRUE(r.Sources.contains(dir.filePath("deep.v")));
    EXPECT_EQ(r.Sources.count(dir.filePath("deep.v")), 1);
}

// Compares two views of the include folders: IncDirs keeps the text as written, IncludeFolders
// holds absolute folders without repeats.
TEST(FilelistParserTest, CompilerFoldersAndDefines) {
    QTemporaryDir dir;
    // c++ is made on disk, unlike inc+../up, which is expected to be split into two folders.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")) && QDir().mkpath(dir.filePath("c++")));
    const std::pair<const char*, const char*> files[] = {
        {"top.f", "+incdir+inc+../up\n+incdir+\"sp ace\"\n-y lib\n+incdir+inc\n+define+A+B=1\n+define+A\n"
                  "+incdir+c++\n"
                  "+incdir+$TVK_NOPE/x\n-f sub/s.f\n-F sub/t.f\n"},
        {"sub/s.f", "+incdir+own\n"},  // its own folder
        {"sub/t.f", "+incdir+base\n"},  // the top list's folder
    };
    for (const auto& [name, text] : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    qunsetenv("TVK_NOPE");
    const FilelistParseResult r = FilelistParser::Parse(dir.filePath("top.f"));
    const QString up = QFileInfo(dir.path()).absolutePath() + "/up";
    // A folder whose own name holds "+" stays whole.
    EXPECT_EQ(r.IncludeFolders, (QStringList{dir.filePath("inc"), up, dir.filePath("sp ace"), dir.filePath("lib"),
                                             dir.filePath("c++"), dir.filePath("sub/own"), dir.filePath("base")}));
    // A macro without "=" gets the value "1". Repeats and order are kept, so A appears on both
    // sides of B.
    const QList<QPair<QString, QString>> defines{{"A", "1"}, {"B", "1"}, {"A", "1"}};
    EXPECT_EQ(r.Defines, defines);
    // $TVK_NOPE/x appears here but not in IncludeFolders, since an unset variable yields no
    // folder.
    EXPECT_EQ(r.IncDirs, (QStringList{"inc+../up", "sp ace", "lib", "inc", "c++", "$TVK_NOPE/x", "own", "base"}));
    EXPECT_EQ(r.UndefinedVars, QStringList{"TVK_NOPE"});
}

// inc exists only beside top.f and lists_lib only beside s.f, so each resolves to where it is
// found; gone exists nowhere and falls to the folder of the list that names it.
TEST(FilelistParserTest, NestedIncludeFoldersFromTheOutermostListsFolder) {
    QTemporaryDir dir;
    MakeTree(dir, {{"top.f", "-f lists/s.f\n"}, {"lists/s.f", "+incdir+inc+gone\n-y lists_lib\n"}, {"inc", nullptr},
                   {"lists/lists_lib", nullptr}});
    const FilelistParseResult r = FilelistParser::Parse(dir.filePath("top.f"));
    EXPECT_EQ(r.IncludeFolders,
              (QStringList{dir.filePath("inc"), dir.filePath("lists/gone"), dir.filePath("lists/lists_lib")}));
}

TEST(FilelistParserTest, AbsentListGivesEmptyResult) {
    EXPECT_EQ(FilelistParser::Parse(QString()).FilelistCount, 0);
    EXPECT_EQ(FilelistParser::Parse(QStringLiteral("/no/such/list.f")).FilelistCount, 0);
}

TEST(FilelistParserTest, ExportLines) {
    const QString header = QStringLiteral("// tarvik 导出 filelist（绝对路径，每行一个）");
    EXPECT_EQ(FilelistParser::BuildExportLines(std::nullopt), QStringList{header});
    // The empty entry is dropped, and the relative one is made absolute from the process's current
    // folder.
    EXPECT_EQ(FilelistParser::BuildExportLines(QStringList{QString(), QStringLiteral("rel/a.v")}),
              (QStringList{header, QDir::current().absoluteFilePath("rel/a.v")}));
}

// What a list left unread is said in the panel's words; a macro named by an undefined variable
// is no macro.
TEST(FilelistParserTest, NotesNameUndefinedVariablesAndUnmatchedPatterns) {
    QTemporaryDir dir;
    MakeTree(dir, {{"top.f", "$TVK_RV/design/a.v\n$TVK_RV/design/b.v ${TVK_RV}/c.v\n$TVK_RV/design/a.v\n"
                             "+define+$(TVK_RV)=1+KEEP\n-f $TVK_RV/x.f\n+incdir+$TVK_RV/inc\nnone/*.sv\nok.v\n"},
                   {"ok.v", ""}});
    qunsetenv("TVK_RV");
    const FilelistParseResult r = FilelistParser::Parse(dir.filePath("top.f"));
    EXPECT_EQ(r.Sources, QStringList{dir.filePath("ok.v")});
    EXPECT_EQ(r.UndefinedVars, QStringList{"TVK_RV"});
    EXPECT_EQ(r.Unmatched, QStringList{dir.filePath("none/*.sv")});
    // The count of 4 equals the distinct source and list entries a.v, b.v, c.v and x.f; the second
    // a.v, the macro and the include folder add nothing.
    EXPECT_EQ(FilelistParser::Notes(r), (QStringList{"环境变量 TVK_RV 未定义：4 个条目未读",
                                                     "通配符 " + dir.filePath("none/*.sv") + " 未匹配到文件"}));
    // $(TVK_RV)=1 is dropped, while KEEP from the same +define+ stays, with "1" as its value.
    const QList<QPair<QString, QString>> defines{{"KEEP", "1"}};
    EXPECT_EQ(r.Defines, defines);
}

}  // namespace
