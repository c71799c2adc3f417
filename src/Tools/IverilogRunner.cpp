/*
 * Runs the Icarus Verilog compiler on one file or a set of files and turns its messages into lint
 * findings. Run takes a snapshot of the settings, builds the arguments, waits for the process
 * within the time limit and hands the combined output to ParseIverilogOutput. It then uses the
 * exit code to decide whether unclear lines count as errors and to record why the compiler
 * stopped. Findings are appended to the caller's result, so the counts taken before parsing
 * separate this run's findings from earlier ones. The mutex guards only the settings and is not
 * held while the compiler runs.
 */
#include "Tools/IverilogRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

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

// Lines dropped here give no finding, but Run and StopReason still search the raw output for the
// undefined module.
bool IsNoise(const QString& line) {
    return line.contains(QLatin1StringView("Unknown module type")) || line.startsWith(QLatin1StringView("***")) ||
           line.contains(QLatin1StringView("error(s) during elaboration")) ||
           (line.contains(QLatin1StringView("referenced")) && line.contains(QLatin1StringView("times")));
}

QString Failure(const QString& message) { return QString::fromUtf8(IverilogRunner::kFailurePrefix) + message; }

// The error finding of a compiler that failed without saying "error": its first lines, at the
// place the first of them names.
LintResultItem ExitFailure(const QString& output, int exitCode, QStringList& rawLines) {
    QStringList first;
    for (const QString& raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1StringView("I give up"))) continue;
        first << line;
        if (first.size() == 3) break;
    }
    LintResultItem item;
    item.Severity = QStringLiteral("error");
    item.Source = QStringLiteral("iverilog");
    if (first.isEmpty()) {
        item.Message = QStringLiteral("iverilog exited with code %1").arg(exitCode);
        return item;
    }
    // The parser stored these lines with the drive path stripped, so they are stripped the same
    // way to be found. Removing them keeps a line from appearing both as raw text and in the
    // error.
    for (const QString& line : first) rawLines.removeOne(StripDrivePath(line));
    if (const QRegularExpressionMatch m = MessageLine().match(first[0]); m.hasMatch()) {
        bool ok = false;
        const int line = m.captured(2).toInt(&ok);
        // Without a usable number and file name, the finding keeps "iverilog" as its source and
        // the whole first line as its message.
        if (ok && !m.captured(1).trimmed().isEmpty()) {
            item.Source = m.captured(1).trimmed();
            item.Line = line;
            first[0] = StripDrivePath(m.captured(4));
        }
    }
    item.Message = first.join(QStringLiteral("; "));
    return item;
}

// Why a run that failed stopped before it elaborated the files, or empty when its errors are the
// elaboration's own (it went through). An undefined module ends the elaboration of every module;
// errors before it (syntax, a module defined twice, a missing include) end the run.
QString StopReason(const QString& output, const LintResult& result, qsizetype errorsBefore) {
    static const QRegularExpression unknown(QStringLiteral(R"(^\s*(.*?):(\d+):.*Unknown module type:\s*(\S+))"),
                                            QRegularExpression::MultilineOption);
    // Tested first, because an undefined module names the cause even when the output also mentions
    // elaboration.
    if (const QRegularExpressionMatch m = unknown.match(output); m.hasMatch())
        return QStringLiteral("elaboration stopped at the undefined module %1 (%2:%3)")
            .arg(m.captured(3), QFileInfo(m.captured(1).trimmed()).fileName(), m.captured(2));
    // Elaboration was reached, so its own errors tell the story and no reason is given.
    if (output.contains(QLatin1StringView("during elaboration"))) return {};
    QStringList places;
    // Starts at this run's first error; each file is named once, without its folder.
    for (qsizetype i = errorsBefore; i < result.Errors.size(); ++i) {
        const QString name = QFileInfo(result.Errors[i].Source).fileName();
        if (!places.contains(name)) places << name;
    }
    for (const LintResultItem& w : result.Warnings)
        if (w.Message.contains(QLatin1StringView("already been declared"), Qt::CaseInsensitive))
            return QStringLiteral("iverilog gave up: %1 (%2:%3)")
                .arg(w.Message, QFileInfo(w.Source).fileName(), QString::number(w.Line));
    return places.isEmpty() ? QStringLiteral("iverilog gave up before elaborating")
                            : QStringLiteral("iverilog gave up after the errors in ") + places.join(QStringLiteral(", "));
}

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

