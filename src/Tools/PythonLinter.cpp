#include "Tools/PythonLinter.h"

#include "Tools/PythonRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <mutex>

namespace {
std::mutex g_mutex;
QString g_flake8 = QString::fromLatin1(PythonLinter::DefaultFlake8);

const QString kEol = QStringLiteral("\r\n");
const QString kResults = QStringLiteral("# ———————————————— lint results ————————————————");

QString Line(const QString& text) { return text + kEol; }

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
    if (proc.waitForFinished(ms) || proc.state() == QProcess::NotRunning) return true;
    proc.kill();
    proc.waitForFinished(1000);
    return false;
}

QString MissingFile(const QString& path) {
    return Line(QStringLiteral("# ❌ 文件不存在: ") + (path.isNull() ? QStringLiteral("(null)") : path));
}
}  // namespace

QString PythonLinter::Flake8Path() {
    std::lock_guard lock(g_mutex);
    return g_flake8;
}
void PythonLinter::SetFlake8Path(const QString& path) {
    std::lock_guard lock(g_mutex);
    g_flake8 = path;
}
void PythonLinter::ResetFlake8Path() { SetFlake8Path(QString::fromLatin1(DefaultFlake8)); }

QString PythonLinter::DecodeOutput(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QString PythonLinter::Lint(const QString& path, const Options& options) {
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) return MissingFile(path);
    return HasFlake8(options.ProbeMs) ? LintFlake8(path, options) : LintPyCompile(path, options);
}

bool PythonLinter::HasFlake8(int waitMs) {
    QProcess proc;
    if (!Start(proc, Flake8Path(), {QStringLiteral("--version")}, {})) return false;
    if (!Finish(proc, waitMs)) return false;
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

QString PythonLinter::FormatFlake8(const QString& rawOut, const QString& rawErr, int exitCode) {
    static const QRegularExpression finding(QStringLiteral("^.+?:(\\d+):\\d+:\\s*(\\w\\d+)\\s+(.+)$"));
    const QString out = rawOut.trimmed();
    const QString err = rawErr.trimmed();
    QString r;
    if (!out.isEmpty() || exitCode != 0) {
        int errors = 0, warnings = 0;
        for (const QString& part : NonEmptyParts(out)) {
            const QString line = part.trimmed();
            const QRegularExpressionMatch m = finding.match(line);
            bool ok = false;
            const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
            if (!ok) {
                r += Line(QStringLiteral("# ") + line);
                continue;
            }
            const QString code = m.captured(2);
            const bool isError = code.startsWith(u'E') || code.startsWith(u'F');
            (isError ? errors : warnings)++;
            r += Line((isError ? QStringLiteral("error") : QStringLiteral("warning")) + QStringLiteral(":.v_") +
                      QString::number(n) + QStringLiteral(": [flake8/") + code + QStringLiteral("] ") + m.captured(3));
        }
        r += kEol;
        if (errors + warnings > 0) r += Line(QStringLiteral("# ❌ %1 err, ⚠ %2 warn").arg(errors).arg(warnings));
    } else {
        r += Line(QStringLiteral("✅ flake8: No issues found")) + kEol +
             Line(QStringLiteral("# Checks: PEP8 style + PyFlakes logic + McCabe complexity"));
    }
    if (!err.isEmpty()) r += kEol + Line(QStringLiteral("# ———————————————— stderr ————————————————")) + Line(err);
    return r;
}

QString PythonLinter::FormatPyCompile(const QString& rawOut, const QString& rawErr, int exitCode) {
    static const QRegularExpression location(QStringLiteral("File\\s+\"([^\"]+)\",\\s*line\\s+(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The one-line form of an indentation or syntax error: "Sorry: IndentationError: ... (a.py, line 3)".
    static const QRegularExpression oneLine(QStringLiteral("\\(([^()]+), line (\\d+)\\)\\s*$"));
    const QString out = rawOut.trimmed();
    const QString err = rawErr.trimmed();
    if (out.isEmpty() && err.isEmpty() && exitCode == 0) return Line(QStringLiteral("✅ py_compile: No syntax errors found"));
    QString r;
    int count = 0;
    for (const QString& raw : NonEmptyParts(err.isEmpty() ? out : err)) {
        const QString part = raw.trimmed();
        if (part.isEmpty()) continue;
        QRegularExpressionMatch m = location.match(part);
        if (!m.hasMatch()) m = oneLine.match(part);
        bool ok = false;
        const int n = m.hasMatch() ? m.captured(2).toInt(&ok) : 0;
        if (ok) {
            r += Line(QStringLiteral("error:.v_") + QString::number(n) + QStringLiteral(": [py_compile] ") + part);
            ++count;
        } else if (!part.startsWith(u'^') && (part.contains(QLatin1StringView("Error")) || part.contains(QLatin1StringView("error")))) {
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
    args << info.absoluteFilePath();
    QProcess proc;
    if (!Start(proc, Flake8Path(), args, info.absolutePath())) {
        if (proc.error() == QProcess::FailedToStart)
            return r + Line(QStringLiteral("# ⚠️ flake8 unavailable, falling back to py_compile...")) +
                   LintPyCompile(path, options);
        return r + Line(QStringLiteral("# ❌ flake8 error: ") + proc.errorString());
    }
    if (!Finish(proc, options.LintMs)) return r + Line(QStringLiteral("# ⚠️ Check timeout"));
    const int code = proc.exitStatus() == QProcess::CrashExit ? -1 : proc.exitCode();
    return r + FormatFlake8(DecodeOutput(proc.readAllStandardOutput()), DecodeOutput(proc.readAllStandardError()), code);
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
    return r + FormatPyCompile(DecodeOutput(proc.readAllStandardOutput()), DecodeOutput(proc.readAllStandardError()), code);
}
