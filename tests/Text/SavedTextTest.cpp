// The saved-content cache: one read and decode per change on disk.
#include "common/TestFiles.h"
#include "Text/AsciiIdentifiers.h"
#include "Text/FileUtil.h"
#include "Text/SavedText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SavedText, ReadsAndDecodesAFileOncePerChangeOnDisk) {
    QTemporaryDir dir;
    const QString path = TestFiles::Write(dir, "a.v", "module a;\nendmodule\n");
    const long long reads = SavedText::DiskReads();
    const std::shared_ptr<const SavedText::Content> first = SavedText::Read(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, "module a;\nendmodule\n");
    EXPECT_TRUE(first->Ascii);
    // Unchanged on disk, under another spelling of the path too: the same content, not read again.
    EXPECT_EQ(SavedText::Read(path), first);
    EXPECT_EQ(SavedText::Read(dir.path() + "/./a.v"), first);
    EXPECT_EQ(SavedText::DiskReads(), reads + 1);

    // Rewritten at once with as many bytes: still a change.
    TestFiles::Write(dir, "a.v", "module b;\nendmodule\n");
    const std::shared_ptr<const SavedText::Content> second = SavedText::Read(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text, "module b;\nendmodule\n");
    EXPECT_EQ(SavedText::DiskReads(), reads + 2);
    // A content handed out before stays as it was.
    EXPECT_EQ(first->Text, "module a;\nendmodule\n");

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(SavedText::Read(path), nullptr);
}

TEST(SavedText, DecodesAsTheEditorDoes) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        bool ascii;
    } rows[] = {
        {"utf8.v", QByteArray("// 数据\nwire d;\n"), false},
        {"bom.v", QByteArray("\xEF\xBB\xBFwire d;\n"), false},
        {"gbk.v", QByteArray("// \xca\xfd\xbe\xdd\nwire d;\n"), false},
        {"empty.v", QByteArray(), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::shared_ptr<const SavedText::Content> c = SavedText::Read(TestFiles::Write(dir, r.name, r.bytes));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Text, FileUtil::DecodeText(r.bytes));
        EXPECT_EQ(c->Ascii, r.ascii);
    }
    EXPECT_EQ(SavedText::Read(dir.path()), nullptr);  // a folder
    EXPECT_EQ(SavedText::Read(QString()), nullptr);
}

TEST(SavedText, IdentifiersAreBuiltOncePerChangeOnDisk) {
    QTemporaryDir dir;
    const QString path = TestFiles::Write(dir, "n.v", "wire n_1;\nassign n_1 = a;\n");
    const long long reads = SavedText::DiskReads();
    const std::shared_ptr<const AsciiIdentifiers> first = SavedText::Identifiers(path);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->Lacks(QStringLiteral("N_1")));
    EXPECT_TRUE(first->Lacks(QStringLiteral("n_2")));
    EXPECT_EQ(SavedText::Identifiers(dir.path() + "/./n.v"), first);
    // The content is read apart from them, once; it does not make them again.
    ASSERT_NE(SavedText::Read(path), nullptr);
    EXPECT_EQ(SavedText::Identifiers(path), first);
    EXPECT_EQ(SavedText::DiskReads(), reads + 2);

    TestFiles::Write(dir, "n.v", "wire n_2;\nassign n_2 = a;\n");
    const std::shared_ptr<const AsciiIdentifiers> second = SavedText::Identifiers(path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->Lacks(QStringLiteral("n_2")));
    EXPECT_TRUE(second->Lacks(QStringLiteral("n_1")));
    // A content read after the change gives them without another read.
    SavedText::Clear();
    ASSERT_NE(SavedText::Read(path), nullptr);
    const long long now = SavedText::DiskReads();
    ASSERT_NE(SavedText::Identifiers(path), nullptr);
    EXPECT_EQ(SavedText::DiskReads(), now);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(SavedText::Identifiers(path), nullptr);
}

// Whatever the encoding, every identifier of the text as the editor decodes it is one of the
// file's, and none is made of the bytes of a character beyond ASCII.
TEST(SavedText, IdentifiersAreThoseOfTheDecodedText) {
    QTemporaryDir dir;
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QStringLiteral("wire 乤foo;\n")) utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* absent;
    } rows[] = {
        {"utf8.v", QByteArray("// 数据\nwire 乤foo;\n"), "afoo"},
        {"bom.v", QByteArray("\xEF\xBB\xBFwire 乤foo;\n"), "afoo"},
        {"gbk.v", QByteArray("wire \x81\x61\x66oo;\n"), "afoo"},  // 乤 is 81 61, its second byte an "a"
        {"utf16.v", utf16, "w"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = TestFiles::Write(dir, r.name, r.bytes);
        const std::shared_ptr<const AsciiIdentifiers> ids = SavedText::Identifiers(path);
        ASSERT_NE(ids, nullptr);
        EXPECT_FALSE(ids->Lacks(QStringLiteral("wire")));
        EXPECT_FALSE(ids->Lacks(QStringLiteral("foo")));
        EXPECT_TRUE(ids->Lacks(QString::fromLatin1(r.absent)));
    }
}

// The bytes a reader got at opening serve the store while the file stays as read: neither the
// identifiers nor the content read the file again. Bytes of an older state are not taken.
TEST(SavedText, ProvidedBytesServeWithoutADiskReadWhileTheFileStaysAsRead) {
    QTemporaryDir dir;
    const QByteArray bytes = "module held;\n  wire held_net;\nendmodule\n";
    const QString path = TestFiles::Write(dir, "held.v", bytes);
    const SavedText::FileState before = SavedText::StateOf(path);
    ASSERT_TRUE(before.Valid);
    SavedText::Provide(before, bytes, true);
    const long long reads = SavedText::DiskReads();
    const std::shared_ptr<const AsciiIdentifiers> words = SavedText::Identifiers(path);
    ASSERT_NE(words, nullptr);
    EXPECT_FALSE(words->Lacks(QStringLiteral("held_net")));
    EXPECT_TRUE(words->Lacks(QStringLiteral("other_net")));
    const std::shared_ptr<const SavedText::Content> content = SavedText::Read(path);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Text, QString::fromLatin1(bytes));
    EXPECT_TRUE(content->Ascii);
    EXPECT_EQ(SavedText::DiskReads(), reads);

    // Written after the state was taken: the older bytes are refused and the file is read.
    const QString other = TestFiles::Write(dir, "moved.v", "wire a;\n");
    const SavedText::FileState old = SavedText::StateOf(other);
    TestFiles::Write(dir, "moved.v", "wire b_longer;\n");
    SavedText::Provide(old, "wire a;\n", true);
    const std::shared_ptr<const SavedText::Content> now = SavedText::Read(other);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Text, "wire b_longer;\n");
    EXPECT_EQ(SavedText::DiskReads(), reads + 1);

    // Non-ASCII bytes are decoded as the editor decodes them.
    const QByteArray gbk("// \xca\xfd\xbe\xdd\nwire d;\n");
    const QString gbkPath = TestFiles::Write(dir, "gbk.v", gbk);
    SavedText::Provide(SavedText::StateOf(gbkPath), gbk, false);
    const std::shared_ptr<const SavedText::Content> decoded = SavedText::Read(gbkPath);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Text, FileUtil::DecodeText(gbk));
    EXPECT_FALSE(decoded->Ascii);
    EXPECT_EQ(SavedText::DiskReads(), reads + 1);
}
