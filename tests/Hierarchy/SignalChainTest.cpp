#include "Hierarchy/SignalChain.h"
#include "Hierarchy/SignalTracker.h"

#include "common/TestFiles.h"
#include "Editor/PathUtil.h"
#include "Hierarchy/HierarchyParser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST_F(SignalChain, FollowsNamedAndPositionalConnectionsBothWays) {
    const SignalChainResult chain = SignalChainResolver::Resolve(&modules, mid, QStringLiteral("clk"));
    const auto n = [](const QString& p) { return PathUtil::NormPath(p); };
    EXPECT_EQ(chain.Files, (QSet<QString>{n(top), n(mid), n(leaf), n(pos)}));
    EXPECT_EQ(chain.Aliases.value(n(top)), QStringList{"sys_clk"});
    EXPECT_EQ(chain.Aliases.value(n(leaf)), QStringList{"clk_in"});
    EXPECT_EQ(chain.Aliases.value(n(pos)), QStringList{"clk"});
    EXPECT_EQ(chain.AliasedFiles, (QSet<QString>{n(top), n(leaf)}));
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
    const QStringList files{top, mid, leaf, pos, mid};  // mid is listed twice
    const SignalChainResult chain = SignalChainResolver::Resolve(&modules, mid, QStringLiteral("clk"));
    const QList<SignalTracker::TrackResult> results = SignalTracker::TrackCrossFile(QStringLiteral("clk"), files, &chain, mid);
    struct Row {
        QString file;
        const char* local;
        const char* dir;
        int count;
        bool aliased, driver, noDir;
        const char* fallback;
        QStringList matched;
        bool inputOfCurrent;
    } rows[] = {
        {top, "sys_clk", "output", 0, true, true, false, "", {}, false},  // a role from mid's input; BUFG drives it
        {mid, "clk", "input", 3, false, false, false, "", {"u_mid"}, true},
        {leaf, "clk_in", "input", 0, true, false, false, "", {"u_leaf"}, false},
        {pos, "clk", "", 1, false, false, true, "both", {"u_pos"}, false},
        {mid, "clk", "input", 3, false, false, false, "", {"u_mid"}, true},
    };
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
    EXPECT_TRUE(results[0].PortRoleAliased);

    EXPECT_TRUE(SignalTracker::TrackCrossFile(QStringLiteral("GND"), files, &chain, mid).isEmpty());

    // Without a chain: every file where the word occurs, plainly.
    const QList<SignalTracker::TrackResult> plain = SignalTracker::TrackCrossFile(QStringLiteral("clk"), files, nullptr, mid);
    QStringList got;
    for (const SignalTracker::TrackResult& r : plain)
        got << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(r.File).fileName(), r.LocalName).arg(r.Count).arg(r.Aliased);
    EXPECT_EQ(got, (QStringList{"top.v clk 1 0", "mid.v clk 3 0", "pos.v clk 1 0", "mid.v clk 3 0"}));
}
