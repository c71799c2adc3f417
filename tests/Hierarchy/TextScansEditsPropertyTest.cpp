#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/TextScans.h"
#include "Hierarchy/WholeWords.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A design long enough for the store to keep its scans.
QString Units(int copies) {
    static const char* unit =
        "module top_%1 (input clk, output [3:0] q, inout b_);\n"
        "  wire a, b; // a b_ \"q\"\n"
        "  /* sub u_c (.p(a)); */\n"
        "  sub #(.W(8)) u_%1 (.p(a), .r(clk), .s(\"b\"));\n"
        "  leaf u_l (b, q);\n"
        "  assign q = \"a // b\" == a;\r\n"
        "`ifdef NEVER\n  sub u_off (.p(e));\n`endif\n"
        "  always @(*) if (b) q <= 0;\n"
        "endmodule\n";
    QString out;
    for (int k = 0; k < copies; ++k) out += QString::fromLatin1(unit).arg(k);
    return out;
}

bool InCleanText(const QString& text, const QString& name) {
    bool found = false;
    WholeWords::ForEachExact(HdlTextCleaner::CleanCompiled(text), name, [&](qsizetype) { return !(found = true); });
    return found;
}

// The same text in a buffer of its own, whose scans are new.
QString Fresh(const QString& text) { return QString(text.constData(), text.size()); }

const QStringList kNames = {"a", "b", "b_", "e", "q", "clk", "p", "sub", "u_l", "W"};

}  // namespace

// Over random edits (comment and string openers and closers, line ends, parentheses, port and
// instance text, conditionals, plain deletions), each text's ranges taken from those of the text
// before it equal those of a fresh reading; what the scans tell without cleaning equals what the
// cleaned text shows, and the signal queries that use it answer as over a text cleaned first.
TEST(TextScansEdits, AnswersWithoutCleaningEqualThoseOfTheCleanedText) {
    TextScans::Clear();
    const long long derived = TextScans::Derivations();
    const QStringList inserts = {"/*", "*/", "//", "\"", "\\", "\r\n", "\n", "\r", "(", ")", ",", ".p(a)",
                                 "sub u_x (", " b ", "a", "_", "`ifdef X\n", "`endif\n", "`else\n", "input ",
                                 "module m (", ";", "(* k *)", "leaf u_y (.*);", "e"};
    std::mt19937 rng(8320);
    QString text = Units(90);
    ASSERT_GE(text.size(), TextScans::kKeptFrom);
    for (int step = 0; step < 160; ++step) {
        const qsizetype at = qsizetype(rng() % (text.size() + 1));
        if (rng() % 3 == 0) text.remove(at, 1 + rng() % 8);
        else text.insert(at, inserts[rng() % inserts.size()]);
        SCOPED_TRACE(step);
        const std::shared_ptr<TextScans::Scans> scans = TextScans::Of(text);
        for (const QString& n : kNames) EXPECT_EQ(scans->Shows(n), InCleanText(text, n)) << n.toStdString();
        EXPECT_EQ(scans->Comments(), HdlTextCleaner::FindCommentRanges(text));
        EXPECT_EQ(scans->Strings(), HdlTextCleaner::FindStringRanges(text));
        EXPECT_EQ(scans->Clean(), HdlTextCleaner::CleanCompiled(text));
        // The queries over a copy whose scans have no cleaned text yet, and over one cleaned first.
        const QString unread = Fresh(text), cleaned = Fresh(text);
        (void)TextScans::Of(cleaned)->Clean();
        for (const QString& n : kNames) {
            EXPECT_EQ(SignalTracker::IsSignalInAnyInstPort(unread, n), SignalTracker::IsSignalInAnyInstPort(cleaned, n))
                << n.toStdString();
            EXPECT_EQ(SignalTracker::IsSignalInExternalInst(unread, n, {QStringLiteral("leaf")}),
                      SignalTracker::IsSignalInExternalInst(cleaned, n, {QStringLiteral("leaf")}))
                << n.toStdString();
        }
    }
    EXPECT_GE(TextScans::Derivations(), derived + 160);
}

// An edit that opens a comment or a string reads the text again up to where both readings agree;
// one far from the next comment keeps all the others.
TEST(TextScansEdits, EditedTextReadAgainOnlyToWhereItAgrees) {
    const struct {
        const char* find;
        const char* put;
    } rows[] = {{"wire a, b;", "wire a, /* b;"}, {"wire a, b;", "wire a, \"b;"}, {"*/\n  sub #", "\n  sub #"},
                {"leaf u_l (b, q);", "leaf u_l (b, q);\r\n"}, {"assign q", "// assign q"}, {"wire a", "wire aa"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.put);
        TextScans::Clear();
        const QString text = Units(90);
        (void)TextScans::Of(text)->Comments();
        for (const int at : {0, 45, 89}) {
            QString edited = text;
            const qsizetype p = edited.indexOf(QString::fromLatin1(r.find), edited.indexOf(QStringLiteral("top_%1 ").arg(at)));
            edited.replace(p, qsizetype(strlen(r.find)), QString::fromLatin1(r.put));
            const long long before = TextScans::Derivations();
            const std::shared_ptr<TextScans::Scans> scans = TextScans::Of(edited);
            EXPECT_EQ(TextScans::Derivations(), before + 1);
            EXPECT_EQ(scans->Comments(), HdlTextCleaner::FindCommentRanges(edited));
            EXPECT_EQ(scans->Clean(), HdlTextCleaner::CleanCompiled(edited));
        }
    }
}

TEST(TextScansEdits, NameShownOnlyWhereTheCleaningLeavesIt) {
    struct Row {
        const char* text;
        const char* name;
        bool shown;
    } rows[] = {
        {"wire a; // b\n", "b", false},         // in a comment
        {"x = \"b\";\n", "b", false},           // in a string
        {"x = a/*c*/b;\n", "b", true},          // a comment right before it
        {"x = ab;\n", "b", false},              // part of a longer name
        {"x = \"s\"b;\n", "b", true},           // a string right before it
        {"`ifdef N\n b\n`endif\n", "b", false},  // a branch not read
        {"`ifndef N\n b\n`endif\n", "b", true},
        {"/* open\n b\n", "b", false},          // a block comment never closed
        {"b", "b", true},                       // the whole text
        {"a b", "a b", true},                   // a name with a blank is read from the cleaned text
        {"a b", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromLatin1(r.text);
        EXPECT_EQ(TextScans::Of(text)->Shows(QString::fromLatin1(r.name)), r.shown);
    }
}
