// Every way a document reaches its file, and what the window does around it: the overwrite
// question before a second window, Save As onto a file another tab holds, find and replace where
// the caret is, the keyboard after a close, the caption of the right pane, a full disk, links.
#include "PanesFixture.h"

#include "Editor/DocumentWriter.h"
#include "Text/FileUtil.h"
#include "Editor/FindReplaceForm.h"
#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"
#include "Shell/DropRouter.h"
#include "Shell/FileService.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using SB = QsciScintillaBase;
using Why = DocumentWriter::Why;
using Answer = Prompt::Answer;

void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "the keyboard goes nowhere";
    QTest::keyClick(target, key, mods);
}

// Sees every call of the writer; a layer given to it takes the bytes in place of the disk.
class WriterSpy {
public:
    struct Call {
        QString target;
        Why why;
    };
    explicit WriterSpy(DocumentWriter::FileLayer* layer = nullptr) {
        DocumentWriter::SetWatch([this](const TabInfo&, const QString& target, Why why) { calls.push_back({target, why}); });
        DocumentWriter::SetFileLayer(layer);
    }
    ~WriterSpy() {
        DocumentWriter::SetWatch({});
        DocumentWriter::SetFileLayer(nullptr);
    }
    std::vector<Call> calls;
};

// Keeps what would be written; the disk is left alone.
class KeepingLayer : public DocumentWriter::FileLayer {
public:
    void Write(const QString& path, std::initializer_list<QByteArrayView> pieces) override {
        QByteArray all;
        for (QByteArrayView p : pieces) all += p.toByteArray();
        writes.push_back({path, all});
    }
    std::vector<std::pair<QString, QByteArray>> writes;
};

// Fails as a write onto a full device does: a short write with the system's ENOSPC.
class FullDiskLayer : public DocumentWriter::FileLayer {
public:
    void Write(const QString& path, std::initializer_list<QByteArrayView>) override {
        throw FileError(path, FileUtil::WriteFailureReason(0, ENOSPC, QStringLiteral("未知错误")));
    }
};

class WritePath : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->SetProcessStarter([this](const QString&, const QStringList& args, QString*) {
            starts.push_back(args);
            return true;
        });
    }
    // A file opened an hour after it was written, then edited by typing at its start.
    QString OpenEdited(const QString& name, const QByteArray& text, const QString& typed) {
        const QString path = OpenOld(name, text);
        LeftEd()->setFocus();
        LeftEd()->DF(SB::SCI_GOTOPOS, 0);
        Type(LeftEd(), typed);
        return path;
    }
    int IndexOf(TabManager* mgr, const QString& path) const { return mgr->FindTabByPath(path); }
    int TabsOf(const QString& path) const {
        int n = 0;
        for (TabManager* m : {Left(), Right()})
            for (int i = 0; i < m->Count(); ++i)
                if (PathUtil::SameFile(m->GetTabDataNoSave(i)->FilePath, path)) ++n;
        return n;
    }
    static void ClickLabel(TabManager* mgr, int index) {
        QLabel* label = mgr->StripView()->TitleLabel(index);
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(0);
    }
    // A click into the editor's text, as the user puts the caret there.
    static void ClickInto(Sci* ed) {
        QTest::mouseClick(ed->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        QTest::qWait(0);
    }
    std::vector<QStringList> starts;
};

}  // namespace

