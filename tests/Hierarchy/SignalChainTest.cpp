/*
 * Checks how a signal is followed through the module hierarchy and what is reported for each file.
 * Sources are written to a temporary folder and parsed into module definitions;
 * SignalChainResolver turns these, a start file and a word into a chain of files and local names,
 * and SignalTracker::TrackCrossFile uses the chain to give results per file. Hand-written designs
 * pin exact values for connections, names differing in case, macro instance types and VHDL.
 * Generated designs are then compared with a reference search over the connections they were built
 * from, and with themselves when instance types are written as macros.
 */
#include "Hierarchy/SignalChain.h"
#include "Hierarchy/SignalTracker.h"

#include "common/TestFiles.h"
#include "Text/PathUtil.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyParser.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// top drives sys_clk from a primitive into mid's clk; mid hands clk to leaf's clk_in by name and
// to pos by position; pos declares no direction.
class SignalChain : public ::testing::Test {
protected:
    void SetUp() override {
        top = Add("top.v",
                  "module top(input clk_p);\n"
                  "  wire sys_clk;\n"
                  "  BUFG u_buf (.I(clk_p), .O(sys_clk));\n"
                  "  mid u_mid (.clk(sys_clk), .rst(1'b0));\n"
                  "endmodule\n");
        mid = Add("mid.v",
                  "module mid(input clk, input rst);\n"
                  "  wire done;\n"
                  "  leaf u_leaf (.clk_in(clk), .done(done));\n"
                  "  pos u_pos (clk, rst);\n"
                  "endmodule\n");
        leaf = Add("leaf.v", "module leaf(input clk_in, output done);\n  assign done = clk_in;\nendmodule\n");
        pos = Add("pos.v", "module pos(clk, rst);\nendmodule\n");
    }
    // Puts the text on disk as well as parsing it, because TrackCrossFile is later given paths
    // only, while Resolve works on the parsed modules. The modules pile up in the order of the
    // calls, and the path returned is the one stored with them.
    QString Add(const char* name, const char* text) {
        const QString path = TestFiles::Write(dir, QString::fromLatin1(name), text);
        for (ModuleDef& m : HierarchyParser::Parse(QString::fromUtf8(text), path)) modules.push_back(std::move(m));
        return path;
    }

    QTemporaryDir dir;
    std::vector<ModuleDef> modules;
    QString top, mid, leaf, pos;
};

}  // namespace

// Starting in the middle exercises both directions: up through u_mid to sys_clk in top, down
// through .clk_in(clk) to leaf, and through the first position of u_pos to the first port of pos.
TEST_F(SignalChain, FollowsNamedAndPositionalConnectionsBothWays) {
    const SignalChainResult chain = SignalChainResolver::Resolve(&modules, mid, QStringLiteral("clk"));
    const auto n = [](const QString& p) { return PathUtil::NormPath(p); };
    EXPECT_EQ(chain.Files, (QSet<QString>{n(top), n(mid), n(leaf), n(pos)}));
    EXPECT_EQ(chain.Aliases.value(n(top)), QStringList{"sys_clk"});
    EXPECT_EQ(chain.Aliases.value(n(leaf)), QStringList{"clk_in"});
    EXPECT_EQ(chain.Aliases.value(n(pos)), QStringList{"clk"});
    // A file counts as aliased only if its local name differs from the word asked for. The file
    // pos is in Aliases too, but its name there is clk again, so it is left out.
    EXPECT_EQ(chain.AliasedFiles, (QSet<QString>{n(top), n(leaf)}));
    // Instances are filed under the file of the module they instantiate, not under the file they
    // are written in: u_mid stands in top.v but is found under mid. The lookup here uses the path
    // as given, without NormPath.
    EXPECT_EQ(chain.MatchedInstances.value(mid), QStringList{"u_mid"});
    EXPECT_EQ(chain.MatchedInstances.value(pos), QStringList{"u_pos"});

    // No definitions, or a file that defines none: the start alone.
    for (const SignalChainResult& r : {SignalChainResolver::Resolve(nullptr, mid, QStringLiteral("clk")),
                                       SignalChainResolver::Resolve(&modules, dir.filePath("none.v"), QStringLiteral("clk"))}) {
        EXPECT_EQ(r.Files.size(), 1);
        EXPECT_TRUE(r.AliasedFiles.isEmpty());
    }
}

