// Text on screen survives the reload question, a reload and the moves between tabs, on the real
// window with real mouse and key events.
#include "PanesFixture.h"

#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"
#include "Base/CoreEngine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

using panes_test::SB;

// Answers as scripted; like a modal box, it takes the release of a button held while it is open.
class ModalPrompt : public ScriptedPrompt {
public:
    bool ButtonHeld = false;
    bool ReleaseTaken = false;
    Answer Ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons, Icon icon,
               std::optional<Answer> defaultAnswer) override {
        if (ButtonHeld) ReleaseTaken = true;
        return ScriptedPrompt::Ask(parent, caption, text, buttons, icon, defaultAnswer);
    }
};

const QByteArray kSeven = "l1\nl2\nl3\nl4\nl5\nl6\nl7\n";
const QByteArray kSevenOnDisk = "L1\nL2\nL3\nL4\nL5\nL6\nL7\n";

class KeptText : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        // A button an earlier window's events left down is released, as the window system would.
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b) QTest::mouseRelease(w->windowHandle(), b, {}, QPoint(1, 1));
        ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        modal.Install();
    }
    void TearDown() override {
        EXPECT_TRUE(modal.Done()) << "scripted answers left over";
        PanesFixture::TearDown();
    }

    static QPoint PointAt(Sci* ed, int line, int column) {
        const int pos = ed->PositionFromLine(line) + column;
        return {int(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, pos)), int(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, pos)) + 2};
    }
    // A press and a release; the release goes to the box when one is open while the button is held.
    void Click(Sci* ed, QPoint at) {
        const size_t asked = modal.Log().size();
        modal.ButtonHeld = true;
        Mouse(ed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        modal.ButtonHeld = false;
        if (!std::exchange(modal.ReleaseTaken, false))
            Mouse(ed, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        // The question comes once the click is over; a moment later is as good.
        (void)QTest::qWaitFor([&] { return modal.Log().size() > asked; }, 1000);
        Settle();
    }
    static void Undo(Sci* ed) {
        ed->setFocus();
        QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    }
    static int IndexOf(TabManager* mgr, const QString& path) { return mgr->FindTabByPath(path); }

    ModalPrompt modal;
};

// Each answer in a window of its own: a selection left going would reach into the next case.
class KeptTextClick : public KeptText, public ::testing::WithParamInterface<Prompt::Answer> {};

TEST_P(KeptTextClick, ClickOnAChangedFileLeavesNoSelectionForTheNextKey) {
    const bool reload = GetParam() == Prompt::Answer::Yes;
    const QString path = OpenOld(QStringLiteral("seven.v"), kSeven);
    ChangeOnDisk(path, kSevenOnDisk);
    modal.ExpectAnswer(GetParam());
    Click(LeftEd(), PointAt(LeftEd(), 2, 1));
    ASSERT_EQ(modal.Log().size(), 1u);
    // No button held: the mouse only moves; the key types one character.
    Mouse(LeftEd(), QEvent::MouseMove, PointAt(LeftEd(), 0, 0), Qt::NoButton, Qt::NoButton);
    Type(LeftEd(), QStringLiteral("X"));
    QString text = LeftEd()->Text();
    EXPECT_EQ(text.count(QLatin1Char('X')), 1) << text.toStdString();
    EXPECT_EQ(text.remove(QLatin1Char('X')).toUtf8(), reload ? kSevenOnDisk : kSeven);
}

INSTANTIATE_TEST_SUITE_P(Answers, KeptTextClick, ::testing::Values(Prompt::Answer::Yes, Prompt::Answer::No),
                         [](const auto& info) { return info.param == Prompt::Answer::Yes ? "Yes" : "No"; });

TEST_F(KeptText, ReloadOfATabWithUnsavedEditsAsksSoAndIsOneUndoStep) {
    const QByteArray original = "module m;\nendmodule\n";
    const QByteArray onDisk = "module m2;\nendmodule\n";
    const QString edited = QStringLiteral("// e module m;\nendmodule\n");
    const struct {
        const char* name;
        bool edit;
        bool enter;  // answered by Enter, else by Yes
        QString shown;
    } rows[] = {
        {"edited, Enter", true, true, edited},
        {"edited, Yes", true, false, QString::fromUtf8(onDisk)},
        {"clean, Enter", false, true, QString::fromUtf8(onDisk)},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = OpenOld(QStringLiteral("m%1.v").arg(n++), original);
        const QString title = QFileInfo(path).fileName();
        if (row.edit) Type(LeftEd(), QStringLiteral("// e "));
        const QString before = LeftEd()->Text();
        ChangeOnDisk(path, onDisk);
        if (row.enter) modal.ExpectEnter();
        else modal.ExpectAnswer(Prompt::Answer::Yes);
        Click(LeftEd(), PointAt(LeftEd(), 0, 0));
        ASSERT_FALSE(modal.Log().empty());
        const ScriptedPrompt::Seen& q = modal.Log().back();
        if (row.edit) {
            EXPECT_TRUE(q.text.startsWith(QStringLiteral("「") + title + QStringLiteral("」文件已被其他程序修改")));
            EXPECT_TRUE(q.text.contains(QStringLiteral("未保存的修改")) && q.text.contains(QStringLiteral("丢弃")))
                << q.text.toStdString();
        } else {
            EXPECT_EQ(q.text, QStringLiteral("「") + title + QStringLiteral("」文件已被其他程序修改，是否重新加载？"));
            EXPECT_FALSE(q.defaultAnswer.has_value());
        }
        EXPECT_EQ(LeftEd()->Text(), row.shown);
        EXPECT_EQ(Left()->ActiveDirty(), row.shown != QString::fromUtf8(onDisk));
        if (row.shown == QString::fromUtf8(onDisk)) {
            // The reload is one step back to exactly what was there.
            Undo(LeftEd());
            EXPECT_EQ(LeftEd()->Text(), before);
            EXPECT_TRUE(Left()->ActiveDirty());
        }
    }
}

TEST_F(KeptText, UndoHistoryStaysWithEachTabAcrossSwitchesAndPanes) {
    const QString a = OpenOld(QStringLiteral("a.v"), "module a;\n");
    const QString b = OpenOld(QStringLiteral("b.v"), "module b;\n");
    const struct {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    } ways[] = {
        {"Ctrl+Tab",
         [&] { QTest::keyClick(LeftEd(), Qt::Key_Tab, Qt::ControlModifier); },
         [&] { QTest::keyClick(LeftEd(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"file already open", [&] { w->OpenOrSwitchFile(b); }, [&] { w->OpenOrSwitchFile(a); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        w->OpenOrSwitchFile(a);
        Settle();
        ASSERT_EQ(Left()->ActiveIndex(), IndexOf(Left(), a));
        Type(LeftEd(), QStringLiteral("X"));
        way.away();
        Settle();
        ASSERT_EQ(Left()->ActiveIndex(), IndexOf(Left(), b));
        // Nothing of a's history reaches b.
        Undo(LeftEd());
        EXPECT_EQ(LeftEd()->Text(), "module b;\n");
        way.back();
        Settle();
        ASSERT_EQ(Left()->ActiveIndex(), IndexOf(Left(), a));
        EXPECT_EQ(LeftEd()->Text(), "Xmodule a;\n");
        Undo(LeftEd());
        EXPECT_EQ(LeftEd()->Text(), "module a;\n");
        EXPECT_FALSE(Left()->ActiveDirty());
    }

    // Into the other pane and back: the history goes along, typing of both panes included.
    w->OpenOrSwitchFile(a);
    Settle();
    Type(LeftEd(), QStringLiteral("X"));
    RunTabMenuItem(Left(), Left()->ActiveIndex(), QStringLiteral("📤 移到另一窗口"));
    ASSERT_EQ(IndexOf(Left(), a), -1);
    ASSERT_EQ(Right()->ActiveIndex(), IndexOf(Right(), a));
    EXPECT_EQ(RightEd()->Text(), "Xmodule a;\n");
    EXPECT_EQ(RightEd()->CurrentPosition(), 1);  // the caret went along
    // Away from the X, so that the two are two steps of the history.
    RightEd()->setFocus();
    QTest::keyClick(RightEd(), Qt::Key_End);
    Type(RightEd(), QStringLiteral("Y"));
    modal.ExpectAnswer(Prompt::Answer::No);  // not saved on the way back
    RunTabMenuItem(Right(), Right()->ActiveIndex(), QStringLiteral("⬅ 退回左窗"));
    ASSERT_EQ(Left()->ActiveIndex(), IndexOf(Left(), a));
    EXPECT_EQ(LeftEd()->Text(), "Xmodule a;Y\n");
    Undo(LeftEd());
    EXPECT_EQ(LeftEd()->Text(), "Xmodule a;\n");
    Undo(LeftEd());
    EXPECT_EQ(LeftEd()->Text(), "module a;\n");
    // The tab it left behind in the right pane took nothing with it.
    EXPECT_EQ(IndexOf(Right(), a), -1);
}

// The formatted text replaces the source as one step of the source's history: Ctrl+Z gives back
// the text from before, unsaved edits included, and the edits before that stay undoable.
TEST_F(KeptText, ReplacingTheSourceByTheFormattedTextIsOneUndoStep) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    const QByteArray onDisk = "module m;\r\nwire   a;\r\n  assign a=1'b0;\r\nendmodule\r\n";
    OpenOld(QStringLiteral("m.v"), onDisk);
    LeftEd()->setFocus();
    QTest::keyClick(LeftEd(), Qt::Key_End, Qt::ControlModifier);
    Type(LeftEd(), QStringLiteral("//e"));
    const QString before = LeftEd()->Text();
    ASSERT_EQ(before.toUtf8(), onDisk + "//e");

    QTest::keyClick(LeftEd(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w->FormatBusy(); }, 20000));
    ASSERT_EQ(Right()->ActiveIndex(), 0);
    const QString formatted = RightEd()->Text();
    ASSERT_FALSE(formatted.trimmed().isEmpty());
    RunTabMenuItem(Right(), 0, QStringLiteral("🔄 替换源文件"));
    const QString replaced = LeftEd()->Text();
    ASSERT_NE(replaced, before);
    EXPECT_TRUE(Left()->ActiveDirty());

    Undo(LeftEd());
    EXPECT_EQ(LeftEd()->Text(), before);
    EXPECT_TRUE(Left()->ActiveDirty());
    Undo(LeftEd());
    EXPECT_EQ(LeftEd()->Text().toUtf8(), onDisk);
    EXPECT_FALSE(Left()->ActiveDirty());
    LeftEd()->Redo();
    LeftEd()->Redo();
    EXPECT_EQ(LeftEd()->Text(), replaced);
}

// 替换源文件 puts the formatted text into the document F8 ran on, in whichever pane it is, as one
// undo step; the left pane's other document stays as it was. The twin from the left pane is the
// test above.
TEST_F(KeptText, TheFormattedTextReplacesTheDocumentItCameFrom) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    const QByteArray aText = "module a;\nendmodule\n";
    const QByteArray bText = "module b;\nwire   w;\n  assign w=1'b0;\nendmodule\n";
    const QString a = OpenOld(QStringLiteral("a.v"), aText);
    const QString b = OpenOld(QStringLiteral("b.v"), bText);
    RunTabMenuItem(Left(), IndexOf(Left(), b), QStringLiteral("📤 移到另一窗口"));
    const int inRight = IndexOf(Right(), b);
    ASSERT_GT(inRight, 0);
    ASSERT_EQ(Left()->ActiveFile(), a);
    Right()->SwitchTo(inRight, true, false);
    RightEd()->setFocus();
    QTest::keyClick(RightEd(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w->FormatBusy(); }, 20000));
    ASSERT_EQ(Right()->ActiveIndex(), 0);
    const QString formatted = RightEd()->Text();
    ASSERT_TRUE(formatted.contains(QStringLiteral("module b")));
    ASSERT_NE(formatted.toUtf8(), bText);

    RunTabMenuItem(Right(), 0, QStringLiteral("🔄 替换源文件"));
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("🔄 已替换源文件: b.v"));
    ASSERT_EQ(Right()->ActiveFile(), b);
    EXPECT_EQ(RightEd()->Text(), formatted);
    EXPECT_TRUE(Right()->ActiveDirty());
    EXPECT_EQ(LeftEd()->Text().toUtf8(), aText);
    EXPECT_FALSE(Left()->ActiveDirty());
    Undo(RightEd());
    EXPECT_EQ(RightEd()->Text().toUtf8(), bText);
    EXPECT_EQ(Read(a), aText);
    EXPECT_EQ(Read(b), bText);
}

// The document the output came from is closed: nothing is replaced, and the status says so.
TEST_F(KeptText, ReplacingTheSourceOfAClosedDocumentChangesNothing) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    const QByteArray aText = "module a;\nendmodule\n";
    const QByteArray bText = "module b;\nwire   w;\n  assign w=1'b0;\nendmodule\n";
    const QString a = OpenOld(QStringLiteral("a.v"), aText);
    const QString b = OpenOld(QStringLiteral("b.v"), bText);
    LeftEd()->setFocus();
    QTest::keyClick(LeftEd(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w->FormatBusy(); }, 20000));
    ASSERT_TRUE(Left()->CloseTab(IndexOf(Left(), b)));
    ASSERT_EQ(Left()->ActiveFile(), a);

    RunTabMenuItem(Right(), 0, QStringLiteral("🔄 替换源文件"));
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("⚠️ 格式化的源文件已关闭，未替换: b.v"));
    EXPECT_EQ(LeftEd()->Text().toUtf8(), aText);
    EXPECT_FALSE(Left()->ActiveDirty());
    EXPECT_EQ(Read(b), bText);
    // Opened again, it is another document: still nothing is replaced.
    w->OpenOrSwitchFile(b);
    Settle();
    RunTabMenuItem(Right(), 0, QStringLiteral("🔄 替换源文件"));
    EXPECT_EQ(LeftEd()->Text().toUtf8(), bText);
    EXPECT_FALSE(Left()->ActiveDirty());
}

}  // namespace
