// Caret word tracking on the real editors: marks, status texts and stepping.
#include "PanesFixture.h"

#include "Editor/CaretWordIndex.h"
#include "Text/CondCompAnalyzer.h"
#include "Text/FileUtil.h"
#include "Editor/SciResources.h"
#include "Editor/WordOccurrences.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/WholeWords.h"

#include <QLabel>

#include <random>

namespace {

using panes_test::SB;
using Runs = std::vector<std::pair<int, int>>;

const QColor kRed(255, 90, 90);
const QColor kGreen(0, 180, 0);
const QColor kPurple(160, 100, 255);

class CaretTracking : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        w->EnsureRightPanelOpen();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // The text goes in with the given lexer; the caret goes to byte 0.
    static void Load(Sci* ed, const QString& text, int lexer = SciRes::LexerCFamily) {
        ed->SetReadOnly(false);
        ed->SetText(text);
        ed->SetLexer(lexer);
        ed->DF(SB::SCI_GOTOPOS, 0);
    }
    // Puts the caret at a byte position and lets the window track it.
    void Caret(Sci* ed, int pos) {
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(pos));
        w->TrackSignal(ed);
    }
    static int At(Sci* ed, const char* needle, int offset = 0, int from = 0) {
        return static_cast<int>(ed->TextBytes().indexOf(needle, from)) + offset;
    }
    // The (start, end) byte runs of the tracked-signal indicator.
    static Runs Marks(Sci* ed) { return panes_test::IndicatorRuns(ed, SciRes::IndicSignal); }
    QString Label(MainForm::StatusSlot slot) const { return w->StatusLabel(slot)->text(); }
    bool LabelColour(MainForm::StatusSlot slot, const QColor& c) const {
        return w->StatusLabel(slot)->styleSheet().contains(c.name());
    }
};

const char* const kModule =
    "module m(data_in, q);\n"
    "  input [7:0] data_in;\n"
    "  // data_in in a comment\n"
    "  reg [0:15] data_in_reg;\n"
    "  initial $display(\"data_in\");\n"
    "  sub u(.data_in(data_in));\n"
    "endmodule\n";

}  // namespace

TEST_F(CaretTracking, MarksWholeWordsOutsideCommentsAndShowsTheSummary) {
    Sci* ed = LeftEd();
    Load(ed, QString::fromUtf8(kModule));
    Caret(ed, At(ed, "] data_in", 5));
    const int hdr = At(ed, "data_in");
    const int decl = At(ed, "] data_in", 2);
    const int str = At(ed, "\"data_in\"", 1);
    const int port = At(ed, ".data_in", 1);
    const int conn = At(ed, "(data_in)", 1);
    EXPECT_EQ(Marks(ed), (Runs{{hdr, hdr + 7}, {decl, decl + 7}, {str, str + 7}, {port, port + 7}, {conn, conn + 7}}));
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("data_in: 5"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Main, kGreen));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("input 8bit"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Signal, kPurple));

    // Alt+N steps through the marks; a move inside the same word keeps the step.
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), hdr);
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), decl);
    Caret(ed, decl + 2);
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), str);
    EXPECT_EQ(Marks(ed).size(), 5u);

    // Right behind the word: the marks go and the standing message returns.
    w->SetTimedStatus(QStringLiteral("standing"));
    Caret(ed, decl + 7);
    EXPECT_TRUE(Marks(ed).empty());
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("standing"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    // Back into it: marked again.
    Caret(ed, decl + 1);
    EXPECT_EQ(Marks(ed).size(), 5u);

    // The wider name is its own word: a [0:15] range reads 16 bits; one occurrence is red.
    Caret(ed, At(ed, "data_in_reg", 2));
    EXPECT_EQ(Marks(ed).size(), 1u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("data_in_reg: 1"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Main, kRed));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("reg 16bit"));
    EXPECT_TRUE(LabelColour(MainForm::StatusSlot::Signal, kRed));
}

TEST_F(CaretTracking, MarksByteRangesAfterMultibyteText) {
    Sci* ed = LeftEd();
    Load(ed, QStringLiteral("// 时钟\nwire clk; /* 注释 clk */ assign x = \"é\" & clk;\n"));
    Caret(ed, At(ed, "clk", 1));
    const int first = At(ed, "clk");
    const int last = At(ed, "& clk", 2);
    EXPECT_EQ(Marks(ed), (Runs{{first, first + 3}, {last, last + 3}}));
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("clk: 2"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("wire 1bit"));
}

