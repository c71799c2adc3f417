#pragma once

#include <QString>

// Lints Python documents with flake8. The flake8 command is process-wide.
class PythonLinter {
public:
    static constexpr const char* DefaultFlake8 = "flake8";

    static QString Flake8Path();
    static void SetFlake8Path(const QString& path);
    static void ResetFlake8Path();
};
