#pragma once

#include <QString>
#include <QTemporaryDir>

// A document's text as a file for a tool that reads files: prefix + 32 lower-case hex digits +
// suffix (an untitled document), or the document's file name (a modified one), alone in a fresh
// owner-only folder under the temporary folder. The folder and the file go when the object does.
class TempSourceFile {
public:
    // Throws std::runtime_error (FileError when the write fails) with a message for the user.
    TempSourceFile(const QString& prefix, const QString& suffix, const QString& text);
    // A copy of a document's text under the document's own file name.
    TempSourceFile(const QString& fileName, const QString& text);
    TempSourceFile(const TempSourceFile&) = delete;
    TempSourceFile& operator=(const TempSourceFile&) = delete;

    const QString& Path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
