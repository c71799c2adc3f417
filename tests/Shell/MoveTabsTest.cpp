// Documents moving between the panes, every way there is, on the real window.
#include "PanesFixture.h"

#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"
#include "Shell/FileService.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The first two start in the left pane, the other three in the right one. ToRight() draws that
// line, so a new way has to be added there, in Name() and in Move().
enum class Way { StripMove, DragRight, MoveBack, CloseRight, DragLeft };
// Both modified states hold text that differs from what the tab was added with. ModifiedUntitled
// has no path either, so saving it needs a second question, for the file name.
enum class State { Clean, ModifiedPath, ModifiedUntitled };
// None queues no answer, so the move is expected to ask nothing. DialogCancelled is a Yes to the
// save question followed by an empty path from the file dialog.
enum class Reply { None, Yes, No, Cancel, DialogCancelled };

const char* Name(Way w) {
    switch (w) {
    case Way::StripMove: return "strip move";
    case Way::DragRight: return "drag right";
    case Way::MoveBack: return "move back";
    case Way::CloseRight: return "close right tab";
    case Way::DragLeft: return "drag left";
    }
    // Reached just for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new way is left out.
    return "";
}

// Decides the pane a row's document is placed in before the move: left for these two, right for
// the rest.
bool ToRight(Way w) { return w == Way::StripMove || w == Way::DragRight; }

using panes_test::Window;

