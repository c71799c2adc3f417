// The program's entry: one editor window per user, or hand the file to the window that runs.
#include "Platform/AppIcon.h"
#include "Platform/AppPaths.h"
#include "Platform/QtTranslation.h"
#include "Platform/SingleInstance.h"
#include "Shell/MainForm.h"
#include "Shell/StartupArgs.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    // Qt's own buttons and dialogs speak Chinese like the rest of the window.
    QtTranslation::InstallChinese();
    QApplication::setWindowIcon(AppIcon::Window());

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
            const auto waiting = [](qint64 pid) {
                std::fprintf(stderr, "tarvik: waiting for the running window (process %lld) to take the file\n",
                             static_cast<long long>(pid));
            };
            switch (SingleInstance::Send(MainForm::kHandOverCode, HandOverText::Build(start.Path, start.Line), 5000,
                                         waiting)) {
            case SingleInstance::SendResult::Answered: return 0;
            case SingleInstance::SendResult::NoWindow:
                std::fprintf(stderr, "tarvik: no running window was found; opening a window of its own\n");
                break;
            case SingleInstance::SendResult::WindowGone:
                std::fprintf(stderr, "tarvik: the running window ended before it answered; opening a window of its own\n");
                break;
            case SingleInstance::SendResult::Refused:
                std::fprintf(stderr, "tarvik: the running instance did not answer; opening a window of its own\n");
                break;
            }
        }
    }

    // What an earlier version kept beside the program now lives in the user's data folder.
    AppPaths::MoveLegacyBesideProgram(QStringLiteral(".korrin"));
    MainForm window(start.Path, start.Line);
    window.setWindowIcon(AppIcon::Window());
    QObject::connect(&instance, &SingleInstance::MessageReceived, &window,
                     [&window](std::uint32_t code, const QString& text) { window.ReceiveHandOver(code, text); });
    window.show();
    return app.exec();
}
