// Another program's change of an open file is never overwritten unasked: each writer of a tab's file
// asks first, and coming back to the window asks about a reload as a click does. Real window, keys.
#include "PanesFixture.h"

#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using A = Prompt::Answer;
using panes_test::SB;

const QString kOverwrite = QStringLiteral("文件已被其他程序修改。\n保存将覆盖其他程序的修改，是否覆盖？");
const QString kReload = QStringLiteral("文件已被其他程序修改");

class OutsideChange : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        Settle();
    }

    // A file written an hour ago, opened in the left pane, edited there.
    QString OpenEdited(const QString& name, const QByteArray& text) {
        const QString path = OpenOld(name, text);
        Type(LeftEd(), QStringLiteral("X"));
        return path;
    }
    // Away to another window and back, as Alt+Tab does; the reload question of a change is answered.
    void AltTabBack(std::optional<A> reload) {
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        const size_t asked = prompt.Log().size();
        if (reload) prompt.ExpectAnswer(*reload);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        if (reload) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.Log().size() > asked; }, 1000));
            EXPECT_TRUE(prompt.Log().back().text.contains(kReload)) << prompt.Log().back().text.toStdString();
        }
        Settle();
        EXPECT_EQ(prompt.Log().size(), asked + (reload ? 1 : 0));
    }
    void CtrlS() {
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    // The last question was the overwrite question about `title`, with No as its default.
    void ExpectOverwriteAsked(const QString& title) {
        ASSERT_FALSE(prompt.Log().empty());
        const ScriptedPrompt::Seen& q = prompt.Log().back();
        EXPECT_EQ(q.caption, QStringLiteral("MyTarvik · 文件已变更"));
        EXPECT_EQ(q.text, QStringLiteral("「") + title + QStringLiteral("」") + kOverwrite);
        EXPECT_EQ(q.defaultAnswer, std::optional(A::No));
    }
};

TEST_F(OutsideChange, CtrlSAfterAltTabAsksBeforeOverwriting) {
    const QByteArray onDisk = "module other;\nendmodule\n";
    // Enter keeps the disk's text and the unsaved edit; Yes writes the edit.
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Yes");
        const QString path = OpenEdited(enter ? QStringLiteral("e.v") : QStringLiteral("y.v"), "module m;\n");
        const QString title = QFileInfo(path).fileName();
        ChangeOnDisk(path, onDisk);
        // Back in the window, no click: the reload question comes; the edit is kept.
        AltTabBack(A::No);
        EXPECT_EQ(LeftEd()->Text(), "Xmodule m;\n");
        if (enter) prompt.ExpectEnter();
        else prompt.ExpectAnswer(A::Yes);
        CtrlS();
        ExpectOverwriteAsked(title);
        EXPECT_EQ(Read(path), enter ? onDisk : QByteArray("Xmodule m;\n"));
        EXPECT_EQ(Left()->ActiveDirty(), enter);
        EXPECT_EQ(LeftEd()->Text(), "Xmodule m;\n");
        if (enter) {
            // Asked again on the next save: nothing has settled the conflict.
            prompt.ExpectAnswer(A::No);
            CtrlS();
            ExpectOverwriteAsked(title);
            EXPECT_EQ(Read(path), onDisk);
        } else {
            // The tab took the time of its own write: neither coming back nor saving asks.
            const size_t asked = prompt.Log().size();
            AltTabBack(std::nullopt);
            Type(LeftEd(), QStringLiteral("Y"));
            CtrlS();
            EXPECT_EQ(prompt.Log().size(), asked);
            EXPECT_EQ(Read(path), "XYmodule m;\n");
        }
    }
}

TEST_F(OutsideChange, EveryWriterOfTheTabAsksAndNoLeavesFileAndTab) {
    const QByteArray onDisk = "// theirs\n";
    const struct {
        const char* name;
        std::function<void()> write;
        A exitAnswer;  // the first question of the writer, before the overwrite question
    } writers[] = {
        {"Save All", [this] { TriggerMenu(QStringLiteral("全部保存")); }, A::Ok},
        {"exit prompt, Yes", [this] { w->MainForm::ConfirmExit(); }, A::Yes},
        {"tab close, Yes", [this] { Left()->CloseTab(Left()->ActiveIndex()); }, A::Yes},
    };
    int n = 0;
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        for (const A overwrite : {A::No, A::Yes}) {
            const QString path = OpenEdited(QStringLiteral("w%1.v").arg(n++), "a\n");
            const QString title = QFileInfo(path).fileName();
            ChangeOnDisk(path, onDisk);
            if (writer.exitAnswer != A::Ok) prompt.ExpectAnswer(writer.exitAnswer);
            prompt.ExpectAnswer(overwrite);
            writer.write();
            ExpectOverwriteAsked(title);
            EXPECT_EQ(Read(path), overwrite == A::Yes ? QByteArray("Xa\n") : onDisk);
            const int at = Left()->FindTabByPath(path);
            if (overwrite == A::No) {
                // The tab stays, with its edit unsaved.
                ASSERT_GE(at, 0);
                EXPECT_EQ(Left()->GetTabData(at)->Text, "Xa\n");
                EXPECT_TRUE(Left()->GetTabData(at)->IsModified());
            }
            // Settled for the next case: nothing unsaved is left behind.
            for (int i = Left()->Count() - 1; i >= 0; --i)
                if (Left()->GetTabData(i)->IsModified()) Left()->RemoveTabSilent(i);
        }
    }
}

TEST_F(OutsideChange, AFileDeletedMeanwhileIsRecreatedWithoutAQuestion) {
    const QString path = OpenEdited(QStringLiteral("gone.v"), "a\n");
    ASSERT_TRUE(QFile::remove(path));
    CtrlS();
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_EQ(Read(path), "Xa\n");
    EXPECT_FALSE(Left()->ActiveDirty());
}