// Drives a real window through one move at a time. Reopen() gives a fresh window and folder,
// Place() puts a document in a pane and fills path and oldTime, Move() performs the gesture, and
// Find() then tells which pane holds the document.
class MoveTabs : public panes_test::PanesFixture {
protected:
    // A document in the pane, its file written an hour ago when it has a path.
    int Place(TabManager* mgr, State state) {
        // Hides the member of the same name until the end of the method, where the member takes
        // this value; for an untitled document that is empty.
        QString path;
        if (state != State::ModifiedUntitled) {
            path = Write("a.v", "module a;\n");
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            // With the time set an hour back, a write during the test is sure to give the file
            // another time, even on a file system with coarse time stamps. QFile needs the file
            // open for setting it.
            f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
            // Read back rather than computed, so later comparisons use the precision the file
            // system really kept.
            oldTime = FileService::LastWriteTimeUtc(path);
        }
        const QString title = path.isEmpty() ? QStringLiteral("new 1") : QStringLiteral("a.v");
        const int index = mgr->AddTab(title, "module a;\n", path, false);
        // The tab has to carry the set-back time, as the test later compares the record with
        // oldTime to show that an unsaved move left it alone.
        if (TabInfo* t = mgr->GetTabDataNoSave(index); t && !path.isEmpty()) t->LastWriteTime = oldTime;
        // The edit is made in the editor after the tab was added with the original text; the
        // difference between the two is what marks the document as modified.
        if (state != State::Clean) mgr->Editor()->SetText("module a; // edited\n");
        this->path = path;
        return index;
    }
    // A new window over an emptied folder, shown.
    void Reopen() {
        // The old window goes before its folder does, so it never sees its files vanish, and there
        // are not two windows alive at once.
        w.reset();
        QDir(dir.path()).removeRecursively();
        // The folder comes back under the same path, which keeps dir.filePath() and Write() usable
        // for the next row.
        QDir().mkpath(dir.path());
        w = std::make_unique<Window>();
        w->show();
        // A failed ASSERT leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    }
    // Presses, moves and releases on the tab's label and returns the data the strip wanted to
    // drag, or null when no drag began. The caller owns the result: DropOnWindow() deletes it,
    // other callers have to.
    QMimeData* DragOut(TabManager* mgr, int index) {
        QMimeData* data = nullptr;
        // Takes the place of the real drag, which would run its own event loop until a drop by the
        // mouse; the data is caught here and delivered by hand-made events.
        mgr->StripView()->StartDrag = [&data](QMimeData* d) { data = d; };
        QLabel* label = mgr->StripView()->TitleLabel(index);
        const QPoint start(5, 5);
        // Goes past the distance below which Qt counts a press as a plain click. With a distance
        // of 10 the end is (5, 20), 15 pixels from the start.
        const QPoint end = start + QPoint(0, QApplication::startDragDistance() + 5);
        QTest::mousePress(label, Qt::LeftButton, {}, start);
        // A move changes no button, hence NoButton as the cause, but it has to report the left one
        // as still held to count as dragging.
        QMouseEvent move(QEvent::MouseMove, QPointF(end), label->mapToGlobal(QPointF(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, {}, end);
        return data;
    }
    // Plays enter, move and drop in the order Qt would send them, and takes over the data. Null
    // data, meaning that no drag began, fails here.
    void DropOnWindow(QMimeData* data, bool rightHalf) {
        ASSERT_NE(data, nullptr);
        // Aims at the middle of a half: in a window 1200 wide, x is 900 for the right and 300 for
        // the left.
        const QPointF at(rightHalf ? w->width() * 3 / 4 : w->width() / 4, w->height() / 2);
        Enter(data);
        QDragMoveEvent over(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &over);
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        delete data;
    }
    // The drag comes in at the left edge; enter sets the drop target.
    void Enter(QMimeData* data) {
        QDragEnterEvent enter(QPoint(2, w->height() / 2), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
    }
    // The index belongs to the pane the way starts from. Prompts are answered during the call, so
    // their answers must be queued before it.
    void Move(Way way, int index) {
        switch (way) {
        case Way::StripMove: RunTabMenuItem(w->LeftTabs(), index, QStringLiteral("📤 移到另一窗口")); break;
        case Way::DragRight: DropOnWindow(DragOut(w->LeftTabs(), index), true); break;
        case Way::MoveBack: RunTabMenuItem(w->RightTabs(), index, QStringLiteral("⬅ 退回左窗")); break;
        // Closing a document in the right pane is a way of moving it: the table below expects it
        // in the left pane afterwards, not gone.
        case Way::CloseRight: w->RightTabs()->CloseTab(index); break;
        case Way::DragLeft: DropOnWindow(DragOut(w->RightTabs(), index), false); break;
        }
    }
    // The pane holding a tab of that title, and its record.
    TabInfo* Find(TabManager* mgr, const QString& title) {
        // The first match wins, so the tests keep titles distinct within a pane. Null means that
        // the pane has no such tab, which is how the tests check absence.
        for (int i = 0; i < mgr->Count(); ++i)
            if (mgr->GetTabDataNoSave(i)->Title == title) return mgr->GetTabDataNoSave(i);
        return nullptr;
    }

    // A click on a tab's title label.
    static void ClickLabel(TabManager* mgr, int index) {
        QLabel* label = mgr->StripView()->TitleLabel(index);
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        // Lets events posted by the click run before the caller looks at the focus or the active
        // tab.
        QTest::qWait(0);
    }

    // Path of the document placed last, empty when it is untitled.
    QString path;
    // The set-back file time from the last Place() with a path; an untitled document leaves the
    // earlier value standing.
    QDateTime oldTime;
};

}  // namespace

// Builds 30 rows, two ways with 3 cases and three ways with 8, and runs each in a fresh window.
// Moves to the right never ask; moves to the left ask about a modified document, and the reply
// decides where it ends and whether it is written.
TEST_F(MoveTabs, EveryWayKeepsTheDocumentAndItsUnsavedMark) {
    struct Row {
        Way way;
        State state;
        Reply reply;
        bool endsLeft;
        bool modified;
        bool written;  // the edited text is in a file
    };
    const Way toRight[] = {Way::StripMove, Way::DragRight};
    const Way toLeft[] = {Way::MoveBack, Way::CloseRight, Way::DragLeft};
    std::vector<Row> rows;
    for (Way way : toRight) {
        rows.push_back({way, State::Clean, Reply::None, false, false, false});
        rows.push_back({way, State::ModifiedPath, Reply::None, false, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::None, false, true, false});
    }
    for (Way way : toLeft) {
        rows.push_back({way, State::Clean, Reply::None, true, false, false});
        rows.push_back({way, State::ModifiedPath, Reply::Yes, true, false, true});
        // No means "do not write now", not "throw away": the document still moves, and keeps its
        // edited text and its mark.
        rows.push_back({way, State::ModifiedPath, Reply::No, true, true, false});
        rows.push_back({way, State::ModifiedPath, Reply::Cancel, false, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::Yes, true, false, true});
        // Giving up in the file dialog counts as Cancel, so the document stays in the right pane,
        // still modified.
        rows.push_back({way, State::ModifiedUntitled, Reply::DialogCancelled, false, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::No, true, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::Cancel, false, true, false});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(Name(r.way)) + " state " + std::to_string(int(r.state)) + " reply " +
                     std::to_string(int(r.reply)));
        ASSERT_NO_FATAL_FAILURE(Reopen());

        TabManager* from = ToRight(r.way) ? w->LeftTabs() : w->RightTabs();
        // The pane is opened before Place() works with its editor.
        if (!ToRight(r.way)) w->EnsureRightPanelOpen();
        const int index = Place(from, r.state);
        const QString saveAs = dir.filePath("chosen.v");
        switch (r.reply) {
        case Reply::None: break;
        case Reply::Yes:
            prompt.ExpectAnswer(Prompt::Answer::Yes);
            // An untitled document asks twice, first whether to save and then where; the answers
            // are queued in that order.
            if (r.state == State::ModifiedUntitled) prompt.ExpectPath(saveAs);
            break;
        case Reply::No: prompt.ExpectAnswer(Prompt::Answer::No); break;
        case Reply::Cancel: prompt.ExpectAnswer(Prompt::Answer::Cancel); break;
        case Reply::DialogCancelled: prompt.ExpectAnswer(Prompt::Answer::Yes).ExpectPath(QString()); break;
        }
        Move(r.way, index);
        // Fails when a queued answer was not used, that is, when an expected question was never
        // asked.
        EXPECT_TRUE(prompt.Done());

        // Saving an untitled document renames its tab after the chosen file; in the other cases
        // the title survives the move.
        const QString title = r.reply == Reply::Yes && r.state == State::ModifiedUntitled
                                  ? QStringLiteral("chosen.v")
                                  : (r.state == State::ModifiedUntitled ? QStringLiteral("new 1") : QStringLiteral("a.v"));
        TabManager* there = r.endsLeft ? w->LeftTabs() : w->RightTabs();
        TabManager* other = r.endsLeft ? w->RightTabs() : w->LeftTabs();
        TabInfo* tab = Find(there, title);
        ASSERT_NE(tab, nullptr) << "not in the expected pane";
        EXPECT_EQ(Find(other, title), nullptr) << "in both panes";
        // While a tab is the active one its current text is in the editor, so it is brought into
        // the record before Text is compared.
        if (there->GetTabDataNoSave(there->ActiveIndex()) == tab) there->SaveCurrent();
        EXPECT_EQ(tab->Text, QString::fromUtf8(r.state == State::Clean ? "module a;\n" : "module a; // edited\n"));
        EXPECT_EQ(tab->IsModified(), r.modified);
        const QString file = r.state == State::ModifiedUntitled ? saveAs : path;
        const QByteArray bytes = TestFiles::Read(file);
        if (r.written) {
            EXPECT_EQ(bytes, QByteArray("module a; // edited\n"));
            // The file's new time: the next look at the file asks nothing.
            EXPECT_EQ(tab->LastWriteTime, FileService::LastWriteTimeUtc(file));
            // The check for outside changes looks at the pane's active document, so the moved one
            // is made active first. No answer is queued for it.
            for (int i = 0; i < there->Count(); ++i)
                if (there->GetTabDataNoSave(i) == tab) there->SwitchTo(i, true, false);
            w->Files().CheckExternalChange(there);
        } else if (r.state == State::ModifiedPath) {
            // Moving without saving must leave both the bytes on disk and the recorded time as
            // they were, whichever pane the document ended in.
            EXPECT_EQ(bytes, QByteArray("module a;\n"));
            EXPECT_EQ(tab->LastWriteTime, oldTime);
        }
        if (r.reply == Reply::No) {
            // Still unsaved: the exit prompt asks about it.
            prompt.ExpectAnswer(Prompt::Answer::Cancel);
            // The window's own exit prompt, not the test window's stand-in.
            EXPECT_FALSE(w->MainForm::ConfirmExit());
            // An empty log would make back() undefined, so this has to stop the test first.
            ASSERT_FALSE(prompt.Log().empty());
            EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"") + title + QStringLiteral("\" 的更改？"));
        }
    }
}

