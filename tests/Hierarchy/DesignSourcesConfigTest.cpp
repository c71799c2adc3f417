/*
 * Tests the file sets of a project and the JSON settings stored for it. FileSet keeps an ordered
 * list without duplicates; DesignSourcesConfig turns settings into compact JSON and back, in a
 * folder named by a hash of the project path. The fixture points the program folder at a temporary
 * one and puts it back afterwards, since these paths are process-wide. The later tests cover the
 * remembered project, the data folder as a substitute, and the pure path and time helpers.
 */
#include "Hierarchy/DesignSourcesConfig.h"
#include "Hierarchy/FileSet.h"
#include "Platform/AppPaths.h"

#include "common/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileSetTest, HdlFilesStayAheadOfConstraintFiles) {
    FileSet set;
    EXPECT_TRUE(set.AddFile("/p/a.xdc"));
    EXPECT_TRUE(set.AddFile("/p/b.v"));
    EXPECT_TRUE(set.AddFile("/p/c.sv"));
    EXPECT_FALSE(set.AddFile("/p/b.v"));
    EXPECT_FALSE(set.AddFile(QString()));
    // Paths compare exactly: another case is another file.
    EXPECT_TRUE(set.AddFile("/p/B.V"));
    // HDL files keep their order of arrival but go in before the first constraint file: a.xdc came
    // first and ends last. The next HDL file would go to index 3, right before it.
    EXPECT_EQ(set.Files, (QStringList{"/p/b.v", "/p/c.sv", "/p/B.V", "/p/a.xdc"}));
    EXPECT_EQ(set.InsertIndexFor(), 3);

    // Missing files form a list of their own, with the same refusal of duplicates.
    EXPECT_TRUE(set.AddMissing("/p/x.v"));
    EXPECT_FALSE(set.AddMissing("/p/x.v"));
    EXPECT_TRUE(set.RemoveFile("/p/b.v"));
    EXPECT_FALSE(set.RemoveFile("/p/b.v"));
    EXPECT_FALSE(set.RemoveFile("/p/C.SV"));
    EXPECT_EQ(set.Files, (QStringList{"/p/c.sv", "/p/B.V", "/p/a.xdc"}));
    EXPECT_EQ(set.Missing, QStringList{"/p/x.v"});
}

TEST(FileSetTest, UpsertEmptiesTheExistingSetAndKeepsItsTop) {
    QList<FileSet> sets(1);
    sets[0].Name = "list.f";
    sets[0].SourcePath = "/p/list.f";
    sets[0].ManualTop = "core";
    sets[0].AddFile("/p/a.v");
    sets[0].AddMissing("/p/b.v");
    // The source path alone decides the match, so the name "other" is ignored for a set that
    // exists.
    FileSet& same = FileSet::Upsert(sets, "/p/list.f", "other");
    EXPECT_EQ(&same, &sets[0]);
    EXPECT_EQ(same.Name, "list.f");
    EXPECT_EQ(same.ManualTop, "core");
    EXPECT_TRUE(same.Files.isEmpty());
    EXPECT_TRUE(same.Missing.isEmpty());
    // The path differs only in case and so adds a set. Growing the list may move its elements, so
    // the earlier reference must not be used from here on.
    FileSet& added = FileSet::Upsert(sets, "/p/List.f", "List.f");
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(&added, &sets[1]);
    EXPECT_EQ(added.Name, "List.f");
    EXPECT_TRUE(added.ManualTop.isEmpty());
}

class DesignSourcesConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        AppPaths::SetProgramDir(program.path());
    }
    void TearDown() override {
        AppPaths::SetProgramDir(QString());
        // Reset for every test although only one sets it, so that test needs no clean-up of its
        // own when it fails early.
        AppPaths::SetDataRoot(QString());
    }
    // The first 16 capital hex digits, that is 8 bytes, of the MD5. Computed here apart from the
    // class, so a change in its key, which would orphan saved settings, shows up.
    static QString Md5Key(const QByteArray& text) {
        return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper().left(16));
    }
    QTemporaryDir program;
};

