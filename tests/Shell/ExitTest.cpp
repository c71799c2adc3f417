// The exit prompt: one question for all unsaved documents of both panes.
#include "SaveFixture.h"

using namespace files_test;

class ExitTest : public FilesTest {};

TEST_F(ExitTest, Table) {
    using A = Prompt::Answer;
    struct Case {
        const char* name;
        int files;              // opened files, each edited
        bool blankUntitled;     // plus an untitled tab holding only blanks
        bool failSave;          // the first file's folder is gone
        std::vector<A> answers;  // to the exit question
        QString question;       // empty: no question
        bool closed;
        int written;            // files holding their edits afterwards
    };
    // One edited file is asked about by name, several by their number, and a tab with only blanks
    // not at all. A failed save keeps the window open just as Cancel does.
    const Case cases[] = {
        {"none", 0, false, false, {}, "", true, 0},
        {"one, cancel", 1, false, false, {A::Cancel}, QStringLiteral("保存对 \"t0.v\" 的更改？"), false, 0},
        {"one, yes", 1, false, false, {A::Yes}, QStringLiteral("保存对 \"t0.v\" 的更改？"), true, 1},
        {"one, yes, save fails", 1, false, true, {A::Yes}, QStringLiteral("保存对 \"t0.v\" 的更改？"), false, 0},
        {"one, no", 1, false, false, {A::No}, QStringLiteral("保存对 \"t0.v\" 的更改？"), true, 0},
        {"several, yes", 3, false, false, {A::Yes}, QStringLiteral("有 3 个文件未保存，是否全部保存？"), true, 3},
        {"several, no", 3, false, false, {A::No}, QStringLiteral("有 3 个文件未保存，是否全部保存？"), true, 0},
        {"several, cancel", 3, false, false, {A::Cancel}, QStringLiteral("有 3 个文件未保存，是否全部保存？"), false, 0},
        {"blanks only", 0, true, false, {}, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing ends a window's use, so each case gets a new one; the assignment also destroys
        // the window of the case before.
        w = std::make_unique<Window>();
        w->show();
        QStringList files;
        for (int i = 0; i < c.files; ++i) {
            // Each file gets a folder of its own under the case's name, so the cases do not share
            // files and the first file's folder can be removed alone.
            files << Write(QString("%1/d%2/t%2.v").arg(c.name).arg(i), "old\n");
            Open(files.last());
            Append(LeftEd(), "new\n");
        }
        if (c.blankUntitled) {
            w->NewFile();
            Append(LeftEd(), "  \n\t\n");
        }
        // The tab stays open and edited, but its folder no longer exists, so the save has nowhere
        // to write.
        if (c.failSave) QDir(QFileInfo(files[0]).absolutePath()).removeRecursively();
        for (A a : c.answers) prompt.ExpectAnswer(a);
        const size_t asked = prompt.Log().size();
        // Removed just before closing, so that the file's presence afterwards can only come from
        // this close.
        QFile::remove(ConfigPath());
        const int writesBefore = w->settingsWrites;

        const bool closed = w->close();
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(!w->isVisible(), c.closed);
        if (c.question.isEmpty()) {
            EXPECT_EQ(prompt.Log().size(), asked);
        } else {
            ASSERT_EQ(prompt.Log().size(), asked + 1);
            EXPECT_EQ(prompt.Log().back().caption, QStringLiteral("tarvik — 退出确认"));
            EXPECT_EQ(prompt.Log().back().text, c.question);
        }
        // Settings are written only when the window really closes.
        EXPECT_EQ(QFile::exists(ConfigPath()), c.closed);
        EXPECT_EQ(w->settingsWrites > writesBefore, c.closed);
        int written = 0;
        // The comparison counts as 0 or 1, so this adds up the files whose content on disk
        // includes the edit.
        for (const QString& f : files) written += Read(f) == "old\nnew\n";
        EXPECT_EQ(written, c.written);
        if (c.failSave) {
            EXPECT_TRUE(Status().startsWith(QStringLiteral("❌ 保存失败: "))) << Status().toStdString();
            // After a failed save the tab must still count as modified, or a second close would
            // drop the edit without asking.
            EXPECT_TRUE(Left()->GetTabData(Left()->ActiveIndex())->IsModified());
        }
        if (!c.closed) {
            // Cancel keeps every document with its edits.
            for (const QString& f : files) {
                const int i = Left()->FindTabByPath(f);
                ASSERT_GE(i, 0);
                EXPECT_EQ(Left()->GetTabData(i)->Text, "old\nnew\n");
            }
        }
    }
}

TEST_F(ExitTest, RightPaneDocumentEditedSinceItsLastStoreIsMovedAndSaved) {
    w->show();
    const QString r = Write("r.v", "module r;\n");
    ASSERT_GE(Right()->Count(), 1);  // the output tab
    Right()->AddTab("r.v", "module r;\n", r, false);
    // Typed in the right editor: its handler marks the tab but does not store the text.
    Append(RightEd(), "wire w;\n");
    EXPECT_TRUE(Right()->ActiveDirty());

    // The answer is queued first because close() asks its question before it returns. The text
    // then has to be taken from the right editor, as the tab's stored copy lacks "wire w;".
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    EXPECT_TRUE(w->close());
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().text, QStringLiteral("保存对 \"r.v\" 的更改？"));
    EXPECT_EQ(Read(r), "module r;\nwire w;\n");
    // Only the output tab is left on the right: the document moved to the left pane and was saved
    // there.
    EXPECT_EQ(Right()->Count(), 1);
    EXPECT_GE(Left()->FindTabByPath(r), 0);
}

TEST_F(ExitTest, RightPaneDocumentStaysInTheLeftPaneOnCancel) {
    w->show();
    const QString r = Write("r.v", "a\n");
    Right()->AddTab("r.v", "a\n", r, false);
    Append(RightEd(), "b\n");
    prompt.ExpectAnswer(Prompt::Answer::Cancel);
    EXPECT_FALSE(w->close());
    // The move happens before the question is answered, and Cancel does not undo it. The document
    // is therefore looked for on the left, with its edit and still unsaved.
    const int i = Left()->FindTabByPath(r);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Left()->GetTabData(i)->Text, "a\nb\n");
    EXPECT_TRUE(Left()->GetTabData(i)->IsModified());
    EXPECT_FALSE(QFile::exists(ConfigPath()));
}