TEST_F(CaretTracking, WordsThatAreNotTracked) {
    Sci* ed = LeftEd();
    struct Row {
        const char* text;
        const char* at;
        int lexer;
        const char* main;  // the main status text afterwards
    } rows[] = {
        {"assign a = b;\n", "assign", SciRes::LexerCFamily, ""},
        {"assign a = b;\n", "a =", SciRes::LexerCFamily, ""},
        {"def f(): return len(x)\n", "len", SciRes::LexerPython, ""},
        {"set_property PACKAGE_PIN A1 [get_ports clk]\nset_property x\n", "set_property", SciRes::LexerContainer,
         "set_property: 2"},  // counted, not marked
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        w->SetTimedStatus(QString());
        w->SetMainLabel(QString());
        Load(ed, QString::fromUtf8(r.text), r.lexer);
        Caret(ed, At(ed, r.at, 1));
        EXPECT_TRUE(Marks(ed).empty());
        EXPECT_EQ(Label(MainForm::StatusSlot::Main), QString::fromUtf8(r.main));
        const int caret = ed->CurrentPosition();
        w->NextTrackedSignal();  // nothing to step through
        EXPECT_EQ(ed->CurrentPosition(), caret);
    }
}

TEST_F(CaretTracking, TheRightPaneMarksWithoutStatus) {
    Sci* ed = RightEd();
    Load(ed, QStringLiteral("wire abc;\nassign abc = 1;\n"));
    w->SetMainLabel(QStringLiteral("unchanged"));
    ed->setFocus();
    Caret(ed, At(ed, "abc", 1));
    EXPECT_EQ(Marks(ed).size(), 2u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("unchanged"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    ASSERT_TRUE(ed->hasFocus());
    w->NextTrackedSignal();
    w->NextTrackedSignal();
    EXPECT_EQ(ed->CurrentPosition(), At(ed, "abc", 0, 10));

    // The left pane tracks the same word on its own.
    Load(LeftEd(), QStringLiteral("abc abc abc\n"));
    Caret(LeftEd(), 1);
    EXPECT_EQ(Marks(LeftEd()).size(), 3u);
}

TEST_F(CaretTracking, ATabSwitchEmptiesTheSignalLabels) {
    const int a = Left()->AddTab(QStringLiteral("a.v"), QStringLiteral("module a;\nwire sig_a;\nendmodule\n"),
                                 dir.filePath(QStringLiteral("a.v")), false);
    const int b = Left()->AddTab(QStringLiteral("b.v"), QStringLiteral("module b;\nendmodule\n"),
                                 dir.filePath(QStringLiteral("b.v")), false);
    Left()->SwitchTo(a, true, true);
    ASSERT_EQ(Left()->ActiveIndex(), a);
    Sci* ed = LeftEd();
    Caret(ed, At(ed, "sig_a", 2));
    ASSERT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("wire 1bit"));
    w->StatusLabel(MainForm::StatusSlot::CrossFile)->setText(QStringLiteral("| 1个文件 1处"));
    Left()->SwitchTo(b, true, true);
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString());
    EXPECT_EQ(Label(MainForm::StatusSlot::CrossFile), QString());
    // Back on the first file, the same caret position tracks anew.
    Left()->SwitchTo(a, true, true);
    Caret(ed, At(ed, "sig_a", 2));
    EXPECT_EQ(Marks(ed).size(), 1u);
}

