#include "Text/AsciiIdentifiers.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <random>
#include <vector>

namespace {

TEST(AsciiIdentifiers, TellsAWordThatIsNoIdentifierOfTheText) {
    const AsciiIdentifiers ids(QStringLiteral("module top(input CLK_in);\n  wire n_7123456, u_lut4_7; // N_Abc\n"
                                              "assign y7 = \\esc_q ;\nendmodule"));
    const struct {
        const char* word;
        bool lacks;
    } rows[] = {
        {"clk_in", false},  // case ignored
        {"CLK_IN", false},
        {"n_7123456", false},
        {"n_abc", false},  // comments are text too
        {"esc_q", false},
        {"endmodule", false},
        {"top", false},
        {"7123456", true},  // only inside a longer name
        {"n_712345", true},
        {"lut4", true},
        {"n_7123456x", true},
        {"zz", true},
        {"", false},
        {"a-b", false},  // not an identifier: no answer
        {"数据", false},
    };
    for (const auto& r : rows) EXPECT_EQ(ids.Lacks(QString::fromUtf8(r.word)), r.lacks) << r.word;
    // An empty text has no identifier at all.
    EXPECT_TRUE(AsciiIdentifiers(QStringView()).Lacks(QStringLiteral("a")));
}

// Over generated texts: a word told absent has no whole-word match ignoring case, which is what
// every pattern of the tracking needs; every identifier is found; most absent words are told so.
TEST(AsciiIdentifiers, NeverTellsAWholeWordAbsentAndTellsMostAbsentWords) {
    std::mt19937 rng(11);
    const QString alphabet = QStringLiteral("aAbB_1 .,(\n数é");
    const auto pick = [&](int length, int letters) {
        QString s;
        for (int i = 0; i < length; ++i) s += alphabet[rng() % letters];
        return s;
    };
    int absent = 0, told = 0;
    for (int round = 0; round < 2000; ++round) {
        const QString text = pick(int(rng() % 200), 13);
        const AsciiIdentifiers ids(text);
        // The text's UTF-8 bytes give the same identifiers.
        const QByteArray utf8 = text.toUtf8();
        const AsciiIdentifiers fromBytes{QByteArrayView(utf8)};
        const QString word = pick(1 + int(rng() % 6), 6);
        const QRegularExpression whole(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
        const bool present = whole.match(text).hasMatch();
        if (present) ASSERT_FALSE(ids.Lacks(word)) << qPrintable(text) << " / " << qPrintable(word);
        ASSERT_EQ(fromBytes.Lacks(word), ids.Lacks(word)) << qPrintable(text) << " / " << qPrintable(word);
        absent += !present;
        told += !present && ids.Lacks(word);
        for (const QString& run : text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), Qt::SkipEmptyParts)) {
            ASSERT_FALSE(ids.Lacks(run.toUpper())) << qPrintable(text) << " / " << qPrintable(run);
            ASSERT_FALSE(fromBytes.Lacks(run)) << qPrintable(text) << " / " << qPrintable(run);
        }
    }
    EXPECT_GT(told, absent * 99 / 100);
}

}  // namespace

namespace {

// The identifiers of a text as the plain definition gives them.
std::vector<QString> Runs(const QString& text) {
    std::vector<QString> runs;
    QString run;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128 && (std::isalnum(u) || u == '_')) {
            run += c;
        } else if (!run.isEmpty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) runs.push_back(run);
    return runs;
}

QString FlipCase(QString s, std::mt19937& rng) {
    for (QChar& c : s)
        if (rng() % 2) c = c.isUpper() ? c.toLower() : c.toUpper();
    return s;
}

}  // namespace

