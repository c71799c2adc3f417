#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Small file helpers for tests that work on real files in a temporary folder.
namespace TestFiles {

// Writes the bytes to dir/name and returns the path; the test fails when the file cannot be written.
inline QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Conditions that hold for every user, root included.

// A folder below a regular file: nothing can be made there (ENOTDIR).
inline QString UnwritableFolder(const QTemporaryDir& dir) {
    Write(dir, "a-file", "");
    return dir.filePath("a-file/folder");
}

// A regular file whose every read fails (EIO): the first page of the process's own memory.
inline QString UnreadableFile() { return QStringLiteral("/proc/self/mem"); }

// A file name that leaves no room for a longer one beside it (NAME_MAX): a file cannot be
// written in place of it through a temporary beside it.
inline QString NameWithoutRoomBeside() { return QString(250, u'n') + QStringLiteral(".v"); }

}  // namespace TestFiles