TEST(SignalSummary, DeclarationKindsAndWidths) {
    struct Row {
        const char* text;
        const char* word;
        const char* summary;
    } rows[] = {
        {"input [WIDTH-1:0] a;", "a", "input [WIDTH-1:0]"},
        {"  reg [3:0] cnt;", "cnt", "reg 4bit"},
        {"parameter W = 8;", "W", "param 1bit"},
        {"assign y = 1;", "y", "NoDeclare"},
        {"output signed reg [0:15] d,", "d", "output 16bit"},
        {"output reg signed [0:15] e,", "e", "NoDeclare"},  // "signed" goes before the range only
        {"wire [7:0] x;\ninput x;", "x", "input 1bit"},  // a port wins over an earlier net
        {"input [99999999999:0] big;", "big", "input [99999999999:0]"},
        {"logic\tL;", "l", "logic 1bit"},
    };
    MainForm* form = nullptr;
    auto w = std::make_unique<panes_test::Window>();
    form = w.get();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(form->ParseSignalInfo(QString::fromUtf8(r.text), QString::fromUtf8(r.word)), QString::fromUtf8(r.summary));
    }
    // In Verilog the word and the keywords as spelled ("INPUT" is a name); elsewhere in any case.
    struct Cased {
        const char* text;
        const char* word;
        const char* exact;
        const char* ignoring;
    } cased[] = {
        {"input [7:0] M_VALID;\nreg m_valid;", "m_valid", "reg 1bit", "input 8bit"},
        {"INPUT [3:0] Sig;", "Sig", "NoDeclare", "input 4bit"},
        {"Input [7:0] w;\nwire w;", "w", "wire 1bit", "input 8bit"},
        {"wire sig;\nparameter SIG = 1;", "SIG", "param 1bit", "wire 1bit"},
        {"reg Abc;", "abc", "NoDeclare", "reg 1bit"},
    };
    for (const Cased& r : cased) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromUtf8(r.text), word = QString::fromUtf8(r.word);
        EXPECT_EQ(form->ParseSignalInfo(text, word, true), QString::fromUtf8(r.exact));
        EXPECT_EQ(form->ParseSignalInfo(text, word, false), QString::fromUtf8(r.ignoring));
    }
    const char* widths[][2] = {{"[7:0]", "8"}, {"[0:15]", "16"}, {"[N:0]", "0"}, {"[3 : 3]", "1"}, {"[ 3:3]", "0"}, {"[4294967296:0]", "0"}};
    for (const auto& r : widths) EXPECT_EQ(MainForm::ParseBitWidth(QString::fromUtf8(r[0])), QString::fromUtf8(r[1]).toInt()) << r[0];
}

namespace {

// The answers of a search in the whole decoded text, as the tracking gave them before it read the
// editor's bytes: hits (byte runs), the hits not after a ".", and the summary.
struct WholeTextAnswer {
    std::vector<std::pair<qsizetype, qsizetype>> hits;
    int notAfterDot = 0;
    QString summary;
};

WholeTextAnswer SearchWholeText(MainForm& form, const QString& text, const QString& word, bool exact, int cap) {
    WholeTextAnswer a;
    const HdlTextCleaner::Ranges comments = HdlTextCleaner::FindCommentRanges(text);
    const std::vector<int> map = FileUtil::BuildCharToByteMap(text);
    const auto bytes = [&](qsizetype i) { return qsizetype(map[size_t(i)]); };
    const auto take = [&](qsizetype pos) {
        if (HdlTextCleaner::IsInComment(pos, comments)) return true;
        a.hits.emplace_back(bytes(pos), bytes(pos + word.size()));
        if (pos == 0 || text[pos - 1] != u'.') ++a.notAfterDot;
        return int(a.hits.size()) < cap;
    };
    if (exact) {
        // The same walk with the word compared as spelled.
        for (qsizetype pos = text.indexOf(word); pos >= 0;) {
            const bool before = pos > 0 && CondCompAnalyzer::IsIdentChar(text[pos - 1]);
            const bool after = pos + word.size() < text.size() && CondCompAnalyzer::IsIdentChar(text[pos + word.size()]);
            if (before || after) {
                pos = text.indexOf(word, pos + 1);
                continue;
            }
            if (!take(pos)) break;
            pos = text.indexOf(word, pos + word.size());
        }
    } else {
        WholeWords::ForEach(text, word, take);
    }
    a.summary = form.ParseSignalInfo(text, word, exact);
    return a;
}

// Pieces of HDL text: names in several cases, non-ASCII text, comments, strings, declarations.
QString RandomDocument(std::mt19937& rng) {
    static const char* const kPieces[] = {
        "sig", "Sig", "SIG", "sig_a", "data", "DATA", "d_q", "x1", "éa", "ÉA", "时钟", "ü", "😀", " ", " ", "  ",
        "\n", "\n", "\r\n", "\n\n", ".", ";", ",", "(", ")", "[7:0]", "[W-1:0]", "[0:15]", "=", " = ", "//", "/*",
        "*/", "\"", "\\", "input ", "output ", "inout ", "reg ", "wire ", "logic ", "parameter ", "localparam ",
        "signed ", "unsigned ", "INPUT ", "assign ", "\t", "\n  ,input ", "\n(output ", "\n,\n input "};
    const int count = 10 + int(rng() % 120);
    QString text;
    for (int i = 0; i < count; ++i) text += QString::fromUtf8(kPieces[rng() % std::size(kPieces)]);
    return text;
}

// A byte position of `ed` on a character boundary.
int RandomPosition(Sci& ed, std::mt19937& rng) {
    const QString text = ed.Text();
    qsizetype i = text.isEmpty() ? 0 : qsizetype(rng() % (text.size() + 1));
    if (i < text.size() && text[i].isLowSurrogate()) --i;
    return int(QStringView(text).left(i).toUtf8().size());
}

}  // namespace

