// The jumps' reading of a text answers as the searches of the whole text do.
#include "Hierarchy/JumpResolver.h"

#include "Text/FileUtil.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/SignalTracker.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Collect as the whole text gives it: every whole-word hit outside comments and strings.
std::vector<qsizetype> HitsOf(const QString& text, const QString& word, bool caseSensitive) {
    // The ranges are computed once for the whole text, then each hit's start is tested against
    // them.
    const HdlTextCleaner::Ranges comments = HdlTextCleaner::FindCommentRanges(text);
    const HdlTextCleaner::Ranges strings = HdlTextCleaner::FindStringRanges(text);
    std::vector<qsizetype> out;
    HorizontalResolver::ForEachHit(text, word, caseSensitive, [&](qsizetype pos) {
        if (!HdlTextCleaner::IsInComment(pos, comments) && !HdlTextCleaner::IsInString(pos, strings))
            out.push_back(pos);
        // Returning true for rejected hits too keeps the enumeration going to the end of the text.
        return true;
    });
    return out;
}

// A small design of random pieces: headers and declarations of every shape the searches read,
// instances connected by name, by position and by ".*", comments, strings and `ifdef regions.
QString Design(std::mt19937& rng) {
    // The names are chosen to collide: clk and Clk differ only in case, and n_1 is the beginning
    // of n_12. The count must stay in step with the pick(10) below.
    static const char* const kNames[] = {"a", "b", "clk", "Clk", "d_in", "q", "n_1", "n_12", "W", "sig"};
    // Uses the generator's raw output, whose sequence the C++ standard fixes, so a seed gives the
    // same designs with any standard library.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto name = [&] { return QString::fromLatin1(kNames[pick(10)]); };
    // The pieces are joined in random order and need not form valid Verilog; an instance may stand
    // outside a module, or an endmodule may be absent. That is enough here, because the tests
    // compare two readings of the same text.
    const QString pieces[] = {
        "module m%1 (input wire %1, output reg [3:0] %2);",
        "module m (\n  input %1\n  , output %2\n);",
        "  input [7:0] %1;",
        "  output\n\n   %1;",
        "  inout %1, %2;",
        "  INPUT %1;",
        "  wire %1, %2;",
        "  reg [3:0] %1 = 0;",
        "  logic\t%1;",
        "  parameter W = %1;",
        "  localparam\n  integer\n  %1 = 2;",
        "  parameter %1 = 3, %2 = 4;",
        "  // input %1",
        "  /* output %1\n  wire %2 */",
        "  assign %1 = \"input %2\";",
        "`ifdef FOO\n  input %1;\n`else\n  output %2;\n`endif",
        "`ifndef BAR\n  wire %1;\n`endif",
        "  child u_%1 (.p(%1), .q(%2));",
        "  child u2 (\n    %1,\n    %2\n  );",
        "  child u3 (.%1, .*);",
        "  child u5 (x,\n    %1, %2);",
        "  child u6 (.p(x),\n    y, %1 ,\n  `ifdef FOO\n    z, %2,\n  `endif\n    w);",
        "  fifo #(.W(%1)) u4 (%2, .x(%1));",
        "  wire ñet, %1; // ü",
        "  input 😀 %1;",
        "  input a;\r  wire %1;\r",
        "endmodule",
        "",
    };
    const int count = static_cast<int>(std::size(pieces));
    QString text;
    // One design in four joins its pieces with CR LF. Line breaks inside a piece stay LF, so such
    // a design can mix both endings, and one piece adds bare CRs.
    const QString end = pick(4) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (int i = 0, n = 3 + pick(12); i < n; ++i) {
        // A copy, because replace changes the string in place and the piece may be drawn again.
        QString piece = pieces[pick(count)];
        // One name fills every %1 of the piece and a second draw fills every %2, so the two may
        // turn out equal.
        text += piece.replace(QLatin1String("%1"), name()).replace(QLatin1String("%2"), name()) + end;
    }
    return text;
}

