// Rewriting files as UTF-8 without a mark, never taking unsaved edits away.
#include "SaveFixture.h"

#include "Hierarchy/HierarchyNode.h"
#include "common/TestFiles.h"

#include <QStringEncoder>

using namespace files_test;

namespace {
// The encoder is found by name, so the tests need a Qt that supports GBK.
QByteArray Gbk(const QString& s) { return QStringEncoder("GBK").encode(s); }

// Builds a tree of at most two levels: a root with `file`, which may be empty, and one child per
// path. The caller owns the whole tree and must keep it while a command works on the raw pointer.
std::unique_ptr<HierarchyNode> Node(const QString& file, std::vector<QString> children = {}) {
    auto n = std::make_unique<HierarchyNode>();
    n->File = file;
    for (const QString& c : children) {
        auto ch = std::make_unique<HierarchyNode>();
        ch->File = c;
        n->Children.push_back(std::move(ch));
    }
    return n;
}
}  // namespace

class SaveConvertTest : public FilesTest {
protected:
    // A mouse-down in the pane checks for a change by another program; nothing may be asked.
    void ExpectNoExternalChangeQuestion() {
        // Only the growth of the log counts, so questions asked earlier in a test do no harm.
        // After a conversion this shows that the program's own write is not taken for another
        // program's.
        const size_t asked = prompt.Log().size();
        w->Files().CheckExternalChange(Left());
        w->Files().CheckExternalChange(Right());
        EXPECT_EQ(prompt.Log().size(), asked);
    }
};

TEST_F(SaveConvertTest, CurrentGbkFileKeepsTheCaretAtTheEnd) {
    // The text ends in Chinese without a line break, so the end lies right behind a multi-byte
    // character. Its 11 wide characters take 2 bytes each in GBK and 3 in UTF-8: the file grows
    // from 39 to 50 bytes, and a caret counted in the old file's bytes would miss the end.
    const QString text = QString::fromUtf8("// 模块说明：中文\nmodule m;\n// 结尾中文");
    const QString f = Write("g.v", Gbk(text));
    Open(f);
    LeftEd()->SendScintilla(SB::SCI_DOCUMENTEND);
    const long end = LeftEd()->SendScintilla(SB::SCI_GETLENGTH);

    w->ConvertCurrentFileToUtf8();
    EXPECT_TRUE(Status().startsWith(QStringLiteral("🔤 "))) << Status().toStdString();
    EXPECT_EQ(Read(f), text.toUtf8());
    EXPECT_EQ(EditorText(LeftEd()), text);
    EXPECT_EQ(LeftEd()->SendScintilla(SB::SCI_GETCURRENTPOS), end);
    EXPECT_FALSE(Left()->ActiveDirty());
    ExpectNoExternalChangeQuestion();
}