// Both values are read under one lock, so a run works with a matching pair, and a change made
// meanwhile applies to a later run.
IverilogRunner::Settings IverilogRunner::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return {m_path, m_implicitNet};
}

// May still return an empty string, when the path is empty and the search finds no program.
QString IverilogRunner::ResolveProgram(const QString& path) {
    return path.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("iverilog")) : path;
}

bool IverilogRunner::IsAvailable() const {
    const QString path = ExecutablePath();
    if (path.isEmpty()) return !ResolveProgram(path).isEmpty();
    // A path of blanks is not empty, so it is not searched for; it counts as unavailable.
    return !path.trimmed().isEmpty() && QFileInfo(path).isFile();
}

void IverilogRunner::RunIverilog(const QString& path, LintResult& result, std::stop_token cancel,
                                 const IverilogOptions& options) const {
    Run({path}, result, false, cancel, options);
}

// The empty stop token means that this run cannot be cancelled.
LintResult IverilogRunner::RunIverilogMulti(const QStringList& files, const IverilogOptions& options) const {
    LintResult result;
    Run(files, result, true, {}, options);
    return result;
}

void IverilogRunner::Run(const QStringList& files, LintResult& result, bool multiFile,
                         const std::stop_token& cancel, const IverilogOptions& options) const {
    const Settings s = Snapshot();
    // The compiled output goes to the null device, as only the messages are wanted.
    QStringList args{QStringLiteral("-g2012"), QStringLiteral("-Wall"), QStringLiteral("-Wimplicit"),
                     QStringLiteral("-Wportbind"), QStringLiteral("-o"), QProcess::nullDevice()};
    // Each value joined to its option, so none reads as an option of its own.
    for (const QString& dir : options.IncludeDirs) args << QStringLiteral("-I") + QFileInfo(dir).absoluteFilePath();
    for (const QString& define : options.Defines)
        if (!define.isEmpty()) args << QStringLiteral("-D") + define;
    QString folder = options.Folder.isEmpty() ? QString() : QFileInfo(options.Folder).absoluteFilePath();
    for (const QString& root : options.Roots)
        if (!root.isEmpty()) args << QStringLiteral("-s") + root;
    for (const QString& f : options.Ahead) args << QFileInfo(f).absoluteFilePath();
    for (const QString& f : files) {
        // Absolute, so no file name reads as an option.
        const QFileInfo info(f);
        args << info.absoluteFilePath();
        // With no folder in the options, the first file's folder becomes the working folder.
        // Relative sources are resolved against it at the end, so the two uses must stay the same.
        if (folder.isEmpty()) folder = info.absolutePath();
    }
    if (!multiFile && !files.isEmpty()) result.CompiledFile = QFileInfo(files.first()).absoluteFilePath();

    QProcess proc;
    proc.setProgram(ResolveProgram(s.program));
    proc.setArguments(args);
    proc.setWorkingDirectory(folder);
    // A group of its own, so that a time-out ends every process the compiler started.
    proc.setChildProcessModifier([] { ::setpgid(0, 0); });
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(m_timeoutMs)) {
        result.Error = result.CompilerError = Failure(proc.errorString());
        return;
    }

    // The wait also returns false for a process that has already ended, so the state decides
    // whether it is still running.
    const bool running = !proc.waitForFinished(m_timeoutMs) && proc.state() != QProcess::NotRunning;
    bool timedOut = false;
    std::optional<QString> failure;
    if (running) {
        timedOut = proc.error() == QProcess::Timedout;
        if (!timedOut) failure = proc.errorString();
        // The negative id signals the whole group, whose id is the child's own pid because of the
        // setpgid call above.
        if (const qint64 pid = proc.processId(); pid > 0) ::kill(-pid_t(pid), SIGKILL);
        proc.kill();
        // Gives the killed process up to a second to end before its remaining output is read.
        proc.waitForFinished(1000);
    } else if (proc.exitStatus() == QProcess::CrashExit || proc.error() == QProcess::ReadError) {
        failure = proc.errorString();
    }
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    const QString err = QString::fromUtf8(proc.readAllStandardError());

    // A cancelled run returns before any finding is added; CompiledFile may already be set.
    if (cancel.stop_requested()) return;
    if (timedOut) result.TimedOut = true;
    const qsizetype errorsBefore = result.Errors.size(), warningsBefore = result.Warnings.size();
    // The line break keeps the last line of one stream from running into the first of the other.
    const QString output = out + u'\n' + err;
    QList<LintResultItem> unclassified;
    // Runs after a time-out or crash as well, so messages printed before it still become findings.
    ParseIverilogOutput(output, result, s.implicitNet, multiFile, &unclassified);
    // Set after parsing, so the process failure replaces an error the parser may have stored.
    if (failure) result.Error = result.CompilerError = Failure(*failure);
    // A compiler that stopped with a failure code has failed on what it said ("Include file ...
    // not found"), or on its first lines.
    // A module of another file, or one defined twice in a project run, explains a failure code.
    const bool explained =
        output.contains(QLatin1StringView("Unknown module type")) ||
        std::any_of(result.Warnings.cbegin() + warningsBefore, result.Warnings.cend(), [](const LintResultItem& w) {
            return w.Message.contains(QLatin1StringView("already been declared"), Qt::CaseInsensitive);
        });
    // Lines with a place but no clear severity become errors only if the compiler failed and
    // nothing else explains it; after exit code 0 they are dropped. If there is still no new
    // error, one is made from the first output lines, so the failure does not go unreported.
    if (!running && !failure && proc.exitCode() != 0 && !explained) {
        result.Errors << unclassified;
        if (result.Errors.size() == errorsBefore) result.Errors << ExitFailure(output, proc.exitCode(), result.RawLines);
    }
    // Explained failures get a reason too, since they also end the run early.
    if (!running && !failure && proc.exitCode() != 0) result.StoppedAt = StopReason(output, result, errorsBefore);

    // Sources named relative to the working folder become absolute.
    const QDir base(folder);
    for (QList<LintResultItem>* list : {&result.Errors, &result.Warnings})
        for (qsizetype i = list == &result.Errors ? errorsBefore : warningsBefore; i < list->size(); ++i) {
            LintResultItem& item = (*list)[i];
            // "iverilog" stands for a missing file name and must not become a path. With the
            // folder /p/rtl, "../inc/a.v" becomes "/p/inc/a.v".
            if (item.Source != QLatin1StringView("iverilog") && QFileInfo(item.Source).isRelative())
                item.Source = QDir::cleanPath(base.absoluteFilePath(item.Source));
        }
}

