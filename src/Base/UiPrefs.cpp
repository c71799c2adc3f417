#include "Base/UiPrefs.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace Theme {

QString UiPrefs::ConfigPath() { return AppPaths::TarvikDir() + QStringLiteral("/ui.json"); }

void UiPrefs::Load() {
    if (s_loaded) return;
    s_loaded = true;
    QFile f(ConfigPath());
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(f.readAll());

    static const QRegularExpression sizeRe(QStringLiteral("\"treeFontSize\"\\s*:\\s*(\\d+)"));
    static const QRegularExpression instRe(QStringLiteral("\"treeShowInstance\"\\s*:\\s*(true|false)"));
    static const QRegularExpression lineRe(QStringLiteral("\"showRightLineNumbers\"\\s*:\\s*(true|false)"));

    if (const auto m = sizeRe.match(text); m.hasMatch()) {
        bool ok = false;
        const int size = m.captured(1).toInt(&ok);
        if (!ok) return;  // a number that does not fit stops reading here
        if (size >= 9 && size <= 12) TreeFontSize = size;
    }
    if (const auto m = instRe.match(text); m.hasMatch()) TreeShowInstance = m.captured(1) == QLatin1String("true");
    if (const auto m = lineRe.match(text); m.hasMatch())
        ShowRightLineNumbers = m.captured(1) == QLatin1String("true");
}

bool UiPrefs::Save() {
    const QString text = QStringLiteral("{\"treeFontSize\":%1,\"treeShowInstance\":%2,\"showRightLineNumbers\":%3}")
                             .arg(TreeFontSize)
                             .arg(TreeShowInstance ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(ShowRightLineNumbers ? QStringLiteral("true") : QStringLiteral("false"));
    const QString path = ConfigPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    return f.commit();
}

void UiPrefs::ResetForTests() {
    TreeFontSize = 11;
    TreeShowInstance = true;
    ShowRightLineNumbers = true;
    s_loaded = false;
}

}  // namespace Theme
