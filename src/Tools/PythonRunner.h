#pragma once

#include <QString>

// Runs Python scripts. The interpreter command is process-wide and also read by the linter.
class PythonRunner {
public:
    static constexpr const char* DefaultPython = "python3";  // Debian has no "python"

    static QString PythonPath();
    static void SetPythonPath(const QString& path);
    static void ResetPythonPath();
};
