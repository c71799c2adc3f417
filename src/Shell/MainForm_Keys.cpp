// Keyboard dispatch: the window sees every key of its controls first.
#include "Shell/MainForm.h"

#include <QKeyEvent>

bool MainForm::ProcessCmdKey(QKeyEvent*) { return false; }
