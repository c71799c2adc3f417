/*
 * Checks how files become text and go back to disk: encoding detection, decoding, conversion to
 * UTF-8, line ends, word search and path normalising. Pure functions are fed byte tables, or
 * generated bytes whose answers are compared with Qt's codec, a plain search or a slow reference.
 * The fixture tests write real files into a temporary directory. The encoding cache and the lossy
 * marks are state kept by path between calls, so those tests depend on the order of writing,
 * asking and invalidating.
 */
#include "common/TestFiles.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

// Takes ints so that values above 0x7F can stand in the braces without a narrowing error, and
// keeps zero bytes, at which a plain string literal would end.
QByteArray Bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) b.append(static_cast<char>(v));
    return b;
}

// Lets a failed comparison print the encoding's name instead of a number.
const char* Name(TextEncoding e) {
    switch (e) {
    case TextEncoding::Utf8: return "Utf8";
    case TextEncoding::Utf8Bom: return "Utf8Bom";
    case TextEncoding::Utf16Le: return "Utf16Le";
    case TextEncoding::Utf16Be: return "Utf16Be";
    case TextEncoding::Gbk: return "Gbk";
    case TextEncoding::Ascii: return "Ascii";
    }
    return "?";
}

// GoogleTest builds a new fixture for each test, so every test has its own directory, removed at
// the end. Equal file names in two tests are therefore different paths and don't share cache
// entries.
class FileUtilFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes past FileUtil, so its encoding cache doesn't hear of the change.
    // CacheKeepsEntryUntilInvalidated relies on that.
    QString Put(const QString& name, const QByteArray& bytes) { return TestFiles::Write(dir, name, bytes); }
    static QByteArray Read(const QString& p) { return TestFiles::Read(p); }
};

}  // namespace

// A mark is tried first, then plain ASCII, then the UTF-8 rule, and bytes that break the rule
// count as GBK. FF FE 00 00, also the UTF-32 LE mark, is taken as UTF-16 LE with a single NUL
// character. C0 and C1 are refused as lead bytes, whereas E0 80 80 passes detection and decodes to
// one replacement character per byte.
TEST(FileUtilDecode, DetectsAndDecodesByTable) {
    struct Row {
        QByteArray bytes;
        TextEncoding enc;
        // QString() is null and skips the decode check. "" is empty but not null, so it is
        // checked.
        QString text;
    } rows[] = {
        {QByteArray(), TextEncoding::Ascii, ""},
        {"abc\n", TextEncoding::Ascii, "abc\n"},
        {Bytes({0xEF, 0xBB}), TextEncoding::Gbk, QString()},  // too short for the mark, cut-off UTF-8
        {Bytes({0xEF, 0xBB, 0xBF}), TextEncoding::Utf8Bom, ""},
        {Bytes({0xEF, 0xBB, 0xBF, 'x'}), TextEncoding::Utf8Bom, "x"},
        {Bytes({0xFF, 0xFE, 0x00, 0x00}), TextEncoding::Utf16Le, QString(QChar(0))},
        {Bytes({0xFF, 0xFE, 'a', 0, 0x2D, 0x4E}), TextEncoding::Utf16Le, QString::fromUtf8("a中")},
        {Bytes({0xFE, 0xFF, 0, 'a', 0x4E, 0x2D}), TextEncoding::Utf16Be, QString::fromUtf8("a中")},
        {Bytes({0xC0, 0x80}), TextEncoding::Gbk, QString()},
        {Bytes({0xC1, 0xBF}), TextEncoding::Gbk, QString()},
        {Bytes({0xE0, 0x80, 0x80}), TextEncoding::Utf8, QString(3, QChar(0xFFFD))},  // overlong passes detection
        {QByteArray("x\xE4\xB8\xAD"), TextEncoding::Utf8, QString::fromUtf8("x中")},
        {Bytes({0xD6, 0xD0, 0xCE, 0xC4}), TextEncoding::Gbk, QString::fromUtf8("中文")},
    };
    for (const Row& r : rows) {
        // Puts the row's bytes into every failure message raised in this pass of the loop.
        SCOPED_TRACE(r.bytes.toHex(' ').toStdString());
        EXPECT_STREQ(Name(FileUtil::DetectEncoding(r.bytes)), Name(r.enc));
        if (!r.text.isNull()) EXPECT_EQ(FileUtil::DecodeText(r.bytes), r.text);
    }
}

