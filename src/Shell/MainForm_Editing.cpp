// Editing aids of the left editor: editing commands, column editor, right-click menu.
#include "Shell/MainForm.h"

void MainForm::BuildEditorActions() {}
void MainForm::AttachColumnEditor() {}
void MainForm::BuildLeftEditorMenu() {}
