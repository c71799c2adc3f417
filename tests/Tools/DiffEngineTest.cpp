// The line difference: the table walk's exact rows, and the linear-space search checked against it.
#include "Tools/DiffEngine.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using D = DiffEngine;

// "left|right marks", a filler shown as "~" and a blank mark as ".".
std::vector<std::string> Render(const std::vector<D::Row>& rows) {
    // The filler sign keeps a missing line apart from an empty one: "~|A" has no line on the left,
    // "|A" has an empty line there.
    std::vector<std::string> out;
    const auto mark = [](char c) { return c == ' ' ? '.' : c; };
    for (const D::Row& r : rows) {
        const QString l = r.LeftFiller ? QStringLiteral("~") : r.Left;
        const QString rt = r.RightFiller ? QStringLiteral("~") : r.Right;
        out.push_back((l + "|" + rt).toStdString() + " " + mark(r.LeftMark) + mark(r.RightMark));
    }
    return out;
}

// Every step continues where the one before stopped, with the indexes the step type names.
void ExpectConsistent(const std::vector<D::DiffLine>& steps, int n, int m) {
    // An index of -1 means no line taken yet. A step that takes nothing from a side repeats that
    // side's last index: for A against X, A an insertion at -1/0 is followed by an equal step at
    // 0/1.
    int li = -1, ri = -1;
    for (const D::DiffLine& s : steps) {
        const bool takesLeft = s.Type != D::Inserted, takesRight = s.Type != D::Deleted;
        ASSERT_EQ(s.LeftIndex, takesLeft ? li + 1 : li) << "type " << s.Type;
        ASSERT_EQ(s.RightIndex, takesRight ? ri + 1 : ri) << "type " << s.Type;
        li = s.LeftIndex;
        ri = s.RightIndex;
    }
    // The loop proves there are no gaps, and this proves that no lines are left over at the end;
    // an empty side stays at -1.
    EXPECT_EQ(li, n - 1);
    EXPECT_EQ(ri, m - 1);
}

// The length of the common part. Two correct differences may pair different lines, but this number
// has to be the same.
int EqualSteps(const std::vector<D::DiffLine>& steps) {
    int e = 0;
    for (const D::DiffLine& s : steps) e += s.Type == D::Equal;
    return e;
}

// The two texts the rows show, fillers dropped.
std::pair<QStringList, QStringList> Sides(const std::vector<D::Row>& rows) {
    QStringList l, r;
    for (const D::Row& row : rows) {
        // The flag decides, not the text, since an empty string can also be a real line.
        if (!row.LeftFiller) l << row.Left;
        if (!row.RightFiller) r << row.Right;
    }
    return {l, r};
}

