#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One finding of a lint run.
struct LintResultItem {
    QString Severity;             // "error" or "warning" (engine findings: whatever the engine said)
    QString Message;              // engine and rule findings start with "[id] "
    QString Source;               // "programmatic", or the file the compiler named ("iverilog" when none)
    std::optional<QString> Rule;  // check or rule id; none for compiler findings
    int Line = 0;                 // 1-based

    // The report's finding line: "severity:.v_line: message".
    QString ToString() const { return Severity + ":.v_" + QString::number(Line) + ": " + Message; }
};

// The findings of one lint run, owned by the command that asked for it.
struct LintResult {
    QList<LintResultItem> Errors;    // severity "error", in the order added
    QList<LintResultItem> Warnings;  // every other finding, in the order added
    QStringList RawLines;            // compiler output lines that are no finding
    std::optional<QString> Error;    // failure text of the run
    std::optional<QString> CompilerError;      // the compiler's failure, also in Error
    std::optional<QString> ProgrammaticError;  // the programmatic check's failure, also in Error
    QString CompiledFile;            // the file the single-file compiler run read (absolute)
    // Why the compiler stopped before it elaborated the files (errors it gave up on, an undefined
    // module), empty when it went through.
    QString StoppedAt;
    // The files of a project lint that no compiler run checked, with the reason.
    QList<std::pair<QString, QString>> NotChecked;
    bool TimedOut = false;           // the compiler was stopped at its time-out
    bool IverilogMissing = false;    // the compiler is not available, so it did not run
};
