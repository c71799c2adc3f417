// The file service over real tab managers and editors.
#include "Shell/FileService.h"

#include "Text/FileUtil.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>

#include "Editor/Sci.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include <sys/stat.h>
#include <sys/types.h>

namespace {
using SB = QsciScintillaBase;

void SetEditorText(SB* e, const QString& text) {
    const QByteArray u = text.toUtf8();
    e->SendScintilla(SB::SCI_SETTEXT, static_cast<unsigned long>(0), u.constData());
}

void WriteFile(const QString& path, const QByteArray& bytes, const QDateTime& mtime) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

class FileServiceTabs : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestEnv::Home() + "/fst-" + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        prompt.Install();
        left.DisableTabReuse = right.DisableTabReuse = true;  // as both panes of the window
    }
    QWidget window;
    Sci* leftEd = new Sci(&window);
    Sci* rightEd = new Sci(&window);
    TabManager left{leftEd, new QScrollArea(&window)};
    TabManager right{rightEd, new QScrollArea(&window)};
    QStringList recent;
    QStringList status;
    FileService service{[this] { return &left; }, [this] { return &right; },
                        [this](const QString& s) { status << s; }, [] {}, [](const QString&) {}, [] { return nullptr; },
                        recent};
    ScriptedPrompt prompt;
    QString dir;
    const QDateTime t0 = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
};
}  // namespace

TEST_F(FileServiceTabs, NewFileNumbersAfterTheTabCount) {
    for (int i = 0; i < 3; ++i) left.AddTab(QString("t%1").arg(i), "", "", false);
    service.NewFile();
    ASSERT_EQ(left.Count(), 4);
    EXPECT_EQ(left.ActiveTitle(), "new 4");
    EXPECT_TRUE(left.ActiveFile().isEmpty());
    EXPECT_EQ(status.last(), QStringLiteral("📄 新建标签"));
}

TEST_F(FileServiceTabs, ExternalChangeAskedOncePerChange) {
    const QString path = dir + "/top.v";
    WriteFile(path, "module top; endmodule\n", t0);
    left.AddTab("top.v", "module top; endmodule\n", path, false);
    TabInfo* tab = left.GetTabDataNoSave(0);

    // Nothing recorded yet: no question even though the file has a time.
    service.CheckExternalChange(&left);
    EXPECT_TRUE(prompt.Log().empty());

    tab->LastWriteTime = FileService::LastWriteTimeUtc(path);
    service.CheckExternalChange(&left);
    EXPECT_TRUE(prompt.Log().empty());

    // Changed: asked once; No keeps the text and does not ask again for this change.
    WriteFile(path, "module top2; endmodule\n", t0.addSecs(10));
    prompt.ExpectAnswer(Prompt::Answer::No);
    service.CheckExternalChange(&left);
    service.CheckExternalChange(&left);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].caption, QStringLiteral("MyTarvik · 文件已变更"));
    EXPECT_EQ(prompt.Log()[0].text, QStringLiteral("「top.v」文件已被其他程序修改，是否重新加载？"));
    EXPECT_EQ(left.ActiveText(), "module top; endmodule\n");

    // The next change asks again; Yes replaces an edited text and leaves the tab clean.
    SetEditorText(leftEd, "edited");
    left.SetActiveDirty(true);
    WriteFile(path, QString::fromUtf8("// 中文\nmodule top3; endmodule\n").toUtf8(), t0.addSecs(20));
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    service.CheckExternalChange(&left);
    EXPECT_EQ(prompt.Log().size(), 2u);
    EXPECT_EQ(left.ActiveText(), QString::fromUtf8("// 中文\nmodule top3; endmodule\n"));
    EXPECT_FALSE(left.ActiveDirty());
    EXPECT_FALSE(left.GetTabDataNoSave(0)->IsModified());
    EXPECT_EQ(status.last(), QStringLiteral("🔄 已重载: top.v"));
    EXPECT_EQ(left.GetTabDataNoSave(0)->LastWriteTime, FileService::LastWriteTimeUtc(path));
}

TEST_F(FileServiceTabs, ARewriteThatKeepsTheTimeIsNoticedByItsSize) {
    const QString path = dir + "/same.v";
    WriteFile(path, "module a; endmodule\n", t0);
    left.AddTab("same.v", "module a; endmodule\n", path, false);
    TabInfo* tab = left.GetTabDataNoSave(0);
    FileService::RecordStamp(*tab);
    EXPECT_FALSE(FileService::ChangedOnDisk(*tab));
    WriteFile(path, "module a2; endmodule\n", t0);
    ASSERT_EQ(FileService::LastWriteTimeUtc(path), tab->LastWriteTime);
    EXPECT_TRUE(FileService::ChangedOnDisk(*tab));
    prompt.ExpectAnswer(Prompt::Answer::No);
    service.CheckExternalChange(&left);
    EXPECT_EQ(prompt.Log().size(), 1u);
    // The refused reload leaves the tab's own record: a save still sees the change.
    EXPECT_TRUE(FileService::ChangedOnDisk(*tab));
    service.CheckExternalChange(&left);
    EXPECT_EQ(prompt.Log().size(), 1u);
}

