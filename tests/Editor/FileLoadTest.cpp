// A file read into an editor document in pieces gives what reading it whole and decoding it gives.
#include "common/TestFiles.h"
#include "Text/AsciiIdentifiers.h"
#include "Editor/FileLoad.h"
#include "Text/FileUtil.h"
#include "Text/SavedText.h"
#include "Editor/Sci.h"
#include "Editor/TabManager.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using SB = QsciScintillaBase;
// The long-line limit given both to the loader and to the reference check, so the two must agree.
// It is small enough for short test files to fall on either side of it.
constexpr int kLimit = 40;

class FileLoadTest : public ::testing::Test {
protected:
    // Loads the file in pieces of `piece` bytes and checks the document and what is told of it
    // against the whole file decoded as the editor decodes it.
    void ExpectLikeWhole(const QByteArray& raw, qsizetype piece) {
        // Each call writes the same file name, so SavedText is cleared before loading; otherwise
        // answers kept from an earlier file at this path could satisfy the checks. The lossy flag
        // from decoding in memory is the reference for what the loader records for the path.
        const QString path = TestFiles::Write(dir, "f.v", raw);
        bool lossy = false;
        const QByteArray want = FileUtil::DecodeToUtf8(raw, &lossy, FileUtil::IsAscii(raw));
        SavedText::Clear();
        const LoadedDocument d = FileLoad::Read(&editor, path, kLimit, piece);
        // A failed ASSERT leaves only this helper; the loops that call it go on with their next
        // input.
        ASSERT_NE(d.Document, nullptr);
        editor.ShowDocument(d.Document.get());
        ASSERT_EQ(editor.TextBytes(), want) << "piece " << piece;
        EXPECT_TRUE(d.Saved == TextDigest(want));
        EXPECT_EQ(d.LineEnd, FileUtil::LineEndOfUtf8(want));
        EXPECT_EQ(d.LongLine, TabManager::HasLongLineUtf8(want, kLimit));
        EXPECT_EQ(FileUtil::IsLossyDecode(path), lossy);
        EXPECT_EQ(Sci::IsAsciiDocument(d.Document.get()), FileUtil::IsAscii(want));
        // What tracking asks of the saved file is answered from this read.
        const long long reads = SavedText::DiskReads();
        const auto words = SavedText::Identifiers(path);
        ASSERT_NE(words, nullptr);
        // Latin-1 turns each byte into one character, so the bytes of a multi-byte character split
        // words just as punctuation does. Only one direction is checked: a word that is in the
        // text must not be reported as lacking.
        for (const QString& w : QString::fromLatin1(want).split(QRegularExpression("[^A-Za-z0-9_]+"), Qt::SkipEmptyParts))
            ASSERT_FALSE(words->Lacks(w)) << w.toStdString();
        EXPECT_EQ(SavedText::DiskReads(), reads);
        // The loaded document goes; the shown one keeps only the editor's reference.
        void* empty = editor.CreateDocument();
        // The new document must be shown before it is released, or its only reference would be
        // gone before the editor takes its own.
        editor.ShowDocument(empty);
        editor.ReleaseDocument(empty);
    }

    QTemporaryDir dir;
    Sci editor;
};

TEST_F(FileLoadTest, EveryEncodingLoadsAsWhenReadWhole) {
    const QByteArray longName(3000, 'q');
    // The UTF-16 row passes its length of 10 because its zero bytes would end a plain C string. In
    // the 5000-byte row the first bad byte is at offset 5001, so with 64-byte pieces 78 good
    // pieces come before it.
    const struct {
        const char* what;
        QByteArray raw;
    } rows[] = {
        {"empty", ""},
        {"ascii", "module m(input a);\r\n  wire n_1; // x\r\nendmodule\r\n"},
        {"utf-8", "// \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\nmodule m;\nendmodule"},
        {"utf-8 with a mark", "\xEF\xBB\xBFmodule m; // \xC3\xA9\nendmodule\n"},
        {"only the mark", "\xEF\xBB\xBF"},
        {"CR only", "a\rb\rc"},
        {"a name longer than any piece", "x " + longName + " y\n" + longName},
        {"GBK", "// \xD6\xD0\xCE\xC4\nmodule m;\n"},
        {"UTF-16 with a mark", QByteArray("\xFF\xFEm\0o\0d\0\n\0", 10)},
        {"not UTF-8 far from the start", QByteArray(5000, 'a') + "\n\xFF\xFE tail\n"},
        {"an overlong form", "ab\xC0\xAF\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Pieces of one byte cut every multi-byte character and every CR LF pair; 7 and 64 cut at
        // other places, and the last is the loader's own piece size.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64), FileLoad::kPieceBytes}) ExpectLikeWhole(r.raw, piece);
    }
}

TEST_F(FileLoadTest, RandomFilesInRandomPiecesLoadAsWhenReadWhole) {
    // The seed is fixed so that a failing round comes back on the next run.
    std::mt19937 rng(1083);
    const std::string tokens[] = {"wire", " ", "n_7", "\n", "\r\n", ";", "\xE4\xB8\xAD", "\xC3\xA9", "LUT4", "(.I0(d))",
                                  std::string(50, 'z')};
    // One token in about 151 becomes a lone 0xFF, which is not valid UTF-8. With at most 300
    // tokens a file, both clean and damaged files turn up.
    std::uniform_int_distribution<int> pick(0, int(std::size(tokens)) - 1), count(0, 300), piece(1, 100), bad(0, 150);
    for (int round = 0; round < 120; ++round) {
        QByteArray raw;
        for (int n = count(rng); n > 0; --n) raw += bad(rng) == 0 ? std::string("\xFF") : tokens[size_t(pick(rng))];
        SCOPED_TRACE(raw.toStdString());
        ExpectLikeWhole(raw, piece(rng));
    }
}

TEST_F(FileLoadTest, WhatCannotBeReadMakesNoDocument) {
    // A missing file and a directory both end in FileError, not in a result with a null Document.
    EXPECT_THROW(FileLoad::Read(&editor, dir.filePath("missing.v"), kLimit), FileError);
    EXPECT_THROW(FileLoad::Read(&editor, dir.path(), kLimit), FileError);
}

}  // namespace
