#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct PythonLintOptions {
    // Keeps flake8 from reading configuration around the file (a file in a shared folder).
    bool Isolated = false;
    int ProbeMs = 3000;
    int LintMs = 15000;
};

// Lints Python files with flake8, or with the interpreter's py_compile when flake8 does not
// answer. The flake8 command is process-wide, set on the user-interface thread and read once per
// call by the workers. Finding lines name the file: "<name>:<line>: warning: ..."; only what keeps
// the file from compiling is an error.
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

    // Whether the interpreter compiles the file; none when it cannot be asked.
    static std::optional<bool> Compiles(const QString& path, const Options& options = {});

    // The report bodies from the programs' output (after the header lines), for the file `name`.
    // flake8's codes are warnings on a file that compiles (none: judged by flake8's E9 codes).
    static QString FormatFlake8(const QString& out, const QString& err, int exitCode, const QString& name,
                                std::optional<bool> compiles = std::nullopt);
    static QString FormatPyCompile(const QString& out, const QString& err, int exitCode, const QString& name);
    // The error and warning lines of a report.
    struct Tally {
        int Errors = 0;
        int Warnings = 0;
    };
    static Tally CountFindings(const QString& report);
    // One finding line of a report.
    static QString FindingLine(const QString& name, int line, bool error, const QString& rest);

    static QString DecodeOutput(const QByteArray& bytes);
};
