// Every whole-file write of the program goes through the one atomic writer: a write that fails
// half-way leaves the old file whole, and one that does not fail leaves exactly the new bytes.
#include "Base/ColorTheme.h"
#include "Base/UiPrefs.h"
#include "Text/FileUtil.h"
#include "Platform/AppPaths.h"
#include "Platform/AssociationStore.h"
#include "Platform/AtomicWrite.h"

#include "common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Caller {
    const char* name;
    // The file the caller writes, under the test's configuration root `root`.
    std::function<QString(const QString& root)> path;
    // Runs the write; false when the caller reports a failure (by its result or by throwing).
    std::function<bool(const QString& root)> write;
};

AssociationStore Store(const QString& root) {
    AssociationStore s("/opt/tarvik/bin/tarvik", root + "/data", root + "/cfg");
    s.SetToolRunner([](const QString&, const QStringList&) { return true; });
    return s;
}

const Caller kCallers[] = {
    {"a document's save",
     [](const QString& root) { return root + "/doc.v"; },
     [](const QString& root) {
         try {
             FileUtil::WriteUtf8(root + "/doc.v", {QByteArrayView("module new_text;\nendmodule\n")});
             return true;
         } catch (const FileError&) {
             return false;
         }
     }},
    {"the interface preferences", [](const QString&) { return Theme::UiPrefs::ConfigPath(); },
     [](const QString&) {
         Theme::UiPrefs::TreeFontSize = 9;
         return Theme::UiPrefs::Save();
     }},
    {"the active theme", [](const QString&) { return Theme::ColorTheme::ActivePath(); },
     [](const QString&) { return Theme::ColorTheme::WriteActive(QStringLiteral("a theme with a long new name")); }},
    {"the file association", [](const QString& root) { return Store(root).DesktopPath(); },
     [](const QString& root) {
         try {
             Store(root).Register();
             return true;
         } catch (const std::exception&) {
             return false;
         }
     }},
};

class WriteCallers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppPaths::SetConfigRoot(dir.path());
    }
    void TearDown() override {
        AtomicWrite::FailAfterForTests(-1);
        AppPaths::SetConfigRoot({});
        Theme::UiPrefs::ResetForTests();
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(WriteCallers, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const QByteArray old = "the old file, which must survive a failed write whole\n";
    for (const Caller& c : kCallers) {
        SCOPED_TRACE(c.name);
        const QString path = c.path(dir.path());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        for (const qint64 cut : {0, 1, 7}) {
            AtomicWrite::FailAfterForTests(cut);
            EXPECT_FALSE(c.write(dir.path())) << "cut after " << cut;
            EXPECT_EQ(TestFiles::Read(path), old) << "cut after " << cut;
        }
        AtomicWrite::FailAfterForTests(-1);
        EXPECT_TRUE(c.write(dir.path()));
        const QByteArray now = TestFiles::Read(path);
        EXPECT_NE(now, old);
        EXPECT_FALSE(now.isEmpty());
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(path).fileName()),
                  QStringList{QFileInfo(path).fileName()});
    }
}

TEST(AtomicWrite, AFullDiskIsSaidPlainlyAndOtherFailuresInTheSystemsWords) {
    AtomicWrite::FailAfterForTests(0);
    QTemporaryDir dir;
    const auto failure = AtomicWrite::Write(dir.filePath("x"), {QByteArrayView("abc")});
    AtomicWrite::FailAfterForTests(-1);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(AtomicWrite::Reason(*failure), QStringLiteral("磁盘空间不足（设备上没有剩余空间）"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    // A folder that is not there: the file layer's own words.
    const auto missing = AtomicWrite::Write(dir.filePath("no/such/folder/x"), {QByteArrayView("abc")});
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(AtomicWrite::Reason(*missing).isEmpty());
}
