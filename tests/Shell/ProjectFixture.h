/*
 * Sets up a real application window over temporary program, data and project folders, and waits
 * for its hierarchy builds to settle so that tests can act and then check stable state. SetUp
 * redirects the paths and installs the scripted prompt before a window exists, and Open then
 * creates the window. A test writes its sources with Write, calls a handler of the window, and
 * calls WaitIdle before it reads the tree.
 */
#pragma once

#include "Platform/AppPaths.h"
#include "Platform/Prompt.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Base/CoreEngine.h"
#include "Tools/LintService.h"

#include "PanesFixture.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace project_test {

// The real window over a program folder, a user data folder (.korrin) and a project folder of its own.
class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(proj.isValid());
        ASSERT_TRUE(data.isValid());
        AppPaths::SetProgramDir(program.path());
        AppPaths::SetDataRoot(data.path());
        prompt.Install();
    }
    void TearDown() override {
        EXPECT_TRUE(prompt.Done()) << "scripted answers left over";
        // The window goes first, while the redirected paths still hold, so that nothing it does on
        // closing resolves against reset paths.
        w.reset();
        AppPaths::SetProgramDir(QString());
        AppPaths::SetDataRoot(QString());
    }
    void Open() {
        w = std::make_unique<panes_test::Window>();
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        WaitIdle();
    }
    // No build running or pending.
    void WaitIdle() {
        HierarchyRefresh* r = w->HierarchyRefresher();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !r->Building() && !r->RerunPending(); }, 10000));
        // Runs the event loop a little longer, so a build queued by the last one can start and be
        // caught by the assertion below.
        QTest::qWait(20);
        ASSERT_FALSE(r->Building());
    }
    QString Write(const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(proj.filePath(name)).absolutePath());
        return TestFiles::Write(proj, name, text);
    }

    QTemporaryDir program, proj, data;
    ScriptedPrompt prompt;
    std::unique_ptr<panes_test::Window> w;
};

// The window with the engine library and the iverilog on PATH.
class CompilerProjectFixture : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be checked here.
        if (HasFatalFailure()) return;
        const QString iverilog = QStandardPaths::findExecutable("iverilog");
        ASSERT_FALSE(iverilog.isEmpty()) << "iverilog is not on PATH (scripts/install-deps.sh installs it)";
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        Open();
        w->Lint()->Runner().SetIverilogPath(iverilog);
    }
    void TearDown() override {
        ProjectFixture::TearDown();
        CoreEngine::SetLibraryPath({});
    }
};

}  // namespace project_test
