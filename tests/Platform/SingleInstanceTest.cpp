/*
 * Checks the message frames and the owner lock of SingleInstance. The frame test builds bytes with
 * Frame, damages them and reads them back through ReadFrame, with no socket involved. The fixture
 * tests make one object the owner, listening on the local socket, while Raw plays the client that
 * sends bytes and waits for an answer.
 */
#include "Platform/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceFrame, ReadsOnlyWholeWellFormedFrames) {
    const QString text = QStringLiteral("/p/a b|c.v|12 中文");
    const QByteArray frame = SingleInstance::Frame(0xA001, text);
    SingleInstance::Message msg;
    ASSERT_EQ(SingleInstance::ReadFrame(frame, &msg), SingleInstance::FrameState::Complete);
    EXPECT_EQ(msg.Code, 0xA001u);
    EXPECT_EQ(msg.Text, text);

    // With the 64 KiB limit this is 32769 units of two bytes, 65538 in all: the shortest
    // whole-unit text over it.
    QByteArray oversize = SingleInstance::Frame(0xA001, QString(SingleInstance::kMaxMessageBytes / 2 + 1, 'x'));
    QByteArray odd = frame;
    // The length starts at offset 4, low byte first: 16 units make 32 bytes (0x20), and the set
    // bit claims 33. The frame is then a byte short as well, so Broken must win over Incomplete.
    odd[4] = static_cast<char>(odd[4] | 1);  // byte length not a whole number of UTF-16 units
    const struct {
        const char* what;
        QByteArray bytes;
        SingleInstance::FrameState want;
    } cases[] = {
        {"header only half there", frame.left(5), SingleInstance::FrameState::Incomplete},
        {"text cut short", frame.left(frame.size() - 2), SingleInstance::FrameState::Incomplete},
        {"trailing bytes", frame + "xx", SingleInstance::FrameState::Broken},
        {"over 64 KiB", oversize, SingleInstance::FrameState::Broken},
        {"odd length", odd, SingleInstance::FrameState::Broken},
        {"empty text", SingleInstance::Frame(0xA001, {}), SingleInstance::FrameState::Complete},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleInstance::ReadFrame(c.bytes, nullptr), c.want) << c.what;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_owner.TryLock(), SingleInstance::LockResult::Owner);
        ASSERT_TRUE(m_owner.Listen());
    }
    // Writes raw bytes to the owner and says whether it answered.
    bool Raw(const QByteArray& bytes) {
        QLocalSocket s;
        s.connectToServer(SingleInstance::SocketPath());
        if (!s.waitForConnected(2000)) return false;
        s.write(bytes);
        s.flush();
        // Waiting here runs the event loop, so m_owner, living in this same thread, gets its turn.
        // An answer or a disconnect ends the wait, and the last check tells them apart.
        return QTest::qWaitFor([&] { return s.bytesAvailable() > 0 || s.state() != QLocalSocket::ConnectedState; },
                               1500) &&
               s.bytesAvailable() > 0;
    }
    SingleInstance m_owner;
};

TEST_F(SingleInstanceTest, OnlyOneOwnerAtATime) {
    SingleInstance second;
    EXPECT_EQ(second.TryLock(), SingleInstance::LockResult::HeldByAnother);
    EXPECT_FALSE(second.IsOwner());
    EXPECT_FALSE(second.Listen());
}

TEST_F(SingleInstanceTest, OwnerAnswersAWellFormedMessageThenDeliversIt) {
    QSignalSpy spy(&m_owner, &SingleInstance::MessageReceived);
    EXPECT_TRUE(Raw(SingleInstance::Frame(0xA001, "/p/a.v|3")));
    QTRY_COMPARE(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toString(), "/p/a.v|3");
}

TEST_F(SingleInstanceTest, DropsOtherCodesOversizeAndBrokenFramesSilently) {
    QSignalSpy spy(&m_owner, &SingleInstance::MessageReceived);
    QByteArray oversize = SingleInstance::Frame(0xA001, "x");
    oversize[6] = 0x10;  // claims 1 MiB of text
    EXPECT_FALSE(Raw(SingleInstance::Frame(0xB001, "/p/a.v")));
    EXPECT_FALSE(Raw(oversize));
    EXPECT_FALSE(Raw(SingleInstance::Frame(0xA001, "/p/a.v") + "junk"));
    // An absent signal cannot be waited for, so a late one gets 50 ms to show up.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 0);
    // Still serving afterwards.
    EXPECT_TRUE(Raw(SingleInstance::Frame(0xA001, "/p/b.v")));
    QTRY_COMPARE(spy.count(), 1);
}

}  // namespace