TEST_F(SignalChain, PerFileResults) {
    // The results follow this list entry by entry, so the repeated file must give the same result
    // twice, and results[i] can be matched with rows[i].
    const QStringList files{top, mid, leaf, pos, mid};  // mid is listed twice
    const SignalChainResult chain = SignalChainResolver::Resolve(&modules, mid, QStringLiteral("clk"));
    const QList<SignalTracker::TrackResult> results = SignalTracker::TrackCrossFile(QStringLiteral("clk"), files, &chain, mid);
    // In mid.v clk counts 3: the port, the value of .clk_in(clk) and the first connection of
    // u_pos; clk_in is another word. The aliased files top and leaf report 0, although their local
    // names do occur there. The port in pos.v has no direction, which sets noDir and the fallback
    // "both".
    struct Row {
        QString file;
        const char* local;
        const char* dir;
        int count;
        bool aliased, driver, noDir;
        const char* fallback;
        QStringList matched;
        // True only for the file given as the current one when the signal is an input of it; the
        // input clk_in of leaf does not count.
        bool inputOfCurrent;
    } rows[] = {
        {top, "sys_clk", "output", 0, true, true, false, "", {}, false},  // a role from mid's input; BUFG drives it
        {mid, "clk", "input", 3, false, false, false, "", {"u_mid"}, true},
        {leaf, "clk_in", "input", 0, true, false, false, "", {"u_leaf"}, false},
        {pos, "clk", "", 1, false, false, true, "both", {"u_pos"}, false},
        {mid, "clk", "input", 3, false, false, false, "", {"u_mid"}, true},
    };
    // Stops before the loop if the sizes differ, because the loop indexes results by the row
    // number.
    ASSERT_EQ(results.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& w = rows[i];
        const SignalTracker::TrackResult& r = results[static_cast<qsizetype>(i)];
        SCOPED_TRACE(w.file.toStdString());
        EXPECT_EQ(r.File, w.file);
        EXPECT_EQ(r.LocalName, QString::fromUtf8(w.local));
        EXPECT_EQ(r.Direction, QString::fromUtf8(w.dir));
        EXPECT_EQ(r.Count, w.count);
        EXPECT_EQ(r.Aliased, w.aliased);
        EXPECT_EQ(r.IsDriver, w.driver);
        EXPECT_EQ(r.AliasedDriver, w.driver && w.aliased);
        EXPECT_EQ(r.NoDirection, w.noDir);
        EXPECT_EQ(r.FallbackDirection, QString::fromUtf8(w.fallback));
        EXPECT_EQ(r.MatchedInstances, w.matched);
        EXPECT_EQ(r.InputOfCurrentFile, w.inputOfCurrent);
    }
    // The net sys_clk is no port of top, so its direction was derived from the port clk it is
    // connected to, under another name.
    EXPECT_TRUE(results[0].PortRoleAliased);

    // The chain passed is still the one for clk, and it holds four files; GND must give nothing
    // even so.
    EXPECT_TRUE(SignalTracker::TrackCrossFile(QStringLiteral("GND"), files, &chain, mid).isEmpty());

    // Without a chain: every file where the word occurs, plainly.
    const QList<SignalTracker::TrackResult> plain = SignalTracker::TrackCrossFile(QStringLiteral("clk"), files, nullptr, mid);
    QStringList got;
    for (const SignalTracker::TrackResult& r : plain)
        got << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(r.File).fileName(), r.LocalName).arg(r.Count).arg(r.Aliased);
    // Here top.v has one hit, the port name in .clk(sys_clk), since sys_clk and clk_p are other
    // words. The file leaf.v holds only clk_in and drops out, and none of the results is aliased.
    EXPECT_EQ(got, (QStringList{"top.v clk 1 0", "mid.v clk 3 0", "pos.v clk 1 0", "mid.v clk 3 0"}));
}

