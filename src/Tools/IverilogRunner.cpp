#include "Tools/IverilogRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QRegularExpression& MessageLine() {
    static const QRegularExpression re(QStringLiteral(R"(^(.*?):(\d+):\s*(error|warning)?:?\s*(.*)$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A Windows path with drive letter, a line number and the blanks after it.
const QRegularExpression& DrivePathPrefix() {
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z]:\\.*?:\d+:\s*)"));
    return re;
}

QString StripDrivePath(const QString& s) {
    const QRegularExpressionMatch m = DrivePathPrefix().match(s);
    return m.hasMatch() ? s.mid(m.capturedLength()) : s;
}

bool IsNoise(const QString& line) {
    return line.contains(QLatin1StringView("Unknown module type")) || line.startsWith(QLatin1StringView("***")) ||
           line.contains(QLatin1StringView("error(s) during elaboration")) ||
           (line.contains(QLatin1StringView("referenced")) && line.contains(QLatin1StringView("times")));
}

QString Failure(const QString& message) { return QString::fromUtf8(IverilogRunner::kFailurePrefix) + message; }

}  // namespace

IverilogRunner::IverilogRunner(QString executablePath, int timeoutMs, bool implicitNetCheck)
    : m_path(std::move(executablePath)), m_timeoutMs(timeoutMs), m_implicitNet(implicitNetCheck) {}

QString IverilogRunner::ExecutablePath() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

void IverilogRunner::SetIverilogPath(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_path = path;
}

bool IverilogRunner::ImplicitNetCheck() const {
    std::lock_guard lock(m_mutex);
    return m_implicitNet;
}

void IverilogRunner::SetImplicitNetCheck(bool on) {
    std::lock_guard lock(m_mutex);
    m_implicitNet = on;
}

IverilogRunner::Settings IverilogRunner::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return {m_path, m_implicitNet};
}

QString IverilogRunner::ResolveProgram(const QString& path) {
    return path.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("iverilog")) : path;
}

bool IverilogRunner::IsAvailable() const {
    const QString path = ExecutablePath();
    if (path.isEmpty()) return !ResolveProgram(path).isEmpty();
    return !path.trimmed().isEmpty() && QFileInfo(path).isFile();
}

void IverilogRunner::RunIverilog(const QString& path, LintResult& result, std::stop_token cancel) const {
    Run({path}, result, false, cancel);
}

LintResult IverilogRunner::RunIverilogMulti(const QStringList& files) const {
    LintResult result;
    Run(files, result, true, {});
    return result;
}

void IverilogRunner::Run(const QStringList& files, LintResult& result, bool multiFile,
                         const std::stop_token& cancel) const {
    const Settings s = Snapshot();
    QStringList args{QStringLiteral("-g2012"), QStringLiteral("-Wall"), QStringLiteral("-Wimplicit"),
                     QStringLiteral("-Wportbind"), QStringLiteral("-o"), QProcess::nullDevice()};
    QString folder;
    for (const QString& f : files) {
        // Absolute, so no file name reads as an option.
        const QFileInfo info(f);
        args << info.absoluteFilePath();
        if (folder.isEmpty()) folder = info.absolutePath();
    }

    QProcess proc;
    proc.setProgram(ResolveProgram(s.program));
    proc.setArguments(args);
    proc.setWorkingDirectory(folder);
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(m_timeoutMs)) {
        result.Error = Failure(proc.errorString());
        return;
    }

    const bool running = !proc.waitForFinished(m_timeoutMs) && proc.state() != QProcess::NotRunning;
    bool timedOut = false;
    std::optional<QString> failure;
    if (running) {
        timedOut = proc.error() == QProcess::Timedout;
        if (!timedOut) failure = proc.errorString();
        proc.kill();
        proc.waitForFinished(1000);
    } else if (proc.exitStatus() == QProcess::CrashExit || proc.error() == QProcess::ReadError) {
        failure = proc.errorString();
    }
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    const QString err = QString::fromUtf8(proc.readAllStandardError());

    if (cancel.stop_requested()) return;
    if (timedOut) result.TimedOut = true;
    ParseIverilogOutput(out + u'\n' + err, result, s.implicitNet, multiFile);
    if (failure) result.Error = Failure(*failure);
}

void IverilogRunner::ParseIverilogOutput(const QString& output, LintResult& result, bool implicitNetCheck,
                                         bool multiFile) {
    const QStringList lines = output.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1StringView("I give up"))) continue;
        if (!implicitNetCheck && line.contains(QLatin1StringView("implicit definition"))) continue;
        if (IsNoise(line)) continue;

        const QRegularExpressionMatch m = MessageLine().match(line);
        if (!m.hasMatch()) {
            if (line.contains(QLatin1StringView("declared here")) || line.contains(QLatin1StringView("note:")))
                continue;
            result.RawLines << StripDrivePath(line);
            continue;
        }

        bool ok = false;
        const int lineNo = m.captured(2).toInt(&ok);
        if (!ok) {
            result.Error = Failure(QStringLiteral("line number out of range: ") + m.captured(2));
            return;
        }
        const QString word = m.captured(3).toLower();
        const QString text = m.captured(4);
        // The severity word decides; only a line without one is judged by its message.
        const bool isError = word == QLatin1StringView("error") ||
                             (word.isEmpty() && text.contains(QLatin1StringView("error"), Qt::CaseInsensitive));
        const bool isWarning = word == QLatin1StringView("warning");
        if (!isError && !isWarning) continue;

        LintResultItem item;
        item.Message = StripDrivePath(text);
        if (item.Message.startsWith(QLatin1StringView("error: "), Qt::CaseInsensitive))
            item.Message.remove(0, 7);
        else if (item.Message.startsWith(QLatin1StringView("warning: "), Qt::CaseInsensitive))
            item.Message.remove(0, 9);
        const QString file = m.captured(1).trimmed();
        item.Source = file.isEmpty() ? QStringLiteral("iverilog") : file;
        item.Line = lineNo;
        // A module defined in two of the checked files.
        const bool redefined =
            multiFile && item.Message.contains(QLatin1StringView("already been declared"), Qt::CaseInsensitive);
        if (isError && !redefined) {
            item.Severity = QStringLiteral("error");
            result.Errors << item;
        } else {
            item.Severity = QStringLiteral("warning");
            result.Warnings << item;
        }
    }
}
