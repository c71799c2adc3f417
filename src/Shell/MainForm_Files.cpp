// Files: open, save, exit prompt, conversion, settings load and save.
// Small stand-ins until the file service and the settings file are built here.
#include "Shell/MainForm.h"

#include <QFile>
#include <QFileInfo>

void MainForm::OpenOrSwitchFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !m_leftEditor) return;
    const QByteArray bytes = file.readAll();
    m_leftEditor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
    m_leftEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_standInTab = TabInfo{};
    m_standInTab.Title = QFileInfo(path).fileName();
    m_standInTab.FilePath = QFileInfo(path).absoluteFilePath();
    m_standInTab.Text = m_standInTab.SavedText = QString::fromUtf8(bytes);
    UpdateTitle();
}

void MainForm::LoadConfig() {}

void MainForm::SaveConfig() {}

bool MainForm::ConfirmExit() { return true; }

void MainForm::UpdateFontChecks() {}

void MainForm::RebuildRecentFilesMenu() {}

QString MainForm::ConfigIverilogPath() const { return {}; }

bool MainForm::ConfigImplicitNetCheck() const { return true; }

void MainForm::InvalidateEncodingCache(const QString&) {}
