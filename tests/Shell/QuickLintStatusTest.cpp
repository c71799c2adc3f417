// The quick lint after a save, on the real window with the built engine and the real compiler.
#include "PanesFixture.h"

#include "Base/CoreEngine.h"
#include "Tools/IverilogRunner.h"
#include "Tools/LintService.h"

#include <QStandardPaths>
#include <QThreadPool>

namespace {

using namespace panes_test;

class QuickLintStatus : public PanesFixture {
protected:
    void SetUp() override {
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        PanesFixture::SetUp();
        const QString iverilog = QStandardPaths::findExecutable("iverilog");
        ASSERT_FALSE(iverilog.isEmpty());
        w->Lint()->Runner().SetIverilogPath(iverilog);
        path = Write("e.v", "module e(input a, output b);\nassign b = a;\nendmodule\n");
        w->OpenOrSwitchFile(path);
        LeftEd()->setFocus();
    }
    void TearDown() override {
        Settle();
        PanesFixture::TearDown();
        CoreEngine::SetLibraryPath({});
    }
    // Saves with Ctrl+S and waits until the quick lint it started has reported.
    void SaveAndSettle() {
        QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    static void Settle() {
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(0);
    }
    // Breaks and mends the second line's semicolon, by keys.
    void ToggleSemicolon(bool mend) {
        LeftEd()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(LeftEd()->GetLineEndPosition(1)));
        if (mend)
            Type(LeftEd(), ";");
        else
            QTest::keyClick(LeftEd(), Qt::Key_Backspace);
    }
    std::string Status() const { return w->MainLabelText().toStdString(); }

    QString path;
};

}  // namespace

TEST_F(QuickLintStatus, ACleanQuickLintTakesBackTheCountsItPutUp) {
    ToggleSemicolon(false);
    SaveAndSettle();
    const QString counts = w->MainLabelText();
    ASSERT_TRUE(counts.startsWith("❌ ") && counts.endsWith(" — F5 查看详情")) << Status();

    ToggleSemicolon(true);
    SaveAndSettle();
    EXPECT_EQ(Status(), "已保存: e.v");
    EXPECT_TRUE(w->StandingStatusText().isEmpty()) << w->StandingStatusText().toStdString();
    // The caret leaving a word brings back no counts either.
    LeftEd()->DF(SB::SCI_GOTOPOS, 0);
    QTest::qWait(50);
    LeftEd()->DF(SB::SCI_DOCUMENTEND);
    QTest::qWait(50);
    EXPECT_FALSE(w->MainLabelText().contains("F5 查看详情")) << Status();
}

TEST_F(QuickLintStatus, ACleanQuickLintLeavesAnotherStatus) {
    ToggleSemicolon(false);
    SaveAndSettle();
    ASSERT_TRUE(w->MainLabelText().endsWith(" — F5 查看详情")) << Status();
    // The counts shown, and then another status over them.
    ToggleSemicolon(true);
    QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
    w->SetTimedStatus("⚠️ other");
    Settle();
    EXPECT_EQ(Status(), "⚠️ other");
    EXPECT_EQ(w->StandingStatusText().toStdString(), "⚠️ other");
}

// A text above the limit is saved without a quick lint, and the status says so; F5 still lints it
// whole, telling meanwhile that it runs.
TEST_F(QuickLintStatus, ALargeFileIsLeftToF5) {
    QByteArray text = "module big(input a, output b);\nassign b = a\n";  // the missing ";" is an error
    for (int i = 0; text.size() <= MainForm::kQuickLintMaxBytes; ++i)
        text += QByteArray("  wire n") + QByteArray::number(i) + "; assign n" + QByteArray::number(i) + " = a;\n";
    text += "endmodule\n";
    const QString big = Write("big.v", text);
    w->OpenOrSwitchFile(big);
    LeftEd()->setFocus();
    Type(LeftEd(), " ");
    SaveAndSettle();
    QTest::qWait(200);
    Settle();
    EXPECT_EQ(Status(), "已保存: big.v — 文件大于 4 MB，保存后未做快速 Lint（F5 完整检查）");
    EXPECT_EQ(TestFiles::Read(big), " " + text);

    w->RunLint();
    EXPECT_EQ(Status(), "🔍 Lint 中...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->MainLabelText().startsWith("❌ "); }, 120000)) << Status();
}