// Makes the save behind a closing right tab fail and checks that the move is then called off: the
// document stays right, still modified, and the left pane gets no copy.
TEST_F(MoveTabs, AFailedWriteKeepsTheDocumentRightAndModified) {
    QDir(dir.path()).mkpath("gone");
    w->EnsureRightPanelOpen();
    const QString inGone = dir.filePath("gone/b.v");
    Write("gone/b.v", "module b;\n");
    const int index = w->RightTabs()->AddTab("b.v", "module b;\n", inGone, false);
    w->RightEditor()->SetText("module b; // edited\n");
    // The folder has to go before a file can take its name; from then on gone/b.v cannot be
    // created.
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    // A file where the folder was: the write fails for root too.
    Write("gone", "x");
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    w->RightTabs()->CloseTab(index);
    EXPECT_TRUE(w->MainLabelText().startsWith(QStringLiteral("❌ 保存失败: "))) << w->MainLabelText().toStdString();
    TabInfo* tab = Find(w->RightTabs(), "b.v");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsModified());
    EXPECT_EQ(Find(w->LeftTabs(), "b.v"), nullptr);
}

// Two drops that must change no tab counts: one on the half the tab came from, and one whose tab
// was removed between the start of the drag and the drop.
TEST_F(MoveTabs, ADragBackOntoItsOwnPaneOrOfAGoneTabMovesNothing) {
    const int index = Place(w->LeftTabs(), State::Clean);
    const int before = w->LeftTabs()->Count();
    DropOnWindow(DragOut(w->LeftTabs(), index), false);
    EXPECT_EQ(w->LeftTabs()->Count(), before);
    // The one tab counted in the right pane is the output tab, which is there from the start.
    EXPECT_EQ(w->RightTabs()->Count(), 1);

    QMimeData* data = DragOut(w->LeftTabs(), index);
    // The drag data outlives the tab it was made from, so the drop has to notice that its source
    // no longer exists.
    w->LeftTabs()->RemoveTabSilent(index);
    DropOnWindow(data, true);
    EXPECT_EQ(w->RightTabs()->Count(), 1);
}

