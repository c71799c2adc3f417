// The hand-over between two real processes: this test process and the built program, sharing
// one runtime folder.
#include "Platform/SingleInstance.h"
#include "Editor/TabManager.h"
#include "Shell/AppConfig.h"
#include "Shell/MainForm.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <signal.h>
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
    // A first start whose window is up and then stopped (as by a long step); its process id, 0
    // when it did not come up.
    qint64 StartStoppedWindow(QProcess*& first) {
        QFile::remove(SingleInstance::SocketPath());  // an earlier test's
        first = Start({}, m_dir.path());
        if (!QTest::qWaitFor([] { return QFile::exists(SingleInstance::SocketPath()); }, 15000)) return 0;
        // Its first show done: the recent files it writes are its own.
        QTest::qWait(1500);
        const qint64 pid = first->processId();
        return ::kill(static_cast<pid_t>(pid), SIGSTOP) == 0 ? pid : 0;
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

// A receiver that lives is waited for, however long it takes; one that drops the connection
// without an answer leaves the sender to its own window.
TEST_F(StartupTwoProcessTest, ReceiverThatNeverAnswersIsWaitedForUntilItDropsTheConnection) {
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
    QByteArray err;
    ASSERT_TRUE(QTest::qWaitFor([&] { err += p->readAllStandardError(); return err.contains("waiting"); }, 15000));
    EXPECT_FALSE(Finished(p, 4000));
    err += p->readAllStandardError();
    EXPECT_FALSE(err.contains("did not answer"));
    ASSERT_FALSE(held.empty());

    for (QLocalSocket* s : held) s->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { err += p->readAllStandardError(); return err.contains("did not answer"); },
                                10000));
    EXPECT_FALSE(Finished(p, 500));  // now showing a window of its own
}

// The running window stopped (as by a long step) while a second start hands it a file: the second
// start waits instead of opening a window of its own, and the file opens once the window runs again.
TEST_F(StartupTwoProcessTest, HandOverToAStoppedWindowWaitsForItAndOpensOneWindow) {
    QProcess* first = nullptr;
    const qint64 pid = StartStoppedWindow(first);
    ASSERT_NE(pid, 0);

    QProcess* second = Start({m_file, "12"}, m_dir.path());
    EXPECT_FALSE(Finished(second, 10000));
    const QByteArray err = second->readAllStandardError();
    EXPECT_TRUE(err.contains("waiting")) << err.constData();
    EXPECT_FALSE(err.contains("opening a window")) << err.constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGCONT), 0);

    ASSERT_TRUE(Finished(second, 15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The running window opened the file: it is its most recent one.
    const QString config = AppConfig::FilePath();
    const QByteArray name = QFileInfo(m_file).fileName().toUtf8();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(name);
    }, 10000));
}

// A window whose process ended after it took the connection leaves the sender to its own window.
TEST_F(StartupTwoProcessTest, HandOverToAWindowThatEndsOpensOwnWindow) {
    QProcess* first = nullptr;
    const qint64 pid = StartStoppedWindow(first);
    ASSERT_NE(pid, 0);
    QProcess* second = Start({m_file, "12"}, m_dir.path());
    QByteArray err;
    ASSERT_TRUE(QTest::qWaitFor([&] { err += second->readAllStandardError(); return err.contains("waiting"); },
                                15000));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { err += second->readAllStandardError(); return err.contains("opening a window"); },
                                10000));
    EXPECT_FALSE(Finished(second, 500));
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
