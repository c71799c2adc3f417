// Test main for the editor's tests: a throw-away home, then a QApplication, then GoogleTest.
#include "common/TestEnv.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TestEnv::SetUp();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    // Any question no test scripted fails the test instead of waiting for a click.
    ScriptedPrompt::SetDefaultFailureHook([](const QString& what) {
        ADD_FAILURE() << what.toStdString();
    });
    ScriptedPrompt guard;
    guard.Install();

    const int rc = RUN_ALL_TESTS();
    QDir(TestEnv::Home()).removeRecursively();
    return rc;
}
