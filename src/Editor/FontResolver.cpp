/*
 * Turns a requested font name into a family this machine has: the name itself when installed, else
 * the first installed candidate of a fixed list, else the system's own font of that kind. Each
 * answer is kept in a table per method, so a name is resolved once per run. The tables have no
 * lock and QFontDatabase needs the application object, so calls belong after its creation and on
 * one thread.
 */
#include "Editor/FontResolver.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

// List order is preference order; a null string means that none is installed.
QString FirstInstalled(const QStringList& candidates) {
    for (const QString& c : candidates)
        if (FontResolver::IsInstalled(c)) return c;
    return {};
}

}  // namespace

bool FontResolver::IsInstalled(const QString& family) {
    // The family list is costly to build and does not change while we run.
    static const QStringList families = QFontDatabase::families();
    if (family.isEmpty()) return false;
    return families.contains(family, Qt::CaseInsensitive);
}

QString FontResolver::EditorFamily(const QString& requested) {
    static QHash<QString, QString> cache;
    // The key is the name exactly as given, so spellings that differ in case take separate
    // entries.
    if (const auto it = cache.constFind(requested); it != cache.constEnd()) return *it;
    QString family = IsInstalled(requested) ? requested : QString();
    if (family.isEmpty()) family = FirstInstalled({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                                   QStringLiteral("Noto Sans Mono")});
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    cache.insert(requested, family);
    return family;
}

QString FontResolver::UiFamily(const QString& requested) {
    static QHash<QString, QString> cache;
    if (const auto it = cache.constFind(requested); it != cache.constEnd()) return *it;
    QString family = IsInstalled(requested) ? requested : QString();
    if (family.isEmpty())
        family = FirstInstalled({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                                 QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                                 QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Droid Sans Fallback")});
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    cache.insert(requested, family);
    return family;
}
