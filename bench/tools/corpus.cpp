// Runs the lint's programmatic steps and the constraint formatter on files from the command line,
// so a set of designs can be measured without a window.
//   tarvik_corpus lint FILE...              one line a finding: "file:line: severity [rule] message",
//                                           then the totals by severity and rule
//   tarvik_corpus format-constraint FILE    the formatted text on standard output
//   tarvik_corpus check-constraint FILE...  the device-free pin check, one line a finding:
//                                           "file:line: severity message", then the totals by kind
// A first "--lib PATH" loads that engine library in place of the built one.
#include "Editor/FileUtil.h"
#include "Tools/CoreEngine.h"
#include "Tools/IverilogRunner.h"
#include "Tools/LintService.h"
#include "Tools/XdcFormatter.h"
#include "Tools/XilinxDeviceChecker.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

bool ReadText(const QString& path, QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    text = FileUtil::DecodeText(f.readAll());
    return true;
}

int Lint(const QStringList& paths) {
    const LintService service(std::make_unique<IverilogRunner>(QString(), 1000, true));
    std::map<std::string, int> totals;
    for (const QString& path : paths) {
        QString text;
        if (!ReadText(path, text)) return 2;
        LintResult result;
        service.RunProgrammaticCheck(text, result, path);
        if (result.Error) std::printf("%s: failure %s\n", qPrintable(path), qPrintable(*result.Error));
        for (const auto* list : {&result.Errors, &result.Warnings}) {
            for (const LintResultItem& item : *list) {
                std::printf("%s:%d: %s %s\n", qPrintable(path), item.Line, qPrintable(item.Severity),
                            qPrintable(item.Message));
                const std::string key = (item.Severity + " " + item.Rule.value_or(QStringLiteral("-"))).toStdString();
                ++totals[key];
            }
        }
    }
    for (const auto& [key, n] : totals) std::printf("total %s %d\n", key.c_str(), n);
    return 0;
}

int CheckConstraints(const QStringList& paths) {
    std::map<std::string, int> totals;
    for (const QString& path : paths) {
        QString text;
        if (!ReadText(path, text)) return 2;
        const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(text, XilinxDeviceChecker::CommentsOf(path));
        for (const FpgaCheckIssue& i : r.Issues) {
            std::printf("%s:%d: %s %s\n", qPrintable(path), i.Line + 1, qPrintable(i.Severity), qPrintable(i.Message));
            // The kind: the message's first two words ("Unclosed bracket", "Pin E3" is "Pin").
            const QStringList words = i.Message.split(u' ');
            const QString kind = words[0] == QLatin1String("Pin") || words[0] == QLatin1String("Port")
                                     ? words[0]
                                     : words.mid(0, 2).join(u' ');
            ++totals[(i.Severity + " " + kind).toStdString()];
        }
    }
    for (const auto& [key, n] : totals) std::printf("total %s %d\n", key.c_str(), n);
    return 0;
}

int FormatConstraint(const QString& path) {
    QString text;
    if (!ReadText(path, text)) return 2;
    std::fputs(XdcFormatter::Format(text).toUtf8().constData(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString lib = QStringLiteral(ORVANE_LIB_PATH);
    if (args.size() >= 2 && args[0] == QLatin1String("--lib")) {
        lib = args[1];
        args = args.mid(2);
    }
    CoreEngine::SetLibraryPath(lib);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("lint") && !args.isEmpty()) return Lint(args);
    if (mode == QLatin1String("format-constraint") && args.size() == 1) return FormatConstraint(args[0]);
    if (mode == QLatin1String("check-constraint") && !args.isEmpty()) return CheckConstraints(args);
    std::fputs("usage: tarvik_corpus [--lib PATH] lint FILE... | format-constraint FILE | check-constraint FILE...\n",
               stderr);
    return 2;
}
