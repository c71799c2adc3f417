/*
 * Checks HierarchyBuilder by building instance trees from Verilog and SystemVerilog sources. Units
 * and Build feed it sources held in memory, and DumpNode, through Tree and Leaves, turns a result
 * into text that is compared whole. For includes, escaped names and parameter values,
 * ExpectTheCompilersEdges writes the sources to disk and compares the tree with what a compiler
 * elaborates from them. Separate tests cover duplicate counts, header lines, node addresses, a
 * very deep tree, broken input and the JSON form.
 */
#include "Hierarchy/HierarchyBuilder.h"

#include "common/CompiledEdges.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>

namespace {

// Short names for the expected trees. With no default label the compiler can warn when a new
// status has no case; "?" would then mark it in the dump.
const char* StatusName(NodeStatus s) {
    switch (s) {
    case NodeStatus::Ok: return "Ok";
    case NodeStatus::UndefinedModule: return "Undefined";
    case NodeStatus::Cycle: return "Cycle";
    case NodeStatus::KnownExternal: return "External";
    case NodeStatus::FileOnly: return "FileOnly";
    case NodeStatus::MissingFile: return "Missing";
    }
    return "?";
}

// "module:instance:status:line", two blanks deeper per level; a file, when the node has one,
// after " @".
void DumpNode(const HierarchyNode& n, int depth, QStringList& out) {
    QString line = QString(depth * 2, ' ') +
                   QStringLiteral("%1:%2:%3:%4").arg(n.Module, n.Instance, StatusName(n.Status)).arg(n.Line);
    if (n.Interface) line += QStringLiteral(" [interface]");
    if (!n.File.isEmpty()) line += QStringLiteral(" @") + n.File;
    out.append(line);
    // Children are written in the order they are held, so a comparison of dumps also fixes the
    // order of instances.
    for (const auto& c : n.Children) DumpNode(*c, depth + 1, out);
}

std::string Tree(const HierarchyResult& r) {
    QStringList out;
    for (const auto& root : r.Roots) DumpNode(*root, 0, out);
    return out.join('\n').toStdString();
}

std::string Leaves(const HierarchyResult& r) {
    QStringList out;
    for (const auto& leaf : r.FileLeaves) DumpNode(*leaf, 0, out);
    return out.join('\n').toStdString();
}

std::string Warnings(const HierarchyResult& r) { return r.Warnings.join('\n').toStdString(); }

std::vector<SourceUnit> Units(std::initializer_list<std::pair<const char*, const char*>> files) {
    std::vector<SourceUnit> units;
    for (const auto& [path, text] : files) units.push_back({QString::fromUtf8(path), QString::fromUtf8(text)});
    return units;
}

// The builder and the units are gone once this returns, so the result has to own whatever its
// nodes hold.
HierarchyResult Build(std::initializer_list<std::pair<const char*, const char*>> files, const char* top = "",
                      QStringList missing = {}) {
    HierarchyBuilder builder;
    builder.MissingFiles = std::move(missing);
    return builder.Build(Units(files), QString::fromUtf8(top));
}

// Writes `files` to a folder, builds the tree of the first `sources` of them and expects its
// edges, `edges` of them, to be those the compiler elaborates from the same sources.
void ExpectTheCompilersEdges(const QList<std::pair<QString, QString>>& files, qsizetype sources,
                             const QStringList& incDirs, const QString& top, qsizetype edges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<SourceUnit> units;
    QStringList paths;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto& [name, text] = files[i];
        // For a plain name path() is ".", which already exists; for "rtl/parts/p.vh" this makes
        // both folders.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(name).path()));
        const QString path = TestFiles::Write(dir, name, text.toUtf8());
        // Files past the first `sources` are only on disk. Neither the builder nor the compiler is
        // given their paths, so their instances can turn up only through an `include.
        if (i < sources) {
            units.push_back({path, text});
            paths << path;
        }
    }
    HierarchyBuilder builder;
    // Made absolute, so that an include is found whatever folder the test runs in; the compiler
    // gets the same list.
    for (const QString& d : incDirs) builder.IncludeDirs << dir.filePath(d);
    const HierarchyResult result = builder.Build(units, top);
    QStringList tree;
    for (const auto& root : result.Roots) CompiledEdges::OfTree(*root, tree);
    QStringList compiled = CompiledEdges::OfCompiler(dir, paths, builder.IncludeDirs);
    // The two sides may list their edges in different orders. Sorting keeps repeats, so an
    // instance found twice still shows as a difference.
    tree.sort();
    compiled.sort();
    EXPECT_EQ(tree.join('\n').toStdString(), compiled.join('\n').toStdString()) << Tree(result);
    // Guards against both sides agreeing on too little, such as two empty lists.
    EXPECT_EQ(tree.size(), edges);
}

}  // namespace

