#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One group of project files, usually one filelist: HDL files ahead of constraint files, and the
// files the filelist names but the disk lacks. Paths compare exactly; an empty text stands for none.
struct FileSet {
    QString Name;
    QString SourcePath;  // the filelist; empty for the directly added files
    QStringList Files;
    QStringList Missing;
    QString ManualTop;   // empty: automatic
    // What the filelist gives its files: include folders (full paths) for preprocessing and the
    // compiler, and macros (name, value) in order.
    QStringList IncludeDirs;
    QList<QPair<QString, QString>> Defines;
    // What the filelist left unread (undefined variables, wildcards that matched nothing), as the
    // panel shows it under the set.
    QStringList Notes;

    // False for an empty path or one already listed. Constraint files go last.
    bool AddFile(const QString& path);
    // Where a non-constraint file goes: before the first constraint file.
    int InsertIndexFor() const;
    bool AddMissing(const QString& path);
    // Removes every equal entry of Files.
    bool RemoveFile(const QString& path);
    // The set of that filelist, emptied (name and top kept), or a new one appended.
    static FileSet& Upsert(QList<FileSet>& sets, const QString& filelistPath, const QString& name);
};
