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

enum class Way { StripMove, DragRight, MoveBack, CloseRight, DragLeft };
enum class State { Clean, ModifiedPath, ModifiedUntitled };
enum class Reply { None, Yes, No, Cancel, DialogCancelled };

const char* Name(Way w) {
    switch (w) {
    case Way::StripMove: return "strip move";
    case Way::DragRight: return "drag right";
    case Way::MoveBack: return "move back";
    case Way::CloseRight: return "close right tab";
    case Way::DragLeft: return "drag left";
    }
    return "";
}

bool ToRight(Way w) { return w == Way::StripMove || w == Way::DragRight; }

using panes_test::Window;

class MoveTabs : public panes_test::PanesFixture {
protected:
    // A document in the pane, its file written an hour ago when it has a path.
    int Place(TabManager* mgr, State state) {
        QString path;
        if (state != State::ModifiedUntitled) {
            path = Write("a.v", "module a;\n");
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
            oldTime = FileService::LastWriteTimeUtc(path);
        }
        const QString title = path.isEmpty() ? QStringLiteral("new 1") : QStringLiteral("a.v");
        const int index = mgr->AddTab(title, "module a;\n", path, false);
        if (TabInfo* t = mgr->GetTabDataNoSave(index); t && !path.isEmpty()) t->LastWriteTime = oldTime;
        if (state != State::Clean) mgr->Editor()->SetText("module a; // edited\n");
        this->path = path;
        return index;
    }
    QMimeData* DragOut(TabManager* mgr, int index) {
        QMimeData* data = nullptr;
        mgr->StripView()->StartDrag = [&data](QMimeData* d) { data = d; };
        QLabel* label = mgr->StripView()->TitleLabel(index);
        const QPoint start(5, 5);
        const QPoint end = start + QPoint(0, QApplication::startDragDistance() + 5);
        QTest::mousePress(label, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), label->mapToGlobal(QPointF(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, {}, end);
        return data;
    }
    void DropOnWindow(QMimeData* data, bool rightHalf) {
        ASSERT_NE(data, nullptr);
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
    void Move(Way way, int index) {
        switch (way) {
        case Way::StripMove: RunTabMenuItem(w->LeftTabs(), index, QStringLiteral("📤 移到另一窗口")); break;
        case Way::DragRight: DropOnWindow(DragOut(w->LeftTabs(), index), true); break;
        case Way::MoveBack: RunTabMenuItem(w->RightTabs(), index, QStringLiteral("⬅ 退回左窗")); break;
        case Way::CloseRight: w->RightTabs()->CloseTab(index); break;
        case Way::DragLeft: DropOnWindow(DragOut(w->RightTabs(), index), false); break;
        }
    }
    // The pane holding a tab of that title, and its record.
    TabInfo* Find(TabManager* mgr, const QString& title) {
        for (int i = 0; i < mgr->Count(); ++i)
            if (mgr->GetTabDataNoSave(i)->Title == title) return mgr->GetTabDataNoSave(i);
        return nullptr;
    }

    QString path;
    QDateTime oldTime;
};

}  // namespace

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
        rows.push_back({way, State::ModifiedPath, Reply::No, true, true, false});
        rows.push_back({way, State::ModifiedPath, Reply::Cancel, false, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::Yes, true, false, true});
        rows.push_back({way, State::ModifiedUntitled, Reply::DialogCancelled, false, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::No, true, true, false});
        rows.push_back({way, State::ModifiedUntitled, Reply::Cancel, false, true, false});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(Name(r.way)) + " state " + std::to_string(int(r.state)) + " reply " +
                     std::to_string(int(r.reply)));
        w.reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        w = std::make_unique<Window>();
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));

        TabManager* from = ToRight(r.way) ? w->LeftTabs() : w->RightTabs();
        if (!ToRight(r.way)) w->EnsureRightPanelOpen();
        const int index = Place(from, r.state);
        const QString saveAs = dir.filePath("chosen.v");
        switch (r.reply) {
        case Reply::None: break;
        case Reply::Yes:
            prompt.ExpectAnswer(Prompt::Answer::Yes);
            if (r.state == State::ModifiedUntitled) prompt.ExpectPath(saveAs);
            break;
        case Reply::No: prompt.ExpectAnswer(Prompt::Answer::No); break;
        case Reply::Cancel: prompt.ExpectAnswer(Prompt::Answer::Cancel); break;
        case Reply::DialogCancelled: prompt.ExpectAnswer(Prompt::Answer::Yes).ExpectPath(QString()); break;
        }
        Move(r.way, index);
        EXPECT_TRUE(prompt.Done());

        const QString title = r.reply == Reply::Yes && r.state == State::ModifiedUntitled
                                  ? QStringLiteral("chosen.v")
                                  : (r.state == State::ModifiedUntitled ? QStringLiteral("new 1") : QStringLiteral("a.v"));
        TabManager* there = r.endsLeft ? w->LeftTabs() : w->RightTabs();
        TabManager* other = r.endsLeft ? w->RightTabs() : w->LeftTabs();
        TabInfo* tab = Find(there, title);
        ASSERT_NE(tab, nullptr) << "not in the expected pane";
        EXPECT_EQ(Find(other, title), nullptr) << "in both panes";
        if (there->GetTabDataNoSave(there->ActiveIndex()) == tab) there->SaveCurrent();
        EXPECT_EQ(tab->Text, QString::fromUtf8(r.state == State::Clean ? "module a;\n" : "module a; // edited\n"));
        EXPECT_EQ(tab->IsModified(), r.modified);
        const QString file = r.state == State::ModifiedUntitled ? saveAs : path;
        const QByteArray bytes = TestFiles::Read(file);
        if (r.written) {
            EXPECT_EQ(bytes, QByteArray("module a; // edited\n"));
            // The file's new time: the next look at the file asks nothing.
            EXPECT_EQ(tab->LastWriteTime, FileService::LastWriteTimeUtc(file));
            for (int i = 0; i < there->Count(); ++i)
                if (there->GetTabDataNoSave(i) == tab) there->SwitchTo(i, true, false);
            w->Files().CheckExternalChange(there);
        } else if (r.state == State::ModifiedPath) {
            EXPECT_EQ(bytes, QByteArray("module a;\n"));
            EXPECT_EQ(tab->LastWriteTime, oldTime);
        }
        if (r.reply == Reply::No) {
            // Still unsaved: the exit prompt asks about it.
            prompt.ExpectAnswer(Prompt::Answer::Cancel);
            // The window's own exit prompt, not the test window's stand-in.
            EXPECT_FALSE(w->MainForm::ConfirmExit());
            ASSERT_FALSE(prompt.Log().empty());
            EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"") + title + QStringLiteral("\" 的更改？"));
        }
    }
}