TEST(FileUtilDecode, GbkCodecIsPresent) {
    // Without the codec every GBK file would open as garbage.
    ASSERT_TRUE(FileUtil::HasGbkCodec());
    // One ASCII byte and two byte pairs make three characters, so single and double bytes mix in
    // one text.
    EXPECT_EQ(FileUtil::DecodeText(Bytes({'m', 0xC4, 0xA3, 0xBF, 0xE9})), QString::fromUtf8("m模块"));
}

TEST(FileUtilDecode, Utf8RuleOfPrefixAndWhole) {
    struct Row {
        QByteArray bytes;
        // May lie outside the array: -1 looks at nothing, so even a stray 0x80 gives 0, and 5 on
        // an empty array gives 0 as well.
        qsizetype length;
        // 0 means well formed, 1 broken, 2 a sequence that runs past the end of the prefix. A bad
        // byte inside the prefix wins over the cut: E4 41 with length 3 gives 1, although the
        // sequence would also need a byte beyond it.
        int prefix;
        // Judges all the bytes whatever the length is, so a prefix result of 2 can go with either
        // answer.
        bool whole;
    } rows[] = {
        {"abc", 3, 0, true},
        {"abc", 0, 0, true},
        {Bytes({0x80}), -1, 0, false},
        {Bytes({'a', 0xE4, 0xB8, 0xAD}), 4, 0, true},
        {Bytes({'a', 0xE4, 0xB8, 0xAD}), 3, 2, true},    // cut by the prefix end
        {Bytes({'a', 0xE4, 0xB8}), 3, 2, false},        // cut by the array end
        {Bytes({'a', 0xE4, 0x41, 0xAD}), 3, 1, false},  // bad continuation inside the prefix
        {Bytes({0xF8, 0x80, 0x80, 0x80}), 4, 1, false},
        {Bytes({0xC2, 0xA9}), 2, 0, true},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), 4, 0, true},
        {QByteArray(), 5, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes.toHex(' ').toStdString() + " / " + std::to_string(r.length));
        EXPECT_EQ(FileUtil::ValidateUtf8Prefix(r.bytes, r.length), r.prefix);
        EXPECT_EQ(FileUtil::IsValidUtf8(r.bytes), r.whole);
    }
}

TEST_F(FileUtilFiles, SmartDetectionLetsWholeFileDecide) {
    // A two-byte sequence that begins at byte 4095 is cut by the 4096-byte prefix.
    QByteArray cut(4095, 'a');
    cut += QByteArray("\xC2\xA9");
    // Padding makes the file longer than the prefix, so the prefix and the whole file are two
    // different questions.
    cut += QByteArray(5000 - cut.size(), 'b');
    ASSERT_EQ(cut.size(), 5000);
    // 2 leaves the matter open: C2 is the last byte of the prefix and A9 the first after it.
    // Taking the cut for an error would make this file GBK.
    EXPECT_EQ(FileUtil::ValidateUtf8Prefix(cut, 4096), 2);
    EXPECT_EQ(FileUtil::DetectEncodingSmart(Put("cut.v", cut)), TextEncoding::Utf8);

    // Here the prefix is pure ASCII to its last byte and the GBK pairs start right behind it.
    // Answering from the prefix alone would report ASCII.
    QByteArray tail(4096, 'a');
    tail += Bytes({0xD6, 0xD0, 0xCE, 0xC4});
    tail += QByteArray(5000 - tail.size(), 'c');
    EXPECT_EQ(FileUtil::DetectEncodingSmart(Put("tail.v", tail)), TextEncoding::Gbk);

    // Invalid UTF-8 in the prefix decides at once; a mark decides at once.
    QByteArray early = Bytes({0xD6, 0xD0}) + QByteArray(6000, 'x');
    EXPECT_EQ(FileUtil::DetectEncodingSmart(Put("early.v", early)), TextEncoding::Gbk);
    // The zeros after the mark are valid ASCII, so without the mark this file would look like
    // plain text.
    EXPECT_EQ(FileUtil::DetectEncodingSmart(Put("bom.v", Bytes({0xFE, 0xFF}) + QByteArray(5000, 0))),
              TextEncoding::Utf16Be);
    EXPECT_EQ(FileUtil::DetectEncodingSmart(Put("short.v", "ab")), TextEncoding::Ascii);

    // A file that can't be read throws; no default encoding is returned for it.
    EXPECT_THROW(FileUtil::DetectEncodingSmart(dir.filePath("missing.v")), FileError);
}