// The search in the editor's bytes gives the whole text's answers, with the component's gap
// anywhere, after random edits, for words compared as spelled and ignoring case; so does the
// editor's index, kept through the edits from one search to the next.
TEST(CaretWordInPlace, EqualsTheWholeTextSearchOverRandomDocumentsAndEdits) {
    panes_test::Window form;
    Sci ed;
    CaretWordIndex* index = CaretWordIndex::For(&ed);
    std::mt19937 rng(4711);
    static const char* const kWords[] = {"sig", "Sig", "SIG", "sig_a", "data", "d_q", "x1", "éa", "ÉA", "时钟"};
    int searches = 0;
    for (int round = 0; round < 300; ++round) {
        if (round % 10 == 0) ed.SetText(RandomDocument(rng));
        for (int edit = int(rng() % 4); edit > 0; --edit) {
            const int at = RandomPosition(ed, rng);
            if (rng() % 3 == 0) {
                const int to = RandomPosition(ed, rng);
                ed.DF(SB::SCI_DELETERANGE, uintptr_t(std::min(at, to)), std::abs(to - at));
            } else {
                ed.InsertText(at, RandomDocument(rng).left(int(rng() % 12)));
            }
        }
        const QString text = ed.Text();
        const Sci::BytesInPlace in = ed.TextInPlace();
        const DocBytes doc{in.before, in.after, in.gap, in.size};
        const QString word = QString::fromUtf8(kWords[rng() % std::size(kWords)]);
        for (const bool exact : {true, false}) {
            for (const int cap : {2, 5000}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " word " << word.toStdString() << " exact "
                                                << exact << " cap " << cap << " text " << text.toStdString());
                const WholeTextAnswer want = SearchWholeText(form, text, word, exact, cap);
                const WordOccurrences::Result got = WordOccurrences::Find(doc, word, exact, cap);
                ASSERT_EQ(got.Hits, want.hits);
                ASSERT_EQ(got.NotAfterDot, want.notAfterDot);
                ASSERT_EQ(form.ParseSignalInfo(doc, got.All, word, exact), want.summary);
                const qsizetype caret = 1 + qsizetype(rng() % std::max<qsizetype>(1, word.toUtf8().size() - 1));
                const qsizetype wordAt = rng() % 2 ? qsizetype(rng() % (doc.size + 1)) : -1;
                const WordOccurrences::Result kept = index->Find(doc, word, exact, cap, caret, wordAt);
                ASSERT_EQ(kept.Hits, want.hits);
                ASSERT_EQ(kept.NotAfterDot, want.notAfterDot);
                ASSERT_EQ(kept.All, got.All);
                searches += exact;
            }
        }
    }
    // The kept places served most searches of the same word through the edits.
    EXPECT_LT(index->FullScans(), searches / 2);
}

