// "注册右键打开" and "用户手册" from the window, in the test's own XDG folders.
#include "PanesFixture.h"

#include "common/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

using namespace panes_test;

namespace {

// Where the command's entry is expected: the folder is asked for at each call, and the first test
// checks that it lies under the test's home.
QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

class RegisterTest : public PanesFixture {
protected:
    void TearDown() override {
        // "applications" can be a folder, left by a registration, or a plain file, left by the
        // failure test. removeRecursively does nothing to a plain file and QFile::remove does not
        // take a folder, so both calls are needed. A plain file left behind would stand in the way
        // of the next registration.
        QDir(DataHome() + "/applications").removeRecursively();
        QFile::remove(DataHome() + "/applications");
        PanesFixture::TearDown();
    }
};

}  // namespace

TEST_F(RegisterTest, RegistersAndReportsTwiceAlike) {
    ASSERT_TRUE(DataHome().startsWith(TestEnv::Home())) << DataHome().toStdString();
    // The second round runs with the entry of the first already in place, and must give the same
    // status, one more message and a valid entry.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const size_t seen = prompt.Log().size();
        w->RunCommand("RegisterRightClick");
        EXPECT_EQ(w->MainLabelText(), "✅ 已加入右键菜单 — 右键文件 → 打开方式 → MyTarvik → 选择'始终'即可设为默认");
        ASSERT_EQ(prompt.Log().size(), seen + 1);
        EXPECT_EQ(prompt.Log().back().caption, "MyTarvik");
        EXPECT_EQ(prompt.Log().back().text,
                  "已加入右键菜单！\n\n右键 .v/.sv/.xdc/.tcl 等文件\n-> 打开方式 -> MyTarvik\n-> 选择[始终]即可设为默认打开程序");
        const QByteArray entry = Read(DataHome() + "/applications/tarvik.desktop");
        // The path stands in quotes so that one with spaces stays a single argument, and %f passes
        // one file. The closing "\n" in the searched text proves that nothing follows on that
        // line.
        EXPECT_NE(entry.indexOf("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f\n"), -1)
            << entry.toStdString();
    }
}

TEST_F(RegisterTest, FailureStopsAndShowsTheReason) {
    QDir().mkpath(DataHome());
    QFile::remove(DataHome() + "/applications");
    {
        // A plain file takes the name of the folder, so no entry can be written inside it. The
        // inner block closes the file before the command runs.
        QFile plain(DataHome() + "/applications");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    w->RunCommand("RegisterRightClick");
    EXPECT_TRUE(w->MainLabelText().startsWith("❌ 注册失败: ")) << w->MainLabelText().toStdString();
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().caption, "MyTarvik");
    EXPECT_TRUE(prompt.Log().back().text.startsWith("注册失败：")) << prompt.Log().back().text.toStdString();
    EXPECT_TRUE(prompt.Log().back().text.contains("applications"));
}

TEST_F(RegisterTest, ManualIsNotWrittenYet) {
    w->RunCommand("OpenManual");
    EXPECT_EQ(w->MainLabelText(), "手册 - 待产出");
}