QStringList WordsOf(const QString& text) {
    QSet<QString> words;
    // Without the Unicode option \w would match ASCII only and split names such as ñet.
    static const QRegularExpression ident(QStringLiteral(R"(\w+)"), QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = ident.globalMatch(text); it.hasNext();) words.insert(it.next().captured());
    // No piece contains this word, so each text is also searched for something it does not hold.
    words.insert(QStringLiteral("absent"));
    QStringList out(words.begin(), words.end());
    // The iteration order of a QSet is not fixed; sorting makes a failing run repeat in the same
    // order.
    out.sort();
    return out;
}

}  // namespace

TEST(JumpText, DeclarationsAsTheWholeTextSearch) {
    struct Row {
        const char* text;
        const char* word;
        const char* direction;
        int signalLine, declLine;
    } rows[] = {
        {"input\n\n  a;\n", "a", "input", 1, 1},                   // the name after blank lines
        {"parameter\n  integer\n  W = 1;\n", "W", "", -1, 1},      // a type between keyword and name
        {"/*\ninput d\n*/\ninput d;\n", "d", "input", 4, 4},        // the first match is in a comment
        {"module m (\n  a\n  , output c\n);\n", "c", "output", 3, 3},  // leading comma
        {"module m (\n  a\n  , OUTPUT c\n);\n", "c", "", -1, -1},      // keywords as spelled: "OUTPUT" is a name
        {"input a;\rwire b;\r", "b", "input", 1, 1},                // a CR ends no line of the search
        {"wire x;\nwire C;\n", "c", "", -1, -1},                   // the name as spelled only
        {"input ñ, b;\n", "ñ", "input", 1, 1},
        {"wire b; // input b\n", "b", "", -1, 1},
        {"parameter len = 1;\n", "en", "", -1, 1},                // the name may end a longer word here
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // One object answers all three questions, so an earlier answer must not disturb a later
        // one.
        JumpText t(Q(r.text));
        EXPECT_EQ(t.SignalDirection(Q(r.word)), Q(r.direction));
        EXPECT_EQ(t.SignalLine(Q(r.word)), r.signalLine);
        EXPECT_EQ(t.DeclLine(Q(r.word)), r.declLine);
    }
}

TEST(JumpText, GeneratedDesignsAnswerAsTheWholeText) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const QString text = Design(rng);
        SCOPED_TRACE(text.toStdString());
        // Shared by every word of the design, so whatever it keeps from one word is put to the
        // test by the next.
        JumpText t(text);
        for (const QString& w : WordsOf(text)) {
            SCOPED_TRACE(w.toStdString());
            ASSERT_EQ(t.SignalDirection(w), SignalTracker::FindSignalDirection(text, w));
            ASSERT_EQ(t.SignalLine(w), SignalTracker::FindSignalLine(text, w));
            ASSERT_EQ(t.DeclLine(w), SignalTracker::FindDeclLine(text, w));
            for (const bool exact : {false, true}) {
                // The same list serves as reference for the positions and, through its size, for
                // the yes-or-no question below.
                const std::vector<qsizetype> hits = HitsOf(text, w, exact);
                ASSERT_EQ(t.Hits(w, exact), hits);
                // A fresh reading each time: the answer is kept once found.
                for (qsizetype near : {qsizetype(0), text.size() / 2, text.size()})
                    ASSERT_EQ(JumpText(text).MoreThanOneHit(w, exact, near), hits.size() > 1) << near;
            }
        }
        const std::vector<int> bytes = FileUtil::BuildCharToByteMap(text);
        // The end of the text is included: the map has one entry more than the text has
        // characters, and the last one is the length in bytes.
        for (qsizetype i = 0; i <= text.size(); ++i) ASSERT_EQ(t.BytePosOf(i), bytes[std::size_t(i)]) << i;
        // Goes one byte past the end and also through the middle of multi-byte characters such as
        // ñ, where both conversions must settle on the same character.
        for (qsizetype b = 0; b <= bytes.back() + 1; ++b)
            ASSERT_EQ(t.CharIndexFromBytePos(b), HdlTextCleaner::CharIndexFromBytePos(text, b)) << b;
        const HdlTextCleaner::Ranges comments = HdlTextCleaner::FindCommentRanges(text);
        const HdlTextCleaner::Ranges strings = HdlTextCleaner::FindStringRanges(text);
        for (qsizetype i = 0; i < text.size(); ++i)
            ASSERT_EQ(t.InCommentOrString(i),
                      HdlTextCleaner::IsInComment(i, comments) || HdlTextCleaner::IsInString(i, strings));
        const QStringList lines = HdlTextCleaner::BlankUncompiled(text).split(u'\n');
        // Fatal on a mismatch, so the loop below does not ask for lines that one side lacks.
        ASSERT_EQ(t.LineCount(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(t.BlankedLine(i), lines[i]) << i;
    }
}