namespace {

// A child that keeps a lower-case register behind an upper-case port, and a parent that has both
// spellings too: m_valid and M_VALID are two signals in each file.
const char* const kChildMixed =
    "module c(input clk, input i_valid, input [3:0] S_DATA, output wire M_VALID, output reg [3:0] q);\n"
    "reg m_valid; reg [3:0] s_data;\n"
    "initial m_valid = 0;\n"
    "always @(posedge clk) m_valid <= i_valid;\n"
    "assign M_VALID = m_valid;\n"
    "always @(*) s_data = S_DATA;\n"
    "always @(posedge clk) q <= M_VALID ? s_data : 4'd0;\n"
    "endmodule\n";
// The crossing that matters is .i_valid(m_valid): the parent's m_valid enters the child under
// another name, while the child has an unconnected m_valid of its own. Matching names without
// regard to case, or by equal spelling across files, would join the wrong signals.
const char* const kParentMixed =
    "module p(input clk, input m_valid, input [3:0] s_data, output M_VALID, output [3:0] q);\n"
    "c u_c (.clk(clk), .i_valid(m_valid), .S_DATA(s_data), .M_VALID(M_VALID), .q(q));\n"
    "endmodule\n";

class MixedCase : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent goes first, and the tests rely on it: modules.front() is taken as p, and the
        // results are expected with p.v before c.v.
        for (const auto& [name, text] : {std::pair{"p.v", kParentMixed}, std::pair{"c.v", kChildMixed}}) {
            const QString path = TestFiles::Write(dir, QString::fromLatin1(name), text);
            for (ModuleDef& m : HierarchyParser::Parse(QString::fromUtf8(text), path)) modules.push_back(std::move(m));
            files << path;
        }
    }
    // "file:name:count:direction" per result.
    QStringList Track(const char* file, const char* word) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        const QString w = QString::fromLatin1(word);
        // The results are cut down to the files of the chain, because tracking also returns plain
        // word hits elsewhere. For m_valid started in c.v the parent holds the same word twice,
        // yet it is not connected and must not be listed.
        const SignalChainResult chain = SignalChainResolver::Resolve(&modules, path, w);
        QStringList out;
        for (const SignalTracker::TrackResult& r : SignalTracker::TrackCrossFile(w, files, &chain, path))
            if (chain.Files.contains(PathUtil::NormPath(r.File)))
                out << QStringLiteral("%1:%2:%3:%4").arg(QFileInfo(r.File).fileName(), r.LocalName).arg(r.Count).arg(r.Direction);
        return out;
    }

    QTemporaryDir dir;
    std::vector<ModuleDef> modules;
    QStringList files;
};

}  // namespace

TEST_F(MixedCase, NamesAcrossParentAndChildAreSpelledExactly) {
    // A count is given only where the local name is the word itself. Starting from S_DATA in c.v,
    // the parent's s_data shows 0 although it occurs twice there, while S_DATA shows its 2 uses.
    // An empty direction marks a register that is no port.
    const struct {
        const char* file;
        const char* word;
        QStringList results;
    } rows[] = {
        // The port M_VALID goes up to the parent's M_VALID; the register m_valid stays in c.
        {"c.v", "M_VALID", {"p.v:M_VALID:3:output", "c.v:M_VALID:3:output"}},
        {"c.v", "m_valid", {"c.v:m_valid:4:"}},
        {"p.v", "M_VALID", {"p.v:M_VALID:3:output", "c.v:M_VALID:3:output"}},
        // The parent's input m_valid reaches c as i_valid, never as c's m_valid.
        {"p.v", "m_valid", {"p.v:m_valid:2:input", "c.v:i_valid:0:input"}},
        {"c.v", "S_DATA", {"p.v:s_data:0:input", "c.v:S_DATA:2:input"}},
        {"c.v", "s_data", {"c.v:s_data:3:"}},
        {"p.v", "s_data", {"p.v:s_data:2:input", "c.v:S_DATA:0:input"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.word);
        EXPECT_EQ(Track(r.file, r.word), r.results);
    }
}

TEST_F(MixedCase, QueriesAndPortMapsTellTheSpellingsApart) {
    const QString child = QString::fromUtf8(kChildMixed);
    const struct {
        const char* sig;
        const char* dir;  // from the header's port list
        int count;
        bool driven;
        int declLine;  // of a net or variable
    } rows[] = {
        {"M_VALID", "output", 3, true, -1},
        {"m_valid", "", 4, true, 2},
        {"S_DATA", "input", 2, false, -1},
        {"s_data", "", 3, true, 2},
        {"M_valid", "", 0, false, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sig);
        const QString sig = QString::fromLatin1(r.sig);
        EXPECT_EQ(SignalTracker::FindPortDirectionAnsi(child, sig), QString::fromLatin1(r.dir));
        EXPECT_EQ(SignalTracker::CountSignalInFile(child, sig), r.count);
        EXPECT_EQ(SignalTracker::IsOutputSource(child, sig), r.driven);
        EXPECT_EQ(SignalTracker::FindDeclLine(child, sig), r.declLine);
    }
    // This is u_c, the only instance in the parent p.
    const InstInfo& inst = modules.front().Instances.front();
    EXPECT_EQ(inst.PortMap.Value(u"M_VALID"), QStringLiteral("M_VALID"));
    EXPECT_EQ(inst.PortMap.Value(u"i_valid"), QStringLiteral("m_valid"));
    // The map is keyed by the child's port names. The words m_valid and s_data appear in the
    // connection list only as values, so asking for them as ports must fail even though M_VALID
    // and S_DATA are keys.
    EXPECT_FALSE(inst.PortMap.Contains(u"m_valid"));
    EXPECT_FALSE(inst.PortMap.Contains(u"s_data"));
    EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(QString::fromUtf8(kParentMixed), QStringLiteral("M_VALID")));
    EXPECT_FALSE(SignalTracker::IsSignalInAnyInstPort(QString::fromUtf8(kParentMixed), QStringLiteral("m_VALID")));
}

