#pragma once

#include "Shell/MainForm.h"

// A main window for tests: it writes no settings and closes without asking.
class QuietForm : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    bool ConfirmExit() override { return true; }
};
