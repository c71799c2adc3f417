#include "common/TestEnv.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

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
    EXPECT_EQ(QFileInfo(AppPaths::RuntimeDir()).permissions() & 0x0077, 0);
}

TEST(AppPaths, WritableProgramDirFallsBackToDataFolder) {
    QDir(TestEnv::Home()).mkpath("ro");
    const QString ro = TestEnv::Home() + "/ro";
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    AppPaths::SetProgramDir(ro);
    const QString p = AppPaths::WritableProgramDir(".korrin");
    AppPaths::SetProgramDir({});
    if (QFileInfo(ro).isWritable()) GTEST_SKIP() << "running as root";
    EXPECT_EQ(p, QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/tarvik/.korrin"));
}
