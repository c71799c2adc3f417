/*
 * Puts Qt's Chinese texts in place once the application object exists; called before that, it
 * loads nothing and gives null.
 */
#include "Platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* QtTranslation::InstallChinese() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Otherwise the unused translator would stay a child of the application.
        delete translator;
        return nullptr;
    }
    return translator;
}
