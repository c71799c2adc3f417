// The editor's kept word index against a full scan of its text, over seeded random edits.
#include "Editor/CompletionWords.h"
#include "Editor/Sci.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using SB = QsciScintillaBase;

// The pieces share beginnings in several cases and include separators and letters outside ASCII.
// The long s and the Kelvin sign match s and k when case is ignored, "9abc" starts with a digit,
// and the emoji lies outside the BMP. The repeated blanks make word breaks more frequent.
const QStringList kPieces = {
    "always", "alpha", "Alpha_2", "al", "alx", "data_in", "data_out", "DATA_IN", "dat", "_tmp", "x1", "élan",
    "数据_reg", "w1", "w12", "w123", "W12a", "reg", " ", " ", "  ", "\n", "\r\n", "(", ");", ".", "//", "9abc",
    "ſtate", "\u212Aey", "key", "ae\u0301", "😀", "a😀bc", "été"};

QString Fragment(std::mt19937& rng) {
    QString s;
    // One to six pieces are joined with nothing between them, so neighbours can fuse into new
    // words: "al" and "x1" give "alx1".
    const int n = 1 + int(rng() % 6);
    for (int i = 0; i < n; ++i) s += kPieces[int(rng() % kPieces.size())];
    return s;
}

// Asked after every edit: their lists are kept and follow the edits.
const QStringList kKeptPrefixes = {"al", "AL", "alw", "da", "dat", "DATA_", "w1", "w12", "W12a"};
// One of these after every edit, in turn: each read afresh, pushing the least recent list out.
const QStringList kOtherPrefixes = {"_t", "re", "数据", "él", "zz", "x1", "a", "\u212Ae", "ſt", "ae", "d", "k"};

// Candidates puts the matching keywords before the document's words, so skipping as many entries
// as there are matching keywords leaves the document's part. For "al" the four always words are
// dropped. The count uses the Verilog words, so the list must have been asked for with python
// false.
QStringList DocumentPart(const QStringList& candidates, const QString& prefix) {
    qsizetype keywords = 0;
    for (const QString& k : CompletionWords::VerilogWords()) keywords += k.startsWith(prefix, Qt::CaseInsensitive);
    return candidates.mid(keywords);
}

// Compares the index's answer with a scan of a copy of the text, for both keyword sets. A step of
// -1 means before the first edit.
void ExpectSameLists(Sci& ed, int step, const QStringList& prefixes) {
    const QString text = ed.Text();
    // Noted after Text() has run, so that a gap moved later can only come from the index's own
    // reading.
    const long gap = ed.DF(SB::SCI_GETGAPPOSITION);
    for (const QString& prefix : prefixes)
        for (bool python : {false, true})
            ASSERT_EQ(CompletionWords::Candidates(&ed, prefix, python), CompletionWords::Candidates(text, prefix, python))
                << "after edit " << step << ", prefix " << prefix.toStdString();
    ASSERT_EQ(ed.DF(SB::SCI_GETGAPPOSITION), gap) << "the text is read where it lies";
}

TEST(CompletionIndex, FollowsRandomEditsLikeAFullScan) {
    // Fixed seeds make a failing step come back on the next run.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        Sci ed;
        QString start;
        for (int i = 0; i < 200; ++i) start += Fragment(rng);
        ed.SetText(start);
        ExpectSameLists(ed, -1, kKeptPrefixes);  // keeps their lists; the edits below follow them
        CompletionIndex* index = CompletionIndex::For(&ed);
        // Nine prefixes need only three lists: ignoring case they all begin with al, da or w1, and
        // the list for the shorter word also answers the longer ones.
        ASSERT_EQ(index->KeptCount(), 3);
        for (int step = 0; step < 120; ++step) {
            const int len = ed.TextLength();
            const int pos = len > 0 ? int(rng() % unsigned(len + 1)) : 0;
            // Going one position forward and then back lands on the start of a character, so no
            // edit begins inside a UTF-8 sequence.
            const int at = int(ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(pos)))));
            switch (rng() % 7) {
            case 0:
            case 1:  // typing
                ed.InsertText(at, Fragment(rng));
                break;
            case 2: {  // deleting, possibly over line ends
                // SCI_POSITIONRELATIVE gives 0 when the count runs past the end of the text; the
                // test below then skips the deletion.
                const int end = int(ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(at), 1 + int(rng() % 12)));
                if (end > at) ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), end - at);
                break;
            }
            case 3: {  // pasting over a selection
                const int end = int(ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(at), int(rng() % 20)));
                // An end past the text comes back as 0 and makes an empty selection, so the paste
                // becomes a plain insertion.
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
                // Has an effect only while an undone edit is waiting; a new edit after the undo
                // drops it.
                ed.Redo();
                break;
            }
            // Taken after the edit and before the requests, so an unchanged count shows that the
            // lists were updated by the edit itself and not read again.
            const int scans = index->ScanCount();
            ExpectSameLists(ed, step, kKeptPrefixes);
            ASSERT_EQ(index->ScanCount(), scans) << "the kept lists answer, after edit " << step;
            // The kept prefixes have just been asked for and are newer than the previous extra
            // list, so this request pushes out that one and not theirs.
            ExpectSameLists(ed, step, {kOtherPrefixes[step % kOtherPrefixes.size()]});
        }
    }
}