TEST_F(MoveTabs, AFailedWriteKeepsTheDocumentRightAndModified) {
    QDir(dir.path()).mkpath("gone");
    w->EnsureRightPanelOpen();
    const QString inGone = dir.filePath("gone/b.v");
    Write("gone/b.v", "module b;\n");
    const int index = w->RightTabs()->AddTab("b.v", "module b;\n", inGone, false);
    w->RightEditor()->SetText("module b; // edited\n");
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

TEST_F(MoveTabs, ADragBackOntoItsOwnPaneOrOfAGoneTabMovesNothing) {
    const int index = Place(w->LeftTabs(), State::Clean);
    const int before = w->LeftTabs()->Count();
    DropOnWindow(DragOut(w->LeftTabs(), index), false);
    EXPECT_EQ(w->LeftTabs()->Count(), before);
    EXPECT_EQ(w->RightTabs()->Count(), 1);

    QMimeData* data = DragOut(w->LeftTabs(), index);
    w->LeftTabs()->RemoveTabSilent(index);
    DropOnWindow(data, true);
    EXPECT_EQ(w->RightTabs()->Count(), 1);
}

TEST_F(MoveTabs, DraggingOverTheRightHalfOpensThePane) {
    const int index = Place(w->LeftTabs(), State::Clean);
    ASSERT_FALSE(w->RightPanelOpen());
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

TEST_F(MoveTabs, ClosingTheOutputTabClosesThePane) {
    w->EnsureRightPanelOpen();
    ASSERT_TRUE(w->RightPanelOpen());
    EXPECT_TRUE(w->RightTabs()->CloseTab(0));
    EXPECT_FALSE(w->RightPanelOpen());
    EXPECT_EQ(w->RightTabs()->Count(), 1);
}