TEST_F(DesignSourcesConfigTest, SavedFileIsCompactInFieldOrder) {
    DesignSourcesConfig fresh;
    // A fresh configuration has empty lists but a null top and refresh time; the file keeps the
    // two apart.
    EXPECT_EQ(DesignSourcesConfig::Serialize(fresh),
              R"({"files":[],"topModule":null,"expandedNodes":[],"panelVisible":false,"panelWidth":220,)"
              R"("defaultPanelWidth":320,"lastRefresh":null,"fileSets":[]})");

    DesignSourcesConfig c;
    c.Files = QStringList{"/p/顶层.v"};
    c.TopModule = "top";
    // Resets the list to no value, which must be written as null and not as [].
    c.ExpandedNodes.reset();
    c.PanelVisible = true;
    c.PanelWidth = c.DefaultPanelWidth = 400;
    c.LastRefresh = "2024-05-01T09:30:00.0000000+08:00";
    FileSetConfigEntry e;
    e.Name = "列表.f";
    e.SourcePath = "/p/列表.f";
    e.Files = QStringList{"/p/a.v", "/p/\"q\".v"};
    // The second entry is left at its defaults: null names but an empty file list.
    c.FileSets = QList<FileSetConfigEntry>{e, FileSetConfigEntry()};
    const std::string json = DesignSourcesConfig::Serialize(c);
    EXPECT_EQ(json,
              R"({"files":["/p/\u9876\u5C42.v"],"topModule":"top","expandedNodes":null,"panelVisible":true,)"
              R"("panelWidth":400,"defaultPanelWidth":400,"lastRefresh":"2024-05-01T09:30:00.0000000+08:00",)"
              R"("fileSets":[{"name":"\u5217\u8868.f","source":"/p/\u5217\u8868.f","files":["/p/a.v","/p/\"q\".v"],)"
              R"("manualTop":null},{"name":null,"source":null,"files":[],"manualTop":null}]})");

    // Written through Save, read back through Load.
    QTemporaryDir proj;
    DesignSourcesConfig::Save(c, proj.path());
    const QString path = DesignSourcesConfig::GetConfigPath(proj.path());
    EXPECT_EQ(path, AppPaths::WritableProgramDir(".korrin") + "/" + Md5Key(proj.path().toUtf8()) +
                        "/design_sources.json");
    EXPECT_FALSE(QDir(program.path() + "/.korrin").exists());
    EXPECT_EQ(TestFiles::Read(path), QByteArray::fromStdString(json));
    const DesignSourcesConfig back = DesignSourcesConfig::Load(proj.path());
    // Comparing the texts covers every field that is written, without listing them again.
    EXPECT_EQ(DesignSourcesConfig::Serialize(back), json);
}

TEST_F(DesignSourcesConfigTest, LoadRows) {
    struct Row {
        const char* text;
        int defaultWidth;
        int panelWidth;
        bool filesNull;
        bool expandedNull;
        bool visible;
    };
    // A known field of the wrong type discards the whole file: with "panelWidth":"x" even the
    // valid panelVisible falls back to false. Unknown names are skipped, and case counts, so
    // "PanelWidth":"x" does no harm and panelVisible stays true. A null list is valid and stays
    // null, unlike an absent one, which is empty.
    const Row rows[] = {
        {"{}", 320, 220, false, false, false},
        {R"({"defaultPanelWidth":500})", 500, 220, false, false, false},
        {R"({"panelVisible":true,"unknown":[1,2],"PanelWidth":"x"})", 320, 220, false, false, true},
        {"not json", 320, 220, false, false, false},
        {"null", 320, 220, false, false, false},
        {"[]", 320, 220, false, false, false},
        {R"({"panelWidth":"x","panelVisible":true})", 320, 220, false, false, false},
        {R"({"panelWidth":2.5})", 320, 220, false, false, false},
        {R"({"files":[1],"panelVisible":true})", 320, 220, false, false, false},
        {R"({"expandedNodes":null,"files":null,"panelVisible":true})", 320, 220, true, true, true},
    };
    QTemporaryDir proj;
    const QString path = DesignSourcesConfig::GetConfigPath(proj.path());
    // Nothing has been saved for this project yet, so its folder must be made before the rows are
    // written by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.text);
        f.close();
        const DesignSourcesConfig c = DesignSourcesConfig::Load(proj.path());
        EXPECT_EQ(c.DefaultPanelWidth, row.defaultWidth);
        EXPECT_EQ(c.PanelWidth, row.panelWidth);
        EXPECT_EQ(!c.Files.has_value(), row.filesNull);
        EXPECT_EQ(!c.ExpandedNodes.has_value(), row.expandedNull);
        EXPECT_EQ(c.PanelVisible, row.visible);
    }
    // A null list is written back as null.
    DesignSourcesConfig::Save(DesignSourcesConfig::Load(proj.path()), proj.path());
    // The file loaded for this still held the last row of the table, so the row with the null
    // lists has to stay last.
    EXPECT_TRUE(TestFiles::Read(path).contains(R"("expandedNodes":null)"));
    EXPECT_TRUE(DesignSourcesConfig::GetConfigPath(QString()).isEmpty());
}

