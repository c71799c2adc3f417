// Saving real files: Save, Save As, Save All.
#include "SaveFixture.h"

#include "Text/FileUtil.h"
#include "common/TestFiles.h"

#include <QDirIterator>
#include <QStringEncoder>
#include <QTest>

#include <random>

#include <sys/stat.h>

using namespace files_test;

namespace {
// Lists everything below the folder, hidden and system entries included, so that a temporary file
// left by a save shows up. The iterator promises no order; sorting makes two listings comparable.
QStringList Listing(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}
}  // namespace

class SaveTest : public FilesTest {};

TEST_F(SaveTest, UntitledSaveGoesToSaveAsAndAddsACleanTab) {
    w->NewFile();
    // Kept because the save makes another tab the active one, and the old tab is looked up by this
    // index afterwards.
    const int untitled = Left()->ActiveIndex();
    Append(LeftEd(), "module fifo(input a);\nendmodule\n");
    const QString target = dir + "/fifo.v";
    // The answer has to be queued before the save, which asks for the path while it runs.
    prompt.ExpectPath(target);
    w->SaveFile();

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].kind, "save");
    EXPECT_EQ(prompt.Log()[0].text, "fifo.v");  // the module name is proposed
    EXPECT_EQ(Read(target), "module fifo(input a);\nendmodule\n");
    EXPECT_EQ(Left()->ActiveFile(), target);
    EXPECT_EQ(Left()->ActiveTitle(), "fifo.v");
    EXPECT_FALSE(Left()->ActiveDirty());
    EXPECT_EQ(Status(), QStringLiteral("已保存: fifo.v"));
    // The tab it started from is as it was: untitled and still unsaved.
    const TabInfo* old = Left()->GetTabDataNoSave(untitled);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->FilePath.isEmpty());
    EXPECT_TRUE(old->IsModified());
}

TEST_F(SaveTest, SaveAsLeavesTheSourceTabAlone) {
    const QString fifo = Write("fifo.v", "module fifo;\nendmodule\n");
    Open(fifo);
    const int src = Left()->ActiveIndex();
    Append(LeftEd(), "// more\n");
    const QString fifo2 = dir + "/fifo2.v";
    prompt.ExpectPath(fifo2);
    w->SaveFileAs();

    EXPECT_EQ(Read(fifo), "module fifo;\nendmodule\n");
    EXPECT_EQ(Read(fifo2), "module fifo;\nendmodule\n// more\n");
    EXPECT_EQ(Left()->ActiveFile(), fifo2);
    EXPECT_FALSE(Left()->ActiveDirty());
    const TabInfo* old = Left()->GetTabDataNoSave(src);
    EXPECT_EQ(old->FilePath, fifo);
    // The edit stays in the source tab's record although its file on disk still has the old text,
    // which is why that tab must remain modified.
    EXPECT_EQ(old->Text, "module fifo;\nendmodule\n// more\n");
    EXPECT_TRUE(old->IsModified());
}

