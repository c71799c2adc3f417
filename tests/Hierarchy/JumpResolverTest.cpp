/*
 * Checks jumps between a Verilog module and its instances: up from a port to the parent's
 * connection, down from a connected signal to the child's port, and sideways between occurrences
 * of a word in one text. The fixture writes three linked sources to a temporary directory and
 * parses them into one module list, which Resolve takes together with the current file's path,
 * text, word and caret line. Further tests call the helpers directly on short texts and files.
 * Source lines count from 1, with 0 for no result, while the occurrence tests use byte positions
 * counted from 0.
 */
#include "Hierarchy/JumpResolver.h"

#include "Text/FileUtil.h"
#include "Hierarchy/HierarchyParser.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Nothing in the fixture instantiates parent, so an upward jump from sys_clk has nowhere to go.
// The instance connects two signals whose names differ from the ports they feed (sys_clk to clk,
// data to din), which shows that a jump translates the name through the connection.
const char* const kParent =
    "module parent(\n"           // 1
    "    input sys_clk,\n"       // 2
    "    input [7:0] data,\n"    // 3
    "    output q\n"             // 4
    ");\n"                       // 5
    "    wire w;\n"              // 6
    "    mid u_mid (\n"          // 7
    "        .clk(sys_clk),\n"   // 8
    "        .din(data),\n"      // 9
    "        .q(q)\n"            // 10
    "    );\n"                   // 11
    "endmodule\n";

const char* const kMid =
    "module mid(clk, din, q);\n"      // 1
    "    input clk;\n"                 // 2
    "    input [7:0] din;\n"           // 3
    "    output q;\n"                  // 4
    "    wire local_w;\n"              // 5
    "    wire [7:0] data;\n"           // 6
    "    wire pdata;\n"                // 7
    "    child u_child (\n"            // 8
    "        .clk_in(clk),\n"          // 9
    "        .d(data)\n"               // 10
    "    );\n"                         // 11
    "    fifo u_f (a, pdata, c);\n"    // 12
    "    ghost u_g (.x(orphan));\n"    // 13
    "    assign q = local_w & clk;\n"  // 14
    "endmodule\n";

const char* const kChild =
    "module child(\n"         // 1
    "    input clk_in,\n"     // 2
    "    input [7:0] d\n"     // 3
    ");\n"                    // 4
    "endmodule\n"             // 5
    "module fifo(a, b, c);\n" // 6
    "    input a, b, c;\n"    // 7
    "endmodule\n";

// GoogleTest builds a new fixture object for each test, so a test may delete a source or append
// modules without affecting the next one.
class JumpResolverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp also keeps the test body from running, so no test goes on
        // without its files.
        ASSERT_TRUE(m_dir.isValid());
        const std::pair<const char*, const char*> files[] = {
            {"parent.v", kParent}, {"mid.v", kMid}, {"child.v", kChild}};
        for (const auto& [name, text] : files) {
            const QString path = TestFiles::Write(m_dir, Q(name), QByteArray(text));
            // The parser gets the path the file was written to, because jump targets are later
            // compared with Path(). The elements are moved out of the parser's temporary result,
            // which lives until the loop ends.
            for (ModuleDef& m : HierarchyParser::Parse(Q(text), path)) m_modules.push_back(std::move(m));
        }
    }
    // Joins names without looking at the disk, so it also serves for other.v, which is not
    // written.
    QString Path(const char* name) const { return m_dir.filePath(Q(name)); }
    // Reads the disk on each call, so a test that changes a file sees the change here.
    QString Text(const char* name) const { return JumpResolver::SafeReadFile(Path(name)); }

    QTemporaryDir m_dir;
    std::vector<ModuleDef> m_modules;
};

}  // namespace

