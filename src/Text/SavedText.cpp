#include "Text/SavedText.h"

#include "Text/AsciiIdentifiers.h"
#include "Text/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <list>
#include <optional>
#include <utility>

namespace {

// A file's size and last write time: what tells one saved state of it from the next.
struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const Stamp&) const = default;
};

struct Entry {
    QString path;
    Stamp stamp;
    std::shared_ptr<const SavedText::Content> content;  // null until read
    std::shared_ptr<const AsciiIdentifiers> words;  // null until built
    QByteArray bytes;  // the file's bytes as a reader provided them, until the content is decoded
    bool ascii = false;
};

struct Store {
    QMutex mutex;
    std::list<Entry> entries;  // most recently used first
    qsizetype chars = 0;
    long long reads = 0;
};

Store& TheStore() {
    static Store s;
    return s;
}

// What an entry holds, in characters of two bytes.
qsizetype CharsOf(const Entry& e) { return (e.content ? e.content->Text.size() : 0) + e.bytes.size() / 2; }

// The path as the store keys it and the file's stamp; none when it is no readable file.
std::optional<std::pair<QString, Stamp>> Locate(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return std::nullopt;
    const QString key = QDir::cleanPath(info.absoluteFilePath());
    // The file system's own time, to the nanosecond where it keeps one: two writes within a
    // millisecond are two changes.
    std::error_code error;
    const std::filesystem::path native(key.toStdU16String());
    Stamp stamp;
    stamp.size = std::filesystem::file_size(native, error);
    if (error) return std::nullopt;
    stamp.written = std::filesystem::last_write_time(native, error);
    if (error) return std::nullopt;
    return std::pair{key, stamp};
}

// The entry of the path when it is of this stamp, moved to the front; an entry of another stamp
// goes. Under the store's lock.
Entry* Current(Store& s, const QString& key, const Stamp& stamp) {
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (it->path != key) continue;
        if (it->stamp == stamp) {
            s.entries.splice(s.entries.begin(), s.entries, it);
            return &s.entries.front();
        }
        s.chars -= CharsOf(*it);
        s.entries.erase(it);
        return nullptr;
    }
    return nullptr;
}

// The entry of the path and stamp, made when missing. Under the store's lock.
Entry& Place(Store& s, const QString& key, const Stamp& stamp) {
    if (Entry* e = Current(s, key, stamp)) return *e;
    s.entries.push_front(Entry{key, stamp, nullptr, nullptr, {}, false});
    return s.entries.front();
}

// Drops the least recently used contents until the kept characters fit the budget. Under the
// store's lock.
void Trim(Store& s) {
    for (auto it = s.entries.end(); s.chars > SavedText::kBudgetChars && it != s.entries.begin();) {
        --it;
        if (!it->content && it->bytes.isNull()) continue;
        s.chars -= CharsOf(*it);
        it->content.reset();
        it->bytes = QByteArray();
        if (!it->words) it = s.entries.erase(it);
    }
}

}  // namespace

std::shared_ptr<const SavedText::Content> SavedText::Read(const QString& path) {
    const auto located = Locate(path);
    if (!located) return nullptr;
    const auto& [key, stamp] = *located;
    Store& s = TheStore();
    QByteArray held;
    bool heldAscii = false;
    {
        QMutexLocker lock(&s.mutex);
        if (Entry* e = Current(s, key, stamp)) {
            if (e->content) return e->content;
            held = e->bytes;
            heldAscii = e->ascii;
        }
    }
    // Read outside the lock: another file's reader need not wait. The stamp is the one seen
    // before the read, so a write during it shows as a change at the next read.
    auto content = std::make_shared<Content>();
    const bool fromDisk = held.isNull();
    try {
        // A large ASCII file goes straight into its text, with no copy of its bytes on the way.
        std::optional<QString> ascii = fromDisk ? FileUtil::ReadAsciiText(path) : std::nullopt;
        if (ascii) {
            content->Ascii = true;
            content->Text = std::move(*ascii);
        } else {
            const QByteArray bytes = fromDisk ? FileUtil::ReadAllBytes(path, &heldAscii) : held;
            content->Ascii = heldAscii;
            content->Text = heldAscii ? QString::fromLatin1(bytes) : FileUtil::DecodeText(bytes);
        }
    } catch (const FileError&) {
        return nullptr;
    }
    QMutexLocker lock(&s.mutex);
    if (fromDisk) ++s.reads;
    const qsizetype chars = content->Text.size();
    if (chars > kBudgetChars) return content;
    Entry& e = Place(s, key, stamp);
    s.chars -= CharsOf(e);
    // The content says all the bytes did.
    e.bytes = QByteArray();
    e.content = content;
    s.chars += CharsOf(e);
    Trim(s);
    return content;
}

