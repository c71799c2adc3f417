#include "Text/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

// The encoding found for each file, kept until the file is written.

namespace {

struct EncodingCache {
    QMutex lock;
    QHash<QString, TextEncoding> map;
};

EncodingCache& Cache() {
    static EncodingCache cache;
    return cache;
}

}  // namespace

QString FileUtil::CacheKey(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) return path;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return full.isEmpty() ? path : full;
}

TextEncoding FileUtil::DetectEncodingCached(const QString& path) {
    const QString key = CacheKey(path);
    EncodingCache& c = Cache();
    {
        QMutexLocker lock(&c.lock);
        const auto it = c.map.constFind(key);
        if (it != c.map.constEnd()) return it.value();
    }
    // Reading runs outside the lock; two threads missing the same key store the same value.
    const TextEncoding enc = DetectEncodingSmart(path);
    QMutexLocker lock(&c.lock);
    c.map.insert(key, enc);
    return enc;
}

void FileUtil::InvalidateEncodingCache(const QString& path) {
    if (path.isEmpty()) return;
    const QString key = CacheKey(path);
    EncodingCache& c = Cache();
    QMutexLocker lock(&c.lock);
    c.map.remove(key);
}

void FileUtil::ClearEncodingCache() {
    EncodingCache& c = Cache();
    QMutexLocker lock(&c.lock);
    c.map.clear();
}