// Every command that saves a document goes through the one writer, and nothing else writes it:
// with the writer's file layer keeping the bytes, the disk never changes.
TEST_F(WritePath, EverySaveCommandWritesThroughTheWriter) {
    struct Row {
        const char* name;
        Why why;
        std::function<void(const QString& path)> run;
    };
    const std::vector<Row> rows = {
        {"Ctrl+S", Why::Save, [this](const QString&) { KeyToFocus(Qt::Key_S, Qt::ControlModifier); }},
        {"SaveFile", Why::Save, [this](const QString&) { w->SaveFile(); }},
        {"SaveFileAs", Why::SaveAs,
         [this](const QString& path) {
             prompt.ExpectPath(QFileInfo(path).absolutePath() + "/copy.v");
             w->SaveFileAs();
         }},
        {"SaveAll", Why::SaveAll, [this](const QString&) { w->SaveAll(); }},
        {"SaveTabData", Why::SaveAll,
         [this](const QString&) {
             const int i = Left()->ActiveIndex();
             EXPECT_TRUE(w->SaveTabData(Left()->GetTabData(i), Left(), i));
         }},
        {"exit prompt", Why::Exit,
         [this](const QString&) {
             prompt.ExpectAnswer(Answer::Yes);
             EXPECT_TRUE(w->MainForm::ConfirmExit());
         }},
        {"close question", Why::Close,
         [this](const QString&) {
             prompt.ExpectAnswer(Answer::Yes);
             EXPECT_TRUE(Left()->CloseTab(Left()->ActiveIndex()));
         }},
        {"新窗口打开", Why::NewWindow,
         [this](const QString&) {
             RunTabMenuItem(Left(), Left()->ActiveIndex(), QStringLiteral("🆕 新窗口打开"));
         }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("w%1.v").arg(++n);
        const QString path = OpenEdited(name, "module w;\nendmodule\n", "x");
        const QByteArray onDisk = Read(path);
        KeepingLayer layer;
        {
            WriterSpy spy(&layer);
            row.run(path);
            Settle();
            ASSERT_EQ(spy.calls.size(), 1u);
            EXPECT_EQ(spy.calls[0].why, row.why);
        }
        ASSERT_EQ(layer.writes.size(), 1u);
        // The editor's bytes as typed, line ends and all.
        EXPECT_EQ(layer.writes[0].second, QByteArray("xmodule w;\nendmodule\n"));
        EXPECT_EQ(Read(path), onDisk) << "written past the writer";
        EXPECT_TRUE(prompt.Done());
        // The next row starts from no documents.
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
    }
}

// "新窗口打开" on an edited tab whose file another program changed asks as Ctrl+S does.
TEST_F(WritePath, NewWindowAsksBeforeWritingOverAnOutsideChange) {
    struct Row {
        std::optional<Answer> answer;  // none: the tab is clean, nothing is asked
        bool written;
    };
    const Row rows[] = {{Answer::Yes, true}, {Answer::No, false}, {Answer::Cancel, false}, {std::nullopt, false}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("n%1.v").arg(++n);
        const QString path = row.answer ? OpenEdited(name, "module n;\n", "x") : OpenOld(name, "module n;\n");
        ChangeOnDisk(path, "module n;\n// theirs\n");
        starts.clear();
        if (row.answer) prompt.ExpectAnswer(*row.answer);
        RunTabMenuItem(Left(), IndexOf(Left(), path), QStringLiteral("🆕 新窗口打开"));
        EXPECT_TRUE(prompt.Done());
        if (row.answer) {
            ASSERT_FALSE(prompt.Log().empty());
            EXPECT_EQ(prompt.Log().back().caption, QStringLiteral("MyTarvik · 文件已变更"));
        }
        EXPECT_EQ(Read(path), row.written ? QByteArray("xmodule n;\n") : QByteArray("module n;\n// theirs\n"));
        const bool started = row.written || !row.answer;
        EXPECT_EQ(starts.size(), started ? 1u : 0u);
        // Refused: the tab stays where it was, with its edits.
        EXPECT_EQ(IndexOf(Left(), path) >= 0, !started);
        if (!started) {
            EXPECT_TRUE(Left()->IsModified(IndexOf(Left(), path)));
            Left()->RemoveTabSilent(IndexOf(Left(), path));
        }
    }
}

// Save As onto a file another tab holds never ends with that tab's saved work overwritten
// unasked; the tab Save As started from stays as it was.
TEST_F(WritePath, SaveAsOntoAFileAnotherTabHolds) {
    enum class Holder { Dirty, Clean, None };
    struct Row {
        Holder holder;
        Answer answer;
    };
    const Row rows[] = {{Holder::Dirty, Answer::Yes}, {Holder::Dirty, Answer::No}, {Holder::Clean, Answer::Yes},
                        {Holder::Clean, Answer::No},  {Holder::None, Answer::Yes}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        ++n;
        const QString b = row.holder == Holder::Dirty ? OpenEdited(QStringLiteral("b%1.v").arg(n), "module b;\n", "B")
                          : row.holder == Holder::Clean ? OpenOld(QStringLiteral("b%1.v").arg(n), "module b;\n")
                                                        : Write(QStringLiteral("b%1.v").arg(n), "module b;\n");
        const QString a = OpenEdited(QStringLiteral("a%1.v").arg(n), "module a;\n", "A");
        const int before = Left()->Count();
        prompt.ExpectPath(b);
        if (row.holder != Holder::None) prompt.ExpectAnswer(row.answer);
        KeyToFocus(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        EXPECT_TRUE(prompt.Done());
        if (row.holder != Holder::None) {
            ASSERT_FALSE(prompt.Log().empty());
            const QString asked = prompt.Log().back().text;
            EXPECT_TRUE(asked.contains(QFileInfo(b).fileName())) << asked.toStdString();
            EXPECT_EQ(asked.contains(QStringLiteral("丢失")), row.holder == Holder::Dirty) << asked.toStdString();
        }
        const bool replaced = row.holder == Holder::None || row.answer == Answer::Yes;
        EXPECT_EQ(Read(b), replaced ? QByteArray("Amodule a;\n") : QByteArray("module b;\n"));
        // The document Save As started from: open, edited, its file untouched.
        const int ai = IndexOf(Left(), a);
        ASSERT_GE(ai, 0);
        EXPECT_TRUE(Left()->IsModified(ai));
        EXPECT_EQ(Read(a), QByteArray("module a;\n"));
        // One tab of b, holding the saved text clean, or as it was.
        EXPECT_EQ(TabsOf(b), 1);
        EXPECT_EQ(Left()->Count(), before + (row.holder == Holder::None ? 1 : 0));
        const int bi = IndexOf(Left(), b);
        ASSERT_GE(bi, 0);
        if (replaced) {
            EXPECT_EQ(Left()->ActiveIndex(), bi);
            EXPECT_EQ(LeftEd()->Text(), QStringLiteral("Amodule a;\n"));
            EXPECT_FALSE(Left()->IsModified(bi));
            EXPECT_EQ(QApplication::focusWidget(), LeftEd());
            if (row.holder == Holder::Dirty) {
                // Its own work is one undo away.
                KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(LeftEd()->Text(), QStringLiteral("Bmodule b;\n"));
            }
        } else {
            EXPECT_EQ(Left()->GetTabData(bi)->Text.ToString(),
                      row.holder == Holder::Dirty ? QStringLiteral("Bmodule b;\n") : QStringLiteral("module b;\n"));
            EXPECT_EQ(Left()->IsModified(bi), row.holder == Holder::Dirty);
        }
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
    }
}

// The find window acts on the document whose editor has the caret when its button is pressed,
// whichever pane it was opened from.
TEST_F(WritePath, FindAndReplaceActWhereTheCaretIs) {
    enum class Op { Find, Replace, ReplaceAll };
    for (const bool fromLeft : {true, false}) {
        for (const Op op : {Op::Find, Op::Replace, Op::ReplaceAll}) {
            SCOPED_TRACE(std::string(fromLeft ? "opened left" : "opened right") + " op " + std::to_string(int(op)));
            while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
            while (Right()->Count() > 1) Right()->RemoveTabSilent(1);
            const QString lp = Write("l.v", "foo 1 foo\n");
            const QString rp = Write("r.v", "foo 2 foo\n");
            w->OpenOrSwitchFile(lp);
            w->EnsureRightPanelOpen();
            Right()->AddTab("r.v", "foo 2 foo\n", rp, false);
            Settle();
            Sci* from = fromLeft ? LeftEd() : RightEd();
            Sci* to = fromLeft ? RightEd() : LeftEd();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            ClickInto(from);
            ASSERT_EQ(QApplication::focusWidget(), from);
            from->DF(SB::SCI_GOTOPOS, 0);
            QTest::keyClick(from, Qt::Key_H, Qt::ControlModifier);
            FindReplaceForm* form = w->FindForm();
            ASSERT_NE(form, nullptr);
            form->FindBox()->setText("foo");
            form->ReplaceBox()->setText("bar");
            // Back to the main window, a click into the other pane's document, then over to
            // the find window for its button.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            ClickInto(to);
            ASSERT_EQ(QApplication::focusWidget(), to);
            to->DF(SB::SCI_GOTOPOS, 0);
            const QString fromText = from->Text();
            const int fromCaret = from->CurrentPosition();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            QPushButton* button = op == Op::Find      ? form->FindNextButton()
                                  : op == Op::Replace ? form->ReplaceButton()
                                                      : form->ReplaceAllButton();
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            const QString base = fromLeft ? QStringLiteral("2") : QStringLiteral("1");
            switch (op) {
            case Op::Find:
                EXPECT_EQ(to->SelectedText(), QStringLiteral("foo"));
                EXPECT_EQ(to->SelectionStart(), 0);
                EXPECT_EQ(w->MainLabelText(), QStringLiteral("已找到"));
                break;
            case Op::Replace: EXPECT_EQ(to->Text(), "bar " + base + " foo\n"); break;
            case Op::ReplaceAll:
                EXPECT_EQ(to->Text(), "bar " + base + " bar\n");
                EXPECT_EQ(w->MainLabelText(), QStringLiteral("已替换 2 处"));
                break;
            }
            EXPECT_EQ(from->Text(), fromText) << "the unseen document was changed";
            EXPECT_EQ(from->CurrentPosition(), fromCaret);
            form->close();
            Settle();
        }
    }
}

// After a tab closes, the document then shown in the pane that had the keyboard has it.
TEST_F(WritePath, KeyboardStaysInThePaneAfterATabCloses) {
    enum class Way { CloseMark, TabMenu, CtrlW, DragInOwnStrip };
    for (const Way way : {Way::CloseMark, Way::TabMenu, Way::CtrlW, Way::DragInOwnStrip}) {
        SCOPED_TRACE(int(way));
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
        const QString a = Write("a.v", "module a;\n");
        const QString b = Write("b.v", "module b;\n");
        const QString c = Write("c.v", "module c;\n");
        for (const QString& p : {a, b, c}) w->OpenOrSwitchFile(p);
        Settle();
        ClickInto(LeftEd());
        ASSERT_EQ(QApplication::focusWidget(), LeftEd());
        QString shown;
        switch (way) {
        case Way::CloseMark:
            QTest::mouseClick(Left()->StripView()->CloseLabel(0), Qt::LeftButton, {}, QPoint(3, 3));
            shown = b;
            break;
        case Way::TabMenu:
            RunTabMenuItem(Left(), 0, QStringLiteral("❌ 关闭"));
            shown = b;
            break;
        case Way::CtrlW:
            KeyToFocus(Qt::Key_W, Qt::ControlModifier);
            shown = b;
            break;
        case Way::DragInOwnStrip: {
            QMimeData* data = nullptr;
            Left()->StripView()->StartDrag = [&data](QMimeData* d) { data = d; };
            QLabel* label = Left()->StripView()->TitleLabel(0);
            const QPoint start(5, 5);
            const QPoint end = start + QPoint(QApplication::startDragDistance() + 5, 0);
            QTest::mousePress(label, Qt::LeftButton, {}, start);
            QMouseEvent move(QEvent::MouseMove, QPointF(end), label->mapToGlobal(QPointF(end)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(label, &move);
            ASSERT_NE(data, nullptr);
            QWidget* area = Left()->StripView()->TitleLabel(1)->parentWidget();
            QDropEvent drop(QPointF(10, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &drop);
            QTest::mouseRelease(label, Qt::LeftButton, {}, end);
            delete data;
            Left()->StripView()->StartDrag = {};
            shown = c;
            break;
        }
        }
        Settle();
        ASSERT_EQ(Left()->ActiveFile(), PathUtil::NormPath(shown));
        EXPECT_EQ(QApplication::focusWidget(), LeftEd());
        const QString before = LeftEd()->Text();
        KeyToFocus(Qt::Key_Z);
        EXPECT_EQ(LeftEd()->Text().size(), before.size() + 1) << "the key reached no document";
        EXPECT_TRUE(Left()->IsModified(Left()->ActiveIndex()));
        LeftEd()->DF(SB::SCI_UNDO);
        EXPECT_EQ(LeftEd()->Text(), before) << "the key is in no undo history";
    }
}

// Typing into a document of the right pane marks the caption unsaved, as in the left pane.
TEST_F(WritePath, CaptionFollowsTheRightPanesDocument) {
    const QString lp = Write("l.v", "module l;\n");
    const QString rp = Write("r.v", "module r;\n");
    w->OpenOrSwitchFile(lp);
    w->EnsureRightPanelOpen();
    Right()->AddTab("r.v", "module r;\n", rp, false);
    Settle();
    ClickInto(RightEd());
    EXPECT_EQ(w->windowTitle(), MainForm::Caption(rp, false));
    Type(RightEd(), "x");
    EXPECT_EQ(w->windowTitle(), MainForm::Caption(rp, true));
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->windowTitle(), MainForm::Caption(rp, false));
    ClickInto(LeftEd());
    EXPECT_EQ(w->windowTitle(), MainForm::Caption(lp, false));
}

// A save onto a full device names the cause; the file and the tab stay as they were.
TEST_F(WritePath, FullDiskIsNamed) {
    const QString path = OpenEdited("full.v", "module f;\n", "x");
    FullDiskLayer layer;
    WriterSpy spy(&layer);
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("❌ 保存失败: ") + PathUtil::NormPath(path) +
                                      QStringLiteral(": 磁盘空间不足（设备上没有剩余空间）"));
    EXPECT_EQ(Read(path), QByteArray("module f;\n"));
    EXPECT_TRUE(Left()->IsModified(Left()->ActiveIndex()));
}

// One file through a link and through its real path is one tab, however it is opened.
TEST_F(WritePath, LinkAndRealPathShareOneTab) {
    const QString real = Write("real.v", "module real_one;\n");
    QDir(dir.path()).mkdir("sub");
    const QString realInSub = Write("sub/deep.v", "module deep;\n");
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.v")));
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("sublink")));
    struct Row {
        QString first, second;
        std::function<void(const QString&)> open;
    };
    const auto open = [this](const QString& p) { w->OpenOrSwitchFile(p); };
    const auto jump = [this](const QString& p) { w->OpenFileAndJump(p, 1); };
    const auto drop = [this](const QString& p) {
        DropRouter::DropResult r;
        r.FilesToOpen = {p};
        w->HandleDropPaths(r);
    };
    const auto handOver = [this](const QString& p) { w->ReceiveHandOver(MainForm::kHandOverCode, p); };
    const std::vector<Row> rows = {
        {real, dir.filePath("link.v"), open},       {dir.filePath("link.v"), real, open},
        {realInSub, dir.filePath("sublink/deep.v"), jump}, {real, dir.filePath("link.v"), drop},
        {real, dir.filePath("link.v"), handOver},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second.toStdString());
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
        w->OpenOrSwitchFile(row.first);
        w->OpenOrSwitchFile(Write("other.v", "module other;\n"));
        ASSERT_EQ(Left()->Count(), 2);
        row.open(row.second);
        Settle();
        EXPECT_EQ(Left()->Count(), 2);
        EXPECT_EQ(Left()->ActiveFile(), PathUtil::NormPath(row.first));
    }
}