void IverilogRunner::ParseIverilogOutput(const QString& output, LintResult& result, bool implicitNetCheck,
                                         bool multiFile, QList<LintResultItem>* unclassified) {
    const QStringList lines = output.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1StringView("I give up"))) continue;
        // Skipped before classification, so that with the check off such a line cannot return as
        // an unclassified error.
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
        // A number too large for int, such as 99999999999, ends the parsing; findings already
        // added stay.
        if (!ok) {
            result.Error = Failure(QStringLiteral("line number out of range: ") + m.captured(2));
            return;
        }
        const QString word = m.captured(3).toLower();
        // "a.v:3: syntax error" has no severity word and is an error by its text, while "a.v:3:
        // warning: error in x" stays a warning.
        const QString text = m.captured(4);
        // The severity word decides; only a line without one is judged by its message.
        const bool isError = word == QLatin1StringView("error") ||
                             (word.isEmpty() && text.contains(QLatin1StringView("error"), Qt::CaseInsensitive));
        const bool isWarning = word == QLatin1StringView("warning");
        if (!isError && !isWarning && !unclassified) continue;

        LintResultItem item;
        // A message can carry a second place: "a.v:3: C:\p\b.v:7: error: x" leaves "error: x"
        // after stripping, and the prefix is then cut to give "x".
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
        // The list is not null here, because without one such lines were skipped above.
        if (!isError && !isWarning) {
            if (line.contains(QLatin1StringView("declared here"))) continue;  // a note on another finding
            item.Severity = QStringLiteral("error");
            *unclassified << item;
        } else if (isError && !redefined) {
            item.Severity = QStringLiteral("error");
            result.Errors << item;
        } else {
            // In a multi-file run a redeclared module lands here even when the compiler called it
            // an error. Run and StopReason look for that message among the warnings, so moving it
            // would change how a failed run is explained.
            item.Severity = QStringLiteral("warning");
            result.Warnings << item;
        }
    }
}