// Sends the drag moves without a drop: a move over the left quarter leaves the pane shut, one over
// the right half opens it.
TEST_F(MoveTabs, DraggingOverTheRightHalfOpensThePane) {
    const int index = Place(w->LeftTabs(), State::Clean);
    ASSERT_FALSE(w->RightPanelOpen());
    // Nothing is dropped here, so DropOnWindow() does not free the data and the test owns it.
    std::unique_ptr<QMimeData> data(DragOut(w->LeftTabs(), index));
    ASSERT_NE(data, nullptr);
    // The strip opens the pane when the drag starts; closed again, the window opens it.
    if (w->RightPanelOpen()) w->ToggleRightPanel();
    Enter(data.get());
    QDragMoveEvent left(QPoint(w->width() / 4, 100), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &left);
    EXPECT_FALSE(w->RightPanelOpen());
    QDragMoveEvent right(QPoint(w->width() * 3 / 4, 100), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &right);
    EXPECT_TRUE(right.isAccepted());
    EXPECT_TRUE(w->RightPanelOpen());
}

// Closing the output tab reports success and shuts the pane, yet the tab itself stays: the count
// is still 1, ready for the next report.
TEST_F(MoveTabs, ClosingTheOutputTabClosesThePane) {
    w->EnsureRightPanelOpen();
    ASSERT_TRUE(w->RightPanelOpen());
    EXPECT_TRUE(w->RightTabs()->CloseTab(0));
    EXPECT_FALSE(w->RightPanelOpen());
    EXPECT_EQ(w->RightTabs()->Count(), 1);
}

namespace {

// How the edited document became the one shown. ExitCancel ends in the left pane, the others in
// the right.
enum class Change { Menu, Drag, ExitCancel, ClickLabel, CtrlTab };
// What is tried once the document is there. Caption sends no key; it compares the window title.
enum class Command { CtrlS, CtrlW, F5, Caption };

const char* Name(Change c) {
    switch (c) {
    case Change::Menu: return "tab menu move";
    case Change::Drag: return "drag to the right half";
    case Change::ExitCancel: return "exit prompt cancelled";
    case Change::ClickLabel: return "click on the other pane's label";
    case Change::CtrlTab: return "Ctrl+Tab in the other pane";
    }
    return "";
}

const char* Name(Command c) {
    switch (c) {
    case Command::CtrlS: return "Ctrl+S";
    case Command::CtrlW: return "Ctrl+W";
    case Command::F5: return "F5";
    case Command::Caption: return "caption";
    }
    return "";
}

// A key as the keyboard sends it: to the widget that has the focus.
void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    // Without an active window Qt has no focus widget, so this also catches a window that lost its
    // activation.
    ASSERT_NE(target, nullptr) << "the keyboard goes nowhere";
    QTest::keyClick(target, key, mods);
}

}  // namespace

