/*
 * Decides which process owns the editor and carries hand-over messages to it. A starting process
 * calls TryLock; the owner then calls Listen, while another process uses the static Send, which
 * blocks until it has a result. On the owner's side a connection goes through OnNewConnection to
 * OnReadyRead, which gathers bytes until ReadFrame finds one whole frame, answers with a single
 * byte and then emits MessageReceived. Each connection carries one message, and closing it without
 * that byte is how the owner refuses.
 */
#include "Platform/SingleInstance.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>

#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kHeaderBytes = 8;
constexpr int kIdleMs = 5000;  // a connection that sends no whole frame by then is dropped

// The kernel supplies these credentials, so the peer cannot choose them. A closed socket or a
// failed query counts as another user.
bool PeerIsThisUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // Listening stops before m_lock is destroyed and lets another process become owner; the server
    // itself, a child object, is deleted only after that.
    if (m_server) m_server->close();
}

QString SingleInstance::LockPath() { return QDir(AppPaths::RuntimeDir()).filePath(QString::fromLatin1(kName)); }

QString SingleInstance::SocketPath() {
    return QDir(AppPaths::RuntimeDir()).filePath(QString::fromLatin1(kName) + QStringLiteral(".socket"));
}

SingleInstance::LockResult SingleInstance::TryLock() {
    // Going on would replace m_lock, and destroying the held QLockFile releases the lock.
    if (m_owner) return LockResult::Owner;
    m_lock = std::make_unique<QLockFile>(LockPath());
    // QLockFile otherwise also treats a lock as stale after 30 seconds, which an editor session
    // easily outlasts.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_owner = true;
        return LockResult::Owner;
    }
    // Read before the reset, because the error lives in the lock object.
    const QLockFile::LockError err = m_lock->error();
    m_lock.reset();
    return err == QLockFile::LockFailedError ? LockResult::HeldByAnother : LockResult::Failed;
}

bool SingleInstance::Listen() {
    if (!m_owner) return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Has to be set before listen, which creates the socket file with these permissions.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    }
    // The lock says no other owner lives, so a socket file left behind is dead.
    QLocalServer::removeServer(SocketPath());
    return m_server->listen(SocketPath());
}

// Frame(0xA001, "ab") gives 12 bytes: 01 A0 00 00, then 04 00 00 00, then 61 00 62 00. The length
// counts bytes, not characters, so it is twice the number of UTF-16 units.
QByteArray SingleInstance::Frame(std::uint32_t code, const QString& text) {
    QByteArray out(kHeaderBytes, '\0');
    const auto bytes = static_cast<std::uint32_t>(text.size() * 2);
    qToLittleEndian<std::uint32_t>(code, out.data());
    qToLittleEndian<std::uint32_t>(bytes, out.data() + 4);
    out.reserve(kHeaderBytes + static_cast<qsizetype>(bytes));
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<std::uint16_t>(c.unicode(), unit);
        out.append(unit, 2);
    }
    return out;
}

// `out` may be null and is written only for a complete frame.
SingleInstance::FrameState SingleInstance::ReadFrame(const QByteArray& buffer, Message* out) {
    if (buffer.size() < kHeaderBytes) return FrameState::Incomplete;
    const auto code = qFromLittleEndian<std::uint32_t>(buffer.constData());
    const auto bytes = qFromLittleEndian<std::uint32_t>(buffer.constData() + 4);
    // Checked before waiting for the text, so a length that is too large or odd is refused from
    // the first 8 bytes instead of being buffered.
    if (bytes > static_cast<std::uint32_t>(kMaxMessageBytes) || bytes % 2 != 0) return FrameState::Broken;
    const qsizetype total = kHeaderBytes + static_cast<qsizetype>(bytes);
    if (buffer.size() < total) return FrameState::Incomplete;
    // With one message per connection, bytes after the frame make it broken.
    if (buffer.size() > total) return FrameState::Broken;
    QString text;
    text.reserve(bytes / 2);
    for (qsizetype i = kHeaderBytes; i < total; i += 2)
        text.append(QChar(qFromLittleEndian<std::uint16_t>(buffer.constData() + i)));
    if (out) *out = Message{code, text};
    return FrameState::Complete;
}

