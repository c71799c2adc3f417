#include "Tools/PythonLinter.h"

namespace {
QString g_flake8 = QString::fromLatin1(PythonLinter::DefaultFlake8);
}

QString PythonLinter::Flake8Path() { return g_flake8; }
void PythonLinter::SetFlake8Path(const QString& path) { g_flake8 = path; }
void PythonLinter::ResetFlake8Path() { g_flake8 = QString::fromLatin1(DefaultFlake8); }
