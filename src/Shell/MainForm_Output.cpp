// Output pane, status bar and host operations.
// Small stand-ins until the status bar, the output tab and the tab managers are built here.
#include "Shell/MainForm.h"

#include <QLabel>
#include <QSplitter>
#include <QStatusBar>

void MainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    m_mainLabel = new QLabel(bar);
    bar->addWidget(m_mainLabel);
}

void MainForm::SetMainLabel(const QString& text) {
    if (m_mainLabel) m_mainLabel->setText(text);
}

QString MainForm::MainLabelText() const { return m_mainLabel ? m_mainLabel->text() : QString(); }

void MainForm::SetErrorStatus(const QString& message) { SetMainLabel(QStringLiteral("❌ ") + message); }

void MainForm::SetTimedStatus(const QString& text, std::optional<QColor> colour) {
    m_standingText = text;
    m_standingColour = colour.value_or(QColor(150, 150, 150));
    SetMainLabel(text);
}

void MainForm::RestoreFormatStatus() {
    if (!m_standingText.isEmpty()) SetMainLabel(m_standingText);
}

void MainForm::SetOutput(const QString& text, int) {
    m_standingText.clear();
    EnsureRightPanelOpen();
    if (m_rightEditor) m_rightEditor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.toUtf8().constData());
}

void MainForm::SetErrorOutput(const QString& message, const QString& prefix) {
    SetOutput(prefix + message, 0);
    SetErrorStatus(message);
}

EditorControl* MainForm::GetFocusedEditor() const {
    return m_rightEditor && m_rightEditor->hasFocus() ? m_rightEditor : m_leftEditor;
}

TabManager* MainForm::ActiveTabMgr() const { return nullptr; }

QString MainForm::GetActiveSource() {
    if (!m_leftEditor) return {};
    const long len = m_leftEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray bytes(static_cast<int>(len) + 1, '\0');
    m_leftEditor->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(len + 1), bytes.data());
    bytes.truncate(static_cast<int>(len));
    return QString::fromUtf8(bytes);
}

std::optional<QString> MainForm::GetActiveFilePath() const {
    if (m_standInTab.FilePath.isEmpty()) return std::nullopt;
    return m_standInTab.FilePath;
}

const TabInfo* MainForm::ActiveTabInfo() const {
    return m_standInTab.Title.isEmpty() && m_standInTab.FilePath.isEmpty() ? nullptr : &m_standInTab;
}

std::vector<EditorControl*> MainForm::get_Editors() const { return {m_leftEditor, m_rightEditor}; }

void MainForm::FreezeEditor(EditorControl* editor, bool freeze) {
    if (editor) editor->setUpdatesEnabled(!freeze);
}

void MainForm::EnsureRightPanelOpen() {
    if (!m_mainSplit || !SecondPanelCollapsed(m_mainSplit)) return;
    m_rightPane->show();
    AdjustSplitterForEqualEditors();
}

void MainForm::ToggleRightPanel() {
    if (!m_mainSplit) return;
    if (SecondPanelCollapsed(m_mainSplit)) {
        EnsureRightPanelOpen();
    } else {
        m_rightPane->hide();
    }
}
