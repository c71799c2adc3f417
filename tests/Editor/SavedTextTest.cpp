// The saved-content cache: one read and decode per change on disk.
#include "common/TestFiles.h"
#include "Editor/FileUtil.h"
#include "Editor/SavedText.h"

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