// Instances that a module body `include`s and modules and instances with escaped names: the tree
// holds the instances the compiler elaborates, no more, no fewer.
TEST(HierarchyBuilder, BodyIncludesAndEscapedNamesAreTheCompilersInstances) {
    using Files = QList<std::pair<QString, QString>>;
    // Has no instances of its own, so each use of it adds exactly one edge.
    const QString leaf = "module leaf (input a, output y);\n  assign y = a;\nendmodule\n";
    // The backslash and the closing blank are not part of an escaped name: "\leaf " names the same
    // module as leaf, while core.v2 and u_c[0] can be written only in that form. In the branch row
    // USE_B is defined in top.v and still holds inside b.vh, so of u_b, u_not and u_c only u_b is
    // an instance.
    struct Row {
        const char* what;
        Files files;          // the first ones are the set's sources, the others only included
        int sources;
        QStringList incDirs;  // below the folder
        QString top;
        // Instances are counted through the elaborated tree, not once per module text: the row
        // with escaped names has 4 in top plus one leaf inside each of the 2 instances of core.v2,
        // which gives 6.
        int edges;
    } rows[] = {
        {"an include beside the file",
         {{"top.v", "module top (input a, output y);\n  wire w;\n  `include \"body.vh\"\n  leaf u_own (.a(w), .y(y));\n"
                    "endmodule\n"},
          {"leaf.v", leaf},
          {"body.vh", "leaf u_leaf (\n  .a(a),\n  .y(w)\n);\n"}},
         2, {}, "top", 2},
        {"an include from the set's folder, one below the file's folder, an include in an include",
         {{"rtl/top.v", "module top (input a, output y, output z);\n  `include \"deep.vh\"\n"
                        "  `include \"parts/p.vh\" // the rest\nendmodule\n"},
          {"rtl/leaf.v", leaf},
          {"inc/deep.vh", "leaf #() u_d1 (.a(a), .y(y));\n`include \"deeper.vh\"\n"},
          {"inc/deeper.vh", "leaf\n  u_d2 (.a(a), .y());\n"},
          {"rtl/parts/p.vh", "leaf u_p (.a(a), .y(z));\n"}},
         2, {"inc"}, "top", 3},
        {"includes of the branches taken only",
         {{"top.v", "`define USE_B\nmodule top (input a, output y);\n`ifdef USE_B\n  `include \"b.vh\"\n`else\n"
                    "  `include \"c.vh\"\n`endif\n`ifndef USE_B\n  `include \"c.vh\"\n`endif\nendmodule\n"},
          {"leaf.v", leaf},
          {"b.vh", "`ifdef USE_B\nleaf u_b (.a(a), .y(y));\n`else\nleaf u_not (.a(a), .y(y));\n`endif\n"},
          {"c.vh", "leaf u_c (.a(a), .y(y));\n"}},
         2, {}, "top", 1},
        {"escaped module and instance names",
         {{"top.v", "module top (input a, output y);\n  \\core.v2  u_core (.a(a), .y());\n  leaf \\u_l.1 (.a(a), .y());\n"
                    "  \\leaf u_plain (.a(a), .y(y));\n  \\core.v2 #(.W(2)) \\u_c[0] (.a(a), .y());\nendmodule\n"},
          {"core.v", "module \\core.v2 #(parameter W = 1) (input a, output y);\n  leaf \\u$in (.a(a), .y(y));\n"
                     "endmodule\n"},
          {"leaf.v", leaf}},
         3, {}, "top", 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ExpectTheCompilersEdges(r.files, r.sources, r.incDirs, r.top, r.edges);
    }
}

// A design's own modules named like vendor primitives, parameter values without parentheses, and
// gate primitives and assignments with delays beside them: the tree's edges are the compiler's.
TEST(HierarchyBuilder, OwnPrimitiveNamesAndBareParameterValuesAreTheCompilersInstances) {
    // W is real, so that "#1.5" is as valid a value for it as the whole numbers.
    const QString sub = "module sub #(parameter real W = 1) (input a, output y);\n  assign y = a;\nendmodule\n";
    struct Row {
        const char* what;
        QList<std::pair<QString, QString>> files;
        // The second row has five instances of sub, one of them spread over several lines with a
        // comment in between. The gates and, buf and nmos, the delays on assign, wire and always,
        // and the "sub #2" inside a string and inside a comment add none.
        int edges;
    } rows[] = {
        {"modules named LUT1 and FDRE",
         {{"top.v", "module top (input a, c, output y, z, q);\n  LUT1 u_inv (.O(y), .I0(a));\n"
                    "  LUT1 #(.INIT(2'b10)) u_buf (.O(z), .I0(a));\n"
                    "  FDRE\n    u_ff (.Q(q), .C(c), .D(a));\nendmodule\n"},
          {"prim.v", "module LUT1 #(parameter [1:0] INIT = 2'b01) (output O, input I0);\n  assign O = INIT[I0];\n"
                     "endmodule\nmodule FDRE (output reg Q, input C, D);\n  always @(posedge C) Q <= D;\nendmodule\n"}},
         3},
        {"values without parentheses beside delays",
         {{"top.v", "module top (input a, output [5:0] y);\n  reg clk = 0;\n  wire q, q2, q3, q4;\n"
                    "  sub #2 u_num (.a(a), .y(y[0]));\n  sub # 3 u_sp (.a(a), .y(y[1]));\n"
                    "  sub #1.5 u_real (.a(a), .y(y[2]));\n  sub #(4) u_par (.a(a), .y(y[3]));\n"
                    "  sub\n    #2 // the width\n    u_nl\n    (.a(a), .y(y[4]));\n"
                    "  and #2 g1 (q, a, a);\n  buf #(1,2) (q2, a);\n  nmos #1 n1 (q3, a, a);\n  assign #3 q4 = a;\n"
                    "  wire #2 w2 = a;\n  always #5 clk = ~clk;\n"
                    "  initial begin\n    #1 $display(\"sub #2 u_str (x);\");\n"
                    "  end\n  // sub #2 u_cmt (.a(a));\nendmodule\n"},
          {"sub.v", sub}},
         5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each file is a source in these rows, and no include folder is needed.
        ExpectTheCompilersEdges(r.files, r.files.size(), {}, "top", r.edges);
    }
}

// Among roots the larger subtree goes first, then the name: alpha with its three leaves precedes
// beta although beta is written first, and Alpha precedes a beta of equal size. Module names match
// in any case but folders do not, so X in /p/rtl/b takes b/x.v and not B/x.v. When no definition
// lies beside the instantiating file, as for q.v, the expected one is a/x.v, the first given.
TEST(HierarchyBuilder, BuildsTreesByTheTable) {
    struct Row {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> files;
        const char* top;
        // Paths of files that could not be provided. The base name stands for the module, so
        // "/p/rtl/sub.v" accounts for an otherwise undefined sub; the empty path in that row
        // leaves no trace.
        QStringList missing;
        // A cycle node ends its branch: with a and b instantiating each other, the second a is
        // written as Cycle and has no children.
        const char* tree;
        const char* chosen;
        // True when the builder picked the top itself, also after a requested name was not found;
        // false when the request was met and when there are no units.
        bool autoTop;
        // Joined by line breaks, so the expected text fixes both the number and the order of
        // warnings. An undefined module met as foo and as FOO is reported once.
        const char* warnings;
        // A missing file becomes a leaf when nothing instantiates its module, like other.v, or
        // when another file defines that module, like sub.v.
        const char* leaves;
    } rows[] = {
        {"no units", {}, "", {"/p/sub.v"}, "", "", false, "未在所选文件中解析到 module 定义",
         "sub::Missing:0 @/p/sub.v"},
        {"one top over two children",
         {{"/p/top.v", "module top;\n a ua (x);\n b ub (y);\nendmodule"},
          {"/p/ab.v", "module a;\nendmodule\nmodule b;\nendmodule"}},
         "", {}, "top::Ok:1 @/p/top.v\n  a:ua:Ok:2 @/p/ab.v\n  b:ub:Ok:3 @/p/ab.v", "top", true, "", ""},
        {"the larger subtree wins; the other root is parallel",
         {{"/p/x.v", "module beta;\nendmodule\nmodule alpha;\nleaf l1 (a);\nleaf l2 (b);\nleaf l3 (c);\nendmodule\n"
                     "module leaf;\nendmodule"}},
         "", {},
         "alpha::Ok:3 @/p/x.v\n  leaf:l1:Ok:4 @/p/x.v\n  leaf:l2:Ok:5 @/p/x.v\n  leaf:l3:Ok:6 @/p/x.v\n"
         "beta::Ok:1 @/p/x.v",
         "alpha", true, "顶层为 'alpha'；另有 1 个与之无例化隶属关系的并行模块（beta），已并列显示", ""},
        {"equal sizes: the first name ignoring case, upper-cased",
         {{"/p/x.v", "module beta;\nendmodule\nmodule Alpha;\nendmodule"}}, "", {}, "Alpha::Ok:3 @/p/x.v\nbeta::Ok:1 @/p/x.v",
         "Alpha", true, "顶层为 'Alpha'；另有 1 个与之无例化隶属关系的并行模块（beta），已并列显示", ""},
        {"\"_\" sorts after the letters", {{"/p/x.v", "module a_x;\nendmodule\nmodule ab;\nendmodule"}}, "", {},
         "ab::Ok:3 @/p/x.v\na_x::Ok:1 @/p/x.v", "ab", true,
         "顶层为 'ab'；另有 1 个与之无例化隶属关系的并行模块（a_x），已并列显示", ""},
        {"a cycle is cut and named once",
         {{"/p/x.v", "module b;\na ua (x);\nendmodule\nmodule a;\nb ub (y);\nendmodule"}}, "", {},
         "a::Ok:4 @/p/x.v\n  b:ub:Ok:5 @/p/x.v\n    a:ua:Cycle:2 @/p/x.v", "a", true,
         "所有模块都被例化（可能存在例化环或工程文件不全），已按子树规模选择顶层；可在节点右键手动指定\n"
         "检测到例化环，已在 'a' 处截断，不再向下展开",
         ""},
        {"a requested top is trimmed and matched ignoring case",
         {{"/p/x.v", "module top;\nendmodule\nmodule other;\nendmodule"}}, "  TOP ", {},
         "top::Ok:1 @/p/x.v\nother::Ok:3 @/p/x.v", "top", false,
         "顶层为 'top'；另有 1 个与之无例化隶属关系的并行模块（other），已并列显示", ""},
        {"a requested top that is not defined",
         {{"/p/x.v", "module top;\nendmodule"}}, " nope ", {}, "top::Ok:1 @/p/x.v", "top", true,
         "指定的顶层模块 'nope' 未找到，改为自动识别", ""},
        {"a duplicate resolves by folder",
         {{"/p/rtl/a/x.v", "module x;\nendmodule"},
          {"/p/rtl/b/x.v", "module x;\nendmodule"},
          {"/p/rtl/b/top.v", "module top;\nx u1 (a);\nq uq (b);\nendmodule"},
          {"/p/rtl/q.v", "module q;\nx u2 (c);\nendmodule"}},
         "", {},
         "top::Ok:1 @/p/rtl/b/top.v\n  x:u1:Ok:2 @/p/rtl/b/x.v\n  q:uq:Ok:3 @/p/rtl/q.v\n    x:u2:Ok:2 @/p/rtl/a/x.v",
         "top", true, "模块 'x' 有 2 个定义（a/x.v, b/x.v），例化时优先匹配同目录定义", ""},
        {"folders differing in case are different folders",
         {{"/p/rtl/B/x.v", "module x;\nendmodule"},
          {"/p/rtl/b/x.v", "module X;\nendmodule"},
          {"/p/rtl/b/top.v", "module top;\nX u1 (a);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/rtl/b/top.v\n  X:u1:Ok:2 @/p/rtl/b/x.v", "top", true,
         "模块 'x' 有 2 个定义（B/x.v, b/x.v），例化时优先匹配同目录定义", ""},
        {"an instance names its module in any case",
         {{"/p/x.v", "module TOP;\nendmodule\nmodule m;\ntop u (a);\nendmodule"}}, "", {},
         "m::Ok:3 @/p/x.v\n  TOP:u:Ok:4 @/p/x.v", "m", true, "", ""},
        {"primitives vanish, IP and XPM are external",
         {{"/p/x.v", "module top;\nBUFG b (o, i);\nfdre f (q, c, ce, r, d);\nclk_wiz_0 c0 (x);\n"
                     "xpm_cdc_single s0 (y);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/x.v\n  clk_wiz_0:c0:External:4\n  xpm_cdc_single:s0:External:5", "top", true, "",
         ""},
        {"a primitive the set defines is its module, as it spells it; one it does not define vanishes",
         {{"/p/x.v", "module top;\nLUT1 u_inv (.O(y), .I0(a));\nlut1 u_low (.O(z), .I0(a));\nFDRE f (q, c, ce, r, d);\n"
                     "BUFG #2 b (o, i);\niddr u_in (.d(x));\nendmodule"},
          {"/p/prim.v", "module LUT1 (output O, input I0);\n  assign O = ~I0;\nendmodule"},
          {"/p/iddr.v", "module iddr (input d);\n  IDDR #(.SRTYPE(\"ASYNC\")) iddr_inst (.D(d));\nendmodule"}},
         "", {}, "top::Ok:1 @/p/x.v\n  LUT1:u_inv:Ok:2 @/p/prim.v\n  iddr:u_in:Ok:6 @/p/iddr.v", "top", true, "", ""},
        {"a missing file shows where it is instantiated",
         {{"/p/top.v", "module top;\nsub u (a);\nendmodule"}}, "", {"/p/rtl/sub.v", "/p/other.v", ""},
         "top::Ok:1 @/p/top.v\n  sub:u:Missing:2 @/p/rtl/sub.v", "top", true, "", "other::Missing:0 @/p/other.v"},
        {"a defined module's missing file is a leaf",
         {{"/p/top.v", "module top;\nsub u (a);\nendmodule\nmodule sub;\nendmodule"}}, "", {"/p/sub.v"},
         "top::Ok:1 @/p/top.v\n  sub:u:Ok:2 @/p/top.v", "top", true, "", "sub::Missing:0 @/p/sub.v"},
        {"an undefined module is named once",
         {{"/p/x.v", "module top;\nfoo f1 (a);\nm um (b);\nendmodule\nmodule m;\nFOO f2 (c);\nbar b1 (d);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/x.v\n  foo:f1:Undefined:2\n  m:um:Ok:3 @/p/x.v\n    FOO:f2:Undefined:6\n    bar:b1:Undefined:7",
         "top", true, "以下被例化模块在工程内未找到定义（标为缺失，可能是 IP/黑盒或未添加文件）：bar, foo", ""},
        {"a file of comments only is a file leaf",
         {{"/p/top.v", "module top;\nendmodule"}, {"/p/notes.v", "// module x;\n/* module y; */"}, {"", "x"}}, "", {},
         "top::Ok:1 @/p/top.v", "top", true, "", "notes::FileOnly:0 @/p/notes.v"},
        {"an unreachable cycle adds one root",
         {{"/p/x.v", "module top;\nendmodule\nmodule c2;\nc1 u1 (a);\nendmodule\nmodule c1;\nc2 u2 (b);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/x.v\nc1::Ok:6 @/p/x.v\n  c2:u2:Ok:7 @/p/x.v\n    c1:u1:Cycle:4 @/p/x.v", "top", true,
         "检测到例化环，已在 'c1' 处截断，不再向下展开\n"
         "顶层为 'top'；另有 1 个与之无例化隶属关系的并行模块（c1），已并列显示",
         ""},
        {"interfaces resolve and are marked; an attribute hides no instance",
         {{"/p/top.sv", "module top;\n  bus_if u_b (.clk(c));\n  (* keep = \"true\" *) leaf u1 (.b(u_b));\nendmodule"},
          {"/p/bus_if.sv", "interface bus_if (input logic clk);\n  modport s (input clk);\nendinterface"},
          {"/p/leaf.sv", "module leaf (bus_if.s b);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/top.sv\n  bus_if:u_b:Ok:2 [interface] @/p/bus_if.sv\n  leaf:u1:Ok:3 @/p/leaf.sv", "top",
         true, "", ""},
        {"twin: a module, not the interface nothing instantiates, is the top",
         {{"/p/a_if.sv", "interface a_if;\n  b_if u1 ();\n  b_if u2 ();\nendinterface\ninterface b_if;\nendinterface"},
          {"/p/top.sv", "module top;\nendmodule"}},
         "", {}, "top::Ok:1 @/p/top.sv\na_if::Ok:1 [interface] @/p/a_if.sv\n  b_if:u1:Ok:2 [interface] @/p/a_if.sv\n"
         "  b_if:u2:Ok:3 [interface] @/p/a_if.sv",
         "top", true, "顶层为 'top'；另有 1 个与之无例化隶属关系的并行模块（a_if），已并列显示", ""},
        {"statements and assertions are no modules",
         {{"/p/x.v", "module top;\nalways_comb begin\n  unique case (sel)\n    0: y = a;\n  endcase\nend\n"
                     "assert property (@(posedge clk) disable iff (!rst_n) a |-> b);\nnmos n1 (o, i, c);\nendmodule"}},
         "", {}, "top::Ok:1 @/p/x.v", "top", true, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new builder for each row, so that the MissingFiles of one cannot reach the next.
        HierarchyBuilder builder;
        builder.MissingFiles = r.missing;
        std::vector<SourceUnit> units;
        for (const auto& [path, text] : r.files) units.push_back({QString::fromUtf8(path), QString::fromUtf8(text)});
        const HierarchyResult result = builder.Build(units, QString::fromUtf8(r.top));
        EXPECT_EQ(Tree(result), r.tree);
        EXPECT_EQ(result.Top.toStdString(), r.chosen);
        EXPECT_EQ(result.AutoTop, r.autoTop);
        EXPECT_EQ(Warnings(result), r.warnings);
        EXPECT_EQ(Leaves(result), r.leaves);
        // Root() is the first of Roots, or null when there is none, as in the row without units.
        EXPECT_EQ(result.Root(), result.Roots.empty() ? nullptr : result.Roots.front().get());
    }
}

// Five definitions share three names: a occurs twice, and B repeats b in another case.
TEST(HierarchyBuilder, CountsDefinitionsAndKeepsModules) {
    const HierarchyResult r = Build({{"/p/a.v", "module a;\nb u (x);\nendmodule\nmodule b;\nendmodule"},
                                     {"/p/A.v", "module a;\nendmodule"},
                                     {"/p/c.v", "module c;\nendmodule\nmodule B;\nendmodule"}});
    EXPECT_EQ(r.DuplicateModuleCount, 2);
    EXPECT_EQ(r.Modules.size(), 5u);
    // Modules follow the order of the sources and then of the text, so index 2 comes right after
    // the two modules of /p/a.v.
    EXPECT_EQ(r.Modules[2].File, QStringLiteral("/p/A.v"));
    // Paths are told apart by case, unlike module names: /p/a.v and /p/A.v are two keys.
    EXPECT_EQ(r.FileModuleCount.size(), 3);
    EXPECT_EQ(r.FileModuleCount.value(QStringLiteral("/p/a.v")), 2);
    EXPECT_EQ(r.FileModuleCount.value(QStringLiteral("/p/A.v")), 1);
    // A connection by position names no port; the first one is filed under "__pos_0".
    EXPECT_EQ(r.Modules[0].Instances.at(0).PortMap.Value(u"__pos_0"), QStringLiteral("x"));
}

// Each node carries the header line of the definition it resolved to, beside its
// instantiation line; copies keep both.
TEST(HierarchyBuilder, NodesCarryTheirModuleHeaderLine) {
    const HierarchyResult r = Build({{"/p/a/x.v", "module x;\nendmodule"},
                                     {"/p/b/x.v", "module pad;\nendmodule\nmodule x;\ntop u_t ();\nendmodule"},
                                     {"/p/b/top.v", "module top;\n\n\nx u_x ();\ny u_y ();\nendmodule"}},
                                    "top");
    struct Row {
        // {0, 0} is the first child of the root's first child; an empty path is the root itself.
        std::vector<int> path;  // child indexes from the first root
        int line, moduleLine;
    } rows[] = {{{}, 1, 1}, {{0}, 4, 3}, {{0, 0}, 4, 1}, {{1}, 5, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.size());
        const HierarchyNode* n = r.Root();
        for (int i : row.path) n = n->Children.at(static_cast<std::size_t>(i)).get();
        EXPECT_EQ(n->Line, row.line);
        EXPECT_EQ(n->ModuleLine, row.moduleLine);
    }
    EXPECT_EQ(r.Root()->Children.at(0)->Children.at(0)->Status, NodeStatus::Cycle);
    EXPECT_EQ(r.Root()->Children.at(0)->File, QStringLiteral("/p/b/x.v"));
    EXPECT_EQ(CloneTree(*r.Root())->Children.at(0)->ModuleLine, 3);
}

// At most the last folder and the file name remain, enough to tell a/x.v from b/x.v in a warning.
// A path with no such folder, and one with a doubled slash such as a//x.v, is expected back
// unchanged.
TEST(HierarchyBuilder, DistinctPathKeepsTheFolderName) {
    struct Row {
        const char* path;
        const char* distinct;
    } rows[] = {{"/home/u/rtl/top.v", "rtl/top.v"}, {"/top.v", "/top.v"}, {"top.v", "top.v"},
                {"rtl/a/x.v", "a/x.v"}, {"a//x.v", "a//x.v"}, {"", ""}};
    for (const Row& r : rows) EXPECT_EQ(HierarchyBuilder::DistinctPath(r.path).toStdString(), r.distinct) << r.path;
}

TEST(HierarchyBuilder, NodesKeepTheirAddressesWhenTheResultMoves) {
    HierarchyResult r = Build({{"/p/x.v", "module top;\nsub u (a);\nendmodule\nmodule sub;\nendmodule"}});
    // Taken before the move and compared after it. Children are held through their own pointers,
    // so a move hands them on without copying a node.
    const HierarchyNode* child = r.Root()->Children.at(0).get();
    const auto moved = std::make_shared<const HierarchyResult>(std::move(r));
    EXPECT_EQ(moved->Root()->Children.at(0).get(), child);
    // Reads through the old pointer, which is valid only while moved keeps the tree alive.
    EXPECT_EQ(child->Module, QStringLiteral("sub"));
}

TEST(HierarchyBuilder, ChainOfTwoThousandModulesBuildsOnAPoolThread) {
    // m0 instantiates m1 and so on up to m1999, so m0 is the one module that nothing instantiates
    // and the tree is a single path.
    const int n = 2000;
    QString text;
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("module m%1;\n").arg(i);
        if (i + 1 < n) text += QStringLiteral("m%1 u (.a(b));\n").arg(i + 1);
        text += QStringLiteral("endmodule\n");
    }
    QThreadPool pool;
    // 256 KiB over 2000 levels leaves about 131 bytes for each, too little for a build that goes
    // one call deeper per module.
    pool.setStackSize(256 * 1024);
    // Written on the pool thread and read here only after waitForDone, which puts the two in
    // order. The tasks capture by reference, so these locals must stay alive until the pool is
    // done.
    std::shared_ptr<const HierarchyResult> result;
    pool.start([&] {
        HierarchyBuilder builder;
        result = std::make_shared<const HierarchyResult>(builder.Build(std::vector<SourceUnit>{{QStringLiteral("/p/chain.v"), text}}, {}));
    });
    // The limit is in milliseconds, so two minutes; running past it fails the test.
    ASSERT_TRUE(pool.waitForDone(120000));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Top, QStringLiteral("m0"));
    EXPECT_EQ(result->Roots.size(), 1u);
    EXPECT_TRUE(result->Warnings.isEmpty());
    int depth = 0;
    // Walks down in a loop, where Tree would recurse once per level.
    for (const HierarchyNode* node = result->Root(); !node->Children.empty(); node = node->Children[0].get()) ++depth;
    // 2000 nodes on one path have 1999 links between them.
    EXPECT_EQ(depth, n - 1);
    // The tree is released on a pool thread too.
    pool.start([&] { result.reset(); });
    ASSERT_TRUE(pool.waitForDone(120000));
}

TEST(HierarchyBuilder, BrokenTextsBuild) {
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    const HierarchyResult r = Build({{"/p/bin.v", bytes.constData()},
                                     {"/p/raw.v", "module a;\nsub #(\nendmodule"},
                                     {"/p/open.v", "module b; /* open"}});
    // The open parameter list and the open comment both come after a module header, so a and b are
    // still found as modules, and a is chosen before b.
    EXPECT_EQ(r.Top, QStringLiteral("a"));
}

TEST(HierarchyBuilder, WritesTheJsonForm) {
    HierarchyRequest request{QStringLiteral("top"), Units({{"/p/t.v", "module top;\nx u (a);\nendmodule"}})};
    const HierarchyResult r = HierarchyBuilder().Build(request.Files, request.Top);
    // The ordered type keeps keys in the order they were added, which lets dump() be compared as
    // one string.
    const nlohmann::ordered_json j = r;
    // status is the number behind the enum, 0 for Ok and 1 for an undefined module, so reordering
    // NodeStatus would change the output. A node without a file has null and not "", and root
    // repeats the first entry of roots in full.
    EXPECT_EQ(j.dump(), R"({"roots":[{"module":"top","instance":"","file":"/p/t.v","line":1,"status":0,"children":[)"
                        R"({"module":"x","instance":"u","file":null,"line":2,"status":1,"children":[]}]}],)"
                        R"("root":{"module":"top","instance":"","file":"/p/t.v","line":1,"status":0,"children":[)"
                        R"({"module":"x","instance":"u","file":null,"line":2,"status":1,"children":[]}]},)"
                        R"("top":"top","autoTop":false,"warnings":["以下被例化模块在工程内未找到定义（标为缺失，可能是 IP/黑盒或未添加文件）：x"]})");
    const nlohmann::ordered_json req = request;
    // In this raw string \n is a backslash and an n, the way JSON writes a line break inside a
    // text.
    EXPECT_EQ(req.dump(), R"({"top":"top","files":[{"path":"/p/t.v","text":"module top;\nx u (a);\nendmodule"}]})");
}