TEST(DiffEngine, TableWalkGivesTheAlignedRowsAndCounts) {
    struct Case {
        const char* left;
        const char* right;
        std::vector<std::string> rows;
        // Expected numbers of deleted, inserted and changed steps, in that order.
        int d, i, c;
    };
    // Between equal lines, B C against X Y gives B deleted, C changed to X and Y inserted, so the
    // counts are 1, 1, 1. An empty text is still one empty line, so "" against "A" counts as one
    // change although its row carries the mark of an insertion. Line ends do not count as a
    // difference, but trailing blanks and case do.
    const Case cases[] = {
        {"A\nB\nC", "A\nX\nC", {"A|A ..", "B|X !!", "C|C .."}, 0, 0, 1},
        {"A\nB\nC\nD", "A\nX\nY\nD", {"A|A ..", "B|~ -.", "C|X !!", "~|Y .+", "D|D .."}, 1, 1, 1},
        {"A\nB", "A\nB\nC", {"A|A ..", "B|B ..", "~|C .+"}, 0, 1, 0},
        {"X\nY", "Y\nX", {"X|~ -.", "Y|Y ..", "~|X .+"}, 1, 1, 0},
        {"", "A", {"|A .+"}, 0, 0, 1},
        {"A", "", {"A| -."}, 0, 0, 1},
        {"A\r\nB\r\n", "A\nB\n", {"A|A ..", "B|B ..", "| .."}, 0, 0, 0},
        {"A \nC", "A\nC", {"A |A !!", "C|C .."}, 0, 0, 1},
        {"a\nC", "A\nC", {"a|A !!", "C|C .."}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        const QStringList l = D::SplitLines(QString::fromUtf8(c.left));
        const QStringList r = D::SplitLines(QString::fromUtf8(c.right));
        const auto steps = D::ComputeDiff(l, r);
        EXPECT_EQ(Render(D::AlignRows(l, r, steps)), c.rows);
        const D::Counts n = D::CountSteps(steps);
        EXPECT_EQ(n.Deleted, c.d);
        EXPECT_EQ(n.Inserted, c.i);
        EXPECT_EQ(n.Changed, c.c);
    }
}

// A break is LF or CR LF, and a final break leaves an empty last line, so three lines come out
// here.
TEST(DiffEngine, SplitKeepsALoneCarriageReturnInItsLine) {
    EXPECT_EQ(D::SplitLines(QStringLiteral("a\rb\r\nc\n")), QStringList({"a\rb", "c", ""}));
}

// Random pairs over a few distinct lines, so that many lines repeat and the choices are many.
TEST(DiffEngine, LinearSpaceSearchMatchesTheTableOnRandomPairs) {
    // The fixed seed repeats the same texts on each run with the same library, so a failing round
    // can be found again by its number.
    std::mt19937 rng(20240611);
    const QStringList alphabet = {"a", "b", "c", "", "begin", "end"};
    const auto randomText = [&](int maxLines) {
        QStringList lines;
        // Zero is included, so a side can have no lines at all, which SplitLines does not give
        // even for an empty text.
        const int n = std::uniform_int_distribution<int>(0, maxLines)(rng);
        for (int k = 0; k < n; ++k) lines << alphabet[std::uniform_int_distribution<int>(0, 5)(rng)];
        return lines;
    };
    for (int round = 0; round < 400; ++round) {
        const QStringList l = randomText(round < 200 ? 12 : 60);
        QStringList r = randomText(round < 200 ? 12 : 60);
        // The loop replaces up to three lines by "x", which is not in the alphabet and so matches
        // nothing on the left. An empty text is skipped because the upper bound would be -1, below
        // the lower one.
        if (round % 3 == 0) {  // a near copy: few edits in a long common run
            r = l;
            for (int e = std::uniform_int_distribution<int>(0, 3)(rng); e > 0 && !r.isEmpty(); --e)
                r[std::uniform_int_distribution<int>(0, static_cast<int>(r.size()) - 1)(rng)] = "x";
        }
        SCOPED_TRACE(("round " + QString::number(round) + ": " + l.join(',') + " / " + r.join(',')).toStdString());
        const auto table = D::ComputeDiff(l, r);
        // A table budget of 0 sends the same pair through the linear-space search.
        const auto linear = D::ComputeDiff(l, r, 0);
        ExpectConsistent(table, static_cast<int>(l.size()), static_cast<int>(r.size()));
        ExpectConsistent(linear, static_cast<int>(l.size()), static_cast<int>(r.size()));
        // Only the number of equal steps is compared, as repeated lines allow several equally good
        // pairings.
        ASSERT_EQ(EqualSteps(linear), EqualSteps(table));
        const auto [gotLeft, gotRight] = Sides(D::AlignRows(l, r, linear));
        ASSERT_EQ(gotLeft, l);
        ASSERT_EQ(gotRight, r);
    }
}

TEST(DiffEngine, LinearSpaceSearchPairsNeighboursLikeTheWalk) {
    const QStringList l = D::SplitLines("A\nB\nC\nD"), r = D::SplitLines("A\nX\nY\nD");
    // Here the steps themselves must be equal, so the search has to pair C with X and leave B and
    // Y alone just as the table walk does.
    EXPECT_EQ(D::ComputeDiff(l, r, 0), D::ComputeDiff(l, r));
}

// Past the table budget: 6000 lines each would need 144 MB of counts.
TEST(DiffEngine, LargeTextsTakeTheLinearPath) {
    QStringList l, r;
    for (int k = 0; k < 6000; ++k) {
        l << QStringLiteral("assign w%1 = a%1 & b;").arg(k);
        // True for 7, 607 and so on up to 5407, which makes ten changed lines.
        r << (k % 600 == 7 ? QStringLiteral("assign w%1 = a%1 | b;").arg(k) : l.back());
    }
    r.insert(3000, QStringLiteral("// added"));
    const auto steps = D::ComputeDiff(l, r);
    const D::Counts n = D::CountSteps(steps);
    EXPECT_EQ(n.Changed, 10);
    EXPECT_EQ(n.Inserted, 1);
    EXPECT_EQ(n.Deleted, 0);
    const auto [gotLeft, gotRight] = Sides(D::AlignRows(l, r, steps));
    EXPECT_EQ(gotLeft, l);
    EXPECT_EQ(gotRight, r);
}

// The rows of one side as shown, with their fillers.
std::pair<QStringList, std::vector<bool>> Shown(const std::vector<D::Row>& rows, bool left) {
    // The two lists run in parallel, one entry for each row; a filler gives an empty string and a
    // true flag.
    QStringList lines;
    std::vector<bool> filler;
    for (const D::Row& r : rows) {
        lines << (left ? r.Left : r.Right);
        filler.push_back(left ? r.LeftFiller : r.RightFiller);
    }
    return {lines, filler};
}

// Start and End are offsets into the old text, with End exclusive; no value means the text stays
// as it is.
QString Apply(const QString& text, const std::optional<D::Replacement>& r) {
    if (!r) return text;
    return text.left(r->Start) + r->Text + text.mid(r->End);
}

TEST(DiffEngine, EditedViewLosesItsFillersAndKeepsWhatWasTyped) {
    // Left A B C D against right A X Y D: left rows A B C ~ D, right rows A ~ X Y D.
    const auto rows = D::AlignRows(D::SplitLines("A\nB\nC\nD"), D::SplitLines("A\nX\nY\nD"),
                                   D::ComputeDiff(D::SplitLines("A\nB\nC\nD"), D::SplitLines("A\nX\nY\nD")));
    const auto [left, leftFiller] = Shown(rows, true);
    ASSERT_EQ(left.join(','), "A,B,C,,D");
    // Fillers cannot be dropped by their old row number. With B deleted, the filler of row 3 sits
    // in row 2 and still has to go. Of two empty lines where one was a filler, one stays, and a
    // filler that got text becomes a real line. An emptied view is still one empty line.
    const struct {
        const char* name;
        QStringList edited;
        QStringList want;
    } cases[] = {
        {"unchanged", {"A", "B", "C", "", "D"}, {"A", "B", "C", "D"}},
        {"a line typed over", {"A", "Bq", "C", "", "D"}, {"A", "Bq", "C", "D"}},
        {"a filler typed into", {"A", "B", "C", "Z", "D"}, {"A", "B", "C", "Z", "D"}},
        {"an empty line added beside a filler", {"A", "B", "C", "", "", "D"}, {"A", "B", "C", "", "D"}},
        {"a line deleted", {"A", "C", "", "D"}, {"A", "C", "D"}},
        {"the filler deleted", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {"everything deleted", {""}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(D::WithoutFillers(left, leftFiller, c.edited), c.want);
    }
}

TEST(DiffEngine, LineReplacementKeepsTheLineBreaksItDoesNotTouch) {
    // The break passed in goes to new or changed lines only: in "a middle line" x gets CR LF
    // although b had LF, while in "the last break dropped" the LF after a stays. An empty list and
    // a single empty line both give an empty text.
    const struct {
        const char* name;
        QString text;
        QStringList lines;
        QString want;
    } cases[] = {
        {"same lines", "a\r\nb\r\n", {"a", "b", ""}, "a\r\nb\r\n"},
        {"a middle line", "a\r\nb\nc\r\n", {"a", "x", "c", ""}, "a\r\nx\r\nc\r\n"},
        {"a line added", "a\r\nb\r\n", {"a", "n", "b", ""}, "a\r\nn\r\nb\r\n"},
        {"a line dropped", "a\r\nb\nc", {"a", "c"}, "a\r\nc"},
        {"the last break dropped", "a\nb\r\n", {"a", "b"}, "a\nb"},
        {"a last break added", "a\nb", {"a", "b", ""}, "a\nb\r\n"},
        {"the end replaced", "a\nb\nc", {"a", "x"}, "a\nx"},
        {"all gone", "a\r\nb", {""}, ""},
        {"no lines at all", "a\nb", {}, ""},
        {"from nothing", "", {"a", ""}, "a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = D::LineReplacement(c.text, c.lines, "\r\n");
        EXPECT_EQ(Apply(c.text, r), c.want);
        // A replacement is returned only when it changes something, so "same lines" has to give
        // none.
        EXPECT_EQ(r.has_value(), c.text != c.want);
    }
}

// Over generated pairs and edits of the left view: the document gets the view's lines without the
// untouched fillers, and every line the edit did not reach keeps its bytes.
TEST(DiffEngine, EditsOfTheViewReachTheDocumentOnRandomPairs) {
    std::mt19937 rng(20261217);
    const QStringList alphabet = {"a", "b", "", "begin", "end"};
    // Gives 0 to n - 1, so n must be at least 1. The shown rows meet that, because even an empty
    // text splits into one line.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        QStringList l, r;
        for (int k = pick(14); k > 0; --k) l << alphabet[pick(5)];
        for (int k = pick(14); k > 0; --k) r << alphabet[pick(5)];
        // CR LF on some lines, LF on the others.
        QString text;
        // Each line gets a break, so the split text has one more, empty line than l; the rows are
        // therefore built from own.
        for (qsizetype k = 0; k < l.size(); ++k) text += l[k] + (pick(2) ? "\r\n" : "\n");
        const QStringList own = D::SplitLines(text);
        const auto rows = D::AlignRows(own, r, D::ComputeDiff(own, r));
        const auto [shown, filler] = Shown(rows, true);
        // Replace one shown row by a new line, or change nothing.
        QStringList edited = shown;
        QStringList want;
        // Every fourth round changes nothing: -1 matches no row, and the text has to come back
        // unchanged.
        const int at = round % 4 == 0 ? -1 : pick(static_cast<int>(shown.size()));
        for (qsizetype k = 0; k < shown.size(); ++k) {
            if (k == at) edited[k] = "typed";
            // An untouched filler is left out, while one that was typed into counts as a line.
            if (k == at || !filler[size_t(k)]) want << edited[k];
        }
        SCOPED_TRACE(("round " + QString::number(round) + ": " + shown.join(',') + " at " + QString::number(at)).toStdString());
        const QStringList lines = D::WithoutFillers(shown, filler, edited);
        ASSERT_EQ(lines, want);
        const QString after = Apply(text, D::LineReplacement(text, lines, "\n"));
        ASSERT_EQ(D::SplitLines(after), want);
        // Typing over a real line loses its old bytes, so the exact comparison is made just for
        // rounds that change nothing or fill a filler.
        if (at < 0 || filler[size_t(at)]) {
            // Only a new line: the old text is still there around it.
            QString without = after;
            // A line added before another brings its break after it, but one added behind the last
            // line brings it in front. After "a\n" the new text is "a\n\ntyped", and removing
            // "\ntyped" gives the old one back.
            if (at >= 0) without.remove(QRegularExpression(QStringLiteral("typed\n|\ntyped$")));
            EXPECT_EQ(without, text);
        }
    }
}

}  // namespace