// A lower-case register behind an upper-case port: in a Verilog document each is its own name.
TEST_F(CaretTracking, VerilogNamesCompareAsSpelledVhdlNamesIgnoreCase) {
    Sci* ed = LeftEd();
    Load(ed, QStringLiteral(
                 "module c(input clk, input i_valid, input [3:0] S_DATA, output wire M_VALID, output reg [3:0] q);\n"
                 "reg m_valid; reg [3:0] s_data;\n"
                 "initial m_valid = 0;\n"
                 "always @(posedge clk) m_valid <= i_valid;\n"
                 "assign M_VALID = m_valid;\n"
                 "always @(*) s_data = S_DATA;\n"
                 "always @(posedge clk) q <= M_VALID ? s_data : 4'd0;\n"
                 "endmodule\n"));
    const QByteArray bytes = ed->TextBytes();
    Runs lower;
    for (qsizetype p = bytes.indexOf("m_valid"); p >= 0; p = bytes.indexOf("m_valid", p + 1))
        lower.emplace_back(int(p), int(p) + 7);
    ASSERT_EQ(lower.size(), 4u);
    Caret(ed, At(ed, "reg m_valid", 6));
    EXPECT_EQ(Marks(ed), lower);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("m_valid: 4"));
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("reg 1bit"));
    // Alt+N steps through those four only.
    for (const auto& [start, end] : lower) {
        w->NextTrackedSignal();
        EXPECT_EQ(ed->CurrentPosition(), start);
    }
    // So does the jump to the next occurrence.
    w->JumpHorizontalAt(ed, QStringLiteral("m_valid"), lower[0].first, false);
    EXPECT_EQ(ed->CurrentPosition(), lower[1].first);
    EXPECT_TRUE(Label(MainForm::StatusSlot::Main).contains(QStringLiteral(" 2/4 @"))) << Label(MainForm::StatusSlot::Main).toStdString();
    Caret(ed, At(ed, "M_VALID", 2));
    EXPECT_EQ(Marks(ed).size(), 3u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("M_VALID: 3"));
    // A port of the module header is no declaration line of its own.
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("NoDeclare"));
    Caret(ed, At(ed, "reg [3:0] s_data", 12));
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("s_data: 3"));
    // Its declaration is not the first on its line.
    EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QStringLiteral("NoDeclare"));

    // VHDL is case-insensitive: «Sig» and «sig» are one name.
    Load(ed, QStringLiteral("architecture rtl of e is\n  signal Sig : std_logic;\nbegin\n  sig <= '1';\n"
                            "  q <= SIG;\nend architecture;\n"),
         SciRes::LexerContainer);
    Caret(ed, At(ed, "signal Sig", 8));
    EXPECT_EQ(Marks(ed).size(), 3u);
    EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("Sig: 3"));
    w->JumpHorizontalAt(ed, QStringLiteral("Sig"), At(ed, "Sig"), false);
    EXPECT_EQ(ed->CurrentPosition(), At(ed, "sig <="));
    EXPECT_TRUE(Label(MainForm::StatusSlot::Main).contains(QStringLiteral(" 2/3 @"))) << Label(MainForm::StatusSlot::Main).toStdString();
}

namespace {

// Every kept position outside comments reads the text behind it as a reading from the start does,
// at the position itself and at random ones behind it.
void ExpectCheckpointsHold(const DocBytes& doc, const std::vector<qsizetype>& checkpoints, std::mt19937& rng) {
    for (const qsizetype c : checkpoints) {
        std::vector<qsizetype> probes{c};
        for (int k = 0; k < 40; ++k) probes.push_back(c + qsizetype(rng() % std::max<qsizetype>(1, doc.size - c)));
        std::sort(probes.begin(), probes.end());
        CommentCursor whole(doc), from(doc, c);
        for (const qsizetype p : probes) ASSERT_EQ(from.InComment(p), whole.InComment(p)) << "kept " << c << " at " << p;
    }
}

std::vector<qsizetype> PlacesOf(const DocBytes& doc, const QByteArray& part) {
    std::vector<qsizetype> at;
    for (qsizetype p = doc.Find(0, part); p >= 0; p = doc.Find(p + 1, part)) at.push_back(p);
    return at;
}

}  // namespace

