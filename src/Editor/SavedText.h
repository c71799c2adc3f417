#pragma once

#include <QString>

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
    // Files read from disk since the start (a read the cache answered is not counted).
    static long long DiskReads();
    static void Clear();
    // Decoded characters kept at most, over all files; a larger file is read but not kept.
    static constexpr qsizetype kBudgetChars = qsizetype(192) << 20;
};
