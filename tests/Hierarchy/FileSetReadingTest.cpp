// Signal queries, port maps, tracking and jumps read a file of a set as the module tree does: with
// the filelist's defines, those of earlier files and of included headers.
#include "Text/CondCompAnalyzer.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/JumpResolver.h"
#include "Hierarchy/SignalChain.h"
#include "Hierarchy/SignalTracker.h"
#include "Text/SavedText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// The connection of d and the child's port declaration each depend on FAST.
const char* const kTop = "`include \"cfg.vh\"\n"   // 1
                         "module top(input a, output y);\n"  // 2
                         "  wire s_fast, s_slow;\n"          // 3
                         "  child u_c (\n"                   // 4
                         "`ifdef FAST\n"                     // 5
                         "    .d(s_fast),\n"                 // 6
                         "`else\n"                           // 7
                         "    .d(s_slow),\n"                 // 8
                         "`endif\n"                          // 9
                         "    .q(y));\n"                     // 10
                         "endmodule\n";
// With FAST, d is declared on the third line of this text and q is driven by the assign. Without
// it, d is declared on the sixth line and nothing drives q. The expectations below use these
// positions, so a line added here shifts them.
const char* const kChild = "module child(d, q);\n"  // 1
                           "`ifdef FAST\n"          // 2
                           "  input [7:0] d;\n"     // 3
                           "  assign q = d[0];\n"   // 4
                           "`else\n"                // 5
                           "  input d;\n"           // 6
                           "`endif\n"               // 7
                           "  output q;\n"          // 8
                           "endmodule\n";