TEST_F(SaveConvertTest, CurrentFileWithEdits) {
    using A = Prompt::Answer;
    struct Case {
        const char* name;
        A answer;
        bool converted;
        QString editorAfter;
        bool modifiedAfter;
    };
    const QString orig = QString::fromUtf8("// 中文\n");
    // Cancel leaves the file in GBK. Yes writes the edit and converts, so file and editor agree.
    // No converts only what is on disk: the file becomes "// 中文\n" in UTF-8, while the "x\n" stays
    // in the editor and the tab stays modified.
    const Case cases[] = {
        {"cancel", A::Cancel, false, orig + "x\n", true},
        {"yes saves first", A::Yes, true, orig + "x\n", false},
        {"no keeps the edits", A::No, true, orig + "x\n", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = Write(QString("c%1.v").arg(n++), Gbk(orig));
        Open(f);
        Append(LeftEd(), "x\n");
        prompt.ExpectAnswer(c.answer);
        w->ConvertCurrentFileToUtf8();
        EXPECT_EQ(prompt.Log().back().text, QStringLiteral("当前文件有未保存的修改，是否先保存再转码？"));
        EXPECT_EQ(EditorText(LeftEd()), c.editorAfter);
        EXPECT_EQ(Left()->ActiveDirty(), c.modifiedAfter);
        if (c.answer == A::Yes) EXPECT_EQ(Read(f), (orig + "x\n").toUtf8());
        else if (c.converted) EXPECT_EQ(Read(f), orig.toUtf8());
        else EXPECT_EQ(Read(f), Gbk(orig));
        if (c.converted) ExpectNoExternalChangeQuestion();
    }
}

TEST_F(SaveConvertTest, FailedSaveFirstConvertsAndReloadsNothing) {
    const QString orig = QString::fromUtf8("// 中文\n");
    // A name for which the later save is expected to fail, although the file itself can be created
    // and opened.
    const QString f = Write(TestFiles::NameWithoutRoomBeside(), Gbk(orig));
    Open(f);
    Append(LeftEd(), "x\n");
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    // The failed save has to end the command. Going on to convert and reload would replace the
    // editor's text by the disk's and lose the "x\n" that was never written.
    w->ConvertCurrentFileToUtf8();
    EXPECT_TRUE(Status().startsWith(QStringLiteral("❌ 保存失败: "))) << Status().toStdString();
    EXPECT_EQ(Read(f), Gbk(orig));
    EXPECT_EQ(EditorText(LeftEd()), orig + "x\n");
    EXPECT_TRUE(Left()->ActiveDirty());
}

TEST_F(SaveConvertTest, BatchKeepsUnsavedEditsAndRecordsTheNewTimes) {
    const QString a = Write("a.v", Gbk(QString::fromUtf8("// 甲\n")));
    const QString b = Write("b.v", Gbk(QString::fromUtf8("// 乙\n")));
    const QString c = Write("c.v", "plain\n");
    // The order matters: b becomes a clean tab in the background and a the active one, so the
    // batch meets an open tab of both kinds, and c.v is not open at all.
    Open(b);
    Open(a);
    Append(LeftEd(), "edit\n");  // the active tab has unsaved changes
    auto root = Node({}, {a, b, c});

    prompt.ExpectAnswer(Prompt::Answer::Ok);
    w->BatchConvertToUtf8(root.get());
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().caption, QStringLiteral("批量转码"));
    // Two of the three files are counted: c.v is plain ASCII, which is already valid UTF-8, and is
    // left as it is.
    EXPECT_EQ(prompt.Log().back().text,
              QStringLiteral("将转码 2 个非 UTF-8 文件为 UTF-8（无 BOM）？\n仅改变文件编码，内容不变，不可回退。"));
    EXPECT_EQ(Status(), QStringLiteral("✅ 批量转码完成：2 个文件已转 UTF-8"));
    EXPECT_EQ(Read(a), QString::fromUtf8("// 甲\n").toUtf8());
    EXPECT_EQ(Read(b), QString::fromUtf8("// 乙\n").toUtf8());
    EXPECT_EQ(Read(c), "plain\n");
    // The conversion rewrote a.v from its text on disk, without "edit\n"; the editor keeps that
    // line and the tab stays modified, so a later save can still write it.
    EXPECT_EQ(EditorText(LeftEd()), QString::fromUtf8("// 甲\nedit\n"));
    EXPECT_TRUE(Left()->ActiveDirty());
    ExpectNoExternalChangeQuestion();
    // The check is made per pane, so b has to be the active tab for its newly recorded time to be
    // put to the test.
    Left()->SwitchTo(Left()->FindTabByPath(b), true, false);
    ExpectNoExternalChangeQuestion();
}

