/*
 * Answers from a process-wide store when the file's size and write time still match the stored
 * ones, and reads and scans the file otherwise. The store's mutex is held for the lookup and again
 * for the insertion, but not for the read and scan between them. A slow file therefore does not
 * block other callers, though two threads may scan the same file at once.
 */
#include "Hierarchy/SavedUnits.h"

#include "Text/FileUtil.h"
#include "Text/SavedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <list>

namespace {

struct Entry {
    QString key;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::shared_ptr<const DesignUnits::FileUnits> units;
    qsizetype chars = 0;
};

// Between locked sections each entry has one iterator in byKey and chars is the sum over the
// entries, so an insertion or removal must change all three.
struct Store {
    QMutex mutex;
    std::list<Entry> entries;  // most recently asked for first
    QHash<QString, std::list<Entry>::iterator> byKey;
    qsizetype chars = 0;
    long long reads = 0;
};

Store& TheStore() {
    static Store s;
    return s;
}

// What an entry holds, in characters, a name's share of its set and the entry's own counted as a
// few more.
qsizetype CharsOf(const DesignUnits::FileUnits& u) {
    constexpr qsizetype kPerName = 8, kPerEntry = 64;
    qsizetype chars = kPerEntry;
    for (const QSet<QString>* names : {&u.Words, &u.Macros, &u.MacroUses})
        for (const QString& n : *names) chars += n.size() + kPerName;
    for (const QString& n : u.Defined) chars += n.size() + kPerName;
    return chars;
}

// Under the store's lock.
void Drop(Store& s, std::list<Entry>::iterator it) {
    s.chars -= it->chars;
    s.byKey.remove(it->key);
    // Last, because the key and size above are read from the entry.
    s.entries.erase(it);
}

}  // namespace

std::shared_ptr<const DesignUnits::FileUnits> SavedUnits::Of(const QString& path) {
    // The state seen before the read: a write during it shows as a change at the next call.
    const SavedText::FileState state = SavedText::StateOf(path);
    Store& s = TheStore();
    {
        QMutexLocker lock(&s.mutex);
        const auto found =
            s.byKey.constFind(state.Valid ? state.Key : QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        if (found != s.byKey.cend()) {
            const auto it = *found;
            if (state.Valid && it->size == state.Size && it->written == state.Written) {
                // Splicing relinks the node in place, so the iterator held in byKey stays valid.
                s.entries.splice(s.entries.begin(), s.entries, it);
                return it->units;
            }
            Drop(s, it);
        }
    }
    if (!state.Valid) return nullptr;
    QFile file(state.Key);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    auto units = std::make_shared<const DesignUnits::FileUnits>(DesignUnits::Scan(FileUtil::DecodeText(bytes)));
    const qsizetype chars = CharsOf(*units);
    QMutexLocker lock(&s.mutex);
    ++s.reads;
    // An entry that passes here fits the budget alone, so the eviction loop below stops before it
    // reaches the new front.
    if (chars > kBudgetChars) return units;
    // Another thread may have stored this file since the first lock was released; without the drop
    // the list would hold two entries for one key.
    if (const auto found = s.byKey.constFind(state.Key); found != s.byKey.cend()) Drop(s, *found);
    s.entries.push_front(Entry{state.Key, state.Size, state.Written, units, chars});
    s.byKey.insert(state.Key, s.entries.begin());
    s.chars += chars;
    while (s.chars > kBudgetChars) Drop(s, std::prev(s.entries.end()));
    return units;
}

long long SavedUnits::DiskReads() {
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    return s.reads;
}

void SavedUnits::Clear() {
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    s.entries.clear();
    s.byKey.clear();
    s.chars = 0;
}