TEST(CompletionIndex, TypingAWordReadsTheDocumentOnce) {
    Sci ed;
    QString text;
    // The numbers repeat after 17 and 5 lines, so the same words occur many times and one changed
    // line must not remove a word still found elsewhere.
    for (int i = 0; i < 300; ++i) text += QStringLiteral("data_%1 dat%2 Data_in\r\n").arg(i % 17).arg(i % 5);
    ed.SetText(text);
    CompletionIndex* index = CompletionIndex::For(&ed);
    const QString typed = QStringLiteral("data_1x");
    int at = ed.PositionFromLine(150);
    for (qsizetype k = 0; k < typed.size(); ++k) {
        ed.InsertText(at++, typed.mid(k, 1));
        if (k == 0) continue;  // the list opens on the second letter
        const QString word = typed.left(k + 1);
        ASSERT_EQ(CompletionWords::Candidates(&ed, word, false), CompletionWords::Candidates(ed.Text(), word, false))
            << word.toStdString();
    }
    // The list read for "da" answers each longer word up to "data_1x", although the text changed
    // with each letter.
    EXPECT_EQ(index->ScanCount(), 1);
    // Backspacing to one letter: the shorter word is read afresh, once.
    for (qsizetype k = typed.size() - 1; k >= 1; --k) {
        // Deletes the letter before the insertion point, leaving the first k letters of the typed
        // word.
        ed.DF(SB::SCI_DELETERANGE, uintptr_t(--at), 1);
        const QString word = typed.left(k);
        ASSERT_EQ(CompletionWords::Candidates(&ed, word, true), CompletionWords::Candidates(ed.Text(), word, true))
            << word.toStdString();
    }
    // Down to "da" the first list still answers. "d" is shorter than the word that list was read
    // for, so it costs the second scan.
    EXPECT_EQ(index->ScanCount(), 2);
}

TEST(CompletionIndex, AVeryLongListIsAnsweredButNotKept) {
    Sci ed;
    QString text;
    // All 70000 words differ and all begin with w.
    for (int i = 0; i < 70000; ++i) text += QStringLiteral("w%1 ").arg(i);
    ed.SetText(text);
    EXPECT_EQ(CompletionWords::Candidates(&ed, "W", false), QStringList()) << "too many to list";
    EXPECT_EQ(CompletionIndex::For(&ed)->KeptCount(), 0);
    const QStringList got = CompletionWords::Candidates(&ed, "w1", false);
    // Of the numbers below 70000, 1 + 10 + 100 + 1000 + 10000 = 11111 begin with 1. The word w1
    // itself is left out because it has only two characters, and words need three.
    EXPECT_EQ(got.size(), 11111 - 1) << "w10 and every longer word that begins with w1";
    EXPECT_EQ(got, CompletionWords::Candidates(text, "w1", false));
}

TEST(CompletionIndex, AnotherDocumentOrAnUnseenChangeIsReadAfresh) {
    Sci ed;
    ed.SetText("alpha alpine\n");
    ASSERT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList({"alpha", "alpine"}));
    const long first = ed.DF(SB::SCI_GETDOCPOINTER);
    // Swapping the document drops the editor's own reference to it. This extra one keeps the first
    // document alive until it is set back, and is released after that.
    ed.DF(SB::SCI_ADDREFDOCUMENT, 0, first);
    Sci other;
    // With equal lengths, comparing the text length alone would not reveal the swap.
    other.SetText("alpaca betas\n");  // as long as the first
    ed.DF(SB::SCI_SETDOCPOINTER, 0, other.DF(SB::SCI_GETDOCPOINTER));
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList({"alpaca"}));
    ed.DF(SB::SCI_SETDOCPOINTER, 0, first);
    ed.DF(SB::SCI_RELEASEDOCUMENT, 0, first);
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList({"alpha", "alpine"}));
    // A change made while the text notifications are off.
    const long events = ed.DF(SB::SCI_GETMODEVENTMASK);
    // With an empty mask the editor reports no changes, so the index cannot follow the insertion
    // and has to notice at the next request that its list is out of date.
    ed.DF(SB::SCI_SETMODEVENTMASK, 0);
    ed.InsertText(0, "alps ");
    ed.DF(SB::SCI_SETMODEVENTMASK, uintptr_t(events));
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList({"alpha", "alpine", "alps"}));
}

