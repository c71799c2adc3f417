// The hand-over between two real processes: this test process and the built program, sharing
// one runtime folder.
#include "Platform/SingleInstance.h"
#include "Editor/TabManager.h"
#include "Shell/MainForm.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/time.h>

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

class StartupTwoProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("src/rtl"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("elsewhere"));
        QFile f(m_dir.filePath("src/rtl/top.v"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 100; ++i) f.write("wire w" + QByteArray::number(i) + ";\n");
        m_file = f.fileName();
    }
    void TearDown() override {
        for (auto& p : m_children) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    // Starts the built program from the given folder.
    QProcess* Start(const QStringList& args, const QString& cwd) {
        m_children.push_back(std::make_unique<QProcess>());
        QProcess* p = m_children.back().get();
        p->setWorkingDirectory(cwd);
        p->start(QStringLiteral(TARVIK_BIN_PATH), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The window of the lock's owner, shown, receiving the hand-overs.
    static void Receive(SingleInstance& owner, MainForm& w) {
        ASSERT_EQ(owner.TryLock(), SingleInstance::LockResult::Owner);
        ASSERT_TRUE(owner.Listen());
        QObject::connect(&owner, &SingleInstance::MessageReceived, &w,
                         [&w](std::uint32_t code, const QString& text) { w.ReceiveHandOver(code, text); });
        w.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.FirstShowDone(); }, 5000));
    }
    static bool Finished(QProcess* p, int ms) {
        return QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, ms);
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

TEST_F(StartupTwoProcessTest, SecondStartHandsItsFileOverAndExits) {
    SingleInstance owner;
    MainForm w;
    Receive(owner, w);
    if (HasFatalFailure()) return;

    QProcess* p = Start({"../src/rtl/top.v", "30"}, m_dir.filePath("elsewhere"));
    ASSERT_TRUE(Finished(p, 10000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EditorControl* ed = w.LeftEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->SendScintilla(SB::SCI_GETLINECOUNT) == 101; }, 5000));
    EXPECT_EQ(ed->SendScintilla(SB::SCI_GETCURRENTPOS), ed->SendScintilla(SB::SCI_POSITIONFROMLINE, 29));
    EXPECT_EQ(w.GoToMarkLine(), 29);
}

// The keys go to the handed-over file, also when the focus was in the right pane.
TEST_F(StartupTwoProcessTest, HandedOverFileTakesTheKeys) {
    SingleInstance owner;
    MainForm w;
    Receive(owner, w);
    if (HasFatalFailure()) return;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.EnsureRightPanelOpen();
    w.RightTabs()->AddTab(QStringLiteral("r.v"), QStringLiteral("right\n"), QString(), false);
    w.RightEditor()->setFocus();

    QProcess* p = Start({m_file, "30"}, m_dir.path());
    ASSERT_TRUE(Finished(p, 10000));
    EditorControl* ed = w.LeftEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->SendScintilla(SB::SCI_GETLINECOUNT) == 101; }, 5000));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    EXPECT_EQ(ed->Lines()[29].Text(), "qwire w30;\n");
    EXPECT_EQ(w.RightEditor()->Text(), "right\n");
}

TEST_F(StartupTwoProcessTest, SecondStartWithoutFileOrWithNewWindowRunsItsOwnWindow) {
    SingleInstance owner;
    ASSERT_EQ(owner.TryLock(), SingleInstance::LockResult::Owner);
    ASSERT_TRUE(owner.Listen());
    int received = 0;
    QObject::connect(&owner, &SingleInstance::MessageReceived, [&] { ++received; });

    QProcess* bare = Start({}, m_dir.path());
    QProcess* fresh = Start({"--new-window", m_file, "5"}, m_dir.path());
    EXPECT_FALSE(Finished(bare, 1500));
    EXPECT_FALSE(Finished(fresh, 10));
    EXPECT_EQ(received, 0);
    // The new-window process holds no lock of its own: the owner still owns it.
    SingleInstance probe;
    EXPECT_EQ(probe.TryLock(), SingleInstance::LockResult::HeldByAnother);
}

TEST_F(StartupTwoProcessTest, ReceiverThatNeverAnswersLeadsToOwnWindowAfterTheTimeOut) {
    SingleInstance owner;
    ASSERT_EQ(owner.TryLock(), SingleInstance::LockResult::Owner);
    QLocalServer::removeServer(SingleInstance::SocketPath());
    QLocalServer mute;  // accepts and reads, never answers
    ASSERT_TRUE(mute.listen(SingleInstance::SocketPath()));
    std::vector<QLocalSocket*> held;
    QObject::connect(&mute, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = mute.nextPendingConnection()) held.push_back(s);
    });

    QProcess* p = Start({m_file, "5"}, m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->readAllStandardError().contains("did not answer") ||
                                             p->state() == QProcess::NotRunning; },
                                15000));
    EXPECT_FALSE(held.empty());
    EXPECT_FALSE(Finished(p, 500));  // now showing a window of its own
}

TEST_F(StartupTwoProcessTest, LockOfAKilledProcessIsTakenOver) {
    QProcess* first = Start({}, m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(SingleInstance::SocketPath()); }, 10000));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(SingleInstance::LockPath()));

    SingleInstance next;
    EXPECT_EQ(next.TryLock(), SingleInstance::LockResult::Owner);
    EXPECT_TRUE(next.Listen());
}

TEST_F(StartupTwoProcessTest, LiveLockIsNotStaleHoweverOld) {
    SingleInstance owner;
    ASSERT_EQ(owner.TryLock(), SingleInstance::LockResult::Owner);
    ASSERT_TRUE(owner.Listen());
    int received = 0;
    QObject::connect(&owner, &SingleInstance::MessageReceived, [&] { ++received; });
    // An hour old.
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimes(QFile::encodeName(SingleInstance::LockPath()).constData(), times), 0);

    QProcess* p = Start({m_file, "7"}, m_dir.path());
    ASSERT_TRUE(Finished(p, 10000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == 1; }, 2000));
    EXPECT_TRUE(QFile::exists(SingleInstance::LockPath()));
}

}  // namespace
