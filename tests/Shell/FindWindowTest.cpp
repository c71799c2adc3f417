// Find, go to line and the right-click menus on the real window.
#include "PanesFixture.h"

#include "Editor/EditorContextMenu.h"
#include "Editor/FindReplaceForm.h"
#include "Base/UIHelpers.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace panes_test;

using FindWindowTest = PanesFixture;

TEST_F(FindWindowTest, CtrlHOpensTheWindowSeededFromTheEditor) {
    struct Row {
        QString text;
        int anchor, caret;
        std::string seed;
    };
    // Row order matters. The first row seeds from the selection 5 to 10, the second from the word
    // around a bare caret at 7. In the third the caret stands between two spaces, with no word to
    // take, so the box keeps "clk_a" from the row before.
    const Row rows[] = {{"wire clk_a;", 5, 10, "clk_a"}, {"wire clk_a;", 7, 7, "clk_a"}, {"a  b", 2, 2, "clk_a"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seed);
        LeftEd()->SetText(r.text);
        LeftEd()->DF(SB::SCI_SETSEL, static_cast<uintptr_t>(r.anchor), r.caret);
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), Qt::Key_H, Qt::ControlModifier);
        FindReplaceForm* form = w->FindForm();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle().toStdString(), "查找和替换");
        EXPECT_EQ(form->size(), QSize(440, 200));
        EXPECT_EQ(form->FindBox()->text().toStdString(), r.seed);
        EXPECT_EQ(form->Editor(), LeftEd());
    }
}

TEST_F(FindWindowTest, FindNextGoesOnAfterCloseAndAnotherEditorGetsItsOwnWindow) {
    LeftEd()->SetText("x a a");
    // Selects the first "a" of "x a a", where the matches start at 2 and 4; the selection ends at
    // 3, which is where the search goes on.
    LeftEd()->DF(SB::SCI_SETSEL, 2, 3);
    LeftEd()->setFocus();
    w->ShowFind();
    FindReplaceForm* left = w->FindForm();
    left->close();
    // On from the anchor (the end of the seeded selection), not from the caret.
    LeftEd()->DF(SB::SCI_GOTOPOS, 0);
    w->FindNext();
    EXPECT_EQ(LeftEd()->SelectionStart(), 4);
    // No match follows the one at 4, so the search wraps round to 2.
    w->FindNext();
    EXPECT_EQ(LeftEd()->SelectionStart(), 2);
    // Strict alternation between two matches would end back at 2 after two steps. Ending at 4
    // means that one of the steps back stays on its match.
    w->FindPrev();
    w->FindPrev();
    EXPECT_EQ(LeftEd()->SelectionStart(), 4);

    w->EnsureRightPanelOpen();
    RightEd()->SetText("a");
    // ShowFind takes no editor argument and goes by keyboard focus. Activation and focus arrive
    // through the window system, so both are awaited; otherwise the window could still be bound to
    // the left editor.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    RightEd()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RightEd()->hasFocus(); }, 2000));
    w->ShowFind();
    ASSERT_NE(w->FindForm(), nullptr);
    EXPECT_EQ(w->FindForm()->Editor(), RightEd());
    w->FindNext();
    EXPECT_EQ(RightEd()->SelectionEnd(), 1);
    EXPECT_EQ(w->MainLabelText().toStdString(), "已找到");
}

