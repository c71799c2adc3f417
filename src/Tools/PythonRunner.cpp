#include "Tools/PythonRunner.h"

namespace {
QString g_python = QString::fromLatin1(PythonRunner::DefaultPython);
}

QString PythonRunner::PythonPath() { return g_python; }
void PythonRunner::SetPythonPath(const QString& path) { g_python = path; }
void PythonRunner::ResetPythonPath() { g_python = QString::fromLatin1(DefaultPython); }
