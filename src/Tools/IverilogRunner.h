#pragma once

#include "Tools/LintResult.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <stop_token>

// What a run tells the compiler besides the files: the folder it runs in (empty: the first file's),
// the folders searched for included files ("-I") and the macros it defines ("-D", «NAME» or
// «NAME=value»), in that order; the modules elaborated as the roots ("-s"; none: every module
// that nothing instantiates); and the files compiled ahead of the checked ones. `SetFiles`
// are the files of the document's file set, in set order: the lint service takes ahead of the
// document those that define the packages, interfaces and macros it uses.
struct IverilogOptions {
    QString Folder;
    QStringList IncludeDirs;
    QStringList Defines;
    QStringList Roots;
    QStringList Ahead;
    QStringList SetFiles;
};

// Runs the Icarus Verilog compiler for syntax and elaboration checks only (the output goes to the
// null device) and turns its messages into lint findings. An empty executable path means the
// "iverilog" on PATH. The path and the flag may be set from the user-interface thread while
// workers run; each run copies them at its start.
class IverilogRunner {
public:
    IverilogRunner(QString executablePath, int timeoutMs, bool implicitNetCheck);

    QString ExecutablePath() const;
    void SetIverilogPath(const QString& path);

    int TimeoutMs() const { return m_timeoutMs; }

    bool ImplicitNetCheck() const;
    void SetImplicitNetCheck(bool on);

    // A non-blank path naming a file, or, for an empty path, an "iverilog" found on PATH.
    bool IsAvailable() const;

    // Checks one file and adds its findings to `result`. When `cancel` has been asked to stop by the
    // time the compiler ends, nothing is added. A finding's source is the absolute path of its file;
    // a non-zero exit without an error finding is one, made of the compiler's first lines.
    void RunIverilog(const QString& path, LintResult& result, std::stop_token cancel = {},
                     const IverilogOptions& options = {}) const;
    // Checks a non-empty list of files in one run; a module defined twice is a warning. When the
    // compiler stopped before it elaborated the files, `StoppedAt` says why.
    LintResult RunIverilogMulti(const QStringList& files, const IverilogOptions& options = {}) const;

    // Turns the compiler's output into findings and raw lines of `result`. A line number past the
    // 32-bit range ends the parse with a failure in `Error`; what was added before stays.
    // Located lines without a severity word that the parse drops go to `unclassified` as errors when
    // given (they are errors of a run that failed).
    static void ParseIverilogOutput(const QString& output, LintResult& result, bool implicitNetCheck,
                                    bool multiFile, QList<LintResultItem>* unclassified = nullptr);

    static constexpr const char* kFailurePrefix = "iverilog 调用异常: ";

private:
    struct Settings {
        QString program;
        bool implicitNet;
    };
    Settings Snapshot() const;
    // The program a run starts: the set path, or the "iverilog" on PATH for an empty one.
    static QString ResolveProgram(const QString& path);
    void Run(const QStringList& files, LintResult& result, bool multiFile, const std::stop_token& cancel,
             const IverilogOptions& options) const;

    mutable std::mutex m_mutex;
    QString m_path;
    const int m_timeoutMs;
    bool m_implicitNet;
};