// Typed as a person types: the find text, Tab, the replacement, then on through the window.
TEST_F(FindWindowTest, TabGoesThroughTheWindowInItsLayoutOrder) {
    LeftEd()->SetText("x old y old");
    LeftEd()->DF(SB::SCI_GOTOPOS, 0);
    LeftEd()->setFocus();
    QTest::keyClick(LeftEd(), Qt::Key_H, Qt::ControlModifier);
    FindReplaceForm* form = w->FindForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_EQ(form->focusWidget(), form->FindBox());
    // Typing must replace whatever the box was seeded with; the later check expects exactly "old".
    QTest::keyClicks(form->focusWidget(), "old");
    QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(form->focusWidget(), form->ReplaceBox());
    QTest::keyClicks(form->focusWidget(), "new");
    EXPECT_EQ(form->FindBox()->text().toStdString(), "old");
    // Tab has to move the focus and not land as a character in either box, hence the exact
    // comparison of both texts.
    EXPECT_EQ(form->ReplaceBox()->text().toStdString(), "new");

    // Enter in the replace box finds the next match, as it does in the find box.
    QTest::keyClick(form->ReplaceBox(), Qt::Key_Return);
    // In "x old y old" the matches cover 2 to 5 and 8 to 11. Return and the keypad's Enter are
    // separate key codes, so each is pressed once.
    EXPECT_EQ(LeftEd()->SelectionStart(), 2);
    EXPECT_EQ(LeftEd()->SelectionEnd(), 5);
    QTest::keyClick(form->ReplaceBox(), Qt::Key_Enter);
    EXPECT_EQ(LeftEd()->SelectionStart(), 8);
    EXPECT_EQ(w->MainLabelText().toStdString(), "已找到");
    // Enter in the replace box only searches; the text must still be untouched here.
    EXPECT_EQ(LeftEd()->Text().toStdString(), "x old y old");
    EXPECT_TRUE(form->isVisible());

    // Continues from the replace box in Tab order and ends at the find box, which shows that the
    // cycle closes.
    const QWidget* after[] = {form->MatchCase(),      form->WholeWord(),     form->FindNextButton(),
                              form->FindPrevButton(), form->ReplaceButton(), form->ReplaceAllButton(),
                              form->FindBox()};
    for (const QWidget* next : after) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form->focusWidget(), next) << form->focusWidget()->metaObject()->className();
    }
    // One step back from the find box reaches Replace All, and Space presses the focused button,
    // so both matches are replaced without the mouse.
    QTest::keyClick(form->focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(form->focusWidget(), form->ReplaceAllButton());
    QTest::keyClick(form->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(LeftEd()->Text().toStdString(), "x new y new");
    EXPECT_EQ(w->MainLabelText().toStdString(), "已替换 2 处");
}

TEST_F(FindWindowTest, GoToLineTakesOnlyLinesOfTheDocument) {
    QString text;
    for (int i = 1; i <= 20; ++i) text += QStringLiteral("line %1\n").arg(i);
    LeftEd()->SetText(text);
    struct Row {
        const char* input;
        int line;  // 0-based caret line afterwards
    };
    const Row rows[] = {{"0", 3}, {"22", 3}, {"abc", 3}, {" 12 ", 11}, {"+2", 1}, {"21", 20}, {"-1", 20}};
    LeftEd()->DF(SB::SCI_GOTOLINE, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        w->ApplyGoToLineText(LeftEd(), r.input);
        EXPECT_EQ(CaretLine(LeftEd()), r.line);
    }
    // The dialog itself: "确定" by Enter.
    LeftEd()->setFocus();
    // GoToLine blocks while its modal dialog is open, so the keystrokes are queued beforehand and
    // run inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<GoToLineDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "转到行");
        d->Edit()->setText("5");
        QTest::keyClick(d->Edit(), Qt::Key_Return);
    });
    w->GoToLine();
    EXPECT_EQ(CaretLine(LeftEd()), 4);
    // The jump must leave a bare caret, with nothing selected.
    EXPECT_EQ(LeftEd()->SelectionStart(), LeftEd()->SelectionEnd());
}

TEST_F(FindWindowTest, RightClickOpensTheEditorsOwnMenu) {
    for (Sci* ed : {LeftEd(), RightEd()}) {
        EditorContextMenu* menu = w->ContextMenu(ed);
        ASSERT_NE(menu, nullptr);
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), ed->mapToGlobal(QPoint(10, 10)));
        // The event goes to the viewport, the child widget that receives mouse events in a Qt
        // scroll area, and not to the editor itself.
        QApplication::sendEvent(ed->viewport(), &e);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->Menu()->isVisible(); }, 2000));
        // An open popup grabs the input, so it is closed before the other editor's turn.
        menu->Menu()->close();
    }
}

}  // namespace
