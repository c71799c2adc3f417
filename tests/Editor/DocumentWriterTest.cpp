// The one way a document reaches a file, on records outside any window.
#include "Text/AsciiIdentifiers.h"
#include "Editor/DocumentWriter.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Text/SavedText.h"
#include "Editor/Sci.h"
#include "Platform/Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

using Why = DocumentWriter::Why;
using Answer = Prompt::Answer;

// Replaces whatever the file held, so a second call on the same name plays the other program that
// changes it. The bytes are flushed when f closes on return.
QString Put(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A record of the file as read an hour ago, edited since.
TabInfo Edited(const QString& path, const QString& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    // With the file's time an hour back, a write made during the test gets a clearly different
    // time, even on a file system with coarse time stamps.
    EXPECT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    TabInfo t;
    t.Title = QFileInfo(path).fileName();
    t.FilePath = PathUtil::NormPath(path);
    t.Text = text;
    t.Dirty = true;
    // A digest of some other text, so the record differs from its saved state by content as well
    // as by the Dirty flag.
    t.SavedText = TextDigest(QStringLiteral("old"));
    // Taken after the time was set back, so that record and disk agree until a test changes the
    // file.
    DocumentWriter::RecordStamp(t);
    return t;
}

}  // namespace

TEST(WriteFailureReason, AFullDeviceIsNamedHoweverTheLayerPutIt) {
    const QString full = QStringLiteral("磁盘空间不足（设备上没有剩余空间）");
    // One failed write: the file layer's error code, the errno, the text the layer gave, and the
    // reason the user should read.
    struct Row {
        int fileError;
        int err;
        QString layerText;
        QString want;
    };
    // Where the layer only says 未知错误 (unknown error), the errno decides: ENOSPC and EDQUOT give
    // the full-device text, EIO the system's own wording. A text that does say something, such as
    // "Permission denied", is passed on even though an errno is at hand. ResourceError means a
    // full device without any errno.
    const Row rows[] = {
        {QFileDevice::ResourceError, 0, "No space left on device", full},
        {QFileDevice::NoError, ENOSPC, "未知错误", full},       // a short write: no error of the file's own
        {QFileDevice::WriteError, ENOSPC, "未知错误", full},    // the flush at the commit
        {QFileDevice::NoError, EDQUOT, "未知错误", full},
        {QFileDevice::NoError, EIO, "未知错误", QString::fromLocal8Bit(std::strerror(EIO))},
        {QFileDevice::OpenError, EACCES, "Permission denied", "Permission denied"},
        {QFileDevice::WriteError, 0, "Input/output error", "Input/output error"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FileUtil::WriteFailureReason(r.fileError, r.err, r.layerText), r.want) << r.err << " " << r.fileError;
}

TEST(DocumentWriter, WritesTheTextAndMakesTheRecordTheFilesCleanDocument) {
    QTemporaryDir dir;
    const QString path = Put(dir, "a.v", "module a;\n");
    TabInfo t = Edited(path, QStringLiteral("module a; // ä\r\n"));
    const auto r = DocumentWriter::Write(t, path, Why::Save, nullptr);
    ASSERT_TRUE(r);
    // UTF-8 without a mark, the line ends as the text holds them.
    EXPECT_EQ(Get(path), QString("module a; // ä\r\n").toUtf8());
    EXPECT_FALSE(t.Dirty);
    EXPECT_TRUE(t.SavedText == t.Text);
    // Edited stamped the record with the hour-old time, so this holds only if Write renews the
    // stamp after writing.
    EXPECT_FALSE(DocumentWriter::ChangedOnDisk(t));
}

TEST(DocumentWriter, AsksBeforeWritingOverAnOutsideChange) {
    for (const std::optional<Answer> answer : {std::optional(Answer::Yes), std::optional(Answer::No),
                                               std::optional(Answer::Cancel)}) {
        QTemporaryDir dir;
        const QString path = Put(dir, "a.v", "module a;\n");
        TabInfo t = Edited(path, QStringLiteral("mine\n"));
        // Differs from the recorded stamp in both time and length, which makes the record stale
        // before Write is called.
        Put(dir, "a.v", "theirs, longer\n");
        ScriptedPrompt prompt;
        prompt.Install();
        prompt.ExpectAnswer(*answer);
        const auto r = DocumentWriter::Write(t, path, Why::Close, nullptr);
        EXPECT_TRUE(prompt.Done());
        // Exactly one question may be asked; the assertion also guards the access to the first log
        // entry below.
        ASSERT_EQ(prompt.Log().size(), 1u);
        // Enter keeps the other program's text.
        EXPECT_EQ(prompt.Log()[0].defaultAnswer, std::optional(Answer::No));
        EXPECT_EQ(static_cast<bool>(r), answer == Answer::Yes);
        // A refusal is its own outcome: for No and Cancel the result is false, yet it does not
        // count as a failure, and the record stays dirty.
        EXPECT_FALSE(r.Failed());
        EXPECT_EQ(Get(path), answer == Answer::Yes ? QByteArray("mine\n") : QByteArray("theirs, longer\n"));
        EXPECT_EQ(t.Dirty, answer != Answer::Yes);
    }
}

TEST(DocumentWriter, SaveAsLeavesTheRecordAsItWas) {
    QTemporaryDir dir;
    const QString path = Put(dir, "a.v", "module a;\n");
    TabInfo t = Edited(path, QStringLiteral("edited\n"));
    const QString copy = dir.filePath("b.v");
    const auto r = DocumentWriter::Write(t, copy, Why::SaveAs, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(Get(copy), QByteArray("edited\n"));
    // The copy's stamp is handed back in the result, while the record keeps its old path and its
    // Dirty flag. A caller that wants the tab to move to the new file has to do that itself.
    EXPECT_TRUE(r.stamp.Time.isValid());
    EXPECT_EQ(t.FilePath, PathUtil::NormPath(path));
    EXPECT_TRUE(t.Dirty);
    EXPECT_EQ(Get(path), QByteArray("module a;\n"));
}

TEST(DocumentWriter, AFailedWriteKeepsFileAndRecordAndSaysWhy) {
    QTemporaryDir dir;
    TabInfo t;
    t.Title = QStringLiteral("x.v");
    t.Text = QStringLiteral("text");
    t.Dirty = true;
    // The folders do not exist, so the file cannot be created there.
    const QString target = dir.filePath("no/such/folder/x.v");
    const auto r = DocumentWriter::Write(t, target, Why::SaveAll, nullptr);
    EXPECT_TRUE(r.Failed());
    // The error starts with the normalised target path, and the bare reason is available
    // separately.
    EXPECT_TRUE(r.error.startsWith(PathUtil::NormPath(target) + ": ")) << r.error.toStdString();
    EXPECT_FALSE(r.reason.isEmpty());
    EXPECT_TRUE(t.FilePath.isEmpty());
    EXPECT_TRUE(t.Dirty);
}

// The bytes written serve the saved files' store: tracking through the file just saved reads
// nothing from disk, whether the editor's bytes or the record's text went out.
TEST(DocumentWriter, TheSavedFilesStoreHasWhatWasWrittenWithoutReadingIt) {
    QTemporaryDir dir;
    for (const bool shown : {false, true}) {
        const QString path = Put(dir, shown ? "shown.v" : "record.v", "module a;\n");
        const QString text = shown ? QStringLiteral("module shown; // ä\n") : QStringLiteral("module record;\n");
        TabInfo t = Edited(path, text);
        Sci editor;
        if (shown) {
            editor.SetText(text);
            t.Text.Bind(&editor);
        }
        ASSERT_TRUE(DocumentWriter::Write(t, path, Why::Save, nullptr));
        // Counted after the write, so the comparison covers only what the lookup itself reads.
        const long long reads = SavedText::DiskReads();
        const auto saved = SavedText::Read(path);
        ASSERT_TRUE(saved) << shown;
        EXPECT_EQ(saved->Text, text) << shown;
        EXPECT_EQ(SavedText::DiskReads(), reads) << "the file was read again after its save; shown " << shown;
        // The editor is declared after t and is destroyed first, so the binding has to be cut
        // before this round ends.
        if (shown) t.Text.Detach({});
    }
}

TEST(DocumentWriter, ALargeSavedFileKeepsItsIdentifiersWithoutBeingReadAgain) {
    QTemporaryDir dir;
    const QString path = Put(dir, "large.v", "module a;\n");
    QByteArray text;
    QByteArray split;  // a name in the middle, which the editor's gap will cut
    // Runs until the text is one line past the limit. Each name carries the offset at which its
    // line starts, so none repeats: the first line is 12 bytes long, and n_0 is followed by n_12.
    while (text.size() <= SavedText::kCopyBytes) {
        const QByteArray name = "n_" + QByteArray::number(text.size());
        if (split.isEmpty() && text.size() > SavedText::kCopyBytes / 2) split = name;
        text += "  wire " + name + ";\n";
    }
    // No line end follows, so the last identifier stops at the very last byte of the text.
    text += "endmodule // the_end";
    TabInfo t = Edited(path, QString());
    Sci editor;
    editor.SetTextBytes(text);
    t.Text.Bind(&editor);
    // indexOf finds the space before the name; three further on lies between "n_" and the first
    // digit.
    const int at = int(text.indexOf(" " + split + ";")) + 3;
    // Inserting a character and deleting it again leaves the text unchanged but moves the editor's
    // gap to this spot, so the name lies in two separate pieces of memory.
    editor.DF(QsciScintillaBase::SCI_INSERTTEXT, uintptr_t(at), reinterpret_cast<intptr_t>("x"));
    editor.DF(QsciScintillaBase::SCI_DELETERANGE, uintptr_t(at), 1);
    ASSERT_EQ(editor.DF(QsciScintillaBase::SCI_GETGAPPOSITION), at);
    ASSERT_TRUE(DocumentWriter::Write(t, path, Why::Save, nullptr));
    const long long reads = SavedText::DiskReads();
    const auto words = SavedText::Identifiers(path);
    ASSERT_TRUE(words);
    EXPECT_EQ(SavedText::DiskReads(), reads) << "the file was read again after its save";
    for (const QString& w : {QString::fromLatin1(split), QStringLiteral("the_end"), QStringLiteral("wire")})
        EXPECT_FALSE(words->Lacks(w)) << w.toStdString();
    // Neither half of the cut name may turn up as a word of its own. The last entry was not in the
    // text at all and shows that Lacks can say yes.
    for (const QString& w : {QString::fromLatin1(split.left(2)), QString::fromLatin1(split.mid(2)), QStringLiteral("module_b")})
        EXPECT_TRUE(words->Lacks(w)) << w.toStdString();
    t.Text.Detach({});
}

TEST(PathUtil, SameFileThroughLinks) {
    QTemporaryDir dir;
    const QString real = Put(dir, "real.v", "x");
    QDir(dir.path()).mkdir("sub");
    const QString deep = Put(dir, "sub/deep.v", "y");
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.v")));
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("sublink")));
    EXPECT_TRUE(PathUtil::SameFile(real, dir.filePath("link.v")));
    // Here the link is a folder in the middle of the path, not the file at its end.
    EXPECT_TRUE(PathUtil::SameFile(dir.filePath("sublink/deep.v"), deep));
    EXPECT_TRUE(PathUtil::SameFile(dir.filePath("sub/../real.v"), real));
    EXPECT_FALSE(PathUtil::SameFile(real, deep));
    // A file not there yet is compared by its cleaned path.
    EXPECT_TRUE(PathUtil::SameFile(dir.filePath("new.v"), dir.filePath("sub/../new.v/")));
    EXPECT_FALSE(PathUtil::SameFile(dir.filePath("new.v"), dir.filePath("sublink/new.v")));
    // An empty path names no file, so it does not even match itself.
    EXPECT_FALSE(PathUtil::SameFile(QString(), QString()));
}