// A document large enough for the index to keep positions outside comments: edits that open and
// close comments and strings before, between and after the word's places give the whole text's
// answers; the kept places are those of a fresh search, the kept positions read as from the start,
// and those behind an edit that touches no comment or string stay.
TEST(CaretWordInPlace, KeptPositionsFollowEditsOfALargeDocument) {
    panes_test::Window form;
    Sci ed;
    CaretWordIndex* index = CaretWordIndex::For(&ed);
    std::mt19937 rng(99);
    QString text;
    while (text.size() < 3 * CommentCursor::kCheckpointBytes) {
        text += RandomDocument(rng);
        if (rng() % 40 == 0) text += QStringLiteral(" needle_q ");
    }
    ed.SetText(text);
    static const char* const kEdits[] = {"/*", "*/", "//", "\"", "\\", "\n", "x", "x", "ab", " needle_q ",
                                         "needle_q", "é"};
    int carried = 0;
    for (int round = 0; round < 60; ++round) {
        const QString now = ed.Text();
        const Sci::BytesInPlace in = ed.TextInPlace();
        const DocBytes doc{in.before, in.after, in.gap, in.size};
        for (const QString word : {QStringLiteral("needle_q"), QStringLiteral("eedle_")}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " word " << word.toStdString());
            const WholeTextAnswer want = SearchWholeText(form, now, word, true, 5000);
            const WordOccurrences::Result got = index->Find(doc, word, true, 5000, 3);
            ASSERT_EQ(got.Hits, want.hits);
            ASSERT_EQ(got.NotAfterDot, want.notAfterDot);
            if (!index->Part().isEmpty()) ASSERT_EQ(index->PartPlaces(), PlacesOf(doc, index->Part()));
            ExpectCheckpointsHold(doc, index->Checkpoints(), rng);
            if (HasFatalFailure()) return;
        }
        // Half of the edits land just before a kept position.
        const std::vector<qsizetype> before = index->Checkpoints();
        int at = RandomPosition(ed, rng);
        if (!before.empty() && rng() % 2) {
            const qsizetype c = before[rng() % before.size()] - qsizetype(rng() % 16);
            at = int(ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(std::max<qsizetype>(c, 0) + 1)));
        }
        if (rng() % 4 == 0) {
            // Up to eight characters, whole.
            int to = at;
            for (int k = int(rng() % 8); k > 0; --k) to = int(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(to)));
            ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), to - at);
        } else {
            ed.InsertText(at, QString::fromUtf8(kEdits[rng() % std::size(kEdits)]));
        }
        const std::vector<qsizetype> kept = index->Checkpoints();
        carried += std::any_of(kept.begin(), kept.end(), [&](qsizetype c) { return c > at; });
    }
    EXPECT_LT(index->FullScans(), 10);
    EXPECT_GT(carried, 10);
}

// Keys typed at a caret inside a word and deleted before it, with now and then changes elsewhere:
// after each the index, which keeps the part of the word beside the caret, finds what a fresh
// search finds, and keeps the places of its part that a fresh search gives.
TEST(CaretWordInPlace, TypingInsideAWordFindsWhatAFreshSearchFinds) {
    Sci ed;
    CaretWordIndex* index = CaretWordIndex::For(&ed);
    std::mt19937 rng(5);
    static const char* const kTyped[] = {"s", "i", "g", "_", "1", "q", "x", "/", "\"", " ", "é"};
    static const char* const kElsewhere[] = {"sig", "ig", "g_a", "sx", "q"};
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int i = 0; i < 2; ++i) text += RandomDocument(rng);
        ed.SetText(text);
        int caret = -1;
        for (int key = 0; key < 30; ++key) {
            const QByteArray bytes = ed.TextBytes();
            const auto ident = [&](qsizetype i) {
                if (i < 0 || i >= bytes.size()) return false;
                const char c = bytes[i];
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            };
            if (caret < 0 || !ident(caret - 1) || !ident(caret)) {
                caret = -1;
                for (int tries = 0; tries < 200 && caret < 0; ++tries) {
                    const int at = 1 + int(rng() % std::max<qsizetype>(1, bytes.size()));
                    if (ident(at - 1) && ident(at)) caret = at;
                }
                if (caret < 0) break;
            }
            qsizetype start = caret, end = caret;
            while (ident(start - 1)) --start;
            while (ident(end)) ++end;
            const QString word = QString::fromLatin1(bytes.mid(start, end - start));
            SCOPED_TRACE(testing::Message() << "round " << round << " key " << key << " word " << word.toStdString()
                                            << " caret " << caret - start << " text " << bytes.constData());
            const Sci::BytesInPlace in = ed.TextInPlace();
            const DocBytes doc{in.before, in.after, in.gap, in.size};
            // Half the rounds tell the index where the word stands, so that it keeps the rarer side.
            const WordOccurrences::Result got = index->Find(doc, word, true, 5000, caret - start, round % 2 ? start : -1);
            const WordOccurrences::Result want = WordOccurrences::Find(doc, word, true, 5000);
            ASSERT_EQ(got.Hits, want.Hits);
            ASSERT_EQ(got.All, want.All);
            if (!index->Part().isEmpty()) ASSERT_EQ(index->PartPlaces(), PlacesOf(doc, index->Part()));
            // Changes elsewhere land most often right before or after another place of the part,
            // where they may make or break an occurrence of the word.
            const QByteArray part = index->Part();
            const std::vector<qsizetype> places = index->PartPlaces();
            const qsizetype j = word.toLatin1().indexOf(part);
            int at = RandomPosition(ed, rng);
            bool before = rng() % 2;
            if (!places.empty() && j >= 0 && rng() % 4) {
                const qsizetype q = places[rng() % places.size()];
                at = int(before ? q : q + part.size());
            }
            const unsigned what = rng() % 7;
            if (what == 0) {
                ed.DF(SB::SCI_DELETERANGE, uintptr_t(caret - 1), 1);
                --caret;
            } else if (what == 1) {
                int from = at, to = at;
                for (int k = 1 + int(rng() % 3); k > 0; --k) {
                    if (before) from = int(ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(from)));
                    else to = int(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(to)));
                }
                if (to <= caret || from >= caret) {
                    ed.DF(SB::SCI_DELETERANGE, uintptr_t(from), to - from);
                    if (to <= caret) caret -= to - from;
                }
            } else if (what == 2) {
                // The rest of the word beside the part, or a piece of text.
                const QByteArray w = word.toLatin1();
                QByteArray piece(kElsewhere[rng() % std::size(kElsewhere)]);
                if (j >= 0 && rng() % 2) piece = before ? w.left(j) : w.mid(j + part.size());
                ed.InsertText(at, QString::fromLatin1(piece));
                if (at <= caret) caret += int(piece.size());
            } else {
                const QByteArray typed(kTyped[rng() % std::size(kTyped)]);
                ed.InsertText(caret, QString::fromUtf8(typed));
                caret += int(typed.size());
            }
        }
    }
}