TEST_F(JumpResolverFixture, ResolvesUpAndDownTheHierarchy) {
    struct Row {
        const char* file;
        const char* word;
        // True goes up to the file that instantiates the module, false goes down into the
        // instantiated one.
        bool forward;
        // A line number. The rows for child use 20, past the end of mid.v, so a module name must
        // resolve without help from the caret's line.
        int caret;
        // In these rows 0 is a jump into another file, 1 a stop at the port declaration or
        // connection in the same file, 2 a plain declaration in the same file, and 3 no target.
        int kind;
        const char* target;  // file name; "" for none
        int line;
        // A positional connection gives no port name to select, so the pdata jump succeeds with
        // Kind 0 and still expects no word.
        const char* targetWord;  // nullptr for none
        const char* message;
    } rows[] = {
        {"mid.v", "clk", true, 14, 1, "mid.v", 2, "clk", "→ 边界：端口声明 :2（再次 Ctrl+点击 跳父文件）"},
        {"mid.v", "clk", true, 2, 0, "parent.v", 8, "clk", "→ ↑ 父 parent.v:8"},
        // Names are spelled as declared: CLK is no port of mid, Child no module.
        {"mid.v", "CLK", true, 2, 3, "", 0, nullptr, "⚠️ 未找到 'CLK' 的声明"},
        {"mid.v", "local_w", true, 14, 2, "mid.v", 5, "local_w",
         "⚠️ 已跳至声明处：5（快捷键仅在端口声明处/例化括号处使用）"},
        {"parent.v", "sys_clk", true, 2, 3, "", 0, nullptr, "⚠️ 无父文件（'sys_clk' 未被任何文件例化）"},
        {"mid.v", "clk", false, 14, 1, "mid.v", 9, "clk", "→ 边界：例化括号 :9（再次 Alt+点击 跳子文件）"},
        {"mid.v", "clk", false, 9, 0, "child.v", 2, "clk_in", "→ ↓ 子 child.v:2"},
        {"parent.v", "data", false, 9, 0, "mid.v", 3, "din", "→ ↓ 子 mid.v:3"},
        {"mid.v", "child", false, 20, 0, "child.v", 1, "child", "→ ↓ module child @ child.v:1"},
        {"mid.v", "Child", false, 20, 3, "", 0, nullptr, "⚠️ 未找到 'Child' 的声明"},
        {"mid.v", "pdata", false, 1, 1, "mid.v", 12, "pdata", "→ 边界：例化括号 :12（再次 Alt+点击 跳子文件）"},
        {"mid.v", "pdata", false, 12, 0, "child.v", 6, nullptr, "→ ↓ 子 child.v:6"},
        {"mid.v", "orphan", false, 13, 3, "", 0, nullptr, "⚠️ 无子文件 'ghost'（工程内未找到定义）"},
        {"mid.v", "local_w", false, 14, 2, "mid.v", 5, "local_w",
         "⚠️ 已跳至声明处：5（快捷键仅在端口声明处/例化括号处使用）"},
        {"mid.v", "nowhere", false, 14, 3, "", 0, nullptr, "⚠️ 未找到 'nowhere' 的声明"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.word + (r.forward ? " forward" : " backward"));
        const JumpResolver::JumpTarget t =
            JumpResolver::Resolve(&m_modules, Path(r.file), Text(r.file), Q(r.word), r.forward, r.caret);
        EXPECT_EQ(t.Kind, r.kind);
        // An absent file and an empty one count as equal here, since both sides fall back to an
        // empty string. The word below is compared as an optional, so there an empty word would
        // not pass for a missing one.
        EXPECT_EQ(t.File.value_or(QString()), *r.target ? Path(r.target) : QString());
        EXPECT_EQ(t.Line, r.line);
        EXPECT_EQ(t.Word, r.targetWord ? std::optional<QString>(Q(r.targetWord)) : std::nullopt);
        EXPECT_EQ(t.Message, Q(r.message));
    }
}

TEST_F(JumpResolverFixture, WithoutModulesOnlyDeclarationsAreFound) {
    const QString mid = Text("mid.v");
    const auto back = JumpResolver::Resolve(nullptr, Path("mid.v"), mid, Q("clk"), false, 14);
    EXPECT_EQ(back.Kind, 2);
    EXPECT_EQ(back.Line, 2);
    const auto up = JumpResolver::Resolve(nullptr, Path("mid.v"), mid, Q("clk"), true, 2);
    EXPECT_EQ(up.Message, Q("⚠️ 无父文件（'clk' 未被任何文件例化）"));
}

