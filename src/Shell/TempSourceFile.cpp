/*
 * Each constructor makes the folder first and writes the file last, so a finished object has its
 * file on disk.
 */
#include "Shell/TempSourceFile.h"

#include "Text/FileUtil.h"

#include <QDir>
#include <QUuid>

#include <stdexcept>

TempSourceFile::TempSourceFile(const QString& prefix, const QString& suffix, const QString& text)
    : m_dir(QDir::tempPath() + QStringLiteral("/tarvik-tool-XXXXXX")) {
    // Checked before the path is built, since without a folder m_dir has no place for the file.
    if (!m_dir.isValid()) throw std::runtime_error(m_dir.errorString().toStdString());
    m_path = m_dir.filePath(prefix + QUuid::createUuid().toString(QUuid::Id128) + suffix);
    FileUtil::WriteText(m_path, text);
}

TempSourceFile::TempSourceFile(const QString& fileName, const QString& text)
    : m_dir(QDir::tempPath() + QStringLiteral("/tarvik-tool-XXXXXX")) {
    if (!m_dir.isValid()) throw std::runtime_error(m_dir.errorString().toStdString());
    m_path = m_dir.filePath(fileName);
    FileUtil::WriteText(m_path, text);
}
