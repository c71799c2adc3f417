/*
 * Resolves the program's folders and carries a folder from beside the program over to the user's
 * data folder. Each root comes from a process-wide override when one is set, otherwise from Qt's
 * standard locations or the executable's folder. Nothing is cached, so a setter takes effect at
 * the next lookup.
 */
#include "Platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_configRoot;
QString g_dataRoot;
QString g_runtimeDir;
QString g_programDir;

QString DataRoot() {
    if (!g_dataRoot.isEmpty()) return g_dataRoot;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
}  // namespace

QString AppPaths::ConfigRoot() {
    if (!g_configRoot.isEmpty()) return g_configRoot;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString AppPaths::KorrinDir() { return ConfigRoot() + "/Korrin"; }

QString AppPaths::TarvikDir() { return ConfigRoot() + "/tarvik"; }

QString AppPaths::ProgramDir() {
    if (!g_programDir.isEmpty()) return g_programDir;
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::WritableProgramDir(const QString& relative) {
    return QDir::cleanPath(DataRoot() + "/tarvik/" + relative);
}

namespace {
// Stops at the first failure and leaves what it has copied so far; the caller clears that away.
// QFile::copy refuses an existing target, so nothing is overwritten.
bool CopyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    const QDir source(from);
    for (const QFileInfo& e : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(e.fileName());
        // Tested before isDir(), which follows links: a link to a parent folder would otherwise
        // make the recursion endless.
        if (e.isSymLink()) continue;
        if (e.isDir() ? !CopyTree(e.filePath(), target) : !QFile::copy(e.filePath(), target)) return false;
    }
    return true;
}
}  // namespace

bool AppPaths::MoveLegacyBesideProgram(const QString& relative) {
    const QString old = QDir::cleanPath(QDir(ProgramDir()).filePath(relative));
    const QString user = WritableProgramDir(relative);
    const QFileInfo oldInfo(old);
    // An existing user folder wins and is never merged with the old one. The two paths can be
    // equal when the roots are overridden.
    if (old == user || !oldInfo.isDir() || oldInfo.isSymLink() || QFileInfo::exists(user)) return false;
    // Only the parent is created, since the rename needs the target name itself to be free.
    if (!QDir().mkpath(QFileInfo(user).absolutePath())) return false;
    if (QDir().rename(old, user)) return true;
    // Another file system, or a program folder the user may not change: copy, then drop the old
    // folder where that is allowed. A half copy is taken back so the next start tries again.
    if (!CopyTree(old, user)) {
        QDir(user).removeRecursively();
        return false;
    }
    // The result is ignored: the copy is complete, and a leftover old folder is passed over next
    // time because the user's folder now exists.
    QDir(old).removeRecursively();
    return true;
}

QString AppPaths::RuntimeDir() {
    if (!g_runtimeDir.isEmpty()) return g_runtimeDir;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

void AppPaths::SetConfigRoot(const QString& dir) { g_configRoot = dir; }
void AppPaths::SetDataRoot(const QString& dir) { g_dataRoot = dir; }
void AppPaths::SetRuntimeDir(const QString& dir) { g_runtimeDir = dir; }
void AppPaths::SetProgramDir(const QString& dir) { g_programDir = dir; }
