#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One editor process per user: a lock file in the runtime folder, and a local socket there on
// which only the lock owner listens for hand-over messages.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "MyTarvik_SingleInstance";
    static constexpr int kMaxMessageBytes = 64 * 1024;
    static constexpr char kAnswer = 0x01;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class LockResult { Owner, HeldByAnother, Failed };
    // Takes the lock. It counts as stale only when its owner is gone, never by age.
    LockResult TryLock();
    bool IsOwner() const { return m_owner; }
    // Owner only: starts listening for hand-overs on the socket path.
    bool Listen();

    static QString LockPath();
    static QString SocketPath();

    // The frame: code and byte length (32-bit little-endian each), then the text in UTF-16LE.
    static QByteArray Frame(std::uint32_t code, const QString& text);
    struct Message {
        std::uint32_t Code = 0;
        QString Text;
    };
    enum class FrameState { Incomplete, Complete, Broken };
    // Complete only for a whole, well-formed frame of at most kMaxMessageBytes of text.
    static FrameState ReadFrame(const QByteArray& buffer, Message* out);

    enum class SendResult {
        Answered,    // the owner took the message
        NoWindow,    // no owner listened within the connect time
        WindowGone,  // the owner's process ended before it answered
        Refused      // the owner closed the connection without taking the message
    };
    // Sends a message to the owner: waits up to connectMs for the server, then for its answer as
    // long as the owner's process lives, however long it is busy or stopped. `waiting` is called
    // once, with the owner's process id, when no answer came within waitingAfterMs.
    static SendResult Send(std::uint32_t code, const QString& text, int connectMs = 5000,
                           const std::function<void(qint64 pid)>& waiting = {}, int waitingAfterMs = 1000);
    // The process at the other end of a connected socket; -1 when unknown.
    static qint64 PeerProcess(QLocalSocket* socket);
    // Whether the process runs (also when stopped); false for one that ended.
    static bool ProcessLives(qint64 pid);

Q_SIGNALS:
    // A well-formed message from this user's process, emitted after it was answered.
    void MessageReceived(std::uint32_t code, const QString& text);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_owner = false;
};