TEST_F(JumpResolverFixture, UnreadableParentFallsBackToTheInstanceLine) {
    ASSERT_TRUE(QFile::remove(Path("parent.v")));
    const auto t = JumpResolver::Resolve(&m_modules, Path("mid.v"), Text("mid.v"), Q("clk"), true, 2);
    EXPECT_EQ(t.Kind, 0);
    EXPECT_EQ(t.Line, 7);
}

// The two enablers answer independently: clk is both a port of mid and a connected signal, sys_clk
// has a child but no parent, and local_w is neither port nor connection.
TEST_F(JumpResolverFixture, MenuEnablers) {
    struct Row {
        const char* file;
        const char* word;
        bool forward;
        bool backward;
    } rows[] = {
        {"mid.v", "clk", true, true},
        {"mid.v", "local_w", false, false},
        {"parent.v", "sys_clk", false, true},
        {"mid.v", "child", false, false},  // a module name alone does not enable the entry
        {"mid.v", "", false, false},
        {"other.v", "clk", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.word);
        // other.v gets the text of mid.v under a path that no parsed module came from. The false
        // answers therefore depend on the path, since the same text enables both entries under its
        // own name.
        const QString text = Text(r.file == std::string("other.v") ? "mid.v" : r.file);
        EXPECT_EQ(JumpResolver::CanJumpForward(&m_modules, Path(r.file), Q(r.word), text), r.forward);
        EXPECT_EQ(JumpResolver::CanJumpBackward(&m_modules, Path(r.file), Q(r.word), text), r.backward);
    }
    const std::vector<ModuleDef> none;
    // The cast gives both list elements one type; a bare nullptr would stop the loop's initializer
    // list from being deduced. A null list and an empty one must behave alike.
    for (const std::vector<ModuleDef>* modules : {static_cast<const std::vector<ModuleDef>*>(nullptr), &none}) {
        EXPECT_FALSE(JumpResolver::CanJumpForward(modules, Path("mid.v"), Q("clk"), Text("mid.v")));
        EXPECT_FALSE(JumpResolver::CanJumpBackward(modules, Path("mid.v"), Q("clk"), Text("mid.v")));
    }
    // An empty path matches no module, even with a full list and a word that is connected in the
    // text.
    EXPECT_FALSE(JumpResolver::CanJumpBackward(&m_modules, QString(), Q("clk"), Text("mid.v")));
}

TEST(JumpResolver, FindPortLine) {
    const QStringList lines = Q("  mid u_mid (\n"
                                "    .clk(sys_clk),\n"
                                "    .din( data )\n"
                                "  );\n"
                                "  .late(x)")
                                  .split(u'\n');
    struct Row {
        // Counts from 1. Both 0 and 6 lie outside the five lines and must give 0 instead of
        // reading past the list.
        int start;
        const char* word;
        int line;
    } rows[] = {
        {1, "clk", 2},      // the port name
        {1, "sys_clk", 2},  // the connected signal
        {1, "SYS_CLK", 0},  // names match as spelled
        {1, "data", 3},
        {1, "sys", 0},      // part of a name
        {1, "x", 0},        // the search ends at ");"
        {5, "x", 5},
        {0, "clk", 0},
        {6, "x", 0},
        {1, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.word) + " from " + std::to_string(r.start));
        EXPECT_EQ(JumpResolver::FindPortLine(lines, r.start, Q(r.word)), r.line);
    }
    EXPECT_EQ(JumpResolver::FindPortLine({}, 1, Q("x")), 0);

    // Implicit connections: «.name» alone, and the line of a «.*».
    const QStringList implicit = Q("  sub u (\n    .clk,\n    .d(x),\n    .*,\n    .rst\n  );").split(u'\n');
    const std::pair<const char*, int> implicitRows[] = {{"clk", 2}, {"rst", 5}, {"x", 3}, {"q", 4}, {"cl", 4}};
    for (const auto& [word, line] : implicitRows) EXPECT_EQ(JumpResolver::FindPortLine(implicit, 1, Q(word)), line) << word;

    InstInfo inst;
    inst.Line = 1;
    EXPECT_EQ(JumpResolver::FindInstancePortLine(lines.join(u'\n'), inst, Q("din")), 3);
    EXPECT_EQ(JumpResolver::FindInstancePortLine(lines.join(u'\n'), inst, Q("x")), 1);
    EXPECT_EQ(JumpResolver::FindInstancePortLine(QString(), inst, Q("din")), 1);
    inst.Line = 9;
    EXPECT_EQ(JumpResolver::FindInstancePortLine(lines.join(u'\n'), inst, Q("din")), 9);
}

