// Highlighting set-up and theme application in the main window.
#include "Shell/MainForm.h"

void MainForm::BuildHighlightSetup() {}
void MainForm::ApplyCommentItalic() {}
void MainForm::ApplyCommentFont() {}
void MainForm::SubscribeThemeChanged() {}
void MainForm::ApplyDarkEditorTheme() {}
void MainForm::ApplyTitleBarColors() {}
void MainForm::LoadKeywordSets(EditorControl*) {}
void MainForm::ApplyThemeToEditor(EditorControl*) {}
void MainForm::ApplyFirstRunTheme() {}
void MainForm::ApplyPanelBackground() {}