TEST_F(DesignSourcesConfigTest, ProjectKeys) {
    // Outer blanks, a trailing slash and a leading byte order mark do not change the key; letter
    // case does.
    const QString key = Md5Key("/p/proj");
    for (const QString& folder : {QStringLiteral("/p/proj"), QStringLiteral("/p/proj/"), QStringLiteral(" /p/proj/ "),
                                  QStringLiteral("\uFEFF/p/proj")})
        EXPECT_EQ(DesignSourcesConfig::ProjectKey(folder), key) << folder.toStdString();
    EXPECT_EQ(DesignSourcesConfig::ProjectKey("/p/Proj"), Md5Key("/p/Proj"));
    EXPECT_NE(DesignSourcesConfig::ProjectKey("/p/Proj"), key);
}

TEST_F(DesignSourcesConfigTest, LastProjectRoot) {
    QTemporaryDir proj;
    EXPECT_FALSE(DesignSourcesConfig::TryLoadLastProjectRoot().has_value());
    DesignSourcesConfig::SaveLastProjectRoot(proj.path());
    // The path is stored bare, with no line end.
    EXPECT_EQ(TestFiles::Read(DesignSourcesConfig::GlobalRootFile()), proj.path().toUtf8());
    EXPECT_EQ(DesignSourcesConfig::TryLoadLastProjectRoot(), proj.path());

    QFile f(DesignSourcesConfig::GlobalRootFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file with a byte order mark and a line end must give the same path, so both are stripped
    // on reading.
    f.write("\xEF\xBB\xBF" + proj.path().toUtf8() + "\r\n");
    f.close();
    EXPECT_EQ(DesignSourcesConfig::TryLoadLastProjectRoot(), proj.path());

    const QString gone = proj.path();
    // The stored path remains, but its folder is gone, and a folder that does not exist is not
    // offered.
    proj.remove();
    EXPECT_FALSE(DesignSourcesConfig::TryLoadLastProjectRoot().has_value()) << gone.toStdString();
}

TEST_F(DesignSourcesConfigTest, ReadOnlyProgramFolderUsesTheDataFolder) {
    QTemporaryDir data, proj;
    AppPaths::SetDataRoot(data.path());
    const QString ro = TestFiles::UnwritableFolder(program);
    // Replaces the folder set by SetUp; TearDown resets it as usual.
    AppPaths::SetProgramDir(ro);
    DesignSourcesConfig c;
    c.DefaultPanelWidth = 450;
    DesignSourcesConfig::Save(c, proj.path());
    DesignSourcesConfig::SaveLastProjectRoot(proj.path());
    EXPECT_TRUE(DesignSourcesConfig::GetConfigPath(proj.path()).startsWith(data.path() + "/tarvik/.korrin/"));
    EXPECT_EQ(DesignSourcesConfig::TryLoadLastProjectRoot(), proj.path());
    // Load must look in the same substitute folder that Save wrote to; otherwise the default 320
    // would come back.
    EXPECT_EQ(DesignSourcesConfig::Load(proj.path()).DefaultPanelWidth, 450);
    EXPECT_FALSE(QFileInfo::exists(ro + "/.korrin"));
    EXPECT_TRUE(QFile::exists(data.path() + "/tarvik/.korrin/last_project.txt"));
}

TEST(DesignSourcesConfigPaths, InferProjectDir) {
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({}), QDir::currentPath());
    // Only the first file counts; the second lies elsewhere and is ignored.
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({"/p/rtl/a.v", "/q/b.v"}), "/p/rtl");
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({"/a.v"}), "/");
    // The root has no parent, so the current folder is used, as for an empty list. A bare file
    // name gives an empty result instead, and a path with a null character again the current
    // folder.
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({"/"}), QDir::currentPath());
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({"a.v"}), QString());
    EXPECT_EQ(DesignSourcesConfig::InferProjectDir({QStringLiteral("/p/a") + QChar(0) + "b.v"}), QDir::currentPath());
}

TEST(DesignSourcesConfigPaths, RefreshTimeForm) {
    const QDateTime t(QDate(2024, 5, 1), QTime(9, 30, 0, 120), QTimeZone(8 * 3600));
    // The fraction has seven digits, so 120 ms becomes .1200000, and the offset of 28800 seconds
    // becomes +08:00.
    EXPECT_EQ(DesignSourcesConfig::FormatRefreshTime(t), "2024-05-01T09:30:00.1200000+08:00");
    // A negative offset with a half hour: the sign applies to the whole, giving -05:30, and zero
    // milliseconds still fill all seven digits.
    const QDateTime w(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone(-(5 * 3600 + 30 * 60)));
    EXPECT_EQ(DesignSourcesConfig::FormatRefreshTime(w), "2024-01-02T03:04:05.0000000-05:30");
}

}  // namespace
