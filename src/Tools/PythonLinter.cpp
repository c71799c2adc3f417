/*
 * Runs a Python checker as a child process and turns its output into a text report with CRLF line
 * ends. Lint rejects a path that is no regular file, then probes flake8 and goes to LintFlake8 or
 * LintPyCompile. Both take the same path: Start, Finish, DecodeOutput, then a formatter that works
 * on plain strings and starts no process. LintFlake8 can also start the interpreter through
 * Compiles, because the answer decides which findings are errors. The one shared state is the
 * flake8 command, read and written under a mutex.
 */
#include "Tools/PythonLinter.h"

#include "Tools/PythonRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <mutex>
#include <variant>

namespace {
std::mutex g_mutex;
QString g_flake8 = QString::fromLatin1(PythonLinter::DefaultFlake8);

const QString kEol = QStringLiteral("\r\n");
const QString kResults = QStringLiteral("# ———————————————— lint results ————————————————");

QString Line(const QString& text) { return text + kEol; }

// Splitting at either character and dropping empty parts lets LF, CR and CRLF output give the same
// list: "a\r\nb" yields "a" and "b", without an empty part between them.
QStringList NonEmptyParts(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

// Starts the program in the file's folder; false when it did not start.
bool Start(QProcess& proc, const QString& program, const QStringList& args, const QString& folder) {
    proc.setProgram(program);
    proc.setArguments(args);
    if (!folder.isEmpty()) proc.setWorkingDirectory(folder);
    proc.start(QIODevice::ReadOnly);
    return proc.waitForStarted();
}

// Waits for the exit; a process still running is killed and reaped. False on a time-out.
bool Finish(QProcess& proc, int ms) {
    // waitForFinished also returns false for a process that had already ended before the call, so
    // the state is checked before this counts as a time-out.
    if (proc.waitForFinished(ms) || proc.state() == QProcess::NotRunning) return true;
    proc.kill();
    // The second wait lets the killed child be reaped before the caller's QProcess goes out of
    // scope. It is bounded, so a child that does not die delays the caller by a second at most.
    proc.waitForFinished(1000);
    return false;
}

QString MissingFile(const QString& path) {
    // A null path prints as "(null)", while an empty or blank one is printed as it is, so the two
    // can be told apart in the report.
    return Line(QStringLiteral("# ❌ 文件不存在: ") + (path.isNull() ? QStringLiteral("(null)") : path));
}
}  // namespace

QString PythonLinter::Flake8Path() {
    std::lock_guard lock(g_mutex);
    // The return value is copied while the lock is still held, so a caller keeps a consistent
    // string even if the path is set again right after.
    return g_flake8;
}
void PythonLinter::SetFlake8Path(const QString& path) {
    std::lock_guard lock(g_mutex);
    g_flake8 = path;
}
void PythonLinter::ResetFlake8Path() { SetFlake8Path(QString::fromLatin1(DefaultFlake8)); }

QString PythonLinter::DecodeOutput(const QByteArray& bytes) {
    // Bytes that are not valid UTF-8 become replacement characters, so output in another encoding
    // still gives a report.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QString PythonLinter::Lint(const QString& path, const Options& options) {
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) return MissingFile(path);
    // The probe runs on each call, so a flake8 installed or reconfigured meanwhile is picked up;
    // the price is one extra process start per lint.
    return HasFlake8(options.ProbeMs) ? LintFlake8(path, options) : LintPyCompile(path, options);
}

