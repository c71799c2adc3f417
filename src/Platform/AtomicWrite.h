#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>

// The one way the program writes a file whole: the bytes go to a temporary file beside it, which
// is flushed and synced to the disk before it is renamed over the old one. On any failure the
// old file stays as it was and the temporary one is removed.
namespace AtomicWrite {

struct Failure {
    int FileError = 0;  // QFileDevice::FileError of the step that failed
    int Errno = 0;      // the system's error of that step, 0 when none was set
    QString Text;       // the file layer's own words
};

// nullopt when `pieces`, one after the other, are the file's new content. The folder must exist.
std::optional<Failure> Write(const QString& path, std::initializer_list<QByteArrayView> pieces);

// The reason of a failure in the user's words: a full disk said plainly, else the system's or
// the layer's text.
QString Reason(const Failure& failure);

// Tests: every write from now on fails after `bytes` bytes of the new content, as a full disk
// makes it fail; a negative value restores normal writes.
void FailAfterForTests(qint64 bytes);

}  // namespace AtomicWrite
