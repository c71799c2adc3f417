#include "Platform/AtomicWrite.h"

#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace AtomicWrite {

namespace {
std::atomic<qint64> s_failAfter{-1};
}  // namespace

void FailAfterForTests(qint64 bytes) { s_failAfter = bytes; }

QString Reason(const Failure& f) {
    if (f.FileError == QFileDevice::ResourceError || f.Errno == ENOSPC || f.Errno == EDQUOT)
        return QStringLiteral("磁盘空间不足（设备上没有剩余空间）");
    // A short write sets no error of the file's own: its text is then only "unknown".
    if ((f.FileError == QFileDevice::NoError || f.Text.isEmpty()) && f.Errno != 0)
        return QString::fromLocal8Bit(std::strerror(f.Errno));
    return f.Text;
}

std::optional<Failure> Write(const QString& path, std::initializer_list<QByteArrayView> pieces) {
    QSaveFile f(path);
    const auto failed = [&f](int err) {
        Failure r{int(f.error()), err, f.errorString()};
        f.cancelWriting();
        return r;
    };
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) return failed(errno);
    qint64 room = s_failAfter.load();
    for (const QByteArrayView piece : pieces) {
        if (piece.isEmpty()) continue;
        errno = 0;
        if (room >= 0 && piece.size() > room) {
            f.write(piece.data(), room);
            return failed(ENOSPC);
        }
        if (f.write(piece.data(), piece.size()) != piece.size()) return failed(errno);
        if (room >= 0) room -= piece.size();
    }
    // What is still buffered, and what the system still holds, must reach the disk before the
    // file replaces the old one: the commit would rename it over the target even when that failed.
    errno = 0;
    if (!f.flush()) return failed(errno);
#ifdef Q_OS_UNIX
    if (f.handle() >= 0 && ::fsync(f.handle()) != 0 && errno != EINVAL && errno != EROFS) return failed(errno);
#endif
    errno = 0;
    if (!f.commit()) return Failure{int(f.error()), errno, f.errorString()};
    return std::nullopt;
}

}  // namespace AtomicWrite
