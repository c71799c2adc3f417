/*
 * Checks where the program keeps its folders and how an old folder beside the program moves to the
 * user's data folder. The program folder and the data root are overrides shared by the whole
 * process. A test that sets one must clear it with an empty value, or the tests after it resolve
 * their paths in the wrong place.
 */
#include "common/TestEnv.h"
#include "Platform/AppPaths.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppPaths, ResolvesUnderTheTemporaryHome) {
    const QString home = TestEnv::Home();
    ASSERT_FALSE(home.isEmpty());
    for (const QString& p : {AppPaths::ConfigRoot(), AppPaths::KorrinDir(), AppPaths::TarvikDir(),
                             AppPaths::RuntimeDir(), AppPaths::WritableProgramDir(".korrin")}) {
        if (p.startsWith(AppPaths::ProgramDir())) continue;  // the build folder is writable
        EXPECT_TRUE(p.startsWith(home)) << p.toStdString();
    }
    EXPECT_EQ(AppPaths::KorrinDir(), AppPaths::ConfigRoot() + "/Korrin");
    EXPECT_EQ(AppPaths::TarvikDir(), AppPaths::ConfigRoot() + "/tarvik");
    // Qt writes permissions as one hex digit per class, so 0x0077 covers group and others: the
    // runtime folder must be closed to both.
    EXPECT_EQ(QFileInfo(AppPaths::RuntimeDir()).permissions() & 0x0077, 0);
}

TEST(AppPaths, WritableProgramDirFallsBackToDataFolder) {
    QTemporaryDir dir;
    const QString ro = TestFiles::UnwritableFolder(dir);
    // The test means something just when the folder really refuses a new subfolder, so this is
    // checked first.
    ASSERT_FALSE(QDir().mkpath(ro + "/.korrin"));
    AppPaths::SetProgramDir(ro);
    const QString p = AppPaths::WritableProgramDir(".korrin");
    // The override is cleared before the comparison, so a failure leaves nothing behind.
    AppPaths::SetProgramDir({});
    EXPECT_EQ(p, QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/tarvik/.korrin"));
}

TEST(AppPaths, WrittenFilesAreTheUsersEvenBesideAWritableProgram) {
    // This program folder can be written to, unlike the one above, and the result must still be
    // the data folder.
    QDir(TestEnv::Home()).mkpath("prog");
    AppPaths::SetProgramDir(TestEnv::Home() + "/prog");
    const QString p = AppPaths::WritableProgramDir(".korrin");
    AppPaths::SetProgramDir({});
    EXPECT_EQ(p, QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/tarvik/.korrin"));
}

TEST(AppPaths, AnOldFolderBesideTheProgramMovesOnce) {
    QTemporaryDir program, data;
    AppPaths::SetProgramDir(program.path());
    AppPaths::SetDataRoot(data.path());
    QDir(program.path()).mkpath(".korrin/ab12");
    TestFiles::Write(program, ".korrin/last_project.txt", "/p");
    // A file one level down shows that the move takes subfolders along.
    TestFiles::Write(program, ".korrin/ab12/design_sources.json", "{}");
    EXPECT_TRUE(AppPaths::MoveLegacyBesideProgram(".korrin"));
    const QString user = data.path() + "/tarvik/.korrin";
    EXPECT_EQ(TestFiles::Read(user + "/last_project.txt"), "/p");
    EXPECT_EQ(TestFiles::Read(user + "/ab12/design_sources.json"), "{}");
    // The old folder is gone: it was moved, not copied.
    EXPECT_FALSE(QDir(program.path() + "/.korrin").exists());
    // Once the user's folder exists, a later folder beside the program is left alone.
    QDir(program.path()).mkpath(".korrin");
    TestFiles::Write(program, ".korrin/last_project.txt", "/other");
    EXPECT_FALSE(AppPaths::MoveLegacyBesideProgram(".korrin"));
    // Still "/p" from the first move, not "/other".
    EXPECT_EQ(TestFiles::Read(user + "/last_project.txt"), "/p");
    // Nothing beside the program: nothing to do.
    EXPECT_FALSE(AppPaths::MoveLegacyBesideProgram(".missing"));
    AppPaths::SetProgramDir({});
    AppPaths::SetDataRoot({});
}
