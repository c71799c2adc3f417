// The pairs of the automatic bracket closing follow the edits of a real editor.
#include "Editor/AutoClosePairs.h"

#include "common/ShownEditor.h"

#include <random>

namespace {

using SB = QsciScintillaBase;

// Random edits anywhere but on the brackets themselves: the pair still names its two brackets.
TEST(AutoClosePairs, FollowEveryEditAroundAndInsideThePair) {
    auto sci = TestEditors::Shown();
    std::mt19937 rng(47);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        sci->SetText(QStringLiteral("abc() ghi\njk"));
        sci->DF(SB::SCI_GOTOPOS, 4);
        AutoClosePairs& pairs = AutoClosePairs::Of(sci.get());
        pairs.Add(4, u')');
        for (int step = 0; step < 30 && !pairs.Pairs().empty(); ++step) {
            const AutoClosePairs::Pair p = pairs.Pairs().front();
            const int length = sci->TextLength();
            const int at = std::uniform_int_distribution<int>(0, length)(rng);
            if (rng() % 2) {
                sci->InsertText(at, rng() % 3 ? QStringLiteral("x") : QStringLiteral("é\n"));
            } else if (at < length && at != p.Open && at != p.Close) {
                sci->DF(SB::SCI_DELETERANGE, static_cast<uintptr_t>(at), 1);
            }
            ASSERT_EQ(pairs.Pairs().size(), 1u);
            const AutoClosePairs::Pair q = pairs.Pairs().front();
            EXPECT_EQ(sci->GetCharAt(q.Open), u'(');
            EXPECT_EQ(sci->GetCharAt(q.Close), u')');
        }
        // Deleting a bracket forgets the pair.
        sci->DF(SB::SCI_DELETERANGE, static_cast<uintptr_t>(pairs.Pairs().front().Open), 1);
        EXPECT_TRUE(pairs.Pairs().empty());
    }
}

}  // namespace
