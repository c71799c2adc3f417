// Keys go to the tab a command has just opened, made or brought forward, wherever the focus was:
// the real window, the focus in the right pane, and keys sent where the keyboard sends them.
#include "PanesFixture.h"

#include "Shell/DropRouter.h"
#include "Shell/FileService.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends keys to whatever widget has the focus instead of naming an editor, so a command that
// leaves the focus behind puts its letter into the wrong text.
class TypingTarget : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        Activate();
    }
    // The order matters: the window must be shown and its first-show work finished before it is
    // activated, and without an active window QApplication has no focus widget to send keys to.
    // The right panel is opened last so that there is a second editor.
    void Activate() {
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->EnsureRightPanelOpen();
    }
    // A document moved to the right pane, holding the focus.
    void FocusRightDocument() {
        Right()->AddTab(QStringLiteral("r.v"), QStringLiteral("right\n"), Write("r.v", "right\n"), false);
        RightEd()->setFocus();
        QTest::qWait(0);
        // Confirms the starting point: without the focus on the right, the cases would pass even
        // if a command never moved it.
        ASSERT_EQ(QApplication::focusWidget(), RightEd());
    }
    // A key as the keyboard sends it: to the widget with the focus.
    static void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The target is looked up when the key is sent, not earlier, so it reflects what the last
        // command did.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    }
    // The text must match exactly; null when no action has it.
    QAction* ActionNamed(const QString& text) const {
        for (QAction* a : w->findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_F(TypingTarget, KeysGoToTheTabACommandShows) {
    const QByteArray kFile = "module m;\nendmodule\n";
    // Each case is one way of opening, making or showing a tab in the left pane; the loop treats
    // them alike.
    const struct {
        const char* name;
        std::function<void(const QString& path)> act;
    } cases[] = {
        {"Ctrl+N", [](const QString&) { KeyToFocus(Qt::Key_N, Qt::ControlModifier); }},
        {"the strip's new tab", [this](const QString&) { Left()->AddUntitledTab(); }},
        {"hand-over", [this](const QString& path) { w->ReceiveHandOver(MainForm::kHandOverCode, path + "|2"); }},
        {"hand-over of an open file",
         [this](const QString& path) {
             // The file is opened first, then another tab is brought forward and the focus moved
             // right, so the hand-over has to find the existing tab and return to it.
             w->OpenOrSwitchFile(path);
             Left()->SwitchTo(0, true, false);
             RightEd()->setFocus();
             w->ReceiveHandOver(MainForm::kHandOverCode, path);
         }},
        {"open", [this](const QString& path) {
             // The answer is set before the key, because the shortcut asks for a path while it is
             // being handled.
             prompt.ExpectPath(path);
             KeyToFocus(Qt::Key_O, Qt::ControlModifier);
         }},
        {"recent file",
         [this](const QString& path) {
             w->Files().AddRecent(path);
             QAction* item = ActionNamed(QFileInfo(path).fileName());
             ASSERT_NE(item, nullptr);
             item->trigger();
         }},
        {"drop", [this](const QString& path) {
             DropRouter::DropResult drop;
             drop.FilesToOpen = {path};
             w->HandleDropPaths(drop);
         }},
        {"jump to a file line", [this](const QString& path) { w->OpenFileAndJump(path, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so tabs and focus of the previous one have no influence. It
        // has to be activated again.
        w = std::make_unique<panes_test::Window>();
        Activate();
        const QString path = Write(QStringLiteral("m.v"), kFile);
        FocusRightDocument();
        c.act(path);
        QTest::qWait(20);
        // Neither "right" nor the module text contains a q, so counting that letter finds exactly
        // what was typed here.
        KeyToFocus(Qt::Key_Q);
        EXPECT_EQ(RightEd()->Text(), "right\n");
        EXPECT_EQ(QApplication::focusWidget(), LeftEd());
        EXPECT_EQ(LeftEd()->Text().count(QLatin1Char('q')), 1) << LeftEd()->Text().toStdString();
        // Without the typed q the active tab must equal the file, or be empty if it has no path,
        // as after Ctrl+N. This catches a key that reached the left editor but the wrong tab.
        EXPECT_EQ(Left()->ActiveText().remove(QLatin1Char('q')).toUtf8(),
                  Left()->ActiveFile().isEmpty() ? QByteArray() : kFile);
    }
}

// A tab brought forward in the right pane takes the keys there.
TEST_F(TypingTarget, OpeningAFileOfTheRightPaneFocusesTheRightEditor) {
    const QString path = Write(QStringLiteral("r2.v"), "r2\n");
    Right()->AddTab(QStringLiteral("r2.v"), QStringLiteral("r2\n"), path, false);
    // Brings the first right tab forward, so that opening the path must switch back to r2.v and
    // not merely move the focus.
    Right()->SwitchTo(0, true, false);
    LeftEd()->setFocus();
    w->OpenOrSwitchFile(path);
    QTest::qWait(20);
    KeyToFocus(Qt::Key_Q);
    EXPECT_EQ(Right()->ActiveFile(), path);
    // The q lands before "r2": the caret of the shown tab is at the start of its text.
    EXPECT_EQ(RightEd()->Text(), "qr2\n");
}

}  // namespace