// Generated texts of runs of every length around 8, 16, 32 and 64 characters between characters
// of one to four UTF-8 bytes and NUL, at the text's start and end, read at every offset of the
// 64-character blocks: every identifier is found in any case by both constructors, which give the
// same answers, and most identifiers not in the text are told absent.
TEST(AsciiIdentifiers, FindsEveryIdentifierOfGeneratedTextsAndBothFormsAgree) {
    std::mt19937 rng(83);
    const QString wordChars = QStringLiteral("aZq_09xY");
    const QString others[] = {QStringLiteral(" "), QStringLiteral("."),  QString(QChar(0)), QStringLiteral("é"),
                              QStringLiteral("数"), QStringLiteral("𝒜"), QStringLiteral("\n"), QStringLiteral("ÿ"),
                              QStringLiteral("\x7f"), QStringLiteral("`"), QStringLiteral("@"), QStringLiteral("[")};
    const auto word = [&](int length) {
        QString w;
        for (int i = 0; i < length; ++i) w += wordChars[rng() % wordChars.size()];
        return w;
    };
    int absent = 0, told = 0;
    for (int round = 0; round < 600; ++round) {
        QString text;
        if (round % 2) text += word(1 + int(rng() % 40));  // a run at the very start
        for (int part = int(rng() % 12); part >= 0; --part) {
            for (int k = 1 + int(rng() % 2); k > 0; --k) text += others[rng() % std::size(others)];
            const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100};
            text += word(rng() % 3 ? 1 + int(rng() % 12) : lengths[rng() % std::size(lengths)]);
        }
        if (round % 3 == 0) text += others[rng() % std::size(others)];  // else a run at the very end
        // The text read from an offset that moves its runs across the blocks' edges, with more
        // identifier characters after it that are not its own.
        const QString padded = word(int(rng() % 64)) + QStringLiteral(" ") + text + QStringLiteral("zz_9");
        const QStringView view = QStringView(padded).mid(padded.size() - 4 - text.size(), text.size());
        const QByteArray utf8 = padded.toUtf8();
        const QByteArray tail = QStringLiteral("zz_9").toUtf8();
        const QByteArray textUtf8 = text.toUtf8();
        const QByteArrayView bytes(utf8.constData() + utf8.size() - tail.size() - textUtf8.size(), textUtf8.size());
        ASSERT_EQ(bytes, QByteArrayView(textUtf8));
        const AsciiIdentifiers fromText(view);
        const AsciiIdentifiers fromBytes(bytes);
        const std::vector<QString> runs = Runs(text);
        for (const QString& run : runs) {
            ASSERT_FALSE(fromText.Lacks(FlipCase(run, rng))) << qPrintable(run) << " in " << qPrintable(text);
            ASSERT_FALSE(fromBytes.Lacks(FlipCase(run, rng))) << qPrintable(run) << " in " << qPrintable(text);
        }
        // Words that are no identifier of the text: other runs, and runs cut or grown by one.
        std::vector<QString> probes = {word(1 + int(rng() % 20)), word(17 + int(rng() % 50))};
        for (const QString& run : runs) {
            probes.push_back(run + QStringLiteral("z"));
            if (run.size() > 1) probes.push_back(run.left(run.size() - 1));
        }
        if (!runs.empty()) probes.push_back(runs.back() + QStringLiteral("zz_9"));  // what follows the view
        for (const QString& probe : probes) {
            ASSERT_EQ(fromText.Lacks(probe), fromBytes.Lacks(probe)) << qPrintable(probe) << " in " << qPrintable(text);
            bool present = false;
            for (const QString& run : runs) present = present || run.compare(probe, Qt::CaseInsensitive) == 0;
            absent += !present;
            told += !present && fromText.Lacks(probe);
        }
    }
    EXPECT_GT(absent, 5000);
    EXPECT_GT(told, absent * 99 / 100);
}

// A text whose UTF-8 form is much longer than its count of UTF-16 characters, around the sizes
// where the filter grows: both forms still give the same answer for every word.
TEST(AsciiIdentifiers, BothFormsAgreeOnALargeTextBeyondAscii) {
    for (const int names : {20000, 60000}) {
        QString text;
        for (int i = 0; i < names; ++i) text += QStringLiteral("数据_%1 信号𝒜 ").arg(i * 7);
        const QByteArray utf8 = text.toUtf8();
        const AsciiIdentifiers fromText{QStringView(text)};
        const AsciiIdentifiers fromBytes{QByteArrayView(utf8)};
        int differ = 0;
        for (int i = 0; i < 50000; ++i) {
            const QString probe = QStringLiteral("_%1").arg(i);
            differ += fromText.Lacks(probe) != fromBytes.Lacks(probe);
            if (i < names && i % 97 == 0) ASSERT_FALSE(fromBytes.Lacks(QStringLiteral("_%1").arg(i * 7)));
        }
        EXPECT_EQ(differ, 0) << names;
    }
}