// The tests work on real files because included headers are looked up on disk. Each test gets its
// own folder, which goes away with the fixture.
class FileSetReadingTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Creates missing folders and replaces a file that exists, so a test can call it again to
    // change a header. The file is closed on return, which means its text is on disk before
    // anything reads it.
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    static QString Read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // The order of files is the order of the set, and it matters: a define in one file reaches the
    // files after it. The module named top is the root.
    HierarchyResult Build(const QStringList& files, const QList<QPair<QString, QString>>& defines,
                          const QStringList& includeDirs) {
        std::vector<SourceUnit> units;
        for (const QString& f : files) units.push_back({f, Read(f)});
        HierarchyBuilder builder;
        builder.Defines = defines;
        builder.IncludeDirs = includeDirs;
        return builder.Build(units, QStringLiteral("top"));
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(FileSetReadingTest, QueriesPortMapsTrackingAndJumpsReadOnlyTheCompiledBranch) {
    struct Row {
        const char* what;
        const char* defines;  // "NAME" blank-separated
        const char* earlier;  // text of a file listed before top.v, or null
        const char* header;   // text of inc/cfg.vh
        bool incdir;
        // Selects every expected value below, so a new row needs only its inputs and this flag.
        bool fast;  // the FAST branch is the compiled one
    } rows[] = {
        {"filelist +define+", "FAST", nullptr, "", true, true},
        {"no define", "", nullptr, "", true, false},
        {"define of an earlier file", "", "`define FAST\n", "", true, true},
        {"define of an included header", "", nullptr, "`define FAST\n", true, true},
        {"header not found without its folder", "", nullptr, "`define FAST\n", false, false},
        {"undefined again by an earlier file", "FAST", "`undef FAST\n", "", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString top = Write(QStringLiteral("rtl/top.v"), kTop);
        const QString child = Write(QStringLiteral("rtl/child.v"), kChild);
        // Written for every row, even when empty, so that a header from the row before cannot leak
        // its define into this one.
        Write(QStringLiteral("inc/cfg.vh"), row.header);
        QStringList files;
        // Placed ahead of top.v, since only an earlier file can change the macros top.v sees.
        if (row.earlier) files << Write(QStringLiteral("rtl/cfg.v"), row.earlier);
        files << top << child;
        QList<QPair<QString, QString>> defines;
        // Skipping empty parts makes the empty string mean no defines rather than one define
        // without a name.
        for (const QString& d : QString::fromUtf8(row.defines).split(u' ', Qt::SkipEmptyParts))
            defines.append({d, QStringLiteral("1")});
        // The header lies in inc while top.v lies in rtl, so without the include folder it is not
        // found and FAST stays undefined.
        const HierarchyResult r =
            Build(files, defines, row.incdir ? QStringList{dir.filePath(QStringLiteral("inc"))} : QStringList{});
        // Points into r, so r has to live as long as the queries that take it.
        const FileSetReading* reading = &r.Reading;
        const QString on = row.fast ? QStringLiteral("s_fast") : QStringLiteral("s_slow");
        const QString off = row.fast ? QStringLiteral("s_slow") : QStringLiteral("s_fast");

        // Text queries.
        const QString topText = reading->Compiled(top, Read(top));
        const QString childText = reading->Compiled(child, Read(child));
        EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(topText, on));
        EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(topText, off));
        // The connected wire is counted at its declaration and at its connection. The other one
        // keeps only its declaration, as its connection is in the branch switched off.
        EXPECT_EQ(SignalTracker::CountSignalInFile(topText, on), 2);
        EXPECT_EQ(SignalTracker::CountSignalInFile(topText, off), 1);
        // The header of the child also names d, yet the line wanted is that of the declaration
        // compiled.
        EXPECT_EQ(SignalTracker::FindSignalLine(childText, QStringLiteral("d")), row.fast ? 3 : 6);
        // The only assign to q sits in the FAST branch.
        EXPECT_EQ(SignalTracker::IsOutputSource(childText, QStringLiteral("q")), row.fast);

        // Port map of the tree.
        const auto topDef =
            std::find_if(r.Modules.begin(), r.Modules.end(), [](const ModuleDef& d) { return d.Name == u"top"; });
        // Stops the test before the end iterator would be dereferenced below. The next check does
        // the same for the first instance.
        ASSERT_NE(topDef, r.Modules.end());
        ASSERT_EQ(topDef->Instances.size(), 1u);
        const InstInfo& inst = topDef->Instances[0];
        EXPECT_EQ(inst.PortMap.Value(u"d").value_or(QString()), on);

        // Tracking from the parent's signal: the child's port role gives its direction.
        const SignalChainResult chain = SignalChainResolver::Resolve(&r.Modules, top, on);
        // The results follow the order of the files passed in, top and then child, which the
        // indexes below rely on.
        const QList<SignalTracker::TrackResult> tracked =
            SignalTracker::TrackCrossFile(on, {top, child}, &chain, top, reading);
        ASSERT_EQ(tracked.size(), 2);
        // The wire feeds an input of the child, so seen from top it goes out.
        EXPECT_EQ(tracked[0].Direction, QStringLiteral("output"));
        EXPECT_EQ(tracked[0].Count, 2);
        // The child knows the signal by its port name, which shows that tracking went through the
        // port map.
        EXPECT_EQ(tracked[1].LocalName, QStringLiteral("d"));
        EXPECT_EQ(tracked[1].FirstLine, row.fast ? 3 : 6);
        // Tracking the child's output: only the compiled branch drives it.
        const SignalChainResult qChain = SignalChainResolver::Resolve(&r.Modules, child, QStringLiteral("q"));
        const QList<SignalTracker::TrackResult> q =
            SignalTracker::TrackCrossFile(QStringLiteral("q"), {child}, &qChain, child, reading);
        ASSERT_EQ(q.size(), 1);
        // The file is listed either way. Without FAST it still declares q but does not drive it.
        EXPECT_EQ(q[0].IsDriver, row.fast);

        // Jumps: down from the connected signal to its connection line, then into the child's
        // declaration; up from the child's port to the connection compiled.
        const QString editorTop = Read(top);
        // Starts from the first line, away from the connection, so the first jump stays in top.v
        // and lands on the connection compiled.
        JumpResolver::JumpTarget t = JumpResolver::Resolve(&r.Modules, top, editorTop, on, false, 1, reading);
        EXPECT_EQ(t.Kind, 1);
        EXPECT_EQ(t.Line, row.fast ? 6 : 8);
        // The line just reached is the new start. From the connection itself the same call goes on
        // into the child.
        t = JumpResolver::Resolve(&r.Modules, top, editorTop, on, false, t.Line, reading);
        EXPECT_EQ(t.Kind, 0);
        EXPECT_EQ(t.File.value_or(QString()), child);
        EXPECT_EQ(t.Line, row.fast ? 3 : 6);
        t = JumpResolver::Resolve(&r.Modules, top, editorTop, off, false, 1, reading);
        EXPECT_EQ(t.Kind, 2);  // no connection compiled: its declaration
        // Both wires are declared together on the third line of top.v, so this holds for either
        // branch.
        EXPECT_EQ(t.Line, 3);
        const int portLine = row.fast ? 3 : 6;
        // The way back up starts at the declaration that is compiled, which depends on the branch,
        // and must end at the same connection the way down passed.
        t = JumpResolver::Resolve(&r.Modules, child, Read(child), QStringLiteral("d"), true, portLine, reading);
        EXPECT_EQ(t.Kind, 0);
        EXPECT_EQ(t.File.value_or(QString()), top);
        EXPECT_EQ(t.Line, row.fast ? 6 : 8);
        EXPECT_TRUE(JumpResolver::CanJumpBackward(&r.Modules, top, on, editorTop, reading));
        // The unconnected wire has no compiled connection to go back through, although the text in
        // the editor still shows one.
        EXPECT_FALSE(JumpResolver::CanJumpBackward(&r.Modules, top, off, editorTop, reading));
        QFile::remove(dir.filePath(QStringLiteral("rtl/cfg.v")));
    }
}