TEST_F(FileUtilFiles, CacheKeepsEntryUntilInvalidated) {
    // The two names differ in case alone, so the test needs a file system that keeps them apart.
    const QString p = Put("Foo.v", "module a;");
    const QString q = Put("foo.v", Bytes({0xD6, 0xD0}));
    EXPECT_EQ(FileUtil::DetectEncodingCached(p), TextEncoding::Ascii);
    EXPECT_EQ(FileUtil::DetectEncodingCached(q), TextEncoding::Gbk);  // names differing in case are two files

    // The bytes on disk are GBK from here on, yet the cached answer stays Ascii until the entry is
    // dropped. The detour through "/./" shows that keys are normalised paths.
    Put("Foo.v", Bytes({0xD6, 0xD0}));
    EXPECT_EQ(FileUtil::DetectEncodingCached(dir.path() + "/./Foo.v"), TextEncoding::Ascii);  // same key
    FileUtil::InvalidateEncodingCache(p);
    EXPECT_EQ(FileUtil::DetectEncodingCached(p), TextEncoding::Gbk);

    Put("foo.v", "plain");
    // Clearing drops the entries of all paths, so foo.v, rewritten just before, is detected anew
    // without being named.
    FileUtil::ClearEncodingCache();
    EXPECT_EQ(FileUtil::DetectEncodingCached(q), TextEncoding::Ascii);
    EXPECT_THROW(FileUtil::DetectEncodingCached(dir.filePath("none.v")), FileError);
}

TEST_F(FileUtilFiles, ConvertsEachEncodingToUtf8WithoutMark) {
    // "a中" and a line feed in five bytes. Every row that holds this text must end as exactly these
    // bytes, whatever encoding it started from.
    const QByteArray utf8 = QByteArray("a\xE4\xB8\xAD\n");
    struct Row {
        QByteArray in;
        // Tells the two outcomes apart: UTF-8 without a mark and ASCII are reported as needing
        // nothing, the others name the encoding they came from.
        QString status;
        QByteArray out;
    } rows[] = {
        {utf8, "已经是 UTF-8，无需转码", utf8},
        {"plain\n", "已经是 UTF-8，无需转码", "plain\n"},
        {Bytes({0xEF, 0xBB, 0xBF}) + utf8, "已转为 UTF-8 无 BOM（原为 UTF-8 BOM）", utf8},
        {Bytes({0xFF, 0xFE, 'a', 0, 0x2D, 0x4E, '\n', 0}), "已转为 UTF-8 无 BOM（原为 UTF-16 LE）", utf8},
        {Bytes({0xFE, 0xFF, 0, 'a', 0x4E, 0x2D, 0, '\n'}), "已转为 UTF-8 无 BOM（原为 UTF-16 BE）", utf8},
        {Bytes({'a', 0xD6, 0xD0, '\n'}), "已转为 UTF-8 无 BOM（原为 GBK）", utf8},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in.toHex(' ').toStdString());
        // A new name for each row, so no row meets a cache entry left by an earlier one.
        const QString p = Put(QString("c%1.v").arg(n++), r.in);
        // Fills the cache before the conversion. Without this the last check would also pass if
        // conversion forgot to drop the entry.
        EXPECT_EQ(FileUtil::DetectEncodingCached(p), FileUtil::DetectEncoding(r.in));
        EXPECT_EQ(FileUtil::ConvertToUtf8NoBom(p), r.status);
        EXPECT_EQ(Read(p), r.out);
        // The entry was dropped: detection sees the new bytes.
        EXPECT_EQ(FileUtil::DetectEncodingCached(p), FileUtil::DetectEncoding(r.out));
    }
}

// Conversion is stricter than opening. DecodeText gives a text for such bytes and reports the
// loss, but writing that text back would destroy the original bytes, so here the same loss must
// throw.
TEST_F(FileUtilFiles, ConversionLeavesUndecodableFilesUntouched) {
    const QByteArray cases[] = {
        Bytes({'a', 0xFF, '\n'}),                        // no GBK character
        Bytes({'a', 0xD6}),                              // GBK lead byte at the end
        Bytes({0xD6, 0x20}),                             // GBK lead byte with a bad second byte
        Bytes({0xFF, 0xFE, 'a', 0, 'b'}),                // UTF-16 of odd length
        Bytes({0xFE, 0xFF, 0xD8, 0x00, 0, 'a'}),         // lone surrogate
        Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC0, 0x80}),      // invalid UTF-8 after the mark
    };
    int n = 0;
    for (const QByteArray& in : cases) {
        SCOPED_TRACE(in.toHex(' ').toStdString());
        const QString p = Put(QString("bad%1.v").arg(n++), in);
        EXPECT_THROW(FileUtil::ConvertToUtf8NoBom(p), FileError);
        // Reading the file again after the throw shows that the decode was judged before anything
        // was written.
        EXPECT_EQ(Read(p), in);
    }
    EXPECT_THROW(FileUtil::ConvertToUtf8NoBom(dir.filePath("missing.v")), FileError);
}