TEST_F(OutsideChange, ATabMadeBySaveAsNoticesALaterChange) {
    const QString path = OpenEdited(QStringLiteral("src.v"), "a\n");
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.v");
    prompt.ExpectPath(copy);
    LeftEd()->setFocus();
    QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    ASSERT_EQ(Left()->ActiveFile(), copy);
    ChangeOnDisk(copy, "// theirs\n");
    // A click in the editor: the reload question; Yes shows the disk's text.
    prompt.ExpectAnswer(A::Yes);
    const QPoint at(int(LeftEd()->DF(SB::SCI_POINTXFROMPOSITION, 0, 1)),
                    int(LeftEd()->DF(SB::SCI_POINTYFROMPOSITION, 0, 1)) + 2);
    Mouse(LeftEd(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(LeftEd(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The save dialog was the first entry of the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.Log().size() > 1; }, 1000));
    EXPECT_EQ(prompt.Log().back().text, QStringLiteral("「copy.v」文件已被其他程序修改，是否重新加载？"));
    EXPECT_EQ(LeftEd()->Text(), "// theirs\n");
}

TEST_F(OutsideChange, CaptionShowsTheDirtyMarkOfATabMovedBack) {
    const QString path = OpenEdited(QStringLiteral("moved.v"), "a\n");
    const QString dirtyCaption = MainForm::Caption(Left()->ActiveFile(), true);
    RunTabMenuItem(Left(), Left()->ActiveIndex(), QStringLiteral("📤 移到另一窗口"));
    ASSERT_GE(Right()->FindTabByPath(path), 1);
    // Back by the tab menu, not saved on the way.
    prompt.ExpectAnswer(A::No);
    RunTabMenuItem(Right(), Right()->FindTabByPath(path), QStringLiteral("⬅ 退回左窗"));
    ASSERT_EQ(Left()->ActiveIndex(), Left()->FindTabByPath(path));
    EXPECT_EQ(w->windowTitle(), dirtyCaption);

    // Back by the exit prompt, which is cancelled.
    RunTabMenuItem(Left(), Left()->ActiveIndex(), QStringLiteral("📤 移到另一窗口"));
    ASSERT_GE(Right()->FindTabByPath(path), 1);
    prompt.ExpectAnswer(A::Cancel);
    EXPECT_FALSE(w->MainForm::ConfirmExit());
    ASSERT_EQ(Left()->ActiveIndex(), Left()->FindTabByPath(path));
    EXPECT_EQ(w->windowTitle(), dirtyCaption);
}

}  // namespace

namespace {

// A click in the editor, at the start of its text.
void ClickIn(Sci* ed) {
    const QPoint at(int(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, 0)) + 2, int(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, 0)) + 2);
    panes_test::SendMouse(ed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    panes_test::SendMouse(ed, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

const QString kDeleted = QStringLiteral("」文件已被其他程序删除");

}  // namespace

TEST_F(OutsideChange, ACleanFileDeletedOnDiskMarksItsTabUnsavedOnceAndCtrlSWritesItBack) {
    const QString path = OpenOld(QStringLiteral("deleted.v"), "module d;\nendmodule\n");
    ASSERT_FALSE(Left()->IsModified(Left()->ActiveIndex()));
    ASSERT_TRUE(QFile::remove(path));
    // Coming back to the window: no question, the tab shows unsaved and the status says why.
    AltTabBack(std::nullopt);
    const int at = Left()->FindTabByPath(path);
    EXPECT_TRUE(Left()->IsModified(at));
    EXPECT_TRUE(Left()->StripView()->TitleLabel(at)->text().contains(QStringLiteral("●")));
    EXPECT_EQ(w->windowTitle(), MainForm::Caption(Left()->ActiveFile(), true));
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("⚠️ 「deleted.v") + kDeleted + QStringLiteral("，内容尚未保存"));
    // Said once: a click later says nothing more.
    w->SetMainLabel(QString());
    ClickIn(LeftEd());
    Settle();
    EXPECT_EQ(w->MainLabelText(), QString());
    EXPECT_TRUE(Left()->IsModified(at));
    // The exit prompt and the tab's close ask about it.
    prompt.ExpectAnswer(A::Cancel);
    EXPECT_FALSE(w->MainForm::ConfirmExit());
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"deleted.v\" 的更改？"));
    prompt.ExpectAnswer(A::Cancel);
    EXPECT_FALSE(Left()->CloseTab(at));
    EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"deleted.v\" 的更改？"));
    // Ctrl+S writes it back without a question; deleted again, it is said again.
    const size_t asked = prompt.Log().size();
    CtrlS();
    EXPECT_EQ(prompt.Log().size(), asked);
    EXPECT_EQ(Read(path), "module d;\nendmodule\n");
    EXPECT_FALSE(Left()->IsModified(at));
    // The save's quick lint reads the file: it ends before the file goes, or it would report the
    // file missing over what the deletion says.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(QFile::remove(path));
    ClickIn(LeftEd());
    Settle();
    EXPECT_TRUE(Left()->IsModified(at));
    EXPECT_TRUE(w->MainLabelText().contains(kDeleted)) << w->MainLabelText().toStdString();
    // Recreated by another program: the reload is offered, with the warning for the unsaved tab.
    ChangeOnDisk(path, "module theirs;\n");
    prompt.ExpectAnswer(A::Yes);
    ClickIn(LeftEd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.Log().size() > asked; }, 1000));
    EXPECT_TRUE(prompt.Log().back().text.contains(QStringLiteral("且本标签有未保存的修改")));
    EXPECT_EQ(LeftEd()->Text(), "module theirs;\n");
    EXPECT_FALSE(Left()->IsModified(at));
}
