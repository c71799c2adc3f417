#pragma once

#include "Shell/MainForm.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A main window for tests: it writes no settings and closes without asking.
class QuietForm : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    bool ConfirmExit() override { return true; }
};

// A quiet window, shown, whose first-show steps have run.
inline std::unique_ptr<QuietForm> ShowQuietForm() {
    auto w = std::make_unique<QuietForm>();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    return w;
}