TEST_F(FileSetReadingTest, AFileOfNoSetIsReadAsATextAlone) {
    const QString top = Write(QStringLiteral("rtl/top.v"), kTop);
    const QString child = Write(QStringLiteral("rtl/child.v"), kChild);
    // The same text as the child of the set, in another folder, so only the path can tell the two
    // apart.
    const QString other = Write(QStringLiteral("other/child.v"), kChild);
    const HierarchyResult r = Build({top, child}, {{QStringLiteral("FAST"), QStringLiteral("1")}}, {});
    EXPECT_TRUE(r.Reading.Holds(child));
    EXPECT_FALSE(r.Reading.Holds(other));
    const QString text = Read(other);
    // Both branches of the ifdef stay, as no defines of a set apply to this file.
    EXPECT_EQ(r.Reading.Compiled(other, text), text);
    // A null reading gives the text back too, so callers without a set can use the same call.
    EXPECT_EQ(FileSetReading::Compiled(nullptr, child, text), text);
    // In the set the same text loses the branch FAST switches off, lines kept.
    const QString compiled = r.Reading.Compiled(child, text);
    // Dropped text is blanked rather than removed. Equal length and line count let a position
    // found in the compiled text be used in the editor's text unchanged.
    EXPECT_EQ(compiled.size(), text.size());
    EXPECT_EQ(compiled.count(u'\n'), text.count(u'\n'));
    EXPECT_FALSE(compiled.contains(QLatin1String("input d;")));
    // A text without a backtick comes back as it is, shared.
    const QString plain = QStringLiteral("module p(input a);\nendmodule\n");
    // Compares the addresses of the buffers, not the characters. An equal copy would fail here,
    // because the point is that no new text is built.
    EXPECT_EQ(r.Reading.Compiled(child, plain).constData(), plain.constData());
}