TEST(FileUtilDecode, TellsWhetherADecodeLostBytes) {
    struct Row {
        QByteArray bytes;
        bool lossy;
    };
    const Row rows[] = {
        {QByteArray("plain"), false},
        {Bytes({'a', 0xE4, 0xB8, 0xAD}), false},                 // UTF-8
        {Bytes({0xD6, 0xD0, 0xCE, 0xC4}), false},                // GBK
        {Bytes({0xEF, 0xBB, 0xBF, 'a'}), false},
        {Bytes({0xFF, 0xFE, 'a', 0}), false},
        {QByteArray(), false},
        {Bytes({'a', 0xFF, 'b'}), true},                         // no GBK character
        {Bytes({'a', 0xD6}), true},                              // GBK lead byte at the end
        {Bytes({0xFF, 0xFE, 'a', 0, 'b'}), true},                // UTF-16 of odd length
        {Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC0, 0x80}), true},      // invalid UTF-8 after the mark
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes.toHex(' ').toStdString());
        // Starts as the opposite of the expected value, so a decode that doesn't set the flag
        // fails in either case.
        bool lossy = !r.lossy;
        const QString text = FileUtil::DecodeText(r.bytes, &lossy);
        EXPECT_EQ(lossy, r.lossy);
        EXPECT_EQ(text, FileUtil::DecodeText(r.bytes));  // the same text either way
    }
}

// The bytes an opened file gives the editor: what the codec makes of them, byte for byte, whether
// they pass as they are or go through the codec.
static void ExpectSameAsCodec(const QByteArray& bytes) {
    // Compares two routes from bytes to UTF-8: the direct one, and the detour through a QString
    // and back. Both the bytes and the loss flag have to agree, since callers may take either.
    bool lossy = false, codecLossy = false;
    const QByteArray utf8 = FileUtil::DecodeToUtf8(bytes, &lossy);
    EXPECT_EQ(utf8, FileUtil::DecodeText(bytes, &codecLossy).toUtf8());
    EXPECT_EQ(lossy, codecLossy);
    // ConvertInitialBom keeps a leading mark as a character instead of dropping it. Stateless
    // makes a sequence cut off at the end an error; otherwise the decoder would hold it back for a
    // next call.
    QStringDecoder codec(QStringConverter::Utf8,
                         QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString is what runs the decoder. With
    // auto here nothing would be decoded and hasError() below would have nothing to report.
    const QString decoded = codec.decode(bytes);
    EXPECT_EQ(FileUtil::IsExactUtf8(bytes), !codec.hasError());
}

TEST(FileUtilDecode, Utf8BytesAreWhatTheCodecMakes) {
    // Most rows sit on an edge of exact UTF-8, one value inside and one outside: ED 9F BF is
    // accepted and ED A0 80 is not, F4 8F BF BF is accepted and F4 90 80 80 is not.
    const QByteArray rows[] = {
        QByteArray(),
        QByteArray("module m;\r\nendmodule\r\n"),
        QByteArray("a\0b\n", 4),                                   // a NUL byte
        Bytes({'a', 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}),      // three and four bytes
        Bytes({0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD}),                 // mark
        Bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'a'}),            // a second mark is text
        Bytes({0xEF, 0xBB, 0xBF, 'a', 0xE0, 0x80, 0xAF}),            // overlong after the mark
        Bytes({'a', 0xC0, 0xAF}),                                    // overlong two bytes
        Bytes({'a', 0xE0, 0x9F, 0xBF}),                              // overlong three bytes
        Bytes({'a', 0xED, 0xA0, 0x80}),                              // a surrogate
        Bytes({'a', 0xED, 0x9F, 0xBF}),                              // U+D7FF
        Bytes({'a', 0xF0, 0x8F, 0xBF, 0xBF}),                        // overlong four bytes
        Bytes({'a', 0xF4, 0x8F, 0xBF, 0xBF}),                        // U+10FFFF
        Bytes({'a', 0xF4, 0x90, 0x80, 0x80}),                        // above U+10FFFF
        Bytes({'a', 0xF5, 0x80, 0x80, 0x80}),
        Bytes({'a', 0xEF, 0xBF, 0xBE}),                              // U+FFFE
        Bytes({0xD6, 0xD0, 0xCE, 0xC4, '\n'}),                       // GBK
        Bytes({0xFF, 0xFE, 'a', 0, 0x2D, 0x4E}),                     // UTF-16 LE
        Bytes({0xFE, 0xFF, 0x4E, 0x2D, 0, 'a'}),                     // UTF-16 BE
        Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0}),                     // a lone surrogate in UTF-16
        Bytes({0xFF, 0xFE, 'a', 0, 'b'}),                            // UTF-16 of odd length
    };
    for (const QByteArray& r : rows) {
        SCOPED_TRACE(r.toHex(' ').toStdString());
        ExpectSameAsCodec(r);
    }
    // Text that needs no decoding is handed on without a copy.
    const QByteArray plain("module m;\nendmodule\n");
    // Compares addresses, not contents. Implicitly shared byte arrays keep one buffer until one of
    // them is changed, so equal pointers prove that nothing was copied.
    EXPECT_EQ(FileUtil::DecodeToUtf8(plain).constData(), plain.constData());
}