bool PythonLinter::HasFlake8(int waitMs) {
    QProcess proc;
    if (!Start(proc, Flake8Path(), {QStringLiteral("--version")}, {})) return false;
    if (!Finish(proc, waitMs)) return false;
    // The exit status comes first because the exit code means nothing after a crash.
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// The shape has to stay in step with the pattern in CountFindings. For example ("a.py", 3, false,
// "[flake8/E501] too long") gives "a.py:3: warning: [flake8/E501] too long" and a line end.
QString PythonLinter::FindingLine(const QString& name, int line, bool error, const QString& rest) {
    return Line(name + u':' + QString::number(line) + (error ? QStringLiteral(": error: ") : QStringLiteral(": warning: ")) +
                rest);
}

PythonLinter::Tally PythonLinter::CountFindings(const QString& report) {
    // The first character may not be "#", which keeps the report's own header and summary lines
    // out of the count. The tag in brackets is required too, so other text of the form "name:3:
    // error:" is not counted.
    static const QRegularExpression line(QStringLiteral("^[^#\\r\\n].*?:\\d+: (error|warning): \\[(?:flake8/|py_compile\\])"),
                                         QRegularExpression::MultilineOption);
    Tally t;
    for (const QRegularExpressionMatch& m : line.globalMatch(report)) (m.capturedView(1) == u"error" ? t.Errors : t.Warnings)++;
    return t;
}

QString PythonLinter::FormatFlake8(const QString& rawOut, const QString& rawErr, int exitCode, const QString& name,
                                   std::optional<bool> compiles) {
    // Captures line, code and message and drops the column: "a.py:3:80: E501 line too long" gives
    // 3, "E501" and "line too long". The lazy start passes over a drive letter, since its colon is
    // not followed by two numbers.
    static const QRegularExpression finding(QStringLiteral("^.+?:(\\d+):\\d+:\\s*(\\w\\d+)\\s+(.+)$"));
    const QString out = rawOut.trimmed();
    const QString err = rawErr.trimmed();
    QString r;
    // A failing exit code without output also goes this way, so the report does not claim that no
    // issues were found.
    if (!out.isEmpty() || exitCode != 0) {
        struct Finding {
            int Line;
            QString Code, Message;
        };
        // Findings are collected first and written in a second pass, because one E9 code further
        // down can change the severity of those before it. Unrecognised lines stay in the same
        // list to keep the output order.
        QList<std::variant<QString, Finding>> parts;
        bool syntax = false;  // flake8's own compile failure (E9xx)
        for (const QString& part : NonEmptyParts(out)) {
            const QString line = part.trimmed();
            const QRegularExpressionMatch m = finding.match(line);
            bool ok = false;
            // A line number too large for int leaves ok false, and the line is then kept as plain
            // text like one that does not match.
            const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
            if (!ok) {
                parts.append(line);
                continue;
            }
            parts.append(Finding{n, m.captured(2), m.captured(3)});
            syntax = syntax || m.captured(2).startsWith(QLatin1StringView("E9"));
        }
        // Style codes are never errors; on a file that does not compile, the compile failures and
        // pyflakes' findings are.
        const bool compiled = compiles.value_or(!syntax);
        int errors = 0, warnings = 0;
        for (const auto& part : parts) {
            if (const QString* text = std::get_if<QString>(&part)) {
                r += Line(QStringLiteral("# ") + *text);
                continue;
            }
            const Finding& f = std::get<Finding>(part);
            // With compiled false, E999 and F821 are errors while E501 stays a warning; with
            // compiled true all three are warnings.
            const bool isError = !compiled && (f.Code.startsWith(QLatin1StringView("E9")) || f.Code.startsWith(u'F'));
            (isError ? errors : warnings)++;
            r += FindingLine(name, f.Line, isError, QStringLiteral("[flake8/") + f.Code + QStringLiteral("] ") + f.Message);
        }
        r += kEol;
        // When both counts are zero, as with unrecognised text alone, no summary line is written.
        if (errors > 0) r += Line(QStringLiteral("# ❌ %1 err, ⚠ %2 warn").arg(errors).arg(warnings));
        else if (warnings > 0) r += Line(QStringLiteral("# ⚠ %1 warn").arg(warnings));
    } else {
        r += Line(QStringLiteral("✅ flake8: No issues found")) + kEol +
             Line(QStringLiteral("# Checks: PEP8 style + PyFlakes logic + McCabe complexity"));
    }
    if (!err.isEmpty()) r += kEol + Line(QStringLiteral("# ———————————————— stderr ————————————————")) + Line(err);
    return r;
}

QString PythonLinter::FormatPyCompile(const QString& rawOut, const QString& rawErr, int exitCode, const QString& name) {
    static const QRegularExpression location(QStringLiteral("File\\s+\"([^\"]+)\",\\s*line\\s+(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The one-line form of an indentation or syntax error: "Sorry: IndentationError: ... (a.py, line 3)".
    static const QRegularExpression oneLine(QStringLiteral("\\(([^()]+), line (\\d+)\\)\\s*$"));
    const QString out = rawOut.trimmed();
    const QString err = rawErr.trimmed();
    if (out.isEmpty() && err.isEmpty() && exitCode == 0) return Line(QStringLiteral("✅ py_compile: No syntax errors found"));
    QString r;
    int count = 0;
    // Standard error is preferred and standard output is used just when it is empty; text on
    // standard output beside an error is left out of the report.
    for (const QString& raw : NonEmptyParts(err.isEmpty() ? out : err)) {
        const QString part = raw.trimmed();
        if (part.isEmpty()) continue;
        QRegularExpressionMatch m = location.match(part);
        if (!m.hasMatch()) m = oneLine.match(part);
        bool ok = false;
        const int n = m.hasMatch() ? m.captured(2).toInt(&ok) : 0;
        if (ok) {
            r += FindingLine(name, n, true, QStringLiteral("[py_compile] ") + part);
            ++count;
        } else if (!part.startsWith(u'^') && (part.contains(QLatin1StringView("Error")) || part.contains(QLatin1StringView("error")))) {
            // Lines without a location are kept when they mention an error, such as "SyntaxError:
            // invalid syntax". The echoed source line and the caret line are normally dropped, and
            // none of these lines adds to the count.
            r += Line(QStringLiteral("# ") + part);
        }
    }
    r += kEol;
    if (count > 0) r += Line(QStringLiteral("# ❌ %1 issue(s) found").arg(count));
    return r;
}

QString PythonLinter::LintFlake8(const QString& path, const Options& options) {
    const QFileInfo info(path);
    QString r = Line(QStringLiteral("# 🔍 flake8 \"") + info.fileName() + u'"') + Line(kResults);
    QStringList args;
    if (options.Isolated) args << QStringLiteral("--isolated");
    // The path is made absolute because the child runs in the file's folder, where a path relative
    // to this process would point elsewhere.
    args << info.absoluteFilePath();
    QProcess proc;
    if (!Start(proc, Flake8Path(), args, info.absolutePath())) {
        // The command can fail to start even after a good probe, for instance when it was changed
        // in between. The fallback report is appended, so the result then carries both headers.
        if (proc.error() == QProcess::FailedToStart)
            return r + Line(QStringLiteral("# ⚠️ flake8 unavailable, falling back to py_compile...")) +
                   LintPyCompile(path, options);
        return r + Line(QStringLiteral("# ❌ flake8 error: ") + proc.errorString());
    }
    if (!Finish(proc, options.LintMs)) return r + Line(QStringLiteral("# ⚠️ Check timeout"));
    // A crash is mapped to -1, so that the formatter's test for a non-zero code treats it as a
    // failure.
    const int code = proc.exitStatus() == QProcess::CrashExit ? -1 : proc.exitCode();
    const QString out = DecodeOutput(proc.readAllStandardOutput());
    // Without findings there is no severity to settle, so the interpreter is not started.
    // Otherwise Compiles may wait up to LintMs again, which can double the time of the whole call.
    const std::optional<bool> compiles = out.trimmed().isEmpty() ? std::optional<bool>(true) : Compiles(path, options);
    return r + FormatFlake8(out, DecodeOutput(proc.readAllStandardError()), code, info.fileName(), compiles);
}

QString PythonLinter::LintPyCompile(const QString& path, const Options& options) {
    const QFileInfo info(path);
    QString r = Line(QStringLiteral("# 🔍 python -m py_compile \"") + info.fileName() + u'"') + Line(kResults);
    const QString python = PythonRunner::PythonPath();
    // -I: neither the file's folder nor PYTHON* variables reach the module path.
    const QStringList args{QStringLiteral("-I"),  QStringLiteral("-X"),         QStringLiteral("utf8"),
                           QStringLiteral("-m"),  QStringLiteral("py_compile"), info.absoluteFilePath()};
    QProcess proc;
    if (!Start(proc, python, args, info.absolutePath())) {
        if (proc.error() == QProcess::FailedToStart)
            return r + Line(QStringLiteral("# ❌ Python not found: \"") + python + u'"') +
                   Line(QStringLiteral("# Please configure python.exe in Settings → Python Path"));
        return r + Line(QStringLiteral("# ❌ Lint error: ") + proc.errorString());
    }
    if (!Finish(proc, options.LintMs)) return r + Line(QStringLiteral("# ⚠️ Timeout"));
    const int code = proc.exitStatus() == QProcess::CrashExit ? -1 : proc.exitCode();
    return r + FormatPyCompile(DecodeOutput(proc.readAllStandardOutput()), DecodeOutput(proc.readAllStandardError()), code,
                               info.fileName());
}

std::optional<bool> PythonLinter::Compiles(const QString& path, const Options& options) {
    // py_compile's own check, without the .pyc it would leave beside the file.
    static const QString check =
        QStringLiteral("import sys; compile(open(sys.argv[1], 'rb').read(), sys.argv[1], 'exec', dont_inherit=True)");
    const QFileInfo info(path);
    QProcess proc;
    if (!Start(proc, PythonRunner::PythonPath(),
               {QStringLiteral("-I"), QStringLiteral("-X"), QStringLiteral("utf8"), QStringLiteral("-c"), check,
                info.absoluteFilePath()},
               info.absolutePath()))
        return std::nullopt;
    // A time-out or a crash says nothing about the source, so it gives no answer rather than
    // false; FormatFlake8 then judges by the E9 codes.
    if (!Finish(proc, options.LintMs) || proc.exitStatus() != QProcess::NormalExit) return std::nullopt;
    // An uncaught exception, such as the SyntaxError that compile raises, makes the interpreter
    // exit with a non-zero code.
    return proc.exitCode() == 0;
}