// Puts the component's gap at byte `at`: an insertion there and its deletion leave it there.
void PutGap(Sci& ed, int at) {
    // The mark is one byte long, which is why deleting one byte restores the text exactly, even
    // when `at` lies inside a character.
    ed.InsertText(at, QStringLiteral("#"));
    ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), 1);
}

TEST(CompletionIndex, ReadsTheBytesAsTheTextDecodesThem) {
    struct Case {
        const char* what;
        // Kept as raw bytes so that a case can hold invalid UTF-8.
        QByteArray bytes;
        int gap;  // -1: where loading leaves it
        QString prefix;
        QStringList words;
    };
    // A word starts where its run of letters starts: "éalpha" is no match for "al", but "alpha"
    // after a broken byte sequence is, since such bytes end a run. Words need three characters,
    // and a combining mark counts as one, so "ae" with an accent is listed and plain "ae" is not.
    // A gap of 3 in "x é alpha" falls between the two bytes of the é.
    const std::vector<Case> cases = {
        {"the whole document", "alpha", -1, "al", {"alpha"}},
        {"gap at the start", "alpha", 0, "AL", {"alpha"}},
        {"word across the gap", "x alpha y", 4, "al", {"alpha"}},
        {"gap before the word", "x alpha y", 2, "al", {"alpha"}},
        {"gap after the word", "x alpha y", 7, "alp", {"alpha"}},
        {"after a non-ASCII letter", "éalpha alphé", -1, "al", {"alphé"}},
        {"after a non-ASCII letter, gap between", "éalpha alphé", 2, "al", {"alphé"}},
        {"inside a gap-split letter", "x é alpha", 3, "al", {"alpha"}},
        {"after a CJK letter", "数alpha _alpha", 3, "_a", {"_alpha"}},
        {"CJK letter first", "数alpha", -1, "al", {}},
        {"any case", "Alpha ALPHA alpha beta", -1, "aL", {"ALPHA", "Alpha", "alpha"}},
        {"Kelvin sign typed", "key Key KEY \u212Aey", -1, "\u212Aey", {"KEY", "Key", "key"}},
        {"long s typed", "ſtate state", -1, "ſt", {"state"}},
        {"long s inside the typed part", "aſb asb", -1, "as", {"aſb", "asb"}},
        {"combining mark makes three", "ae\u0301 ae b\u0301c", -1, "ae", {"ae\u0301"}},
        {"combining mark in the typed part", "b\u0301cd", -1, "b\u0301", {"b\u0301cd"}},
        {"non-BMP character ends a run", "abc😀def ab😀", -1, "ab", {"abc"}},
        {"after a non-BMP character", "abc😀def", -1, "de", {"def"}},
        {"invalid bytes are no letters", "\xC3" "alpha \xC1\x81lpha \xE6\x95" "alps \xED\xA0\x80lpx", -1, "al",
         {"alpha", "alps"}},
        {"after an overlong or a surrogate form", "\xC3" "alpha \xC1\x81lpha \xE6\x95" "alps \xED\xA0\x80lpx", -1,
         "lp", {"lpha", "lpx"}},
        {"line ends", "alpha\r\nalpine\r\n\r\nalp", -1, "alp", {"alpha", "alpine", "alp"}},
        {"digits", "9abc a9bc _9", -1, "a", {"a9bc"}},
        {"typed word longer than some", "w12 w1 w123", -1, "w12", {"w12", "w123"}},
        {"typed word not a word", "a-bcd", -1, "a-b", {}},
    };
    for (const Case& c : cases) {
        Sci ed;
        ed.SetTextBytes(c.bytes);
        if (c.gap >= 0) {
            PutGap(ed, c.gap);
            // Makes sure the case really tests the gap position it names.
            ASSERT_EQ(ed.DF(SB::SCI_GETGAPPOSITION), c.gap) << c.what;
        }
        // Prefixes such as "al" also bring keywords, which the table leaves out.
        QStringList got = DocumentPart(CompletionWords::Candidates(&ed, c.prefix, false), c.prefix);
        QStringList want = c.words;
        // The table gives the words in no particular order. The last check compares the unsorted
        // lists, so the order is tested there.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(CompletionWords::Candidates(&ed, c.prefix, false), CompletionWords::Candidates(ed.Text(), c.prefix, false))
            << c.what;
    }
}