TEST(JumpResolver, WordInInstancePositional) {
    struct Row {
        const char* text;
        int line;
        const char* word;
        bool found;
    } rows[] = {
        {"u (.a(x), x);", 1, "x", true},  // the second x follows ")," of the named one
        {"u (.a(x));", 1, "x", false},    // the parenthesis of a named connection
        {"u (.a(x,x));", 1, "x", true},   // "(x," is named, ",x)" is not
        {"u (x, y);", 1, "x", true},
        {"u ( y , x );", 1, "x", true},
        {"u ( y , X );", 1, "x", false},  // X is another name
        {"u (xx, y);", 1, "x", false},
        {"u (a.b(x));", 1, "x", false},
        {"u (a,\n  b);\n(q, r)", 1, "q", false},  // ends at ");"
        {"w;\nu (a,\n  b, q);", 2, "q", true},
        {"u (a, q);", 0, "q", false},
        {"u (a, q);", 2, "q", false},
        {"u (a, x+y);", 1, "x+y", true},  // the word is matched literally, not as a pattern
        {"u (a, xxy);", 1, "x+y", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.word);
        InstInfo inst;
        inst.Line = r.line;
        EXPECT_EQ(JumpResolver::WordInInstancePositional(inst, Q(r.word), Q(r.text)), r.found);
    }
}

TEST(JumpResolver, FindInstanceWithSignal) {
    const QString text = Q("module m;\n"
                           "  a u_a (.p(Sig));\n"
                           "  b u_b (x, SIG);\n"
                           "endmodule\n");
    const std::vector<ModuleDef> modules = HierarchyParser::Parse(text, Q("m.v"));
    // The size checks are fatal because front() and the indexing below would be undefined on a
    // shorter list.
    ASSERT_EQ(modules.size(), 1u);
    const ModuleDef& m = modules.front();
    ASSERT_EQ(m.Instances.size(), 2u);
    // Pointers are compared, so the result must be the module's own element and not an equal copy.
    // Sig sits in a named connection, which the positional search rejects, so it has to come from
    // the port map; SIG below is a plain positional argument.
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&m, Q("Sig"), text), &m.Instances[0]);
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&m, Q("SIG"), text), &m.Instances[1]);
    // Neither the port maps nor the text hold the spelling sig.
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&m, Q("sig"), text), nullptr);
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&m, Q("sig"), QString()), nullptr);
    // A missing module and an empty word both give null.
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(nullptr, Q("Sig"), text), nullptr);
    EXPECT_EQ(JumpResolver::FindInstanceWithSignal(&m, QString(), text), nullptr);
}

