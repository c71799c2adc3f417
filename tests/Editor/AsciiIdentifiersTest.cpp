#include "Editor/AsciiIdentifiers.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <random>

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