TEST(CompletionIndex, ALargeChangeRebuildsIt) {
    Sci ed;
    ed.SetText("alpha beta\n");
    // Also makes the index keep a list for "al", which the large insertion below has to drop.
    EXPECT_EQ(CompletionWords::Candidates(&ed, "al", false), QStringList({"always", "always_ff", "always_comb",
                                                                          "always_latch", "alpha"}));
    QString big;
    for (int i = 0; i < 20000; ++i) big += QStringLiteral("alp%1 ").arg(i % 7);
    // Inserts 100000 bytes in a single change.
    ed.InsertText(0, big);
    // Asked before any new request, so the list must have been dropped by the change itself.
    EXPECT_EQ(CompletionIndex::For(&ed)->KeptCount(), 0) << "a paste of this size is not counted line by line";
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), CompletionWords::Candidates(ed.Text(), "alp", false));
    ed.SetText(QString());
    EXPECT_EQ(CompletionWords::Candidates(&ed, "alp", false), QStringList());
}

}  // namespace

// A word that too many document words begin with makes no list; one more letter makes it again.
TEST(CompletionWords, TooManyDocumentWordsMakeNoList) {
    const int most = CompletionWords::kMaxDocumentWords;
    // The limit itself still gives a full list; one word more gives none.
    for (const int distinct : {most, most + 1}) {
        QString text;
        // Even the shortest, "n_0", has the three characters a word needs, so each one counts
        // toward the limit.
        for (int i = 0; i < distinct; ++i) text += QStringLiteral("n_%1 ").arg(i);
        Sci ed;
        ed.SetText(text);
        const QStringList all = CompletionWords::Candidates(&ed, "n_", false);
        EXPECT_EQ(all, CompletionWords::Candidates(text, "n_", false));
        EXPECT_EQ(all.size(), distinct > most ? 0 : distinct) << distinct;
        // "n_1" leaves about a ninth of them.
        const QStringList fewer = CompletionWords::Candidates(&ed, "n_1", false);
        EXPECT_FALSE(fewer.isEmpty());
        EXPECT_EQ(fewer, CompletionWords::Candidates(text, "n_1", false));
    }
}

// Long documents of near misses: words that share one, two or three first letters with the typed
// word in any case, with letters beyond ASCII inside, across the gap and across 16-byte blocks.
TEST(CompletionIndex, ScreenedScanFindsWhatAFullScanFinds) {
    const QStringList pieces = {"u", "U", "_", "q", "Q", "7", "u_", "U_q", "u_Q7", "uu_q", "x", "é", "ſ", "\u212A",
                                "数", "😀", " ", "\n", ".", "(", "9", "s", "S", "k", "K", "qs", "\u0301"};
    // Pairs such as "us" and "uſ", or "uk" and the Kelvin form, match the same words when case is
    // ignored. Others begin with an underscore, a letter outside ASCII or an emoji.
    const QStringList typed = {"u_", "U_", "u_q", "u_Q7", "uu", "_q", "us", "uſ", "u\u212A", "uk", "qs", "q\u0301",
                               "u数", "ué", "_7", "éu", "😀u", "u_q7s"};
    std::mt19937 rng(7);
    for (int doc = 0; doc < 12; ++doc) {
        QString text;
        const int n = 200 + int(rng() % 1500);
        for (int i = 0; i < n; ++i) text += pieces[int(rng() % pieces.size())];
        Sci ed;
        ed.SetText(text);
        for (int trial = 0; trial < 4; ++trial) {
            // The first trial reads with the gap where loading left it, the other three with the
            // gap at a random character start.
            if (trial > 0) {
                const int len = ed.TextLength();
                const int at = int(ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(rng() % unsigned(len + 1))))));
                PutGap(ed, at);
            }
            // One copy serves all the typed words of a trial, because asking for candidates does
            // not change the text.
            const QString now = ed.Text();
            for (const QString& word : typed) {
                // A fresh index each time: every request reads the document.
                delete CompletionIndex::For(&ed);
                ASSERT_EQ(CompletionWords::Candidates(&ed, word, false), CompletionWords::Candidates(now, word, false))
                    << "document " << doc << ", gap " << ed.DF(SB::SCI_GETGAPPOSITION) << ", typed " << word.toStdString();
            }
        }
    }
}
