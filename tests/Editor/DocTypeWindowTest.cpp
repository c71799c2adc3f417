// The highlighting choice inside the real main window: files opened in the left pane, typing into
// the untitled tab, the status labels.
#include "Editor/PreprocShading.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/MainForm.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window with SaveConfig doing nothing and ConfirmExit agreeing at once, so closing
// a test's window does not stop for an answer.
class QuietWindow : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    bool ConfirmExit() override { return true; }
};

class DocTypeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Installed before the window is built, so a question asked while it starts up already
        // meets the script.
        prompt.Install();
        w = std::make_unique<QuietWindow>();
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        QTest::qWait(0);
    }
    void TearDown() override {
        // Background jobs finish and their queued results are delivered while the window still
        // exists; only then is it destroyed.
        Settle();
        w.reset();
    }
    // Each round drains the thread pool first and runs the event loop second, because a finished
    // job may queue a result for this thread, and handling that may start another job. A chain
    // longer than four such rounds would not be waited out.
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QTest::qWait(0);
        }
    }
    // A document as opening a file ends: a tab of the left pane with its path.
    void Open(const QString& name, const QString& text) {
        w->LeftTabs()->AddTab(name, text, dir.filePath(name), false);
        Settle();
    }
    QString Label(MainForm::StatusSlot slot) const {
        QLabel* l = w->StatusLabel(slot);
        return l ? l->text() : QString("<no label>");
    }
    int StyleAt(int pos) { return int(w->LeftEditor()->DF(Sci::SCI_GETSTYLEAT, uintptr_t(pos))); }
    // Looks at the first character of the line only, lines counted from zero, so shading that
    // began further in would go unseen.
    bool DeadAtLine(int line) {
        Sci* ed = w->LeftEditor();
        return ed->DF(Sci::SCI_INDICATORVALUEAT, SciRes::IndicPreprocDead, ed->PositionFromLine(line)) != 0;
    }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<QuietWindow> w;
};

TEST_F(DocTypeWindow, ConstraintFileIsStyledAndLabelled) {
    Open("pins.xdc", "set_property -dict {PACKAGE_PIN W5 IOSTANDARD LVCMOS33} [get_ports clk]\n");
    Settle();
    EXPECT_EQ(w->LeftEditor()->Lexer(), SciRes::LexerContainer);
    EXPECT_EQ(Label(MainForm::StatusSlot::Language), QString::fromUtf8("📄 XDC"));
    EXPECT_EQ(Label(MainForm::StatusSlot::FileName), "pins.xdc");
    EXPECT_EQ(StyleAt(0), 64 + 3);
    // Positions are offsets from zero: set_property takes 0 to 11, -dict 13 to 17, the brace 19
    // and PACKAGE_PIN 20 to 30, which puts W5 at 32. Offset 69 below is the last letter of clk.
    EXPECT_EQ(StyleAt(32), 64 + 6) << "W5";
    EXPECT_EQ(StyleAt(69), 64 + 7) << "clk";
}

TEST_F(DocTypeWindow, InactiveBranchIsShadedUntilDefined) {
    Open("top.v", "module top;\n`ifdef NOT_SET\nwire a;\n`endif\nendmodule\n");
    Settle();
    EXPECT_EQ(w->LeftEditor()->Lexer(), SciRes::LexerCFamily);
    EXPECT_TRUE(DeadAtLine(2));
    Sci* ed = w->LeftEditor();
    ed->InsertText(0, "`define NOT_SET\n");
    Settle();
    EXPECT_FALSE(DeadAtLine(3)) << "the define above switches the branch on";
}

TEST_F(DocTypeWindow, TypingIntoTheUntitledTabSwitchesToConstraintText) {
    Sci* ed = w->LeftEditor();
    ed->setFocus();
    ed->SetText("set_property PACKAGE_PIN E3 [get_ports clk]");
    Settle();
    EXPECT_EQ(ed->Lexer(), SciRes::LexerContainer);
    // No page sign here, unlike the label of a tab opened from a file.
    EXPECT_EQ(Label(MainForm::StatusSlot::Language), "XDC");
    EXPECT_EQ(StyleAt(13), 64 + 4) << "PACKAGE_PIN";
    EXPECT_EQ(w->DetectByContent(ed->Text()), "XDC");
}

// The program started with a constraint file and no engine library beside it: still coloured,
// and nothing is said about the missing library.
TEST(DocTypeStart, ConstraintFileNamedAtStartIsColouredWithoutTheEngine) {
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    prompt.Install();
    const QString path = dir.filePath("pins.xdc");
    {
        // The inner block closes the file, so its bytes are on disk before the window is given the
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("set_property PACKAGE_PIN E3 [get_ports clk]\n");
    }
    auto w = std::make_unique<QuietWindow>(path);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    Sci* ed = w->LeftEditor();
    // The colours may arrive after the first show, so the test polls for them. Offset 13 is the P
    // of PACKAGE_PIN, behind twelve characters and a space; E3 follows at 25.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->DF(Sci::SCI_GETSTYLEAT, 13) == 64 + 4; }, 5000));
    EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 0), 64 + 3);
    EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 25), 64 + 6) << "E3";
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Language)->text().endsWith("XDC"));
    EXPECT_EQ(w->MainLabelText(), "");
    // There is no fixture to tidy up, so pool and event queue are emptied by hand before w goes
    // out of scope.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(0);
}

}  // namespace
