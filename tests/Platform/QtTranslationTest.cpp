/*
 * Checks that the Chinese translation of Qt's own texts can be loaded and reaches the standard
 * message box buttons.
 */
#include "Platform/QtTranslation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtTranslation, StandardButtonsReadChinese) {
    QTranslator* t = QtTranslation::InstallChinese();
    ASSERT_NE(t, nullptr) << "qtbase_zh_CN missing: package qt6-translations-l10n";
    // Built after the translator is installed, so its buttons take the Chinese texts.
    QMessageBox box(QMessageBox::Question, QStringLiteral("x"), QStringLiteral("y"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")));
    // The test owns the translator and takes it out again, so later tests see untranslated texts.
    QCoreApplication::removeTranslator(t);
    delete t;
}