TEST(JumpText, GeneratedInstancesJumpAsTheWholeText) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const QString design = Design(rng);
        // A design from which no module is parsed makes the loops below run empty, so such a round
        // checks nothing.
        const std::vector<ModuleDef> modules = HierarchyParser::Parse(design, Q("m.v"));
        // The design's own text, and another one: there the statements' lines decide alone.
        for (const QString& text : {design, Design(rng)}) {
            SCOPED_TRACE(design.toStdString() + "\n----\n" + text.toStdString());
            const QStringList lines = HdlTextCleaner::BlankUncompiled(text).split(u'\n');
            for (const ModuleDef& m : modules) {
                for (const QString& w : WordsOf(design + text)) {
                    // A new reading for each word, so the instance search starts without anything
                    // kept from the previous one.
                    JumpText t(text);
                    const InstInfo* found = JumpResolver::FindInstanceWithSignal(&m, w, &t);
                    // The reference answer is the first instance, in the module's order, that
                    // holds the word in its port map or as a positional argument. It stays null
                    // when there is none, and then the search must return null too.
                    const InstInfo* expected = nullptr;
                    for (const InstInfo& inst : m.Instances) {
                        bool named = false;
                        for (const PortMap::Entry& e : inst.PortMap) named = named || e.second == w;
                        if (named || JumpResolver::WordInInstancePositional(inst, w, text)) {
                            expected = &inst;
                            break;
                        }
                    }
                    ASSERT_EQ(found, expected) << w.toStdString();
                    for (const InstInfo& inst : m.Instances) {
                        // Asked for every instance, also those that do not connect the word. There
                        // the search gives 0 and the instance's own line is expected.
                        const int line = JumpResolver::FindPortLine(lines, inst.Line, w);
                        ASSERT_EQ(JumpResolver::FindInstancePortLine(t, inst, w), line > 0 ? line : inst.Line);
                    }
                }
            }
        }
    }
}

TEST(JumpText, TextThatIsNotWellFormedMatchesNothing) {
    QString text = Q("input a;\n");
    // A high surrogate without its low half is not valid UTF-16. The checks ask for agreement with
    // the search of the whole text and not for a fixed answer.
    text.insert(0, QChar(0xD800));
    JumpText t(text);
    EXPECT_EQ(t.SignalDirection(Q("a")), SignalTracker::FindSignalDirection(text, Q("a")));
    EXPECT_EQ(t.DeclLine(Q("a")), SignalTracker::FindDeclLine(text, Q("a")));
}

TEST(JumpText, MoreThanOneHitFarApart) {
    // 80,000 characters between the two candidates, so a second hit cannot be found by looking
    // only close to the first.
    const QString filler = QStringLiteral("x_y ").repeated(20000);
    struct Row {
        QString text;
        bool exact;
        bool more;
    } rows[] = {
        {"sig " + filler + "sig", true, true},
        {"sig " + filler + "SIG", true, false},
        {"sig " + filler + "SIG", false, true},
        {"sig " + filler + "// sig", true, false},
        {filler + "sig_x sig", true, false},
        {"sig" + filler, true, false},
    };
    for (const Row& r : rows) {
        // The starting position may affect the order of the search but not its answer, so the
        // start, a point inside and the end must agree.
        for (const qsizetype near : {qsizetype(0), r.text.size() / 3, r.text.size()}) {
            SCOPED_TRACE(near);
            EXPECT_EQ(JumpText(r.text).MoreThanOneHit(Q("sig"), r.exact, near), r.more);
            // Checks the table against the plain enumeration as well. In the last row, sig runs
            // into the filler and becomes sigx_y, so there is no hit at all.
            EXPECT_EQ(HitsOf(r.text, Q("sig"), r.exact).size() > 1, r.more);
        }
    }
}