void SingleInstance::OnNewConnection() {
    // Takes all the waiting connections, so a later signal may find none left.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Counted from the accept and not restarted by incoming bytes. The socket is the timer's
        // context, so a socket deleted sooner takes the timer with it.
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    // The part received so far is kept on the socket itself, apart from other connections. A
    // 12-byte frame arriving as 5 and then 7 bytes is stored once as incomplete and completed by
    // the second call.
    QByteArray buffer = socket->property("frame").toByteArray();
    buffer += socket->readAll();
    Message msg;
    switch (ReadFrame(buffer, &msg)) {
    case FrameState::Incomplete:
        socket->setProperty("frame", buffer);
        return;
    case FrameState::Broken:
        socket->abort();
        return;
    case FrameState::Complete:
        break;
    }
    socket->setProperty("frame", QByteArray());
    // Later bytes no longer come here. The deleteLater connection stays, since its receiver is the
    // socket and not this object.
    socket->disconnect(this);
    // Any other code is closed without an answer, which Send reports as Refused.
    if (msg.Code != 0xA001) {
        socket->abort();
        return;
    }
    // Answer first: a slow open must not make the sender start a window of its own.
    socket->write(&kAnswer, 1);
    socket->flush();
    socket->disconnectFromServer();
    // Queued, so receivers run from the event loop after this handler has returned; the message is
    // captured by copy for that.
    QMetaObject::invokeMethod(
        this, [this, msg] { Q_EMIT MessageReceived(msg.Code, msg.Text); }, Qt::QueuedConnection);
}

qint64 SingleInstance::PeerProcess(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid <= 0) return -1;
    return cred.pid;
}

bool SingleInstance::ProcessLives(qint64 pid) {
    // kill takes zero and negative numbers as process groups, so they must not reach it. The -1 of
    // an unknown peer therefore counts as ended.
    if (pid <= 0) return false;
    // A process stopped or busy lives; one that ended is gone (a zombie counts as gone too).
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a readable stat file the result of kill stands.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The state letter comes two places after the parenthesis that closes the process name. The
    // name may contain one itself, so the last is taken: in "42 (a) b) Z 1" it is at index 8 and
    // the Z at 10.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

SingleInstance::SendResult SingleInstance::Send(std::uint32_t code, const QString& text, int connectMs,
                                                const std::function<void(qint64 pid)>& waiting, int waitingAfterMs) {
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // The owner may still be starting: try again every 100 ms.
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(100)) break;
        socket.abort();
        // Checked after a failed try, so even a connectMs of 0 makes one attempt.
        if (clock.elapsed() >= connectMs) return SendResult::NoWindow;
        QThread::msleep(100);
    }
    // The process that listens: a window busy or stopped for a while still answers once it is
    // free, so it is waited for as long as it lives.
    const qint64 owner = PeerProcess(&socket);
    const QByteArray frame = Frame(code, text);
    // The limit ReadFrame applies, 32768 UTF-16 units; longer text is not sent at all.
    if (frame.size() - kHeaderBytes > kMaxMessageBytes) return SendResult::Refused;
    socket.write(frame);
    QElapsedTimer answerClock;
    answerClock.start();
    bool told = false;
    constexpr int kStepMs = 250;
    while (socket.bytesAvailable() < 1) {
        // Each wait ends after at most 250 ms, so that the checks below get their turn while the
        // owner is silent.
        if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(kStepMs);
        else socket.waitForReadyRead(kStepMs);
        // Looked at before the connection state: the owner closes right after answering, so the
        // byte may be here although the socket is already disconnected.
        if (socket.bytesAvailable() >= 1) break;
        if (socket.state() != QLocalSocket::ConnectedState) {
            // Closed without an answer: by its owner (a refusal), or because the owner ended.
            return ProcessLives(owner) ? SendResult::Refused : SendResult::WindowGone;
        }
        if (!ProcessLives(owner)) return SendResult::WindowGone;
        if (!told && waiting && answerClock.elapsed() >= waitingAfterMs) {
            told = true;
            waiting(owner);
        }
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAnswer ? SendResult::Answered : SendResult::Refused;
}