// Of the two sides of the caret the index keeps the one rarer around the word, else the longer:
// a letter typed before a name on every line of a netlist is looked for, not the name.
TEST(CaretWordInPlace, KeepsTheSideOfTheCaretRarerAroundTheWord) {
    struct Row {
        const char* line;  // %1 is the line's number
        const char* site;  // the word on the middle line, where the caret stands after `caret` bytes
        int caret;
        const char* part;
    } rows[] = {
        {"  LUT4 u%1 (.O(n%1));\n", "aLUT4", 1, "a"},
        {"  wire lut_%1;\n", "lut_q", 4, "q"},
        {"  wire n%1;\n", "pqrs", 2, "rs"},  // neither side elsewhere: the longer, the one after the caret on a tie
        {"  wire n%1;\n", "pqz", 2, "pq"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.site);
        QString text;
        for (int i = 0; i < 4000; ++i) {
            text += QString::fromLatin1(r.line).arg(i);
            if (i == 2000) text += QStringLiteral("  wire %1;\n").arg(QString::fromLatin1(r.site));
        }
        Sci ed;
        ed.SetText(text);
        CaretWordIndex* index = CaretWordIndex::For(&ed);
        const qsizetype start = ed.TextBytes().indexOf(QByteArray("wire ") + r.site) + 5;
        const Sci::BytesInPlace in = ed.TextInPlace();
        const DocBytes doc{in.before, in.after, in.gap, in.size};
        const QString word = QString::fromLatin1(r.site);
        EXPECT_EQ(index->Find(doc, word, true, 5000, r.caret, start).Hits, WordOccurrences::Find(doc, word, true, 5000).Hits);
        EXPECT_EQ(index->Part(), QByteArray(r.part));
    }
}

// A change right at a comment's or string's delimiter changes how everything behind it reads: the
// word at the end, far behind the positions kept on the way to it, is found or hidden accordingly.
TEST(CaretWordInPlace, AChangeAtADelimiterReadsWhatFollowsAgain) {
    QString filler;
    while (filler.size() < 2 * CommentCursor::kCheckpointBytes) filler += QStringLiteral("wire w;\n");
    const struct {
        const char* site;
        const char* tail;  // between the filler and the word
        int at;
        const char* insert;  // or, when null, one byte deleted at `at`
        size_t before, after;
    } rows[] = {
        {"a /x* b", "", 3, nullptr, 1, 0},         // "/*" made: the rest is a comment
        {"a / b", "", 3, "*", 1, 0},               // "/*" typed after a lone "/"
        {"/* a */", "", 6, "x", 1, 0},             // "*/" broken: the comment goes on to the end
        {"/* a *x/", "\" */ /*", 6, nullptr, 0, 1},  // the comment is closed early; a string then holds the rest
        {"\"\\x\"", "\" /* ", 2, nullptr, 1, 0},  // the quote is escaped now: the string ends later, the comment opens
        {"\"\\x\"", "\" /* ", 2, "\\", 1, 1},    // the escape takes the "\\": nothing changes behind
        {"wire v;", "", 2, "x", 1, 1},             // plain text: everything behind reads as before
        {"wire v;", "", 2, nullptr, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.site);
        Sci ed;
        CaretWordIndex* index = CaretWordIndex::For(&ed);
        const QString site = QString::fromUtf8(r.site);
        ed.SetText(QStringLiteral("module m;\n") + site + QLatin1Char('\n') + filler + QString::fromUtf8(r.tail) +
                   QStringLiteral("\nassign needle_q = 1;\n") + filler);
        const int at = int(ed.TextBytes().indexOf(r.site)) + r.at;
        const auto find = [&] {
            const Sci::BytesInPlace in = ed.TextInPlace();
            return index->Find(DocBytes{in.before, in.after, in.gap, in.size}, QStringLiteral("needle_q"), true, 5000, 3);
        };
        ASSERT_EQ(find().Hits.size(), r.before);
        if (r.insert) ed.InsertText(at, QString::fromUtf8(r.insert));
        else ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), 1);
        EXPECT_EQ(find().Hits.size(), r.after);
    }
}