namespace {

// The parent's nets t and t2 have no direction of their own: they take the role of the child port
// they connect to, whichever module the macro type stands for there.
const char* const kMul = "module mul #(parameter W = 8) (input [W-1:0] a, output [W-1:0] y);\n"
                         "  assign y = a;\nendmodule\n";
// The directions are the reverse of those in mul, so the direction found tells which module the
// macro was taken for: a net on .a is an output of top when it feeds mul, and an input when add
// drives it.
const char* const kAdd = "module add (output a, input y);\n  assign a = y;\nendmodule\n";

}  // namespace

// Each row builds a small project and checks the tree, the tracking and, where the file stands
// alone, the text queries against the same expected module.
TEST(SignalTrackerMacroType, QueriesAndTrackingFollowTheModuleTheMacroStandsFor) {
    const struct {
        const char* what;
        const char* top;      // what stands before top.v's module, which redefines MUL_MODULE as add
                              // between its two instances
        const char* earlier;  // text of a file listed before top.v, or null
        bool set;             // read as files of the built set, else each alone
        const char* word;
        QStringList results;  // file:local name:direction:driver:driven without direction
        // Null means that the tree must hold no instance connecting the word, as when the macro's
        // value is no name. "Mul" is different: the instance is kept under that type, but matches
        // no module, since mul is spelled otherwise.
        const char* type;     // the tree's type of the instance connecting `word`
    } rows[] = {
        {"defined in the file", "`define MUL_MODULE mul\n", nullptr, false, "t",
         {"top.v:t:output::", "mul.v:a:input::"}, "mul"},
        {"defined in the file, read in the set", "`define MUL_MODULE mul\n", nullptr, true, "t",
         {"top.v:t:output::", "mul.v:a:input::"}, "mul"},
        {"in a header of the set's include folder", "`include \"defs.vh\"\n", nullptr, true, "t",
         {"top.v:t:output::", "mul.v:a:input::"}, "mul"},
        {"by an earlier file of the set", "", "`define MUL_MODULE add\n", true, "t",
         {"top.v:t:input::", "add.v:a:output:D:"}, "add"},
        {"redefined between two uses, second", "`define MUL_MODULE mul\n", nullptr, false, "t2",
         {"top.v:t2:input::", "add.v:a:output:D:"}, "add"},
        {"redefined, read in the set", "`define MUL_MODULE mul\n", nullptr, true, "t2",
         {"top.v:t2:input::", "add.v:a:output:D:"}, "add"},
        // No module: the instance stays one of a module outside the project.
        {"a value of more than one word", "`define MUL_MODULE 8'd3\n", nullptr, false, "t", {"top.v:t:::N"}, nullptr},
        {"a name spelled otherwise", "`define MUL_MODULE Mul\n", nullptr, true, "t", {"top.v:t:::N"}, "Mul"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("inc")));
        // The header is written for every row, but only the row whose text includes it reads it;
        // it is found through IncludeDirs below, as it does not lie beside top.v.
        TestFiles::Write(dir, QStringLiteral("inc/defs.vh"), "`define MUL_MODULE mul\n");
        // The second define stands between the instances, so u_mul on t takes whatever was defined
        // before the module, and u_add on t2 takes add in every row. Using the last define for the
        // whole file would give t the wrong module.
        const QByteArray topText = QByteArray(row.top) +
                                   "module top(input clk);\n"
                                   "  wire t, y, t2, y2;\n"
                                   "  `MUL_MODULE #(.W(8)) u_mul (.a(t), .y(y));\n"
                                   "`define MUL_MODULE add\n"
                                   "  `MUL_MODULE u_add (.a(t2), .y(y2));\n"
                                   "endmodule\n";
        QStringList files;
        // The file with the earlier define has to be listed before top.v, because in a set the
        // defines carry over in list order.
        if (row.earlier) files << TestFiles::Write(dir, QStringLiteral("defs.v"), row.earlier);
        const QString top = TestFiles::Write(dir, QStringLiteral("top.v"), topText);
        files << top << TestFiles::Write(dir, QStringLiteral("mul.v"), kMul)
              << TestFiles::Write(dir, QStringLiteral("add.v"), kAdd);
        std::vector<SourceUnit> units;
        for (const QString& f : files) units.push_back({f, QString::fromUtf8(TestFiles::Read(f))});
        HierarchyBuilder builder;
        builder.IncludeDirs = {dir.filePath(QStringLiteral("inc"))};
        // The top is named because mul or add can be left without a parent, depending on the row,
        // and would then be a root as well.
        const HierarchyResult tree = builder.Build(units, QStringLiteral("top"));
        const QString word = QString::fromLatin1(row.word);

        // The tree's port map names the instance's module.
        const auto topDef = std::find_if(tree.Modules.cbegin(), tree.Modules.cend(),
                                         [](const ModuleDef& d) { return d.Name == u"top"; });
        ASSERT_NE(topDef, tree.Modules.cend());
        // The instance is picked by the net on its port a, so t finds u_mul and t2 finds u_add. An
        // instance without that port yields an empty string, which never equals the word.
        const auto inst = std::find_if(topDef->Instances.cbegin(), topDef->Instances.cend(), [&](const InstInfo& i) {
            return i.PortMap.Value(u"a").value_or(QString()) == word;
        });
        if (row.type) {
            ASSERT_NE(inst, topDef->Instances.cend());
            EXPECT_EQ(inst->ModuleType, QString::fromLatin1(row.type));
        } else {
            EXPECT_EQ(inst, topDef->Instances.cend());
        }

        // Without a reading every file is taken on its own, with no defines or includes from the
        // others; with one, the files are read as the tree builder read them.
        const FileSetReading* reading = row.set ? &tree.Reading : nullptr;
        const SignalChainResult chain = SignalChainResolver::Resolve(&tree.Modules, top, word);
        QStringList got;
        // Only files of the chain are kept, so a hit on the word in an unconnected file does not
        // disturb the expected list.
        for (const SignalTracker::TrackResult& r : SignalTracker::TrackCrossFile(word, files, &chain, top, reading))
            if (chain.Files.contains(PathUtil::NormPath(r.File)))
                got << QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(QFileInfo(r.File).fileName(), r.LocalName, r.Direction,
                                r.IsDriver ? QStringLiteral("D") : QString(),
                                r.DrivenWithoutDirection ? QStringLiteral("N") : QString());
        EXPECT_EQ(got, row.results);

        // The text queries read the file alone: its own defines.
        if (row.set || row.earlier) continue;
        const QString text = QString::fromUtf8(topText);
        const SignalTracker::ModuleTexts children{{QStringLiteral("mul"), QString::fromLatin1(kMul)},
                                                  {QStringLiteral("add"), QString::fromLatin1(kAdd)}};
        // Of the rows that get here, only the one with the value 8'd3 has no type. There the
        // instance counts as external and no port role can be derived; in the others the macro
        // leads to mul or add, both named as project modules.
        const bool known = row.type != nullptr;
        EXPECT_EQ(SignalTracker::IsSignalInExternalInst(text, word, {QStringLiteral("mul"), QStringLiteral("add")}),
                  !known);
        // The expected direction is the third field of the first result: "top.v:t:output::" gives
        // output, so the text query and the tracking are held to one value.
        EXPECT_EQ(SignalTracker::DerivePortRoleDirection(text, word, &children).Direction,
                  known ? row.results[0].section(u':', 2, 2) : QString());
        EXPECT_TRUE(SignalTracker::IsSignalInAnyInstPort(text, word));
    }
}

