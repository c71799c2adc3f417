#pragma once

#include <QString>

struct PythonRunWaits {
    int RunMs = 30000;  // then the script is left running
};

// Runs Python scripts. The interpreter command is process-wide and also read by the linter; it is
// set on the user-interface thread and read once per call by the workers.
class PythonRunner {
public:
    static constexpr const char* DefaultPython = "python3";  // Debian has no "python"

    static QString PythonPath();
    static void SetPythonPath(const QString& path);
    static void ResetPythonPath();

    using Waits = PythonRunWaits;

    // Runs the script in its folder with the extra arguments split as a command line does and
    // returns the report; blocks the calling worker thread. A script still running after the wait
    // keeps running; its output is drained and its handle released when it ends, or when the
    // application object goes.
    static QString Run(const QString& path, const QString& extraArguments = {}, Waits waits = {});

    // The report of a script that exited.
    static QString FormatRun(const QString& header, const QString& out, const QString& err, int exitCode);
    // The report header of a run: the program line and the divider.
    static QString RunHeader(const QString& fileName, const QString& extraArguments);

    // Scripts left running by Run whose handles are still held.
    static int HeldScripts();

    static constexpr const char* kSuccessPrefix = "# ✅ Run success (exit ";
};
