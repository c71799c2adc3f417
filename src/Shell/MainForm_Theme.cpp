// Highlighting set-up and theme application in the main window.
#include "Shell/MainForm.h"

#include "Editor/HighlightConfig.h"

void MainForm::ApplyCommentItalic() {
    if (m_highlight) m_highlight->ApplyCommentItalic();
}

void MainForm::ApplyCommentFont() {
    if (m_highlight) m_highlight->ApplyCommentFont();
}

void MainForm::SubscribeThemeChanged() {}
void MainForm::ApplyTitleBarColors() {}
void MainForm::ApplyFirstRunTheme() {}
void MainForm::ApplyPanelBackground() {}
