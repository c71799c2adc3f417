#include "Platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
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
    const QString beside = QDir(ProgramDir()).filePath(relative);
    QFileInfo prog(ProgramDir());
    if (prog.isDir() && prog.isWritable()) return QDir::cleanPath(beside);
    return QDir::cleanPath(DataRoot() + "/tarvik/" + relative);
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
