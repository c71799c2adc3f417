#include "Text/AsciiIdentifiers.h"
#include "Text/FileUtil.h"
#include "Text/PieceScan.h"
#include "Editor/TabManager.h"
#include "Text/TextDigest.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Texts of names, blanks, every kind of line break, characters of two to four bytes, lines longer
// than the limit, and now and then a byte that is no UTF-8 or an overlong form.
QByteArray RandomText(std::mt19937& rng) {
    static const std::vector<std::string> tokens = {
        "wire", "n_12", "u_lut4", "CLK", "_x9", " ", "  ", "\t", ";", "(", ")", ".I0(d[3])", "\n", "\r\n", "\r",
        "\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "// c\n", std::string(45, 'a'),
        std::string(20, '-')};
    std::uniform_int_distribution<int> pick(0, int(tokens.size()) - 1);
    std::uniform_int_distribution<int> odd(0, 60);
    std::uniform_int_distribution<int> length(0, 400);
    QByteArray text;
    for (int n = length(rng); n > 0; --n) {
        const int r = odd(rng);
        if (r == 0) text += "\xFF";
        else if (r == 1) text += "\xC0\xAF";  // overlong
        else if (r == 2) text += "\xED\xA0\x80";  // a surrogate
        else text += tokens[size_t(pick(rng))];
    }
    return text;
}

// The text given as FileLoad gives it: read in chunks, each piece up to the last cut point.
PieceScan::Result ScanInPieces(const QByteArray& text, int limit, std::mt19937& rng) {
    std::uniform_int_distribution<int> chunk(1, 48);
    PieceScan scan(text.size(), limit);
    QByteArray buffer;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype n = std::min<qsizetype>(chunk(rng), text.size() - at);
        buffer += text.mid(at, n);
        at += n;
        const qsizetype cut = at == text.size() ? buffer.size() : PieceScan::CutPoint(buffer);
        scan.Add(QByteArrayView(buffer).first(cut));
        buffer.remove(0, cut);
    }
    return scan.Finish();
}

TEST(PieceScan, PiecesTellWhatTheWholeTextTells) {
    std::mt19937 rng(83);
    for (int round = 0; round < 600; ++round) {
        const QByteArray text = RandomText(rng);
        const int limit = round % 3 == 0 ? 300 : 40;
        SCOPED_TRACE(text.toStdString());
        const PieceScan::Result r = ScanInPieces(text, limit, rng);
        ASSERT_EQ(r.Form, FileUtil::ClassifyUtf8(text));
        ASSERT_TRUE(r.Digest == TextDigest(text));
        ASSERT_EQ(r.LineEnd, FileUtil::LineEndOfUtf8(text));
        ASSERT_EQ(r.LongLine, TabManager::HasLongLineUtf8(text, limit));
        // The same filter as the whole text's: every identifier is there, absent words answer alike.
        const AsciiIdentifiers whole{QByteArrayView(text)};
        for (const QString& w : QString::fromLatin1(text).split(QRegularExpression("[^A-Za-z0-9_]+"), Qt::SkipEmptyParts))
            ASSERT_FALSE(r.Words->Lacks(w)) << w.toStdString();
        for (const char* w : {"wire_n", "lut", "n_1", "CLKx", "aaaa", "zz"})
            ASSERT_EQ(r.Words->Lacks(QString::fromLatin1(w)), whole.Lacks(QString::fromLatin1(w))) << w;
    }
}

TEST(PieceScan, TheIdentifiersOfATextInTwoPartsAreThoseOfTheWhole) {
    std::mt19937 rng(8383);
    for (int round = 0; round < 300; ++round) {
        const QByteArray text = RandomText(rng);
        const qsizetype split = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
        const auto words = PieceScan::Identifiers(QByteArrayView(text).first(split), QByteArrayView(text).sliced(split));
        const AsciiIdentifiers whole{QByteArrayView(text)};
        for (const QString& w : QString::fromLatin1(text).split(QRegularExpression("[^A-Za-z0-9_]+"), Qt::SkipEmptyParts))
            ASSERT_FALSE(words->Lacks(w)) << w.toStdString() << " split at " << split;
        // A part of a name cut by the split is no name of its own.
        for (const char* w : {"wi", "re", "n_", "lut4", "aaaa", "CL", "LK"})
            ASSERT_EQ(words->Lacks(QString::fromLatin1(w)), whole.Lacks(QString::fromLatin1(w))) << w << " split at " << split;
    }
}

TEST(PieceScan, ACutFallsAfterTheLastAsciiByteThatEndsAName) {
    const struct {
        const char* bytes;
        qsizetype cut;
    } rows[] = {
        {"", 0},
        {"abc_9", 0},          // all one name so far
        {"ab cd", 3},          // after the blank
        {"a;\nwire", 3},       // after the line break
        {"x \xE4\xB8\xAD", 2},  // not inside or after a character of several bytes
        {"x=\xC3\xA9y", 2},
        {"(y)", 3},
    };
    for (const auto& r : rows) EXPECT_EQ(PieceScan::CutPoint(QByteArrayView(r.bytes)), r.cut) << r.bytes;
}

}  // namespace
