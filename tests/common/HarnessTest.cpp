// Linked into every Qt test executable: each runs in its own throw-away home.
#include "common/TestEnv.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(Harness, AppPathsResolveUnderTheTemporaryHome) {
    const QString home = TestEnv::Home();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(QDir::homePath(), home);
    for (const QString& p : {AppPaths::ConfigRoot(), AppPaths::KorrinDir(), AppPaths::TarvikDir(),
                             AppPaths::RuntimeDir(), QDir::tempPath()}) {
        EXPECT_TRUE(p.startsWith(home + "/")) << p.toStdString();
    }
    EXPECT_EQ(QFileInfo(AppPaths::RuntimeDir()).permissions() & 0x0077, 0);
}
