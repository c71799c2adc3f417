/*
 * Checks the format service and the character counter without a window: which formatter is chosen,
 * how line ends and encodings carry over, and what reaches the disk. The disk tests take one path:
 * write a file, Read it, Run a formatter on the decoded text, then hand the read result back to
 * WriteBack with the new text. Checks that need the GBK codec are skipped where it is absent.
 */
#include "Tools/CharCounter.h"
#include "Tools/FormatService.h"

#include "Text/FileUtil.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Formatter = FormatService::Formatter;

// Only the last extension counts, in either case, so "a.py.v" is Verilog; "xdc" has no extension
// and falls to Verilog like any unlisted one.
TEST(FormatService, ChoosesTheFormatterByPathOrDocument) {
    struct Row {
        const char* path;
        Formatter expected;
    } rows[] = {
        {"/p/A.PY", Formatter::Python},     {"/p/top.XDC", Formatter::Constraint},
        {"/p/t.sdc", Formatter::Constraint}, {"/p/b.tcl", Formatter::Constraint},
        {"/p/x.Qsf", Formatter::Constraint}, {"/p/pins.lpf", Formatter::Constraint},
        {"/p/top.v", Formatter::Verilog},    {"/p/notes.txt", Formatter::Verilog},
        {"/p/xdc", Formatter::Verilog},      {"/p/a.py.v", Formatter::Verilog},
    };
    for (const Row& row : rows) EXPECT_EQ(FormatService::ForPath(row.path), row.expected) << row.path;
    EXPECT_EQ(FormatService::ForDocument(false, false), Formatter::Verilog);
    EXPECT_EQ(FormatService::ForDocument(false, true), Formatter::Constraint);
    // With both flags set the first one wins.
    EXPECT_EQ(FormatService::ForDocument(true, true), Formatter::Python);
}

TEST(CharCounter, CountsAndComparesNonBlankCharacters) {
    EXPECT_EQ(CharCounter::Count(QString()), 0);
    EXPECT_EQ(CharCounter::Count(""), 0);
    EXPECT_EQ(CharCounter::Count(" \t\r\n"), 0);
    // Counts characters, not UTF-8 bytes: a, b and 你 give 3.
    EXPECT_EQ(CharCounter::Count(QString::fromUtf8("a b\n你")), 3);
    const auto same = CharCounter::Compare("a  b\n", "a b");
    EXPECT_TRUE(same.Equal);
    EXPECT_EQ(same.Message, QString::fromUtf8("非空字符: 输入2个, 输出2个, 相等"));
    const auto lost = CharCounter::Compare("abc", "ab");
    EXPECT_FALSE(lost.Equal);
    EXPECT_EQ(lost.Message, QString::fromUtf8("非空字符: 输入3个, 输出2个, ❌输出错误"));
}

TEST(FormatService, LineEndsFollowTheFile) {
    // The second argument only supplies the line ends; its text is otherwise ignored.
    EXPECT_EQ(FormatService::MatchLineEnds("a\r\nb\r\n", "x\ny\n"), "a\nb\n");
    // A text without a line end gives no style to follow, and the result is LF.
    EXPECT_EQ(FormatService::MatchLineEnds("a\r\nb\r\n", "x"), "a\nb\n");
    EXPECT_EQ(FormatService::MatchLineEnds("a\r\nb\r\n", "x\r\ny"), "a\r\nb\r\n");
    EXPECT_EQ(FormatService::MatchLineEnds("a\nb\n", "x\r\ny"), "a\r\nb\r\n") << "the Verilog formatter writes LF";
}

TEST(FormatService, EncodesInTheFilesOwnEncoding) {
    const QString text = QString::fromUtf8("// 注释\n");
    EXPECT_EQ(FormatService::Encode(text, TextEncoding::Utf8), text.toUtf8());
    EXPECT_EQ(FormatService::Encode("a", TextEncoding::Ascii), QByteArray("a"));
    // The literal is split because a hex escape would otherwise take the following "a" as another
    // digit.
    EXPECT_EQ(FormatService::Encode("a", TextEncoding::Utf8Bom), QByteArray("\xEF\xBB\xBF" "a"));
    // The length is given because the bytes include a zero, at which the array would otherwise
    // end.
    EXPECT_EQ(FormatService::Encode("a", TextEncoding::Utf16Le), QByteArray("\xFF\xFE" "a\0", 4));
    EXPECT_EQ(FormatService::Encode("a", TextEncoding::Utf16Be), QByteArray("\xFE\xFF\0" "a", 4));
    if (!FileUtil::HasGbkCodec()) GTEST_SKIP() << "no GBK codec";
    EXPECT_EQ(FormatService::Encode(text, TextEncoding::Gbk), QByteArray("// \xD7\xA2\xCA\xCD\n"));
    // A character GBK cannot hold must throw rather than be replaced, or the file would lose text.
    EXPECT_THROW(FormatService::Encode(QString::fromUtf8("x 😀"), TextEncoding::Gbk), FormatError);
}

TEST(FormatService, WriteBackKeepsEncodingLineEndsAndMode) {
    QTemporaryDir dir;
    const QString py = dir.filePath("run.py");
    {
        // The inner scope closes the file, which flushes it before Read opens the same path.
        QFile f(py);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/usr/bin/env python3\nimport sys\nimport os\n");
    }
    // Set before the write so that the last check shows the mode survives it.
    QFile::setPermissions(py, QFile::permissions(py) | QFile::ExeOwner);
    const auto src = FormatService::Read(py);
    FormatService::WriteBack(py, src, FormatService::Run(Formatter::Python, src.Text));
    QFile f(py);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "#!/usr/bin/env python3\nimport os\nimport sys\n");
    EXPECT_TRUE(QFile::permissions(py) & QFile::ExeOwner);
}

TEST(FormatService, UndecodableFileIsNotWritten) {
    if (!FileUtil::HasGbkCodec()) GTEST_SKIP() << "no GBK codec";
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xdc");
    const QByteArray bytes("set a 1\n\x81\x20\n");  // 0x81 0x20 is no GBK character
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto src = FormatService::Read(path);
    // Read does not throw on bad bytes: it returns text marked as not lossless, and WriteBack is
    // what refuses it.
    EXPECT_FALSE(src.Lossless);
    EXPECT_THROW(FormatService::WriteBack(path, src, FormatService::Run(Formatter::Constraint, src.Text)), FormatError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}
