// Whole-word hits: an ASCII text searched as it is finds exactly what its upper-cased key finds.
#include "Hierarchy/HdlName.h"
#include "Hierarchy/WholeWords.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A null hay means that the text itself is searched; otherwise hay is its key, and the positions
// are still used as positions in text. The callback returns true so that the search goes on to the
// next hit.
std::vector<qsizetype> Hits(const QString& text, const QString& hay, const QString& word) {
    std::vector<qsizetype> out;
    WholeWords::ForEach(text, hay, word, [&](qsizetype pos) {
        out.push_back(pos);
        return true;
    });
    return out;
}

TEST(WholeWords, AsciiTextAsItIsFindsWhatItsKeyFinds) {
    const QStringList pieces = {"clk", "CLK", "Clk_2", "clkx", "_clk", "n_42", "N_42", " ", ".", "(", ")", "\n",
                                "9clk", "clk9", "a", "c"};
    // "lk" and "x" occur in the pieces just as parts of longer words, so both searches must return
    // nothing for them.
    const QStringList words = {"clk", "CLK", "n_42", "c", "lk", "clk_2", "x"};
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // Zero to 39 pieces, so an empty text can come up too.
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) text += pieces[int(rng() % pieces.size())];
        // For ASCII there is no separate key text, which is why the null string below stands for
        // the real call.
        ASSERT_TRUE(WholeWords::HayOf(text).isNull());
        for (const QString& word : words)
            ASSERT_EQ(Hits(text, QString(), word), Hits(text, HdlName::Key(text), word))
                << text.toStdString() << " / " << word.toStdString();
    }
}

// In the first row clk_x at 8 and xclk at 14 are skipped, since an underscore or a letter joins
// the word; 0, 4 and 19 remain. An empty word has no hits.
TEST(WholeWords, TableOfHits) {
    const struct {
        const char* text;
        const char* word;
        std::vector<qsizetype> hits;
    } rows[] = {
        {"clk CLK clk_x xclk clk", "Clk", {0, 4, 19}},
        {"a.clk(clk)", "clk", {2, 6}},
        {"数据 clk 数据clk", "clk", {3}},  // a letter of any script joins a word
        {"ſig sig", "SIG", {0, 4}},        // the key of ſ is S
        {"", "a", {}},
        {"abc", "", {}},
    };
    for (const auto& r : rows) {
        // Positions count the characters of the QString, not UTF-8 bytes: the two Chinese letters
        // and a blank put clk at 3.
        const QString text = QString::fromUtf8(r.text);
        EXPECT_EQ(Hits(text, WholeWords::HayOf(text), QString::fromUtf8(r.word)), r.hits) << r.text;
    }
}

}  // namespace