TEST_F(FileServiceTabs, ExternalChangeSkipsAndFailedReread) {
    const QString path = dir + "/a.v";
    WriteFile(path, "a\n", t0);
    left.AddReadOnlyTab("ro", "x", false);
    left.AddTab("a.v", "a\n", path, false);
    left.GetTabDataNoSave(1)->LastWriteTime = t0.addSecs(-5);

    // A read-only tab is never checked.
    left.SwitchTo(0, true, false);
    service.CheckExternalChange(&left);
    EXPECT_TRUE(prompt.Log().empty());

    // The file became a FIFO: Yes reports the failed reread and keeps the document.
    left.SwitchTo(1, true, false);
    SetEditorText(leftEd, "mine");
    left.SetActiveDirty(true);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    service.CheckExternalChange(&left);
    EXPECT_EQ(prompt.Log().size(), 1u);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("❌ "))) << status.last().toStdString();
    EXPECT_EQ(left.ActiveText(), "mine");
    EXPECT_TRUE(left.ActiveDirty());

    // A missing file asks nothing.
    QFile::remove(path);
    service.CheckExternalChange(&left);
    EXPECT_EQ(prompt.Log().size(), 1u);
}

// A reload from any text to any other, wherever the editor's gap lies, is one step of the history:
// Ctrl+Z gives back the text before and Ctrl+Y the file's; the file's own text adds no step.
TEST_F(FileServiceTabs, ReloadIsOneUndoStepBetweenAnyTwoTexts) {
    std::mt19937 rng(64);
    const auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(rng)); };
    // Few pieces, so that the two texts share runs around the gap.
    const QString pieces[] = {"a", "b", "\n", "\r\n", "\r", "中", "é"};
    const auto random = [&](int most) {
        QString s;
        for (qsizetype k = pick(most + 1); k > 0; --k) s += pieces[pick(std::size(pieces))];
        return s;
    };
    const QString path = dir + "/p.v";
    QDateTime time = t0;
    WriteFile(path, "", time);
    left.AddTab("p.v", "", path, false);
    TabInfo* tab = left.GetTabDataNoSave(0);
    for (int round = 0; round < 1000; ++round) {
        const QString before = random(12);
        QString after = before;
        switch (pick(4)) {
        case 0: after = random(12); break;
        case 1: after.insert(pick(after.size() + 1), random(3)); break;
        case 2:
            if (!after.isEmpty()) {
                const qsizetype at = pick(after.size());
                after.remove(at, 1 + pick(after.size() - at));
            }
            break;
        default: break;  // the same text
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << before.toStdString() << " -> "
                                        << after.toStdString());
        leftEd->SetText(before);
        // The gap where an edit left it, then a history of nothing but the reload.
        const int gap = int(before.left(pick(before.size() + 1)).toUtf8().size());
        leftEd->DF(SB::SCI_INSERTTEXT, uintptr_t(gap), reinterpret_cast<intptr_t>("x"));
        leftEd->DF(SB::SCI_DELETERANGE, uintptr_t(gap), 1);
        leftEd->EmptyUndoBuffer();
        FileService::RecordStamp(*tab);
        time = time.addSecs(10);
        WriteFile(path, after.toUtf8(), time);
        prompt.ExpectAnswer(Prompt::Answer::Yes);
        service.CheckExternalChange(&left);

        const QByteArray shown = FileUtil::DecodeToUtf8(after.toUtf8());
        ASSERT_EQ(leftEd->TextBytes(), shown);
        EXPECT_EQ(leftEd->CurrentPosition(), 0);
        EXPECT_FALSE(left.IsModified(0));
        EXPECT_TRUE(tab->SavedText == TextDigest(shown));
        EXPECT_EQ(tab->LineEnd, FileUtil::LineEndOfUtf8(shown));
        const bool step = shown != before.toUtf8();
        ASSERT_EQ(leftEd->DF(SB::SCI_CANUNDO) != 0, step);
        if (!step) continue;
        leftEd->Undo();
        EXPECT_EQ(leftEd->TextBytes(), before.toUtf8());
        EXPECT_EQ(leftEd->DF(SB::SCI_CANUNDO), 0);
        leftEd->Redo();
        EXPECT_EQ(leftEd->TextBytes(), shown);
    }
}

TEST_F(FileServiceTabs, SaveButtonColours) {
    QPushButton save, saveAll;
    const QColor plain = save.palette().color(QPalette::ButtonText);
    left.AddTab("a", "a", "", false);
    left.AddTab("b", "b", "", false);
    right.AddTab("📋 输出", "", "", false);
    service.UpdateSaveButtonColors(&save, &saveAll);
    EXPECT_EQ(save.palette().color(QPalette::ButtonText), plain);
    EXPECT_EQ(saveAll.palette().color(QPalette::ButtonText), plain);

    // Only the active tab modified: Save is orange, Save All is not.
    SetEditorText(leftEd, "b2");
    left.SetActiveDirty(true);
    service.UpdateSaveButtonColors(&save, &saveAll);
    EXPECT_EQ(save.palette().color(QPalette::ButtonText), FileService::DirtyColor());
    EXPECT_EQ(saveAll.palette().color(QPalette::ButtonText), plain);

    // Another modified tab makes Save All orange too.
    left.SwitchTo(0, true, false);
    SetEditorText(leftEd, "a2");
    left.SetActiveDirty(true);
    service.UpdateSaveButtonColors(&save, &saveAll);
    EXPECT_EQ(saveAll.palette().color(QPalette::ButtonText), FileService::DirtyColor());

    // Typing back the saved text: Save is plain, the other modified tab keeps Save All orange.
    SetEditorText(leftEd, "a");
    service.UpdateSaveButtonColors(&save, &saveAll);
    EXPECT_EQ(save.palette().color(QPalette::ButtonText), plain);
    EXPECT_EQ(saveAll.palette().color(QPalette::ButtonText), FileService::DirtyColor());
    service.UpdateSaveButtonColors(nullptr, &saveAll);  // a missing button: nothing
}