// A change of an included file on disk is seen by the next call, whatever else stayed; an
// include that did not change is not read again.
TEST_F(FileSetReadingTest, AnIncludeChangedOnDiskChangesTheCompiledText) {
    const struct Row {
        const char* what;
        int padding;  // lines after the module
    } rows[] = {{"a small file", 0}, {"a large file", 2000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A second include goes in front so that one header can change while the other stays. The
        // large row adds 2000 lines of 16 bytes, 32000 in all.
        const QByteArray text = "`include \"more.vh\"\n" + QByteArray(kTop) + QByteArray("// padding line\n").repeated(row.padding);
        const QString top = Write(QStringLiteral("rtl/top.v"), text);
        const QString child = Write(QStringLiteral("rtl/child.v"), kChild);
        const QString cfg = Write(QStringLiteral("inc/cfg.vh"), "`define FAST\n");
        Write(QStringLiteral("inc/more.vh"), "`define MORE\n");
        const HierarchyResult r = Build({top, child}, {}, {dir.filePath(QStringLiteral("inc"))});
        const QString saved = Read(top);
        // The first call may read the headers, so the count of reads is taken only after it.
        const QString fast = r.Reading.Compiled(top, saved);
        ASSERT_TRUE(fast.contains(QLatin1String(".d(s_fast)")));
        ASSERT_FALSE(fast.contains(QLatin1String(".d(s_slow)")));
        // The counter is not tied to this reading and keeps running between rows, so only
        // differences from this value mean something.
        const long long reads = SavedText::DiskReads();
        EXPECT_EQ(r.Reading.Compiled(top, saved), fast);
        EXPECT_EQ(SavedText::DiskReads(), reads);

        // The same size, a new time.
        const auto was = std::filesystem::last_write_time(cfg.toStdString());
        // Both defines take 13 bytes, so the size gives no hint of the change.
        Write(QStringLiteral("inc/cfg.vh"), "`define SLOW\n");
        // Setting the time by hand avoids a rewrite so quick that a coarse file clock would give
        // it the old time.
        std::filesystem::last_write_time(cfg.toStdString(), was + std::chrono::seconds(2));
        // The text passed in is the same as before. Only the header on disk can explain a
        // different result.
        const QString slow = r.Reading.Compiled(top, saved);
        EXPECT_TRUE(slow.contains(QLatin1String(".d(s_slow)")));
        EXPECT_FALSE(slow.contains(QLatin1String(".d(s_fast)")));
        EXPECT_EQ(SavedText::DiskReads(), reads + 1);  // cfg.vh alone
        // The new result is settled as well: a further call gives it again without another read.
        EXPECT_EQ(r.Reading.Compiled(top, saved), slow);
        EXPECT_EQ(SavedText::DiskReads(), reads + 1);
    }
}

// The reading of each file of a set is the reading of that file's lines in the whole set written
// out as one text: the set's defines, then every file before it, then the file itself.
TEST_F(FileSetReadingTest, EachFileReadsAsTheSetWrittenOutInOrder) {
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // One generator with a fixed seed runs through all rounds, so a round depends on those before
    // it and cannot be replayed by itself.
    QRandomGenerator rng(20261216);
    // Picks among six directives and a plain wire line. Three names for so many lines make it
    // likely that a condition meets a define or undef of the same name.
    const auto line = [&]() -> QString {
        const QString n = names[rng.bounded(names.size())];
        switch (rng.bounded(7)) {
        case 0: return QStringLiteral("`define ") + n;
        case 1: return QStringLiteral("`undef ") + n;
        case 2: return QStringLiteral("`ifdef ") + n;
        case 3: return QStringLiteral("`ifndef ") + n;
        case 4: return QStringLiteral("`else");
        case 5: return QStringLiteral("`endif");
        default: return QStringLiteral("  wire w%1;").arg(rng.bounded(100));
        }
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<SourceUnit> units;
        QList<QPair<QString, QString>> defines;
        for (const QString& n : names)
            if (rng.bounded(2)) defines.append({n, QStringLiteral("1")});
        const int files = 1 + rng.bounded(4);
        for (int f = 0; f < files; ++f) {
            // Each file closes what it opens, as real files do.
            QStringList lines;
            int open = 0;
            // Zero to eleven lines, so files without any content of their own occur too.
            for (int i = rng.bounded(12); i > 0; --i) {
                QString l = line();
                if (l.startsWith(u"`if")) ++open;
                // An else or endif with nothing open would act on a condition of an earlier file
                // once the texts are joined, so a plain line takes its place. A second else within
                // one condition can still occur.
                if ((l == u"`else" || l == u"`endif") && open == 0) l = QStringLiteral("  assign x = 1;");
                // Comes after the replacement, so only an endif that closes something lowers the
                // count, and it cannot fall below zero.
                if (l == u"`endif") --open;
                lines << l;
            }
            while (open-- > 0) lines << QStringLiteral("`endif");
            // The final line break keeps the next file from being glued to the last line of this
            // one in the joined text.
            units.push_back({QStringLiteral("/d/f%1.v").arg(f), lines.join(u'\n') + u'\n'});
        }
        HierarchyBuilder builder;
        builder.Defines = defines;
        const HierarchyResult r = builder.Build(units, {});

        QString whole;
        for (const auto& [n, v] : defines) whole += QStringLiteral("`define ") + n + u' ' + v + u'\n';
        // Index in the joined text of the first line of the current file, counted from zero. With
        // two defines and a first file of three lines it is 2, then 5 for the second file.
        int first = static_cast<int>(defines.size());
        for (const SourceUnit& u : units) {
            // A new context for each file, so all state comes from the joined text and none from
            // the previous pass.
            CondCompContext alone;
            // The text ends with the current file, because later files must have no say in how it
            // reads.
            const std::vector<bool> all = HdlTextCleaner::SkippedLines(whole + u.Text, &alone);
            const QStringList expected = u.Text.split(u'\n');
            const QStringList got = r.Reading.Compiled(u.Path, u.Text).split(u'\n');
            ASSERT_EQ(got.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const std::size_t at = static_cast<std::size_t>(first + i);
                // Splitting a text that ends in a line break gives one empty part more than it has
                // lines. That last part can lie past the end of the flags, hence the bound.
                const bool skipped = at < all.size() && all[at];
                // Checks both directions: a skipped line must come back blank, and a line that is
                // not skipped must keep its content.
                EXPECT_EQ(got[i].trimmed().isEmpty(), skipped || expected[i].trimmed().isEmpty())
                    << u.Path.toStdString() << ":" << i + 1 << " " << expected[i].toStdString();
            }
            // Joined only after the comparison, and then first moves on by the line breaks, not by
            // the number of split parts, which is one higher.
            whole += u.Text;
            first += static_cast<int>(u.Text.count(u'\n'));
        }
    }
}