// However the edited document came to the pane it is shown in, the keys land in it and the
// commands of "the active document" act on it, not on the other pane's document.
TEST_F(MoveTabs, TheCommandsActOnTheDocumentWhoseEditorHasTheKeyboard) {
    const Change changes[] = {Change::Menu, Change::Drag, Change::ExitCancel, Change::ClickLabel, Change::CtrlTab};
    const Command commands[] = {Command::CtrlS, Command::CtrlW, Command::F5, Command::Caption};
    const QByteArray kStay = "module stay;\nendmodule\n";
    // The two languages differ on purpose: lint turns VHDL down with a message, so F5 shows which
    // document it acted on.
    const QByteArray kMoved = "entity moved is\nend;\n";
    for (const Change change : changes) {
        for (const Command command : commands) {
            SCOPED_TRACE(std::string(Name(change)) + ", " + Name(command));
            ASSERT_NO_FATAL_FAILURE(Reopen());
            w->activateWindow();
            // Keyboard focus exists just in an active window; without this wait KeyToFocus() could
            // find no target.
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            // With the time set back, a needless save of stay.v shows in its time even though its
            // bytes would be the same.
            const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
            const QString stay = Write("stay.v", kStay);
            const QString moved = Write("moved.vhd", kMoved);
            for (const QString& p : {stay, moved}) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
            }
            const QDateTime stayTime = FileService::LastWriteTimeUtc(stay);
            // The clean document the other pane keeps showing, and the edited one.
            w->OpenOrSwitchFile(stay);
            w->OpenOrSwitchFile(moved);
            LeftEd()->setFocus();
            KeyToFocus(Qt::Key_X);
            ASSERT_TRUE(Left()->ActiveDirty());
            const int index = Left()->FindTabByPath(moved);
            switch (change) {
            case Change::Menu: Move(Way::StripMove, index); break;
            case Change::Drag: Move(Way::DragRight, index); break;
            case Change::ExitCancel:
            case Change::ClickLabel:
            case Change::CtrlTab:
                // From the right pane back to the left, with the keyboard in the right editor.
                Move(Way::StripMove, index);
                if (change == Change::ExitCancel) {
                    // The exit prompt brings the document back to the left pane, and Cancel keeps
                    // the window open with it there.
                    prompt.ExpectAnswer(Prompt::Answer::Cancel);
                    EXPECT_FALSE(w->MainForm::ConfirmExit());
                } else {
                    // Another document right of the moved one; then the keyboard to the left pane
                    // by a click on its document's label, and back to the right pane.
                    Right()->AddTab(QStringLiteral("other.v"), QStringLiteral("module other;\n"), QString(), false);
                    const int at = Right()->FindTabByPath(moved);
                    Settle();
                    ClickLabel(Left(), Left()->FindTabByPath(stay));
                    // The focus must really have left the right pane, or coming back to it would
                    // prove nothing.
                    ASSERT_EQ(QApplication::focusWidget(), LeftEd());
                    if (change == Change::ClickLabel) {
                        ClickLabel(Right(), at);
                    } else {
                        // The added document stands just after the moved one, so clicking it and
                        // stepping one tab back lands on the moved one. Qt reports Tab with Shift
                        // as Backtab.
                        ClickLabel(Right(), at + 1);
                        KeyToFocus(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                    }
                }
                break;
            }
            Settle();
            const bool endsLeft = change == Change::ExitCancel;
            TabManager* there = endsLeft ? Left() : Right();
            const int at = there->FindTabByPath(moved);
            // In the right pane index 0 is the output tab, so the document can be at 1 at the
            // earliest.
            ASSERT_GE(at, endsLeft ? 0 : 1);
            ASSERT_EQ(there->ActiveIndex(), at);
            // Typing goes into the moved document.
            KeyToFocus(Qt::Key_Y);
            EXPECT_EQ(there->Editor()->Text(), QStringLiteral("xy") + QString::fromUtf8(kMoved));
            EXPECT_EQ(QApplication::focusWidget(), there->Editor());
            switch (command) {
            case Command::CtrlS:
                KeyToFocus(Qt::Key_S, Qt::ControlModifier);
                EXPECT_EQ(Read(moved), QByteArray("xy") + kMoved);
                EXPECT_FALSE(there->IsModified(at));
                // The bytes of the other document would not give a wrong save away, as it was
                // never edited; its time does.
                EXPECT_EQ(FileService::LastWriteTimeUtc(stay), stayTime) << "the other document was written";
                break;
            case Command::CtrlW:
                // The edited document asks; the clean one would close without a question.
                prompt.ExpectAnswer(Prompt::Answer::Cancel);
                KeyToFocus(Qt::Key_W, Qt::ControlModifier);
                ASSERT_FALSE(prompt.Log().empty());
                EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"moved.vhd\" 的更改？"));
                EXPECT_GE(Left()->FindTabByPath(stay), 0);
                break;
            case Command::F5:
                KeyToFocus(Qt::Key_F5);
                EXPECT_EQ(w->MainLabelText(), QStringLiteral("⚠️ Lint 仅适用于 Verilog、Python 与约束文件"));
                break;
            case Command::Caption: EXPECT_EQ(w->windowTitle(), MainForm::Caption(moved, true)); break;
            }
            EXPECT_TRUE(prompt.Done());
        }
    }
}
