#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

class AsciiIdentifiers;

// The decoded content of files as saved on disk, read and decoded again only when a file's size
// or last write time changes. Shared by the threads that track signals through saved files;
// bounded in memory, the least recently read file going first. Thread-safe.
class SavedText {
public:
    struct Content {
        QString Text;
        bool Ascii = false;  // every byte of the file is below 0x80
    };
    // The file's content; null when it cannot be read.
    static std::shared_ptr<const Content> Read(const QString& path);
    // The file's identifiers of ASCII letters, digits and "_", built once per change of the file
    // from its bytes, or from its content when that is held; null when it cannot be read. A
    // file in UTF-8 is not decoded for them.
    static std::shared_ptr<const AsciiIdentifiers> Identifiers(const QString& path);
    // A file's path as the store keys it with its size and last write time; not `Valid` when it
    // is no readable file.
    struct FileState {
        QString Key;
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Written;
        bool Valid = false;
    };
    static FileState StateOf(const QString& path);
    // The bytes a reader of the file got, the file being in `before` (taken before the read) and
    // still so now: the store answers from them instead of reading the file again. `ascii`: every
    // byte is below 0x80. The bytes are shared, not copied.
    static void Provide(const FileState& before, const QByteArray& bytes, bool ascii);
    // The identifiers a reader of the file built, as Provide does for bytes.
    static void ProvideIdentifiers(const FileState& before, std::shared_ptr<const AsciiIdentifiers> words);
    // A reader that does not keep the bytes it read copies them for the store only up to this size:
    // a copy of a larger file costs more than a later read would.
    static constexpr qsizetype kCopyBytes = qsizetype(16) << 20;
    // Files read from disk since the start (a read the cache answered is not counted).
    static long long DiskReads();
    static void Clear();
    // Decoded characters kept at most, over all files; a larger file is read but not kept.
    static constexpr qsizetype kBudgetChars = qsizetype(192) << 20;
};
