/*
 * Keeps a set's lists free of duplicates, with constraint files behind the rest, and finds or
 * creates the set belonging to a filelist.
 */
#include "Hierarchy/FileSet.h"

#include "Base/FileKinds.h"

bool FileSet::AddFile(const QString& path) {
    if (path.isEmpty() || Files.contains(path)) return false;
    if (FileKinds::Is(FileKind::Xdc, path))
        Files.append(path);
    else
        Files.insert(InsertIndexFor(), path);
    return true;
}

int FileSet::InsertIndexFor() const {
    // With {a.v, b.v, c.xdc} the answer is 2, so new sources keep their order of arrival.
    for (int i = 0; i < Files.size(); ++i)
        if (FileKinds::Is(FileKind::Xdc, Files.at(i))) return i;
    return static_cast<int>(Files.size());
}

bool FileSet::AddMissing(const QString& path) {
    if (path.isEmpty() || Missing.contains(path)) return false;
    Missing.append(path);
    return true;
}

bool FileSet::RemoveFile(const QString& path) { return Files.removeAll(path) > 0; }

FileSet& FileSet::Upsert(QList<FileSet>& sets, const QString& filelistPath, const QString& name) {
    for (FileSet& set : sets) {
        if (set.SourcePath != filelistPath) continue;
        set.Files.clear();
        set.Missing.clear();
        set.IncludeDirs.clear();
        set.Defines.clear();
        return set;
    }
    FileSet set;
    set.Name = name;
    set.SourcePath = filelistPath;
    sets.append(set);
    // The reference points into sets and lasts until that list next changes.
    return sets.last();
}
