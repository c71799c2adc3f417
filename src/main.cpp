// The program's entry: one editor window per user, or hand the file to the window that runs.
#include "Platform/SingleInstance.h"
#include "Shell/MainForm.h"
#include "Shell/StartupArgs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));

    QStringList args = QApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    const StartupArgs start = StartupArgs::Parse(args, QDir::currentPath());

    // A "--new-window" process takes no lock and serves nothing.
    SingleInstance instance;
    if (!start.NewWindow) {
        const SingleInstance::LockResult lock = instance.TryLock();
        if (lock == SingleInstance::LockResult::Owner) {
            if (!instance.Listen())
                std::fprintf(stderr, "tarvik: cannot listen on %s\n", qPrintable(SingleInstance::SocketPath()));
        } else if (lock == SingleInstance::LockResult::HeldByAnother && !start.Path.isEmpty()) {
            if (SingleInstance::Send(MainForm::kHandOverCode, HandOverText::Build(start.Path, start.Line)))
                return 0;
            std::fprintf(stderr, "tarvik: the running instance did not answer; opening a window of its own\n");
        }
    }

    MainForm window(start.Path, start.Line);
    const QString icon = QStringLiteral(":/MyTarvik.app.ico");
    if (QFile::exists(icon)) window.setWindowIcon(QIcon(icon));
    QObject::connect(&instance, &SingleInstance::MessageReceived, &window,
                     [&window](std::uint32_t code, const QString& text) { window.ReceiveHandOver(code, text); });
    window.show();
    return app.exec();
}