// Each case opens a good file, edits it, damages the disk under it and then saves. The save has to
// fail without losing the edit, clearing the modified mark or leaving anything new in the folder.
TEST_F(SaveTest, FailedWritesKeepTheEditsAndWriteNothing) {
    struct Case {
        const char* name;
        QString fileName;
        bool overwriteAsked;  // another program changed what is there; the save is told to go on
        // Runs after the file was opened and edited, so loading succeeds and only the save meets
        // the damage.
        std::function<void(const QString& file)> breakIt;
    };
    const Case cases[] = {
        {"folder removed", "t.v", false,
         [](const QString& f) { QDir(QFileInfo(f).absolutePath()).removeRecursively(); }},
        {"a folder in place of the file", "t.v", true, [](const QString& f) {
             QFile::remove(f);
             QDir().mkdir(f);
         }},
        {"no name free beside the file", TestFiles::NameWithoutRoomBeside(), false, [](const QString&) {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered subfolder for each case: the first case removes its whole folder, sub0, and
        // must not touch what the others use.
        const QString file = Write(QString("sub%1/").arg(n++) + c.fileName, "old\n");
        Open(file);
        Append(LeftEd(), "new\n");
        c.breakIt(file);
        // Taken after the damage, so a later difference can come only from the save itself.
        const QStringList before = Listing(dir);
        if (c.overwriteAsked) prompt.ExpectAnswer(Prompt::Answer::Yes);
        const size_t asked = prompt.Log().size();
        w->SaveFile();
        // Counts only the questions of this case, since the log keeps growing over the loop: one
        // more where the overwrite is confirmed, none elsewhere.
        EXPECT_EQ(prompt.Log().size(), asked + (c.overwriteAsked ? 1 : 0));
        EXPECT_TRUE(Status().startsWith(QStringLiteral("❌ 保存失败: "))) << Status().toStdString();
        EXPECT_TRUE(Left()->ActiveDirty());
        EXPECT_EQ(EditorText(LeftEd()), "old\nnew\n");
        EXPECT_EQ(Listing(dir), before);
        // In the first two cases nothing readable is left at the path, so the old bytes are
        // compared only where a plain file remains.
        if (QFileInfo(file).isFile()) EXPECT_EQ(Read(file), "old\n");
    }
}

// A save that simply put a new file in place of the old name would turn the link into a plain file
// and could change the permissions. The first half checks that the bytes reach the link's target,
// the second that mode 0640 survives.
TEST_F(SaveTest, SymlinkTargetAndModeAreKept) {
    const QString real = Write("real.v", "a\n");
    const QString link = dir + "/link.v";
    ASSERT_TRUE(QFile::link(real, link));
    Open(link);
    Append(LeftEd(), "b\n");
    w->SaveFile();
    EXPECT_EQ(Read(real), "a\nb\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(Left()->ActiveDirty());

    const QString modeFile = Write("mode.v", "x\n");
    ::chmod(modeFile.toLocal8Bit().constData(), 0640);
    Open(modeFile);
    Append(LeftEd(), "y\n");
    w->SaveFile();
    struct stat st {};
    ASSERT_EQ(::stat(modeFile.toLocal8Bit().constData(), &st), 0);
    // st_mode also carries the file type; the mask leaves the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Read(modeFile), "x\ny\n");
}

// Each case has three tabs: a.v, b.v and an untitled one. The expected count follows from what is
// left to write: 3 when all are saved, 2 when the dialog is cancelled, 2 and one failure when the
// folder of b.v is gone, and 2 when a.v is back at its saved text and is not counted.
TEST_F(SaveTest, SaveAll) {
    struct Case {
        const char* name;
        QString untitledAnswer;  // empty: the dialog is cancelled
        bool breakB;             // b.v cannot be written
        bool revertA;            // a.v edited and typed back to its saved text
        QString status;
    };
    const Case cases[] = {
        {"all saved", "u.v", false, false, QStringLiteral("💾 已保存 3 个文件")},
        {"dialog cancelled", "", false, false, QStringLiteral("💾 已保存 2 个文件")},
        {"one failing", "u.v", true, false, QStringLiteral("⚠️ 已保存 2 个，1 个失败: b.v")},
        {"dirty but equal", "u.v", false, true, QStringLiteral("💾 已保存 2 个文件")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sub = QString("case%1").arg(n++);
        const QString a = Write(sub + "/a.v", "a\n");
        const QString b = Write(sub + "/bdir/b.v", "b\n");
        Open(a);
        Append(LeftEd(), c.revertA ? "" : "a2\n");
        // The text goes from "a\n" to "a\nx" and back to "a\n", so the tab has been edited yet
        // equals its file.
        if (c.revertA) {
            Append(LeftEd(), "x");
            SetText(LeftEd(), "a\n");
        }
        Open(b);
        Append(LeftEd(), "b2\n");
        w->NewFile();
        const QString untitledTitle = Left()->ActiveTitle();
        Append(LeftEd(), "module u;\n");
        Open(a);  // the untitled tab is not the active one
        // Only bdir goes, so a.v and the target of the untitled tab, both one level up, can still
        // be written.
        if (c.breakB) QDir(dir + "/" + sub + "/bdir").removeRecursively();
        // The null path scripts a cancelled dialog.
        const QString u = c.untitledAnswer.isEmpty() ? QString() : dir + "/" + sub + "/" + c.untitledAnswer;
        prompt.ExpectPath(u);
        const size_t asked = prompt.Log().size();

        w->SaveAll();
        EXPECT_EQ(Status(), c.status);
        // Only the untitled tab may ask, as a.v and b.v already have paths. The assertion also
        // guards the back() call below.
        ASSERT_EQ(prompt.Log().size(), asked + 1);
        // A plain save proposes the module name, as the first test shows; here the text starts
        // with "module u;" and the tab's title is still what is proposed.
        EXPECT_EQ(prompt.Log().back().text, untitledTitle);  // proposed under its title
        EXPECT_EQ(Read(a), c.revertA ? "a\n" : "a\na2\n");
        if (!c.breakB) EXPECT_EQ(Read(b), "b\nb2\n");
        if (!u.isEmpty()) {
            EXPECT_EQ(Read(u), "module u;\n");
            // It was switched to so that the user saw which document the dialog named.
            EXPECT_EQ(Left()->ActiveFile(), u);
            EXPECT_EQ(Left()->ActiveTitle(), c.untitledAnswer);
        }
        // No saved tab keeps its mark.
        for (int i = 0; i < Left()->Count(); ++i) {
            const TabInfo* t = Left()->GetTabData(i);
            // Two tabs may stay modified: b.v when its write failed, and the untitled one when its
            // dialog was cancelled. After a successful save no untitled tab may keep the mark,
            // unlike after a single save, which leaves its source tab modified.
            const bool expectModified = (c.breakB && t->FilePath == b) || (u.isEmpty() && t->FilePath.isEmpty() &&
                                                                          t->Title == untitledTitle);
            EXPECT_EQ(t->IsModified(), expectModified) << t->Title.toStdString();
        }
        // Close everything quietly for the next case.
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
    }
}

namespace {
QByteArray Encoded(const char* codec, const QString& s) { return QStringEncoder(codec).encode(s); }
// Puts the little-endian mark FF FE before the raw code units. These are copied in the host's byte
// order, so the mark fits them on a little-endian machine. Each unit takes two bytes, hence size()
// * 2.
QByteArray Utf16Le(const QString& s) {
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

}  // namespace

// What Ctrl+S writes is the editor's text as UTF-8 without a mark, its line ends as they stand,
// whatever the file was when it was opened.
TEST_F(SaveTest, CtrlSWritesTheEditorsTextAsUtf8) {
    const QString chinese = QString::fromUtf8("// 模块：中文注释\nmodule m;\nendmodule\n");
    struct Case {
        const char* name;
        QByteArray onDisk;
        // Counted in the editor's UTF-8 text, not in the file. In the first case "module m;\r\n"
        // is 9 + 2 = 11 bytes, so the x starts the second line; in the UTF-16 case 3 is just past
        // "// ", whatever those characters take on disk.
        int at;            // where the edit goes, in bytes
        QByteArray insert;  // "" deletes the whole text instead
        QByteArray saved;
    };
    const Case cases[] = {
        {"crlf", "module m;\r\nwire a;\r\nendmodule\r\n", 11, "x", "module m;\r\nxwire a;\r\nendmodule\r\n"},
        {"mixed line ends", "a\r\nb\nc\rd\n", 3, "y", "a\r\nyb\nc\rd\n"},
        {"chinese, edit after it", chinese.toUtf8(), int(chinese.toUtf8().indexOf("module")), "z",
         QString::fromUtf8("// 模块：中文注释\nzmodule m;\nendmodule\n").toUtf8()},
        {"chinese typed", "module m;\n", 0, QString::fromUtf8("// 中\n").toUtf8(), QString::fromUtf8("// 中\nmodule m;\n").toUtf8()},
        {"gbk", Encoded("GBK", chinese), 0, "w", (QStringLiteral("w") + chinese).toUtf8()},
        {"utf-8 with a mark", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(), 0, "v", (QStringLiteral("v") + chinese).toUtf8()},
        {"utf-16", Utf16Le(chinese), 3, "u", QString::fromUtf8("// u模块：中文注释\nmodule m;\nendmodule\n").toUtf8()},
        {"emptied", "module m;\n", 0, "", ""},
        {"a character the editor holds undecoded", "module m;\n", 7, "\xFF", "module \xEF\xBF\xBDm;\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = Write(QString("s%1.v").arg(n++), c.onDisk);
        Open(f);
        if (c.insert.isEmpty()) {
            LeftEd()->SendScintilla(SB::SCI_CLEARALL);
        } else {
            const QByteArray bytes = c.insert;
            // SCI_ADDTEXT inserts at the current position, so the caret has to be moved first. It
            // takes a byte count, which lets the lone byte FF through as it is; the save then
            // writes it as EF BF BD, the replacement character.
            LeftEd()->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(c.at));
            LeftEd()->SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
        }
        // Taken before the save, so the file is compared with what the editor held at that moment
        // as well as with the table.
        const QByteArray decoded = FileUtil::Utf8NoBom(LeftEd()->Text());
        QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Read(f), c.saved);
        EXPECT_EQ(Read(f), decoded);
        EXPECT_FALSE(Left()->ActiveDirty());
        // A GBK file's save says the file is UTF-8 now.
        const bool gbk = QByteArray(c.name) == "gbk";
        // Only the GBK case names the former encoding; the UTF-16 file and the one with a mark get
        // the plain message though their bytes change too.
        EXPECT_EQ(Status(), (gbk ? QStringLiteral("已保存为 UTF-8（原为 GBK）: ") : QStringLiteral("已保存: ")) +
                                QFileInfo(f).fileName());
        // Once saved, the file is UTF-8.
        LeftEd()->SendScintilla(SB::SCI_DOCUMENTEND);
        // A new edit gives the second save something to write. For the GBK file its plain message
        // shows that the old encoding is no longer remembered.
        LeftEd()->SendScintilla(SB::SCI_ADDTEXT, 1ul, "\n");
        QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Status(), QStringLiteral("已保存: ") + QFileInfo(f).fileName());
    }
}

// Generated texts of ASCII, Chinese, line ends of every kind and NUL bytes, edited at random
// places (the editor's gap lands there): the saved bytes are those of the decoded text.
TEST_F(SaveTest, SavedBytesAreThoseOfTheDecodedTextForGeneratedEdits) {
    // The fixed seed and plain remainders give the same texts on each run, so a failing round
    // number can be reproduced.
    std::mt19937 rng(71);
    // The NUL piece needs its explicit length; built from the literal alone it would be empty.
    const QByteArray pieces[] = {"wire a;", "\r\n", "\n", "\r", QString::fromUtf8("中文").toUtf8(), " ", QByteArray("\0", 1),
                                 "module", QString::fromUtf8("😀").toUtf8(), "\t"};
    const QString f = Write("gen.v", "");
    Open(f);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QByteArray text;
        // Joins 0 to 59 pieces, so an empty text can occur too. A "\r" followed by a "\n" piece
        // forms a CRLF pair.
        for (int k = int(rng() % 60); k > 0; --k) text += pieces[rng() % std::size(pieces)];
        LeftEd()->SendScintilla(SB::SCI_CLEARALL);
        LeftEd()->SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.constData());
        // Counts down to zero inclusive: a draw of 0 makes one edit, a draw of 2 makes three.
        for (int edits = int(rng() % 3); edits >= 0; --edits) {
            const long len = LeftEd()->SendScintilla(SB::SCI_GETLENGTH);
            // A position between characters, as the editor moves to.
            long at = len > 0 ? long(rng() % (len + 1)) : 0;
            // Steps back to the start of the character that holds the drawn byte. In a text of one
            // three-byte character, a draw of 1 asks for the position before 2 and gets 0, so no
            // insertion splits a character. The cap at len keeps the request inside the text, and
            // an empty text gives 0.
            at = LeftEd()->SendScintilla(SB::SCI_POSITIONBEFORE, static_cast<unsigned long>(std::min(at + 1, len)));
            LeftEd()->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(at));
            const QByteArray& p = pieces[rng() % std::size(pieces)];
            LeftEd()->SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(p.size()), p.constData());
        }
        const QByteArray decoded = FileUtil::Utf8NoBom(LeftEd()->Text());
        QTest::keyClick(LeftEd(), Qt::Key_S, Qt::ControlModifier);
        // Stops at the first mismatch, since the following rounds reuse the same file and tab.
        ASSERT_EQ(Read(f), decoded);
    }
}