std::shared_ptr<const AsciiIdentifiers> SavedText::Identifiers(const QString& path) {
    const auto located = Locate(path);
    if (!located) return nullptr;
    const auto& [key, stamp] = *located;
    Store& s = TheStore();
    const auto known = [&](std::shared_ptr<const Content>& content) -> std::shared_ptr<const AsciiIdentifiers> {
        QMutexLocker lock(&s.mutex);
        Entry* e = Current(s, key, stamp);
        if (!e) return nullptr;
        content = e->content;
        return e->words;
    };
    std::shared_ptr<const Content> content;
    QByteArray held;
    bool heldAscii = false;
    const auto knownOrHeld = [&]() {
        auto words = known(content);
        if (!words && !content) {
            QMutexLocker lock(&s.mutex);
            if (Entry* e = Current(s, key, stamp)) {
                held = e->bytes;
                heldAscii = e->ascii;
            }
        }
        return words;
    };
    if (auto words = knownOrHeld()) return words;
    // One build at a time: a second asker for the same file waits for the first one's answer.
    static QMutex building;
    QMutexLocker buildLock(&building);
    if (auto words = knownOrHeld()) return words;
    std::shared_ptr<const AsciiIdentifiers> words;
    if (content) {
        words = std::make_shared<const AsciiIdentifiers>(QStringView(content->Text));
    } else {
        QByteArray bytes = held;
        bool ascii = heldAscii;
        if (bytes.isNull()) {
            try {
                bytes = FileUtil::ReadAllBytes(path, &ascii);
            } catch (const FileError&) {
                return nullptr;
            }
            QMutexLocker lock(&s.mutex);
            ++s.reads;
        }
        // In UTF-8 every byte of a character beyond ASCII is one too: the bytes show the
        // identifiers as the text does. Other encodings are decoded first.
        const TextEncoding encoding = ascii ? TextEncoding::Ascii : FileUtil::DetectEncoding(bytes);
        const bool utf8 = encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8 ||
                          encoding == TextEncoding::Utf8Bom;
        if (utf8) words = std::make_shared<const AsciiIdentifiers>(QByteArrayView(bytes));
        else words = std::make_shared<const AsciiIdentifiers>(QStringView(FileUtil::DecodeText(bytes)));
    }
    QMutexLocker lock(&s.mutex);
    Place(s, key, stamp).words = words;
    return words;
}

SavedText::FileState SavedText::StateOf(const QString& path) {
    FileState state;
    if (const auto located = Locate(path)) {
        state.Key = located->first;
        state.Size = located->second.size;
        state.Written = located->second.written;
        state.Valid = true;
    }
    return state;
}

namespace {

// Whether the file is still in the state `before` a reader saw it in.
bool StillAsRead(const SavedText::FileState& before) {
    if (!before.Valid) return false;
    // A write since `before` makes what was read that of an older state.
    const auto now = Locate(before.Key);
    return now && now->first == before.Key && now->second == Stamp{before.Size, before.Written};
}

}  // namespace

void SavedText::Provide(const FileState& before, const QByteArray& bytes, bool ascii) {
    if (std::uintmax_t(bytes.size()) != before.Size || !StillAsRead(before)) return;
    if (bytes.size() / 2 > kBudgetChars) return;
    const Stamp stamp{before.Size, before.Written};
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    Entry& e = Place(s, before.Key, stamp);
    if (e.content) return;
    s.chars -= CharsOf(e);
    e.bytes = bytes;
    e.ascii = ascii;
    s.chars += CharsOf(e);
    Trim(s);
}

void SavedText::ProvideIdentifiers(const FileState& before, std::shared_ptr<const AsciiIdentifiers> words) {
    if (!words || !StillAsRead(before)) return;
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    Entry& e = Place(s, before.Key, Stamp{before.Size, before.Written});
    if (!e.words) e.words = std::move(words);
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
