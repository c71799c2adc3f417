#include "Editor/SavedText.h"

#include "Editor/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <list>

namespace {

struct Entry {
    QString path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::shared_ptr<const SavedText::Content> content;
};

struct Store {
    QMutex mutex;
    std::list<Entry> entries;  // most recently read first
    qsizetype chars = 0;
    long long reads = 0;
};

Store& TheStore() {
    static Store s;
    return s;
}

bool AllAscii(const QByteArray& bytes) {
    unsigned char high = 0;
    for (const char c : bytes) high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

}  // namespace

std::shared_ptr<const SavedText::Content> SavedText::Read(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return nullptr;
    const QString key = QDir::cleanPath(info.absoluteFilePath());
    // The file system's own time, to the nanosecond where it keeps one: two writes within a
    // millisecond are two changes.
    std::error_code error;
    const std::filesystem::path native(key.toStdU16String());
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error) return nullptr;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(native, error);
    if (error) return nullptr;
    Store& s = TheStore();
    {
        QMutexLocker lock(&s.mutex);
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->path != key) continue;
            if (it->size == size && it->written == written) {
                s.entries.splice(s.entries.begin(), s.entries, it);
                return it->content;
            }
            s.chars -= it->content->Text.size();
            s.entries.erase(it);
            break;
        }
    }
    // Read outside the lock: another file's reader need not wait. The size and time are those
    // seen before the read, so a write during it shows as a change at the next read.
    auto content = std::make_shared<Content>();
    try {
        const QByteArray bytes = FileUtil::ReadAllBytes(path);
        content->Ascii = AllAscii(bytes);
        content->Text = FileUtil::DecodeText(bytes);
    } catch (const FileError&) {
        return nullptr;
    }
    QMutexLocker lock(&s.mutex);
    ++s.reads;
    const qsizetype chars = content->Text.size();
    if (chars > kBudgetChars) return content;
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (it->path != key) continue;
        s.chars -= it->content->Text.size();
        s.entries.erase(it);
        break;
    }
    while (!s.entries.empty() && s.chars + chars > kBudgetChars) {
        s.chars -= s.entries.back().content->Text.size();
        s.entries.pop_back();
    }
    s.entries.push_front(Entry{key, size, written, content});
    s.chars += chars;
    return content;
}

long long SavedText::DiskReads() {
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    return s.reads;
}

void SavedText::Clear() {
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    s.entries.clear();
    s.chars = 0;
}