// Alt+click inside the connections of an instance works from that instance.
TEST_F(JumpResolverFixture, TheCaretsInstanceIsTheOneJumpedFrom) {
    // u_a and u_b connect clk_fast to the child's two ports in opposite order. A jump that took
    // the first instance, or the first connection, would therefore land on the wrong port line: 2
    // is clk_in and 3 is d.
    const char* const two =
        "module two(input clk_fast, input rst, output q);\n"  // 1
        "    wire s, pdata;\n"                                 // 2
        "    child u_a (\n"                                    // 3
        "        .clk_in(clk_fast),\n"                         // 4
        "        .d(s)\n"                                      // 5
        "    );\n"                                             // 6
        "    child u_b (\n"                                    // 7
        "        .d(clk_fast),\n"                              // 8
        "        .clk_in(clk_fast)\n"                          // 9
        "    );\n"                                             // 10
        "    fifo u_p (a,\n"                                   // 11
        "        clk_fast, c);\n"                              // 12
        "    assign q = s & clk_fast;\n"                       // 13
        "    child u_1 (.clk_in(rst), .d(clk_fast));\n"        // 14
        "    child u_e (.clk_in(rst), .d({s, clk_fast}));\n"   // 15
        "endmodule\n"                                          // 16
        "module second(input clk_fast);\n"                     // 17
        "    child u_c (.d(s), .clk_in(clk_fast));\n"          // 18
        "endmodule\n";
    const QString path = TestFiles::Write(m_dir, Q("two.v"), QByteArray(two));
    // The new modules join those from SetUp, because the targets child and fifo are defined in
    // child.v.
    for (ModuleDef& m : HierarchyParser::Parse(Q(two), path)) m_modules.push_back(std::move(m));
    struct Row {
        const char* word;
        int caret;
        int kind;
        const char* target;
        int line;
        const char* targetWord;
        const char* message;
    } rows[] = {
        {"clk_fast", 9, 0, "child.v", 2, "clk_in", "→ ↓ 子 child.v:2"},
        {"clk_fast", 8, 0, "child.v", 3, "d", "→ ↓ 子 child.v:3"},
        {"clk_fast", 7, 1, "two.v", 8, "clk_fast", "→ 边界：例化括号 :8（再次 Alt+点击 跳子文件）"},
        {"clk_fast", 5, 1, "two.v", 4, "clk_fast", "→ 边界：例化括号 :4（再次 Alt+点击 跳子文件）"},
        {"clk_fast", 12, 0, "child.v", 6, nullptr, "→ ↓ 子 child.v:6"},
        {"clk_fast", 18, 0, "child.v", 2, "clk_in", "→ ↓ 子 child.v:2"},
        {"clk_fast", 14, 0, "child.v", 3, "d", "→ ↓ 子 child.v:3"},
        {"clk_fast", 15, 0, "child.v", 3, "d", "→ ↓ 子 child.v:3"},  // within a concatenation
        {"rst", 15, 0, "child.v", 2, "clk_in", "→ ↓ 子 child.v:2"},
        {"u_b", 7, 3, "", 0, nullptr, "⚠️ 未找到 'u_b' 的声明"},  // an instance name connects nothing
        // Outside every instance, or in one that does not connect the word: the first that does.
        {"clk_fast", 13, 1, "two.v", 4, "clk_fast", "→ 边界：例化括号 :4（再次 Alt+点击 跳子文件）"},
        {"clk_fast", 1, 1, "two.v", 4, "clk_fast", "→ 边界：例化括号 :4（再次 Alt+点击 跳子文件）"},
        {"s", 9, 1, "two.v", 5, "s", "→ 边界：例化括号 :5（再次 Alt+点击 跳子文件）"},
        {"s", 5, 0, "child.v", 3, "d", "→ ↓ 子 child.v:3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.word) + " at " + std::to_string(r.caret));
        // The direction is fixed to downward, since the caret's instance matters when leaving
        // through a connection.
        const JumpResolver::JumpTarget t = JumpResolver::Resolve(&m_modules, path, Q(two), Q(r.word), false, r.caret);
        EXPECT_EQ(t.Kind, r.kind);
        EXPECT_EQ(t.File.value_or(QString()), *r.target ? Path(r.target) : QString());
        EXPECT_EQ(t.Line, r.line);
        EXPECT_EQ(t.Word, r.targetWord ? std::optional<QString>(Q(r.targetWord)) : std::nullopt);
        EXPECT_EQ(t.Message, Q(r.message));
    }
}

// A path that cannot be read as a file, missing or a directory, gives an empty string instead of
// an error.
TEST(JumpResolver, SafeReadFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(JumpResolver::SafeReadFile(dir.filePath(Q("missing.v"))), QString());
    EXPECT_EQ(JumpResolver::SafeReadFile(dir.path()), QString());
    // The decoder is not present on every system. The skip leaves the test here, after the checks
    // that do not need it have run.
    if (!FileUtil::HasGbkCodec()) GTEST_SKIP() << "no GBK codec";
    // These four bytes are two GBK characters and are not valid UTF-8, so reading them as UTF-8
    // would not give the expected text.
    const QString gbk = TestFiles::Write(dir, Q("g.v"), "// \xD6\xD0\xCE\xC4\n");
    EXPECT_EQ(JumpResolver::SafeReadFile(gbk), Q("// 中文\n"));
}

// Unlike the jumps between files, this search ignores case, and it leaves out hits in comments and
// strings as well as parts of longer identifiers.
TEST(HorizontalResolver, Collect) {
    using Hits = std::vector<std::pair<qsizetype, int>>;
    // Indexes count UTF-16 units and positions count UTF-8 bytes, so they drift apart after other
    // characters. In the row with the emoji, two Chinese characters take 2 units but 6 bytes,
    // which puts the first a at (3, 7); the emoji adds 2 units and 4 bytes, which puts the second
    // at (7, 13).
    struct Row {
        const char* text;
        const char* word;
        Hits hits;  // (character index, byte position)
    } rows[] = {
        {"a b a", "a", {{0, 0}, {4, 4}}},
        {"ab a_ _a 1a a1 a", "a", {{15, 15}}},
        {"// a\na /* a */ \"a\" a", "A", {{5, 5}, {19, 19}}},
        {"Clk CLK clk", "cLk", {{0, 0}, {4, 4}, {8, 8}}},
        {"中文 a😀 a", "a", {{3, 7}, {7, 13}}},
        {"", "a", {}},
        {"a", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.word);
        Hits got;
        for (const HorizontalResolver::Occurrence& o : HorizontalResolver::Collect(Q(r.text), Q(r.word)))
            got.emplace_back(o.CharIndex, o.BytePos);
        EXPECT_EQ(got, r.hits);
    }
}

// Going down takes the first hit that starts after the position, so a hit at the position itself
// is passed over. Going up takes the last hit that ends at or before it: from 9 that is the hit at
// 8, but from 8 it is the one at 4.
TEST(HorizontalResolver, NextAndPreviousWrap) {
    struct Row {
        const char* text;
        const char* word;
        bool up;
        int pos;
        // The index counts from 1 when there is somewhere to go. With a single hit it is 0 and the
        // target is that hit; with none, all three values are 0.
        int target, index, count;
    } rows[] = {
        {"a x a x a", "a", false, 0, 4, 2, 3},
        {"a x a x a", "a", false, 3, 4, 2, 3},
        {"a x a x a", "a", false, 8, 0, 1, 3},  // past the last: the first
        {"a x a x a", "a", true, 8, 4, 2, 3},
        {"a x a x a", "a", true, 9, 8, 3, 3},
        {"a x a x a", "a", true, 0, 8, 3, 3},   // before the first: the last
        {"信号 x 信号", "信号", true, 15, 9, 2, 2},
        {"信号 x 信号", "信号", true, 14, 0, 1, 2},  // the end counts the word's UTF-8 bytes
        {"a", "a", false, 0, 0, 0, 1},
        {"a", "a", true, 5, 0, 0, 1},
        {"b", "a", false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + (r.up ? " up from " : " down from ") + std::to_string(r.pos));
        const HorizontalResolver::Step s = r.up ? HorizontalResolver::Previous(Q(r.text), Q(r.word), r.pos)
                                                : HorizontalResolver::Next(Q(r.text), Q(r.word), r.pos);
        EXPECT_EQ(s.Target, r.target);
        EXPECT_EQ(s.Index, r.index);
        EXPECT_EQ(s.Count, r.count);
    }
}