// Where a line comment ends rests on the byte at its end: "/*" typed right there stays in it.
TEST(CaretWordInPlace, AnEditAtAKeptPositionReadsTheCommentAgain) {
    Sci ed;
    CaretWordIndex* index = CaretWordIndex::For(&ed);
    // The comment ends one piece of reading past a kept position: its end is kept as well.
    QString text;
    while (text.size() + 8 <= 2 * CommentCursor::kCheckpointBytes - 2) text += QStringLiteral("wire w;\n");
    text += QString(2 * CommentCursor::kCheckpointBytes - 2 - text.size(), u' ');
    text += QStringLiteral("// c\nassign needle_q = 1;\n");
    ed.SetText(text);
    const auto find = [&] {
        const Sci::BytesInPlace in = ed.TextInPlace();
        return index->Find(DocBytes{in.before, in.after, in.gap, in.size}, QStringLiteral("needle_q"), true, 5000, 3);
    };
    ASSERT_EQ(find().Hits.size(), 1u);
    ed.InsertText(int(ed.TextBytes().indexOf("// c\n")) + 4, QStringLiteral("/*"));
    EXPECT_EQ(find().Hits.size(), 1u);
}

// A file reopened after another program changed it at the same size (two names of one length
// swapped): the caret word is counted, marked and summarised in the new text. The twin without
// the change counts as before.
TEST_F(CaretTracking, AReopenedFileChangedOutsideAtTheSameSizeIsTrackedAnew) {
    const QByteArray before = "module m;\n  wire [3:0] alpha;\n  // gamma\n  reg gamma;\n"
                              "  assign alpha = gamma;\n  assign y = alpha;\nendmodule\n";
    QByteArray after = before;
    after.replace("alpha", "@@@@@").replace("gamma", "alpha").replace("@@@@@", "gamma");
    ASSERT_EQ(after.size(), before.size());
    struct Case {
        const char* name;
        bool changed;
        int count;
        const char* summary;
    };
    for (const Case& c : {Case{"unchanged", false, 3, "wire 4bit"}, Case{"same size", true, 2, "reg 1bit"}}) {
        SCOPED_TRACE(c.name);
        const QString path = OpenOld(QStringLiteral("same.v"), before);
        Sci* ed = LeftEd();
        Caret(ed, At(ed, "] alpha", 3));
        ASSERT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("alpha: 3"));
        ASSERT_TRUE(Left()->CloseTab(Left()->FindTabByPath(path)));
        if (c.changed) ChangeOnDisk(path, after);
        w->OpenOrSwitchFile(path);
        Settle();
        ASSERT_EQ(ed->TextBytes(), c.changed ? after : before);
        const int at = c.changed ? At(ed, "reg alpha", 5) : At(ed, "] alpha", 3);
        Caret(ed, at);
        EXPECT_EQ(Label(MainForm::StatusSlot::Main), QStringLiteral("alpha: %1").arg(c.count));
        EXPECT_EQ(Marks(ed).size(), size_t(c.count));
        EXPECT_EQ(Label(MainForm::StatusSlot::Signal), QString::fromUtf8(c.summary));
        ASSERT_TRUE(Left()->CloseTab(Left()->FindTabByPath(path)));
    }
}