// VHDL identifiers ignore case, Verilog ones do not. In e.vhd the spellings Sig, sig and SIG add
// up to 3, while t.v counts the two uses of Sig and leaves out the wire sig. No chain is given, so
// these are plain word counts.
TEST(SignalTrackerVhdl, AVhdlFileOfTheDesignCountsIgnoringCase) {
    QTemporaryDir dir;
    const QString vhd = TestFiles::Write(dir, QStringLiteral("e.vhd"),
                                         "entity e is port (Sig : in std_logic); end e;\n"
                                         "architecture a of e is begin x <= sig and SIG; end a;\n");
    const QString v = TestFiles::Write(dir, QStringLiteral("t.v"), "module t(input Sig);\nwire sig = Sig;\nendmodule\n");
    QStringList got;
    for (const SignalTracker::TrackResult& r : SignalTracker::TrackCrossFile(QStringLiteral("Sig"), {vhd, v}, nullptr, v))
        got << QStringLiteral("%1 %2").arg(QFileInfo(r.File).fileName()).arg(r.Count);
    EXPECT_EQ(got, (QStringList{"e.vhd 3", "t.v 2"}));
}

namespace {

// A generated design of modules in a tree, one file each, whose ports and nets come in pairs that
// differ only in case (m_valid / M_VALID). Every connection is written by name, alone («.p») when
// the parent's signal has the port's name; the generator keeps the connections as edges. With
// `viaMacros` some instances name their module through a macro, defined before the module or
// (one name for all) just before the instance; without, the same lines stay blank.
class MixedCaseDesign {
public:
    // One connection: `signal` in module number `parent` is wired to `port` of module number
    // `child`. The numbers are the indices of Files() and Text(), and the list of edges is the
    // reference the resolver is checked against.
    struct Edge {
        int parent;
        QString signal;
        int child;
        QString port;
    };