TEST(FileUtilDecode, Utf8BytesAreWhatTheCodecMakesForGeneratedBytes) {
    // Bytes around every boundary of the UTF-8 rules, marks and GBK pairs among ASCII.
    const int alphabet[] = {'a', '\n', '\r', 0, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0, 0xC1, 0xC2,
                            0xD6, 0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF};
    // The fixed seed gives the same sequence on every run and platform, so a failure can be
    // repeated.
    std::mt19937 rng(64);
    for (int n = 0; n < 20000; ++n) {
        QByteArray b;
        // 0 to 11 bytes: the empty array is included, and sequences are often cut off by the end.
        const int len = int(rng() % 12);
        for (int i = 0; i < len; ++i) b.append(char(alphabet[rng() % std::size(alphabet)]));
        SCOPED_TRACE(b.toHex(' ').toStdString());
        ExpectSameAsCodec(b);
        // ExpectSameAsCodec reports without stopping the test, so the loop ends itself after the
        // first bad array instead of repeating the failure up to 20000 times.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_F(FileUtilFiles, AWriteEndsTheLossyMark) {
    const QString p = Put("lossy.v", Bytes({'a', 0xFF, 'b'}));
    // The mark is kept by normalised path and set by hand here, without decoding the file.
    FileUtil::SetLossyDecode(p, true);
    EXPECT_TRUE(FileUtil::IsLossyDecode(p));
    EXPECT_TRUE(FileUtil::IsLossyDecode(dir.path() + "/./lossy.v"));
    EXPECT_FALSE(FileUtil::IsLossyDecode(dir.filePath("other.v")));
    // After the write the file holds bytes made from the text, so a mark about the old bytes no
    // longer applies.
    FileUtil::WriteText(p, QStringLiteral("ab"));
    EXPECT_FALSE(FileUtil::IsLossyDecode(p));
}

TEST_F(FileUtilFiles, BatchCountsConvertedAndListsFailuresInOrder) {
    const QString good = Put("good.v", "a\xE4\xB8\xAD");
    const QString missing = dir.filePath("missing.v");
    const QString binary = Put("binary.v", Bytes({0x61, 0xFF, 0x0A}));
    FileUtil::BatchResult r = FileUtil::ConvertBatch({good, missing, binary});
    // good.v was UTF-8 already. A file that needs no change still counts as converted, not as
    // skipped.
    EXPECT_EQ(r.Converted, 1);
    // binary.v comes after the missing file and is still tried: a failure is noted and the batch
    // goes on.
    EXPECT_EQ(r.Failed, QStringList({missing, binary}));
    EXPECT_EQ(Read(binary), Bytes({0x61, 0xFF, 0x0A}));

    r = FileUtil::ConvertBatch({QString(), ""});
    EXPECT_EQ(r.Converted, 0);
    // Null and empty paths are failures too, one entry each, and don't raise an exception out of
    // the batch.
    EXPECT_EQ(r.Failed, QStringList({"", ""}));
    EXPECT_EQ(FileUtil::ConvertBatch({}).Converted, 0);

    // A GBK file that cannot be written again fails and stays as it was.
    const QString locked = Put(TestFiles::NameWithoutRoomBeside(), Bytes({0xD6, 0xD0}));
    r = FileUtil::ConvertBatch({good, locked});
    EXPECT_EQ(r.Converted, 1);
    // The bytes are valid GBK and decode well, so this failure comes from writing, unlike that of
    // binary.v. The original must survive that as well.
    EXPECT_EQ(r.Failed, QStringList({locked}));
    EXPECT_EQ(Read(locked), Bytes({0xD6, 0xD0}));
}

TEST(FileUtilMap, CharToByteMapFollowsUtf8) {
    const QString s = QString::fromUtf8("a😀b");
    ASSERT_EQ(s.size(), 4);
    // One entry per UTF-16 unit and one for the end. "a" takes byte 0; the emoji is two units and
    // four bytes, from 1 up to 5; its second unit maps to 5, where "b" also starts; the end is 6.
    EXPECT_EQ(FileUtil::BuildCharToByteMap(s), (std::vector<int>{0, 1, 5, 5, 6}));
    EXPECT_EQ(FileUtil::BuildCharToByteMap(""), (std::vector<int>{0}));

    // Surrogates without a partner, in the middle and at the end. The map must count for each of
    // them the bytes toUtf8 produces, or every later position would be shifted.
    QString lone = QString::fromUtf8("x中");
    lone.append(QChar(0xD800));
    lone.append(QChar('y'));
    lone.append(QChar(0xDC00));
    const QString texts[] = {QString::fromUtf8("中文 ©é"), QString::fromUtf8("😀😀中"), lone,
                             QString(QChar(0xDBFF))};
    for (const QString& t : texts) {
        const std::vector<int> m = FileUtil::BuildCharToByteMap(t);
        // Must stop the test on a mismatch, as the loop below indexes the map by character
        // position.
        ASSERT_EQ(m.size(), static_cast<size_t>(t.size()) + 1);
        EXPECT_EQ(m.back(), t.toUtf8().size());
        // Every boundary a character starts at is that prefix's UTF-8 length.
        for (qsizetype i = 0; i < t.size(); ++i)
            if (!t[i].isLowSurrogate() || i == 0 || !t[i - 1].isHighSurrogate())
                EXPECT_EQ(m[i], t.left(i).toUtf8().size()) << i;
    }
}

TEST(PathUtilTest, NormPathRows) {
    EXPECT_EQ(PathUtil::NormPath("/a/b//"), "/a/b");
    EXPECT_EQ(PathUtil::NormPath("/a/./c/../b"), "/a/b");
    EXPECT_EQ(PathUtil::NormPath(""), "");
    // Comparing with "" can't tell null from empty, so null in, null out needs its own check.
    EXPECT_TRUE(PathUtil::NormPath(QString()).isNull());
    EXPECT_EQ(PathUtil::NormPath("/"), "/");
    EXPECT_EQ(PathUtil::NormPath("//"), "/");
    // A relative path is resolved against the current directory, so its normal form changes if
    // that directory does.
    EXPECT_EQ(PathUtil::NormPath("rel/x.v"), QDir::cleanPath(QDir::currentPath() + "/rel/x.v"));
    // Case is kept, which is why the encoding cache holds Foo.v and foo.v as two entries.
    EXPECT_NE(PathUtil::NormPath("/a/Foo.v"), PathUtil::NormPath("/a/foo.v"));
}

TEST(FileUtilDecode, TellsAnAsciiFileThatLacksAWord) {
    const QByteArray text("module top(input CLK_in);\n  wire n_42;\nendmodule\n");
    const struct {
        QByteArray bytes;
        const char* word;
        // True is a firm "the word is not in here". False is weaker: it also covers an empty word,
        // a word beyond ASCII and bytes beyond ASCII, none of which are searched. A caller may
        // skip a file on true, but may not conclude from false that the word occurs.
        bool without;
    } rows[] = {
        {text, "clk_in", false},   // case ignored
        {text, "CLK_IN", false},
        {text, "n_42", false},
        {text, "n_4", false},      // part of a word still counts
        {text, "n_43", true},
        {text, "endmodulex", true},
        {text, "module", false},
        {"", "a", true},
        {"ab", "abc", true},
        {text, "", false},
        {QByteArray("wire \xc3\xa9;\n"), "x", false},  // not ASCII: the bytes are not looked into
        {text, "数据", false},
    };
    // The QString overload is asked just for ASCII rows, because fromLatin1 would turn other bytes
    // into different characters.
    for (const auto& r : rows) {
        EXPECT_EQ(FileUtil::AsciiWithout(r.bytes, QString::fromUtf8(r.word)), r.without) << r.bytes.constData() << " / " << r.word;
        // The decoded text of ASCII bytes answers the same.
        if (FileUtil::DetectEncoding(r.bytes) == TextEncoding::Ascii)
            EXPECT_EQ(FileUtil::AsciiWithout(QString::fromLatin1(r.bytes), QString::fromUtf8(r.word)), r.without)
                << r.bytes.constData() << " / " << r.word;
    }
}

TEST(FileUtilDecode, TellsAnAsciiTextThatLacksAWordAsAPlainSearchDoes) {
    // Few letters, so that words occur, nearly occur and overlap; both cases of each.
    std::mt19937 rng(7);
    // Six characters and a terminating zero, so the index below is taken modulo 6 to leave the
    // zero out.
    const char alphabet[] = "aAbB_1";
    const auto pick = [&](int length) {
        QByteArray s;
        for (int i = 0; i < length; ++i) s += alphabet[rng() % 6];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Up to 39 characters against words of 1 to 5, so texts shorter than the word and empty
        // texts come up too.
        const QByteArray text = pick(int(rng() % 40));
        const QString word = QString::fromLatin1(pick(1 + int(rng() % 5)));
        // Qt's own case-insensitive search is the yardstick for both overloads.
        const bool without = !QString::fromLatin1(text).contains(word, Qt::CaseInsensitive);
        ASSERT_EQ(FileUtil::AsciiWithout(QString::fromLatin1(text), word), without) << text.constData() << " / " << qPrintable(word);
        ASSERT_EQ(FileUtil::AsciiWithout(text, word), without) << text.constData() << " / " << qPrintable(word);
    }
}

TEST(FileUtilLineEnds, TheFirstBreakNamesTheTextsLineEndAndEveryBreakTakesIt) {
    struct Row {
        const char* text;
        const char* lineEnd;
        const char* asCrLf;
        const char* asLf;
    };
    // A text without a break counts as "\n". CR LF is one break, not two: the last row has three
    // breaks, a lone CR and two pairs, and becomes "a\nb\n\n" with LF. A lone CR is converted like
    // the others.
    const Row rows[] = {
        {"", "\n", "", ""},
        {"one line", "\n", "one line", "one line"},
        {"a\r\nb\nc", "\r\n", "a\r\nb\r\nc", "a\nb\nc"},
        {"a\nb\r\n", "\n", "a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r\n\r\n", "\r", "a\r\nb\r\n\r\n", "a\nb\n\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromUtf8(r.text);
        EXPECT_EQ(FileUtil::LineEndOf(text), QString::fromUtf8(r.lineEnd));
        EXPECT_EQ(FileUtil::WithLineEnds(text, "\r\n"), QString::fromUtf8(r.asCrLf));
        EXPECT_EQ(FileUtil::WithLineEnds(text, "\n"), QString::fromUtf8(r.asLf));
    }
}

namespace {

// The UTF-8 rule and the codec's exactness, byte by byte.
FileUtil::Utf8Form ReferenceForm(const QByteArray& b) {
    // Read as unsigned: where char is signed, bytes above 0x7F would be negative and pass the
    // ASCII test below.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    bool high = false, exact = true;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // Length by lead byte, 0 for a byte that can't lead. C0 and C1 are refused, but F5 to F7
        // still get 4: they pass the loose rule and are marked inexact further down.
        const int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF7 ? 4 : 0;
        if (len == 0 || i + len > n) return FileUtil::Utf8Form::Invalid;
        for (int k = 1; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return FileUtil::Utf8Form::Invalid;
        // In bounds, since len is at least 2 here and the whole sequence fits. The second byte
        // alone shows an overlong form (E0 80, F0 8F), a surrogate (ED A0) or a value above
        // U+10FFFF (F4 90). Scanning goes on after such a find, because a later byte can still
        // make the whole Invalid.
        const unsigned char d = p[i + 1];
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || c > 0xF4 ||
            (c == 0xF4 && d > 0x8F))
            exact = false;
        i += len;
    }
    // Empty input has no high byte either and so counts as Ascii.
    if (!high) return FileUtil::Utf8Form::Ascii;
    return exact ? FileUtil::Utf8Form::Exact : FileUtil::Utf8Form::Loose;
}

}  // namespace

// One pass answers what the separate checks answered: long ASCII runs with a sequence at any
// offset of the blocks the scan takes at a time.
TEST(FileUtilDecode, OnePassFormOfGeneratedBytesIsTheRulesForm) {
    const int alphabet[] = {'a', '\n', 0, 0x7F, 0x80, 0xBF, 0xC1, 0xC2, 0xDF, 0xE0, 0xA0, 0xED, 0x9F,
                            0xEF, 0xF0, 0x90, 0xF4, 0x8F, 0xF5, 0xFF};
    std::mt19937 rng(83);
    for (int n = 0; n < 20000; ++n) {
        // A run of 0 to 79 ASCII bytes, into which up to three bytes are inserted at random
        // places, so a sequence can fall on any side of a block edge.
        QByteArray b(int(rng() % 80), 'x');
        const int high = int(rng() % 4);
        for (int h = 0; h < high; ++h) {
            // An empty array needs the fixed 0, as the remainder by its size would divide by zero.
            const int at = b.isEmpty() ? 0 : int(rng() % b.size());
            b.insert(at, char(alphabet[rng() % std::size(alphabet)]));
        }
        SCOPED_TRACE(b.toHex(' ').toStdString());
        const FileUtil::Utf8Form want = ReferenceForm(b);
        ASSERT_EQ(FileUtil::ClassifyUtf8(b), want);
        // Loose still counts as valid here; IsExactUtf8 is the check that demands more.
        EXPECT_EQ(FileUtil::IsValidUtf8(b), want != FileUtil::Utf8Form::Invalid);
        const TextEncoding enc = FileUtil::DetectEncoding(b);
        // A mark is answered before the form is looked at, so the mapping from form to encoding
        // holds for unmarked bytes.
        if (!b.startsWith("\xEF\xBB\xBF") && !b.startsWith("\xFF\xFE") && !b.startsWith("\xFE\xFF"))
            EXPECT_EQ(enc, want == FileUtil::Utf8Form::Ascii     ? TextEncoding::Ascii
                           : want == FileUtil::Utf8Form::Invalid ? TextEncoding::Gbk
                                                                 : TextEncoding::Utf8);
    }
}

// The read tells an ASCII file from one with a byte above ASCII anywhere, also in the last byte
// of a piece read or the first of the next.
TEST_F(FileUtilFiles, ReadTellsAsciiWhereverTheHighByteLies) {
    constexpr qsizetype kMb = qsizetype(1) << 20;
    // Two whole megabytes and a short rest. The positions are none, the first byte, both sides of
    // the first megabyte's edge, and the very last byte at 2 * kMb + 4.
    const qsizetype size = 2 * kMb + 5;
    for (const qsizetype at : {qsizetype(-1), qsizetype(0), kMb - 1, kMb, 2 * kMb + 4}) {
        SCOPED_TRACE(at);
        QByteArray bytes(size, 'a');
        if (at >= 0) bytes[at] = char(0xC3);
        const QString path = Put(QStringLiteral("r.v"), bytes);
        // Starts wrong on purpose, so the read has to set it both ways.
        bool ascii = at >= 0;
        const QByteArray read = FileUtil::ReadAllBytes(path, &ascii);
        EXPECT_EQ(read, bytes);
        // The flag passed on here is a shortcut for the decoder and must not change its result.
        EXPECT_EQ(ascii, at < 0);
        // The editor's bytes: an ASCII file as read, the others decoded as before.
        EXPECT_EQ(FileUtil::DecodeToUtf8(read, nullptr, ascii), FileUtil::DecodeToUtf8(read));
        // Read straight into text: only an ASCII file gives one, and it is the bytes' text.
        const std::optional<QString> text = FileUtil::ReadAsciiText(path);
        EXPECT_EQ(text.has_value(), at < 0);
        if (text) EXPECT_EQ(*text, QString::fromLatin1(bytes));
    }
    bool ascii = false;
    EXPECT_TRUE(FileUtil::ReadAllBytes(Put(QStringLiteral("e.v"), QByteArray()), &ascii).isEmpty());
    EXPECT_TRUE(ascii);
    // An empty optional would not equal QString(), so this shows that an empty file gives an empty
    // text and not "no ASCII text".
    EXPECT_EQ(FileUtil::ReadAsciiText(Put(QStringLiteral("e.v"), QByteArray())), QString());
    EXPECT_EQ(FileUtil::ReadAsciiText(Put(QStringLiteral("s.v"), "module m;\n")), QStringLiteral("module m;\n"));
    // A missing file throws, which keeps it apart from the empty optional of a file that isn't
    // ASCII.
    EXPECT_THROW(FileUtil::ReadAsciiText(dir.filePath(QStringLiteral("none.v"))), FileError);
}
