// The editor's kept word index against a full scan of its text, over seeded random edits.
#include "Editor/CompletionWords.h"
#include "Editor/Sci.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

using SB = QsciScintillaBase;

const QStringList kPieces = {
    "always", "alpha", "Alpha_2", "al", "alx", "data_in", "data_out", "DATA_IN", "dat", "_tmp", "x1", "élan",
    "数据_reg", "w1", "w12", "w123", "W12a", "reg", " ", " ", "  ", "\n", "\r\n", "(", ");", ".", "//", "9abc"};

QString Fragment(std::mt19937& rng) {
    QString s;
    const int n = 1 + int(rng() % 6);
    for (int i = 0; i < n; ++i) s += kPieces[int(rng() % kPieces.size())];
    return s;
}

const QStringList kPrefixes = {"al", "AL", "da", "dat", "w1", "w12", "_t", "re", "数据", "él", "zz", "x1"};

void ExpectSameLists(Sci& ed, int step) {
    const QString text = ed.Text();
    for (const QString& prefix : kPrefixes)
        for (bool python : {false, true})
            ASSERT_EQ(CompletionWords::Candidates(&ed, prefix, python), CompletionWords::Candidates(text, prefix, python))
                << "after edit " << step << ", prefix " << prefix.toStdString();
}

TEST(CompletionIndex, FollowsRandomEditsLikeAFullScan) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        Sci ed;
        QString start;
        for (int i = 0; i < 200; ++i) start += Fragment(rng);
        ed.SetText(start);
        ExpectSameLists(ed, -1);  // builds the index; the edits below keep it
        ASSERT_TRUE(CompletionIndex::For(&ed)->Built());
        for (int step = 0; step < 120; ++step) {
            const int len = ed.TextLength();
            const int pos = len > 0 ? int(rng() % unsigned(len + 1)) : 0;
            const int at = int(ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(pos)))));
            switch (rng() % 7) {
            case 0:
            case 1:  // typing
                ed.InsertText(at, Fragment(rng));
                break;
            case 2: {  // deleting, possibly over line ends
                const int end = int(ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(at), 1 + int(rng() % 12)));
                if (end > at) ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), end - at);
                break;
            }
            case 3: {  // pasting over a selection
                const int end = int(ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(at), int(rng() % 20)));
                ed.SetSelection(at, end > at ? end : at);
                QString paste;
                for (int i = 0; i < 4; ++i) paste += Fragment(rng);
                ed.DF(SB::SCI_REPLACESEL, 0, paste);
                break;
            }
            case 4:  // splitting or joining a word
                ed.InsertText(at, rng() % 2 ? QStringLiteral(" ") : QStringLiteral("_q"));
                break;
            case 5:
                ed.Undo();
                break;
            default:
                ed.Redo();
                break;
            }
            ExpectSameLists(ed, step);
        }
    }
}

TEST(CompletionIndex, ALargeChangeRebuildsIt) {
    Sci ed;
    ed.SetText("alpha beta\n");
    EXPECT_EQ(CompletionWords::Candidates(&ed, "al", false), QStringList({"always", "always_ff", "always_comb",
                                                                          "always_latch", "alpha"}));
    QString big;
    for (int i = 0; i < 20000; ++i) big += QStringLiteral("alp%1 ").arg(i % 7);
    ed.InsertText(0, big);
    EXPECT_FALSE(CompletionIndex::For(&ed)->Built()) << "a paste of this size is not counted line by line";
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), CompletionWords::Candidates(ed.Text(), "alp", false));
    ed.SetText(QString());
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList());
}

}  // namespace