    // Both generators start from the same seed, but the form of the instance types is drawn from
    // m_macroRng alone. Designs built from one seed with and without macros therefore share
    // modules, connections and file names.
    MixedCaseDesign(unsigned seed, const QTemporaryDir& dir, bool viaMacros = false)
        : m_rng(seed), m_macroRng(seed) {
        static const char* const ports[] = {"m_valid", "M_VALID", "s_data", "S_DATA", "Rdy", "rdy"};
        static const char* const nets[] = {"n_q", "N_Q"};
        // Gives 2 to 7 modules.
        const int n = 2 + Pick(6);
        std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
        // Each module after the first gets one parent with a lower number, so mod_0 is the root,
        // there are no cycles, and every other module is instantiated exactly once.
        for (int j = 1; j < n; ++j) children[static_cast<std::size_t>(Pick(j))].push_back(j);
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("mod_%1").arg(i);
            QString defines;
            QString text = QStringLiteral("module ") + name + QStringLiteral(" (");
            // Even positions are inputs and odd ones outputs, so the two spellings of a pair have
            // opposite directions, and mixing them up would show in the direction as well.
            for (std::size_t k = 0; k < std::size(ports); ++k)
                text += QString::fromLatin1(k ? ",\n  " : "\n  ") + (k % 2 ? "output " : "input ") + ports[k];
            text += QStringLiteral("\n);\n  wire n_q, N_Q;\n");
            for (const int j : children[static_cast<std::size_t>(i)]) {
                const QString type = QStringLiteral("mod_%1").arg(j);
                // The three forms are a plain type, a macro of its own per child defined above the
                // module, and the shared name CHILD, redefined before each use. The last one comes
                // out right only if the reading follows the position in the text. Where a define
                // is left out, an empty line takes its place, so line numbers agree.
                switch (m_macroRng() % 3) {
                case 0:
                    text += QStringLiteral("  %1 u_%2 (").arg(type).arg(j);
                    break;
                case 1:
                    defines += viaMacros ? QStringLiteral("`define MOD_%1 %2\n").arg(j).arg(type)
                                         : QStringLiteral("\n");
                    text += QStringLiteral("  %1 u_%2 (")
                                .arg(viaMacros ? QStringLiteral("`MOD_%1").arg(j) : type)
                                .arg(j);
                    break;
                default:
                    text += viaMacros ? QStringLiteral("`define CHILD %1\n  `CHILD u_%2 (").arg(type).arg(j)
                                      : QStringLiteral("\n  %1 u_%2 (").arg(type).arg(j);
                }
                QStringList connections;
                for (const char* port : ports) {
                    // Any signal of the parent, of either spelling, or the port's own name.
                    QString signal = QString::fromLatin1(Pick(3) == 0 ? port : Pick(4) == 0 ? nets[Pick(2)]
                                                                                       : ports[Pick(6)]);
                    // The short form .port connects the signal of exactly the port's name, so it
                    // may be used only when the two are spelled alike; half of those connections
                    // use it.
                    const bool alone = signal == QLatin1String(port) && Pick(2) == 0;
                    // About one connection in four takes a bit, as in .rdy(n_q[0]). The edge is
                    // recorded without the select, so the chain has to follow the signal through
                    // it.
                    connections << (alone ? QStringLiteral(".%1").arg(port)
                                          : QStringLiteral(".%1(%2%3)").arg(port, signal, Pick(4) ? "" : "[0]"));
                    m_edges.push_back({i, signal, j, QString::fromLatin1(port)});
                }
                // The order in the text is shuffled after the edges are recorded, so nothing may
                // depend on the order in which the ports were declared.
                std::shuffle(connections.begin(), connections.end(), m_rng);
                text += connections.join(Pick(2) ? QStringLiteral(", ") : QStringLiteral(",\n    ")) + QStringLiteral(");\n");
            }
            // The defines must come before the module that uses them, as each file is parsed
            // alone. The assign adds further uses of m_valid, N_Q and n_q to be counted.
            text = defines + text + QStringLiteral("  assign n_q = m_valid & N_Q;\nendmodule\n");
            const QString path = TestFiles::Write(dir, name + (Pick(2) ? QStringLiteral(".v") : QStringLiteral(".sv")),
                                                  text.toUtf8());
            // Files and texts are appended once per module, so position i in both is module mod_i;
            // Reach and the tests index them by that number.
            m_files << path;
            m_texts << text;
            for (ModuleDef& m : HierarchyParser::Parse(text, path)) m_modules.push_back(std::move(m));
        }
    }

