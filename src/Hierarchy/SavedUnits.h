#pragma once

#include "Hierarchy/DesignUnits.h"

#include <QString>

#include <memory>

// What each file gives of its design units (`DesignUnits::Scan` of its text as saved on disk), read
// and scanned again only when the file's size or last write time changes. Bounded in memory, the
// least recently asked for going first. Thread-safe.
class SavedUnits {
public:
    // The units of the file as saved; null when it is no readable file.
    static std::shared_ptr<const DesignUnits::FileUnits> Of(const QString& path);
    // Files read from disk since the start (an answer the store held is not counted).
    static long long DiskReads();
    static void Clear();
    // Characters of names kept at most, over all files; a file with more is scanned but not kept.
    static constexpr qsizetype kBudgetChars = qsizetype(32) << 20;
};