TEST_F(SaveConvertTest, BatchWithNothingToDo) {
    const QString a = Write("a.v", "ascii\n");
    const QString u = Write("u.v", QString::fromUtf8("// 已是 UTF-8\n").toUtf8());
    // Three kinds that need no work: an ASCII file on the root itself, a file already in UTF-8,
    // and a path that does not exist. None of them may lead to a question.
    auto root = Node(a, {u, dir + "/gone.v"});
    w->BatchConvertToUtf8(root.get());
    EXPECT_EQ(Status(), QStringLiteral("✅ 所选范围没有需要转码的文件"));
    EXPECT_TRUE(prompt.Log().empty());
    // No node selected is a valid call: it only sets a status.
    w->BatchConvertToUtf8(nullptr);
    EXPECT_EQ(Status(), QStringLiteral("⚠️ 请先在文件树选择要转码的节点"));
}

// A dirty tab that declined the reload of an outside change still holds what it read: after either
// conversion its Ctrl+S asks before writing over the change, and No leaves the disk's text. The twin
// without the outside change converts and saves without a question.
TEST_F(SaveConvertTest, ADeclinedReloadStillAsksAtTheSaveAfterAConversion) {
    using A = Prompt::Answer;
    // Both later texts extend `orig` by a different line, so a comparison shows at once whose text
    // is in the file and whose in the editor.
    const QString orig = QString::fromUtf8("// 中文\nmodule m;\n");
    const QString theirs = orig + QString::fromUtf8("// 他人\n");
    const QString mine = orig + "// mine\n";
    struct Case {
        const char* name;
        bool batch;
        bool outside;
    };
    const Case cases[] = {
        {"single, declined reload", false, true},
        {"batch, declined reload", true, true},
        {"single, no outside change", false, false},
        {"batch, no outside change", true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = Write(QString("d%1.v").arg(n++), Gbk(orig));
        {
            QFile file(f);
            // ReadWrite keeps the content, where WriteOnly alone would empty the file. It is open
            // only because setFileTime needs an open file, and the block closes it before the
            // editor reads it.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // An hour back, so that the write that follows surely gets another time. Two writes in
            // quick succession could share one on a file system with coarse times, and the change
            // would go unnoticed.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        Open(f);
        Append(LeftEd(), "// mine\n");
        if (c.outside) {
            Write(QFileInfo(f).fileName(), Gbk(theirs));
            // The No keeps "// mine\n" in the editor and uses up the offer to reload, but the tab
            // still rests on the text before the change. The save at the end of the round depends
            // on that difference.
            prompt.ExpectAnswer(A::No);
            w->Files().CheckExternalChange(Left());
            ASSERT_TRUE(prompt.Log().back().text.contains(QStringLiteral("是否重新加载？")));
        }
        if (c.batch) {
            auto root = Node(f);
            prompt.ExpectAnswer(A::Ok);
            w->BatchConvertToUtf8(root.get());
        } else {
            prompt.ExpectAnswer(A::No);  // not saved first
            w->ConvertCurrentFileToUtf8();
        }
        // Either conversion works from the disk, so another program's line survives in the file
        // while the editor still lacks it. The save below means nothing unless both hold, hence
        // ASSERT.
        ASSERT_EQ(Read(f), (c.outside ? theirs : orig).toUtf8());
        ASSERT_EQ(EditorText(LeftEd()), mine);
        // The change was offered once already.
        ExpectNoExternalChangeQuestion();

        const size_t asked = prompt.Log().size();
        // An answer is queued only where a question is due. Done() at the end of the round then
        // shows that it was used, and the log's size shows that the twin without an outside change
        // was asked nothing.
        if (c.outside) prompt.ExpectAnswer(A::No);
        w->SaveFile();
        if (c.outside) {
            ASSERT_EQ(prompt.Log().size(), asked + 1);
            EXPECT_TRUE(prompt.Log().back().text.contains(QStringLiteral("保存将覆盖其他程序的修改")));
            EXPECT_EQ(Read(f), theirs.toUtf8());
            EXPECT_TRUE(Left()->ActiveDirty());
        } else {
            EXPECT_EQ(prompt.Log().size(), asked);
            EXPECT_EQ(Read(f), mine.toUtf8());
            EXPECT_FALSE(Left()->ActiveDirty());
        }
        EXPECT_TRUE(prompt.Done());
    }
}