    const std::vector<ModuleDef>& Modules() const { return m_modules; }
    const QStringList& Files() const { return m_files; }
    const QString& Text(int i) const { return m_texts[i]; }

    // Module -> the names the signal has there: up through parents only, down through children only.
    std::map<int, std::set<QString>> Reach(int start, const QString& signal) const {
        // The search goes twice from the start, never turning round: a net reached in the parent
        // is not followed down into the start's siblings. With edges {0, n_q, 2, rdy} and {0, n_q,
        // 3, Rdy}, Reach(2, rdy) holds modules 2 and 0 but not 3. A module can have several names
        // when one net feeds two of its ports.
        std::map<int, std::set<QString>> out{{start, {signal}}};
        for (const bool up : {true, false}) {
            std::set<std::pair<int, QString>> seen;
            std::vector<std::pair<int, QString>> todo{{start, signal}};
            while (!todo.empty()) {
                const auto [m, s] = todo.back();
                todo.pop_back();
                // A pair of module and name can be reached along more than one edge; it is
                // expanded once per direction.
                if (!seen.insert({m, s}).second) continue;
                for (const Edge& e : m_edges) {
                    if (up && e.child == m && e.port == s) {
                        out[e.parent].insert(e.signal);
                        todo.push_back({e.parent, e.signal});
                    } else if (!up && e.parent == m && e.signal == s) {
                        out[e.child].insert(e.port);
                        todo.push_back({e.child, e.port});
                    }
                }
            }
        }
        return out;
    }

    // Whole-word occurrences of exactly `word`, the text having no comments or strings.
    static int Occurrences(const QString& text, const QString& word) {
        int n = 0;
        // Splitting at everything that cannot be in an identifier makes whole words: "s_data[0]"
        // yields s_data and 0, and the comparison keeps S_DATA apart.
        for (const QString& token : text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+"))))
            n += token == word;
        return n;
    }

private:
    // Draws from 0 to n - 1; n must be positive, since zero would divide by zero. Every call
    // advances m_rng, so adding or removing one changes all that is generated after it.
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    std::mt19937 m_rng;
    std::mt19937 m_macroRng;  // drawn alike with and without macros
    std::vector<ModuleDef> m_modules;
    std::vector<Edge> m_edges;
    QStringList m_files, m_texts;
};

}  // namespace

