#pragma once

#include <QByteArray>
#include <QString>

struct PythonLintOptions {
    // Keeps flake8 from reading configuration around the file (a file in a shared folder).
    bool Isolated = false;
    int ProbeMs = 3000;
    int LintMs = 15000;
};

// Lints Python files with flake8, or with the interpreter's py_compile when flake8 does not
// answer. The flake8 command is process-wide, set on the user-interface thread and read once per
// call by the workers. Finding lines take the report form "error:.v_<line>: ...".
class PythonLinter {
public:
    static constexpr const char* DefaultFlake8 = "flake8";

    static QString Flake8Path();
    static void SetFlake8Path(const QString& path);
    static void ResetFlake8Path();

    using Options = PythonLintOptions;

    // Blocks the calling worker thread while the programs run.
    static QString Lint(const QString& path, const Options& options = {});
    static bool HasFlake8(int waitMs = 3000);
    static QString LintFlake8(const QString& path, const Options& options = {});
    static QString LintPyCompile(const QString& path, const Options& options = {});

    // The report bodies from the programs' output (after the header lines).
    static QString FormatFlake8(const QString& out, const QString& err, int exitCode);
    static QString FormatPyCompile(const QString& out, const QString& err, int exitCode);

    static QString DecodeOutput(const QByteArray& bytes);
};
