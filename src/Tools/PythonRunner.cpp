/*
 * Starts a script with the configured interpreter, waits for a limited time and returns its output
 * as a text report. Run handles the whole course: it checks the path, starts the process, and
 * either formats the finished run with FormatRun or reports what has been written so far. In the
 * second case the process object passes to HoldRunning, which moves it to the application's
 * thread, where an event loop can follow it to its end. The interpreter command is shared under a
 * mutex, and the number of held processes is an atomic counter.
 */
#include "Tools/PythonRunner.h"

#include "Tools/PythonLinter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_python = QString::fromLatin1(PythonRunner::DefaultPython);
// Atomic because it goes up on the thread that called Run and down on the thread that destroys the
// process.
std::atomic<int> g_held{0};

const QString kEol = QStringLiteral("\r\n");

// Takes over a script that outlived the wait: on the application's thread, drains its output
// and releases it when it ends. Called on the thread that owns the process.
void HoldRunning(QProcess* proc) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        delete proc;  // no loop to drain it: the child goes with its handle
        return;
    }
    ++g_held;
    // There is no context object, so the lambda runs directly in the deleting thread, whichever
    // way the process object is destroyed.
    QObject::connect(proc, &QObject::destroyed, [] { --g_held; });
    // Moving works just from the owning thread and for an object without a parent, so the parent
    // is set later, on the other side. After this line the process may be touched on the
    // application's thread only.
    proc->moveToThread(app->thread());
    QMetaObject::invokeMethod(
        app,
        [proc, app] {
            proc->setParent(app);  // ends the script when the application object goes
            // Reading and dropping the output keeps QProcess from buffering it for as long as the
            // script runs.
            QObject::connect(proc, &QProcess::readyReadStandardOutput, proc, [proc] { proc->readAllStandardOutput(); });
            QObject::connect(proc, &QProcess::readyReadStandardError, proc, [proc] { proc->readAllStandardError(); });
            QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
            QObject::connect(proc, &QProcess::errorOccurred, proc, [proc](QProcess::ProcessError e) {
                // An error that leaves the script running, such as a failed read, does not release
                // it. Calling deleteLater twice, here and on finished, deletes the object once.
                if (e == QProcess::Crashed || proc->state() == QProcess::NotRunning) proc->deleteLater();
            });
            // The script may have ended before the connections above were made; finished would
            // then not be emitted again and the object would stay held.
            if (proc->state() == QProcess::NotRunning) proc->deleteLater();
        },
        Qt::QueuedConnection);
}
}  // namespace

QString PythonRunner::PythonPath() {
    std::lock_guard lock(g_mutex);
    return g_python;
}
void PythonRunner::SetPythonPath(const QString& path) {
    std::lock_guard lock(g_mutex);
    g_python = path;
}
void PythonRunner::ResetPythonPath() { SetPythonPath(QString::fromLatin1(DefaultPython)); }

int PythonRunner::HeldScripts() { return g_held; }

QString PythonRunner::RunHeader(const QString& fileName, const QString& extraArguments) {
    QString head = QStringLiteral("# ▶ python \"") + fileName + u'"';
    if (!extraArguments.isEmpty()) head += u' ' + extraArguments;
    return head + kEol + QStringLiteral("# ———————————————— stdout/stderr ————————————————") + kEol;
}

QString PythonRunner::FormatRun(const QString& header, const QString& out, const QString& err, int exitCode) {
    QString r = header + out;
    if (!out.isEmpty() && !out.endsWith(u'\n')) r += kEol;
    if (!err.isEmpty()) {
        r += QStringLiteral("# ———————————————— stderr ————————————————") + kEol + err;
        if (!err.endsWith(u'\n')) r += kEol;
    }
    r += kEol;
    // Exit code 0 gives "# ✅ Run success (exit 0)", put together from the public prefix so that
    // other code can recognise a good run by it.
    r += exitCode == 0 ? QString::fromUtf8(kSuccessPrefix) + QStringLiteral("0)")
                       : QStringLiteral("# ❌ Run failed (exit %1)").arg(exitCode);
    return r + kEol;
}

QString PythonRunner::Run(const QString& path, const QString& extraArguments, Waits waits) {
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isFile())
        return QStringLiteral("# ❌ 文件不存在: ") + (path.isNull() ? QStringLiteral("(null)") : path) + kEol;
    const QString python = PythonPath();
    const QString header = RunHeader(info.fileName(), extraArguments);

    // On the heap because the object may have to outlive this call; on the other paths the
    // unique_ptr deletes it.
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(python);
    // The script comes first, so the extra arguments go to it and not to the interpreter. Quotes
    // group words: -n "a b" becomes the two arguments -n and a b.
    proc->setArguments(QStringList{info.absoluteFilePath()} + QProcess::splitCommand(extraArguments));
    proc->setWorkingDirectory(info.absolutePath());
    proc->start(QIODevice::ReadOnly);
    if (!proc->waitForStarted()) {
        if (proc->error() == QProcess::FailedToStart)
            return header + kEol + QStringLiteral("# ❌ Python not found: \"") + python + u'"' + kEol +
                   QStringLiteral("# Please configure python.exe in Settings → Python Path") + kEol;
        return header + QStringLiteral("# ❌ Python invocation error: ") + proc->errorString() + kEol;
    }
    // The state is checked as well, since the wait also returns false when the process ended
    // before it began.
    if (!proc->waitForFinished(waits.RunMs) && proc->state() != QProcess::NotRunning) {
        QString r = header + PythonLinter::DecodeOutput(proc->readAllStandardOutput());
        const QString err = PythonLinter::DecodeOutput(proc->readAllStandardError());
        if (!r.endsWith(u'\n')) r += kEol;
        if (!err.isEmpty()) r += err + (err.endsWith(u'\n') ? QString() : kEol);
        r += kEol + QStringLiteral("# ⚠️ Process still running (may be GUI app like tkinter/matplotlib)") + kEol +
             QStringLiteral("# Process will end automatically after closing GUI window") + kEol;
        // This has to follow the reads above: once handed over, the process belongs to another
        // thread and its output is discarded.
        HoldRunning(proc.release());
        return r;
    }
    const QString out = PythonLinter::DecodeOutput(proc->readAllStandardOutput());
    const QString err = PythonLinter::DecodeOutput(proc->readAllStandardError());
    const int code = proc->exitStatus() == QProcess::CrashExit ? -1 : proc->exitCode();
    return FormatRun(header, out, err, code);
}