TEST(SignalChainProperty, GeneratedMixedCaseDesignsFollowOnlyTheSpellingConnected) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        QTemporaryDir dir;
        const MixedCaseDesign design(seed, dir);
        const QStringList& files = design.Files();
        for (int start = 0; start < files.size(); ++start) {
            // Each of these words is a port or a net in every generated module, so any module can
            // be the start.
            for (const char* word : {"m_valid", "M_VALID", "S_DATA", "rdy", "n_q"}) {
                SCOPED_TRACE(std::string("mod_") + std::to_string(start) + " " + word);
                const QString signal = QString::fromLatin1(word);
                const SignalChainResult chain = SignalChainResolver::Resolve(&design.Modules(), files[start], signal);
                const std::map<int, std::set<QString>> expected = design.Reach(start, signal);
                QSet<QString> reached;
                // The chain must give the same set of local names as the reference, for the start
                // file too, whose only name is the word itself. The order of the names is left
                // open, as both sides are compared as sets.
                for (const auto& [m, names] : expected) {
                    const QString key = PathUtil::NormPath(files[m]);
                    reached.insert(key);
                    const QStringList got = chain.Aliases.value(key);
                    EXPECT_EQ(std::set<QString>(got.cbegin(), got.cend()), names) << files[m].toStdString();
                }
                // An ASSERT, because the loop below filters by chain.Files and makes no sense once
                // the files differ.
                ASSERT_EQ(chain.Files, reached);

                // The window keeps the results of the chain's files; the others are plain word hits.
                int kept = 0;
                for (const SignalTracker::TrackResult& r : SignalTracker::TrackCrossFile(signal, files, &chain, files[start])) {
                    if (!chain.Files.contains(PathUtil::NormPath(r.File))) continue;
                    ++kept;
                    const int m = static_cast<int>(files.indexOf(r.File));
                    // Has to stop the test: expected.at(m) below throws for a module that is not
                    // in the map.
                    ASSERT_TRUE(expected.count(m)) << r.File.toStdString();
                    EXPECT_TRUE(expected.at(m).count(r.LocalName)) << r.LocalName.toStdString();
                    // Aliased results carry no count of the local name, as the fixed designs above
                    // show with their zeros, so there is nothing to compare.
                    if (r.Aliased) continue;
                    int n = 0;
                    // A module can know the signal under the word itself and under further names;
                    // the count is then the sum over all of them. If m_valid occurs 4 times and
                    // rdy 3 times, 7 is expected.
                    for (const QString& name : expected.at(m)) n += MixedCaseDesign::Occurrences(design.Text(m), name);
                    EXPECT_EQ(r.Count, n) << r.File.toStdString();
                }
                // Every file of the chain must give exactly one result, neither missing nor
                // doubled.
                EXPECT_EQ(kept, static_cast<int>(expected.size()));
            }
        }
    }
}

TEST(SignalChainProperty, AMacroInstanceTypeTracksAsThePlainType) {
    // Flattens all results into strings, those outside the chain included, so that two designs
    // compare field by field. Only the file name is used, as the designs lie in different
    // temporary folders. FirstLine can be compared because the plain design has empty lines where
    // the other has its defines.
    const auto tracked = [](const MixedCaseDesign& design, int start, const QString& signal) {
        const QStringList& files = design.Files();
        const SignalChainResult chain = SignalChainResolver::Resolve(&design.Modules(), files[start], signal);
        QStringList out;
        for (const SignalTracker::TrackResult& r : SignalTracker::TrackCrossFile(signal, files, &chain, files[start]))
            out << QStringLiteral("%1 %2 %3/%4 %5 %6:%7 %8%9%10%11%12%13%14")
                       .arg(QFileInfo(r.File).fileName(), r.LocalName, r.Direction, r.FallbackDirection,
                            r.MatchedInstances.join(u','))
                       .arg(r.Count)
                       .arg(r.FirstLine)
                       .arg(r.Aliased)
                       .arg(r.IsDriver)
                       .arg(r.NoDirection)
                       .arg(r.InputOfCurrentFile)
                       .arg(r.DrivenWithoutDirection)
                       .arg(r.PortRoleAliased)
                       .arg(r.MixedPortRoles);
        return out;
    };
    // Guards against a test that passes without trying anything: it counts instance types written
    // as macros over all seeds. The pattern is two spaces and a backquote, which the define lines
    // do not match, as they start at the margin.
    int throughMacros = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QTemporaryDir plainDir, macroDir;
        // The same seed gives both designs the same number of modules, so the loops can use the
        // size of the plain one for both.
        const MixedCaseDesign plain(seed, plainDir), macro(seed, macroDir, true);
        for (int m = 0; m < plain.Files().size(); ++m) throughMacros += macro.Text(m).count(QLatin1String("  `"));
        for (int start = 0; start < plain.Files().size(); ++start)
            for (const char* word : {"m_valid", "S_DATA", "rdy", "n_q", "N_Q"}) {
                SCOPED_TRACE(std::string("mod_") + std::to_string(start) + " " + word);
                const QString signal = QString::fromLatin1(word);
                EXPECT_EQ(tracked(macro, start, signal), tracked(plain, start, signal));
            }
    }
    EXPECT_GT(throughMacros, 20);
}
