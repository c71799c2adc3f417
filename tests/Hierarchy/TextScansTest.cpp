#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/TextScans.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A large design text: `units` copies of a module that instantiates a child, each connecting
// the names of the unit's own list.
QString Design(const QStringList& lines, int units) {
    QString out;
    for (int k = 0; out.size() < TextScans::kKeptFrom * 2 || k < units; ++k) {
        out += QStringLiteral("module top_%1 (input clk, output q);\n").arg(k);
        for (const QString& l : lines) out += l + u'\n';
        out += QStringLiteral("endmodule\n");
    }
    return out;
}

// A copy in a buffer of its own: asked about, it is scanned afresh.
QString Fresh(const QString& text) { return QString(text.constData(), text.size()); }

struct Answers {
    bool inst;
    QString dir;
    int count;
    bool operator==(const Answers&) const = default;
};

Answers Ask(const QString& text, const QString& sig) {
    return {SignalTracker::IsSignalInAnyInstPort(text, sig), SignalTracker::FindSignalDirection(text, sig),
            SignalTracker::CountSignalInFile(text, sig)};
}

const QStringList kLines = {
    QStringLiteral("  wire a, b;"),
    QStringLiteral("  sub u_sub (.p(a), .r(clk));"),
    QStringLiteral("  // sub u_c (.p(b));"),
    QStringLiteral("  assign q = \"b\" == a;"),
    QStringLiteral("  input d;"),
    QStringLiteral("  leaf #(.W(8)) u_leaf\n    (b, d);"),
    QStringLiteral("`ifdef NEVER\n  sub u_off (.p(e));\n`endif"),
};

}  // namespace

TEST(TextScans, AskedAgainAboutAnUnchangedTextDoesNotCleanIt) {
    // The queries that read the whole cleaned text.
    const SignalTracker::WholeTextReading whole;
    TextScans::Clear();
    const QString text = Design(kLines, 4);
    const long long start = TextScans::Cleanings();
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(text, QStringLiteral("a")));
    EXPECT_EQ(TextScans::Cleanings(), start + 1);
    // The same text again, through a shared copy, for the same name and for others.
    const QString shared = text;
    for (const char* sig : {"a", "b", "clk", "e", "nowhere"}) {
        (void)SignalTracker::IsSignalInAnyInstPort(shared, QString::fromLatin1(sig));
        (void)SignalTracker::FindSignalDirection(shared, QString::fromLatin1(sig));
    }
    EXPECT_EQ(TextScans::Cleanings(), start + 1);
    // An edit makes another text, cleaned once.
    QString edited = text;
    edited.replace(QStringLiteral(".p(a)"), QStringLiteral(".p(x)"));
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(edited, QStringLiteral("x")));
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(edited, QStringLiteral("x")));
    EXPECT_EQ(TextScans::Cleanings(), start + 2);
}

TEST(TextScans, AnswersFollowEdits) {
    struct Row {
        const char* from;
        const char* to;
        const char* sig;
        Answers before, after;
    } rows[] = {
        {".p(a)", ".p(x)", "a", {true, "", 0}, {false, "", 0}},                     // the connection goes
        {".p(a)", ".p(x)", "x", {false, "", 0}, {true, "", 0}},
        {"  input d;", "  output d;", "d", {true, "input", 0}, {true, "output", 0}},  // direction changes
        {"// sub u_c", "sub u_c", "b", {true, "", 0}, {true, "", 0}},              // uncommented
        {"`ifdef NEVER", "`ifndef NEVER", "e", {false, "", 0}, {true, "", 0}},     // the branch is read
        {"(b, d)", "(c, d)", "b", {true, "", 0}, {false, "", 0}},                  // positional
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.to);
        QString text = Design(kLines, 4);
        const QString sig = QString::fromLatin1(r.sig);
        Answers before = Ask(text, sig);
        EXPECT_EQ(before, Ask(Fresh(text), sig));
        EXPECT_EQ(before.inst, r.before.inst);
        EXPECT_EQ(before.dir, r.before.dir);
        // Edited in place: the store's hold makes the edit a new buffer.
        text.replace(QString::fromLatin1(r.from), QString::fromLatin1(r.to));
        const Answers after = Ask(text, sig);
        EXPECT_EQ(after, Ask(Fresh(text), sig));
        EXPECT_EQ(after.inst, r.after.inst);
        EXPECT_EQ(after.dir, r.after.dir);
    }
}

// Over random edit sequences the kept answers equal those of a text scanned afresh.
TEST(TextScans, KeptAnswersEqualFreshOnesOverEdits) {
    std::mt19937 rng(83);
    const QStringList pool = kLines + QStringList{QStringLiteral("  sub u_%1 (.p(%2));"), QStringLiteral("  output %2;"),
                                                  QStringLiteral("  /* sub u_%1 (.p(%2)); */"), QStringLiteral("  assign %2 = 1;")};
    const QStringList names = {"a", "b", "c", "d", "clk", "q"};
    QStringList lines = kLines;
    QString text = Design(lines, 2);
    for (int step = 0; step < 40; ++step) {
        const int at = int(rng() % (lines.size() + 1));
        if (rng() % 3 == 0 && !lines.isEmpty()) lines.removeAt(at % lines.size());
        else
            lines.insert(at, QString(pool[rng() % pool.size()])
                                 .replace(QStringLiteral("%1"), QString::number(step))
                                 .replace(QStringLiteral("%2"), names[rng() % names.size()]));
        text = Design(lines, 2);
        for (int again = 0; again < 2; ++again)
            for (const QString& n : names) {
                SCOPED_TRACE(step);
                EXPECT_EQ(Ask(text, n), Ask(Fresh(text), n));
            }
    }
}

TEST(TextScans, CompiledTextKeptPerUnchangedText) {
    FileSetReading reading;
    reading.MacrosBefore.insert(QStringLiteral("/d/a.v"), MacroTable{});
    QString text = Design(kLines, 4);
    const QString first = reading.Compiled(QStringLiteral("/d/a.v"), text);
    EXPECT_FALSE(first.contains(QStringLiteral("u_off")));
    const QString again = reading.Compiled(QStringLiteral("/d/a.v"), text);
    EXPECT_EQ(again.constData(), first.constData());  // the kept one, not made again
    text.replace(QStringLiteral("`ifdef NEVER"), QStringLiteral("`ifndef NEVER"));
    EXPECT_TRUE(reading.Compiled(QStringLiteral("/d/a.v"), text).contains(QStringLiteral("u_off")));
    // A copy of the reading keeps nothing of the original's.
    const FileSetReading copy = reading;
    EXPECT_NE(copy.Compiled(QStringLiteral("/d/a.v"), text).constData(), first.constData());
}
